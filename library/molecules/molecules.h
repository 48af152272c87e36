// The molecule module: molecule and molecular-crystal records, the MOLE and
// MOLEX readers, the free-atom reader, the orientation matrix, the listings
// and the empirical formulas.
#pragma once
#include "library/molecules/conversions.h"
#include "library/molecules/formulas.h"
#include "library/molecules/free_atoms.h"
#include "library/molecules/molecule_listings.h"
#include "library/molecules/molecule_readers.h"
#include "library/molecules/molecule_records.h"
#include "library/molecules/orientation.h"
