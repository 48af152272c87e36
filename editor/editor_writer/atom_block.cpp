// The atom lines of a phase in the format its Jbt selects: nuclear (with
// betas, form factors and SASH records), magnetic, the form-factor format of
// |Jbt| 10 with its local frames, the Fourier-component format of |Jbt| 15,
// rigid bodies; then the symmetry-mode and multiple-cell transformation
// lines that close the block. Every atom gets exactly the lines the reader
// reads for it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/pcr_rules/line_rules.h"

namespace qv::editor_writer::detail {

using editor_model::Atom_Tables;
using editor_model::Phase_Tables;

// These two wrappers take the atom first and the slot second, while the tables take the slot
// first, so mind the order when calling either directly. The slots as this code uses them: 1 to 3
// coordinates, 4 Biso, 5 occupancy, 6 to 12 the moment parameters with MagPh in 12, 13 to 18 the
// betas, 19 onwards the form-factor or Fourier-component parameters.
float atom_value(int k, int s) { return Atom_Tables.Atom_Param_Value(s, k); }
float atom_code(int k, int s) { return Atom_Tables.Atom_Param_Code(s, k); }
// Prints count consecutive slots in one fixed format, values and codes alike, with no regard to
// what a slot holds. The run() below uses it for codes and picks the format of each value by its
// slot.
std::string atom_run(Editor_Lines& out, int k, int from, int count, int w, int d, bool codes) {
  std::string s;
  for (int i = 0; i < count; ++i) s += F(out, codes ? atom_code(k, from + i) : atom_value(k, from + i), w, d);
  return s;
}

namespace {

// The value of slot s in its field: every figure of a coordinate or an
// occupancy the width holds, and five at least of a displacement parameter
// (Biso, the betas), one column wider when the width cannot hold them.
bool displacement_slot(int s) { return s == 4 || (s >= 13 && s <= 18); }
// Slot 4 lies in this range too, but value_field asks displacement_slot first, so Biso is
// formatted as a displacement parameter.
bool precise_slot(int s) { return s >= 1 && s <= 5; }
// The order of the two tests matters: slot 4 satisfies both and has to take the first. Slots 6 to
// 12 and 19 upwards satisfy neither and are printed with exactly the d decimals asked for.
std::string value_field(Editor_Lines& out, float x, int s, int w, int d) {
  if (displacement_slot(s)) return PD(out, x, w, d);
  if (precise_slot(s)) return P(out, x, w, d);
  return F(out, x, w, d);
}

float v(int k, int s) { return atom_value(k, s); }
float c(int k, int s) { return atom_code(k, s); }
// Codes have one plain format, but each value is formatted by its own slot. A run from 4 of length
// 2 thus prints Biso through PD and the occupancy through P, within the same w and d.
std::string run(Editor_Lines& out, int k, int from, int count, int w, int d, bool codes) {
  if (codes) return atom_run(out, k, from, count, w, d, codes);
  std::string s;
  for (int i = 0; i < count; ++i) s += value_field(out, v(k, from + i), from + i, w, d);
  return s;
}
// Like run(), for slots that do not follow one another. The magnetic format needs it because its
// second line goes from slot 11 to slot 13 and puts slot 12 at the end.
std::string pick(Editor_Lines& out, int k, std::initializer_list<int> slots, int w, int d, bool codes) {
  std::string s;
  for (int slot : slots) s += codes ? F(out, c(k, slot), w, d) : value_field(out, v(k, slot), slot, w, d);
  return s;
}

// view() keeps the padding of the fixed-width fields (Typ is "Fe  ", not "Fe"). Trimming here
// would shift every column after the label.
std::string lead(int k) {
  return std::string(Atom_Tables.Atom_Label(k).view()) + " " + std::string(Atom_Tables.Typ(k).view());
}
// The comment may be trimmed because it is the last thing on its line and no column depends on its
// length.
std::string comment_of(int k) { return trimmed(Atom_Tables.Atom_Comment(k).view()); }

// The coordinates as the file holds them: a layered phase's coordinate along
// the layer axis in angstroms, when the reader made it a fraction.
float coordinate(int i, int k, int s) {
  // The axis is counted from 1 like the coordinate slots, hence the axis - 1 for the cell lengths.
  // A phase whose axis is not 1, 2 or 3 matches no coordinate, and its values pass through
  // unchanged.
  const int axis = Phase_Tables.Layer_Axis(i);
  float x = v(k, s);
  // Only the local copy is scaled; the table keeps its fraction, so writing twice does not scale
  // twice. With axis 3 and a c length of 12, a stored 0.25 is written as 3.0.
  if (s == axis && Phase_Tables.Layer_Coordinates_Fractional(i))
    x *= editor_model::Phase_Cell(i).Lengths[static_cast<std::size_t>(axis - 1)];
  return x;
}

// These are the species whose Spc names a Radial_Table entry holding a frame. SASH is not among
// them, because its Spc names an entry of Sash_Table instead.
bool local_frame_species(std::string_view t) {
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP";
}

}  // namespace

// The SASH record of an atom is the one its Spc names (the reader numbers
// them), so that moved, copied or deleted atoms keep their own records.
void write_sash_record(Editor_Lines& out, int k) {
  // Spc is a record number counted from 1. With a number outside the table neither of the two
  // record lines is written.
  const int r = Atom_Tables.Spc(k);
  if (r < 1 || r > editor_model::Form_Factor_Entries) return;
  const auto& rec = editor_model::Job_Tables.Sash_Table(r);
  std::string s = std::string(rec.Name.view()) + I(out, rec.N_Terms, 3);
  // The matrix goes row by row onto the same line as the name and the number of terms, eight
  // columns an element.
  for (const auto& row : rec.Matrix)
    for (float m : row) s += F(out, m, 8, 4);
  out.line(s);
  // ylmp: triples (1X,3I3); klj: pairs (2X,2I3). All on one line, which is
  // what the reader reads (twelve klj pairs do not go 11 + 1).
  const std::string type(rec.Name.trimmed());
  // Any name other than ylmp is written as pairs. A triple takes 1 + 3 x 3 = 10 columns and a pair
  // 2 + 2 x 3 = 8, so twelve pairs make one line of 96 columns.
  const bool ylmp = type == "ylmp";
  std::string e;
  for (int t = 0; t < rec.N_Terms; ++t) {
    e += ylmp ? " " : "  ";
    for (int q = 0; q < (ylmp ? 3 : 2); ++q) e += I(out, rec.Terms[t][q], 3);
  }
  out.line(e);
}

namespace {

void write_sash(Editor_Lines& out, int k) { write_sash_record(out, k); }

// Writes a heading and one data line in one of two forms: the stored text when the frame is
// defined by atoms, otherwise the rotation angle and the three components of its axis. An Spc
// outside the table writes neither heading nor data.
void write_local_frame(Editor_Lines& out, int k) {
  const int r = Atom_Tables.Spc(k);
  if (r < 1 || r > editor_model::Form_Factor_Entries) return;
  const auto& rec = editor_model::Job_Tables.Radial_Table(r);
  if (rec.Frame_By_Atoms) {
    out.line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    out.line(rec.Frame_Line.trimmed());
  } else {
    out.line("! Angle and axis of rotation matrix to local orthogonal frame");
    out.line(F(out, rec.Angle, 8, 4) + "  " + F(out, rec.Axis[0], 8, 4) + F(out, rec.Axis[1], 8, 4) +
             F(out, rec.Axis[2], 8, 4));
  }
}

// The exponents of the local-frame record of an atom (its Spc).
void exponents(Editor_Lines& out, int k, int count) {
  // Unlike the local frame, an Spc outside the table still gives a line here, filled with zeros,
  // so the heading written before the call is always followed by its exponents.
  const int r = Atom_Tables.Spc(k);
  std::string e;
  for (int x = 0; x < count; ++x)
    e += I(out, r >= 1 && r <= editor_model::Form_Factor_Entries ? editor_model::Job_Tables.Radial_Table(r).Exponents[x] : 0, 3);
  out.line(e);
}

// The basic pair of the form-factor format: a line of values, then a line with the codes of the
// same slots in the same columns. The tag is appended to the value line only.
void group(Editor_Lines& out, int k, int from, int count, std::string_view tag = {}) {
  out.line(run(out, k, from, count, 10, 5, false) + std::string(tag));
  out.line(run(out, k, from, count, 10, 2, true));
}

// The form-factor lines of a Jbt 10 atom by its Typ.
void typed_form_factor_lines(Editor_Lines& out, int k) {
  // The comparisons below are with the untrimmed four-character Typ. Every branch starts at slot
  // 19 and continues without gaps, so each from must equal the previous from plus its count; the
  // headings only name the columns and do not affect which slots are written.
  const std::string_view t = Atom_Tables.Typ(k).view();
  if (t == "MULT") {
    out.line("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
    group(out, k, 19, 7, " <-Multipole");
    out.line("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
    group(out, k, 26, 7);
    out.line("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
    group(out, k, 33, 7);
    out.line("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
    group(out, k, 40, 7);
    out.line("!   A(42+)    A(43+)    A(44+)    Zed(4)");
    // The last group of MULT is short: four runs of seven cover slots 19 to 46, and these four end
    // at slot 50, the highest used by any species here.
    group(out, k, 47, 4);
    out.line("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
    exponents(out, k, 6);
  } else if (t == "DIPO") {
    out.line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    group(out, k, 19, 7, " <- p-orbital");
    group(out, k, 26, 7);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, k, 2);
  } else if (t == "QUAD") {
    out.line("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    group(out, k, 19, 7, " <- d-orbital");
    out.line("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    group(out, k, 26, 4);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, k, 2);
  } else if (t == "HXAP") {
    out.line("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    group(out, k, 19, 7, " <- f-orbital");
    out.line("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    group(out, k, 26, 7);
    out.line("!     Zeff");
    group(out, k, 33, 1);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, k, 2);
  } else if (t == "DISP") {
    out.line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    group(out, k, 19, 7, " <- sp-hybrid orbital");
    out.line("! Phi(00+)   Zeff(p)   Zeff(s)");
    group(out, k, 26, 3);
    out.line("! Exponents(np, ns) & Radial Model :");
    exponents(out, k, 3);
  } else {
    // Every other species, SASH included, gets the fourteen plain parameters of slots 19 to 32 and
    // no exponents line. The SASH record itself is added by the caller.
    group(out, k, 19, 7, " <-FormFactor");
    group(out, k, 26, 7);
  }
}

// The sixth beta has a field of 10 columns where the first five have 9, so it is written apart
// from the run. The code line repeats that split, which keeps each code under its value.
void betas(Editor_Lines& out, int k, std::string_view indent, std::string_view tag) {
  out.line(std::string(indent) + run(out, k, 13, 5, 9, 5, false) + PD(out, v(k, 18), 10, 5) + std::string(tag));
  out.line(std::string(indent) + run(out, k, 13, 5, 9, 2, true) + F(out, c(k, 18), 10, 2));
}

// Pair r starts at slot 19 + 7r, so two pairs cover 19 to 25 and 26 to 32. These slots get the
// plain format, and d is therefore the exact number of decimals.
void form_factor_pairs(Editor_Lines& out, int k, int pairs, int d = 4) {  // 7F10.4 / 7F10.2
  out.line("! Form-factor refinable parameters");
  for (int r = 0; r < pairs; ++r) {
    out.line(run(out, k, 19 + 7 * r, 7, 10, d, false));
    out.line(run(out, k, 19 + 7 * r, 7, 10, 2, true));
  }
}

// The position of the betas depends on N_type: for 2 they come directly after the atom's codes,
// for 5 they close the atom, after the form factors and any SASH record. The two calls cannot be
// merged without changing the order of the lines.
void nuclear_tail(Editor_Lines& out, int k) {
  const int nt = Atom_Tables.N_type(k);
  if (nt == 2) betas(out, k, "    ", "");
  if (pcr_rules::Form_Factor_Lines_Present(nt)) {
    form_factor_pairs(out, k, 2);
    if (Atom_Tables.Typ(k).view() == "SASH") write_sash(out, k);
  }
  if (nt == 5) betas(out, k, "    ", " <- Betas 11,22,33,12,13,21");
}

// Atoms of all phases share one numbering, and first is the count of those before this phase. With
// first 5 and Nat 3 the loop writes atoms 6, 7 and 8.
void write_nuclear(Editor_Lines& out, int i, int first) {
  auto& at = Atom_Tables;
  out.line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  if (Phase_Tables.Extra_Atom_Lines(i) != 0) out.line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  for (int k = first + 1; k <= first + Phase_Tables.Nat(i); ++k) {
    out.line(lead(k) + "  " + P(out, coordinate(i, k, 1), 9, 5) + P(out, coordinate(i, k, 2), 9, 5) +
             P(out, coordinate(i, k, 3), 9, 5) + PD(out, v(k, 4), 9, 5) + P(out, v(k, 5), 10, 5) +
             I(out, at.In_Fin(1, k), 4) + I(out, at.In_Fin(2, k), 4) + I(out, at.N_type(k), 4) +
             I(out, at.Spc(k), 5) + "  " + comment_of(k));
    // The codes repeat the widths of the values above, four fields of 9 and one of 10. The
    // integers In, Fin, N_t and Spc have no codes.
    out.line(std::string(13, ' ') + run(out, k, 1, 4, 9, 2, true) + F(out, c(k, 5), 10, 2));
    nuclear_tail(out, k);
  }
}

// Jbt 1, -1, 5, -5 and the other magnetic forms.
void write_magnetic(Editor_Lines& out, int i, int first) {
  auto& ph = Phase_Tables;
  // The sign of Jbt, Isy and Hel choose only the headings below; the atom lines have one layout
  // for all of them. For example, Jbt 1 with Isy -2 gets the C1 to C9 headings, Jbt -1 with Hel 2
  // gets Mr, Mi and Chi, and Jbt -5 gets the cone headings whatever its Hel.
  const int jbt = ph.Jbt(i);
  const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (jbt >= 0 && ph.Isy(i) != -2) {
    out.line(head + "   Biso    Occ      Rx      Ry      Rz");
    out.line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
  } else if (jbt >= 0) {
    out.line(head + "   Biso    Occ      C1      C2      C3");
    out.line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (ph.Hel(i) != 2 && jbt != -5) {
    out.line(head + "   Biso    Occ      Rm      Rphi  Rtheta");
    out.line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else if (jbt != -5) {
    out.line(head + "   Biso    Occ      Mr       Mi     Chi");
    out.line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else {
    out.line(head + "   Biso    Occ      Mom     Phic   Phase");
    out.line("!   Phi & Theta  of Cone-axis + unused params");
  }
  auto& at = Atom_Tables;
  for (int k = first + 1; k <= first + ph.Nat(i); ++k) {
    std::string xyz;
    for (int s = 1; s <= 3; ++s) xyz += P(out, coordinate(i, k, s), 8, 5);
    out.line(lead(k) + I(out, at.Mag(k), 3) + " " + I(out, at.Vek(k), 2) + " " + xyz + PD(out, v(k, 4), 8, 5) +
             P(out, v(k, 5), 9, 5) + run(out, k, 6, 3, 8, 3, false) + "  " + comment_of(k));
    out.line(std::string(18, ' ') + run(out, k, 1, 4, 8, 2, true) + F(out, c(k, 5), 9, 2) + run(out, k, 6, 3, 8, 2, true));
    // Slot 12, the MagPh column, is left out of the list and written last in a field of 9, as the
    // headings have it. Slots 13 to 15 are the diagonal betas. The code line must keep the same
    // order, or codes would stand under other parameters.
    out.line("  " + pick(out, k, {9, 10, 11, 13, 14, 15}, 8, 3, false) + F(out, v(k, 12), 9, 5));
    out.line("  " + pick(out, k, {9, 10, 11, 13, 14, 15}, 8, 2, true) + F(out, c(k, 12), 9, 2));
  }
}

// |Jbt| 10: the form-factor format. N_type -5 gets the lines of 5: the
// reader reads them for it.
void write_form_factor_atoms(Editor_Lines& out, int i, int first) {
  auto& ph = Phase_Tables;
  auto& at = Atom_Tables;
  out.line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  // The moments of a Jbt -6 phase are Cartesian, as those of Jbt 10.
  if ((ph.Jbt(i) >= 0 || ph.Jbt(i) == -6) && ph.Isy(i) != -2)
    out.line("!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes");
  else if (ph.Jbt(i) >= 0)
    out.line("!       C1       C2        C3        C4        C5        C6      MagPh  / Line below:Codes");
  else if (ph.Hel(i) != 2)
    out.line("!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  / Line below:Codes");
  else
    out.line("!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes");
  out.line("!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes");
  for (int k = first + 1; k <= first + ph.Nat(i); ++k) {
    const int nt = at.N_type(k);
    std::string xyz;
    for (int s = 1; s <= 3; ++s) xyz += P(out, coordinate(i, k, s), 10, 5);
    out.line(lead(k) + "   " + I(out, at.Mag(k), 4) + " " + I(out, at.Vek(k), 2) + " " + xyz +
             run(out, k, 4, 2, 10, 5, false) + I(out, nt, 5) + I(out, at.Spc(k), 5) + "  " + comment_of(k));
    out.line(std::string(22, ' ') + run(out, k, 1, 5, 10, 2, true));
    // N_type 3 satisfies both this test and the next, so its moment lines (slots 6 to 12) come
    // first and its betas (13 to 18) second; 1 has only the former and 2 only the latter.
    if (nt == 1 || nt == 3) {
      out.line("  " + run(out, k, 6, 7, 10, 5, false) + " <-MagPar");
      out.line("  " + run(out, k, 6, 7, 10, 2, true));
    }
    if (nt == 2 || nt == 3) {
      out.line("  " + run(out, k, 13, 6, 10, 5, false) + " <-Betas");
      out.line("  " + run(out, k, 13, 6, 10, 2, true));
    }
    if (nt == 4 || std::abs(nt) == 5) {
      const std::string_view t = at.Typ(k).view();
      // The parameters and exponents come first, then the local frame or the SASH record. Typ
      // decides which of the two follows, and no species gets both.
      typed_form_factor_lines(out, k);
      if (local_frame_species(t)) write_local_frame(out, k);
      if (t == "SASH") write_sash(out, k);
    }
    if (nt == 5) {
      out.line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
      out.line(run(out, k, 13, 6, 10, 5, false) + " <-Betas");
      out.line(run(out, k, 13, 6, 10, 2, true));
    }
  }
}

// |Jbt| 15: the Fourier-component format.
void write_fourier_atoms(Editor_Lines& out, int i, int first) {
  auto& ph = Phase_Tables;
  auto& at = Atom_Tables;
  out.line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki");
  out.line("!Line below:Codes");
  out.line(ph.Jbt(i) >= 0 ? "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek"
                          : "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  Dvek");
  out.line("!Line below:Codes");
  out.line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
  for (int k = first + 1; k <= first + ph.Nat(i); ++k) {
    const int nt = at.N_type(k);
    std::string xyz;
    for (int s = 1; s <= 3; ++s) xyz += P(out, coordinate(i, k, s), 10, 5);
    // The label is read in four characters.
    const std::string label = std::string(at.Atom_Label(k).view()).substr(0, 4);
    out.line(label + "   " + std::string(at.Typ(k).view()) + "   " + I(out, at.Mag(k), 4) + " " + I(out, at.Vek(k), 2) +
             " " + xyz + run(out, k, 4, 2, 10, 5, false) + I(out, nt, 5) + I(out, at.Nki(k), 5) + "  " + comment_of(k));
    out.line(std::string(22, ' ') + run(out, k, 1, 5, 10, 2, true));
    const bool ff = pcr_rules::Form_Factor_Lines_Present(nt);
    if (ff) {
      // Slots 19 to 32 in two lines of seven, each followed by its codes. The Fourier components
      // further down are read from slots starting at 19 as well.
      for (int from : {19, 26}) {
        out.line(run(out, k, from, 7, 10, 5, false));
        out.line(run(out, k, from, 7, 10, 2, true));
      }
    }
    if (nt == 5) {
      out.line(run(out, k, 13, 6, 10, 5, false) + " <-Betas");
      out.line(run(out, k, 13, 6, 10, 2, true));
    }
    // The tests run in the order of the lines in the file. N_type 3, when it has no form-factor
    // lines, gets its moment lines here and its betas from the next test.
    if (nt != 0 && nt != 2 && !ff) {
      out.line(run(out, k, 6, 7, 10, 5, false) + " <-MagPar");
      out.line(run(out, k, 6, 7, 10, 2, true));
    }
    if (nt == 2 || nt == 3) {
      out.line(run(out, k, 13, 6, 10, 5, false) + " <-Betas");
      out.line(run(out, k, 13, 6, 10, 2, true));
    }
    for (int h = 1; h <= at.Nki(k); ++h) {
      // Component h fills seven slots: h = 1 gives 19 to 25 and h = 2 gives 26 to 32. Dep and Dvek
      // are integers kept per component and stand on the value line only. An atom with Nki 0 has
      // no such lines.
      const int s = 7 * h + 12;
      out.line(run(out, k, s, 7, 10, 5, false) + I(out, at.Dep(h, k), 5) + I(out, at.Dvek(h, k), 5) + " <-DepPar");
      out.line(run(out, k, s, 7, 10, 2, true));
    }
  }
}

void write_transformation(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  out.line("! Multiple Cell Transformation (origin in old cell)");
  // Jdi changes only the heading that states the convention. The stored matrix is written row by
  // row in either case, without transposing it.
  out.line(ph.Jdi(i) == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                          : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
  // Each line holds one matrix row and, in a last field of 9 columns, the matching component of
  // the origin.
  for (int r = 1; r <= 3; ++r)
    out.line(F(out, ph.Setting_Matrix(r, 1, i), 6, 1) + F(out, ph.Setting_Matrix(r, 2, i), 6, 1) +
             F(out, ph.Setting_Matrix(r, 3, i), 6, 1) + F(out, ph.Setting_Origin(r, i), 9, 4));
}

}  // namespace

// Gives the number of atoms in the phases before i, so phase 1 has offset 0. A negative Nat counts
// as none: with Nat 2, -1 and 3, phase 3 starts after atom 2 and phase 4 after atom 5.
int atom_offset(int i) {
  int first = 0;
  for (int p = 1; p < i; ++p) first += std::max(Phase_Tables.Nat(p), 0);
  return first;
}

void write_atom_block(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  // This return covers the whole block, including the closing symmetry-mode and transformation
  // lines, not just the atoms.
  if (!pcr_rules::Atom_Block_Present(ph.Jbt(i), ph.Nat(i))) return;
  const int first = atom_offset(i);
  const int j = std::abs(ph.Jbt(i));
  // The lines of a magnetic group end at the atom header: a phase of such a
  // group keeps its header without atoms.
  if (ph.Nat(i) > 0 || (ph.Isy(i) != 0 && pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i)))) {
    // The order and the signs matter. Jbt 6 is nuclear but -6 goes to the form-factor format, so
    // both are tested by the signed value, whereas 0, 2, 4, 10 and 15 are tested by magnitude.
    // Whatever is left, such as 1, -1, 5 and -5, is magnetic. With Nat 0 the nuclear, magnetic,
    // form-factor and Fourier writers print their headings and their atom loops do not run.
    if (j == 0 || j == 2 || ph.Jbt(i) == 6)
      write_nuclear(out, i, first);
    else if (j == 4)
      write_rigid_body_atoms(out, i, first);
    else if (j == 10 || ph.Jbt(i) == -6)  // magnetic modes: the atoms of a magnetic-group phase
      write_form_factor_atoms(out, i, first);
    else if (j == 15)
      write_fourier_atoms(out, i, first);
    else
      write_magnetic(out, i, first);
  }
  // The closing lines follow the reader's presence rules, Nat 0 included.
  if (pcr_rules::Symmetry_Mode_Lines_Present(ph.Jbt(i), ph.Nat(i))) write_symmetry_modes(out, i);
  // The transformation comes after the symmetry modes, and each has its own rule, so a phase may
  // have either, both or neither.
  if (pcr_rules::Transformation_Lines_Present(ph.Jbt(i), ph.Nat(i), ph.Jdi(i))) write_transformation(out, i);
}

}  // namespace qv::editor_writer::detail
