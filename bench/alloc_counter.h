#pragma once
// Counts the heap allocations made through operator new in the benchmark
// binary, so that a benchmark can report allocations per frame.
#include <cstdint>

namespace eg::bench {
std::uint64_t allocations();
// While on (and EG_ALLOC_TRACE is set), each allocation prints its call stack
// to standard error, to find where a frame allocates.
void traceAllocations(bool on);
}  // namespace eg::bench
