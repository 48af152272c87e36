// Repeating timers on the session's clock.
#include "platform/guikit/timer.h"

#include <algorithm>
#include <limits>

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

namespace {

constexpr int max_interval = 24 * 3600 * 1000;
// Bound of one move of the clock: a year.
constexpr long long max_clock_step = 366LL * 24 * 3600 * 1000;

bool queued(int number) {
  for (const auto& m : kit().queue)
    if (m.kind == Message_Kind::Timer && m.value1 == number) return true;
  return false;
}

// Moves the clock to `to`, sending the ticks that fall due on the way in
// time order (timers in number order at the same instant).
void run_clock(std::int64_t to) {
  Kit_Extra& e = kit().ext;
  for (;;) {
    auto next = e.timers.end();
    for (auto it = e.timers.begin(); it != e.timers.end(); ++it)
      if (it->second.due <= to && (next == e.timers.end() || it->second.due < next->second.due)) next = it;
    if (next == e.timers.end()) break;
    const int number = next->first;
    Timer_Model& t = next->second;
    e.clock_ms = t.due;
    // Every tick due by `to` is one message at most.
    const std::int64_t late = (to - t.due) / t.interval;
    t.due += (late + 1) * t.interval;
    if (!messages_on(Message_Kind::Timer) || queued(number)) continue;
    add_transcript("timer " + std::to_string(number) + " at " + std::to_string(e.clock_ms) + " ms");
    Message m;
    m.kind = Message_Kind::Timer;
    m.value1 = number;
    post(m);
  }
  e.clock_ms = to;
}

}  // namespace

bool timer_start(int number, int interval_ms) {
  if (interval_ms < 1 || interval_ms > max_interval) {
    set_error(Error_Bad_Argument, "timer " + std::to_string(number) + ": interval " + std::to_string(interval_ms) +
                                      " ms outside 1.." + std::to_string(max_interval));
    return false;
  }
  Kit_Extra& e = kit().ext;
  e.timers[number] = Timer_Model{interval_ms, e.clock_ms + interval_ms};
  add_transcript("timer " + std::to_string(number) + " started, every " + std::to_string(interval_ms) + " ms");
  return true;
}

bool timer_stop(int number) {
  if (kit().ext.timers.erase(number) != 0) add_transcript("timer " + std::to_string(number) + " stopped");
  return true;
}

bool timer_running(int number) { return kit().ext.timers.count(number) != 0; }

std::int64_t kit_clock_ms() { return kit().ext.clock_ms; }

namespace detail {

std::string user_clock(long long ms) {
  if (ms < 0 || ms > max_clock_step) return "the clock moves on by 0 to " + std::to_string(max_clock_step) + " ms";
  run_clock(kit().ext.clock_ms + ms);
  return {};
}

std::string user_timer(int number) {
  auto it = kit().ext.timers.find(number);
  if (it == kit().ext.timers.end()) return "timer " + std::to_string(number) + " does not run";
  run_clock(it->second.due);
  return {};
}

}  // namespace detail

}  // namespace guikit
