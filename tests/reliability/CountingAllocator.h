#pragma once

// Counts the allocations the process makes while counting is on: the global
// operator new family and, where no sanitizer owns them, malloc and its
// relatives. The definitions live in CountingAllocator.cpp; a program that
// links it and exports its symbols (ENABLE_EXPORTS) also counts what a
// library it loads with dlopen allocates. [any thread]
namespace CountingAllocator
{
// Starts or stops counting (counting starts off).
void SetCounting(bool on);

// Allocations counted so far.
long long Count();

// Whether malloc and its relatives are counted too (not under a sanitizer,
// which keeps them for itself).
bool CountsMalloc();
} // namespace CountingAllocator
