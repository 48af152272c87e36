// The density-map module: statistics and interpolation, sub-grid peak
// positions and the symmetry-unique peak search, resampling and sections,
// contour segments and isosurface polygons.
#pragma once
#include "library/density_maps/contours.h"
#include "library/density_maps/isosurface.h"
#include "library/density_maps/map_resampling.h"
#include "library/density_maps/map_statistics.h"
#include "library/density_maps/maps_state.h"
#include "library/density_maps/peak_search.h"
