// Refinement codes and the vector of refinable parameters: the vector and
// the code-names, the site-symmetry constraints, FIX and VARY of atoms,
// EQUAL relations, restraints, and the reader of the instruction lines.
#pragma once
#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/refinement_codes/site_constraints.h"
