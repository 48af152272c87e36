// The magnetic results that come from symmetry modes: the moments of a
// phase described by magnetic modes (Jbt -6 with the phase's mode switch),
// built from the mode records of the phase and the amplitudes of the cycle,
// and the positions that a magnetic phase takes from an earlier phase
// described by displacement modes whose name carries the "magph" marker.
// Uses: the mode tables of the control file, the run tables and arrays, the
// moment table, the edit formats.
#pragma once
#include <string>
#include <vector>

#include "refinement/results/magnetic_results/moment_forms.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_results {

// The phase's moments come from magnetic symmetry modes.
bool Magnetic_Mode_Switch(int p);

// The mode-shifted positions of the first earlier phase q whose name
// carries "magph" and q (none found: empty).
struct Linked_Positions {
  std::vector<runtime::Fixed_Text<6>> label;
  std::vector<Vec3> position;
};
Linked_Positions Find_Linked_Positions(int p);
// Gives atom a the position of the first entry with its label.
void Take_Linked_Position(const Linked_Positions& linked, tables::Atom_Entry& a);

// The mode form in place of the atom loop: the moments of the atoms with
// N_t 1 or 3 of phase p, their lines and moment-table entries; returns the
// number of atoms with moments.
int Mode_Moments(int p, int offset, int nat, const Moment_Cell& cell, bool main_switch, bool summary_switch);

}  // namespace qv::magnetic_results
