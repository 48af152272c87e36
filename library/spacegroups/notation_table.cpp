/*
 * Copies the constant notation rows into a table filled on request, from which callers then read
 * single records by space-group number.
 */
#include "library/spacegroups/notation_table.h"

#include "library/spacegroups/filled_table.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/table_data.h"

namespace qv::sg_tables {

namespace {

Filled_Table<Spg_Notation_Type, Num_Space_Group_Types> Spg_Notation_Table;

// Row and record n - 1 both belong to type n, so type 230 goes from notation_rows[229] to
// records[229]; `records` must have room for Num_Space_Group_Types entries.
void write_records(Spg_Notation_Type* records) {
  for (int n = 1; n <= Num_Space_Group_Types; ++n) {
    const table_data::Notation_Row& d = table_data::notation_rows[n - 1];
    Spg_Notation_Type& r = records[n - 1];
    r.Schoenflies_Symbol.assign(d.schoenflies);
    r.IT_to_ML.assign(d.ml);
    r.IT_to_KO.assign(d.ko);
    r.IT_to_BC.assign(d.bc);
    r.IT_to_ZA.assign(d.za);
  }
}

}  // namespace

void Fill_Notation_Table() { Spg_Notation_Table.fill(write_records); }

// Pointers obtained from notation_record must not be used after this.
void Free_Notation_Table() { Spg_Notation_Table.free(); }

bool notation_table_allocated() { return Spg_Notation_Table.records() != nullptr; }

const Spg_Notation_Type* notation_record(int n) { return Spg_Notation_Table.record(n); }

}  // namespace sg_tables
