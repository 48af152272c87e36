// The record of the peak being evaluated, shared by the profile sums, the
// result writers and the peak-shape functions, and the numerical peak shapes
// of each pattern. Data only; the functions are in refinement/cycle.
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <vector>

#include "refinement/tables/run_files_table.h"

namespace qv::tables {

// Items in their given order. The job reset clears every item but the
// time-of-flight ones (Shape_Asym_Halves included: a pattern of the general
// mode must not inherit the half-sum form of an earlier pattern).
struct Profile_Shape_State_Type {
  int Shape_Phase = 0;
  bool Shape_Asym_On = false;
  bool Shape_Asym_Halves = false;
  float Shape_Delta = 0.0f;       // point abscissa minus peak position
  float Shape_Fwhm = 0.0f;        // H; the left width of profile 11
  float Shape_Fwhm_Right = 0.0f;  // right width of profile 11
  float Shape_Dlog = 0.0f;        // -(1/Ω) dΩ/dx, x the squared reduced offset
  float Shape_Weight_Low = 0.0f, Shape_Weight_High = 0.0f, Shape_Split = 0.0f;  // profile 4
  float Shape_Asym_1 = 0.0f, Shape_Asym_2 = 0.0f;
  float Shape_Point_Pos = 0.0f, Shape_Peak_Pos = 0.0f;
  float Shape_D_Pos = 0.0f, Shape_D_Fwhm = 0.0f, Shape_D_Eta = 0.0f, Shape_D_Asym_1 = 0.0f,
        Shape_D_Asym_2 = 0.0f;
  float Shape_Tof_Alpha = 0.0f, Shape_Tof_Beta = 0.0f;
  float Shape_Tof_Fwhm = 0.0f, Shape_Tof_Eta = 0.0f;
  float Shape_Tof_Kappa = 0.0f;
  float Shape_Tof_Dspacing = 0.0f;
};

inline thread_local Profile_Shape_State_Type Profile_Shape_State;

// Everything but the time-of-flight items to zero.
inline void Reset_Profile_Shape_State() {
  Profile_Shape_State_Type& s = Profile_Shape_State;
  Profile_Shape_State_Type fresh;
  fresh.Shape_Tof_Alpha = s.Shape_Tof_Alpha;
  fresh.Shape_Tof_Beta = s.Shape_Tof_Beta;
  fresh.Shape_Tof_Fwhm = s.Shape_Tof_Fwhm;
  fresh.Shape_Tof_Eta = s.Shape_Tof_Eta;
  fresh.Shape_Tof_Kappa = s.Shape_Tof_Kappa;
  fresh.Shape_Tof_Dspacing = s.Shape_Tof_Dspacing;
  s = fresh;
}

// Numerical peak shapes (profile 8) of a pattern: Count shapes (at most 25)
// at ascending 2θ Positions, each tabulated at the Point_Count (at most 150)
// ascending reduced offsets Offsets; Values(i, j) = value at offset i of
// shape j, stored i + Max_Points*(j-1) (both one-based).
struct Numerical_Shapes_Type {
  static constexpr int Max_Shapes = 25, Max_Points = 150;
  int Numerical_Shape_Count = 0;
  int Numerical_Point_Count = 0;
  std::array<float, Max_Shapes + 1> Numerical_Shape_Positions{};
  std::array<float, Max_Points + 1> Numerical_Shape_Offsets{};
  std::vector<float> values_ = std::vector<float>(Max_Shapes * Max_Points);
  float& Numerical_Shape_Values(int i, int j) { return values_[static_cast<std::size_t>((i - 1) + Max_Points * (j - 1))]; }
  float Numerical_Shape_Values(int i, int j) const {
    return values_[static_cast<std::size_t>((i - 1) + Max_Points * (j - 1))];
  }
};

inline std::array<Numerical_Shapes_Type, Max_Patterns + 1> Numerical_Shapes;

}  // namespace qv::tables
