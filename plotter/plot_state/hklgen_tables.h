// The reflection generator's list and settings: the reflections of a trial
// crystal inside the plot window, and the group and cell they came from.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

struct HKLGen_Reflection {
  float position = 0.0f;  // in the present x-space
  float height = 0.0f;    // intensity of profile 1 at that point (top of the stick)
  runtime::Fixed_Text<30> hkl_label;  // " h k l"
};

struct HKLGen_Reflection_List_Type {
  int hklgen_count = 0;
  std::vector<HKLGen_Reflection> hklgen_refl;  // entry i at [i - 1]
};
inline HKLGen_Reflection_List_Type HKLGen_Reflection_List;

struct HKLGen_State_Type {
  bool hklgen_active = false;  // the "HKL Gen" window (dialog 156) is open
  runtime::Fixed_Text<30> hklgen_spg{"P b m n"};
  runtime::Fixed_Text<30> hklgen_system;
  std::array<float, 6> hklgen_cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};  // a, b, c, alpha, beta, gamma
  std::array<float, 6> hklgen_base{};
  std::array<float, 6> hklgen_divisor{};  // 200 once the window opens
};
inline HKLGen_State_Type HKLGen_State;

}  // namespace qv::plot_state
