// The pair-distribution-function engine: scattering set-up, the
// least-squares set-up, the G(r) of the phases with its derivatives, the
// cost function of the fit, the model update from the refinable vector, the
// sharpened-distance list, the plain-column loader and the elapsed-time unit.
// Uses: the run data, the least-squares records.
//
// Built: the pair kinds and scattering powers, the peak profile, the size
// envelope and the time units, G(r) of a phase with its pair histogram, the
// sharpened distances and the column reader. Not built yet: the fit's
// set-up, its cost function, G(r) with derivatives and the model update;
// each of those stops the program with one line naming itself
// ("<routine>: the pair-distribution engine is not built yet").
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "pdf/pdf_engine/numeric_columns.h"
#include "pdf/pdf_engine/pair_histogram.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/pdf_phases.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// The conditions of the fit, set up by Read_Lsq_Setup.
inline thread_local least_squares::LSQ_Control_Type Pdf_Lsq_Control;

constexpr int Max_Gvary_Lines = 50;

void Read_Lsq_Setup(bool& ok, int unit, int& n_gvary, std::vector<std::string>& gvary_lines);
void Pdf_Cost_Function(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                       lib::Matrix_View<float> fjac, int& iflag);
void Compute_Pdf_Derivatives(std::optional<lib::Matrix_View<float>> derivatives = std::nullopt);
void Vector_To_Pdf_Model(std::string_view mode);

}  // namespace qv::pdf_engine
