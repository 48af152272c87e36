// The set-up stages of the restraints, limits and searches: the listing of
// the distance, angle and moment constraints of a phase, the limits read for
// refined parameters with cell limits turned into limits on the refined
// metric, the Monte Carlo and annealing conditions, and the count of the
// parameters a search varies. The entry points are those of stage_entries.h
// (List_Phase_Constraints, Set_Parameter_Limits, List_Monte_Carlo_Conditions,
// List_Annealing_Conditions).
// Uses: the run tables and arrays, the run services' messages and boxes.
#pragma once
#include <string_view>

namespace qv::setup {

// The rotation text of a restraint's symmetry code: its entry number in the
// cubic list (1..48) or the hexagonal list (1..24), and the text; entry 0
// and an empty text for a code that names no rotation.
struct Rotation_Text {
  int entry = 0;
  std::string_view text;
};
Rotation_Text Restraint_Rotation_Text(int code);

}  // namespace qv::setup
