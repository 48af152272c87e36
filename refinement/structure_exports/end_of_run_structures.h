// The structure files that the final output writes for other programs, each
// at its place in the final output: the structures from symmetry modes, the
// intensity-contribution file, the magnetic-atom file, and the inputs of the
// Fourier and charge-flipping programs (map_inputs.h).
// Uses: the run's stop box and listing lines, the phase tables, the CIF
// writers.
//
// The CIF, mCIF and VESTA files are written (cif_files.h), and so are the
// inputs of the map programs (map_inputs.h), the magnetic-atoms files
// (magnetic_atoms_file.h), the
// scene files of the phases and of their magnetic domains (scene_file.h),
// the magnetic CIF in P1 (mcif_p1.h), the bond analysis (bond_analysis.h),
// the intensity-contribution file of Ipr -1 (profile_spr.h) and the
// structures from symmetry modes (mode_structures.h).
#pragma once
#include <string>

#include "refinement/structure_exports/bond_analysis.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/structure_exports/magnetic_atoms_file.h"
#include "refinement/structure_exports/map_inputs.h"
#include "refinement/structure_exports/mcif_p1.h"
#include "refinement/structure_exports/mode_structures.h"
#include "refinement/structure_exports/profile_spr.h"
#include "refinement/structure_exports/scene_file.h"

namespace qv::structure_exports {

// The refusal of a job that asks for a structure file of this list through
// an item the README names, or "": every file a phase item asks for is
// written now.
std::string Unbuilt_Structure_File_Request();

}  // namespace qv::structure_exports
