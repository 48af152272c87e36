// Refinement codes and the vector of refinable parameters: the vector and
// the code-names, the site-symmetry constraints, FIX and VARY of atoms,
// EQUAL relations, restraints, the reader of the instruction lines, the
// non-atomic parameters with their GFIX and GVARY lines, and the transfer of
// the vector back into the model, and the listings.
#pragma once
#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/crystal_codes.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/global_params.h"
#include "library/refinement_codes/listings.h"
#include "library/refinement_codes/magnetic_codes.h"
#include "library/refinement_codes/molecule_codes.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/refinement_codes/site_constraints.h"
