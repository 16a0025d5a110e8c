/*
 * Replaces the global operator new and delete with versions over malloc and free that add to one
 * counter. The count is shared by all threads and not reset, so a caller subtracts two readings of
 * it. Call stacks are printed only for the thread that switched tracing on.
 */
#include "alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> count{0};
thread_local bool tracing = false;

void trace() {
  if (!tracing) return;
  // The flag stays off until the stack is printed, so a nested operator new returns at the check
  // above instead of recursing.
  tracing = false;  // backtrace itself may allocate
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char line[] = "---- allocation\n";
  (void)!write(2, line, sizeof line - 1);
  backtrace_symbols_fd(frames, n, 2);
  tracing = true;
}

void* allocate(std::size_t n) {
  count.fetch_add(1, std::memory_order_relaxed);
  trace();
  // malloc(0) may return null, which would be thrown as bad_alloc here, so an empty request takes
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
  count.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 =
  // 128.
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

std::uint64_t eg::bench::allocations() { return count.load(std::memory_order_relaxed); }
void eg::bench::traceAllocations(bool on) { tracing = on && std::getenv("EG_ALLOC_TRACE"); }

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
