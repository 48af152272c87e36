/*
 * Turns the betas of one atom into a Cartesian U tensor, diagonalises it and lists the result on
 * the .out listing. The betas are scaled to U in the crystal frame, carried to the orthogonal
 * frame by the phase's cell matrix, and only the eigenvalues are freed of the factor 10^4. The
 * isotropic equivalents follow from the mean eigenvalue, and the last block needs real square
 * roots of all three.
 */
#include "refinement/structure_exports/adp_eigen_analysis.h"

#include <cmath>

#include "library/math/geometric_fits.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"

namespace qv::structure_exports {

void Write_ADP_Eigen_Analysis(int phase, const float beta[6]) {
  using runtime::Write_Formatted;
  using M3 = math3d::Matrix3<float>;
  // The phase indexes the cell table, so it is checked first; a bad one writes nothing.
  if (phase < 1 || phase > tables::Max_Phases) return;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(phase)];
  const M3& M = cell.Cr_Orth_cel;
  // Crystal-frame tensor (still times 10^4): beta / (2 pi^2).
  constexpr double pi = 3.141592653589793;
  auto u = [&](float b) { return static_cast<float>(double(b * 0.5f) / pi / pi); };
  // The betas come with the diagonal first, so 12, 13 and 23 are entries 3, 4 and 5.
  const float b[3][3] = {{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}};
  M3 Uf;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Uf(i + 1, j + 1) = u(b[i][j]);
  // Uc = M Uf M^T in two products. The columns of M are the cell axes in Cartesian components, so
  // their lengths bring in the square angstroms.
  M3 T, Uc;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) T(i, j) = M(i, 1) * Uf(1, j) + M(i, 2) * Uf(2, j) + M(i, 3) * Uf(3, j);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Uc(i, j) = T(i, 1) * M(j, 1) + T(i, 2) * M(j, 2) + T(i, 3) * M(j, 3);
  math3d::Vector3<float> lambda{};
  M3 E;
  math3d::Diagonalize_3x3_Symmetric(Uc, lambda, E);
  // Example: beta11 of 100 on an orthogonal axis of 5 A gives 5.066, then 126.65, and here 0.01267
  // A**2, an r.m.s. of 0.1125 A.
  for (auto& l : lambda) l *= 1.0e-4f;
  Write_Formatted(Listing_Unit, "(/,A)", {"    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)"});
  for (int k = 1; k <= 3; ++k)
    Write_Formatted(Listing_Unit, "(5X,F10.5,A,3(1X,F10.5))",
                    {lambda[static_cast<std::size_t>(k - 1)], "          ----", E(1, k), E(2, k), E(3, k)});
  // An eigenvalue of exactly 0 still counts as positive and lists an r.m.s. of 0.
  bool positive = true;
  float rms[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (lambda[static_cast<std::size_t>(k)] < 0) {
      positive = false;
      Write_Formatted(Listing_Unit, "(/,A)", {"   -> Matrix U non-positive definite! "});
    } else {
      rms[k] = std::sqrt(lambda[static_cast<std::size_t>(k)]);
    }
  }
  const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  // Bequiv = 8 pi^2 Uequiv: 0.01 gives 0.7896.
  const float bequiv = static_cast<float>(double(8.0f * uequiv) * 9.869604401089358);
  Write_Formatted(Listing_Unit, "(/,A,F8.4)", {"    Isotropic temperature factor Uequiv(A**2): ", uequiv});
  Write_Formatted(Listing_Unit, "(A,F8.4,/)", {"    Isotropic temperature factor Bequiv(A**2): ", bequiv});
  if (!positive) return;
  Write_Formatted(Listing_Unit, "(A)", {"     R.M.S. in ANGSTROMS ------       Angles with A, B, C"});
  const float len[3] = {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
  for (int k = 1; k <= 3; ++k) {
    float angle[3];
    for (int j = 1; j <= 3; ++j) {
      // Cosine between cell axis j and eigenvector k: their dot product over the axis length, the
      // eigenvector being of unit length.
      float c = (M(1, j) * E(1, k) + M(2, j) * E(2, k) + M(3, j) * E(3, k)) / len[j - 1];
      // Rounding can carry the cosine of a parallel axis just past 1, outside the domain of the
      // arc cosine.
      if (std::fabs(c) > 1.0f) c = c >= 0 ? 1.0f : -1.0f;
      angle[j - 1] = math::Acos_Degrees(c);
    }
    Write_Formatted(Listing_Unit, "(5X,F10.5,A,3(1X,F10.3))",
                    {rms[k - 1], "          ----", angle[0], angle[1], angle[2]});
  }
  Write_Formatted(Listing_Unit, "(A)", {" "});
}

}  // namespace qv::structure_exports
