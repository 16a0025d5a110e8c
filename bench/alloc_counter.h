#pragma once
// Counts the heap allocations made through operator new in the benchmark
// binary, so that a benchmark can report allocations per frame.
#include <cstdint>

namespace eg::bench {
std::uint64_t allocations();
}
