#include "representations/representation_analysis/site_analysis.h"

#include "representations/representation_analysis/analysis_messages.h"

namespace qv::representation_analysis {

namespace {

Site_Step not_built() {
  put_line(Listing_Unit, Site_Steps_Not_Built);
  return Site_Step::Not_Built;
}

}  // namespace

Site_Step Analyse_Sites(Irreps_Run_State&, int) { return not_built(); }
Site_Step Decompose_Gamma(Irreps_Run_State&) { return not_built(); }
Site_Step Calc_Basis_Functions(Irreps_Run_State&, int) { return not_built(); }

}  // namespace qv::representation_analysis
