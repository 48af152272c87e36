// The holder of a space-group table that is filled on request and freed on
// request (the settings, notation and Wyckoff tables). Private to this
// library.
// Uses: nothing beyond the standard library.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

namespace qv::sg_tables {

// N records, null until the first fill. Readers load the pointer without a
// lock; fill and free change it under the mutex, so that two threads filling
// at once build the records once.
template <class T, int N>
class Filled_Table {
 public:
  // Builds the records with write(T* records) unless they exist.
  template <class Write>
  void fill(Write write) {
    if (records() != nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.load(std::memory_order_relaxed) != nullptr) return;
    auto r = std::make_unique<T[]>(N);
    write(r.get());
    records_.store(r.release(), std::memory_order_release);
  }

  void free() {
    std::lock_guard<std::mutex> lock(mutex_);
    delete[] records_.exchange(nullptr, std::memory_order_acq_rel);
  }

  // The N records, or nullptr before a fill.
  const T* records() const { return records_.load(std::memory_order_acquire); }

  // Record k (1-based); nullptr before a fill or for k outside 1..N.
  const T* record(int k) const {
    const T* r = records();
    if (r == nullptr || k < 1 || k > N) return nullptr;
    return r + (k - 1);
  }

 private:
  std::atomic<T*> records_{nullptr};
  std::mutex mutex_;
};

}  // namespace sg_tables
