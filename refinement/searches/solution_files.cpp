/*
 * Writes kept solutions as phase blocks, one file per solution. The outer loop goes through the
 * solutions and, for each phase in table order, emits the heading, commands, counts and symmetry,
 * then moves the solution's values into the shared atom tables and hands over to one of four atom
 * writers chosen by Jbt. The atom writers read the tables directly, so put_solution has to run
 * before them. Records leave through Writer, and a running atom offset ties each phase to its
 * stretch of the common atom table. IANA and SHF serve as scratch space for linked parameters.
 */
#include "refinement/searches/solution_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/writer_lines.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/listing_io.h"
#include "refinement/searches/model_walk.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::searches {

namespace {

// One unit number serves every file, because each is closed before the next is opened.
constexpr int Unit = 50;

using Items = std::vector<runtime::Out_Item>;

// Holds only the unit number; opening and closing stay with the caller. line drops trailing
// blanks, raw keeps them, and fmt may write several records, since a format with slashes or more
// items than fields yields more than one.
struct Writer {
  int unit;
  void line(std::string_view text) { runtime::Write_Record(unit, runtime::Trim_Right(text)); }
  void raw(std::string_view text) { runtime::Write_Record(unit, text); }
  void fmt(std::string_view f, const Items& items) {
    for (const auto& r : detail::Records(f, items)) runtime::Write_Record(unit, r);
  }
};

float codeword(const tables::Atom_Entry& a, int s) {
  const auto S = static_cast<std::size_t>(s);
  return pcr_rules::Make_Codeword(a.Number[S], a.Code[S]);
}

void add_codes(Items& it, const tables::Atom_Entry& a, std::initializer_list<int> slots) {
  for (int s : slots) it.emplace_back(codeword(a, s));
}
// Both ends are inclusive, so 1 to 5 appends five items. With codes set, the slot's codeword is
// appended instead of its value.
void add_range(Items& it, const tables::Atom_Entry& a, int from, int to, bool codes) {
  for (int s = from; s <= to; ++s)
    it.emplace_back(codes ? codeword(a, s) : a.Value[static_cast<std::size_t>(s)]);
}
// Fills the code columns of lines whose codes are written as zero; n must match the number of
// those fields, or later items slide into the wrong columns.
void add_zeros(Items& it, int n) {
  for (int i = 0; i < n; ++i) it.emplace_back(0.0f);
}

// The values of `slots` in fields of w columns: a displacement parameter
// (Biso, the betas) with five significant figures at least, one column
// wider when w cannot hold them, as the refinement's control file has them;
// every other value in Fw.d.
std::string value_fields(const tables::Atom_Entry& a, std::initializer_list<int> slots, int w, int d) {
  control_file::Control_File_Lines l;
  std::string s;
  for (int slot : slots) s += control_file::Atom_Slot_Field(l, a.Value[static_cast<std::size_t>(slot)], slot, w, d);
  return s;
}

std::string info_text(const tables::Atom_Entry& a) { return std::string(a.Atom_Comment.trimmed()); }

// The MAGDOM lines of the phase's commands with the values of its domains.
void rewrite_magdom_lines(tables::Phase_Entry& ph, const tables::Magnetic_Domain_Set_Type& set) {
  // Counts the MAGDOM lines met so far, so the nth such line receives the values of domain n.
  // Lines without a colon do not advance it.
  int d = 0;
  const int count = std::clamp(ph.Command_Count, 0, tables::Max_Command_Lines);
  for (int c = 1; c <= count; ++c) {
    auto& line = ph.Command_Lines[static_cast<std::size_t>(c)];
    std::string text(line.view());
    const auto colon = text.find(':');
    if (text::Upper_Case(text).find("MAGDOM") == std::string::npos || colon == std::string::npos) continue;
    ++d;
    // MAGDOM lines beyond the number of domains keep their text.
    if (d > detail::Domain_Count(set)) continue;
    const auto D = static_cast<std::size_t>(d);
    auto cw = [&](int k) { return pcr_rules::Make_Codeword(set.Population_Number[D][static_cast<std::size_t>(k)],
                                                           set.Population_Code[D][static_cast<std::size_t>(k)]); };
    // Values come first and codewords after them: with Chirality two of each, 36 columns in all,
    // otherwise one of each in 18. Everything up to and including the colon is kept from the old
    // line.
    const std::string values =
        set.Chirality ? detail::Line("(2f10.5,2f8.2)", {set.Population[D][0], set.Population[D][1], cw(0), cw(1)})
                      : detail::Line("(f10.5,f8.2)", {set.Population[D][0], cw(0)});
    // What does not fit the 132 columns of a command line is cut.
    line = text.substr(0, colon + 1) + values;
  }
}

// Isy selects the form: 0 writes at most the time reversal list, 1 writes numeric operators, and
// any other value copies the stored group text after the counts line.
void write_symmetry(Writer& w, const tables::Phase_Entry& ph, const tables::Phase_Symmetry_Entry& sym) {
  const int jb = std::abs(ph.Jbt);
  if (ph.Isy == 0) {
    if (jb != 10 || ph.Mag_Symmetry_Below == 0) return;
    w.line("! Time Reversal Operations on Crystal Space Group");
    Items it;
    // A Cen other than 1 adds one entry after those of the Nsym operators: Nsym 8 with Cen 2 gives
    // 9 values, unless Max_Time_Reversal is smaller.
    const int count = std::min(sym.Nsym + (sym.Cen != 1 ? 1 : 0), tables::Max_Time_Reversal);
    for (int i = 1; i <= count; ++i) it.emplace_back(sym.Time_Reversal[static_cast<std::size_t>(i)]);
    w.fmt("(24i3)", it);
    return;
  }
  w.line("!Nsym Cen Laue MagMat");
  w.fmt("(4i4)", {sym.Nsym, sym.Cen, sym.Laue_Class_Number, sym.MagMat});
  if (ph.Isy == 1) {
    if (sym.Nsym == 0) return;
    w.line("!S11 S12 S13     T1        S21 S22 S23     T2" "    S31 S32 S33       T3");
    if (sym.MagMat != 0) w.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
    const auto& g = ph.Space_Group;
    for (int j = 1; j <= sym.Nsym && j <= static_cast<int>(g.Ops.size()); ++j) {
      const auto& op = g.Ops[static_cast<std::size_t>(j - 1)];
      Items it;
      // Each matrix row is followed by its own translation component, giving the twelve items that
      // 3(3i4,f12.6) takes in one record.
      for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 3; ++k) it.emplace_back(op.Rotation(i, k));
        it.emplace_back(op.Translation[static_cast<std::size_t>(i - 1)]);
      }
      w.fmt("(3(3i4,f12.6))", it);
      if ((jb == 1 || jb == 5 || jb == 10) && sym.MagMat > 0)
        for (int m = 1; m <= std::min(sym.MagMat, tables::Max_Operator_Matrices); ++m) {
          // The index is signed: its magnitude picks a one-based table entry and its sign
          // multiplies the whole matrix. An index of -3 therefore writes the negated entry at
          // position 2 of the zero-based table.
          const int v = sym.Mag_Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)];
          Items mt;
          // A code 0 has no table entry: its matrix is written as zeros.
          const bool known = v != 0 && std::abs(v) <= symmetry::Num_Rotation_Entries;
          const int sign = v < 0 ? -1 : 1;
          for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
              mt.emplace_back(known ? sign * symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(v) - 1)](r, c)
                                    : 0);
          mt.emplace_back(sym.Mag_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)]);
          w.fmt("(9i4,f12.6)", mt);
        }
    }
    return;
  }
  for (int i = 1; i <= ph.Magnetic_Group_Lines && i <= static_cast<int>(ph.Magnetic_Group_Text.size()); ++i)
    w.line(ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].view());
  w.line("!");
}

// Writes a value line and a code line per atom, then extra lines according to the magnitude of
// N_t: 2 adds the betas, 4 the form-factor parameters, 5 both, with the betas last.
void write_nuclear_atoms(Writer& w, const tables::Phase_Entry& ph, int off) {
  w.line("!Atom   Typ       X        Y        Z     Biso" "      Occ     In Fin N_t  /Codes");
  if (ph.Atom_Term_Level != 0) w.line("!      beta11   beta22   beta33   beta12" "   beta13   beta23  /Codes");
  // Atoms of all phases share one table numbered from 1, so those of this phase begin just after
  // off.
  for (int a = off + 1; a <= detail::Last_Atom(off, ph.Nat); ++a) {
    const auto& at = tables::Atom_Tables(a);
    w.raw(detail::Line("(a,1x,a)", {at.Label, at.Typ}) + "  " + value_fields(at, {1, 2, 3, 4, 5}, 9, 5) +
          detail::Line("(3i4)", {at.In, at.Fin, at.N_t}));
    Items it;
    add_range(it, at, 1, 5, true);
    w.fmt("(13x,5f9.2)", it);
    const int nt = std::abs(at.N_t);
    auto betas = [&] {
      w.raw("    " + value_fields(at, {13, 14, 15, 16, 17, 18}, 9, 5));
      Items b;
      add_zeros(b, 6);
      w.fmt("(4x,6f9.2)", b);
    };
    if (nt == 2) betas();
    if (nt == 4 || nt == 5) {
      w.line("! Form-factor refinable parameters");
      // The fourteen form-factor parameters go out in two blocks of seven, slots 19 to 25 and 26
      // to 32, each followed by a line of seven zeros.
      for (int from : {19, 26}) {
        Items f;
        add_range(f, at, from, from + 6, false);
        add_zeros(f, 7);
        w.fmt("(4x,7f9.5/4x,7f9.2)", f);
      }
      if (nt == 5) betas();
    }
  }
}

// The label decides the layout of each atom: group head, free atom or further group member. The
// item lists are built in the exact order of the format fields, so a change to one needs the same
// change to the other.
void write_rigid_body_atoms(Writer& w, const tables::Phase_Entry& ph, int off) {
  const int last = detail::Last_Atom(off, ph.Nat);
  w.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  // The whole phase is scanned before the heading is written, because a single heading covers all
  // its atoms. One atom whose slot 6 rounds to 4 or -4 is enough to select the distance and angle
  // wording.
  for (int a = off + 1; a <= last; ++a) zmatrix |= std::lround(std::fabs(tables::Atom_Tables(a).Value[6])) == 4;
  w.line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                 : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int a = off + 1; a <= last; ++a) {
    const auto& at = tables::Atom_Tables(a);
    const std::string label(at.Label.view());
    const std::string info = info_text(at);
    if (pcr_rules::Is_Flag_One(label)) {
      // (A) a group head.
      const char* f = nullptr;
      // The four formats take the same items and differ only in the decimals of some fields. Vek
      // below 1 uses five decimals throughout the values; otherwise Mag decides, and f stays null
      // for a Mag outside 0 to 3.
      if (at.Vek < 1)
        f = "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)";
      else if (at.Mag == 0 || at.Mag == 3)
        f = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,f9.5,2f9.3,3f9.5,2f9.3,2i6/4x,7f9.2)";
      else if (at.Mag == 1)
        f = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,6f9.5,2f9.3,2i6/4x,7f9.2)";
      else if (at.Mag == 2)
        f = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,f9.5,f9.3,4f9.5,2f9.3,2i6/4x,7f9.2)";
      if (!f) continue;
      // Four records are filled in sequence: label to comment, eight zeros, slots 9 to 16 with Vek
      // and Mag, then seven zeros.
      Items it{at.Label, at.Typ};
      add_range(it, at, 1, 8, false);
      it.emplace_back(at.Spc), it.emplace_back(info);
      add_zeros(it, 8);
      add_range(it, at, 9, 16, false);
      it.emplace_back(at.Vek), it.emplace_back(at.Mag);
      add_zeros(it, 7);
      w.fmt(f, it);
    } else if (pcr_rules::Is_Zero_Code(label)) {
      // (B) a free atom.
      Items it{at.Label, at.Typ};
      add_range(it, at, 1, 5, false);
      // The two zeros fill the middle fields of 4i3, between N_t and Spc.
      it.emplace_back(at.N_t), it.emplace_back(0), it.emplace_back(0), it.emplace_back(at.Spc), it.emplace_back(info);
      add_zeros(it, 5);
      w.fmt("(a,1x,a,2x,5f9.5,20x,4i3,2x,a/13x,5f9.2)", it);
      if (at.N_t == 2) {
        Items b;
        add_range(b, at, 13, 18, false);
        add_zeros(b, 6);
        w.fmt("(4x,6f9.5/4x,6f9.2)", b);
      }
    } else {
      // (C) another atom of a group.
      Items it{at.Label, at.Typ};
      add_range(it, at, 1, 5, false);
      // Slots 6 to 8 are stored as floats but go into i4 fields, so they are rounded to the
      // nearest integer; truncation would turn 2.9999 into 2.
      for (int s : {6, 7, 8}) it.emplace_back(static_cast<int>(std::lround(at.Value[static_cast<std::size_t>(s)])));
      it.emplace_back(at.Spc), it.emplace_back(info);
      w.fmt("(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", it);
      const char* f = nullptr;
      if (at.Vek < 1 || at.Mag == 1)
        f = "(13x,5f9.2/4x,3f9.5/4x,3f9.2)";
      else if (at.Mag == 0 || at.Mag == 3)
        f = "(13x,5f9.2/4x,f9.5,2f9.3/4x,3f9.2)";
      else if (at.Mag == 2)
        f = "(13x,5f9.2/4x,f9.5,f9.3,f9.5/4x,3f9.2)";
      if (!f) continue;
      // Eleven items match each of the three formats: five zeros, the values of slots 9 to 11,
      // then three zeros.
      Items c;
      add_zeros(c, 5);
      add_range(c, at, 9, 11, false);
      add_zeros(c, 3);
      w.fmt(f, c);
    }
  }
}

// The sign of Jbt changes only the heading; the slots written are the same. N_t adds line pairs of
// values and codewords: 1 the slots 6 to 12, 2 the betas, 3 both in that order.
void write_jbt10_atoms(Writer& w, const tables::Phase_Entry& ph, int off) {
  w.line("!Atom   Typ    Mag Vek      X         Y    " "     Z       Biso      Occ    N_type");
  w.line("!Line below:Codes");
  w.line(ph.Jbt < 0 ? "!       Rm      Rphi   Rtheta        Im   " "    Rphi     Rtheta      MagPh"
                    : "!       Rx       Ry        Rz        Ix   " "     Iy        Iz      MagPh");
  w.line("!Line below:Codes or...");
  w.line("!    beta11   beta22   beta33   beta12" "   beta13   beta23  /Line below:Codes");
  for (int a = off + 1; a <= detail::Last_Atom(off, ph.Nat); ++a) {
    const auto& at = tables::Atom_Tables(a);
    // (An X at the end of a format writes nothing: the blank is added.)
    w.raw(detail::Line("(a,1x,a,3x,i4,1x,i2)", {at.Label, at.Typ, at.Mag, at.Vek}) + " " +
          value_fields(at, {1, 2, 3, 4, 5}, 10, 5) + detail::Line("(i5)", {at.N_t}));
    Items c;
    add_range(c, at, 1, 5, true);
    w.fmt("(22x,5f10.2)", c);
    if (at.N_t == 1 || at.N_t == 3) {
      Items m;
      add_range(m, at, 6, 12, false);
      m.emplace_back(" <-MagPar");
      w.fmt("(7f10.5,a)", m);
      Items mc;
      add_range(mc, at, 6, 12, true);
      w.fmt("(7f10.2)", mc);
    }
    if (at.N_t == 2 || at.N_t == 3) {
      w.raw(value_fields(at, {13, 14, 15, 16, 17, 18}, 10, 5) + " <-Betas");
      Items bc;
      add_range(bc, at, 13, 18, true);
      w.fmt("(6f10.2)", bc);
    }
  }
}

// Each atom takes four records: values, codes, further values, further codes. The headings depend
// on Jbt and Isy, while the slots and formats below them do not.
void write_magnetic_atoms(Writer& w, const tables::Phase_Entry& ph, int off) {
  const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy == -2) {
    w.line(head + "   Biso   Occ      C1      C2      C3");
    w.line("!       C4     C5     C6      C7      C8    " "  C9     MagPh");
  } else if (ph.Jbt == 1) {
    w.line(head + "   Biso   Occ      Rx      Ry      Rz");
    w.line("!       Ix     Iy     Iz    beta11  beta22  " "beta33   MagPh");
  } else if (ph.Jbt == -1) {
    w.line(head + "   Biso   Occ      Rm      Rphi  Rtheta");
    w.line("!       Im   Iphi   Itheta  beta11  beta22  " "beta33   MagPh");
  } else {
    w.line(head + "   Biso   Occ      Mom     Phic   Phase");
    w.line("!     Phi & Theta  of Cone-axis + unused params");
  }
  for (int a = off + 1; a <= detail::Last_Atom(off, ph.Nat); ++a) {
    const auto& at = tables::Atom_Tables(a);
    Items six_to_eight, codes, phase{at.Value[12]}, more_codes;
    add_range(six_to_eight, at, 6, 8, false);
    add_range(codes, at, 1, 8, true);
    // Slot 12 is moved to the end here because its value is also written last, under MagPh; the
    // codes must stand in the same columns order as the values above them.
    add_codes(more_codes, at, {9, 10, 11, 13, 14, 15, 12});
    w.raw(detail::Line("(a,1x,a,i3,1x,i2)", {at.Label, at.Typ, at.Mag, at.Vek}) + " " +
          value_fields(at, {1, 2, 3, 4, 5}, 8, 5) + detail::Line("(3f8.3)", six_to_eight));
    w.fmt("(18x,8f8.2)", codes);
    w.raw("  " + value_fields(at, {9, 10, 11, 13, 14, 15}, 8, 3) + detail::Line("(f8.5)", phase));
    w.fmt("(2x,7f8.2)", more_codes);
  }
}

// Solution k into the atoms of phase i (the phase parameters and the domain
// populations keep their current values).
void put_solution(int p, int i, int off, int nat, int k) {
  auto& R = dimensions::Refinement_Arrays;
  // The smallest extent bounds n, so one range test covers all four arrays.
  const int top = std::min({R.IANA.extent(1), R.NUMPAR.extent(1), R.SHF.extent(1), R.SOLUC.extent(1)});
  // Clearing the marks makes each call treat the first place of a parameter as not yet visited.
  for (int n = 1; n <= top; ++n) R.IANA(n) = 0;
  detail::Walk_Places(p, i, off, nat, detail::Atoms, [&](float& v, int n, float m) {
    // Places without a parameter number, or whose parameter has a NUMPAR other than 1, keep their
    // current value.
    if (n < 1 || n > top || R.NUMPAR(n) != 1) return;
    if (R.IANA(n) == 0) {
      // The first place of a parameter takes the solution value itself, and the change is stored
      // for places linked to it. The shift has to be computed before v is overwritten, or it would
      // be zero.
      const float now = R.SOLUC(n, k);
      R.SHF(n) = now - v;
      v = now;
      R.IANA(n) = 1;
    } else {
      // A linked place moves by its multiplier times that change: if the first place goes from
      // 0.20 to 0.25, a place at 0.80 with multiplier -1 goes to 0.75.
      v += m * R.SHF(n);
    }
  });
}

// Besides writing, this changes the tables: Irf, the MAGDOM command lines and the atom values.
void write_phase_block(Writer& w, int p, int i, int off, int k) {
  auto& ph = tables::Phase_Tables(i);
  auto& pn = tables::Phase_Pattern_Tables(i, p);
  const auto& sym = tables::Phase_Symmetry_Tables(i);
  w.line("!");
  // The figure is the cost kept for solution k, so every phase block of one file shows the same
  // number.
  w.fmt("(a,i3,a,f8.2)", {"!  Data for PHASE number: ", i, "  ==> Current R_Bragg: ",
                          dimensions::Solution_Costs[static_cast<std::size_t>(k)]});
  if (std::abs(ph.Jbt) == 2) pn.Irf = 2;
  w.raw(ph.Name.view());
  w.line("!");
  const int count = std::clamp(ph.Command_Count, 0, tables::Max_Command_Lines);
  if (count > 0) {
    // The lines are rewritten before the loop below prints them, so the file shows the current
    // domain populations.
    if (const auto* set = detail::Domain_Set_Of(i)) rewrite_magdom_lines(ph, *set);
    w.line("COMMANDS");
    for (int c = 1; c <= count; ++c) w.raw(ph.Command_Lines[static_cast<std::size_t>(c)].view());
    w.line("END COMMANDS");
  }
  w.line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt" " Irf Isy Str Furth     ATZ   Nvk Npr More");
  // With the flag Y the count is halved and negated, so Nvk 6 is written as -3.
  const int nvk = ph.Nvk_Opposites.view() == "Y" ? -(ph.Nvk / 2) : ph.Nvk;
  w.fmt("(3i4,3f4.1,5i4,f12.2,3i4)", {ph.Nat, ph.Dis, tables::Phase_Tables.Ang(i), pn.Pr[0], pn.Pr[1], pn.Pr[2],
                                       ph.Jbt, 0, ph.Isy, ph.Str, ph.Furth, ph.ATZ, nvk, pn.Npr, ph.More});
  w.line("!");
  if (ph.More != 0) {
    w.line("!Jvi Jdi Hel Sol Mom Ter  Brind" "   RMua    RMub    RMuc   Jtyp");
    w.fmt("(6i4,4f8.4,i4)", {ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, pn.Brind, pn.RMua, pn.RMub, pn.RMuc,
                             pn.Jtyp});
    w.line("!");
  }
  w.raw(std::string(ph.Spg_Symbol.view()) +
        (ph.Mag_Symmetry_Below != 0 ? " Magnetic symmetry below" : "     <--Space group symbol"));
  write_symmetry(w, ph, sym);
  put_solution(p, i, off, ph.Nat, k);
  const int jb = std::abs(ph.Jbt);
  // Jbt 0 and magnitudes 4 and 10 have their own layouts; every other value goes to the magnetic
  // one.
  if (ph.Jbt == 0)
    write_nuclear_atoms(w, ph, off);
  else if (jb == 4)
    write_rigid_body_atoms(w, ph, off);
  else if (jb == 10)
    write_jbt10_atoms(w, ph, off);
  else
    write_magnetic_atoms(w, ph, off);
}

}  // namespace

void Write_Config_Phase_Pcr(int p) {
  // The limit of 9 keeps the file suffix to a single digit.
  const int files = std::min(Kept_Solution_Count(), 9);
  const std::string code(tables::Run_File_Names.File_Code().trimmed());
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  // Counting down makes solution 1 the last one put into the atoms, which is the state left for
  // the caller.
  for (int k = files; k >= 1; --k) {
    const std::string name = code + ".so" + std::to_string(k);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    const bool open = runtime::Open_Unit(Unit, name, o) == runtime::Io_Ok;
    if (!open) run_services::Write_Message(" => The solution file " + name + " cannot be written");
    // The unit -1 is never written to, since write_phase_block runs only when the file is open.
    Writer w{open ? Unit : -1};
    int off = 0;
    for (int i = 1; i <= nph; ++i) {
      if (open) {
        write_phase_block(w, p, i, off, k);
      } else {
        // The atoms take solution k all the same, as after a written file.
        put_solution(p, i, off, tables::Phase_Tables(i).Nat, k);
      }
      // Advances past this phase's atoms: Nat 5 then 3 gives offsets 0, 5 and 8. A negative Nat
      // counts as none, so the offset cannot move back.
      off += std::max(tables::Phase_Tables(i).Nat, 0);
    }
    if (open) runtime::Close_Unit(Unit);
  }
}

}  // namespace qv::searches
