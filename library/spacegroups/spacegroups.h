// The space-group library: the fixed space-group tables (types and
// generators, tabulated settings, notation transformations, Wyckoff
// positions) and crystallographic symmetry built on them.
#pragma once
#include "library/spacegroups/wyckoff_table.h"
