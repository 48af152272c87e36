/*
 * Turns the refined state of phase 1, read from the global tables at the time of the call, into
 * input files for SHELX, a Fourier program, Superflip and EDMA. Each writer clamps its pattern
 * number, opens its file with open_map_file, sends its records through the Map_File it gets back
 * and ends with close_map_file. A failed write does not interrupt a writer: it is remembered in
 * the Map_File and stops the run at the close. The lattice work passes through the shared
 * symmetry::Current_Lattice, which phase1_centrings fills and Write_Shelx_Ins reads afterwards.
 */
#include "refinement/structure_exports/map_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/orbits.h"
#include "library/structure/cell_conversions.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::structure_exports {
namespace {

constexpr int Main_Listing_Unit = 7;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
std::string code() { return trim(tables::Run_File_Names.File_Code().view()); }
// At least 1 even when the table holds 0, so a single-pattern run gets no suffix on its file
// names.
int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 1, tables::Max_Patterns); }
// A pattern number outside the tables is moved to the nearest valid one: 0 becomes 1.
int pattern_of(int n) { return std::clamp(n, 1, tables::Max_Patterns); }

// The job title without trailing blanks; a title that begins with the four
// capitals COMM loses them.
std::string title_text() {
  const std::string_view t = tables::Control_File_Head.Title.view();
  if (t.substr(0, 4) == "COMM") return trim(t.substr(4));
  return trim(t);
}

std::string fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(f, items);
}

// One output file on its unit, every record written with format (A).
struct Map_File {
  int unit = 0;
  // Goes false at the first failed write and stays so; rec then drops later records and
  // close_map_file reports the failure.
  bool ok = true;
  void rec(std::string_view line) {
    if (!ok) return;
    const runtime::Out_Item item(line);
    ok = runtime::Write_Formatted(unit, "(A)", {item}) == runtime::Io_Ok;
  }
  // Each record of a format with "/" in it.
  void recs(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
    // In these Fortran-style formats a slash ends a record, so "(A,/)" gives the text and then a
    // blank line. rec alone writes one record per call, hence the split here.
    std::vector<std::string> r;
    runtime::Format_Records(f, std::span<const runtime::Out_Item>(items.begin(), items.size()), r);
    for (const auto& l : r) rec(l);
  }
};

// Opens the file of `kind` for `pattern`; a failure stops the run with the
// open's message.
Map_File open_map_file(int kind, int pattern) {
  // Clears an error left by earlier work, which the test below would otherwise take for a failure
  // of this open.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(kind, pattern, 0);
  if (tables::Run_Error_State.Run_Error_Flag)
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
  // Run_Unit is read after the open, so the Map_File is tied to the unit as it stands for this
  // file.
  return Map_File{run_services::Run_Unit};
}

void close_map_file(Map_File& f) {
  // The name is asked for before the close, because a closed unit is no longer connected to a
  // file.
  const std::string name = runtime::Unit_File_Name(f.unit);
  const bool closed = runtime::Close_Unit(f.unit) == runtime::Io_Ok;
  // A failed write or a failed close ends the run alike, since either can leave an incomplete
  // file.
  if (!f.ok || !closed) run_services::Stop_Warning_Box(" => Error writing file: " + name, 1);
}

// A line on the main listing, when it is open.
void listing_line(const std::string& text) {
  if (!runtime::Unit_Is_Open(Main_Listing_Unit)) return;
  const runtime::Out_Item item(text);
  runtime::Write_Formatted(Main_Listing_Unit, "(A)", {item});
}

// ---- Phase 1 ----

int phase1_nat() {
  // Without a phase the tables of phase 1 are not consulted and the atom loops run zero times. The
  // clamp keeps the atom numbers 1 to Nat inside the atom table.
  if (tables::Job_Controls.Nph < 1) return 0;
  return std::clamp(tables::Phase_Tables(1).Nat, 0, tables::Max_Atoms);
}

std::array<float, 6> phase1_cell() {
  // Phase_Cell is indexed by the phase number itself, so phase 1 is element 1. The result runs a,
  // b, c, alpha, beta, gamma.
  const auto& c = tables::Phase_Cell[1];
  return {c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]};
}

// The format f has to take six reals.
std::string cell_values(std::string_view f) {
  const auto c = phase1_cell();
  return fmt(f, {c[0], c[1], c[2], c[3], c[4], c[5]});
}

// The sign of the table entry is dropped, and an entry beyond the scattering table becomes 0,
// which the callers treat as "no species".
int species_of(int atom, int n) {
  const int s = std::abs(tables::Scattering_Tables.Atom_Species(atom, n));
  return s <= tables::Max_Scattering_Entries ? s : 0;
}

// The centrings of phase 1's lattice: their number, the null vector first.
std::vector<std::array<float, 3>> phase1_centrings(bool& conventional) {
  const auto& g = tables::Phase_Tables(1).Space_Group;
  // Sets the shared Current_Lattice and the symmetry error flag, both tested just below.
  // Write_Shelx_Ins uses the lattice code after this returns, so no other lattice may be made in
  // between.
  symmetry::Make_Centring_Vectors(tables::Phase_Tables(1).Spg_Symbol.view());
  const auto& L = symmetry::Current_Lattice;
  // The range test also keeps Lattice_Code within the table of SHELX numbers that Write_Shelx_Ins
  // indexes with it.
  conventional = !symmetry::Symmetry_Error_State.flag && L.Lattice_Code >= symmetry::Lattice_P &&
                 L.Lattice_Code <= symmetry::Lattice_F;
  std::vector<std::array<float, 3>> v;
  if (conventional) {
    for (int k = 0; k < L.Num_Lattice_Points; ++k) v.push_back(L.Centring_Vectors[static_cast<std::size_t>(k)]);
  } else {
    // The group's own centrings, when the symbol names no conventional lattice.
    for (const auto& c : g.Centring_Vectors) v.push_back({c[0], c[1], c[2]});
    // The list must never be empty: its size is a factor in the cell contents, and no centring at
    // all would make each count zero.
    if (v.empty()) v.push_back({0, 0, 0});
  }
  return v;
}

// The count stays a real number while atoms are added, because partly occupied sites give
// fractions; whole rounds it when it is printed.
struct Species_Count {
  int species = 0;
  std::string symbol;  // four characters
  float count = 0.0f;
};

// The species of phase 1 in pattern n in the order of their first
// appearance, with the number of such atoms in the cell.
std::vector<Species_Count> phase1_contents(int n, int centrings) {
  const auto& S = tables::Phase_Symmetry_Tables(1);
  std::vector<Species_Count> out;
  for (int i = 1; i <= phase1_nat(); ++i) {
    const int t = species_of(i, n);
    // An atom without a species adds nothing and so appears in neither the SFAC nor the
    // composition line.
    if (t == 0) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const Species_Count& c) { return c.species == t; });
    if (it == out.end()) {
      std::string sym(tables::Scattering_Tables(t, n).Name.view());
      // Brings the symbol to exactly four characters, cutting a longer name and padding a shorter
      // one.
      sym.resize(4, ' ');
      out.push_back({t, sym, 0.0f});
      it = out.end() - 1;
    }
    // Cen x centrings x Nsym is the number of general positions in the cell, so Value[5] counts as
    // a fraction of the general position. With Cen 2, one centring and Nsym 4, an atom with
    // Value[5] = 0.5 adds 8 x 0.5 = 4 atoms.
    it->count += static_cast<float>(S.Cen) * static_cast<float>(centrings) * static_cast<float>(S.Nsym) *
                 tables::Atom_Tables(i).Value[5];
  }
  return out;
}

// A count to the nearest integer, halves away from zero.
int whole(float c) {
  // NaN, infinities and values near or beyond the range of int give 0, because their conversion
  // would have no defined result.
  if (!std::isfinite(c) || std::abs(c) > 2.0e9f) return 0;
  return static_cast<int>(std::lround(c));
}

std::string op_text(int k) {
  const auto& g = tables::Phase_Tables(1).Space_Group;
  // k counts from 1; a number without a stored text gives a blank text of the usual length instead
  // of a read past the list.
  if (k < 1 || k > static_cast<int>(g.Op_Texts.size())) return std::string(symmetry::Op_Text_Length, ' ');
  return std::string(g.Op_Texts[static_cast<std::size_t>(k - 1)].view());
}

// ---- The charge-flipping and EDMA inputs share these ----

std::string species_name(const std::string& symbol) {
  const std::string s = trim(symbol);
  // Only the first character is a capital: "FE  " becomes "Fe" and "O" stays "O".
  if (s.size() <= 1) return text::Upper_Case(s);
  return text::Upper_Case(s.substr(0, 1)) + text::Lower_Case(s.substr(1));
}

std::string composition_line(int n) {
  bool conventional = true;
  // Only the number of centrings matters here; the flag is required by the call and not looked at.
  const int c = static_cast<int>(phase1_centrings(conventional).size());
  std::string buffer;
  for (const auto& sc : phase1_contents(n, c)) {
    std::string count = fmt("(I4)", {whole(sc.count)});
    // I4 sets the number to the right, so its leading blanks go to join it to the symbol: "Fe" and
    // "   4" give "Fe4".
    count.erase(0, count.find_first_not_of(' '));
    buffer = trim(buffer) + "  " + species_name(sc.symbol) + count;
  }
  // With no atom of a known species the line is a sample behind "#", a comment to the program that
  // reads it.
  if (trim(buffer).empty()) return "#composition C62 H46 N14 (cell content !)";
  return "composition " + trim(buffer);
}

void symmetry_block(Map_File& f) {
  f.rec("symmetry");
  const auto& g = tables::Phase_Tables(1).Space_Group;
  // The loop runs to the group's Multiplicity and not to the reduced Nsym of the SYMM lines, cut
  // to the number of texts that exist.
  const int m = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
  for (int k = 1; k <= m; ++k) {
    std::string line = trim(op_text(k));
    // Two blanks for each comma: room for the whole text, at least 48.
    line.resize(std::max<std::size_t>(48, 2 * line.size()), ' ');
    // "x,y,z" becomes "x  y  z". The replacement works inside the fixed length of line, which is
    // why the line was widened first; a short one would lose its end.
    Replace_All_Substrings(runtime::Text_Ref(line), ",", "  ");
    // Lines are 48 characters wide, and a longer operator keeps its whole text.
    const std::size_t w = std::max<std::size_t>(48, runtime::Trim_Right(line).size());
    line.resize(w, ' ');
    f.rec(line);
  }
  f.rec("endsymmetry");
}

std::string hm_symbol() { return trim(tables::Phase_Tables(1).Space_Group.HM_Symbol.view()); }

}  // namespace

void Replace_All_Substrings(runtime::Text_Ref text, std::string_view old, std::string_view replacement) {
  const std::string o = trim(old);
  // An empty search text is found at every position, so the loop below might never end.
  if (o.empty()) return;
  std::string t(text.view());
  std::size_t from = 0;
  for (;;) {
    // Measured anew in each pass, because a replacement changes the length. A match that starts in
    // the trailing blanks ends the search.
    const std::size_t used = runtime::Trim_Right(t).size();
    const std::size_t at = t.find(o, from);
    if (at == std::string::npos || at >= used) break;
    t = t.substr(0, at) + std::string(replacement) + t.substr(at + o.size());
    // The search goes on after the replacement, so that a replacement that
    // holds the old text ends.
    from = at + replacement.size();
  }
  text.assign(t);
}

// ---- SHELX instruction file ----

void Write_Shelx_Ins(int i) {
  const int n = pattern_of(i);
  auto f = open_map_file(17, 0);
  const auto& J = tables::Job_Controls;
  const auto& ph = tables::Phase_Tables(1);
  const auto& S = tables::Phase_Symmetry_Tables(1);
  const auto& g = ph.Space_Group;
  const int nat = phase1_nat();

  f.rec("TITL " + title_text());
  float w = tables::Pattern_Tables(n).Lambda1;
  // In these two cases the wavelength kept with the integrated intensities replaces the pattern's
  // first wavelength.
  if (std::abs(tables::Phase_Pattern_Tables(1, n).Irf) == 4 || J.Cry == 4)
    w = tables::Integrated_Intensity_Tables(1, n).Lambda;
  const auto c = phase1_cell();
  f.rec(fmt("(A,F8.4,6F10.4)", {"CELL ", w, c[0], c[1], c[2], c[3], c[4], c[5]}));
  // ZERR takes the number of formula units and the cell's standard deviations. Fixed values are
  // written: 1 unit, 0.001 for the lengths and 0 for the angles.
  f.rec(fmt("(A,I4,6F10.4)", {"ZERR ", 1, 0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f}));

  bool conventional = true;
  const auto centrings = phase1_centrings(conventional);
  // 1 is SHELX's primitive lattice. It stays for an unconventional lattice, whose centrings are
  // then written out as operators.
  int latt = 1;
  if (conventional) {
    static constexpr int Shelx_Number[] = {0, 1, 5, 6, 7, 2, 3, 4};  // by lattice code P A B C I R F
    latt = Shelx_Number[symmetry::Current_Lattice.Lattice_Code];
  }
  // SHELX takes a negative LATT as "no inversion centre at the origin": a C lattice with Cen 1
  // gives -7.
  if (S.Cen == 1) latt = -latt;
  f.rec(fmt("(A,I3)", {"LATT ", latt}));
  const int nsym = std::min<int>(S.Nsym, static_cast<int>(g.Ops.size()));
  if (conventional) {
    // Starts at 2 because SHELX implies the identity. Inversion and centring follow from LATT and
    // are not repeated here.
    for (int k = 2; k <= nsym; ++k) f.rec("SYMM " + op_text(k));
  } else {
    // A lattice SHELX has no number for: every centring copy of the
    // reduced operators is written, so that the file still holds the group.
    for (const auto& t : centrings)
      for (int k = 1; k <= nsym; ++k) {
        const bool null = std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) < 1.0e-4f;
        // Only the bare identity is left out. The identity with a centring vector is a translation
        // SHELX has to be told: 2 centrings and 4 operators give 7 lines.
        if (k == 1 && null) continue;
        // A copy, so that the shifted translation does not alter the group's own operator.
        auto op = g.Ops[static_cast<std::size_t>(k - 1)];
        for (std::size_t d = 0; d < 3; ++d) {
          float v = op.Translation[d] + t[d];
          // Brings the translation into [0, 1): 0.5 + 0.5 gives 0 and -0.25 gives 0.75. A sum such
          // as 2/3 + 1/3 can fall just short of 1 in float, and the next line takes it as 0.
          v -= std::floor(v);
          if (v > 0.99995f) v = 0.0f;
          op.Translation[d] = v;
        }
        std::string text(symmetry::Op_Text_Length, ' ');
        symmetry::Write_SymOp_Triplet(op.Rotation, op.Translation, runtime::Text_Ref(text));
        f.rec("SYMM " + text);
      }
  }

  // The order of this list ties three things together: the SFAC symbols, the UNIT counts and the
  // species number on each atom line.
  const auto contents = phase1_contents(n, static_cast<int>(centrings.size()));
  std::string sfac = "SFAC";
  for (const auto& sc : contents) sfac = trim(sfac) + "  " + sc.symbol;
  f.rec(trim(sfac));
  std::string unit = "UNIT ";
  for (const auto& sc : contents) unit += fmt("(I4)", {whole(sc.count)});
  f.rec(unit);

  // These instructions are the same for any phase and stand before the atoms.
  for (const char* l : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                        "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    f.rec(l);

  // The occupancies scaled so that the first atom's site is full.
  float scale = 1.0f;
  if (nat >= 1) {
    const float occ1 = tables::Atom_Tables(1).Value[5];
    // The site multiplicity comes from the set-up's table, whereas the Fourier template counts it
    // from the coordinates.
    const float m1 = static_cast<float>(tables::Atom_Multiplicity[1]);
    const float mm = static_cast<float>(std::max(g.Multiplicity, 1));
    // After scaling, the first atom has the occupancy m1 / mm, a full site. With m1 = 4, mm = 8
    // and occ1 = 0.25 the scale is 2, and the atom is written with 0.5.
    scale = occ1 > 0.0f ? m1 / (mm * occ1) : 1.0f;
    // Written as a negation so that a NaN occupancy is caught too; a zero site multiplicity shows
    // up as scale 0.
    if (!(occ1 > 0.0f) || !std::isfinite(scale) || scale <= 0.0f) {
      scale = 1.0f;
      listing_line(" => The first atom of phase 1 has no occupancy: the SHELX file lists the occupancies unscaled");
    }
  }
  // With |Jbt| 4 the atoms get the isotropic line even where N_t is 2.
  const bool aniso_phase = std::abs(ph.Jbt) != 4;
  for (int j = 1; j <= nat; ++j) {
    const auto& a = tables::Atom_Tables(j);
    const int t = species_of(j, n);
    // Stays 0 for an atom without a species, since no entry of contents has species 0.
    int sfac_number = 0;
    for (std::size_t k = 0; k < contents.size(); ++k)
      if (contents[k].species == t) sfac_number = static_cast<int>(k) + 1;
    const std::string label(a.Label.view());
    // In SHELX, adding 10 to a parameter holds it fixed: an occupancy of 0.5 is written as 10.5.
    const float sof = 10.0f + a.Value[5] * scale;
    if (a.N_t == 2 && aniso_phase) {
      const cell::Tensor6 beta{a.Value[13], a.Value[14], a.Value[15], a.Value[16], a.Value[17], a.Value[18]};
      // The cell is needed because beta values are dimensionless and U values are not.
      const auto u = cell::Change_Beta_To_U(beta, tables::Phase_Cell[1]);
      // SHELX reads 80 characters of a line: the first line of the pair
      // narrows its fields by one so that the continuation mark fits.
      f.rec(fmt("(A,1X,I2,1X,6F11.5,A)",
                {label, sfac_number, a.Value[1], a.Value[2], a.Value[3], sof, u[0], u[1], " = "}));
      // SHELX expects U11 U22 U33 U23 U13 U12, so the last three elements of u go out in reverse
      // order.
      f.rec(fmt("(A,4F12.5)", {std::string(10, ' '), u[2], u[5], u[4], u[3]}));
    } else {
      // 78.95683 is 8 pi squared, which turns B into U: B = 0.79 gives U = 0.010.
      f.rec(fmt("(A,1X,I2,1X,5F12.5)",
                {label, sfac_number, a.Value[1], a.Value[2], a.Value[3], sof, a.Value[4] / 78.95683f}));
    }
  }
  // SHELX ends the instruction file at HKLF: it follows the atoms.
  f.rec("HKLF 3");
  f.rec("END  ");
  close_map_file(f);
}

// ---- Fourier program template ----

void Write_Fourier_Template(int i) {
  const int n = pattern_of(i);
  auto f = open_map_file(17, n);
  const auto& ph = tables::Phase_Tables(1);
  const auto& g = ph.Space_Group;
  const int nat = phase1_nat();
  const int fou = tables::Pattern_Tables(n).Fou;
  const int itypdata = tables::Integrated_Intensity_Tables(1, n).Itypdata;

  // Indexed by atom number; element 0 is not used.
  std::vector<float> o(static_cast<std::size_t>(nat) + 1, 0.0f);
  const float mm = static_cast<float>(std::max(g.Multiplicity, 1));
  for (int j = 1; j <= nat; ++j) {
    const auto& a = tables::Atom_Tables(j);
    const float m = static_cast<float>(symmetry::Count_Position_Multiplicity({a.Value[1], a.Value[2], a.Value[3]}, g));
    // Divides by the site's share of the general position, which makes a full site 1: Value[5] =
    // 0.25 with m = 4 and mm = 8 gives 0.5 / 1, a half-full site. A multiplicity of zero gives
    // occupancy 0 and no division.
    o[static_cast<std::size_t>(j)] = m > 0.0f ? a.Value[5] / (m / mm) : 0.0f;
  }
  if (nat >= 1) {
    // The reference is the total occupancy of the first site. When atoms 1 and 2 share it, their
    // sum counts as full: 0.3 and 0.2 become 0.6 and 0.4.
    float r = o[1];
    if (nat >= 2) {
      const auto& a1 = tables::Atom_Tables(1);
      const auto& a2 = tables::Atom_Tables(2);
      if (std::abs(a1.Value[1] - a2.Value[1]) + std::abs(a1.Value[2] - a2.Value[2]) +
              std::abs(a1.Value[3] - a2.Value[3]) < 0.001f)
        r = o[1] + o[2];
    }
    // Zero, NaN and infinity would spoil each occupancy in the division below, so the values are
    // then left as they are.
    if (!(r != 0.0f) || !std::isfinite(r)) {
      r = 1.0f;
      listing_line(" => The first site of phase 1 has no occupancy: the Fourier template lists the occupancies unscaled");
    }
    for (int j = 1; j <= nat; ++j) o[static_cast<std::size_t>(j)] /= r;
  }

  f.rec("  ! Template file to be used with the program FOURIER");
  f.rec("  ! Title of the job");
  f.recs("(A,2X,A,/)", {"Titl", title_text()});
  f.rec("  ! Cell parameters");
  const auto c = phase1_cell();
  f.recs("(A,2X,6F10.4,/)", {"Cell", c[0], c[1], c[2], c[3], c[4], c[5]});
  if (nat > 0) f.rec("  ! Atoms in the asymmetric unit ");
  for (int j = 1; j <= nat; ++j) {
    const auto& a = tables::Atom_Tables(j);
    f.rec(fmt("(A,A,4F10.5)", {"Atom  ", a.Label, a.Value[1], a.Value[2], a.Value[3], o[static_cast<std::size_t>(j)]}));
  }
  f.recs("(/,A)", {"  ! Space group symbol"});
  f.recs("(A,A,/)", {"Spgr ", ph.Spg_Symbol});
  f.rec("  ! Type of Fourier synthesis ");
  const bool msf = fou == 6 && itypdata == 2;
  std::string synthesis = "Fourier Fobs ";
  // The test on Jbt comes first, so such a phase gets the Patterson synthesis whatever the sign of
  // Fou.
  if (std::abs(ph.Jbt) == 2 || std::abs(ph.Jbt) == 3) synthesis = "Fourier Patt FOSQ";
  else if (fou < 0) synthesis = "Fourier Diff ";
  else if (msf) synthesis = "Fourier Fobs msf";
  f.recs("(A,/)", {synthesis});
  f.rec("  ! Name of the Fourier-reflection file");
  std::string name = code();
  // The suffix appears only with several patterns: pattern 2 gives "_2".
  if (npatt() > 1) name += "_" + std::to_string(n);
  name += msf ? ".msf" : ".fou";
  f.recs("(A,A,/)", {"File  fou ", name});
  f.rec("  ! Format of the Fourier-reflection file");
  // Stays null for other values of Fou, and then no Form line is written.
  const char* columns = nullptr;
  if (fou == 3 || fou == -3) columns = "Form    h k l   A  B  fo ";
  else if (fou == 4 || fou == -4 || fou == -6) columns = "Form    h k l fo fc phase";
  else if (fou == 6) columns = "Form    h k l fo sfo";
  if (columns != nullptr) f.recs("(A,/)", {columns});
  f.rec("  ! List distances");
  f.recs("(A,/)", {"List   dist  0.6  2.6"});
  f.rec("  ! Standard output binary file");
  f.recs("(A,/)", {"File   bin"});
  f.rec("  ! Peak search ");
  // Asks for as many peaks as there are atoms, but at least 5.
  f.recs("(A,I3,/)", {"Scan ", std::max(nat, 5)});
  f.rec("  ! End of file");
  f.rec("End ");
  close_map_file(f);
}

// ---- Charge-flipping and EDMA inputs ----

void Write_Superflip_Input(int i) {
  const int n = pattern_of(i);
  auto f = open_map_file(25, 0);
  f.rec("# Superflip input file from Quorvane");
  f.rec("");
  f.rec("title " + title_text());
  // The output file named here is the one Write_EDMA_Input gives as its inputfile; the two names
  // must stay equal.
  for (const char* l : {"perform CF", "terminal yes", "# keywords describing the file output", "",
                        "outputfile superflip.xplor", "outputformat xplor", "",
                        "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                        "voxel  AUTO"})
    f.rec(l);
  f.rec("cell " + cell_values("(6F10.4)"));
  f.rec("");
  f.rec("# Space group  " + hm_symbol());
  f.rec("");
  // Writes its own "symmetry" and "endsymmetry" lines around the operators.
  symmetry_block(f);
  for (const char* l : {"", "# keywords influencing the algorithm", "", "derivesymmetry yes",
                        "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
                        "randomseed  AUTO", "maxcycles 10000", "normalize no"})
    f.rec(l);
  f.rec(composition_line(n));
  for (const char* l : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                        "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                        "dataformat shelx"})
    f.rec(l);
  f.rec("fbegin  " + code() + ".fou");
  f.rec("endf");
  close_map_file(f);
}

void Write_EDMA_Input(int i) {
  const int n = pattern_of(i);
  auto f = open_map_file(26, 0);
  f.rec("# EDMA input file from Quorvane");
  f.rec("");
  f.rec("title " + title_text());
  // Reads the density under the name that Write_Superflip_Input sets as outputfile.
  for (const char* l : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                        "outputbase superflip", "export edma.ins", "centerofcharge yes"})
    f.rec(l);
  f.rec(composition_line(n));
  // "numberofatoms composition" refers to the composition line written just before.
  for (const char* l : {"numberofatoms composition", "plimit 1.5 sigma", "",
                        "# keywords describing crystallographic data"})
    f.rec(l);
  f.rec("cell " + cell_values("(6F10.4)"));
  f.rec("");
  f.rec("# Space group  " + hm_symbol());
  f.rec("");
  symmetry_block(f);
  close_map_file(f);
}

}  // namespace qv::structure_exports
