// What every sum over the pairs of a phase takes from its atoms: the atom
// of the asymmetric unit behind each cell atom, the width tensor of a pair
// of anisotropic atoms and the width of a pair along its vector.
// Uses: the atom records, the run data's stop.
#pragma once
#include <vector>

#include "library/atoms/atom_records.h"

namespace qv::pdf_engine {

// The atom of the asymmetric unit (1-based) that generated each cell atom:
// the one whose label is the cell atom's without the 11 characters of the
// cell suffix. Stops with " The cell atom <label> has no parent in the
// asymmetric unit" for a cell atom without one.
std::vector<int> Cell_Atom_Parents(const atoms::Atom_Site_List_Type& asym, int nasym,
                                   const atoms::Atom_Site_List_Type& cellat, int ncell);

// The width tensor of a pair with displacement tensors ui and uj (11, 22,
// 33, 12, 13, 23): qm = GD N U N GD with U = ui + uj and N = diag(a*, b*,
// c*), so that sigma^2 = u qm u for the unit vector u along the pair.
// uu (when given) receives U as a 3 x 3 matrix.
inline void Pair_Width_Tensor(const atoms::Tensor6& ui, const atoms::Tensor6& uj, const float astar[3],
                              const float gd[3][3], float qm[3][3], float (*uu)[3] = nullptr) {
  const float u6[6] = {ui[0] + uj[0], ui[1] + uj[1], ui[2] + uj[2], ui[3] + uj[3], ui[4] + uj[4], ui[5] + uj[5]};
  const float u[3][3] = {{u6[0], u6[3], u6[4]}, {u6[3], u6[1], u6[5]}, {u6[4], u6[5], u6[2]}};
  float us[3][3], t1[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      if (uu) uu[a][b] = u[a][b];
      us[a][b] = astar[a] * astar[b] * u[a][b];
    }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      float s = 0;
      for (int l = 0; l < 3; ++l) s += gd[a][l] * us[l][b];
      t1[a][b] = s;
    }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      float s = 0;
      for (int l = 0; l < 3; ++l) s += t1[a][l] * gd[l][b];
      qm[a][b] = s;
    }
}

// sigma^2 of a pair along the fractional vector dl of length d: biso2 for
// two isotropic atoms, else u qm u with u = dl / d.
[[gnu::always_inline]] inline float Pair_Sigma2(bool iso, float biso2, const float qm[3][3], const float dl[3],
                                                float d) {
  if (iso) return biso2;
  const float u[3] = {dl[0] / d, dl[1] / d, dl[2] / d};
  float sigma2 = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) sigma2 += u[a] * qm[a][b] * u[b];
  return sigma2;
}

}  // namespace qv::pdf_engine
