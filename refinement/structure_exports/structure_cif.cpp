// The structure CIF: the submission template of the global block, one block
// per phase with its chemical, crystal, experimental and refinement items,
// atom types, symmetry, cell, atom sites and geometry placeholders, and the
// character-set trailer.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/structure_exports/cif_common.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::structure_exports {
namespace {

using namespace cif;

// Both rules are 78 characters wide, here one "#" and 77 "=". The leading "#" makes the record a
// CIF comment, so a rule can stand between any two items without being read as a value.
const std::string Eq_Rule = "#" + std::string(77, '=');
const std::string Hash_Rule(78, '#');
// Forty-two blanks put the "#" of a continuation comment in column 43. That is where the first
// comment of such an item starts: a name padded to 34 columns, the "?", then seven blanks.
const std::string B42(42, ' ');

// Holds only a reference to the output file, so the file must outlive the writer, and the caller
// opens and closes it. Records appear in the file strictly in call order.
struct Writer {
  Output_File& f;
  void r(std::string_view t) { f.rec(t); }
  void rs(std::initializer_list<std::string_view> ts) {
    for (auto t : ts) f.rec(t);
  }
  // One width serves all names of a call, so items whose values stand in another column need a
  // call of their own.
  void ph(std::initializer_list<std::string_view> names, int w) {
    for (auto n : names) f.rec(Placeholder(n, w));
  }
  // Writes an empty CIF text field. A semicolon opens or closes such a field only as the first
  // character of a line, so neither record may be indented. Without the closing ";" the following
  // items would be read as text.
  void tf(std::string_view name) { rs({name, "; ?", ";"}); }
};

// Written once per file, ahead of the phase blocks. Apart from the dictionary address, the contact
// and the title, everything here is fixed text with "?" where the user has to supply a value.
void global_block(Writer& w, int n) {
  w.rs({Hash_Rule, "###      Quorvane-generated CIF output file  (version: December 2016)      ###",
        "###      Template of CIF submission form for structure report              ###", Hash_Rule, " "});
  w.rs({"# This file has been generated using Quorvane.2k taking one example of ",
        "# structure report provided by Acta Cryst. It is given as a 'template' with ",
        "# filled structural items. Many other items are left unfilled and it is the  ",
        "# responsibility of the user to properly fill or suppress them. In principle ",
        "# all question marks '?' should be replaced by the appropriate text or ",
        "# numerical value depending on the kind of CIF item. "});
  w.r("# See the document: cif_core.dic (URL: " + Cif_Settings.Dictionary_Address + ") for details. ");
  w.rs({" ", "# Please notify any error or suggestion to: "});
  w.r("#           " + Cif_Settings.Contact);
  w.rs({"# Improvements will be progressively added as needed.", " "});
  w.rs({Eq_Rule, " data_global", Eq_Rule, " ", "# PROCESSING SUMMARY (IUCr Office Use Only)", " "});
  w.ph({"_journal_data_validation_number"}, 37);
  w.r(" ");
  w.ph({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
        "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
        "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name", "_journal_coeditor_code"},
       37);
  w.tf("_journal_coeditor_notes");
  w.ph({"_journal_techeditor_code"}, 37);
  w.tf("_journal_techeditor_notes");
  w.ph({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
        "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
        "_journal_suppl_publ_pages"},
       37);
  w.rs({" ", Eq_Rule, " ", "# 1. SUBMISSION DETAILS", " "});
  w.rs({"_publ_contact_author_name            ?  # Name of author for correspondence",
        "_publ_contact_author_address            # Address of author for correspondence", "; ?", ";"});
  w.ph({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"}, 37);
  w.r(" ");
  w.tf("_publ_contact_letter");
  w.r(" ");
  w.ph({"_publ_requested_journal", "_publ_requested_coeditor_name"}, 37);
  w.rs({"_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO", " ", " "});
  // This loop declares the items that are not in the standard dictionary. The quoted names must
  // stay identical to those agreement_records writes in the phase blocks, and each row must give
  // three values: name, explanation and the "no". The explanations contain blanks, so they need
  // their quotes.
  w.rs({"# Definition of non standard CIF items (Reliability indices used in QUORVANE) ", " ", "loop_ ",
        "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info", "_publ_manuscript_incl_extra_defn",
        "#      Name                               Explanation                 Standard?",
        "#     ------                              -----------                 ---------",
        " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
        " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
        " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
        " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
        " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no"});
  w.rs({Eq_Rule, " ", "# 3. TITLE AND AUTHOR LIST", " ", "_publ_section_title"});
  // The title is copied into a string of its own because the views taken below point into it.
  const std::string title(tables::Control_File_Head.Title.view());
  // The title is printed whole only for a job of at most one pattern whose title does not begin
  // with "COMM". Otherwise its first four characters are cut: "COMM Y2O3 at 300 K" gives ' Y2O3 at
  // 300 K', with the blank after the keyword kept. With several patterns the cut is made whatever
  // those four characters are.
  const bool whole = tables::Run_Dimensions.NPATT <= 1 && title.compare(0, 4, "COMM") != 0;
  w.r("; '" + std::string(runtime::Trim_Right(whole ? std::string_view(title) : std::string_view(title).substr(4))) +
      "'");
  w.r(";");
  (void)n;
  w.rs({"_publ_section_title_footnote", ";", ";", " ",
        "# The loop structure below should contain the names and addresses of all ",
        "# authors, in the required order of publication. Repeat as necessary.", " "});
  w.rs({"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
        "?                                   #<--'Last name, first name' ", "; ?", ";", "; ?", ";"});
  w.rs({" ", Eq_Rule, " ", "# 4. TEXT", " ", "_publ_section_synopsis", ";  ?", ";", "_publ_section_abstract", "; ?",
        ";          "});
  w.tf("_publ_section_comment");
  w.rs({"_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
        std::string(30, ' ') + "# should be given here. ", "; ?", ";"});
  for (auto t : {"_publ_section_exptl_refinement", "_publ_section_references", "_publ_section_figure_captions",
                 "_publ_section_acknowledgements"})
    w.tf(t);
  w.rs({" ", Eq_Rule, " ", Eq_Rule, "# If more than one structure is reported, the remaining sections should be ",
        "# completed per structure. For each data set, replace the '?' in the",
        "# data_? line below by a unique identifier."});
}

// ---- The sections of the crystal structure ----

void atom_type_loop(Writer& w, int p, int n, std::array<bool, tables::Max_Scattering_Entries + 1>& listed) {
  // Jtyp 0, 2 and 4 get the Cromer-Mann columns, any other value a scattering length. These are
  // the same values that radiation() takes as X-rays (0 and 2) and electrons (4), so a new type
  // has to be entered in both places.
  const int jtyp = tables::Phase_Pattern_Tables(p, n).Jtyp;
  const bool xray = jtyp == 0 || jtyp == 2 || jtyp == 4;
  // The atoms of all phases share one table numbered from 1. An offset of 5 and a count of 3 mean
  // atoms 6, 7 and 8.
  const int off = Atom_Offset(p), nat = Atom_Count(p);
  std::vector<int> species;
  for (int j = off + 1; j <= off + nat; ++j) {
    const int u = tables::Scattering_Tables.Atom_Species(j, n);
    // Keeps each species once, in the order the atoms first use it: species 3, 1, 3, 2 give the
    // rows 3, 1, 2. The range test comes first because u indexes `listed`, which has
    // Max_Scattering_Entries + 1 slots so that species numbers can be used directly; slot 0 stays
    // unused.
    if (u >= 1 && u <= tables::Max_Scattering_Entries && !listed[static_cast<std::size_t>(u)]) {
      listed[static_cast<std::size_t>(u)] = true;
      species.push_back(u);
    }
  }
  if (species.empty()) return;  // a loop without rows breaks the grammar
  w.rs({"loop_", "    _atom_type_symbol               "});
  // The header order fixes the meaning of the values below. The X-ray header has 13 columns
  // (symbol, eight a and b terms, c, two dispersion terms, source) and the neutron header has 3; a
  // column added here needs a value in every row.
  if (xray) {
    for (auto c : {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4"}) w.r("    _atom_type_scat_Cromer_Mann_" + std::string(c) + " ");
    w.rs({"    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
          "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
  } else {
    w.rs({"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
  }
  for (int u : species) {
    const auto& s = tables::Scattering_Tables(u, n);
    // Padding and then cutting gives exactly four characters, so the number columns line up for
    // short and long names alike.
    const std::string sym = Pad(s.Name.view(), 4).substr(0, 4);
    if (xray) {
      // Coeff is used from index 1, in the order a1, b1 to a4, b4, and then c at index 9. The row
      // is spread over three records, which CIF allows because a loop is read by counting values,
      // not lines: 1 + 6 + 5 + 1 makes the 13 columns.
      const auto& c = s.Coeff;
      w.r(sym + runtime::Format_Text("(6F10.5)", {c[1], c[2], c[3], c[4], c[5], c[6]}));
      w.r("    " + runtime::Format_Text("(5F10.5)", {c[7], c[8], c[9], s.Real1, s.Real2}));
      // The source is a single unquoted value. Its underscores stand in for blanks, which would
      // split it into several values and shift every later row.
      w.r(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    } else {
      // Real1 has two roles: here it is the scattering length, while in the X-ray branch it is the
      // real dispersion term.
      w.r(sym + Num("(F10.5)", s.Real1) + Pad(" V.F._Sears_Neutron_News_3_26_(1992)", 36));
    }
  }
}

void space_group_items(Writer& w, int p) {
  const auto& g = tables::Phase_Tables(p).Space_Group;
  // The setting goes out without quotes and therefore has to be a single word. The two space-group
  // symbols below are quoted because they may contain blanks.
  w.r(Pad("_symmetry_cell_setting", 38) + std::string(g.Crystal_System.trimmed()));
  w.r("_symmetry_space_group_name_H-M       '" + std::string(g.HM_Symbol.trimmed()) + "'");
  w.r("_symmetry_space_group_name_Hall      '" + std::string(g.Hall_Symbol.trimmed()) + "'");
  w.rs({" ", "loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'"});
  // The multiplicity can exceed the number of stored operator texts, so the smaller of the two
  // limits the loop and keeps the index inside Op_Texts. A multiplicity of 8 with enough slots
  // writes the entries 0 to 7.
  const int m = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
  for (int i = 0; i < m; ++i) w.r("'" + std::string(g.Op_Texts[static_cast<std::size_t>(i)].trimmed()) + "'");
  w.r(" ");
}

void cell_items(Writer& w, int p, int n) {
  // The six stored values are a, b, c, alpha, beta and gamma, at indices 0 to 5 and in the order
  // of `names` below.
  auto& stored = tables::Cycle_Cell_Tables.Stored_Cell(p, n);
  // A calculated pattern has nothing refined, so its cell is passed on with parameter number 0
  // even where the tables still hold a number.
  const bool refined = !tables::Calculated_Pattern(tables::Pattern_Tables(n).Job);
  auto text = [&](int k) {
    // The cell parameters of a phase occupy the numbers 6 to 11 of its parameter table, in the
    // order of the stored cell. For c, k = 2 and the parameter is 8.
    const int m = tables::Phase_Parameters.Number(p, 6 + k, n);
    return Refined(stored[static_cast<std::size_t>(k)], refined ? m : 0, true);
  };
  std::array<std::string, 6> t;
  // In a hexagonal Laue class b repeats the finished text of a, so both lengths show the same
  // digits and the same uncertainty. The angles are fixed by symmetry and are written with an
  // uncertainty of zero.
  if (Hexagonal_Laue(p)) {
    t[0] = text(0);
    t[1] = t[0];
    t[2] = text(2);
    for (int k = 3; k < 6; ++k) t[static_cast<std::size_t>(k)] = VS(stored[static_cast<std::size_t>(k)], 0.0f, true);
  } else {
    for (int k = 0; k < 6; ++k) t[static_cast<std::size_t>(k)] = text(k);
  }
  const char* names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (std::size_t k = 0; k < 6; ++k) w.r(Pad(names[k], 37) + t[k]);
  const auto& v = tables::Cycle_Cell_Tables.Volume_Record(p, n);
  // The second entry of the volume record is a variance, hence the square root: 0.04 gives an
  // uncertainty of 0.2. Raising a negative value to zero first keeps a rounding error such as
  // -1e-6 from turning the result into NaN.
  w.r(Pad("_cell_volume", 37) + VS(v[0], std::sqrt(std::max(0.0f, v[1])), true));
  w.ph({"_cell_formula_units_Z", "_cell_measurement_temperature"}, 37);
}

// Gives x, y and z of one atom as texts with their uncertainties. In the ordinary case each
// coordinate has its own parameter number, and 0 means it was not refined. In a phase with |Jbt| =
// 6 the coordinates follow from mode amplitudes, so their uncertainties have to be derived from
// those.
std::array<std::string, 3> coordinate_texts(int atom, int p) {
  const auto& a = tables::Atom_Tables(atom);
  std::array<std::string, 3> t;
  if (std::abs(tables::Phase_Tables(p).Jbt) == 6) {
    // Variances are summed in double because the squares of small uncertainties are tiny. An atom
    // that no refined mode touches keeps zeros here and is written with zero uncertainty.
    std::array<double, 3> var{};
    for (int i = 1; i <= tables::Vector_Count(p); ++i) {
      const auto& v = tables::Mode_Tables.Polarisation_Vectors(i, p);
      // A polarisation vector belongs to an atom by label, not by index. Trailing blanks are cut
      // on both sides, since fixed-length texts of different lengths would otherwise never match.
      if (runtime::Trim_Right(v.Atm.view()) != runtime::Trim_Right(a.Label.view())) continue;
      const int m = tables::Mode_Amplitude_Number(p, v.Nm);
      // An amplitude without a parameter number was not refined and adds no uncertainty.
      if (m == 0) continue;
      for (std::size_t c = 0; c < 3; ++c) {
        // The shift of a coordinate is linear in the amplitude, so its uncertainty is the vector
        // component times the coefficient times the uncertainty of the amplitude. Contributions
        // are added as squares, without covariances: modes giving 0.003 and 0.004 result in 0.005.
        const double d = static_cast<double>(v.V[c]) * v.Coeff * Svalx(m);
        var[c] += d * d;
      }
    }
    for (std::size_t c = 0; c < 3; ++c) t[c] = VS(a.Value[c + 1], static_cast<float>(std::sqrt(var[c])));
  } else {
    for (std::size_t c = 0; c < 3; ++c) {
      // Value and Number of an atom hold x, y and z at indices 1 to 3, while the result is counted
      // from 0.
      const int m = a.Number[c + 1];
      t[c] = VS(a.Value[c + 1], m != 0 ? Svalx(m) : 0.0f);
    }
  }
  return t;
}

void atom_site_loop(Writer& w, int p) {
  const int off = Atom_Offset(p), nat = Atom_Count(p);
  if (nat == 0) return;  // a loop without rows breaks the grammar
  // Eight columns, matched by the row built below: label, three coordinates, U, occupancy,
  // displacement type and type symbol.
  w.rs({"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y", "    _atom_site_fract_z",
        "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy", "    _atom_site_adp_type",
        "    _atom_site_type_symbol"});
  for (int j = off + 1; j <= off + nat; ++j) {
    Row row(tables::Atom_Tables(j).Label.view());
    for (const auto& c : coordinate_texts(j, p)) row.add(c);
    std::string adp, u;
    // One call yields both the displacement type and U, but the two columns are not neighbours. U
    // is added at once, and the type waits until the occupancy is in the row.
    Displacement(j, p, adp, u);
    row.add(u);
    float occ = 0, socc = 0;
    Site_Occupancy(j, p, occ, socc);
    row.add(VS(occ, socc));
    w.r(row.s + " " + adp + " " + Type_Symbol(j, p, false));
  }
}

void aniso_loop(Writer& w, int p) {
  // The header goes out before any atom is examined, so this test must agree with the N_t test in
  // the loop. If it answered yes for a phase without such atoms, the loop would have no rows.
  if (!Has_Aniso_Rows(p)) return;
  w.rs({" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
        "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
        "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
  const int off = Atom_Offset(p);
  for (int j = off + 1; j <= off + Atom_Count(p); ++j) {
    // Only atoms with N_t 2 or 3 have a row here. The others appear in the atom site loop alone,
    // which lists every atom of the phase.
    const int nt = tables::Atom_Tables(j).N_t;
    if (nt != 2 && nt != 3) continue;
    Row row(tables::Atom_Tables(j).Label.view());
    std::string u[6];
    // The six texts have to come in the header's order, 11, 22, 33, 12, 13, 23, because they are
    // added to the row as they stand.
    Aniso_Texts(j, p, u);
    for (const auto& t : u) row.add(t);
    w.r(row.s + "  " + Type_Symbol(j, p, false));
  }
}

// ---- The pattern items ----

enum class Radiation { Synchrotron, Xray, Electrons, Tof_Neutrons, Cw_Neutrons };

// Neutrons are what remains after the X-ray and electron types are sorted out. Jtyp 2 with Ilo 3
// is a synchrotron and with any other Ilo a laboratory X-ray source; Jtyp 1 with Uni 1 is time of
// flight and with any other Uni constant wavelength.
Radiation radiation(int p, int n) {
  const int jtyp = tables::Phase_Pattern_Tables(p, n).Jtyp;
  const auto& P = tables::Pattern_Tables(n);
  if (jtyp == 0 || jtyp == 2) return P.Ilo == 3 ? Radiation::Synchrotron : Radiation::Xray;
  if (jtyp == 4) return Radiation::Electrons;
  return P.Uni == 1 ? Radiation::Tof_Neutrons : Radiation::Cw_Neutrons;
}

void radiation_records(Writer& w, int p, int n) {
  // The wavelength record is built once for all sources but written only for synchrotron, electron
  // and constant-wavelength data. The laboratory X-ray and time-of-flight cases leave it out.
  const std::string wl = "_diffrn_radiation_wavelength      " + Num("(F12.5)", tables::Pattern_Tables(n).Lambda1);
  switch (radiation(p, n)) {
    case Radiation::Synchrotron:
      // The quote the template opened before "?" was never closed.
      w.rs({"_diffrn_source          'Synchrotron' ",
            "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ", wl});
      break;
    case Radiation::Xray:
      w.rs({"_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
            "_diffrn_radiation_type     'X-ray' ",
            "_diffrn_source_target       ? # Put here the chemical symbol of the anode"});
      break;
    case Radiation::Electrons:
      w.rs({"_diffrn_source                   'Electron Microscope' ", "_diffrn_radiation_type           'Electrons' ",
            wl, "_diffrn_source_type  ?  # Put here the type of electron microscope and site"});
      break;
    case Radiation::Tof_Neutrons:
      w.rs({"_diffrn_source           'spallation source'", "_diffrn_source_target     ?  # Put here the type of target ",
            "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
            "_diffrn_source_type       ?  # Put here the diffractometer and site "});
      break;
    case Radiation::Cw_Neutrons:
      w.rs({"_diffrn_source           'nuclear reactor' ",
            "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ", wl,
            "_diffrn_source_type      ?  # Put here the diffractometer and site"});
      break;
  }
}

// A fixed-width edit right-aligns its number. Trimming moves it to the left edge, so 1501 under
// (I6) becomes "1501" instead of "  1501".
std::string left(std::string_view fmt, runtime::Out_Item v) { return Trim(Num(fmt, v)); }

void measured_pattern(Writer& w, int n) {
  const auto& P = tables::Pattern_Tables(n);
  w.r("_pd_meas_number_of_points         " + left("(I6)", P.Npts));
  // These are the limits as stored for the measured pattern. The processed range in
  // agreement_records has the zero shift taken off, so the two sets may differ.
  w.r("_pd_meas_2theta_range_min         " + left("(F12.5)", P.Thmin));
  w.r("_pd_meas_2theta_range_max         " + left("(F12.5)", P.Thmax));
  w.r("_pd_meas_2theta_range_inc         " + left("(F12.6)", P.Step));
  if (P.Uni == 1) {
    w.rs({" ", "# The following three items are used for time-of-flight measurements only.", " ",
          "_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/detc          ?"});
    w.r("_pd_meas_2theta_fixed             " + left("(F10.4)", P.Bank_Two_Theta));
  }
}

void agreement_records(Writer& w, int p, int n) {
  const auto& P = tables::Pattern_Tables(n);
  const auto& S = tables::Pattern_Statistics[static_cast<std::size_t>(n)];
  // Unlike the records of measured_pattern, the number keeps its fixed width here. The padded name
  // and the right-aligned field together bring the decimals of one group under each other.
  auto item = [&](std::string_view name, int wd, std::string_view fmt, runtime::Out_Item v) {
    w.r(Pad(name, wd) + Num(fmt, v));
  };
  w.rs({" ", "#  The following profile R-factors are NOT CORRECTED for background",
        "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard", " "});
  item("_pd_proc_ls_prof_R_factor", 35, "(F12.4)", S.A.Rp);
  item("_pd_proc_ls_prof_wR_factor", 35, "(F12.4)", S.A.Rwp);
  item("_pd_proc_ls_prof_wR_expected", 35, "(F12.4)", S.A.Rexp);
  w.rs({" ", "#  The following profile R-factors are CORRECTED for background",
        "#  The sum is extended to all non-excluded points.",
        "#  These items are not in the current CIF standard, but are defined above", " "});
  // These c-prefixed items and the two chi-square items below are declared in the extra-item loop
  // of the global block. A name changed here has to be changed there as well.
  item("_pd_proc_ls_prof_cR_factor", 36, "(F12.4)", S.A.Conv_Rp);
  item("_pd_proc_ls_prof_cwR_factor", 36, "(F12.4)", S.A.Conv_Rwp);
  item("_pd_proc_ls_prof_cwR_expected", 36, "(F12.4)", S.A.Conv_Rexp);
  w.rs({" ", "#  The following items are not in the CIF standard, but are defined above", " "});
  item("_pd_proc_ls_prof_chi2", 32, "(F12.4)", S.A.Chi2);
  // The second chi-square comes from the B set of statistics, the one over points with a Bragg
  // contribution, whereas all the other profile figures come from the A set.
  item("_pd_proc_ls_prof_echi2", 32, "(F12.4)", S.B.Chi2);
  w.rs({" ", "#  Items related to LS refinement", " "});
  item("_refine_ls_R_I_factor", 32, "(F12.4)", tables::Phase_Pattern_Tables(p, n).R_Bragg);
  item("_refine_ls_number_reflns", 34, "(I12)", tables::Phase_Pattern_Tables(p, n).Nref);
  // This count belongs to the whole job, so every phase block of the file shows the same number.
  // The restraints below are counted for phase p alone.
  item("_refine_ls_number_parameters", 34, "(I12)", tables::Job_Controls.Number_Of_Refined_Parameters);
  const auto& sc = tables::Soft_Constraints[static_cast<std::size_t>(p)];
  // Distance and angle restraints are counted together: 12 distances and 5 angles give 17.
  item("_refine_ls_number_restraints", 34, "(I12)", static_cast<int>(sc.Distances.size() + sc.Angles.size()));
  if (P.Uni == 0) {
    w.rs({" ", "# The following four items apply to angular dispersive measurements.",
          "# 2theta minimum, maximum and increment (in degrees) are for the ", "# intensities used in the refinement.",
          " "});
    // Global parameter 1 of the pattern is its zero shift. It is subtracted from both limits, so a
    // start of 10.00 with a shift of 0.05 becomes 9.95. The step is a difference between two
    // points, in which the shift cancels, and is written unchanged.
    const float zero = tables::Global_Parameters.Value(1, n);
    item("_pd_proc_2theta_range_min", 35, "(F12.4)", P.Thmin - zero);
    item("_pd_proc_2theta_range_max", 35, "(F12.4)", P.Thmax - zero);
    item("_pd_proc_2theta_range_inc", 35, "(F12.6)", P.Step);
    item("_pd_proc_wavelength", 35, "(F12.6)", P.Lambda1);
  }
  w.rs({" ", "_pd_block_diffractogram_id        ?  # The id used for the block containing",
        std::string(37, ' ') + "# the powder pattern profile (section 11)", " ",
        "# Give appropriate details in the next two text fields.", " "});
  w.ph({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, 34);
}

// Builds one loop row of k question marks: 3 gives "?   ?   ?". There is always at least one, even
// for k below 1.
std::string marks(int k) {
  std::string s = "?";
  for (int i = 1; i < k; ++i) s += "   ?";
  return s;
}

// Writes the geometry loops as templates with one row of "?" each, since a loop needs at least one
// row. The last argument of each call must equal the number of names in it, for example 6 for
// bonds and 11 for hydrogen bonds; otherwise the row no longer fits its header.
void geometry_loops(Writer& w) {
  auto loop = [&](std::initializer_list<std::string_view> names, int wd, bool indent, int k) {
    w.r("loop_");
    for (auto n : names) w.r(Pad(std::string(indent ? "    " : "") + std::string(n), wd));
    w.r(std::string(indent ? "    " : "") + marks(k));
  };
  loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
        "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
       34, true, 6);
  w.r(" ");
  loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
        "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
       36, true, 6);
  w.r(" ");
  loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
        "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
        "_geom_angle_publ_flag"},
       30, false, 8);
  w.r(" ");
  loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
        "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
        "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion", "_geom_torsion_publ_flag"},
       32, false, 10);
  w.r(" ");
  loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
        "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
        "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
        "_geom_hbond_publ_flag"},
       30, false, 11);
}

// Writes the complete data block of phase p, with the pattern-dependent values taken from pattern
// n. The sections follow the template's numbers 5 to 10, and the choice between powder and
// integrated data runs through sections 6, 7 and 8 and the list of programs.
void phase_block(Writer& w, int p, int n, std::array<bool, tables::Max_Scattering_Entries + 1>& listed) {
  // Either the job-wide Cry or the pattern's own Int is enough to select the integrated-intensity
  // items. `powder` is the exact opposite, so each pair of branches below writes one set and never
  // both.
  const bool integrated = tables::Job_Controls.Cry != 0 || tables::Pattern_Tables(n).Int != 0;
  const bool powder = !integrated;
  w.r(" ");
  w.r(Block_Name(p, true));
  w.rs({" ", Eq_Rule, " ", "# 5. CHEMICAL DATA", " "});
  w.tf("_chemical_name_systematic");
  w.ph({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
        "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum", "_chemical_formula_weight",
        "_chemical_melting_point"},
       34);
  w.rs({"_chemical_compound_source         ?       # for minerals and ", B42 + "# natural products"});
  w.r(" ");
  listed.fill(false);  // each block lists its own species
  atom_type_loop(w, p, n, listed);
  w.rs({" ", Eq_Rule, " ", powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA", " "});
  space_group_items(w, p);
  // This also ends with the placeholders for Z and the measurement temperature, so those two must
  // not be repeated among the items that follow.
  cell_items(w, p, n);
  w.tf("_cell_special_details");
  if (integrated) {
    w.ph({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"}, 37);
    w.r(" ");
    w.ph({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max", "_exptl_crystal_size_mid",
          "_exptl_crystal_size_min", "_exptl_crystal_size_rad", "_exptl_crystal_density_diffrn",
          "_exptl_crystal_density_meas", "_exptl_crystal_density_method", "_exptl_crystal_F_000"},
         37);
  } else {
    w.rs({"# The next three fields give the specimen dimensions in mm.  The equatorial",
          "# plane contains the incident and diffracted beam.", " ",
          "_pd_spec_size_axial               ?       # perpendicular to ", B42 + "# equatorial plane",
          "_pd_spec_size_equat               ?       # parallel to ", B42 + "# scattering vector",
          B42 + "# in transmission", "_pd_spec_size_thick               ?       # parallel to ",
          B42 + "# scattering vector", B42 + "# in reflection", " ",
          "# The next five fields are character fields that describe the specimen.", " ",
          "_pd_spec_mounting                         # This field should be", B42 + "# used to give details of the ",
          B42 + "# container.", "; ?", ";", "_pd_spec_mount_mode               ?       # options are 'reflection'",
          B42 + "# or 'transmission'", "_pd_spec_shape                    ?       # options are 'cylinder' ",
          B42 + "# 'flat_sheet' or 'irregular'"});
    w.ph({"_pd_char_particle_morphology"}, 34);
    w.rs({"_pd_char_colour                   ?       # use ICDD colour descriptions", " ",
          "# The following three fields describe the preparation of the specimen.",
          "# The cooling rate is in K/min.  The pressure at which the sample was ",
          "# prepared is in kPa.  The temperature of preparation is in K.        ", " "});
    w.ph({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 34);
  }
  w.rs({" ", "# The next four fields are normally only needed for transmission experiments.", " "});
  w.ph({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
        "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"},
       37);
  w.r(" ");
  w.rs({Eq_Rule, " ", "# 7. EXPERIMENTAL DATA", " "});
  w.tf("_exptl_special_details");
  if (powder) {
    w.rs({" ", "# The following item is used to identify the equipment used to record ",
          "# the powder pattern when the diffractogram was measured at a laboratory ",
          "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", " "});
    w.tf("_pd_instr_location");
    w.rs({"_pd_calibration_special_details           # description of the method used",
          B42 + "# to calibrate the instrument", "; ?", ";"});
  }
  w.r(" ");
  w.ph({"_diffrn_ambient_temperature"}, 37);
  radiation_records(w, p, n);
  w.r(" ");
  w.ph({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"}, 37);
  w.r("_diffrn_detector_area_resol_mean     ? ");
  w.ph({"_diffrn_detector"}, 37);
  w.r("_diffrn_detector_type                ? # make or model of detector");
  if (powder) {
    w.rs({"_pd_meas_scan_method      ?   # options are 'step', 'cont',", std::string(30, ' ') + "# 'tof', 'fixed' or",
          std::string(30, ' ') + "# 'disp' (= dispersive)", "_pd_meas_special_details", ";  ?", ";"});
  } else {
    w.r(" ");
    w.ph({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
          "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
          "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full", "_diffrn_reflns_limit_h_min",
          "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max",
          "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max", "_diffrn_reflns_reduction_process"},
         37);
    w.r(" ");
    w.ph({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
          "_diffrn_standards_decay_%"},
         37);
    // The single row has three question marks for the three index columns.
    w.rs({"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
          "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }
  if (powder) {
    w.rs({" ", "#  The following four items give details of the measured (not processed)",
          "#  powder pattern.  Angles are in degrees.", " "});
    measured_pattern(w, n);
  }
  w.rs({" ", Eq_Rule, " ", "# 8. REFINEMENT DATA", " "});
  w.tf("_refine_special_details");
  if (powder) {
    w.rs({" ", "# Use the next field to give any special details about the fitting of the", "# powder pattern.", " "});
    w.tf("_pd_proc_ls_special_details");
    w.rs({" ", "# The next three items are given as text.", " "});
    w.ph({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, 34);
    w.tf("_pd_proc_ls_pref_orient_corr");
    // The powder branch gets its reflection, parameter and restraint counts and its R_I factor
    // here with real values. The other branch lists the same names as placeholders. A data name
    // may occur only once in a CIF block, so the two lists must stay in opposite branches.
    agreement_records(w, p, n);
  } else {
    w.r(" ");
    w.ph({"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression"}, 37);
    w.r(" ");
    w.ph({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
          "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_all",
          "_refine_ls_wR_factor_ref", "_refine_ls_goodness_of_fit_all", "_refine_ls_goodness_of_fit_ref",
          "_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
          "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
          "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details",
          "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean", "_refine_diff_density_max",
          "_refine_diff_density_min", "_refine_ls_extinction_method", "_refine_ls_extinction_coef",
          "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"},
         37);
  }
  w.rs({" ", "# The following items are used to identify the programs used.", " "});
  w.ph({"_computing_data_collection"}, 37);
  if (integrated) {
    w.ph({"_computing_cell_refinement"}, 37);
    w.r("_computing_data_reduction            'VENOKAL (Tlvx-v.1)'");
  }
  w.ph({"_computing_structure_solution"}, 37);
  w.r("_computing_structure_refinement      QUORVANE");
  w.ph({"_computing_molecular_graphics", "_computing_publication_material"}, 37);
  w.r(" ");
  w.rs({Eq_Rule, " ", "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS", " "});
  // The atom sites come first because the labels in the anisotropic loop refer to the rows of this
  // one.
  atom_site_loop(w, p);
  aniso_loop(w, p);
  w.rs({" ", "# Note: if the displacement parameters were refined anisotropically",
        "# the U matrices should be given as for single-crystal studies.", " ", Eq_Rule, " ",
        "# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ", " "});
  w.ph({"_geom_special_details"}, 37);
  w.r(" ");
  geometry_loops(w);
  w.rs({" ", Eq_Rule, " ", Eq_Rule, "# Additional structures (last six sections and associated data_? identifiers) ",
        Pad("# may be added at this point.", 78), Eq_Rule});
}

}  // namespace

// Writes the whole file in one pass: global block, one block per phase, then the trailer. Every
// phase block is written for the same pattern n, obtained from the `pattern` argument.
void Write_Structure_CIF(int nph, int pattern, const std::string& name) {
  const int n = Pattern_Of(pattern);
  Output_File f;
  f.open(name);
  Writer w{f};
  global_block(w, n);
  // One array serves all the blocks; phase_block clears it before use, so a species shared by two
  // phases is listed in both.
  std::array<bool, tables::Max_Scattering_Entries + 1> listed{};
  // Phases are numbered from 1, and the limit keeps p inside the phase tables when nph is larger.
  // With nph = 0 the file holds just the global block and the trailer.
  for (int p = 1; p <= std::min(nph, tables::Max_Phases); ++p) phase_block(w, p, n, listed);
  // The trailer goes directly to f, the same file the writer refers to, and so lands after the
  // last phase block. It has to be written before the file is closed.
  Write_Character_Set_Trailer(f);
  f.close();
}

}  // namespace qv::structure_exports
