// Atoms: atom records and lists, their binary form, and the atoms of a cell.
#pragma once
#include "library/atoms/atom_binary.h"
#include "library/atoms/atom_records.h"
#include "library/atoms/cell_atoms.h"
#include "library/atoms/table_2d.h"
