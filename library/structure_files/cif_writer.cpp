/*
 * Builds the lines of a CIF in memory and hands them to the file layer in one call, so nothing is
 * opened before the whole text exists. The submission form is driven by a table of rows: each row
 * carries a bit mask of the forms it belongs to and a kind that says whether its text is copied,
 * padded or computed here. Three kinds are computed: the data_ line, the symmetry and cell part,
 * and the atom loops. Every helper appends to the same vector of lines, so the order of the calls
 * is the order of the file. The powder template takes a shorter path, with fixed lines around one
 * identifier.
 */
#include "library/structure_files/cif_writer.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cif_template_table.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/writer_support.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

// B = 8 pi^2 U, so a Biso of 0.5 is written as U = 0.5 / 78.957 = 0.00633; its deviation is
// divided by the same number.
constexpr double Eight_Pi2 = 78.95683520871486;

// Pads with blanks up to the width but never cuts: a longer string comes back whole.
std::string left(std::string_view s, std::size_t width) {
  std::string t(s);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

std::string int_text(int n) { return runtime::Format_Text("(i0)", {n}); }

// A value as CIF takes it: quoted when it holds a blank or begins with a
// character that would make it something else; "?" when empty.
std::string cif_value(std::string_view s) {
  // The surrounding blanks go first, so that a label padded to a fixed width is not quoted for its
  // padding alone.
  const std::string t(runtime::Trim_Right(runtime::Adjust_Left(s)));
  if (t.empty()) return "?";
  const bool blank = t.find_first_of(" \t") != std::string::npos;
  // Only the first character matters here: _ would start a tag, # a comment, $ and the brackets
  // are reserved, and ; in column 1 opens a text field.
  const bool special = std::string_view("_#$'\"[];").find(t[0]) != std::string_view::npos;
  if (!blank && !special) return t;
  // A single quote followed by a blank, or standing last, would close a '...' value early. Thus "O
  // 1" becomes 'O 1', while O 1' is put between double quotes.
  if (t.find("' ") == std::string::npos && t.back() != '\'') return "'" + t + "'";
  return "\"" + t + "\"";
}

// A gap is only remembered when blanks are met and written before the next character, so leading
// blanks give nothing and a run gives one "_": "  Fe2  SiO4" becomes "data_Fe2_SiO4".
std::string block_line(std::string_view title) {
  std::string name;
  bool gap = false;
  for (char c : runtime::Trim_Right(title)) {
    if (c == ' ' || c == '\t') {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += c;
  }
  return "data_" + (name.empty() ? std::string("?") : name);
}

void computed_core(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& g, std::vector<std::string>& out) {
  out.push_back(left("_symmetry_cell_setting", 37) + "?");
  out.push_back(left("_symmetry_space_group_name_H-M", 37) + "'" + std::string(g.HM_Symbol.trimmed()) + "'");
  out.push_back(left("_symmetry_space_group_name_Hall", 37) + "'" + std::string(g.Hall_Symbol.trimmed()) + "'");
  out.emplace_back(" ");
  // A loop without rows is not CIF: a group without operators gets no loop.
  const int n_ops = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
  if (n_ops > 0) {
    out.emplace_back("loop_");
    out.emplace_back("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  }
  for (int k = 0; k < n_ops; ++k)
    out.push_back("'" + std::string(g.Op_Texts[static_cast<std::size_t>(k)].trimmed()) + "'");
  out.emplace_back(" ");
  const char* names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (std::size_t k = 0; k < 6; ++k) {
    const float v = k < 3 ? cell.Lengths[k] : cell.Angles[k - 3];
    const float s = k < 3 ? cell.Length_Std[k] : cell.Angle_Std[k - 3];
    // The blanks before the number are dropped, so that each cell value starts in column 38
    // whatever width value_text gives it.
    out.push_back(left(names[k], 37) + std::string(runtime::Trim_Right(runtime::Adjust_Left(detail::value_text(v, s)))));
  }
  // The volume keeps its fixed field of 14 after 31 columns: 308.1234 has 8 characters, so 6
  // blanks precede it and it too starts in column 38.
  out.push_back(left("_cell_volume", 31) + runtime::Format_Text("(f14.4)", {cell.Volume}));
}

// aniso without known is a real state: the atom is anisotropic but of a U type not handled here,
// and its values are written as "?" while it still gets a row in the second loop.
struct Adp {
  bool aniso = false;
  bool known = false;   // the six U values could be formed
  cell::Tensor6 u{}, s{};
};

Adp adp_of(const atoms::Atom_Site_Type& a, const cell::Cell_Type& cell) {
  Adp d;
  d.aniso = a.Thermal_Type == "aniso";
  if (!d.aniso) return d;
  if (a.U_Type == "beta") {
    // The deviations go through the same conversion as the values, so that both end on the scale
    // of U.
    d.u = cell::Change_Beta_To_U(a.U, cell);
    d.s = cell::Change_Beta_To_U(a.U_Sigma, cell);
    d.known = true;
  } else if (a.U_Type == "u_ij") {
    d.u = a.U;
    d.s = a.U_Sigma;
    d.known = true;
  }
  return d;
}

// The deviation of U_eq: Calc_Ueq's linear form on the absolute deviations.
float ueq_sigma(const cell::Tensor6& s, const cell::Cell_Type& cell) {
  // Calc_Ueq is linear in the six components, so calling it with a single component set to 1 gives
  // that component's coefficient. The deviation is the sum of |coefficient| times |deviation|:
  // with coefficients of 1/3 on the three diagonal terms and 0 elsewhere, deviations of 0.003 on
  // each give 0.003.
  double sum = 0.0;
  for (std::size_t k = 0; k < 6; ++k) {
    cell::Tensor6 e{};
    e[k] = 1.0f;
    sum += std::fabs(static_cast<double>(cell::Calc_Ueq(e, cell))) * std::fabs(static_cast<double>(s[k]));
  }
  return static_cast<float>(sum);
}

// The leading blank separates the value from the one before. A NaN or an infinity becomes "?"
// rather than nothing, so the row keeps its number of values and the loop stays whole.
std::string finite_text(double v, double s) {
  if (!std::isfinite(v) || !std::isfinite(s)) return " ?";
  return " " + std::string(runtime::Trim_Right(detail::value_text(static_cast<float>(v), static_cast<float>(s))));
}

void atom_loops(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& g,
                const atoms::Atom_Site_List_Type& atoms, bool relative, std::vector<std::string>& out) {
  out.emplace_back("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  out.emplace_back(" ");
  // A loop without rows is not CIF: an empty list gets the heading alone.
  const int n = atoms::atom_count(atoms);
  if (n == 0) return;
  for (const char* h : {"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
                        "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
                        "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"})
    out.emplace_back(h);

  // Site occupancies q = occupancy M / m.
  std::vector<double> q(static_cast<std::size_t>(n)), sq(q.size());
  const double big_m = g.Multiplicity > 0 ? g.Multiplicity : 1;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    int m = a.Mult;
    // The position is counted only when the atom carries no multiplicity of its own.
    if (m < 1) m = symmetry::Count_Position_Multiplicity(a.X, g);
    // With M = 8, m = 4 and a stored occupancy of 0.5 the site occupancy is 0.5 * 8 / 4 = 1.
    // Without a usable multiplicity on either side the factor is 1 and the occupancy is written as
    // stored.
    const double f = m >= 1 && g.Multiplicity > 0 ? big_m / m : 1.0;
    q[static_cast<std::size_t>(i)] = a.Occ * f;
    sq[static_cast<std::size_t>(i)] = a.Occ_Sigma * f;
  }
  if (relative) {
    // The divisor is copied out before the loop below, since that loop changes q[0] itself.
    double r = q[0];
    if (n >= 2) {
      const auto& a1 = atoms.Atoms[0].X;
      const auto& a2 = atoms.Atoms[1].X;
      // The coordinates are compared as they stand, without lattice translations or symmetry: x =
      // 0 and x = 1 count as two sites. Site occupancies 0.5 and 0.3 on one site give r = 0.8,
      // hence 0.625 and 0.375.
      if (std::fabs(a1[0] - a2[0]) + std::fabs(a1[1] - a2[1]) + std::fabs(a1[2] - a2[2]) < 0.001f) r += q[1];
    }
    // A zero or non-finite reference leaves the occupancies undivided.
    if (std::fabs(r) > 0.0 && std::isfinite(r))
      for (std::size_t i = 0; i < q.size(); ++i) {
        q[i] /= r;
        sq[i] /= r;
      }
  }

  bool any_aniso = false;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    // The values of a row must follow the order of the eight tags above: label, x, y, z, U,
    // occupancy, ADP type, symbol. A tag added there needs its value here for every atom.
    std::string row = " " + cif_value(a.Label.view());
    for (std::size_t k = 0; k < 3; ++k) row += finite_text(a.X[k], a.X_Sigma[k]);
    const Adp d = adp_of(a, cell);
    std::string type;
    if (d.aniso) {
      any_aniso = true;
      row += d.known ? finite_text(cell::Calc_Ueq(d.u, cell), ueq_sigma(d.s, cell)) : " ?";
      type = "Uani";
    } else if (a.Thermal_Type == "isotr") {
      row += finite_text(static_cast<double>(a.Biso) / Eight_Pi2, static_cast<double>(a.Biso_Sigma) / Eight_Pi2);
      type = "Uiso";
    } else {
      row += " ?";
      type = ".";
    }
    row += finite_text(q[static_cast<std::size_t>(i)], sq[static_cast<std::size_t>(i)]);
    row += " " + type + " " + cif_value(a.Species.view());
    out.push_back(row);
  }
  // The second loop would have no rows without an anisotropic atom, so its heading is not written
  // either.
  if (!any_aniso) return;
  for (const char* h : {" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
                        "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
                        "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ",
                        "    _atom_site_aniso_type_symbol"})
    out.emplace_back(h);
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const Adp d = adp_of(a, cell);
    if (!d.aniso) continue;
    std::string row = " " + cif_value(a.Label.view());
    // The six components are stored in the order 11, 22, 33, 12, 13, 23, which is that of the tags
    // above.
    for (std::size_t k = 0; k < 6; ++k) row += d.known ? finite_text(d.u[k], d.s[k]) : " ?";
    row += "  " + cif_value(a.Species.view());
    out.push_back(row);
  }
}

void trailer(std::vector<std::string>& out) {
  for (std::string_view t : detail::cif_trailer_lines()) out.emplace_back(t);
}

}  // namespace

bool Write_CIF_Submission_Form(std::string_view file, int form, std::string_view title, const cell::Cell_Type& cell,
                               const symmetry::SpaceGroup_Type& group, const atoms::Atom_Site_List_Type& atoms,
                               bool relative_to_first) {
  // Checked before the shift below, which needs a form from 0 to 2.
  if (form < 0 || form > 2) {
    lib::Set_Error(Structure_Files_Error_State, "Write_CIF_Submission_Form: " +
                                                    std::string(runtime::Trim_Right(file)) + ": form code " +
                                                    int_text(form) + " is not 0, 1 or 2");
    return false;
  }
  // Forms 0, 1 and 2 give the bits 1, 2 and 4, which are Form_0, Form_1 and Form_2 of the table.
  const unsigned bit = 1u << form;
  std::vector<std::string> out;
  const std::string rule = "#" + std::string(77, '=');
  for (const detail::Cif_Template_Row& r : detail::cif_submission_rows()) {
    if (!(r.forms & bit)) continue;
    switch (r.kind) {
      case detail::Cif_Line::Text: out.emplace_back(r.text); break;
      case detail::Cif_Line::Blank: out.emplace_back(" "); break;
      case detail::Cif_Line::Rule: out.push_back(rule); break;
      // One more "=" makes the 78 of the long rule.
      case detail::Cif_Line::Long_Rule: out.push_back(rule + "="); break;
      case detail::Cif_Line::Q37: out.push_back(left(r.text, 37) + "?"); break;
      case detail::Cif_Line::Q34: out.push_back(left(r.text, 34) + "?"); break;
      case detail::Cif_Line::N: out.push_back(left(r.text, 37) + "?   # Not in version 2.0.1"); break;
      case detail::Cif_Line::Nb: out.push_back(left(r.text, 37) + "?  # Not in version 2.0.1"); break;
      case detail::Cif_Line::T:
        out.emplace_back(r.text);
        out.emplace_back("; ?");
        out.emplace_back(";");
        break;
      case detail::Cif_Line::Data_Block: out.push_back(block_line(title)); break;
      case detail::Cif_Line::Core: computed_core(cell, group, out); break;
      case detail::Cif_Line::Atoms: atom_loops(cell, group, atoms, relative_to_first, out); break;
    }
  }
  // The bare structure block (form 2) ends without the character-set lines.
  if (form != 2) trailer(out);
  return detail::write_file_lines("Write_CIF_Submission_Form", file, out);
}

// Block 0 stands for no identifier yet and leaves a "?" to be filled in; the loop lines and the
// character-set lines are the same for any block.
bool Write_CIF_Powder_Profile(std::string_view file, int block_id) {
  std::vector<std::string> out = {"data_profile", " "};
  if (block_id == 0)
    out.emplace_back("_pd_block_id      ?");
  else
    out.push_back(left("_pd_block_id", 19) + runtime::Format_Text("(i3)", {block_id}));
  out.emplace_back(" ");
  for (std::string_view t : detail::cif_profile_loop_lines()) out.emplace_back(t);
  out.emplace_back(" ");
  trailer(out);
  return detail::write_file_lines("Write_CIF_Powder_Profile", file, out);
}

}  // namespace qv::structure_files
