// Per space-group type: the Schoenflies symbol and the coordinate
// transformations from the IT setting to the settings used by four
// tabulations of space-group representations ("ML", "KO", "BC", "ZA").
// Uses: the run time's fixed-length text.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::sg_tables {

// 91 characters in five fields, without gaps. Each transformation is an
// operator text "x',y',z'" giving the tabulation's coordinates in terms of
// the IT ones ("x,y,z": the same setting). IT_to_ML starts in its first
// character; the other three start with one blank unless the text begins
// with "-", except that the IT_to_KO texts of types 38-41 and 57 keep the
// blank before their "-". Blanks carry no meaning to the reader.
struct Spg_Notation_Type {
  runtime::Fixed_Text<6> Schoenflies_Symbol;  // "C5_2h", "D28_2h", "O10_h", "T1"
  runtime::Fixed_Text<17> IT_to_ML;
  runtime::Fixed_Text<18> IT_to_KO;
  runtime::Fixed_Text<32> IT_to_BC;           // always to a primitive cell
  runtime::Fixed_Text<18> IT_to_ZA;
};
static_assert(sizeof(Spg_Notation_Type) == 91);

// Allocates Spg_Notation_Table (230 records, record n for IT number n) when
// it is not allocated and writes every record. Once allocated the table is
// never written again. Never fails; safe to call from several threads.
void Fill_Notation_Table();

// Releases the table when it is allocated; does nothing otherwise.
void Free_Notation_Table();

bool notation_table_allocated();

// Record n (1..230); nullptr when n is outside 1..230 or the table is not
// allocated.
const Spg_Notation_Type* notation_record(int n);

}  // namespace sg_tables
