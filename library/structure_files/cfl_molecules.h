// The molecules of a phase of a keyword structure file:
//   MOLEX  3  Water  Cartesian     (a molecule block, read by the molecule
//   ...                             module's lines reader)
//   XYZ_FRAME 0.1 0 0  0 0.1 0  0 0 0     (optional: the molecule's frame
//                                          from three fractional points)
// Uses: the molecule module's records, lines reader and orientation matrix,
// the frame angles of the geometry module, this module's error state.
#pragma once
#include <optional>
#include <string_view>

#include "library/molecules/molecule_records.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

// Reads the molecules of phase `phase` (1 when absent; phases as for
// Read_CFL_Structure) of lines 1..n_lines into the crystal. The molecules
// are the lines of the phase whose first four characters, left-adjusted,
// are MOLE in any case; without any the crystal is left untouched.
// Otherwise its molecules are replaced by that many, each read with
// Load_Molecule_From_Lines from where the previous block ended. An
// XYZ_FRAME line between a block and the next one places the molecule: its
// nine numbers are three fractional points P1, P2, P3; Centre becomes P3,
// Angles those of get_euler_from_fract (with the crystal cell's
// fractional-to-Cartesian matrix), Euler_Matrix Get_Orientation_Matrix of
// them with the molecule's angle kind, and both flags are set.
// Failures, in Structure_Files_Error_State as "[<file>: ]line <k>: <message>"
// with N_Molecules the molecules read before: the molecule reader's
// message (<k> the line it stopped at); " Phase number <p> is outside 1 to
// 20"; "field XYZ_FRAME: nine numbers expected" and the geometry module's
// message for points that fix no frame. The state is not cleared on entry.
void Read_CFL_Molecules(text::Line_Array lines, int n_lines, molecules::Molecular_Crystal_Record_Type& crystal,
                        std::optional<int> phase = std::nullopt, std::string_view file = {});

}  // namespace qv::structure_files
