// The magnetic CIF of a phase described by a magnetic space group: the
// header and citation template, the group, the cell, the magnetic
// operations and centrings with their time inversions, the atom sites, the
// anisotropic displacements and the moments along the cell axes.
#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/cif_common.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_exports {
namespace {

using namespace cif;

// The index counts from 0. A Phase of zero or below gives -1, and so does an index outside the
// operator list.
std::string sign_of(const magnetic::Magnetic_Space_Group_Type& g, int i) {
  const bool plus = i >= 0 && i < static_cast<int>(g.Magnetic_Operators.size()) &&
                    g.Magnetic_Operators[static_cast<std::size_t>(i)].Phase > 0.0f;
  return plus ? "+1" : "-1";
}

std::string op_text(const magnetic::Magnetic_Space_Group_Type& g, int i) {
  return i >= 0 && i < static_cast<int>(g.Operator_Text.size())
             ? std::string(g.Operator_Text[static_cast<std::size_t>(i)].trimmed())
             : std::string();
}

// Gives x, y and z as texts with their uncertainties. With Jbt -6 the position is the stored one
// plus the shifts of the symmetry modes; otherwise the stored value is used, with a sigma when its
// parameter number is not 0.
std::array<std::string, 3> positions(int atom, int p) {
  const auto& a = tables::Atom_Tables(atom);
  std::array<std::string, 3> t;
  if (tables::Phase_Tables(p).Jbt == -6) {
    std::array<double, 3> x{}, var{};
    for (std::size_t c = 0; c < 3; ++c) x[c] = a.Value[c + 1];
    for (int i = 1; i <= tables::Vector_Count(p); ++i) {
      const auto& v = tables::Mode_Tables.Polarisation_Vectors(i, p);
      // Both labels are padded to 6 characters, so a difference in trailing blanks does not hide a
      // match.
      if (Pad(v.Atm.view(), 6) != Pad(a.Label.view(), 6)) continue;
      const float amp = tables::Mode_Amplitude(p, v.Nm);
      const int m = tables::Mode_Amplitude_Number(p, v.Nm);
      for (std::size_t c = 0; c < 3; ++c) {
        // Each matching vector adds coefficient times component times amplitude: 0.5 × 0.2 × 0.1
        // moves the coordinate by 0.01.
        x[c] += static_cast<double>(v.Coeff) * v.V[c] * amp;
        if (m != 0) {
          // The contributions add as squares, without correlation terms: sigmas of 0.003 and 0.004
          // combine to 0.005. An amplitude with number 0 is not refined and adds none.
          const double d = static_cast<double>(v.Coeff) * v.V[c] * Svalx(m);
          var[c] += d * d;
        }
      }
    }
    for (std::size_t c = 0; c < 3; ++c) t[c] = VS(static_cast<float>(x[c]), static_cast<float>(std::sqrt(var[c])));
  } else {
    for (std::size_t c = 0; c < 3; ++c) {
      const int m = a.Number[c + 1];
      t[c] = VS(a.Value[c + 1], m != 0 ? Svalx(m) : 0.0f);
    }
  }
  return t;
}

}  // namespace

// The phase is checked before the file is opened, so a refused call leaves a file of that name
// untouched. The range tests come first in the condition because the group lookup indexes with k.
void Write_Phase_MCIF(const std::string& name, int k, int pattern) {
  if (k < 1 || k > tables::Max_Phases || !tables::Phase_Magnetic_Groups[static_cast<std::size_t>(k)]) {
    run_services::Write_Message(" => The magnetic CIF " + std::string(runtime::Trim_Right(name)) +
                                " is not written: phase " + std::to_string(k) + " has no magnetic space group");
    return;
  }
  const auto& g = *tables::Phase_Magnetic_Groups[static_cast<std::size_t>(k)];
  const int n = Pattern_Of(pattern);
  const auto& ph = tables::Phase_Tables(k);
  Output_File f;
  f.open(name);
  const std::string hashes(78, '#'), rule = "#" + std::string(77, '=');
  for (std::string_view t : {std::string_view(hashes),
                             std::string_view("###      Quorvane-generated mCIF output file  (version: March 2017)        ###"),
                             std::string_view(hashes), std::string_view(" "),
                             std::string_view("# Please notify any error or suggestion to: ")})
    f.rec(t);
  f.rec("#           " + Cif_Settings.Contact);
  for (std::string_view t : {"# Improvements will be progressively added as needed.", " "}) f.rec(t);
  f.rec(rule);
  f.rec(" data_global");
  f.rec(rule);
  f.rec(" ");
  f.rec(Block_Name(k, false));
  // These template records hold no results: in CIF a question mark means an unknown value, and
  // each pair of semicolon lines opens and closes an empty text field.
  for (std::string_view t :
       {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
        "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?", "loop_",
        "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
        "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?", "_magn_diffrn_temperature  ?",
        "_exptl_crystal_magnetic_properties_details", ";", ";", "_active_magnetic_irreps_details", ";", ";", " ",
        "_magnetic_space_group_standard_setting  'no'"})
    f.rec(t);

  f.rec("_parent_space_group_name_H-M  \"" + Trim(text::Remove_Blanks(g.Parent_Symbol.view())) + "\"");
  f.rec("_parent_space_group.IT_number  " + Num("(I3)", g.Parent_Number));
  f.rec("_space_group.magn_number_BNS " + std::string(g.BNS_Number.trimmed()));
  // The name goes out without quotes, and in CIF a blank ends an unquoted value, so the blanks
  // inside the symbol have to go.
  f.rec("_space_group.magn_name_BNS   " + Trim(text::Remove_Blanks(g.BNS_Symbol.view())));
  f.rec("_magnetic_space_group.transform_from_parent_Pp_abc  '" + std::string(g.Transform_From_Parent.trimmed()) + "'");
  f.rec("_magnetic_space_group.transform_to_standard_Pp_abc  '" + std::string(g.Transform_To_Standard.trimmed()) + "'");
  for (std::string_view t : {"_space_group.magn_number_OG  ?", "_space_group.magn_name_OG    ?", "", ""}) f.rec(t);

  auto& stored = tables::Cycle_Cell_Tables.Stored_Cell(k, n);
  auto cell_text = [&](int c) {
    // The six cell constants hold parameter numbers 6 to 11 of the phase: c = 2, the third length,
    // looks up number 8. A number of 0 falls back on the stored value without a sigma.
    return Refined(stored[static_cast<std::size_t>(c)], tables::Phase_Parameters.Number(k, 6 + c, n));
  };
  std::array<std::string, 6> t;
  for (int c = 0; c < 6; ++c) t[static_cast<std::size_t>(c)] = cell_text(c);
  // The text of a is reused for b, so the value and its uncertainty agree to the last digit.
  if (Hexagonal_Laue(k)) {
    t[1] = t[0];
    for (std::size_t c = 3; c < 6; ++c) t[c] = VS(stored[c], 0.0f);
  }
  const char* names[] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                         "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (std::size_t c = 0; c < 6; ++c) f.rec(names[c] + t[c]);
  f.rec("");
  f.rec("");

  const int m = std::min<int>(g.Multiplicity, static_cast<int>(g.Operator_Text.size()));
  // Operators up to N form the operation loop, twice the reduced count when the centre code is 2.
  // With 4 reduced operators, code 2 and multiplicity 16, the first 8 are listed here and 9 to 16
  // are searched for centrings.
  const int N = std::min(m, g.Reduced_Count * (g.Centre_Code == 2 ? 2 : 1));
  f.rec("loop_");
  f.rec("    _space_group_symop_magn_operation.id");
  f.rec("    _space_group_symop_magn_operation.xyz");
  for (int i = 1; i <= N; ++i) f.rec(Num("(I4)", i) + "  " + op_text(g, i - 1) + "," + sign_of(g, i - 1));
  if (g.Centring_Count >= 2 || g.Anticentring_Count >= 1) {
    for (std::string_view r : {"", "loop_", "    _space_group_symop_magn_centering.id",
                               "    _space_group_symop_magn_centering.xyz"})
      f.rec(r);
    // The list of centrings starts with the identity, which lies outside the range searched below,
    // so it is written by hand with the time sign +1.
    f.rec(Num("(I4)", 1) + "  " + op_text(g, 0) + ",+1");
    int counter = 1;
    const math3d::Matrix3<int> identity = math3d::Matrix3<int>::from_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    for (int j = N + 1; j <= std::min<int>(m, static_cast<int>(g.Operators.size())); ++j) {
      // An identity rotation marks a pure translation. The other operators in this range combine a
      // centring with a rotation already listed, so writing them would repeat symmetry. The sign
      // from sign_of tells centrings from anticentrings.
      if (!math::Equal_Int_Matrices(g.Operators[static_cast<std::size_t>(j - 1)].Rotation.view(), identity.view(), 3))
        continue;
      ++counter;
      f.rec(Num("(I4)", counter) + "  " + op_text(g, j - 1) + "," + sign_of(g, j - 1));
    }
  }

  const int off = Atom_Offset(k), nat = Atom_Count(k);
  if (nat > 0) {
    for (std::string_view r : {"", "loop_", "    _atom_site_label", "    _atom_site_type_symbol", "    _atom_site_fract_x",
                               "    _atom_site_fract_y", "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv",
                               "    _atom_site_occupancy", "    _atom_site_adp_type"})
      f.rec(r);
    for (int j = off + 1; j <= off + nat; ++j) {
      Row row(tables::Atom_Tables(j).Label.view());
      row.add(Type_Symbol(j, k, true));
      for (const auto& c : positions(j, k)) row.add(c);
      std::string adp, u;
      Displacement(j, k, adp, u);
      row.add(u);
      float occ = 0, socc = 0;
      Site_Occupancy(j, k, occ, socc);
      // Removes rounding noise from full sites: 0.9995 is written as 1, while 0.998 stays as it
      // is. The sigma is kept.
      if (std::fabs(occ - 1.0f) <= 0.001f) occ = 1.0f;
      row.add(VS(occ, socc));
      row.add(adp);
      f.rec(row.s);
    }
  }
  if (Has_Aniso_Rows(k)) {
    for (std::string_view r : {" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
                               "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
                               "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ",
                               "    _atom_site_aniso_type_symbol"})
      f.rec(r);
    for (int j = off + 1; j <= off + nat; ++j) {
      const int nt = tables::Atom_Tables(j).N_t;
      // This is the same test that Has_Aniso_Rows describes, so the loop header above is followed
      // by at least one row.
      if (nt != 2 && nt != 3) continue;
      Row row(tables::Atom_Tables(j).Label.view());
      std::string u[6];
      Aniso_Texts(j, k, u);
      for (const auto& s : u) row.add(s);
      f.rec(row.s + "  " + Type_Symbol(j, k, true));
    }
  }
  // Counted beforehand because a CIF loop needs at least one row; without magnetic atoms the
  // header is left out as well.
  int magnetic_atoms = 0;
  for (int j = off + 1; j <= off + nat; ++j)
    magnetic_atoms += tables::Atom_Tables(j).N_t == 1 || tables::Atom_Tables(j).N_t == 3 ? 1 : 0;
  if (magnetic_atoms > 0) {
    for (std::string_view r : {" ", "", "loop_", "    _atom_site_moment.label", "    _atom_site_moment.crystalaxis_x",
                               "    _atom_site_moment.crystalaxis_y", "    _atom_site_moment.crystalaxis_z"})
      f.rec(r);
    int mag = 0;
    for (int j = off + 1; j <= off + nat; ++j) {
      const auto& a = tables::Atom_Tables(j);
      if (a.N_t != 1 && a.N_t != 3) continue;
      // The moment table is indexed by the rank among the magnetic atoms, not by atom number: for
      // atoms with N_t 0, 1 and 3, the second reads entry 1 and the third entry 2.
      ++mag;
      Row row(a.Label.view());
      // With Jbt 10 the refined components 6 to 8 are the moments to write and carry their own
      // sigmas; other phases take them from the moment table, where a sigma of 0.0001 or less is
      // written as none.
      if (ph.Jbt == 10) {
        for (std::size_t c = 6; c <= 8; ++c) row.add(VS(a.Value[c], a.Number[c] != 0 ? Svalx(a.Number[c]) : 0.0f));
      } else {
        const auto& e = tables::Magnetic_Moment_Table(k, mag);
        for (std::size_t c = 0; c < 3; ++c) row.add(VS(e.Moment[c], e.Sigma[c] > 1.0e-4f ? e.Sigma[c] : 0.0f));
      }
      f.rec(row.s);
    }
  }
  f.rec("");
  f.close();
}

}  // namespace qv::structure_exports
