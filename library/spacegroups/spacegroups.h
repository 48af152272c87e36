// The space-group library: the fixed space-group tables (types and
// generators, tabulated settings, notation transformations, Wyckoff
// positions) and crystallographic symmetry built on them.
#pragma once
#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/fixed_operators.h"
#include "library/spacegroups/hall_symbol.h"
#include "library/spacegroups/hm_symbol.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/notation_table.h"
#include "library/spacegroups/reduced_set.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tables_error_state.h"
#include "library/spacegroups/vocabulary.h"
#include "library/spacegroups/wyckoff_table.h"
