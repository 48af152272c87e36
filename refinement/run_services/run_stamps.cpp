/*
 * Stamps the run with its date, times it and seeds its random source. Option 1 of Write_CPU_Time
 * sets the file's run clock and option 2 reads it without resetting it, so repeated reports give
 * growing totals from one start. Reports go out twice, through Write_Message and to the listing
 * units.
 */
#include "refinement/run_services/run_stamps.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"

namespace qv::run_services {

namespace {
struct Run_Clock {
  bool started = false;
  double start = 0.0;
};
Run_Clock run_clock;

constexpr int Out_Unit = 7;  // the .out listing
constexpr int Sum_Unit = 8;  // the .sum summary

void to_listings(std::string_view record) {
  // A unit that is not open is skipped, so a report can come before the listings exist or after
  // they are closed.
  for (int unit : {Out_Unit, Sum_Unit}) {
    if (runtime::Unit_Is_Open(unit)) runtime::Write_Record(unit, record);
  }
}

// splitmix64's finaliser: spreads every bit of the clock readings over both
// seed words.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
}  // namespace

void Write_Date_Time(runtime::Text_Ref date, runtime::Text_Ref time) {
  std::string d, t;
  runtime::Date_And_Time_Texts(d, t);  // "yyyymmdd", "hhmmss.sss": one reading
  date.assign(d);
  time.assign(t);
  // Cut by fixed offsets: the time "142530.123" becomes "14:25:30.123", and the date is turned
  // from year first to day first.
  std::string line = "    Date: ";
  line.append(d, 6, 2).append("/").append(d, 4, 2).append("/").append(d, 0, 4);
  line.append("  Time: ").append(t, 0, 2).append(":").append(t, 2, 2).append(":").append(t, 4, 6);
  Date_Time_Line = line;
}

void Write_CPU_Time(int option) {
  if (option == 1) {
    run_clock.started = true;
    run_clock.start = runtime::Elapsed_Seconds();
    return;
  }
  if (option != 2) return;
  if (!run_clock.started) {
    run_clock.started = true;
    run_clock.start = runtime::Elapsed_Seconds();
  }
  const double seconds = runtime::Elapsed_Seconds() - run_clock.start;
  const std::string sec_line =
      "              CPU Time:" + runtime::Format_Text("(f10.3)", {seconds}) + " seconds";
  Write_Message("");
  Write_Message("");
  Write_Message(sec_line);
  to_listings("");
  to_listings(" ");
  to_listings(sec_line);
  // The 23 blanks match the width of the "CPU Time:" label, so both numbers line up: 90.000
  // seconds stands above 1.500 minutes.
  const std::string min_line =
      std::string(23, ' ') + runtime::Format_Text("(f10.3)", {seconds / 60.0}) + " minutes";
  Write_Message(min_line);
  to_listings(min_line);
}

void Set_Random_Seed(std::span<const int> seeds) {
  if (seeds.empty() || seeds[0] == 0) {
    const runtime::Date_Time d = runtime::Current_Date_Time();
    std::uint64_t stamp = static_cast<std::uint64_t>(d.year);
    for (int v : {d.month, d.day, d.hour, d.minute, d.second, d.millisecond}) {
      // Six factors of 1000 on a four-digit year pass 64 bits; the unsigned product wraps, which
      // does no harm as the stamp is only mixed.
      stamp = stamp * 1000u + static_cast<std::uint64_t>(v);
    }
    const double e = runtime::Elapsed_Seconds();
    // Below 9.0e9 seconds the nanoseconds stay under 9.0e18 and fit a signed 64-bit integer; any
    // other reading counts as 0, leaving the stamp alone to seed.
    const std::uint64_t ns =
        std::isfinite(e) && std::fabs(e) < 9.0e9 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(e * 1.0e9)) : 0;
    const std::uint64_t s = mix(mix(stamp) ^ ns);
    runtime::Set_Random_Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(s >> 32)),
                             static_cast<std::int32_t>(static_cast<std::uint32_t>(s)));
    return;
  }
  runtime::Set_Random_Seed(seeds[0], seeds.size() > 1 ? seeds[1] : 0);
}

}  // namespace qv::run_services
