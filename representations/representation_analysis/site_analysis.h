// The per-site steps of the analysis: the site representations, their
// decomposition into the irreps, and the basis functions with their block
// of lines for the control file. The program runs them for every site, in
// order, after the input is read.
// Uses: the run state.
//
// Not built yet in this program: each step refuses with one line in the
// listing and no site is analysed; the run then ends normally.
#pragma once
#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

enum class Site_Step {
  Done,       // the step ran
  Not_Built,  // the step is not part of this build: it said so in the listing
  Failed,     // the step failed and said why: the run stops
};

// The characters of the vector and permutation representations of the site.
Site_Step Analyse_Sites(Irreps_Run_State& st, int site);
// The number of times each irrep occurs in them.
Site_Step Decompose_Gamma(Irreps_Run_State& st);
// The basis functions by projection operators, in the listing and in the
// control-file block file.
Site_Step Calc_Basis_Functions(Irreps_Run_State& st, int site);

// The one line the steps that are not built write in the listing.
inline constexpr const char* Site_Steps_Not_Built =
    " => The site representations, their decomposition and the basis functions are not built yet: "
    "no site is analysed";

}  // namespace qv::representation_analysis
