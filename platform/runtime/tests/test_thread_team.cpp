#include "platform/runtime/thread_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace qv::runtime;

namespace {

// Each part of `parts` counted by the share-out of team size `threads`,
// and the threads that ran them.
struct Share_Out {
  std::vector<int> counts;
  std::size_t threads_used;
};
Share_Out share_out(int threads, int parts) {
  Set_Team_Size(threads);
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
  std::mutex mu;
  std::set<std::thread::id> ids;
  auto work = [&](int p) {
    runs[static_cast<std::size_t>(p)].fetch_add(1);
    {
      std::lock_guard<std::mutex> lk(mu);
      ids.insert(std::this_thread::get_id());
    }
    // Long enough for every waiting helper to come for a part.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
  };
  Run_On_Threads(parts, work);
  Set_Team_Size(0);
  Share_Out out{{}, ids.size()};
  for (auto& r : runs) out.counts.push_back(r.load());
  return out;
}

}  // namespace

TEST(ThreadTeam, EveryPartRunsOnceOnNoMoreThreadsThanAsked) {
  // A team of 8 first, so that the smaller ones find more helpers than
  // they ask.
  for (int threads : {8, 1, 2, 3})
    for (int parts : {0, 1, 2, 7, 64, 1000}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << parts << " parts");
      const Share_Out s = share_out(threads, parts);
      EXPECT_EQ(s.counts, std::vector<int>(static_cast<std::size_t>(parts), 1));
      EXPECT_LE(s.threads_used, static_cast<std::size_t>(threads));
    }
  // Many share-outs one after another, as the steps of a fit come: none
  // takes a part of another.
  Set_Team_Size(8);
  std::atomic<long> sum{0};
  for (int round = 0; round < 2000; ++round) {
    auto work = [&](int p) { sum.fetch_add(round * 16 + p); };
    Run_On_Threads(16, work);
  }
  Set_Team_Size(0);
  long want = 0;
  for (int round = 0; round < 2000; ++round)
    for (int p = 0; p < 16; ++p) want += round * 16 + p;
  EXPECT_EQ(sum.load(), want);
}

TEST(ThreadTeam, TheSizeIsTheProcessorsBoundedByEightAndByTheAsking) {
  Set_Team_Size(0);
  const int size = Team_Size();
  EXPECT_GE(size, 1);
  EXPECT_LE(size, 8);
  Set_Team_Size(1);
  EXPECT_EQ(Team_Size(), 1);
  Set_Team_Size(100);
  EXPECT_EQ(Team_Size(), size);
  Set_Team_Size(0);
  EXPECT_EQ(Team_Size(), size);
}

// A share-out from within a part, or from a second thread while one runs,
// runs its parts on its own thread: it neither waits for the team nor
// takes the parts of the other.
TEST(ThreadTeam, AShareOutInsideAnotherRunsOnItsOwnThread) {
  Set_Team_Size(4);
  std::vector<std::atomic<int>> inner_on_other(8);
  std::atomic<int> inner_runs{0};
  auto outer = [&](int p) {
    const std::thread::id me = std::this_thread::get_id();
    auto inner = [&](int) {
      inner_runs.fetch_add(1);
      if (std::this_thread::get_id() != me) inner_on_other[static_cast<std::size_t>(p)].fetch_add(1);
    };
    Run_On_Threads(5, inner);
  };
  Run_On_Threads(8, outer);
  EXPECT_EQ(inner_runs.load(), 40);
  for (auto& n : inner_on_other) EXPECT_EQ(n.load(), 0);

  std::atomic<int> a_runs{0}, b_runs{0};
  std::thread other([&] {
    for (int round = 0; round < 200; ++round) {
      auto work = [&](int) { b_runs.fetch_add(1); };
      Run_On_Threads(6, work);
    }
  });
  for (int round = 0; round < 200; ++round) {
    auto work = [&](int) { a_runs.fetch_add(1); };
    Run_On_Threads(6, work);
  }
  other.join();
  Set_Team_Size(0);
  EXPECT_EQ(a_runs.load(), 1200);
  EXPECT_EQ(b_runs.load(), 1200);
}
