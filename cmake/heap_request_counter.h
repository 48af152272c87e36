// Replaces the global operator new of one test or benchmark program so that
// it can count the program's requests for storage: Heap_Requests grows by one
// for every request of any thread; a caller reads it before and after the
// work it measures. Include it in one source per program.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace qv_test {

inline std::atomic<long> Heap_Requests{0};

inline void* counted_allocate(std::size_t size) {
  Heap_Requests.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace qv_test

// g++ sees free() beside operator new and warns; here both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = qv_test::counted_allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qv_test::counted_allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qv_test::counted_allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
