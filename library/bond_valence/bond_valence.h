// Bond-valence tables, configurations, sums, costs, energies and maps.
#pragma once
#include "library/bond_valence/bv_config.h"
#include "library/bond_valence/bv_energy.h"
#include "library/bond_valence/bv_tables.h"
