/*
 * Scales intensities by a factor that depends on the peak position, and supplies the absorption
 * coefficients and the d^4 factor used for time of flight. Cor decides how Cor_Coeff is read: as
 * the factors of a table when it is 1, otherwise as polynomial coefficients. The table lookup
 * relies on ascending abscissae, which the set-up check tests beforehand. The absorption
 * coefficients are left in per-thread storage, so they must be set on the same thread that later
 * reads them.
 */
#include "refinement/reflections/intensity_corrections.h"

#include <cmath>

#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"

namespace qv::reflections {
namespace {

constexpr int Bank_Slot = 9;  // 2 sin(theta) of the bank for time of flight

bool use_table(int n) { return tables::Pattern_Tables(n).Cor == 1; }

// The table of the pattern's correction file: abscissae Cor_Sigma, factors
// Cor_Coeff.
float table_value(const tables::Pattern_Entry& t, float P) {
  // Cor_Count may exceed the storage, so the count is capped before it is used as an index;
  // element 0 of both arrays is unused.
  const int N = std::min(t.Cor_Count, tables::N_Correction_Values);
  const auto& X = t.Cor_Sigma;
  const auto& Y = t.Cor_Coeff;
  // With no data the factor is 1, which leaves the intensity unchanged.
  if (N <= 0) return 1.0f;
  if (N == 1 || P <= X[1]) return Y[1];
  if (P >= X[static_cast<std::size_t>(N)]) return Y[static_cast<std::size_t>(N)];
  lib::Vector_View<const float> xs(X.data() + 1, N);
  int i = math::Bisect_Locate(xs, N, P);
  // Keeps the interval inside 1..N-1 so that its upper point i + 1 exists.
  i = std::clamp(i, 1, N - 1);
  const auto a = static_cast<std::size_t>(i), b = a + 1;
  const float dx = X[b] - X[a];
  if (dx == 0.0f) return Y[a];
  // Linear between the two points: with (10, 1.0) and (20, 1.2), P = 15 gives 1.0 + 5/10 * 0.2 =
  // 1.1.
  return Y[a] + (P - X[a]) / dx * (Y[b] - Y[a]);
}

float polynomial_value(const tables::Pattern_Entry& t, float P) {
  const int N = std::min(t.Cor_Count, tables::N_Correction_Values);
  const auto& Y = t.Cor_Coeff;
  if (N <= 0) return 1.0f;
  float y = Y[1], p = 1.0f;
  // p carries the running power of P, so term i is multiplied by P^(i-1). Coefficients 1, 0.5 and
  // 0.25 at P = 2 give 1 + 1 + 1 = 3.
  for (int i = 2; i <= N; ++i) {
    p *= P;
    y += Y[static_cast<std::size_t>(i)] * p;
  }
  return y;
}

}  // namespace

// x must not be negative, because its square root and fourth root are taken. The result depends on
// the bank alone, so one call serves the reflections of that bank until another bank is set.
void Set_Abscor_Coeffs(float x) {
  auto& C = Abscor_Coeffs;
  const float x2 = x * x, sx = std::sqrt(x), qx = std::sqrt(sx);
  C[1] = 1.71133f - 0.0368f * x2;
  C[2] = -0.0927f - 0.375f * x2;
  C[3] = 1.697653f;
  C[4] = (25.99978f - 0.01911f * qx) * std::exp(-0.024514f * x) - 26.0456f + 0.109561f * sx;
  C[5] = (0.871081f * x + 1.219077f) * x * sx + (-0.02489f - 0.2327f * x2 * x - 0.39499f * x - 1.31268f * x2);
  C[6] = 0.003045f + 0.018167f * x - 0.03305f * x2;
  C[7] = (((0.1002088f - 0.0336778f * x) * x - 0.0877629f) * x + 0.11075504f) * x + 0.01433902f;
  C[8] = (0.013869f - 0.01249f * x) * std::exp(3.27094f * x) +
         (13.77317f * x + 0.337894f) / std::pow(1.0f + 11.53544f * x, 1.555039f);
  C[9] = 1.933433f / std::pow(1.0f + 23.12967f * x, 1.686715f) + 1.163198f - 0.13576f * sx;
  C[10] = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * x, 148.4202f);
}

// Does not look at the Polynomial flag: with Cor other than 1 the polynomial is evaluated
// regardless, so callers test the flag first.
void Calc_Intensity_Correction(int n, float P, float& y) {
  const auto& t = tables::Pattern_Tables(n);
  y = use_table(n) ? table_value(t, P) : polynomial_value(t, P);
}

void Calc_TOF_LP_Factor(int n, float d, float P, float& L) {
  const float d2 = d * d;
  // For d = 2 and a bank value of 1 this is 0.5 * 16 * 1 = 8.
  const float L0 = 0.5f * d2 * d2 * tables::Global_Parameters.Value(Bank_Slot, n);
  const auto& t = tables::Pattern_Tables(n);
  if (use_table(n)) {
    L = L0 * table_value(t, P);
  } else if (Intensity_Correction_Data[static_cast<std::size_t>(n)].Polynomial) {
    L = L0 * polynomial_value(t, P);
  } else {
    L = L0;
  }
}

bool Check_Intensity_Correction(int n, std::string& why) {
  if (!use_table(n)) return true;
  const auto& t = tables::Pattern_Tables(n);
  // The count is tested first, which also keeps the loop below within the array.
  if (t.Cor_Count < 2 || t.Cor_Count > tables::N_Correction_Values) {
    why = runtime::Format_Text("(a,i3,a,i0,a)",
                               {" => Intensity correction of pattern", n, ": ", t.Cor_Count,
                                " table points (2 to 150 needed)"});
    return false;
  }
  for (int i = 2; i <= t.Cor_Count; ++i) {
    // Written as a negated comparison so that a NaN abscissa fails as well as an equal or falling
    // one.
    if (!(t.Cor_Sigma[static_cast<std::size_t>(i)] > t.Cor_Sigma[static_cast<std::size_t>(i - 1)])) {
      why = runtime::Format_Text("(a,i3,a,i0,a)",
                                 {" => Intensity correction of pattern", n, ": abscissa of point ", i,
                                  " does not ascend"});
      return false;
    }
  }
  return true;
}

}  // namespace qv::reflections
