/*
 * Prints an atom list as a table, followed by a second table for the anisotropic atoms.
 * Print_Atom_List writes each stored tensor, converts it to the other two forms as far as the cell
 * allows, and passes the beta form to principal_axes, which diagonalizes it in an orthonormal
 * frame. All output goes through one Record_Writer, whose status is the return value.
 */
#include "library/atoms/atom_listing.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "library/math/geometric_fits.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::atoms {

namespace {

using runtime::Out_Item;

using Listing = runtime::Record_Writer;

constexpr std::string_view Six_Values = "(t5,a,t16,a,6f12.6)";   // label, type, tensor
constexpr std::string_view Named_Values = "(t16,a,6f12.6)";      // "U_ij", tensor

void tensor_line(Listing& out, std::string_view name, const Tensor6& t) {
  out.formatted(Named_Values, {name, t[0], t[1], t[2], t[3], t[4], t[5]});
}

// The principal axes of the ellipsoid of a beta tensor, with Uequiv and Bequiv.
void principal_axes(Listing& out, const Tensor6& beta, const cell::Cell_Type& cell) {
  constexpr float pi = 3.1415927f;
  // Dividing beta by 2 pi^2 gives a tensor on fractional axes; the cell matrix applied below turns
  // it into square angstroms.
  const float two_pi2 = 2.0f * pi * pi;
  math3d::Matrix3<float> m;
  m(1, 1) = beta[0] / two_pi2;
  m(2, 2) = beta[1] / two_pi2;
  m(3, 3) = beta[2] / two_pi2;
  // The tensor stores 11, 22, 33, 12, 13, 23, so each off-diagonal value fills two mirrored places
  // to keep the matrix symmetric for the eigenvalue routine.
  m(1, 2) = m(2, 1) = beta[3] / two_pi2;
  m(1, 3) = m(3, 1) = beta[4] / two_pi2;
  m(2, 3) = m(3, 2) = beta[5] / two_pi2;
  // U_c = C M C^T, the tensor in the orthonormal frame.
  const auto& c = cell.Cr_Orth_cel;
  math3d::Matrix3<float> cm, uc;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k) s += c(i, k) * m(k, j);
      cm(i, j) = s;
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      // Indexing c as (j, k) instead of (k, j) supplies the transpose without building it.
      for (int k = 1; k <= 3; ++k) s += cm(i, k) * c(j, k);
      uc(i, j) = s;
    }
  math3d::Vector3<float> e{};
  math3d::Matrix3<float> v;
  math3d::Diagonalize_3x3_Symmetric(uc, e, v);

  out.line("               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int k = 1; k <= 3; ++k) {
    // Eigenvalue k belongs to column k of v. The vector e counts from 0 while the matrices count
    // from 1, hence the shift.
    const float ev = e[static_cast<std::size_t>(k - 1)];
    // The root mean square displacement is the square root of the eigenvalue, so a negative one
    // gets a line with the warning in place of that number.
    if (ev >= 0.0f) {
      out.formatted("(t16,f10.5,a,3(1x,f10.5),a,f14.5)",
                    {ev, "          ---(", v(1, k), v(2, k), v(3, k), ")", std::sqrt(ev)});
    } else {
      out.formatted("(t16,f10.5,a,3(1x,f10.5),a)",
                    {ev, "          --- ", v(1, k), v(2, k), v(3, k), "   -> Matrix U non-positive definite!"});
    }
  }
  // The mean of the eigenvalues equals a third of the trace of uc, as rotating the axes does not
  // change the trace.
  const float u_equiv = (e[0] + e[1] + e[2]) / 3.0f;
  out.formatted("(a,f8.4)", {"               Isotropic temperature factor Uequiv(A**2): ", u_equiv});
  // B is 8 pi^2 U, with 9.869604 as pi^2: a Uequiv of 0.01 prints a Bequiv of 0.7896.
  out.formatted("(a,f8.4)", {"               Isotropic temperature factor Bequiv(A**2): ", 8.0f * 9.869604f * u_equiv});
  out.line("");
}

}  // namespace

int Print_Atom_List(const Atom_Site_List_Type& atoms, int layout, std::optional<int> unit, const cell::Cell_Type* cell) {
  Listing out{unit.value_or(6)};
  if (atoms.N_Atoms == 0) {
    out.line("");
    out.line("  => No atoms provided!");
    out.line("");
    return out.status;
  }
  out.line("");
  out.line("        Atoms information:");
  out.line("        ------------------");
  out.line("");
  // Bounds the loops by the records really held, so an N_Atoms larger than the array, or a
  // negative one, does not index outside it.
  const int n = atom_count(atoms);
  const auto atom = [&](int i) -> const Atom_Site_Type& { return atoms.Atoms[static_cast<std::size_t>(i - 1)]; };

  if (layout == 0) {
    out.formatted("(t5,a)", {"Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult"});
    out.formatted("(t5,a)", {std::string(75, '=')});
    for (int i = 1; i <= n; ++i) {
      const Atom_Site_Type& a = atom(i);
      out.formatted("(t5,a,t16,a,t21,5f10.4,i9,2x,a)",
                    {a.Label, a.Chem_Symbol, a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.Mult, a.Info.trimmed()});
    }
  } else if (layout == 1) {
    out.formatted("(t5,a)", {"Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult"});
    out.formatted("(t5,a)", {std::string(102, '=')});
    for (int i = 1; i <= n; ++i) {
      const Atom_Site_Type& a = atom(i);
      // The seven numbers fill columns 21 to 90, so the activity mark at 96 stands clear of them
      // and the multiplicity takes columns 97 to 105.
      out.formatted("(t5,a,t16,a,t21,7f10.4,t96,a1,i9,2x,a)",
                    {a.Label, a.Chem_Symbol, a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.Moment, a.Charge,
                     a.Active ? " " : "-", a.Mult, a.Info.trimmed()});
    }
  }

  bool any_aniso = false;
  // Looks through the list first so that the tensor headings appear only when some atom is
  // anisotropic. An anisotropic atom with U_Type "none" still brings up the headings but adds no
  // row.
  for (int i = 1; i <= n; ++i) any_aniso = any_aniso || atom(i).Thermal_Type.trimmed() == "aniso";
  if (!any_aniso) return out.status;
  out.line("");
  out.line("");
  out.formatted("(t5,a)", {"Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23"});
  out.formatted("(t5,a)", {std::string(85, '=')});
  for (int i = 1; i <= n; ++i) {
    const Atom_Site_Type& a = atom(i);
    if (a.Thermal_Type.trimmed() != "aniso") continue;
    const Tensor6& t = a.U;
    const std::string_view type = a.U_Type.trimmed();
    const auto atom_line = [&] { out.formatted(Six_Values, {a.Label, a.U_Type, t[0], t[1], t[2], t[3], t[4], t[5]}); };
    if (type == "beta") {
      atom_line();
      // Leaving the beta form needs the cell for both conversions, so without one only the stored
      // tensor is printed.
      if (cell) {
        tensor_line(out, "U_ij", cell::Change_Beta_To_U(t, *cell));
        tensor_line(out, "B_ij", cell::Change_Beta_To_B(t, *cell));
        principal_axes(out, t, *cell);
      }
    } else if (type == "u_ij") {
      atom_line();
      // U and B differ only by a constant factor, so this line needs no cell, unlike the beta line
      // below.
      tensor_line(out, "B_ij", cell::Change_U_To_B(t));
      if (cell) {
        // Computed once for two uses: the printed row and principal_axes, which expects beta
        // whatever form the atom stores.
        const Tensor6 beta = cell::Change_U_To_Beta(t, *cell);
        tensor_line(out, "Beta", beta);
        principal_axes(out, beta, *cell);
      }
    } else if (type == "b_ij") {
      atom_line();
      tensor_line(out, "U_ij", cell::Change_B_To_U(t));
      if (cell) {
        const Tensor6 beta = cell::Change_B_To_Beta(t, *cell);
        tensor_line(out, "Beta", beta);
        principal_axes(out, beta, *cell);
      }
    }
  }
  return out.status;
}

}  // namespace qv::atoms
