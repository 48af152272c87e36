// The global linear restraints of the job (NLI of them): sum over the terms
// of coefficient x parameter = value, with its standard deviation. Filled by
// the control-file reader, listed by the set-up, applied by the cycles.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::tables {

constexpr int Max_Linear_Restraints = 30;
constexpr int Max_Restraint_Terms = 10;

struct Linear_Restraint {
  runtime::Fixed_Text<8> Name;
  int Terms = 0;
  std::array<float, Max_Restraint_Terms + 1> Coefficient{};
  std::array<int, Max_Restraint_Terms + 1> Parameter{};
  float Value = 0.0f, Sigma = 0.0f;
  float Current = 0.0f;  // the value of the last cycle
};

inline std::array<Linear_Restraint, Max_Linear_Restraints + 1> Linear_Restraints;

}  // namespace qv::tables
