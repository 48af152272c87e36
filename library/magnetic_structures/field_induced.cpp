/*
 * Computes the moment an applied field induces on each atom: the field is scaled along the given
 * direction, the atom's Chi tensor is constrained by its site symmetry, and their product is
 * stored in the atom, with a listing if a unit is given.
 */
#include "library/magnetic_structures/field_induced.h"

#include <cmath>

#include "library/atoms/site_tensor.h"
#include "library/magnetic/magnetic.h"
#include "library/math/math3d.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic_structures {

int Set_Field_Induced_Moments(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group, float field,
                              const math3d::Vector3<float>& d, atoms::Magnetic_Atom_List_Type& list,
                              std::optional<int> unit) {
  runtime::Record_Writer out{unit.value_or(6)};
  const float length = math3d::Transformed_Length(cell.Cr_Orth_cel, d);
  // The negated test also catches NaN. The status returned is still Io_Ok and no atom is touched,
  // so callers must look at Magnetic_Error_State.
  if (!(length > 1.0e-12f) || !std::isfinite(length)) {
    lib::Set_Error(magnetic::Magnetic_Error_State, " => The direction of the applied field is null");
    return runtime::Io_Ok;
  }
  // With field 5 and d = (1,0,0) of length 2.5, h is (2,0,0).
  const math3d::Vector3<float> h{field * d[0] / length, field * d[1] / length, field * d[2] / length};
  if (unit) out.formatted("(a,3f8.4)", {" => Applied Magnetic Field: ", h[0], h[1], h[2]});
  const int n = std::min<int>(list.N_Atoms, static_cast<int>(list.Atoms.size()));
  for (int j = 1; j <= n; ++j) {
    auto& a = list.Atoms[static_cast<std::size_t>(j - 1)];
    // Each site starts from free components: the ties of one site are not
    // those of the next.
    atoms::Int6 codes{1, 2, 3, 4, 5, 6};
    atoms::Tensor6 mult{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int counter = 6;
    // Must precede the product, which reads a.Chi as this call leaves it. The counter starts at 6
    // to match the six codes.
    atoms::Constrain_Site_Tensor(a.X, a.Chi, group, counter, codes, mult);
    const auto& c = a.Chi;
    // Chi is stored as 11, 22, 33, 12, 13, 23. For (1, 2, 3, 0.1, 0.2, 0.3) and h = (10,0,0) the
    // moment is (10, 1, 2).
    const float chi[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
    for (int i = 0; i < 3; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      a.Rk[0][ui] = chi[i][0] * h[0] + chi[i][1] * h[1] + chi[i][2] * h[2];
      a.Ik[0][ui] = 0.0f;
    }
    if (unit) {
      out.formatted("(a,i3,a,6f8.4)", {" Atom # ", j, " Chi      values: ", c[0], c[1], c[2], c[3], c[4], c[5]});
      out.formatted("(a,6i4,6f6.2)", {"            Chi constraints: ", codes[0], codes[1], codes[2], codes[3], codes[4],
                                      codes[5], mult[0], mult[1], mult[2], mult[3], mult[4], mult[5]});
      out.formatted("(a,3f8.4)", {"            Induced  Moment: ", a.Rk[0][0], a.Rk[0][1], a.Rk[0][2]});
    }
  }
  return out.status;
}

}  // namespace qv::magnetic_structures
