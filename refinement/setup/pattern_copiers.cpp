/*
 * Gives the dimensions' registry four named functions, each of which assigns one table's entry for
 * the pattern `to` from its entry for the pattern `from`. They capture nothing and reach the
 * tables as globals, so they hold no state of their own.
 */
#include "refinement/setup/pattern_copiers.h"

#include <cstddef>

#include "refinement/dimensions/pattern_slots.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/run_checks.h"

namespace qv::setup {
namespace {

std::size_t at(int n) { return static_cast<std::size_t>(n); }

}  // namespace

void Register_Pattern_Copiers() {
  dimensions::Register_Pattern_Copier("observed_data::Pattern_Data", [](int from, int to) {
    observed_data::Pattern_Data(to) = observed_data::Pattern_Data(from);
  });
  dimensions::Register_Pattern_Copier("reflections::Intensity_Correction_Data", [](int from, int to) {
    reflections::Intensity_Correction_Data[at(to)] = reflections::Intensity_Correction_Data[at(from)];
  });
  dimensions::Register_Pattern_Copier("setup::Calc_Mode", [](int from, int to) { Calc_Mode[at(to)] = Calc_Mode[at(from)]; });
  // The volumes are stored inside each phase, so this copier goes through all phases and copies
  // one element in each.
  dimensions::Register_Pattern_Copier("setup::Phase_Setup Volume", [](int from, int to) {
    for (auto& p : Phase_Setup) p.Volume[at(to)] = p.Volume[at(from)];
  });
}

}  // namespace qv::setup
