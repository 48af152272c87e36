/*
 * Times a run, stamps it with the date and seeds the uniform random source. The timer is one
 * shared start mark on the monotonic clock, set in mode 1 and read in mode 2. Date texts come from
 * a separate wall-clock reading, which also refills Date_Time_Values whether the timer or the date
 * routine asked for it. The seeding routine touches neither the timer nor the date values.
 */
#include "editor/editor_model/run_clock.h"

#include <cmath>
#include <ctime>
#include <string>

#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

namespace qv::editor_model {

namespace {
// A separate flag marks the start as set, because 0.0 is itself a possible reading.
struct Timer {
  bool started = false;
  double start = 0.0;
};
Timer timer;

constexpr int Listing_Units[] = {7, 8};  // the .out and .sum listings of run-file kind 2

// Each unit receives its whole batch before the next unit is looked at; a closed unit is skipped
// silently.
void to_listings(std::initializer_list<std::string_view> records) {
  for (int unit : Listing_Units) {
    if (!runtime::Unit_Is_Open(unit)) continue;
    for (std::string_view r : records) runtime::Write_Record(unit, r);
  }
}

// The local difference from UTC in minutes, now.
int utc_offset_minutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{}, utc{};
  if (localtime_r(&now, &local) == nullptr || gmtime_r(&now, &utc) == nullptr) return 0;
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

void read_date_time(std::string& date, std::string& time) {
  runtime::Date_And_Time_Texts(date, time);  // "yyyymmdd", "hhmmss.sss": one reading
  // Characters that are not digits are passed over and a short text ends the scan early.
  // "143007.250" read at 7 for 3 gives 250, past the point at 6.
  auto number = [](const std::string& s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t k = at; k < at + n && k < s.size(); ++k) {
      if (s[k] >= '0' && s[k] <= '9') v = 10 * v + (s[k] - '0');
    }
    return v;
  };
  Date_Time_Values = {number(date, 0, 4), number(date, 4, 2), number(date, 6, 2), utc_offset_minutes(),
                      number(time, 0, 2), number(time, 2, 2), number(time, 4, 2), number(time, 7, 3)};
}

// splitmix64's finaliser: every bit of the clock readings reaches both words.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
}  // namespace

void Editor_Write_CPU_Time(int mode) {
  if (mode == 1) {
    timer = {true, runtime::Elapsed_Seconds()};
    return;
  }
  if (mode != 2) return;
  std::string date, time;
  read_date_time(date, time);
  const double now = runtime::Elapsed_Seconds();
  // Reusing `now` as the start makes an unstarted timer report exactly 0.000.
  if (!timer.started) timer = {true, now};
  // The difference is taken in double and only then narrowed, so a large clock reading does not
  // cost the short interval its digits.
  const float seconds = static_cast<float>(now - timer.start);
  const std::string sec_line = "              CPU Time:" + runtime::Format_Text("(f10.3)", {seconds}) + " seconds";
  to_listings({"", " ", sec_line});
  const std::string min_line = std::string(23, ' ') + runtime::Format_Text("(f10.3)", {seconds / 60.0f}) + " minutes";
  to_listings({min_line});
}

void Editor_Write_Date_Time(runtime::Text_Ref date, runtime::Text_Ref time) {
  std::string d, t;
  read_date_time(d, t);
  date.assign(d);
  time.assign(t);
  std::string line = "    Date: ";
  // "20240305" becomes "05/03/2024".
  line.append(d, 6, 2).append("/").append(d, 4, 2).append("/").append(d, 0, 4);
  line.append("  Time: ").append(t, 0, 2).append(":").append(t, 2, 2).append(":").append(t, 4, 6);
  Date_Time_Stamp = line;
}

void Reset_Run_Clock() {
  timer = {};
  Date_Time_Values = {};
  Date_Time_Stamp.blank();
}

void Editor_Set_Random_Seed(lib::Vector_View<const std::int32_t> seed) {
  const std::int32_t s1 = seed.size() >= 1 ? seed(1) : 0;
  const std::int32_t s2 = seed.size() >= 2 ? seed(2) : 0;
  // Only the first number decides: (0, 5) seeds from the clocks and drops the 5, while (5, 0) is
  // used as given.
  if (s1 != 0) {
    runtime::Set_Random_Seed(s1, s2);
    return;
  }
  const runtime::Date_Time d = runtime::Current_Date_Time();
  std::uint64_t stamp = static_cast<std::uint64_t>(d.year);
  for (int v : {d.month, d.day, d.hour, d.minute, d.second, d.millisecond}) {
    // The product outgrows 64 bits and wraps, which is defined for unsigned values; the stamp only
    // feeds mix and cannot be read back as a date.
    stamp = stamp * 1000u + static_cast<std::uint64_t>(v);
  }
  const double e = runtime::Elapsed_Seconds();
  // Converting a double outside the signed 64-bit range is undefined; below 9.0e9 seconds the
  // nanoseconds stay under 9.0e18, which fits.
  const std::uint64_t ns =
      std::isfinite(e) && std::fabs(e) < 9.0e9 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(e * 1.0e9)) : 0;
  const std::uint64_t s = mix(mix(stamp) ^ ns);
  // The high half becomes the first seed word and the low half the second.
  runtime::Set_Random_Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(s >> 32)),
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(s)));
}

}  // namespace qv::editor_model
