#include "library/spacegroups/adp_constraints.h"

#include <cstdint>
#include <cstdlib>

#include "library/spacegroups/exact_fraction.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {
namespace {

// The (i, j) pair of each component, 1-based.
constexpr int comp_i[6] = {1, 2, 3, 1, 1, 2};
constexpr int comp_j[6] = {1, 2, 3, 2, 3, 3};

// Exact fractions for the elimination; the entries of A - I for rotations
// with entries of magnitude 1 or 2 stay far inside their range.
using exact::Fraction;

void fail(std::array<int, 6>& codes, std::array<float, 6>& multipliers, bool set_message) {
  codes.fill(-1);
  multipliers.fill(0.0f);
  if (set_message) lib::Set_Error(Symmetry_Error_State, "Symmetry relations in B Factors are wrong! ");
}

}  // namespace

void Beta_Constraints_From_Rotation(const math3d::Matrix3<int>& r, std::array<int, 6>& codes,
                                    std::array<float, 6>& multipliers) {
  Reset_Symmetry_Error();
  const int det = math3d::Determinant_3x3_Int(r);
  if (det != 1 && det != -1) return fail(codes, multipliers, true);

  // m(p, q) = A(p, q) - delta(p, q): component p of R beta R^T is
  // sum_q A(p, q) beta(q), the off-diagonal beta(k, l) counted twice.
  Fraction m[6][6];
  for (int p = 0; p < 6; ++p) {
    const int i = comp_i[p], j = comp_j[p];
    for (int q = 0; q < 6; ++q) {
      const int k = comp_i[q], l = comp_j[q];
      std::int64_t a = static_cast<std::int64_t>(r(i, k)) * r(j, l);
      if (k != l) a += static_cast<std::int64_t>(r(i, l)) * r(j, k);
      if (p == q) a -= 1;
      m[p][q] = exact::whole(a);
    }
  }

  // Reduced row echelon form with the columns taken from 6 down to 1, so
  // that the pivots (the dependent components) are the highest-numbered
  // ones and every class keeps its lowest-numbered member free.
  int pivot_of_row[6];
  int rank = 0;
  for (int c = 5; c >= 0 && rank < 6; --c) {
    int p = -1;
    for (int row = rank; row < 6; ++row)
      if (m[row][c].n != 0) {
        p = row;
        break;
      }
    if (p < 0) continue;
    for (int q = 0; q < 6; ++q) std::swap(m[p][q], m[rank][q]);
    const Fraction lead = m[rank][c];
    for (int q = 0; q < 6; ++q) m[rank][q] = m[rank][q] / lead;
    for (int row = 0; row < 6; ++row) {
      if (row == rank || m[row][c].n == 0) continue;
      const Fraction f = m[row][c];
      for (int q = 0; q < 6; ++q) m[row][q] = m[row][q] - f * m[rank][q];
    }
    pivot_of_row[rank++] = c;
  }

  bool pivot[6] = {};
  for (int k = 0; k < rank; ++k) pivot[pivot_of_row[k]] = true;
  for (int q = 0; q < 6; ++q) {
    codes[static_cast<std::size_t>(q)] = q + 1;
    multipliers[static_cast<std::size_t>(q)] = pivot[q] ? 0.0f : 1.0f;
  }
  // Each dependent component is minus its row's entries in the free
  // columns; one entry is a tie, none a zero, more no tie form at all.
  for (int k = 0; k < rank; ++k) {
    const int c = pivot_of_row[k];
    int n_free = 0, f = -1;
    for (int q = 0; q < 6; ++q)
      if (!pivot[q] && m[k][q].n != 0) ++n_free, f = q;
    if (n_free > 1) return fail(codes, multipliers, true);
    if (n_free == 1) {
      codes[static_cast<std::size_t>(c)] = f + 1;
      multipliers[static_cast<std::size_t>(c)] =
          static_cast<float>(-static_cast<double>(m[k][f].n) / static_cast<double>(m[k][f].d));
    }
  }
}

void Beta_Constraints_From_Text(std::string_view op_text, std::array<int, 6>& codes,
                                std::array<float, 6>& multipliers) {
  math3d::Matrix3<int> r;
  math3d::Vector3<float> t{};
  Read_SymOp_String(op_text, 1, r, &t);
  if (Symmetry_Error_State.flag) return fail(codes, multipliers, false);
  Beta_Constraints_From_Rotation(r, codes, multipliers);
}

}  // namespace qv::symmetry
