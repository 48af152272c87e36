#include "library/spacegroups/notation_table.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/table_data.h"

namespace sg_tables {

namespace {

// Spg_Notation_Table: null until the first fill; see Spg_Setting_Table.
std::atomic<Spg_Notation_Type*> Spg_Notation_Table{nullptr};
std::mutex table_mutex;

const Spg_Notation_Type* table() { return Spg_Notation_Table.load(std::memory_order_acquire); }

}  // namespace

void Fill_Notation_Table() {
  if (table() != nullptr) return;
  std::lock_guard<std::mutex> lock(table_mutex);
  if (Spg_Notation_Table.load(std::memory_order_relaxed) != nullptr) return;
  auto records = std::make_unique<Spg_Notation_Type[]>(Num_Space_Group_Types);
  for (int n = 1; n <= Num_Space_Group_Types; ++n) {
    const table_data::Notation_Row& d = table_data::notation_rows[n - 1];
    Spg_Notation_Type& r = records[n - 1];
    r.Schoenflies_Symbol.assign(d.schoenflies);
    r.IT_to_ML.assign(d.ml);
    r.IT_to_KO.assign(d.ko);
    r.IT_to_BC.assign(d.bc);
    r.IT_to_ZA.assign(d.za);
  }
  Spg_Notation_Table.store(records.release(), std::memory_order_release);
}

void Free_Notation_Table() {
  std::lock_guard<std::mutex> lock(table_mutex);
  delete[] Spg_Notation_Table.exchange(nullptr, std::memory_order_acq_rel);
}

bool notation_table_allocated() { return table() != nullptr; }

const Spg_Notation_Type* notation_record(int n) {
  const Spg_Notation_Type* records = table();
  if (records == nullptr || n < 1 || n > Num_Space_Group_Types) return nullptr;
  return records + (n - 1);
}

}  // namespace sg_tables
