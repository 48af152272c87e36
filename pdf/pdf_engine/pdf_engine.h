// The pair-distribution-function engine: scattering set-up, the
// least-squares set-up, the G(r) of the phases with its derivatives, the
// cost function of the fit, the model update from the refinable vector, the
// sharpened-distance list, the plain-column loader and the elapsed-time unit.
// Uses: the run data, the least-squares records.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "pdf/pdf_engine/atom_utilities.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/numeric_columns.h"
#include "pdf/pdf_engine/pair_histogram.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/pdf_cost.h"
#include "pdf/pdf_engine/pdf_derivatives.h"
#include "pdf/pdf_engine/pdf_model_vector.h"
#include "pdf/pdf_engine/pdf_phases.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/restraint_terms.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_engine/standalone_gr.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// The table of GVARY lines the driver's set-up call hands over.
constexpr int Max_Gvary_Lines = Max_Vary_Lines;

}  // namespace qv::pdf_engine
