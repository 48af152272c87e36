#include "library/spacegroups/settings_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "library/text/text_basics.h"
#include "library/spacegroups/filled_table.h"
#include "library/spacegroups/table_data.h"

namespace qv::sg_tables {

namespace {

Filled_Table<Spg_Setting_Type, Num_Settings> Spg_Setting_Table;

void write_rows(Spg_Setting_Type* rows) {
  for (int n = 1; n <= Num_Settings; ++n) {
    const table_data::Setting_Row& d = table_data::setting_rows[n - 1];
    Spg_Setting_Type& r = rows[n - 1];
    r.Spg_Number = d.number;
    r.Spg_Symbol.assign(d.hm);
    r.Hall_Symbol.assign(d.hall);
    r.Laue_Index = d.laue;
    r.Point_Group_Index = d.point_group;
    std::copy(d.asu.begin(), d.asu.end(), r.Asu_Limits.begin());
    r.Setting_Code.assign(d.code);
  }
}

const Spg_Setting_Type* table() { return Spg_Setting_Table.records(); }

}  // namespace

void Fill_Setting_Table() { Spg_Setting_Table.fill(write_rows); }

void Free_Setting_Table() { Spg_Setting_Table.free(); }

bool setting_table_allocated() { return table() != nullptr; }

const Spg_Setting_Type* setting_row(int n) { return Spg_Setting_Table.record(n); }

int find_setting_by_number(int it) {
  const Spg_Setting_Type* rows = table();
  if (rows == nullptr) return 0;
  for (int n = 1; n <= Num_Settings; ++n)
    if (rows[n - 1].Spg_Number == it) return n;
  return 0;
}

// Look-ups copy into fixed buffers: no allocation, since the symmetry
// routines look settings up for every group they build.
int find_setting_by_hm(std::string_view hm) {
  const Spg_Setting_Type* rows = table();
  const std::string_view t = runtime::Trim_Right(hm);
  if (rows == nullptr || t.size() > 12) return 0;
  runtime::Fixed_Text<12> upper(t);
  text::Upper_Case_In_Place(upper.ref());
  for (int n = 1; n <= Num_Settings; ++n)
    if (rows[n - 1].Spg_Symbol == upper) return n;
  return 0;
}

int find_setting_by_hall(std::string_view hall) {
  const Spg_Setting_Type* rows = table();
  const std::string_view t = runtime::Trim_Right(hall);
  if (rows == nullptr || t.size() > 16) return 0;
  runtime::Fixed_Text<16> upper(t);
  text::Upper_Case_In_Place(upper.ref());
  // The first row of each Hall symbol, by the symbol in upper case without
  // its trailing blanks, made once from the constant data the rows are
  // filled from.
  static const std::unordered_map<std::string, int> first_rows = [] {
    std::unordered_map<std::string, int> m;
    for (int n = 1; n <= Num_Settings; ++n) {
      runtime::Fixed_Text<16> h(table_data::setting_rows[n - 1].hall);
      text::Upper_Case_In_Place(h.ref());
      m.emplace(std::string(h.trimmed()), n);
    }
    return m;
  }();
  const auto it = first_rows.find(std::string(upper.trimmed()));
  if (it != first_rows.end()) return it->second;
  return 0;
}

int find_setting_by_stored_hall(std::string_view hall) {
  const Spg_Setting_Type* rows = table();
  if (rows == nullptr) return 0;
  for (int n = 1; n <= Num_Settings; ++n)
    if (runtime::Text_Equal(rows[n - 1].Hall_Symbol.view(), hall)) return n;
  return 0;
}

namespace {

// The symbol in upper case with its blanks as the spelling asks: one
// between parts when it has any after its first part, none at all when it
// has none ("I41/A").
struct Spelled {
  std::string text;
  bool spaced = false;
};

Spelled spelled(std::string_view hm) {
  Spelled s;
  std::string_view t = runtime::Trim_Right(hm);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  for (char c : t) {
    if (c == ' ' || c == '\t') {
      if (!s.text.empty() && s.text.back() != ' ') s.text += ' ';
      s.spaced = true;
      continue;
    }
    s.text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return s;
}

// A stored symbol without its blanks, or as stored, to compare with `s`.
std::string as_spelled(std::string_view stored, bool spaced) {
  std::string out;
  for (char c : runtime::Trim_Right(stored))
    if (spaced || c != ' ') out += c;
  return out;
}

}  // namespace

int find_setting_by_hm_extended(std::string_view hm, std::string* why) {
  const Spelled given = spelled(hm);
  const Spg_Setting_Type* rows = table();
  if (rows == nullptr) return 0;
  const std::size_t colon = given.text.find(':');
  std::string base = given.text.substr(0, colon);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::string ext;
  if (colon != std::string::npos)
    for (char c : given.text.substr(colon + 1))
      if (c != ' ') ext += c;
  const bool spaced = base.find(' ') != std::string::npos;

  // The row of the plain symbol and the first one with each suffix.
  int plain = 0, one = 0, rhombohedral = 0;
  for (int n = 1; n <= Num_Settings; ++n) {
    const std::string_view stored = rows[n - 1].Spg_Symbol.trimmed();
    const std::size_t c = stored.find(':');
    if (as_spelled(stored.substr(0, c), spaced) != base) continue;
    if (c == std::string_view::npos) {
      if (plain == 0) plain = n;
    } else if (stored.substr(c) == ":1") {
      if (one == 0) one = n;
    } else if (stored.substr(c) == ":R") {
      if (rhombohedral == 0) rhombohedral = n;
    }
  }
  if (plain == 0 && one == 0 && rhombohedral == 0) return 0;

  auto code = [&](int n) { return n > 0 ? rows[n - 1].Setting_Code.trimmed() : std::string_view{}; };
  // Origin choice 1 of a row of origin choice 2: the row of its type whose
  // code has "1" for the "2" ("2ba-c" to "1ba-c"); the older cubic symbols
  // have no ":1" row of their own.
  auto origin_one_of = [&](int n) {
    const std::string_view c = code(n);
    if (c.empty() || c[0] != '2') return 0;
    const std::string want = "1" + std::string(c.substr(1));
    for (int k = 1; k <= Num_Settings; ++k)
      if (rows[k - 1].Spg_Number == rows[n - 1].Spg_Number && rows[k - 1].Setting_Code.trimmed() == want) return k;
    return 0;
  };
  auto refuse = [&](std::string_view reason) {
    if (why) *why = "\":" + ext + "\" names no setting of " + base + ": " + std::string(reason);
    return -1;
  };
  if (ext.empty()) return plain;
  if (ext.size() == 1) switch (ext[0]) {
      case '1':
        if (one > 0) return one;
        if (const int k = origin_one_of(plain)) return k;
        return refuse("it has one origin");
      case 'S':
        if (one > 0 && code(one).starts_with('1')) return one;
        if (const int k = origin_one_of(plain)) return k;
        return refuse("it has one origin");
      case '2':
      case 'Z':
        if (plain > 0 && code(plain).starts_with('2')) return plain;
        return refuse("it has one origin");
      case 'H':
        if (plain > 0 && code(plain) == "H") return plain;
        return refuse("it is no rhombohedral type");
      case 'R':
        if (rhombohedral > 0) return rhombohedral;
        return refuse("it is no rhombohedral type");
      default:
        break;
    }
  if (why) *why = "\":" + ext + "\" is none of the extensions :1, :2, :S, :Z, :H and :R";
  return -1;
}

}  // namespace sg_tables
