#pragma once

#include <vector>

// Counts the allocations the process makes while counting is on: the global
// operator new family and, where no sanitizer owns them, malloc and its
// relatives. It can also log the addresses operator delete frees. The
// definitions live in CountingAllocator.cpp, which a program links in whole
// (the counting_allocator object library); a program that also exports its
// symbols (ENABLE_EXPORTS) counts what a library it loads with dlopen
// allocates. [any thread]
namespace CountingAllocator
{
// Starts or stops counting (counting starts off).
void SetCounting(bool on);

// Allocations counted so far.
long long Count();

// Whether malloc and its relatives are counted too (not under a sanitizer,
// which keeps them for itself).
bool CountsMalloc();

// Empties the log of freed addresses and starts logging what operator delete
// frees.
void StartFreeLog();

// Stops logging and returns the addresses logged, in the order they were
// freed.
std::vector<void*> StopFreeLog();

// Whether the last log filled up, so later frees may be missing from it.
bool FreeLogFull();
} // namespace CountingAllocator
