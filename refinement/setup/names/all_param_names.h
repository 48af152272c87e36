// Every parameter name the job could refine, refined or not, in one list,
// and the way back from a name (as a user writes it in a constraint or a
// restraint) to the item it denotes.
// Uses: the run tables, this folder's family namers, the run time's texts and
// list-directed reads.
#pragma once
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::names {

// Freed and filled anew by each Build_All_Param_Names.
inline std::vector<runtime::Fixed_Text<30>> All_Param_Names;

// Fills All_Param_Names (30-character room); `count` is the number written:
// least squares (Cry <= 0): the global slots 1..13 + b of each pattern (b the
// background count of its signed Nba), each phase's atoms (the slots their
// N_t gives) and vector components, then the 1800 slots of every phase in
// every pattern; search runs (Cry > 0): the atoms and slots 1..20 of pattern
// 1 of each phase. The list holds exactly the names written, blank names of
// slots without one included.
void Build_All_Param_Names(int& count);

// kind: 1 global, 2 atom, 3 phase parameter of a pattern, 4 propagation
// vector component, 0 not recognised; slot is the component for kind 4.
struct Param_Name_Record {
  int kind = 0, slot = 0, atom = 0, vector = 0, phase = 0, pattern = 0;
};

// Reads a name back (any case, leading blanks ignored). The name's head is
// matched against the name lists, the longest entry that starts the name and
// is followed by "_" (or by its running number) winning, so that Lambda_rat,
// Dtt1t, Rx_ and Scale10 are told from Lambda, Dtt1, X_ and Scale1; running
// numbers (Bck_n, FFn, Shfn, Strainn, Dom_xn, DHG2_refn ...) give their own
// slot; an atom is the phase's atom whose label is the text between the prefix
// and "_ph". Status 0 with `record` filled, or status 1 with `record` all zero
// when the name denotes nothing of the job: no list entry matches, a number
// cannot be read, or a phase, pattern, atom, vector or slot is out of range.
void Parse_Param_Name(std::string_view name, Param_Name_Record& record, int& status);

}  // namespace qv::names
