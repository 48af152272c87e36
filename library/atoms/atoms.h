// Atoms: atom records and lists, their binary form, the atoms of a cell,
// site-symmetry constraints of tensors and the atom-list listing.
#pragma once
#include "library/atoms/atom_binary.h"
#include "library/atoms/atom_listing.h"
#include "library/atoms/atom_records.h"
#include "library/atoms/cell_atoms.h"
#include "library/atoms/site_tensor.h"
#include "library/atoms/table_2d.h"
