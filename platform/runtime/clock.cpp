/*
 * Reads the system clocks unless a source has been injected. Both sources start empty, and each
 * read tries its source first. Date_And_Time_Texts goes through Current_Date_Time, so an injected
 * clock reaches the texts too.
 */
#include "platform/runtime/clock.h"

#include <ctime>


namespace qv::runtime {

namespace {
std::function<Date_Time()>& clock_source() {
  static std::function<Date_Time()> f;
  return f;
}
std::function<double()>& cpu_source() {
  static std::function<double()> f;
  return f;
}

// Fills digits from the right over zeros: 7 at width 3 gives 007. Digits beyond the width are lost
// on the left, so 12345 at width 4 gives 2345, and a negative value gives only zeros.
void put_digits(std::string& out, int v, int width) {
  std::string d(static_cast<std::size_t>(width), '0');
  for (int k = width - 1; k >= 0 && v > 0; --k, v /= 10) d[static_cast<std::size_t>(k)] = static_cast<char>('0' + v % 10);
  out += d;
}
}  // namespace

double Cpu_Seconds() {
  if (cpu_source()) return cpu_source()();
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1.0e-9 * static_cast<double>(ts.tv_nsec);
}

Date_Time Current_Date_Time() {
  if (clock_source()) return clock_source()();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  const std::time_t t = ts.tv_sec;
  localtime_r(&t, &tm);
  Date_Time d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  // Truncated, not rounded: 999999999 ns gives 999, which still fits three digits.
  d.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return d;
}

void Date_And_Time_Texts(std::string& date, std::string& time) {
  const Date_Time d = Current_Date_Time();
  date.clear();
  put_digits(date, d.year, 4);
  put_digits(date, d.month, 2);
  put_digits(date, d.day, 2);
  time.clear();
  put_digits(time, d.hour, 2);
  put_digits(time, d.minute, 2);
  put_digits(time, d.second, 2);
  time += '.';
  put_digits(time, d.millisecond, 3);
}

void Set_Clock_Source(std::function<Date_Time()> source) { clock_source() = std::move(source); }
void Set_Cpu_Source(std::function<double()> source) { cpu_source() = std::move(source); }

}  // namespace runtime
