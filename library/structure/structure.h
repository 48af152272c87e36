// The structure library: chemical and scattering tables (and, as they are
// added, cells, atom lists, reflections and structure files).
#pragma once
#include "library/structure/chem_tables.h"
#include "library/structure/reflections.h"
