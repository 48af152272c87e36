#include "platform/runtime/thread_team.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::runtime {

namespace {

constexpr int Most_Threads = 8;

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::atomic<int> size_asked{0};

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The share-out in progress: its parts are taken one at a time from `next`,
// which carries the share-out's number in its high half, so that a thread
// still holding an earlier share-out's work takes nothing of a later one.
class Team {
 public:
  ~Team() {
    {
      std::lock_guard<std::mutex> lk(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // False when the team cannot take the work (busy, or no threads): the
  // caller runs it alone.
  bool run(int threads, int parts, void (*work)(void*, int), void* ctx) {
    if (inside_part) return false;
    std::unique_lock<std::mutex> busy(run_mu_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    if (!grow(threads - 1)) return false;
    std::uint64_t number = 0;
    bool sleeping = false;
    {
      std::lock_guard<std::mutex> lk(mu_);
      work_ = work;
      ctx_ = ctx;
      parts_ = parts;
      helpers_ = threads - 1;
      done_.store(0, std::memory_order_relaxed);
      number = posted_.load(std::memory_order_relaxed) + 1;
      next_.store(number << 32, std::memory_order_release);
      posted_.store(number, std::memory_order_release);
      sleeping = sleepers_ > 0;
    }
    if (sleeping) wake_.notify_all();
    take_parts(number, parts, work, ctx);
    // The last parts' threads finish them (a thread the system has set
    // aside gets its processor back the sooner for a yield).
    for (int spin = 0; done_.load(std::memory_order_acquire) < parts; ++spin) {
      if (spin < 4096)
        pause();
      else
        std::this_thread::yield();
    }
    return true;
  }

 private:
  // Starts threads up to `helpers`; false when none could be started.
  bool grow(int helpers) {
    while (static_cast<int>(threads_.size()) < helpers) {
      try {
        const int index = static_cast<int>(threads_.size());
        threads_.emplace_back([this, index] { serve(index); });
      } catch (...) {
        break;
      }
    }
    return !threads_.empty();
  }

  void take_parts(std::uint64_t number, int parts, void (*work)(void*, int), void* ctx) {
    inside_part = true;
    for (;;) {
      std::uint64_t v = next_.load(std::memory_order_acquire);
      int p = -1;
      while ((v >> 32) == number && static_cast<int>(v & 0xffffffffu) < parts) {
        if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) {
          p = static_cast<int>(v & 0xffffffffu);
          break;
        }
      }
      if (p < 0) break;
      work(ctx, p);
      done_.fetch_add(1, std::memory_order_acq_rel);
    }
    inside_part = false;
  }

  // Helper `index`: waits for a share-out (spinning for a while first, as
  // the evaluations of a fit's small steps come a fraction of a millisecond
  // apart), then takes its parts with the others, when the share-out asks
  // that many helpers.
  void serve(int index) {
    std::uint64_t seen = 0;
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
      for (int spin = 0; posted_.load(std::memory_order_acquire) == seen; ++spin) {
        pause();
        if ((spin & 255) == 255 && std::chrono::steady_clock::now() > until) break;
      }
      std::uint64_t number;
      int parts, helpers;
      void (*work)(void*, int);
      void* ctx;
      {
        std::unique_lock<std::mutex> lk(mu_);
        auto posted = [&] { return posted_.load(std::memory_order_relaxed); };
        if (!stop_ && posted() == seen) {
          ++sleepers_;
          wake_.wait(lk, [&] { return stop_ || posted() != seen; });
          --sleepers_;
        }
        if (stop_) return;
        number = posted();
        parts = parts_;
        helpers = helpers_;
        work = work_;
        ctx = ctx_;
      }
      seen = number;
      if (index < helpers) take_parts(number, parts, work, ctx);
    }
  }

  static thread_local bool inside_part;
  std::mutex run_mu_, mu_;
  std::condition_variable wake_;
  std::vector<std::thread> threads_;
  // The number of the last share-out, written under mu_ with what it
  // shares out (and read without it by the helpers that spin).
  std::atomic<std::uint64_t> next_{0}, posted_{0};
  std::atomic<int> done_{0};
  int parts_ = 0, helpers_ = 0, sleepers_ = 0;
  void (*work_)(void*, int) = nullptr;
  void* ctx_ = nullptr;
  bool stop_ = false;
};

thread_local bool Team::inside_part = false;

Team& team() {
  static Team t;
  return t;
}

}  // namespace

int Team_Size() {
  const int asked = size_asked.load(std::memory_order_relaxed);
  static const int cores = processors();
  const int n = std::min(Most_Threads, cores);
  return asked > 0 ? std::min(asked, n) : n;
}

void Set_Team_Size(int n) { size_asked.store(std::max(0, n), std::memory_order_relaxed); }

void Run_Parts(int parts, void (*work)(void* ctx, int part), void* ctx) {
  if (parts <= 0) return;
  const int threads = std::min(Team_Size(), parts);
  if (threads > 1 && team().run(threads, parts, work, ctx)) return;
  for (int p = 0; p < parts; ++p) work(ctx, p);
}

}  // namespace qv::runtime
