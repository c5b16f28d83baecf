// The freed-memory guard of a test program that links FreedMemoryGuard.cpp: its operator
// new and delete fill every freed block with 0xDD and keep the last many back before giving
// them to the heap, so a pointer into freed memory reads garbage (and crashes) and a write
// into it is found.
//
// While a TPageGuard lives, every block allocated gets pages of its own instead, and a freed
// one loses its pages for good: any read or write of it faults. The fault is counted, the
// page comes back filled with 0xDD and the program goes on, so a test sees reads of freed
// memory as well as writes.
#pragma once

namespace skintest {

// Freed blocks written since they were freed: those that left the guard and those it holds.
long WritesAfterFree();

// Reads and writes of freed page-guarded blocks so far (each faulting page counted once).
long ReadsAfterFree();
long TouchesAfterFree();
// The code address of the last such touch (for a symbolizer), or 0.
unsigned long LastTouchAt();

class TPageGuard {
 public:
  TPageGuard();
  ~TPageGuard();
  TPageGuard(const TPageGuard&) = delete;
  TPageGuard& operator=(const TPageGuard&) = delete;
  // False once the guard's pages ran out: later blocks came from the heap.
  static bool Covered();
};

}  // namespace skintest
