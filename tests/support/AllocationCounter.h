#pragma once

#include <cstddef>

// Every operator new of the program that links AllocationCounter.cpp is counted, so that a
// benchmark can show that a call allocates nothing.
std::size_t allocationCount();
