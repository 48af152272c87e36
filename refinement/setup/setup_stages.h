// The stages of other folders that the set-up calls through a table, so that
// a test program puts its recorder in their place.
// Uses: the integrated-intensity stage.
//
// Every entry starts at the real routine; nothing need be installed.
#pragma once
#include <array>

#include "refinement/integrated_intensities/flipping_ratios.h"

namespace qv::setup {

struct Setup_Stages {
  // Stage 16: one factor per phase from a first calculation of the integrated
  // intensities of pattern n (the flipping ratios of a polarised pattern).
  void (*Simulate_Flipping_Ratios)(int n, std::array<float, 16>& factors) =
      integrated_intensities::Simulate_Flipping_Ratios;
};

// Not thread_local: set once before a run; tests replace entries and put the
// real ones back.
inline Setup_Stages Stages;

}  // namespace qv::setup
