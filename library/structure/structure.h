// The structure library: chemical and scattering tables, the unit cell and
// reflections (and, as they are added, atom lists and structure files).
#pragma once
#include "library/structure/cell.h"
#include "library/structure/cell_conversions.h"
#include "library/structure/cell_settings.h"
#include "library/structure/chem_tables.h"
#include "library/structure/lattice_type.h"
#include "library/structure/niggli.h"
#include "library/structure/reflection_conditions.h"
#include "library/structure/reflection_listings.h"
#include "library/structure/reflections.h"
