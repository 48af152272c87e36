// A whole phase of a keyword structure file: its cell, space group and atoms,
// and the job description of the file.
//   phase_1  Silicon                       (phase_ lines part the phases)
//   cell   5.4307 5.4307 5.4307 90 90 90
//   spgr   F d -3 m:1                      (or gen/symm operator lines)
//   atom   Si  Si  0.125 0.125 0.125 0.5 0.0
// Uses: the item readers and job reader of this module, Set_SpaceGroup and
// Count_Position_Multiplicity, the atom lists, the displacement conversions
// of the cell module, this module's error state.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/cfl_job.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

constexpr int Max_Phases = 20;          // phases the phase table addresses
constexpr int Max_Operator_Lines = 192; // gen or symm lines of one phase

// Reads phase `phase` (1 when absent) of lines 1..n_lines. A line whose
// first six characters, left-adjusted, are "phase_" in any case opens a
// phase, which runs to the next such line (included) or to the end; without
// one the whole text is phase 1, and a later phase is its last line alone.
// The job, when given, is read from the phase's lines (Read_Job_Info).
// Steps, each failure ending the read with the message in
// Structure_Files_Error_State:
//   the outputs reset (the cell is not): group default, no atoms;
//   the phase number: " Phase number <p> is outside 1 to 20";
//   a PATT_ line the job reader rejects (its message);
//   the cell (Read_CFL_Cell, frame "A" unless `frame` is given): " Bad Cell Parameters...",
//     or parameters that make no cell, named with `file` and the line;
//   the group from the spgr (else spaceg) symbol; without one from the gen
//     lines (their operator texts from column 5, as generators) or else the
//     symm lines (from column 6, the complete list): " Problems reading the
//     Space Group symbol/number" without any, " Too many gen lines: <n>, at
//     most 192" (or symm), or Set_SpaceGroup's own message;
//   the atoms (Read_CFL_Atoms, with its messages), then for each its
//     multiplicity, an occupancy below 1e-5 replaced by multiplicity over
//     the general multiplicity, and U_ij or B_ij turned into beta (U_Type
//     "beta"; the deviations stay those read). After a failing ATOM or
//     anisotropic line the atoms read are kept as read (multiplicity 0),
//     with the failure set. A phase without ATOM lines has no atoms and no error.
void Read_CFL_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt, Job_Description_Type* job = nullptr,
                        std::string_view file = {});

}  // namespace qv::structure_files
