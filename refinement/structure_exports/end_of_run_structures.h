// The structure files that the final output writes for other programs, each
// at its place in the final output, gathered: the CIF, mCIF and VESTA files
// (cif_files.h), the inputs of the map programs (map_inputs.h), the
// magnetic-atoms files (magnetic_atoms_file.h), the scene files of the
// phases and of their magnetic domains (scene_file.h), the magnetic CIF in
// P1 (mcif_p1.h), the bond analysis (bond_analysis.h), the
// intensity-contribution file of Ipr -1 (profile_spr.h) and the structures
// from symmetry modes (mode_structures.h).
#pragma once
#include "refinement/structure_exports/bond_analysis.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/structure_exports/magnetic_atoms_file.h"
#include "refinement/structure_exports/map_inputs.h"
#include "refinement/structure_exports/mcif_p1.h"
#include "refinement/structure_exports/mode_structures.h"
#include "refinement/structure_exports/profile_spr.h"
#include "refinement/structure_exports/scene_file.h"
