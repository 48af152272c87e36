#include "library/structure_files/cfl_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/structure/cell_conversions.h"
#include "library/structure_files/writer_support.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

constexpr std::string_view Atom_Heading =
    "Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info";

std::string six_texts(const cell::Tensor6& v, const cell::Tensor6& s) {
  std::string t;
  for (std::size_t k = 0; k < 6; ++k) t += detail::value_text(v[k], s[k], 14);
  return t;
}

void atom_block(const atoms::Atom_Site_List_Type& atoms, const cell::Cell_Type* cell, std::vector<std::string>& out) {
  const int n = atoms::atom_count(atoms);
  if (n == 0) {
    out.emplace_back("!  No atoms ...");
    return;
  }
  int L = 0;
  for (int i = 0; i < n; ++i) L = std::max(L, atoms.Atoms[static_cast<std::size_t>(i)].Label.trimmed_length());
  if (L < 5) L = 4;
  // The two layouts are made for this L: "(a,tr<L-3>,a)" and "(a,a<L+1>,tr2,...)".
  const std::string heading_fmt = "(a,tr" + runtime::Format_Text("(i0)", {L - 3}) + ",a)";
  const std::string atom_fmt = "(a,a" + runtime::Format_Text("(i0)", {L + 1}) + ",tr2,a,tr3,5a14,2f8.2,tr3,a)";
  out.push_back(runtime::Format_Text(heading_fmt, {"!     ", Atom_Heading}));
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::string x = detail::value_text(a.X[0], a.X_Sigma[0], 14);
    const std::string y = detail::value_text(a.X[1], a.X_Sigma[1], 14);
    const std::string z = detail::value_text(a.X[2], a.X_Sigma[2], 14);
    const std::string b = detail::value_text(a.Biso, a.Biso_Sigma, 14);
    const std::string o = detail::value_text(a.Occ, a.Occ_Sigma, 14);
    runtime::Fixed_Text<40> info = runtime::Adjust_Left(a.Info.view());
    const std::string comment = "# " + info.str();
    out.push_back(runtime::Format_Text(
        atom_fmt, {"Atom   ", a.Label.trimmed(), a.Chem_Symbol, x, y, z, b, o, a.Moment, a.Charge, comment}));
    if (a.Thermal_Type != "aniso") continue;
    if (a.U_Type == "beta") {
      out.push_back(runtime::Format_Text("(a,tr1,a)", {"Beta  ", six_texts(a.U, a.U_Sigma)}));
      if (cell)
        out.push_back(runtime::Format_Text(
            "(a,a)", {"!U_ij  ", six_texts(cell::Change_Beta_To_U(a.U, *cell), cell::Change_Beta_To_U(a.U_Sigma, *cell))}));
    } else if (a.U_Type == "u_ij") {
      out.push_back(runtime::Format_Text("(a,a)", {"U_ij  ", six_texts(a.U, a.U_Sigma)}));
      if (cell)
        out.push_back(runtime::Format_Text(
            "(a,a)", {"!Beta  ", six_texts(cell::Change_U_To_Beta(a.U, *cell), cell::Change_U_To_Beta(a.U_Sigma, *cell))}));
    }
  }
}

}  // namespace

bool Write_CFL(int unit, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
               const atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> title) {
  std::vector<std::string> out;
  if (title) out.push_back("TITLE " + std::string(runtime::Trim_Right(*title)));
  out.emplace_back("!  Automatically generated CFL file (Write_CFL)");
  out.emplace_back("!         a               b               c            alpha           beta            gamma");
  std::string c = "Cell ";
  for (std::size_t k = 0; k < 3; ++k) c += detail::value_text(cell.Lengths[k], cell.Length_Std[k], 16);
  for (std::size_t k = 0; k < 3; ++k) c += detail::value_text(cell.Angles[k], cell.Angle_Std[k], 16);
  out.push_back(c);
  out.push_back(runtime::Format_Text("(a,i3)", {"!     Space Group # ", group.Number}));
  out.push_back(runtime::Format_Text("(a,a)", {"Spgr  ", group.HM_Symbol}));
  atom_block(atoms, &cell, out);
  return detail::write_unit_lines("Write_CFL", unit, out);
}

bool Write_CFL_Atom_Block(const atoms::Atom_Site_List_Type& atoms, int unit, const cell::Cell_Type* cell) {
  std::vector<std::string> out;
  atom_block(atoms, cell, out);
  return detail::write_unit_lines("Write_CFL_Atom_Block", unit, out);
}

}  // namespace qv::structure_files
