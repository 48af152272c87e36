// What the integrated-intensity reader leaves for each phase in each pattern
// (the header of the file, the counts and sums of the observations) and for
// each phase (its orientation matrix and the variance factor of each
// pattern). Cleared by the reader at the start of each (pattern, phase).
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

#include "refinement/tables/run_files_table.h"

namespace qv::tables {

struct Integrated_Intensity_Entry {
  float Lambda = 0.0f;  // wavelength, or sin θ of the bank for time-of-flight clusters
  int Itypdata = 0;     // 0 F², 1 F, 2 flipping ratios
  int iPow = 0;         // 0 single crystal, 1 powder F², 2 CW clusters, -2 TOF clusters
  int Ext_Type = 0;     // the header's extinction type (0 none, +-1 Gaussian, +-2 Lorentzian)
  float Cos2_Mono = 0.0f, Polarisation_K = 0.0f, MuR = 0.0f;  // the powder line of X-ray clusters
  int Int_Refl_Count = 0;  // reflections of this phase read
  int Nobserv = 0;
  float SumF = 0.0f, SumF2 = 0.0f, SumF2w = 0.0f, Mean_Variance = 0.0f;
  // Split into fundamental (ivk = 0) and satellite reflections.
  int Nobserv_Fund = 0, Nobserv_Sat = 0;
  float SumF_Fund = 0.0f, SumF_Sat = 0.0f, SumF2_Fund = 0.0f, SumF2_Sat = 0.0f;
  float SumF2w_Fund = 0.0f, SumF2w_Sat = 0.0f;
  // Flipping ratios: sums of R and (R/σ)².
  float Sum_R = 0.0f, Sum_R_Sigma2 = 0.0f;
  float Variance_Factor = 1.0f;  // multiplies σ² with RMuc > 0.9 (written by the cycles)
  int NREF1 = 0;  // reflections of the MEM data set file, counted by the final output
};

struct Integrated_Intensity_Tables_Type {
  std::vector<Integrated_Intensity_Entry> entry_;
  std::array<bool, Max_Phases + 1> UB_Given{};
  std::array<std::array<std::array<float, 3>, 3>, Max_Phases + 1> UB{};  // rows of the matrix
  bool Nuclear_SF_Flag = false;  // flipping ratios carry the nuclear structure factors
  Integrated_Intensity_Tables_Type() : entry_((Max_Phases + 1) * (Max_Patterns + 1)) {}
  Integrated_Intensity_Entry& operator()(int phase, int pattern) {
    assert(phase >= 1 && phase <= Max_Phases && pattern >= 1 && pattern <= Max_Patterns);
    return entry_[static_cast<std::size_t>(phase) * (Max_Patterns + 1) + static_cast<std::size_t>(pattern)];
  }
};

inline Integrated_Intensity_Tables_Type Integrated_Intensity_Tables;

}  // namespace qv::tables
