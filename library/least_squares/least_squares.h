// The least-squares module: Levenberg-Marquardt engines and fit drivers,
// their reports, and classical Marquardt fitting by cycles.
#pragma once
#include "library/least_squares/lm_engine.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lm_parameter.h"
#include "library/least_squares/lm_reports.h"
#include "library/least_squares/lsq_state.h"
#include "library/least_squares/lsq_types.h"
#include "library/least_squares/marquardt.h"
#include "library/least_squares/marquardt_listings.h"
#include "library/least_squares/qr_factor.h"
#include "library/least_squares/real_kind.h"
