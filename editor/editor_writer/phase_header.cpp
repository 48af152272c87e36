// The header of a phase section: separator and R_Bragg comments, the phase
// name, the COMMANDS block with the MAGDOM lines rewritten from the domain
// record, the phase lines of both layouts with the contribution lines, the
// bond-valence lines, the space-group line and the symmetry block in every
// operator form with the time-reversal line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/math/math3d.h"
#include "library/pcr_rules/line_rules.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"

namespace qv::editor_writer::detail {

using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Phase_Pattern_Tables;
using editor_model::Phase_Tables;
using editor_model::Run_Dimensions;

namespace {

std::string a20(std::string_view s) { return runtime::Format_Text("(a20)", {s}); }

// The operator of a MAGDOM line carries a chirality value: such a domain is
// read with two populations and two codewords, the domains before the
// first such one with one of each.
bool chiral_operator(const std::string& upper) {
  // The text passed in must be upper case and contain MAGDOM, which the caller has checked; the
  // position found below is used without a test. Lines with MAGDOMT are never treated as chiral.
  if (upper.find("MAGDOMT") != std::string::npos) return false;
  const std::size_t k = upper.find("MAGDOM");
  const std::size_t colon = upper.find(':');
  // Skips the six letters of MAGDOM and the one character after them; what remains up to the colon
  // is the operator. A colon before that point leaves no operator, and the answer is no.
  const std::size_t start = k + 7;
  if (colon == std::string::npos || colon < start) return false;
  math3d::Matrix3<int> rot;
  float value = 0.0f;
  symmetry::Read_Magnetic_SymOp_String(upper.substr(start, colon - start), rot, value);
  // The parser reports failure through a shared error state. The flag is copied first and then the
  // state is cleared, so that an unreadable operator counts as not chiral here and does not show
  // up later as an error of another step.
  const bool bad = symmetry::Symmetry_Error_State.flag;
  symmetry::Reset_Symmetry_Error();
  return !bad && value > 0.001f;
}

// Besides writing, this brings the stored MAGDOM lines up to date with the current populations, so
// the model's command text changes too. A phase without commands gets no COMMANDS frame at all.
void write_commands(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  const int count = ph.N_Commands(i);
  if (count <= 0) return;
  const int d = ph.Domain_Set_Index(i);
  // Without a valid domain set the stored lines are written as they are.
  if (d >= 1 && d <= editor_model::N_Domain_Sets) {
    auto& set = editor_model::Job_Tables.Magnetic_Domain_Sets(d);
    const int u = set.N_Domains;
    // The last population of the last domain always gets codeword 0 in the record. With three
    // domains that is element [2][1] if the set has chirality and [2][0] if not.
    if (u >= 1 && u <= editor_model::Max_Domains) set.Population_Code[u - 1][set.Chirality ? 1 : 0] = 0.0f;
    int c = 0;
    bool chiral_seen = false;
    for (int l = 1; l <= count; ++l) {
      auto& stored = ph.Phase_Commands(l, i);
      // A copy is taken because the stored line is overwritten further down, after its start has
      // been reused.
      const std::string line(stored.view());
      const std::string upper = text::Upper_Case(line);
      if (upper.find("MAGDOM") == std::string::npos) continue;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      // Domains are matched to lines by order alone: the first MAGDOM line with a colon takes the
      // first record, and so on. Lines beyond the number of domains keep their old text.
      if (++c > u) break;
      chiral_seen = chiral_seen || chiral_operator(text::Upper_Case(runtime::Trim_Right(line)));
      const float* pop = set.Population[c - 1];
      const float* code = set.Population_Code[c - 1];
      const std::string twin = set.Twin ? "TWIN" : "    ";
      const bool two = set.Chirality != 0 && chiral_seen;
      const std::string values = two ? F(out, pop[0], 10, 5) + F(out, pop[1], 10, 5) + F(out, code[0], 8, 2) +
                                           F(out, code[1], 8, 2) + "    " + twin
                                     : F(out, pop[0], 10, 5) + F(out, code[0], 8, 2) + "    " + twin;
      // Everything up to and including the colon is kept as typed and only the numbers after it
      // are replaced, so anything else that stood after the colon is dropped.
      stored = line.substr(0, colon + 1) + values;
    }
  }
  out.line("COMMANDS");
  for (int l = 1; l <= count; ++l) out.line(ph.Phase_Commands(l, i).trimmed());
  out.line("END COMMANDS");
}

// A -k phase holds its vectors followed by their negatives (the phase
// symmetry, which every save runs first, appends them): the file gets -(Nvk
// / 2). An odd count cannot be such a pair list: it is written whole.
int written_nvk(int i) {
  const int nvk = Phase_Tables.Nvk(i);
  if (Phase_Tables.Nvk_Negative(i).trimmed() != "Y") return nvk;
  // Four stored vectors are written as -2 and three as -3. Phases not marked "Y" leave above with
  // their plain count.
  return nvk % 2 == 0 ? -(nvk / 2) : -nvk;
}

// The More switch written. The moment restraints are counted by the More
// line's Mom, so a phase that has them gets a More line.
int written_more(int i) { return Phase_Tables.More(i) != 0 || Phase_Tables.Mom(i) == 0 ? Phase_Tables.More(i) : 1; }

// The third field is Ang in every phase.
void write_phase_lines(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  auto& pp = Phase_Pattern_Tables;
  const int jbt = std::abs(ph.Jbt(i));
  const int nvk = written_nvk(i);
  // The switch is taken from written_more and not from the table, so that it agrees with the
  // bond-valence function, which makes the same call.
  const int more = written_more(i);
  if (single_layout()) {
    out.line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
    // The single layout has one pattern, so the pattern-dependent fields are read from column 1
    // and placed among the phase values.
    out.line(I(out, ph.Nat(i), 4) + I(out, ph.Dis(i), 4) + I(out, ph.Ang(i), 4) + F(out, pp.Pref_Direction(i, 1, 1), 4, 1) +
             F(out, pp.Pref_Direction(i, 2, 1), 4, 1) + F(out, pp.Pref_Direction(i, 3, 1), 4, 1) + I(out, ph.Jbt(i), 4) +
             I(out, pp.Irf(i, 1), 4) + I(out, ph.Isy(i), 4) + I(out, ph.Str(i), 4) + I(out, ph.Furth(i), 4) +
             F(out, ph.ATZ(i), 15, 3) + I(out, nvk, 4) + I(out, pp.Npr(i, 1), 4) + I(out, more, 4));
    out.line("!");
    if (more != 0) {
      out.line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      out.line(I(out, ph.Jvi(i), 4) + I(out, ph.Jdi(i), 4) + I(out, ph.Hel(i), 4) + I(out, ph.Sol(i), 4) +
               I(out, ph.Mom(i), 4) + I(out, ph.Ter(i), 4) + F(out, pp.Brind(i, 1), 8, 4) +
               F(out, pp.RMua(i, 1), 8, 4) + F(out, pp.RMub(i, 1), 8, 4) + F(out, pp.RMuc(i, 1), 8, 4) +
               I(out, pp.Jtyp(i, 1), 5) + I(out, pp.Nsp_Ref(i, 1), 7) + I(out, pp.Ph_Shift(i, 1), 7) +
               I(out, ph.N_Domains(i), 7));
      out.line("!");
    }
    return;
  }
  out.line("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
  out.line(I(out, ph.Nat(i), 4) + I(out, ph.Dis(i), 4) + I(out, ph.Ang(i), 4) + I(out, ph.Jbt(i), 4) +
           I(out, ph.Isy(i), 4) + I(out, ph.Str(i), 4) + I(out, ph.Furth(i), 4) + F(out, ph.ATZ(i), 16, 4) +
           I(out, nvk, 4) + I(out, more, 4));
  if (more != 0) {
    out.line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    out.line(I(out, ph.Jvi(i), 4) + I(out, ph.Jdi(i), 4) + I(out, ph.Hel(i), 4) + I(out, ph.Sol(i), 4) +
             I(out, ph.Mom(i), 4) + I(out, ph.Ter(i), 4) + I(out, ph.N_Domains(i), 7));
  }
  const int npatt = Run_Dimensions.NPATT;
  out.line(format_line("(a,i3,a)", {"!Contributions (0/1) of this phase to the", npatt, " patterns"}));
  std::string contributions;
  for (int n = 1; n <= npatt; ++n) contributions += I(out, pp.Contribution(i, n), 2);
  out.line(contributions);
  for (int n = 1; n <= npatt; ++n) {
    // A pattern the phase does not contribute to has a 0 on the line above and no block of its
    // own. The reader has to know from those flags how many blocks to expect, so the two must
    // agree.
    if (pp.Contribution(i, n) == 0) continue;
    // Integrated intensities without a structure: Irf 2, kept in the model.
    if (jbt == 2) pp.Irf(i, n) = 2;
    out.line(format_line("(a,i3)", {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", n}));
    out.line(I(out, pp.Irf(i, n), 4) + I(out, pp.Npr(i, n), 4) + I(out, pp.Jtyp(i, n), 5) +
             I(out, pp.Nsp_Ref(i, n), 7) + I(out, pp.Ph_Shift(i, n), 7));
    out.line(format_line("(a,i3)", {"! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", n}));
    out.line(F(out, pp.Pref_Direction(i, 1, n), 7, 3) + F(out, pp.Pref_Direction(i, 2, n), 7, 3) +
             F(out, pp.Pref_Direction(i, 3, n), 7, 3) + F(out, pp.Brind(i, n), 7, 3) + F(out, pp.RMua(i, n), 7, 3) +
             F(out, pp.RMub(i, n), 7, 3) + F(out, pp.RMuc(i, n), 7, 3));
  }
  out.line("!");
}

void write_bond_valence_lines(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  // Jdi is a field of the More line, so without that line the file could not announce these lines.
  // Only Jdi 3 and 4 ask for them.
  if (written_more(i) == 0 || !(ph.Jdi(i) == 3 || ph.Jdi(i) == 4)) return;
  out.line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  out.line(F(out, ph.Bvs_Max_Dist(i), 12, 4) + F(out, ph.Bvs_Max_Angle(i), 12, 4) + "        " +
           runtime::Format_Text("(a3)", {ph.Bvs_Keyword(i).view()}));
  // Any other keyword ends the block after the distance line; the ion counts and names go only
  // with BVS.
  if (ph.Bvs_Keyword(i).trimmed() != "BVS") return;
  out.line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  out.line(I(out, ph.N_cations(i), 8) + "    " + I(out, ph.N_anions(i), 8) + "    " + "        " +
           F(out, ph.Bvs_Tolerance(i), 8, 2));
  std::string cations, anions;
  for (int k = 1; k <= ph.N_cations(i); ++k) cations += std::string(ph.Bvs_Cations(k, i).view()) + " ";
  for (int k = 1; k <= ph.N_anions(i); ++k) anions += std::string(ph.Bvs_Anions(k, i).view()) + " ";
  out.line(cations);
  out.line(anions);
  out.line("!");
}

// The index counts from 1 and its sign matters: -3 gives the third table entry with all nine
// elements negated. Zero or an index beyond the table gives a default matrix instead of reading
// outside it.
math3d::Matrix3<int> table_matrix(int v) {
  if (v == 0 || std::abs(v) > symmetry::Num_Rotation_Entries) return math3d::Matrix3<int>{};
  math3d::Matrix3<int> m = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(v) - 1)];
  if (v < 0)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) m(r, c) = -m(r, c);
  return m;
}

// Used for the matrices that carry a phase: nine integers of width 4 row by row, then the phase in
// 12, 48 characters in all.
std::string matrix_fields(Editor_Lines& out, int v, float phase) {
  const math3d::Matrix3<int> m = table_matrix(v);
  std::string s;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) s += I(out, m(r, c), 4);
  return s + F(out, phase, 12, 6);
}

// The stored symmetry lines, each without its trailing blanks.
void write_stored_lines(Editor_Lines& out, int i) {
  const auto& lines = editor_model::Symmetry_Text_Lines.lines(i);
  // The recorded count may exceed the lines held, so the smaller of the two limits the loop.
  const int n = std::min<int>(Phase_Tables.N_Symmetry_Text_Lines(i), static_cast<int>(lines.size()));
  for (int k = 0; k < n; ++k) out.line(trimmed(lines[static_cast<std::size_t>(k)].view()));
}

void write_time_reversal(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  out.line("! Time Reversal Operations on Crystal Space Group");
  // There is one value for each operator, and one more when Cen is not 1.
  const int count = ph.Nsym(i) + (ph.Cen(i) != 1 ? 1 : 0);
  std::string s;
  for (int k = 1; k <= count; ++k) {
    s += I(out, ph.Time_Reversal(k, i), 3);
    // Lines break after 25 values. A count of 30 gives lines of 25 and 5, and a count of exactly
    // 25 gives one line, with no empty line after it.
    if (k % 25 == 0 || k == count) {
      out.line(s);
      s.clear();
    }
  }
}

// The operators of the stored block lines: the reader keeps one operator of
// each set equal under the centring, so Nsym of the model may be smaller
// than the count of the lines, which the header must give.
int stored_operator_count(int i) {
  const auto& lines = editor_model::Symmetry_Text_Lines.lines(i);
  const int n = std::min<int>(Phase_Tables.N_Symmetry_Text_Lines(i), static_cast<int>(lines.size()));
  // With Isy 2 every stored line is an operator; in the other forms only lines that start with an
  // operator keyword count, since one operator may take several lines.
  if (Phase_Tables.Isy(i) == 2) return n;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    if (pcr_rules::Operator_Line_Keyword(lines[static_cast<std::size_t>(k)].view()) != pcr_rules::Operator_Keyword::None) ++count;
  }
  return count;
}

void write_symmetry_block(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  const int jbt = std::abs(ph.Jbt(i));
  const int isy = ph.Isy(i);
  // For Isy 1 the operators are printed from the tables, so the model's Nsym fits. The other forms
  // copy the stored lines, and their header must count those.
  const int nsym = isy != 1 ? stored_operator_count(i) : ph.Nsym(i);
  // With Isy 0 the symmetry comes from the space-group symbol, so there is no block, at most the
  // time-reversal line.
  if (isy == 0) {
    if (pcr_rules::Time_Reversal_Line_Present(ph.Jbt(i), isy, ph.Mag_Symmetry_Below(i))) write_time_reversal(out, i);
    return;
  }
  // A magnetic group's lines were written as the space-group line.
  if (pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), isy)) return;
  // Jbt 15 is tested before Isy -2, so such a phase keeps the header with DepMat whatever its Isy.
  if (jbt == 15) {
    out.line("!Nsym Cen Laue DepMat MagMat");
    out.line(I(out, nsym, 4) + I(out, ph.Cen(i), 4) + I(out, ph.Laue(i), 4) + I(out, ph.DepMat(i), 4) +
             I(out, ph.MagMat(i), 4));
  } else if (isy == -2) {
    out.line("! Nsym   Cen  Laue Ireps N_Bas");
    out.line(I(out, nsym, 6) + I(out, ph.Cen(i), 6) + I(out, ph.Laue(i), 6) + I(out, ph.MagMat(i), 6) +
             I(out, ph.N_Bas(i), 6));
    out.line("! Real(0)-Imaginary(1) indicator for Ci");
    std::string s;
    for (int f = 1; f <= ph.N_Bas(i); ++f) s += I(out, ph.Coefficient_Kind(f, i), 3);
    out.line(s);
  } else {
    out.line("!Nsym Cen Laue MagMat");
    out.line(I(out, nsym, 4) + I(out, ph.Cen(i), 4) + I(out, ph.Laue(i), 4) + I(out, ph.MagMat(i), 4));
  }
  // Past this point only Isy 1 remains, the one form whose operators are built from the tables.
  if (isy != 1) {
    out.line("!");
    write_stored_lines(out, i);
    out.line("!");
    return;
  }
  if (ph.Nsym(i) != 0) out.line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
  if (ph.MagMat(i) != 0) out.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  if (ph.DepMat(i) != 0) out.line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  // Jbt has lost its sign here, so negative phase types behave like the positive ones. Only these
  // types get magnetic matrices, even if MagMat is not 0.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  for (int c = 1; c <= ph.Nsym(i); ++c) {
    const math3d::Matrix3<int> r = table_matrix(ph.Op_Rotation_Index(c, i));
    std::string s;
    for (int row = 1; row <= 3; ++row) {
      for (int col = 1; col <= 3; ++col) s += I(out, r(row, col), 4);
      s += F(out, ph.Op_Translation(c, row, i), 12, 6);
    }
    out.line(s);
    // The matrices of an operator follow it directly, displacement ones before magnetic ones. For
    // Jbt 15 with DepMat 1 and MagMat 2, each operator takes four lines: itself, one and two.
    if (jbt == 15)
      for (int m = 1; m <= ph.DepMat(i); ++m)
        out.line(matrix_fields(out, ph.Dep_Rotation_Index(m, c, i), ph.Dep_Phase(m, c, i)));
    if (magnetic)
      for (int m = 1; m <= ph.MagMat(i); ++m)
        out.line(matrix_fields(out, ph.Mag_Rotation_Index(m, c, i), ph.Mag_Phase(m, c, i)));
  }
}

void write_space_group_line(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  const int jbt = std::abs(ph.Jbt(i));
  // The lines of a magnetic group as read, without the blanks that pad them
  // (as the refinement program writes them).
  if (ph.Isy(i) != 0 && pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i))) {
    // The symmetry block returns early for these same phases, so the stored lines appear once.
    // Both functions must keep using the same rule.
    write_stored_lines(out, i);
    return;
  }
  const std::string symbol(ph.Spg_Symbol(i).view());
  // This test comes before the plain HALL case, because a Hall symbol can also need the text about
  // magnetic symmetry and then gets both prefix and suffix.
  if (ph.Mag_Symmetry_Below(i) != 0) {
    out.line((ph.Spg_Kind(i) == 1 ? "HALL " : "") + a20(symbol) + " Magnetic symmetry below");
  } else if (ph.Spg_Kind(i) == 1) {
    out.line("HALL " + a20(symbol));
  } else {
    out.line("!");
    out.line(a20(symbol) + (jbt == 1 || jbt == 5 ? "     <--Space group symbol for hkl generation"
                                                 : "     <--Space group symbol"));
  }
}

}  // namespace

void write_phase_header(Editor_Lines& out, int i) {
  const std::string rule = "!" + std::string(79, '-');
  out.line(rule);
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    // The R_Bragg comment is left out for patterns that are switched off and for those the phase
    // does not contribute to.
    if (Pattern_Tables.Pattern_Flags(n) == 0 || Phase_Pattern_Tables.Contribution(i, n) == 0) continue;
    out.line(format_line("(a,i3,a,i3,a)", {"!  Data for PHASE number: ", i, "  ==> Current R_Bragg for Pattern#", n, ": "}) +
             F(out, Phase_Pattern_Tables.R_Bragg(i, n), 8, 2));
  }
  out.line(rule);
  out.line(Phase_Tables.Phase_Name(i).trimmed());
  out.line("!");
  // The order of these calls is the order of the file. The first two also write into the model:
  // the command text, and Irf for phases with Jbt 2 or -2 in the multi-pattern layout.
  write_commands(out, i);
  write_phase_lines(out, i);
  write_bond_valence_lines(out, i);
  write_space_group_line(out, i);
  write_symmetry_block(out, i);
}

}  // namespace qv::editor_writer::detail
