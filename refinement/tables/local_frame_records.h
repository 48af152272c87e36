// The local frames of the atoms whose form factors are multipole or orbital
// expansions (species MULT, DIPO, QUAD, HXAP, DISP of the moment atom
// format): one record per such atom in reading order over the job; the
// atom's Spc holds its record number, counted by Job_Controls's
// Local_Frame_Count.
// Uses: the run time's fixed-length texts and the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

struct Local_Frame_Record {
  int flag = 0;                          // -1: the frame is given by reference atoms
  runtime::Fixed_Text<80> Reference;     // the reference-atom line as read, trimmed
  std::array<int, 6> Exponents{};        // Slater exponents, or exponent and radial model
  float Angle = 0.0f;                    // rotation angle to the local orthogonal frame
  std::array<float, 3> Axis{0.0f, 0.0f, 1.0f};
};

// Every atom has at most one record, so the atom capacity bounds them.
struct Local_Frame_Records_Type {
  std::vector<Local_Frame_Record> entry_;
  Local_Frame_Records_Type() : entry_(Max_Atoms + 1) {}
  Local_Frame_Record& operator()(int k) {
    assert(k >= 1 && k <= Max_Atoms);
    return entry_[static_cast<std::size_t>(k)];
  }
};

inline Local_Frame_Records_Type Local_Frame_Records;

}  // namespace qv::tables
