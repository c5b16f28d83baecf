// The program's operator new and delete, with the freed blocks poisoned and held back.
#include "tests/skin/FreedMemoryGuard.h"

#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr unsigned char kPoison = 0xDD;
constexpr size_t kHeld = 1 << 16;

// Plain zero-initialised storage: it must work before any constructor has run.
struct Held {
  void* block[kHeld];
  size_t size[kHeld];
  size_t next;
  long written;  // blocks found written as they left
  LONG lock;
} g_held;

struct Lock {
  Lock() {
    while (InterlockedExchange(&g_held.lock, 1)) Sleep(0);
  }
  ~Lock() { InterlockedExchange(&g_held.lock, 0); }
};

bool Intact(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != kPoison) return false;
  return true;
}

void Release(void* p) {
  if (!p) return;
  const size_t n = _msize(p);
  std::memset(p, kPoison, n);
  Lock lock;
  const size_t slot = g_held.next++ % kHeld;
  if (void* old = g_held.block[slot]) {
    if (!Intact(old, g_held.size[slot])) ++g_held.written;
    std::free(old);
  }
  g_held.block[slot] = p;
  g_held.size[slot] = n;
}

void* Allocate(size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

long skintest::WritesAfterFree() {
  Lock lock;
  long written = g_held.written;
  for (size_t i = 0; i < kHeld; ++i)
    if (g_held.block[i] && !Intact(g_held.block[i], g_held.size[i])) ++written;
  return written;
}
