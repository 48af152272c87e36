// The phase header of the control file: the name line, the command block
// with its keywords (CONTENT, NN_GRID, LAYER_A/B/C, the magnetic switches,
// MAGDOM and MAGDOMT domains, FILE_HKL), the phase lines of both layouts,
// the bond-valence lines and the space-group line. Read_Phase_Header and
// Write_Phase_Header (phase_blocks.h) are its entry points; the symmetry
// block that follows is phase_symmetry.h's.
//
// Every failure sets the reader's error store (code 100 and the message
// with the phase number; FindFMT's own code and lines for a data line) and
// ends the reading of the phase. A Shubnikov phase (|Jbt| 10 with Isy 2,
// or Jbt -6) with Isy non-zero gives its magnetic space group in the lines
// from the space-group line up to the line holding "Atom": the group built
// from them (explicit operators, or a database symbol: the database needs
// QUORVANE, or the Docs/ copy beside the program) is the phase's entry of
// tables::Phase_Magnetic_Groups, and its space group is made from it.
#pragma once
#include "library/magnetic/magnetic.h"
#include "library/spacegroups/symmetry_types.h"
#include "refinement/control_file/phase_blocks.h"

namespace qv::control_file {

// The space group of a magnetic space group, for the rest of the run:
// the parent's IT number and symbol, the crystal system, the lattice symbol
// (the first two characters of the BNS symbol), the setting text from the
// parent, the centring translations followed by the anti-centring ones,
// the centre description, code and point, the reduced number of operators,
// the multiplicity and the operators with their texts.
void Set_SpaceGroup_From_Magnetic(const magnetic::Magnetic_Space_Group_Type& mag_group,
                                  symmetry::SpaceGroup_Type& space_group);

}  // namespace qv::control_file
