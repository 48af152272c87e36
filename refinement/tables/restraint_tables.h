// The soft restraints of each phase (distances, angles and moment moduli),
// read from the phase's soft-constraint lines, with the values the cycles
// compute for them and the per-phase summaries of the cycle; the direct-cell
// bounds of the limited cell parameters of each phase. The general linear
// restraints live in linear_restraints.h.
// Uses: the run time's fixed-length texts and the run tables' limits.
#pragma once
#include <array>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

constexpr int Max_Soft_Restraints = 500;  // rows of each kind per phase

// Distance between atom I and the image of atom J under the symmetry code
// (sign and operator number 1..36 of the point-rotation table) plus T.
struct Distance_Restraint {
  runtime::Fixed_Text<6> Label1, Label2;
  int Code = 0;
  std::array<float, 3> T{};
  float Target = 0.0f, Sigma = 0.0f;
  int I = 0, J = 0;      // global atom numbers, 0 when the label matched no atom
  float Calculated = 0.0f;
};

// Angle at atom J' between I and K', J' and K' the images of J and K.
struct Angle_Restraint {
  runtime::Fixed_Text<6> Label1, Label2, Label3;
  int Code2 = 0, Code3 = 0;
  std::array<float, 3> T2{}, T3{};
  float Target = 0.0f, Sigma = 0.0f;  // degrees
  int I = 0, J = 0, K = 0;
  float Calculated = 0.0f;
};

struct Moment_Restraint {
  runtime::Fixed_Text<6> Label;
  float Target = 0.0f, Sigma = 0.0f;
};

// The reader's names of the three tables are the soft-constraint ones; the
// cycles call them restraints.
struct Soft_Constraint_Set {
  std::vector<Distance_Restraint> Distances;
  std::vector<Angle_Restraint> Angles;
  std::vector<Moment_Restraint> Moments;
};

inline std::array<Soft_Constraint_Set, Max_Phases + 1> Soft_Constraints;

// Of one restraint kind in one phase, for the cycle listing: the rows
// applied, the mean of W/sigma^2 x residual^2 and the rms residual.
struct Restraint_Summary {
  int Count = 0;
  float Mean_Weighted = 0.0f, Rms = 0.0f;
};

struct Phase_Restraint_Summaries {
  Restraint_Summary Distance, Angle, Moment;
};

inline std::array<Phase_Restraint_Summaries, Max_Phases + 1> Restraint_Summaries;
// Sum of W/sigma^2 x residual^2 over the linear restraints of the cycle.
inline float Linear_Restraint_Sum = 0.0f;

// Lower and upper direct-cell bounds (a, b, c, alpha, beta, gamma) of each
// phase, kept by the set-up when it turns cell limits into limits on the
// refined metric, so that the control file gets the direct values back.
// Given is false while the phase has no limited cell parameter.
struct Cell_Bounds_Entry {
  bool Given = false;
  std::array<float, 6> Lower{}, Upper{};
};

inline std::array<Cell_Bounds_Entry, Max_Phases + 1> Cell_Bounds;

}  // namespace qv::tables
