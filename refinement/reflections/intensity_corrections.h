// Absorption coefficients of the time-of-flight absorption factor, the
// optional intensity correction of a pattern (a table or a polynomial in the
// peak position) and the time-of-flight Lorentz factor.
// Uses: the run tables (pattern items, global parameters), the library's
// bisection.
#pragma once
#include <array>
#include <string>

#include "refinement/tables/job_tables.h"

namespace qv::reflections {

// What a pattern's intensity correction needs beside its correction data.
// The data are those the set-up reads from the pattern's .cor file into its
// pattern table (Cor_Count rows): with Cor 1 the table of abscissae
// Cor_Sigma and factors Cor_Coeff, ascending in the abscissa; otherwise, with
// Polynomial set, the polynomial Cor_Coeff(1) + Cor_Coeff(2) P + ... +
// Cor_Coeff(Cor_Count) P^(Cor_Count-1). One-based.
struct Intensity_Correction_Entry {
  bool Polynomial = false;
  // The absorption term of each phase's layer (layered samples, Ilo 5, 6).
  std::array<float, tables::Max_Phases + 1> Layer_Term{};
};
inline std::array<Intensity_Correction_Entry, tables::Max_Patterns + 1> Intensity_Correction_Data;

// C1 .. C10 of the absorption factor (index 0 unused): with x = A1 lambda,
// Iabscor 2 gives exp(-(C1 + C2 x) x), Iabscor 4 exp(-x (C3 + C4 x + C5 x^2 +
// C6 x^3)) below x = 3 and C10 + (C7 - C10)/(1 + C8 (x - 3))^C9 above.
inline thread_local std::array<float, 11> Abscor_Coeffs{};

// The ten coefficients for a bank at sin(theta) = x.
void Set_Abscor_Coeffs(float x);

// The correction of pattern n at position P: the table (Cor 1; linear
// between the points, the end values beyond the first and the last point)
// or the polynomial.
void Calc_Intensity_Correction(int n, float P, float& y);

// 0.5 d^4 G9 of pattern n, times its intensity correction at P when it has
// one (the table with Cor 1, else the polynomial when its flag is set).
void Calc_TOF_LP_Factor(int n, float d, float P, float& L);

// The set-up check of pattern n's correction data: a table (Cor 1) needs at
// least two points of strictly ascending abscissae. On failure returns false
// with a line naming the pattern, the point and what was wrong in `why`.
bool Check_Intensity_Correction(int n, std::string& why);

}  // namespace qv::reflections
