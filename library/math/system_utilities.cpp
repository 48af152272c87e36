/*
 * Answers whether a directory exists and writes a date and time stamp to a unit, a text, both or
 * neither. The four stamp overloads share one writer, where a null pointer marks a destination
 * that was not asked for.
 */
#include "library/math/system_utilities.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"

namespace qv::math {

namespace {

// The error_code form reports trouble without throwing, and a failed query counts as no directory.
bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(path), ec);
}

struct Stamp {
  std::string date, time;  // "dd/mm/yyyy", "hh:mm:ss.sss"
};

Stamp read_clock() {
  std::string d, t;  // "yyyymmdd", "hhmmss.sss"
  runtime::Date_And_Time_Texts(d, t);
  // Forcing both texts to full length keeps every substr below in range; 143005.250 becomes
  // 14:30:05.250.
  d.resize(8, '0');
  t.resize(10, '0');
  return {d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4),
          t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6)};
}

void write_stamp(const int* unit, runtime::Text_Ref* text) {
  const Stamp s = read_clock();
  // An empty record, then the four text items on one record.
  if (unit) runtime::Write_Formatted(*unit, "(/,4a)", {" => Date: ", s.date, "  Time: ", s.time});
  if (text) text->assign("#   Date: " + s.date + "  Time: " + s.time);
}

}  // namespace

bool Directory_Present(std::string_view name) {
  const std::string path(runtime::Trim_Right(name));
  if (path.empty()) return false;
  if (is_directory(path)) return true;
  // Without a backslash the second look-up would only repeat the first.
  if (path.find('\\') == std::string::npos) return false;
  std::string unix_path = path;
  for (char& c : unix_path)
    if (c == '\\') c = '/';
  return is_directory(unix_path);
}

void Write_Time_Stamp() { write_stamp(nullptr, nullptr); }
void Write_Time_Stamp(int unit) { write_stamp(&unit, nullptr); }
void Write_Time_Stamp(runtime::Text_Ref text) { write_stamp(nullptr, &text); }
void Write_Time_Stamp(int unit, runtime::Text_Ref text) { write_stamp(&unit, &text); }

}  // namespace math
