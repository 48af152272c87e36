// The magnetic-structure files and models of the library: magnetic CIF read
// and written (magnetic_cif.h) and moments induced by an applied field
// (field_induced.h).
#pragma once
#include "library/magnetic_structures/field_induced.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/model_block.h"
#include "library/magnetic_structures/model_listing.h"
