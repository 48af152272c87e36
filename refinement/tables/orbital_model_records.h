// The model records of the atoms whose magnetic form factors are orbital or
// multipole expansions (species MULT, DIPO, QUAD, HXAP, DISP): one record
// per such atom in reading order over the job; the atom's Spc holds its
// record number, counted by Job_Controls's Local_Frame_Count. The
// control-file reader fills the radial integers and the frame; the run
// set-up builds Local_Frame_Matrix before any form factor is computed.
// Uses: the run time's fixed-length texts and the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

struct Orbital_Model_Record {
  bool Frame_By_Atoms = false;              // the frame is given by reference atoms
  runtime::Fixed_Text<80> Frame_Atoms_Line;  // that line as read, trimmed
  // Slater powers (MULT), or exponents and the radial selector: element 2
  // for DIPO, QUAD and HXAP; np, ns and the selector for DISP.
  std::array<int, 6> Radial_Ints{};
  float Frame_Angle = 0.0f;  // degrees, rotation to the local orthogonal frame
  std::array<float, 3> Frame_Axis{0.0f, 0.0f, 1.0f};
  // Crystal Cartesian frame to the orbital's local frame, M(i, j) at
  // [j-1][i-1] (stored by columns); set by the run set-up.
  std::array<std::array<float, 3>, 3> Local_Frame_Matrix{};
};

// Every atom has at most one record, so the atom capacity bounds them.
struct Orbital_Model_Records_Type {
  std::vector<Orbital_Model_Record> entry_;
  Orbital_Model_Records_Type() : entry_(Max_Atoms + 1) {}
  Orbital_Model_Record& operator()(int k) {
    assert(k >= 1 && k <= Max_Atoms);
    return entry_[static_cast<std::size_t>(k)];
  }
};

inline Orbital_Model_Records_Type Orbital_Model_Records;

}  // namespace qv::tables
