// The program's operator new and delete, with the freed blocks poisoned and held back, or,
// while a page guard lives, given pages of their own that are taken away when freed.
#include "tests/skin/FreedMemoryGuard.h"

#include <windows.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr unsigned char kPoison = 0xDD;
constexpr size_t kHeld = 1 << 16;

// The page guard's address space: reserved once, handed out page by page and never reused,
// so a freed block's pages stay without access for the rest of the run.
constexpr size_t kPage = 4096;
constexpr size_t kArenaPages = 1 << 16;  // 256 MiB of addresses
enum : unsigned char { kUnused, kLive, kFreed, kTouched };
struct Arena {
  char* base;
  size_t pages;  // reserved
  size_t next;   // first page never handed out
  unsigned char state[kArenaPages];
  uint32_t span[kArenaPages];  // pages of the block that starts here
  LONG armed;
  LONG reads, touches;
  uintptr_t lastAt;
  bool full;
} g_arena;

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

bool InArena(const void* p) {
  const auto* c = static_cast<const char*>(p);
  return g_arena.base && c >= g_arena.base && c < g_arena.base + g_arena.pages * kPage;
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD* r = e->ExceptionRecord;
  if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  char* at = reinterpret_cast<char*>(r->ExceptionInformation[1]);
  if (!InArena(at)) return EXCEPTION_CONTINUE_SEARCH;
  const size_t page = (size_t)(at - g_arena.base) / kPage;
  if (g_arena.state[page] != kFreed) return EXCEPTION_CONTINUE_SEARCH;
  g_arena.state[page] = kTouched;
  if (r->ExceptionInformation[0] == 0) InterlockedIncrement(&g_arena.reads);
  InterlockedIncrement(&g_arena.touches);
  g_arena.lastAt = reinterpret_cast<uintptr_t>(r->ExceptionAddress);
  char* p = g_arena.base + page * kPage;
  if (!VirtualAlloc(p, kPage, MEM_COMMIT, PAGE_READWRITE)) return EXCEPTION_CONTINUE_SEARCH;
  std::memset(p, kPoison, kPage);
  return EXCEPTION_CONTINUE_EXECUTION;
}

// A block with pages of its own, or null when the guard is off or out of pages.
void* ArenaAllocate(size_t n) {
  if (g_arena.armed == 0) return nullptr;
  Lock lock;
  const size_t pages = n ? (n + kPage - 1) / kPage : 1;
  if (g_arena.next + pages > g_arena.pages) {
    g_arena.full = true;
    return nullptr;
  }
  char* p = g_arena.base + g_arena.next * kPage;
  if (!VirtualAlloc(p, pages * kPage, MEM_COMMIT, PAGE_READWRITE)) {
    g_arena.full = true;
    return nullptr;
  }
  g_arena.span[g_arena.next] = (uint32_t)pages;
  std::memset(g_arena.state + g_arena.next, kLive, pages);
  g_arena.next += pages;
  return p;
}

void ArenaRelease(void* p) {
  Lock lock;
  const size_t first = (size_t)(static_cast<char*>(p) - g_arena.base) / kPage;
  const size_t pages = g_arena.span[first];
  std::memset(g_arena.state + first, kFreed, pages);
  VirtualFree(p, pages * kPage, MEM_DECOMMIT);
}

void Release(void* p) {
  if (!p) return;
  if (InArena(p)) return ArenaRelease(p);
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
  if (void* p = ArenaAllocate(n)) return p;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  if (void* p = ArenaAllocate(n)) return p;
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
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

long skintest::ReadsAfterFree() { return g_arena.reads; }
long skintest::TouchesAfterFree() { return g_arena.touches; }
unsigned long skintest::LastTouchAt() { return (unsigned long)g_arena.lastAt; }

skintest::TPageGuard::TPageGuard() {
  {
    Lock lock;
    if (!g_arena.base) {
      // As much of the wanted space as the process can still reserve in one piece.
      for (size_t pages = kArenaPages; pages >= 256 && !g_arena.base; pages /= 2) {
        g_arena.base = static_cast<char*>(VirtualAlloc(nullptr, pages * kPage, MEM_RESERVE, PAGE_NOACCESS));
        if (g_arena.base) g_arena.pages = pages;
      }
      if (g_arena.base) AddVectoredExceptionHandler(1, OnFault);
      else g_arena.full = true;
    }
  }
  InterlockedIncrement(&g_arena.armed);
}

skintest::TPageGuard::~TPageGuard() { InterlockedDecrement(&g_arena.armed); }

bool skintest::TPageGuard::Covered() { return !g_arena.full; }
