// The way back from a parameter name, as a user types it in a constraint or
// a restraint, to the place of the parameter in the editor's model.
// Uses: the editor's model, the run time's texts and list-directed reads.
#pragma once
#include <string_view>

namespace qv::editor_names {

// kind: 1 global, 2 atom, 3 phase-and-pattern, 4 propagation-vector
// component (slot the component), 0 not recognised.
struct Param_Ref {
  int kind = 0, slot = 0, atom = 0, vector = 0, phase = 0, pattern = 0;
};

// "_pat" and "_ph" as the builders write them (lower case) tell the kind:
// "_pat" with "_ph" a phase-and-pattern name, "_pat" alone a global one, a
// name beginning "Kx", "Ky" or "Kz" a vector component, anything else an
// atom name. The base is matched without regard to case: the longest table
// entry that starts the name and is followed by "_" or by its running
// number wins (Lambda_rat, Dtt1t, X_RGB_ and Scale12 are told from Lambda,
// Dtt1, X_ and Scale1); running numbers give their own slot (Bck_n, FFn,
// Scalen, Dom_xn, Strainn, Shfn, DHG2_refn ...); the atom is the phase's
// atom whose label follows the prefix. Phase, pattern, atom, vector and
// slot are checked against the model. Status 0 with `ref` filled, or status
// 1 with `ref` all zero.
void Editor_Constraint_Param_Name(std::string_view name, Param_Ref& ref, int& status);

}  // namespace qv::editor_names
