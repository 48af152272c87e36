// Structure factors for global optimisation: the scattering data of the
// species of an atom list, per-reflection work tables of a fixed reflection
// list, the structure factors of the list, their cheap refresh after a few
// atoms changed, the listing of the reflections, the direct structure
// factor of one reflection with its derivatives, the species scattering
// record for all radiations, and the stand-alone fills of the tables.
#pragma once
#include "library/optimisation_sf/alloc_tables.h"
#include "library/optimisation_sf/reflection_tables.h"
#include "library/optimisation_sf/species_record.h"
#include "library/optimisation_sf/species_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_direct.h"
#include "library/optimisation_sf/strf_list.h"
#include "library/optimisation_sf/strf_listing.h"
#include "library/optimisation_sf/strf_variants.h"
#include "library/optimisation_sf/table_fills.h"
