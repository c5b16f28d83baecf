// The freed-memory guard of a test program that links FreedMemoryGuard.cpp: its operator
// new and delete fill every freed block with 0xDD and keep the last many back before giving
// them to the heap, so a pointer into freed memory reads garbage (and crashes) and a write
// into it is found.
#pragma once

namespace skintest {

// Freed blocks written since they were freed: those that left the guard and those it holds.
long WritesAfterFree();

}  // namespace skintest
