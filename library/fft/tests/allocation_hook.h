// Replaces the global operator new of one test program so that a test can
// refuse a chosen request for storage: Refuse_Allocation(k) lets k more
// requests through and refuses the next one (nothrow forms return nullptr,
// the others throw std::bad_alloc). Include it in one source per program.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace qv::fft_test {

inline std::atomic<long> allocations_before_refusal{-1};

inline void Refuse_Allocation(long after) { allocations_before_refusal = after; }
inline void Allow_Allocations() { allocations_before_refusal = -1; }

inline void* hooked_allocate(std::size_t size) {
  long left = allocations_before_refusal.load();
  while (left >= 0 && !allocations_before_refusal.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace qv::fft_test

// g++ sees free() beside operator new and warns; here both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = qv::fft_test::hooked_allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = qv::fft_test::hooked_allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qv::fft_test::hooked_allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qv::fft_test::hooked_allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
