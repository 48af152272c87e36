#include "platform/runtime/thread_team.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace qv::runtime {

int Team_Size(int most) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(most, cores > 0 ? cores : 1));
}

void Run_On_Threads(int n, const std::function<void(int)>& work) {
  if (n <= 1) {
    work(0);
    return;
  }
  std::vector<std::thread> team;
  int started = 1;
  try {
    team.reserve(static_cast<std::size_t>(n - 1));
    for (; started < n; ++started) team.emplace_back(work, started);
  } catch (...) {
    // No more threads: the shares not started run below.
  }
  work(0);
  for (int t = started; t < n; ++t) work(t);
  for (std::thread& th : team) th.join();
}

}  // namespace qv::runtime
