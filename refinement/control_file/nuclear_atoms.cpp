/*
 * Reads and writes the atoms of nuclear and rigid-body phases, and the SASH records that the
 * magnetic format uses too. Readers fill the shared atom table from index first+1 and stop at the
 * first failure, with values and codewords under the same slot numbers. SASH records are numbered
 * in reading order over all phases, and the writer finds them again with a counter of its own that
 * must be reset before each pass. Rigid-body coordinates are converted to the system asked for and
 * their angles brought to degrees; a phase flag tells the writer whether the calculations have
 * since turned them into radians.
 */
#include "refinement/control_file/nuclear_atoms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/magnetic_atoms.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using tables::Atom_Entry;
using tables::Phase_Tables;

namespace {

// A double, so the product is formed in double precision and rounded to float once, on storing.
constexpr double Rad_To_Deg = 57.29577951308232;

// SASH blocks written so far, in both atom formats together, because the reader numbers them in
// one sequence as well.
thread_local int writer_sash_count = 0;

float& V(Atom_Entry& a, int slot) { return a.Value[static_cast<std::size_t>(slot)]; }

// A line of `count` reals into slots from..from+count-1 of `values`.
bool read_reals(std::array<float, tables::N_Atom_Slots + 1>& values, int from, int count) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(values[static_cast<std::size_t>(from + i)]);
  return read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items);
}

// A line of reals of which only the first `used` go to slots from.. (the
// rest of the line is read and dropped).
bool read_reals_using(std::array<float, tables::N_Atom_Slots + 1>& values, int from, int count, int used) {
  // The buffer holds 16 numbers, the upper bound for count. Nothing is copied until the line has
  // been read in full.
  std::array<float, 16> tmp{};
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(tmp[static_cast<std::size_t>(i)]);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items)) return false;
  for (int i = 0; i < used; ++i) values[static_cast<std::size_t>(from + i)] = tmp[static_cast<std::size_t>(i)];
  return true;
}

// Slots 13 to 18, values first and then codes; the check runs only when both lines were read.
bool read_betas(Atom_Entry& a) {
  if (!read_reals(a.Value, 13, 6) || !read_reals(a.Code, 13, 6)) return false;
  Check_Atom_Betas(a);
  return true;
}

// Slots 19 to 25 and 26 to 32, each value line followed by its codes. The && chain stops at the
// first line that fails, so no later line is consumed.
bool read_form_factors(Atom_Entry& a) {
  return read_reals(a.Value, 19, 7) && read_reals(a.Code, 19, 7) && read_reals(a.Value, 26, 7) &&
         read_reals(a.Code, 26, 7);
}

}  // namespace

// Called for an atom of species SASH right after its form-factor lines, by this format and by the
// magnetic one. It reads the type, number and matrix line and then one line of integers.
bool Read_SASH_Block(Atom_Entry& a, int n) {
  auto& count = tables::Job_Controls.SASH_Count;
  // Tested before the counter is raised, so records 1 to Max_SASH_Records can be filled and the
  // next atom is refused.
  if (count == tables::Max_SASH_Records) {
    store_error({format_line("(a,a,a,i3,a,i3)", {" Too many SASH atoms: ", a.Label.trimmed(), " of Phase: ", n,
                                                 " # limited to: ", tables::Max_SASH_Records})});
    return false;
  }
  // The record number replaces the Spc given on the atom line.
  a.Spc = ++count;
  auto& rec = tables::SASH_Records[static_cast<std::size_t>(count)];
  auto& m = rec.Matrix;
  if (!read_data_line("4ifffffffff", {rec.Type, rec.N, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]}))
    return false;
  // rec.N is the upper bound of the index into Entries further down, so it is checked before
  // anything uses it.
  if (rec.N < 0 || rec.N > tables::Max_SASH_Entries) {
    store_error({format_line("(a,i6,a,a,a,i3,a,i3)", {" Too many SASH entries:", rec.N, " of atom ", a.Label.trimmed(),
                                                      " in Phase: ", n, " # limited to: ", tables::Max_SASH_Entries})});
    return false;
  }
  float sum = 0.0f;
  for (float v : m) sum += std::fabs(v);
  // The sum is cut to an integer, so a sum below 1 counts as no matrix given: nine zeros become
  // the identity.
  if (static_cast<int>(sum) == 0) m[0] = m[4] = m[8] = 1.0f;
  for (auto& e : rec.Entries) e = {0, 0, 0};
  // Lets the type be given in capitals. The record keeps the lower-case form, which the writer
  // compares directly.
  text::Lower_Case_In_Place(rec.Type.ref());
  const std::string type(rec.Type.trimmed());
  // Integers per entry: three for ylmp, two for klj; 0 marks a type that is not allowed.
  const int per = type == "ylmp" ? 3 : type == "klj" ? 2 : 0;
  if (per == 0) {
    store_error({" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  // Index 0 is left out so that numbers count from 1. The line holds 36 integers, so three times
  // the largest allowed rec.N must not exceed 36.
  std::array<int, 37> v{};
  std::vector<runtime::In_Item> items;
  for (int i = 1; i <= 36; ++i) items.emplace_back(v[static_cast<std::size_t>(i)]);
  if (!read_data_line(std::string(36, 'i'), items)) return false;
  // Entry e takes the next group of integers: for klj, entry 3 gets numbers 5 and 6; for ylmp,
  // numbers 7 to 9.
  for (int e = 1; e <= rec.N; ++e)
    for (int k = 0; k < per; ++k)
      rec.Entries[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(per * (e - 1) + k + 1)];
  return true;
}

namespace {

// Betas, form factors, SASH and the betas of N_t 5, in file order.
bool read_atom_tail(Atom_Entry& a, int n) {
  // The betas of N_t 2 come before the place of the form factors, those of N_t 5 after them and
  // after any SASH lines.
  if (a.N_t == 2 && !read_betas(a)) return false;
  if (pcr_rules::Form_Factor_Lines_Present(a.N_t)) {
    if (!read_form_factors(a)) return false;
    if (a.Typ.view() == "SASH" && !Read_SASH_Block(a, n)) return false;
  }
  if (a.N_t == 5 && !read_betas(a)) return false;
  return true;
}

}  // namespace

void Read_Nuclear_Atom_Lines(int n, int nat, int first) {
  const auto& ph = Phase_Tables(n);
  for (int k = first + 1; k <= first + nat; ++k) {
    Atom_Entry& a = tables::Atom_Tables(k);
    if (!read_data_line("64fffffiiii", {a.Label, a.Typ, V(a, 1), V(a, 2), V(a, 3), V(a, 4), V(a, 5), a.In, a.Fin,
                                        a.N_t, a.Spc}))
      return;
    // Has to come before the code line is read, which replaces Current_Line.
    Take_Atom_Comment(a, Current_Line);
    Check_Atom_Ranges(a, ph.Layer_Axis, true);
    if (!read_reals(a.Code, 1, 5)) return;
    if (!read_atom_tail(a, n)) return;
    const int j = std::abs(ph.Jbt);
    // For these phases the codeword lines are still read, to keep the place in the file, but all
    // codes of the atom are then set to 0.
    if (j == 2 || j == 3) a.Code.fill(0.0f);
  }
}

// The two digits of a negative kind give the source and target systems, with 0 spherical, 1
// Cartesian and 2 cylindrical: -21 goes from cylindrical to Cartesian, -2 (that is, 02) from
// spherical to cylindrical. Any other kind leaves s unchanged.
void Convert_Rigid_Body_Coordinates(int kind, bool degrees, std::array<float, 3>& s) {
  // One mode serves both steps of a conversion, so angles come out in the unit in which they went
  // in.
  const std::string_view mode = degrees ? "D" : "";
  math3d::Vector3<float> xyz{};
  switch (kind) {
    case -21:
      math3d::Cartesian_From_Cylindrical(s[0], s[1], s[2], xyz, mode);
      s = xyz;
      break;
    case -20:
      math3d::Cartesian_From_Cylindrical(s[0], s[1], s[2], xyz, mode);
      math3d::Spherical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -12:
      // The input is copied first because the call writes its results into the elements of s.
      xyz = s;
      math3d::Cylindrical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -10:
      xyz = s;
      math3d::Spherical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -2:
      math3d::Cartesian_From_Spherical(s[0], s[1], s[2], xyz, mode);
      math3d::Cylindrical_From_Cartesian(xyz, s[0], s[1], s[2], mode);
      break;
    case -1:
      math3d::Cartesian_From_Spherical(s[0], s[1], s[2], xyz, mode);
      s = xyz;
      break;
    default:
      break;
  }
}

// The label decides the lines of an atom: a zero code marks a free atom, the number 1 the first
// atom of a group, anything else a further member of that group. Here Mag holds the kind of
// coordinates and Vek the angle unit, positive for degrees and negative for radians.
void Read_Rigid_Body_Atom_Lines(int n, int nat, int first) {
  auto& ph = Phase_Tables(n);
  // Index of the latest first atom of a group, 0 while there is none. Free atoms in between do not
  // change it.
  int head = 0;
  for (int k = first + 1; k <= first + nat; ++k) {
    Atom_Entry& a = tables::Atom_Tables(k);
    a.N_t = 0;
    if (!read_data_line("64ffffffffi", {a.Label, a.Typ, V(a, 1), V(a, 2), V(a, 3), V(a, 4), V(a, 5), V(a, 6), V(a, 7),
                                        V(a, 8), a.Spc}))
      return;
    Take_Atom_Comment(a, Current_Line);
    const runtime::Fixed_Text<8> word(a.Label.view());
    const bool zero = pcr_rules::Is_Zero_Code(word.view());
    const bool one = pcr_rules::Is_Flag_One(word.view());
    if (zero) {
      // In this format N_t of a free atom stands in the sixth real field; it is rounded to an
      // integer, 2.0 giving 2.
      a.N_t = static_cast<int>(std::lround(V(a, 6)));
      if (!read_reals_using(a.Code, 1, 6, 5)) return;
      if (!read_atom_tail(a, n)) return;
      a.Mag = 0;
      a.Vek = 0;
    } else if (one) {
      if (!read_reals(a.Code, 1, 8)) return;
      // Slots 9 to 16, then Vek before Mag. The writer puts the two out in the same order under
      // the headings DEG and KIND.
      if (!read_data_line("ffffffffii", {V(a, 9), V(a, 10), V(a, 11), V(a, 12), V(a, 13), V(a, 14), V(a, 15), V(a, 16),
                                         a.Vek, a.Mag}))
        return;
      // Seven codes for slots 9 to 15; slot 16 has none on this line.
      if (!read_reals(a.Code, 9, 7)) return;
      head = k;
    } else {
      // A member takes its unit and kind from the first atom, so without one there would be
      // nothing to copy.
      if (head == 0) {
        store_error({format_line("(a,a,a,i3)", {" The group atom ", a.Label.trimmed(),
                                                " comes before the first atom of its group (label number 1). Phase: ", n})});
        return;
      }
      // The first atom still has its kind as given, such as -21, so the members are converted in
      // the same way as it.
      a.Mag = tables::Atom_Tables(head).Mag;
      a.Vek = tables::Atom_Tables(head).Vek;
      // Members keep five codes from the first line and three coordinates with three codes from
      // the others; further numbers on these lines are read and dropped.
      if (!read_reals_using(a.Code, 1, 8, 5) || !read_reals_using(a.Value, 9, 8, 3) || !read_reals_using(a.Code, 9, 7, 3))
        return;
    }
    Check_Atom_Ranges(a, ph.Layer_Axis, true);
    if (zero) continue;
    // Slots 9 to 11 hold the internal coordinates; for a negative Vek the conversion works in
    // radians and the degrees follow below.
    std::array<float, 3> s{V(a, 9), V(a, 10), V(a, 11)};
    Convert_Rigid_Body_Coordinates(a.Mag, a.Vek > 0, s);
    V(a, 9) = s[0];
    V(a, 10) = s[1];
    V(a, 11) = s[2];
    // Brings angles given in radians to degrees, so that both signs of Vek leave the same unit in
    // the table.
    if (a.Vek < 0) {
      auto deg = [&](int slot) { V(a, slot) = static_cast<float>(V(a, slot) * Rad_To_Deg); };
      // Slots 7, 8 and 15 (THETA, PHI and CHI in the headings) are read for the first atom alone,
      // so only there are they converted.
      if (one) {
        deg(7);
        deg(8);
        deg(15);
      }
      const int kind = a.Mag;
      // The kind here is the one given, so the test is on the system reached: spherical and kind 3
      // have angles in slots 10 and 11, cylindrical only in slot 10, Cartesian none.
      if (kind == 0 || kind == 3 || kind == -10 || kind == -20) {
        deg(10);
        deg(11);
      } else if (kind == 2 || kind == -2 || kind == -12) {
        deg(10);
      }
    }
  }
  // A second pass, because members copy Mag and Vek from their first atom during the first one;
  // changing them earlier would leave the members unconverted. Afterwards the kind names the
  // system now stored, -21 becoming 1, and Vek is no longer negative.
  for (int k = first + 1; k <= first + nat; ++k) {
    Atom_Entry& a = tables::Atom_Tables(k);
    a.Vek = std::abs(a.Vek);
    if (a.Mag == -21 || a.Mag == -1) a.Mag = 1;
    else if (a.Mag == -20 || a.Mag == -10) a.Mag = 0;
    else if (a.Mag == -12 || a.Mag == -2) a.Mag = 2;
  }
  // Tells the writer that the angles in the table are in degrees at this point.
  ph.Rigid_Angles_In_Radians = false;
}

// ---- Writers ----------------------------------------------------------------

void Reset_Atom_Writer_Counters() {
  // Both counters go back together, since the atoms of one pass may use SASH and local-frame
  // records. To be called before the first atom of a pass, not between phases.
  writer_sash_count = 0;
  Reset_Local_Frame_Writer_Counter();
}

void Write_SASH_Block(Control_File_Lines& out) {
  // Raised before the limit is tested, so the count stays in step with the atoms; past the table
  // nothing is written.
  ++writer_sash_count;
  if (writer_sash_count > tables::Max_SASH_Records) return;
  const auto& rec = tables::SASH_Records[static_cast<std::size_t>(writer_sash_count)];
  std::string s = std::string(rec.Type.view()) + I(out, rec.N, 3);
  for (float m : rec.Matrix) s += F(out, m, 8, 4);
  out.line(s);
  const std::string type(rec.Type.trimmed());
  const int per = type == "ylmp" ? 3 : type == "klj" ? 2 : 0;
  if (per == 0) return;
  std::string e;
  // Each entry is one blank and then fields of three columns, so a ylmp entry takes 10 columns and
  // a klj entry 7.
  for (int k = 1; k <= rec.N && k <= tables::Max_SASH_Entries; ++k) {
    e += " ";
    for (int i = 0; i < per; ++i) e += I(out, rec.Entries[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], 3);
  }
  out.line(e);
}

namespace {

std::string fields(Control_File_Lines& out, const std::array<float, tables::N_Atom_Slots + 1>& v, int from, int count,
                   int w, int d) {
  std::string s;
  for (int i = 0; i < count; ++i) s += F(out, v[static_cast<std::size_t>(from + i)], w, d);
  return s;
}

// The values of slots from..from+count-1, each in the field its slot needs.
std::string value_fields(Control_File_Lines& out, const std::array<float, tables::N_Atom_Slots + 1>& v, int from,
                         int count, int w, int d) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += Atom_Slot_Field(out, v[static_cast<std::size_t>(i)], i, w, d);
  return s;
}

std::string comment_of(const Atom_Entry& a) { return std::string(a.Atom_Comment.trimmed()); }

// Slot 18 is written apart from the others because its field is one column wider, and its codeword
// below follows suit.
void write_betas(Control_File_Lines& out, const Atom_Entry& a, bool tagged) {
  out.line("    " + value_fields(out, a.Value, 13, 5, 9, 5) + D(out, a.Value[18], 10, 5) +
           (tagged ? " <- Betas 11,22,33,12,13,21" : ""));
  out.line("    " + fields(out, a.Code, 13, 5, 9, 2) + F(out, a.Code[18], 10, 2));
}

// Same order as read_form_factors, with the SASH lines directly after.
void write_form_factors_and_sash(Control_File_Lines& out, const Atom_Entry& a) {
  out.line("! Form-factor refinable parameters");
  out.line(fields(out, a.Value, 19, 7, 10, 4));
  out.line(fields(out, a.Code, 19, 7, 10, 2));
  out.line(fields(out, a.Value, 26, 7, 10, 4));
  out.line(fields(out, a.Code, 26, 7, 10, 2));
  if (a.Typ.view() == "SASH") Write_SASH_Block(out);
}

}  // namespace

void Write_Nuclear_Atom_Lines(Control_File_Lines& out, int n, int first) {
  auto& ph = Phase_Tables(n);
  out.line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
  if (ph.Atom_Term_Level != 0) out.line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  for (int k = first + 1; k <= first + ph.Nat; ++k) {
    const Atom_Entry& a = tables::Atom_Tables(k);
    // The coordinates are copied so that the layer coordinate can be scaled for output while the
    // table keeps the fraction. Index 0 is a filler that lets Layer_Axis serve as the index.
    std::array<float, 4> xyz{0.0f, a.Value[1], a.Value[2], a.Value[3]};
    if (ph.Layer_Coordinates_Fractional && ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3)
      xyz[static_cast<std::size_t>(ph.Layer_Axis)] *= ph.Layer_Cell_Length;
    out.line(std::string(a.Label.view()) + " " + std::string(a.Typ.view()) + "  " + F(out, xyz[1], 9, 5) +
             F(out, xyz[2], 9, 5) + F(out, xyz[3], 9, 5) + D(out, a.Value[4], 9, 5) + F(out, a.Value[5], 10, 5) +
             I(out, a.In, 4) + I(out, a.Fin, 4) + I(out, a.N_t, 4) + I(out, a.Spc, 5) + "  " + comment_of(a));
    out.line(std::string(13, ' ') + fields(out, a.Code, 1, 4, 9, 2) + F(out, a.Code[5], 10, 2));
    // These three tests must keep the order of read_atom_tail, or the file could not be read back.
    if (a.N_t == 2) write_betas(out, a, false);
    if (pcr_rules::Form_Factor_Lines_Present(a.N_t)) write_form_factors_and_sash(out, a);
    if (a.N_t == 5) write_betas(out, a, true);
  }
}

namespace {

// The limits of the annealing's angular rigid-body parameters (names
// "PhiIn..." or "?hRGB...") that the set-up turned into radians go back to
// degrees, each once, before the limits block is written.
void angular_limits_to_degrees() {
  auto& R = dimensions::Refinement_Arrays;
  // Without these arrays there are no limits to convert, so the call does nothing.
  if (!R.ILI.allocated() || !R.NAMPAR.allocated() || !R.VL_Ch.allocated()) return;
  // The loop bounds keep i inside every array it indexes; p is tested separately, because it comes
  // from ILI.
  const int nre = std::min(tables::Job_Controls.Nre, R.ILI.extent(1));
  for (int i = 1; i <= nre && i <= R.VL_Ch.extent(1) && i <= R.DVX.extent(1); ++i) {
    const int p = R.ILI(i);
    if (p < 1 || p > R.NAMPAR.extent(1) || p > R.VLIM1.extent(1) || R.VL_Ch(i) == 0) continue;
    const std::string name(R.NAMPAR(p).view());
    // The first character before "hRGB" may be anything, while "PhiIn" must start the name.
    if (name.substr(1, 4) != "hRGB" && name.substr(0, 5) != "PhiIn") continue;
    // A nonzero mark means the limits of entry i are still in radians. Clearing it matters because
    // the atom writer calls this again for each further group atom, and a second pass would
    // multiply by 57.3 again.
    R.VL_Ch(i) = 0;
    // The two limits are found by parameter number p, but DVX by entry number i.
    for (float* v : {&R.VLIM1(p), &R.VLIM2(p), &R.DVX(i)}) *v = static_cast<float>(*v * Rad_To_Deg);
  }
}

}  // namespace

void Write_Rigid_Body_Atom_Lines(Control_File_Lines& out, int n, int first) {
  auto& ph = Phase_Tables(n);
  out.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  // One atom with 4 in slot 6 is enough to change the heading for the whole phase; the numbers are
  // not affected.
  bool zmatrix = false;
  for (int k = first + 1; k <= first + ph.Nat; ++k)
    if (std::lround(std::fabs(tables::Atom_Tables(k).Value[6])) == 4) zmatrix = true;
  out.line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                   : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int k = first + 1; k <= first + ph.Nat; ++k) {
    // A copy: the table keeps its angles; they are shown in degrees only
    // when the calculations have turned them into radians.
    Atom_Entry a = tables::Atom_Tables(k);
    const bool one = pcr_rules::Is_Flag_One(a.Label.view());
    const bool zero = pcr_rules::Is_Zero_Code(a.Label.view());
    const int deg = a.Vek, kind = a.Mag;
    const std::string lead = std::string(a.Label.view()) + " " + std::string(a.Typ.view()) + "  ";
    if (zero) {
      // N_t and two zeros stand where the reader expects real fields six to eight, and Spc
      // follows; this is how N_t gets back into slot 6.
      out.line(lead + value_fields(out, a.Value, 1, 5, 9, 5) + std::string(20, ' ') + I(out, a.N_t, 3) + I(out, 0, 3) +
               I(out, 0, 3) + I(out, a.Spc, 3) + "  " + comment_of(a));
      // Five codes are enough, since the reader keeps only the first five of this line.
      out.line(std::string(13, ' ') + fields(out, a.Code, 1, 5, 9, 2));
      if (a.N_t == 2) {
        out.line("    " + value_fields(out, a.Value, 13, 6, 9, 5));
        out.line("    " + fields(out, a.Code, 13, 6, 9, 2));
      }
      if (pcr_rules::Form_Factor_Lines_Present(a.N_t)) write_form_factors_and_sash(out, a);
      if (a.N_t == 5) write_betas(out, a, true);
      continue;
    }
    // Both conditions are needed: the file asks for degrees and the calculations have left
    // radians. Angles still in degrees would otherwise be multiplied a second time.
    if (deg > 0 && ph.Rigid_Angles_In_Radians) {
      auto to_deg = [&](int slot) { V(a, slot) = static_cast<float>(V(a, slot) * Rad_To_Deg); };
      if (one) {
        to_deg(7);
        to_deg(8);
        to_deg(15);
      }
      // The reader has already reduced the kinds to 0 to 3, so the negative ones need no test
      // here.
      if (kind == 0 || kind == 3) {
        to_deg(10);
        to_deg(11);
      } else if (kind == 2) {
        to_deg(10);
      }
      if (tables::Job_Controls.Cry == 3) angular_limits_to_degrees();
    }
    // Angle fields in F9.3 when the group's angles are in degrees.
    const bool in_degrees = deg > 0 && kind >= 0 && kind <= 3;
    // An angle in degrees gets three decimals, all other values five; the field is nine columns
    // wide either way.
    auto f = [&](int slot, bool angle) { return F(out, a.Value[static_cast<std::size_t>(slot)], 9, angle && in_degrees ? 3 : 5); };
    if (one) {
      std::string l1 = lead;
      for (int s = 1; s <= 8; ++s) l1 += f(s, s == 7 || s == 8);
      out.line(l1 + I(out, a.Spc, 3) + "  " + comment_of(a));
      out.line(std::string(13, ' ') + fields(out, a.Code, 1, 8, 9, 2));
      std::string l3 = "    ";
      for (int s = 9; s <= 16; ++s) {
        // Slots 7, 8, 15 and 16 count as angles for every kind, slots 10 and 11 only where the
        // coordinate system makes them so.
        const bool angle = s == 15 || s == 16 || ((kind == 0 || kind == 3) && (s == 10 || s == 11)) || (kind == 2 && s == 10);
        l3 += f(s, angle);
      }
      out.line(l3 + I(out, deg, 6) + I(out, kind, 6));
      out.line("    " + fields(out, a.Code, 9, 7, 9, 2));
    } else {
      // For members, slots 6 to 8 are shown as rounded integers; the reader takes them as reals,
      // so 3 comes back as 3.0.
      out.line(lead + value_fields(out, a.Value, 1, 5, 9, 5) + std::string(8, ' ') +
               I(out, static_cast<int>(std::lround(a.Value[6])), 4) + I(out, static_cast<int>(std::lround(a.Value[7])), 4) +
               I(out, static_cast<int>(std::lround(a.Value[8])), 4) + std::string(7, ' ') + I(out, a.Spc, 3) + "  " +
               comment_of(a));
      out.line(std::string(13, ' ') + fields(out, a.Code, 1, 5, 9, 2));
      // True when no coordinate is an angle in degrees, that is for another unit or for Cartesian
      // kind 1; slots 10 and 11 then keep five decimals.
      const bool deg_kind_1 = !in_degrees || kind == 1;
      out.line("    " + f(9, false) + f(10, !deg_kind_1 && (kind == 0 || kind == 3 || kind == 2)) +
               f(11, !deg_kind_1 && (kind == 0 || kind == 3)));
      // Three codes for slots 9 to 11. Unit and kind are left out here because members take them
      // from the first atom of the group.
      out.line("    " + fields(out, a.Code, 9, 3, 9, 2));
    }
  }
}

}  // namespace qv::control_file
