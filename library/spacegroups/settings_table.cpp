#include "library/spacegroups/settings_table.h"

#include <atomic>
#include <cassert>
#include <memory>
#include <mutex>

#include "library/numerics/text_basics.h"
#include "library/spacegroups/table_data.h"

namespace sg_tables {

namespace {

// Spg_Setting_Table: null until the first fill. Readers load the pointer
// without a lock; fill and free change it under the mutex.
std::atomic<Spg_Setting_Type*> Spg_Setting_Table{nullptr};
std::mutex table_mutex;

void write_rows(Spg_Setting_Type* rows) {
  for (int n = 1; n <= Num_Settings; ++n) {
    const table_data::Setting_Row& d = table_data::setting_rows[n - 1];
    Spg_Setting_Type& r = rows[n - 1];
    r.Spg_Number = d.number;
    r.Spg_Symbol.assign(d.hm);
    r.Hall_Symbol.assign(d.hall);
    r.Laue_Index = d.laue;
    r.Point_Group_Index = d.point_group;
    for (int k = 0; k < 6; ++k) r.Asu_Limits[static_cast<std::size_t>(k)] = d.asu[static_cast<std::size_t>(k)];
    r.Setting_Code.assign(d.code);
  }
}

const Spg_Setting_Type* table() { return Spg_Setting_Table.load(std::memory_order_acquire); }

}  // namespace

void Fill_Setting_Table() {
  if (table() != nullptr) return;
  std::lock_guard<std::mutex> lock(table_mutex);
  if (Spg_Setting_Table.load(std::memory_order_relaxed) != nullptr) return;
  auto rows = std::make_unique<Spg_Setting_Type[]>(Num_Settings);
  write_rows(rows.get());
  Spg_Setting_Table.store(rows.release(), std::memory_order_release);
}

void Free_Setting_Table() {
  std::lock_guard<std::mutex> lock(table_mutex);
  delete[] Spg_Setting_Table.exchange(nullptr, std::memory_order_acq_rel);
}

bool setting_table_allocated() { return table() != nullptr; }

const Spg_Setting_Type* setting_row(int n) {
  const Spg_Setting_Type* rows = table();
  if (rows == nullptr || n < 1 || n > Num_Settings) return nullptr;
  return rows + (n - 1);
}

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
