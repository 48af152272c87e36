#include "library/diffraction_patterns/reader_support.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

int Open_Pattern_Input(std::string_view file_name, std::string_view open_message, std::string& name) {
  name = std::string(runtime::Trim_Right(file_name));
  if (name.empty() || !runtime::File_Exists(name)) {
    Set_Pattern_Error(" The file " + name + " doesn't exist");
    return -1;
  }
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (unit < 1 || runtime::Open_Unit(unit, name, opt) != runtime::Io_Ok) {
    Set_Pattern_Error(std::string(open_message) + name);
    return -1;
  }
  return unit;
}

void Set_Intensity_Limits(Diffraction_Pattern_Type& p) {
  p.ymin = Largest_Real;
  p.ymax = -Largest_Real;
  const int n = std::min<int>(p.npts, static_cast<int>(p.y.size()));
  for (int i = 0; i < n; ++i) {
    p.ymin = std::min(p.ymin, p.y[static_cast<std::size_t>(i)]);
    p.ymax = std::max(p.ymax, p.y[static_cast<std::size_t>(i)]);
  }
}

namespace {

// A plain number that std::from_chars takes whole: the common case, read
// without the list-directed machinery (which gives the same value).
template <class T>
bool plain_number(std::string_view text, T& value) {
  // Blanks, tabs and carriage returns around the number; a value of only
  // those is none.
  const std::size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return false;
  const std::size_t b = text.find_last_not_of(" \t\r");
  const char* first = text.data() + a;
  const char* last = text.data() + b + 1;
  if (*first == '+') ++first;
  if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '-' || *first == '.'))
    return false;
  T v{};
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = v;
  return true;
}

}  // namespace

namespace {

template <class T>
bool read_free_real(std::string_view text, T& value) {
  T v = 0;
  if (plain_number(text, v) && std::isfinite(v)) {
    value = v;
    return true;
  }
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

bool Read_Free_Value(std::string_view text, float& value) { return read_free_real(text, value); }

bool Read_Free_Value(std::string_view text, double& value) { return read_free_real(text, value); }

bool Read_Free_Value(std::string_view text, int& value) {
  int v = 0;
  if (plain_number(text, v)) {
    value = v;
    return true;
  }
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok) return false;
  value = v;
  return true;
}

namespace {

bool finite_items(std::span<const runtime::In_Item> items, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const runtime::In_Item& it = items[k];
    if (it.kind == runtime::In_Item::Kind::Real4 && !std::isfinite(*static_cast<const float*>(it.p))) return false;
    if (it.kind == runtime::In_Item::Kind::Real8 && !std::isfinite(*static_cast<const double*>(it.p))) return false;
  }
  return true;
}

}  // namespace

std::size_t Read_Line_Fields(std::string_view line, const runtime::Edit_Format& fmt,
                             std::span<const runtime::In_Item> items) {
  if (runtime::Read_Internal(line, fmt, items) == runtime::Io_Ok) {
    if (finite_items(items, items.size())) return items.size();
  }
  // Find how many leading items read well: fewer items stop the read earlier.
  for (std::size_t n = items.size(); n-- > 0;) {
    if (n == 0) return 0;
    if (runtime::Read_Internal(line, fmt, items.first(n)) == runtime::Io_Ok && finite_items(items, n)) return n;
  }
  return 0;
}

float Points_Bound(int unit, int lines_taken) {
  return static_cast<float>(std::min<std::int64_t>(Max_Points_In_File(unit, lines_taken), 1 << 30));
}

runtime::Edit_Format Module_Format(std::string_view text) {
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(text, f);
  return f;
}

void Split_File_Name(std::string_view name, std::string& file_name, std::string& file_path) {
  const std::string_view trimmed = runtime::Trim_Right(name);
  const std::size_t k = trimmed.find_last_of("/\\");
  if (k == std::string_view::npos) {
    file_name = std::string(trimmed);
#ifdef _WIN32
    file_path = ".\\";
#else
    file_path = "./";
#endif
    return;
  }
  file_name = std::string(trimmed.substr(k + 1));
  file_path = std::string(trimmed.substr(0, k + 1));
}

std::vector<std::string_view> Line_Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::vector<std::string_view> Split_Udf_Line(std::string_view line) {
  line = line.substr(0, line.find('/'));
  std::vector<std::string_view> fields;
  std::size_t kept = 0;  // the fields up to the last that holds a value
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) comma = line.size();
    const std::vector<std::string_view> words = Line_Words(line.substr(at, comma - at));
    if (words.empty()) fields.emplace_back();
    for (std::string_view w : words) fields.push_back(w);
    if (!words.empty()) kept = fields.size();
    at = comma + 1;
  }
  fields.resize(kept);
  return fields;
}

bool Read_Udf_Intensity(std::string_view field, float& value) {
  return !field.empty() && field.find_first_not_of("+-.0123456789eEdD") == std::string_view::npos &&
         Read_Free_Value(field, value);
}

// Both numbers must be read: a slash ends a list-directed read and a null
// item (",,") skips one, each leaving its variable as it was, so "/*", the
// opening line of a comment block that other programs write, holds no
// number. Read twice into different starting values, a number read is the
// same both times and a value left alone is not.
bool Starts_With_Two_Numbers(std::string_view line) {
  float a0 = 0, b0 = 0, a1 = 1, b1 = 1;
  if (runtime::List_Read_Text(line, {a0, b0}) != runtime::Io_Ok ||
      runtime::List_Read_Text(line, {a1, b1}) != runtime::Io_Ok)
    return false;
  return !(a0 == 0 && a1 == 1) && !(b0 == 0 && b1 == 1);
}

}  // namespace qv::diffraction_patterns
