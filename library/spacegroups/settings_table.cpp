#include "library/spacegroups/settings_table.h"

#include <algorithm>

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
  for (int n = 1; n <= Num_Settings; ++n) {
    runtime::Fixed_Text<16> stored = rows[n - 1].Hall_Symbol;
    text::Upper_Case_In_Place(stored.ref());
    if (stored == upper) return n;
  }
  return 0;
}

int find_setting_by_stored_hall(std::string_view hall) {
  const Spg_Setting_Type* rows = table();
  if (rows == nullptr) return 0;
  for (int n = 1; n <= Num_Settings; ++n)
    if (runtime::Text_Equal(rows[n - 1].Hall_Symbol.view(), hall)) return n;
  return 0;
}

}  // namespace sg_tables
