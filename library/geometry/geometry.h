// Geometry: angles, distances and rotations, coordination tables, distances
// and angles with standard deviations, and the restraints file.
#pragma once
#include "library/geometry/change_setting.h"
#include "library/geometry/coordination.h"
#include "library/geometry/distance_listings.h"
#include "library/geometry/distance_sigma.h"
#include "library/geometry/geometry_error.h"
#include "library/geometry/point_lists.h"
#include "library/geometry/restraints_file.h"
#include "library/geometry/rotations.h"
