// The structure library: chemical and scattering tables and the unit cell
// (and, as they are added, atom lists, reflections and structure files).
#pragma once
#include "library/structure/cell.h"
#include "library/structure/chem_tables.h"
