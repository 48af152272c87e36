// The point of a pattern at an abscissa, as the agreement factors and the
// Fourier-filtered background find the limits of regions.
// Uses: the run tables (pattern items), the library's bisection.
#pragma once
#include "refinement/tables/job_tables.h"

namespace qv::cycle {

// The point index of abscissa x among the npts abscissae txv of pattern P:
// directly for constant steps (truncation of (x - Thmin)/Step + 1.5), by
// bisection otherwise; kept within 0 .. npts + 1 so that no limit overflows.
int Point_Index(float x, const tables::Pattern_Entry& P, const float* txv, int npts);

}  // namespace qv::cycle
