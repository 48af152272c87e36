/*
 * Moves the atoms of magnetic phases between the control file and the shared atom table, in two
 * line formats. A value and its codeword have the same slot number in Value and Code, and each
 * reader fills global indices first+1 to first+nat, returning at the first line that fails. In the
 * second format N_t and the species decide which lines follow, and reader and writer must make the
 * same choices in the same order. Local-frame records are numbered in reading order across phases;
 * the writer finds them again by counting, so its counter has to be reset before a writing pass
 * and the atoms written in the order they were read.
 */
#include "refinement/control_file/magnetic_atoms.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/nuclear_atoms.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using tables::Atom_Entry;
using tables::Phase_Tables;

namespace {

using Slots = std::array<float, tables::N_Atom_Slots + 1>;

// Number of local-frame atoms written so far, over all phases: if the first phase has two, the
// first one of the next phase uses record 3.
thread_local int writer_frame_count = 0;

// Slots count from 1, so the slot number is the array index without a shift.
float& V(Atom_Entry& a, int slot) { return a.Value[static_cast<std::size_t>(slot)]; }

// One line of reals into the listed slots, in the order given.
bool read_slots(Slots& v, std::initializer_list<int> slots) {
  // The order of the list decides where each number goes: {9, 10, 11, 13, 14, 15, 12} puts the
  // seventh number of the line in slot 12.
  std::vector<runtime::In_Item> items;
  for (int s : slots) items.emplace_back(v[static_cast<std::size_t>(s)]);
  return read_data_line(std::string(slots.size(), 'f'), items);
}

// A line of `count` reals into slots from.., a missing number leaving 0.
bool read_run(Slots& v, int from, int count) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) {
    v[static_cast<std::size_t>(from + i)] = 0.0f;
    items.emplace_back(v[static_cast<std::size_t>(from + i)]);
  }
  return read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items);
}

// A line of `count` reals of which the first `used` go to slots from...
bool read_run_using(Slots& v, int from, int count, int used) {
  // The buffer limits count to 8. The values are copied only after the whole line has been read,
  // so a failed line leaves the slots as they were.
  std::array<float, 8> tmp{};
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(tmp[static_cast<std::size_t>(i)]);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items)) return false;
  for (int i = 0; i < used; ++i) v[static_cast<std::size_t>(from + i)] = tmp[static_cast<std::size_t>(i)];
  return true;
}

// Must run before vector_flag, which reads Vek. With Nvk 0 the atom ends with Vek 0, and
// vector_flag then marks vector 1 if the atom has a moment.
void vector_rule(const tables::Phase_Entry& ph, Atom_Entry& a) {
  if (ph.Nvk == 0) a.Vek = 0;
}

// The propagation vector an atom with a moment refers to is in use. A Vek
// outside the vector table is left to the set-up's checks.
void vector_flag(tables::Phase_Entry& ph, const Atom_Entry& a) {
  if (a.Mag == 0) return;
  // Vek 0 stands for the first vector and a negative Vek refers to the vector of its magnitude: -3
  // marks vector 3.
  const int k = a.Vek == 0 ? 1 : std::abs(a.Vek);
  if (k >= 1 && k <= tables::Max_Propagation_Vectors) ph.Vector_In_Use[static_cast<std::size_t>(k)] = 1;
}

// Looks at the six components in slots 6 to 11 but not at the phase in slot 12. It only warns,
// once for each component that is too large, and reading goes on.
void check_moments(const Atom_Entry& a) {
  for (int i = 6; i <= 11; ++i)
    if (std::fabs(a.Value[static_cast<std::size_t>(i)]) > 14.0f) {
      runtime::Fixed_Text<80> line(std::string(" Warning!!, Some magnetic moment component of atom ") +
                                   std::string(a.Label.view()) + " exceeds 14 muB!");
      run_services::Write_Message(line.view());
    }
}

// Reader and writer both use this test to step their record counters. They must agree on it, or
// every later frame would be paired with the wrong atom.
bool is_local_frame_species(const Atom_Entry& a) {
  const std::string_view t = a.Typ.view();
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP";
}

// Number of pairs of value and codeword lines, seven slots each from slot 19: MULT reaches slot
// 53, HXAP slot 39, the other species slot 32. The writer's blocks for a species must match this
// number.
int form_factor_blocks(const Atom_Entry& a) {
  const std::string_view t = a.Typ.view();
  return t == "MULT" ? 5 : t == "HXAP" ? 3 : 2;
}

// The exponent line and the frame line of a local-frame species: four reals
// (angle and axis), or, when they do not read, the same line again as two
// integers and four reference-atom labels.
bool read_local_frame(Atom_Entry& a) {
  // The counter runs over all phases and is tested before it is raised, so record numbers stay
  // within 1 to Max_Atoms.
  auto& count = tables::Job_Controls.Local_Frame_Count;
  if (count >= tables::Max_Atoms) {
    store_error({format_line("(a,a,a,i4)", {" Too many local frames at atom ", a.Label.trimmed(), " # limited to: ",
                                            tables::Max_Atoms})});
    return false;
  }
  // The Spc read from the atom line is replaced by the record number, which links the atom to its
  // frame.
  a.Spc = ++count;
  auto& rec = tables::Orbital_Model_Records(count);
  // Cleared first, so nothing from an earlier use of the record remains when this atom's lines
  // give fewer exponents or the other kind of frame.
  rec = tables::Orbital_Model_Record{};
  auto& e = rec.Radial_Ints;
  if (!read_data_line("iiiiii", {e[0], e[1], e[2], e[3], e[4], e[5]})) return false;
  // Four reals are tried first. On failure the error code is cleared, since it would otherwise
  // still report an error, numbers already taken from the line are wiped, and the line is put back
  // to be read again in the other layout.
  if (!read_data_line("ffff", {rec.Frame_Angle, rec.Frame_Axis[0], rec.Frame_Axis[1], rec.Frame_Axis[2]})) {
    text::FindFMT_Error_Code = 0;
    rec.Frame_Angle = 0.0f;
    rec.Frame_Axis = {0.0f, 0.0f, 0.0f};
    push_back();
    int ia = 0, ip = 0;
    runtime::Fixed_Text<6> w1, w2, w3, w4;
    // The two integers and four labels are read only to check the layout; what is kept is the text
    // of the whole line, which the writer puts out again.
    if (!read_data_line("ii6666", {ia, ip, w1, w2, w3, w4})) return false;
    rec.Frame_By_Atoms = true;
    rec.Frame_Atoms_Line = runtime::Trim_Right(Current_Line);
  }
  // An axis of length zero gives no direction, so the third axis is taken. This also applies to
  // frames given by atoms, whose axis was zeroed above.
  if (std::fabs(rec.Frame_Axis[0]) + std::fabs(rec.Frame_Axis[1]) + std::fabs(rec.Frame_Axis[2]) <= 1.0e-7f) rec.Frame_Axis = {0.0f, 0.0f, 1.0f};
  return true;
}

// With seven code fields the last number is read and dropped; stored, it would land in slot 19,
// the first form-factor codeword.
bool read_betas(Atom_Entry& a, int code_fields) {
  if (!read_run(a.Value, 13, 6) || !read_run_using(a.Code, 13, code_fields, 6)) return false;
  Check_Atom_Betas(a);
  return true;
}

}  // namespace

// N_t -5 has the form-factor blocks of 5 but not the betas after them, because the test for those
// lines is on exactly 5.
bool Moment_Format_Form_Factors(int n_t) { return n_t == 4 || std::abs(n_t) == 5; }

// Needed before each writing pass; without it a second pass would go on counting from where the
// first one ended.
void Reset_Local_Frame_Writer_Counter() { writer_frame_count = 0; }

// Four lines per atom: slots 1 to 8 with Mag and Vek, their codes, then the other components,
// betas and phase, and their codes. N_t is not in the file here and is set to 1.
void Read_Generic_Magnetic_Atom_Lines(int n, int nat, int first) {
  auto& ph = Phase_Tables(n);
  for (int k = first + 1; k <= first + nat; ++k) {
    Atom_Entry& a = tables::Atom_Tables(k);
    a.N_t = 1;
    if (!read_data_line("64iiffffffff", {a.Label, a.Typ, a.Mag, a.Vek, V(a, 1), V(a, 2), V(a, 3), V(a, 4), V(a, 5),
                                         V(a, 6), V(a, 7), V(a, 8)}))
      return;
    // Current_Line still holds the atom line at this point; the next read replaces it, so the
    // comment has to be taken now.
    Take_Atom_Comment(a, Current_Line);
    vector_rule(ph, a);
    if (!read_slots(a.Code, {1, 2, 3, 4, 5, 6, 7, 8})) return;
    // The magnetic phase stands last on the line but belongs in slot 12, hence the order of this
    // list. The code line below and the writer use the same order.
    if (!read_slots(a.Value, {9, 10, 11, 13, 14, 15, 12})) return;
    if (!read_slots(a.Code, {9, 10, 11, 13, 14, 15, 12})) return;
    vector_flag(ph, a);
    Check_Atom_Ranges(a, ph.Layer_Axis, true);
    // Only for Jbt 1, because for the other values slots 6 to 11 also hold angles, and an angle of
    // 90 would set off the moment warning.
    if (ph.Jbt == 1) check_moments(a);
    Check_Atom_Betas(a);
  }
}

// After the atom line and its codes, N_t selects the rest: 1 moments, 2 betas, 3 moments then
// betas, 4 and -5 form factors, 5 form factors then betas. Any other N_t has no further lines.
void Read_Magnetic_Atom_Lines(int n, int nat, int first) {
  auto& ph = Phase_Tables(n);
  for (int k = first + 1; k <= first + nat; ++k) {
    Atom_Entry& a = tables::Atom_Tables(k);
    if (!read_data_line("64iifffffii", {a.Label, a.Typ, a.Mag, a.Vek, V(a, 1), V(a, 2), V(a, 3), V(a, 4), V(a, 5),
                                        a.N_t, a.Spc}))
      return;
    Take_Atom_Comment(a, Current_Line);
    vector_rule(ph, a);
    Check_Atom_Ranges(a, ph.Layer_Axis, false);
    if (!read_run(a.Code, 1, 5)) return;
    if (a.N_t == 1 || a.N_t == 3)
      if (!read_run(a.Value, 6, 7) || !read_run(a.Code, 6, 7)) return;
    if (a.N_t == 2 || a.N_t == 3)
      if (!read_betas(a, 7)) return;
    if (Moment_Format_Form_Factors(a.N_t)) {
      // Block r starts at slot 19 + 7r, so the second covers slots 26 to 32; each value line is
      // followed directly by its codeword line.
      for (int r = 0; r < form_factor_blocks(a); ++r)
        if (!read_run(a.Value, 19 + 7 * r, 7) || !read_run(a.Code, 19 + 7 * r, 7)) return;
      if (a.Typ.view() == "SASH" && !Read_SASH_Block(a, n)) return;
      if (is_local_frame_species(a) && !read_local_frame(a)) return;
    }
    // For N_t 5 the betas come after any SASH or frame lines, and their code line has six fields
    // instead of seven.
    if (a.N_t == 5 && !read_betas(a, 6)) return;
    vector_flag(ph, a);
  }
}

// ---- Writers ----------------------------------------------------------------

namespace {

std::string run(Control_File_Lines& out, const Slots& v, int from, int count, int w, int d) {
  std::string s;
  for (int i = 0; i < count; ++i) s += F(out, v[static_cast<std::size_t>(from + i)], w, d);
  return s;
}

// Counterpart of read_slots: given the same list, it puts the fields in the order in which they
// are read back.
std::string pick(Control_File_Lines& out, const Slots& v, std::initializer_list<int> slots, int w, int d) {
  std::string s;
  for (int i : slots) s += F(out, v[static_cast<std::size_t>(i)], w, d);
  return s;
}

// Values of slots, each in the field its slot needs (displacement
// parameters with five figures at least).
std::string value_run(Control_File_Lines& out, const Slots& v, int from, int count, int w, int d) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += Atom_Slot_Field(out, v[static_cast<std::size_t>(i)], i, w, d);
  return s;
}
std::string value_pick(Control_File_Lines& out, const Slots& v, std::initializer_list<int> slots, int w, int d) {
  std::string s;
  for (int i : slots) s += Atom_Slot_Field(out, v[static_cast<std::size_t>(i)], i, w, d);
  return s;
}

// A value line (7f10.5 etc.) with its tag, then its codeword line.
void block(Control_File_Lines& out, const Atom_Entry& a, int from, int count, std::string_view tag = {}) {
  // A tag is passed only with blocks of seven values. Shorter blocks end after their last number,
  // and the reader sets the slots missing from the line to 0.
  out.line(run(out, a.Value, from, count, 10, 5) + std::string(tag));
  out.line(run(out, a.Code, from, count, 10, 2));
}

// Writes only the integers the species uses, two, three or six; the reader asks for six, and the
// others stay 0 in the cleared record.
void exponents(Control_File_Lines& out, const tables::Orbital_Model_Record& rec, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += I(out, rec.Radial_Ints[static_cast<std::size_t>(i)], 3);
  out.line(s);
}

// The headings name the slots in order from 19. The number of calls to block for each species must
// equal form_factor_blocks, because the reader takes that many pairs of lines.
void write_form_factor_lines(Control_File_Lines& out, const Atom_Entry& a, const tables::Orbital_Model_Record& rec) {
  const std::string_view t = a.Typ.view();
  if (t == "MULT") {
    out.line("!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ");
    block(out, a, 19, 7, " <-Multipole");
    out.line("!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ");
    block(out, a, 26, 7);
    out.line("!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ");
    block(out, a, 33, 7);
    out.line("!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ");
    block(out, a, 40, 7);
    out.line("!   A(42+)    A(43+)    A(44+)    Zed(4)");
    block(out, a, 47, 4);
    out.line("! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
    exponents(out, rec, 6);
  } else if (t == "DIPO") {
    out.line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff");
    block(out, a, 19, 7, " <- p-orbital");
    block(out, a, 26, 7);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, rec, 2);
  } else if (t == "QUAD") {
    out.line("!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)");
    block(out, a, 19, 7, " <- d-orbital");
    out.line("! Phi(21-)    A(20+)  Phi(20+)      Zeff");
    block(out, a, 26, 4);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, rec, 2);
  } else if (t == "HXAP") {
    out.line("!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)");
    block(out, a, 19, 7, " <- f-orbital");
    out.line("! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)");
    block(out, a, 26, 7);
    out.line("!     Zeff");
    block(out, a, 33, 1);
    out.line("! Exponent(n) & Radial Model :");
    exponents(out, rec, 2);
  } else if (t == "DISP") {
    out.line("!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ");
    block(out, a, 19, 7, " <- sp-hybrid orbital");
    out.line("! Phi(00+)   Zeff(p)   Zeff(s)");
    block(out, a, 26, 3);
    out.line("! Exponents(np, ns) & Radial Model :");
    exponents(out, rec, 3);
  } else {
    block(out, a, 19, 7, " <-FormFactor");
    block(out, a, 26, 7);
  }
}

void write_local_frame(Control_File_Lines& out, const tables::Orbital_Model_Record& rec) {
  // The stored text goes out unchanged, so the reader takes the same path through its second
  // layout next time.
  if (rec.Frame_By_Atoms) {
    out.line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    out.line(rec.Frame_Atoms_Line.trimmed());
  } else {
    out.line("! Angle and axis of rotation matrix to local orthogonal frame");
    out.line(F(out, rec.Frame_Angle, 8, 4) + "  " + F(out, rec.Frame_Axis[0], 8, 4) + F(out, rec.Frame_Axis[1], 8, 4) +
             F(out, rec.Frame_Axis[2], 8, 4));
  }
}

}  // namespace

// Jbt, Isy and Hel choose only the headings; the four lines of each atom have the same layout in
// all cases.
void Write_Generic_Magnetic_Atom_Lines(Control_File_Lines& out, int n, int first) {
  const auto& ph = Phase_Tables(n);
  const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (ph.Jbt == 1 && ph.Isy != -2) {
    out.line(head + "   Biso    Occ      Rx      Ry      Rz");
    out.line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
  } else if (ph.Jbt == 1) {
    out.line(head + "   Biso    Occ      C1      C2      C3");
    out.line("!     C4     C5     C6      C7      C8      C9      MagPh");
  } else if (ph.Jbt == -1 && ph.Hel != 2) {
    out.line(head + "   Biso    Occ      Rm      Rphi  Rtheta");
    out.line("!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh");
  } else if (ph.Jbt == -1) {
    out.line(head + "   Biso    Occ      Mr       Mi     Chi");
    out.line("!   Phi    Theta  unused  beta11  beta22  beta33    MagPh");
  } else {
    out.line(head + "   Biso    Occ      Mom     Phic   Phase");
    out.line("!   Phi & Theta  of Cone-axis + unused params");
  }
  for (int k = first + 1; k <= first + ph.Nat; ++k) {
    const Atom_Entry& a = tables::Atom_Tables(k);
    // A copy, so that scaling the layer coordinate does not touch the table. A fractional 0.25
    // with a cell length of 20 is written as 5.
    Slots v = a.Value;
    if (ph.Layer_Coordinates_Fractional && ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3)
      v[static_cast<std::size_t>(ph.Layer_Axis)] *= ph.Layer_Cell_Length;
    out.line(std::string(a.Label.view()) + " " + std::string(a.Typ.view()) + I(out, a.Mag, 3) + " " + I(out, a.Vek, 2) +
             " " + value_run(out, v, 1, 4, 8, 5) + F(out, v[5], 9, 5) + run(out, v, 6, 3, 8, 3) + "  " +
             std::string(a.Atom_Comment.trimmed()));
    out.line(std::string(18, ' ') + run(out, a.Code, 1, 4, 8, 2) + F(out, a.Code[5], 9, 2) + run(out, a.Code, 6, 3, 8, 2));
    // Slot 12 goes last in a wider field, in step with the slot order of the reader.
    out.line("  " + value_pick(out, a.Value, {9, 10, 11, 13, 14, 15}, 8, 3) + F(out, a.Value[12], 9, 5));
    out.line("  " + pick(out, a.Code, {9, 10, 11, 13, 14, 15}, 8, 2) + F(out, a.Code[12], 9, 2));
  }
}

void Write_Magnetic_Atom_Lines(Control_File_Lines& out, int n, int first) {
  const auto& ph = Phase_Tables(n);
  // Used for the headings alone, like Isy and Hel below.
  const bool axial = ph.Jbt >= 0 || ph.Jbt == -6;
  out.line("!Atom   Typ    Mag Vek      X         Y    "
           "     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes");
  if (axial && ph.Isy != -2)
    out.line("!       Rx       Ry        Rz        Ix   "
             "     Iy        Iz      MagPh  / Line below:Codes");
  else if (axial)
    out.line("!       C1       C2        C3        C4   "
             "     C5        C6      MagPh  / Line below:Codes");
  else if (ph.Hel != 2)
    out.line("!       Rm      Rphi   Rtheta        Im   "
             "    Rphi     Rtheta      MagPh  / Line below:Codes");
  else
    out.line("!       Mr       Mi        Chi        Phi   "
             "   Theta   unused      MagPh  / Line below:Codes");
  out.line("!      beta11   beta22   beta33   beta12"
           "   beta13   beta23  / Line below:Codes");
  for (int k = first + 1; k <= first + ph.Nat; ++k) {
    const Atom_Entry& a = tables::Atom_Tables(k);
    out.line(std::string(a.Label.view()) + " " + std::string(a.Typ.view()) + "   " + I(out, a.Mag, 4) + " " +
             I(out, a.Vek, 2) + " " + value_run(out, a.Value, 1, 5, 10, 5) + I(out, a.N_t, 5) + I(out, a.Spc, 5) + "  " +
             std::string(a.Atom_Comment.trimmed()));
    // The 22 blanks place each codeword under its value: label 6, blank, type 4, three blanks, Mag
    // 4, blank, Vek 2, blank.
    out.line(std::string(22, ' ') + run(out, a.Code, 1, 5, 10, 2));
    if (a.N_t == 1 || a.N_t == 3) {
      out.line("  " + run(out, a.Value, 6, 7, 10, 5) + " <-MagPar");
      out.line("  " + run(out, a.Code, 6, 7, 10, 2));
    }
    if (a.N_t == 2 || a.N_t == 3) {
      out.line("  " + value_run(out, a.Value, 13, 6, 10, 5) + " <-Betas");
      out.line("  " + run(out, a.Code, 13, 6, 10, 2));
    }
    if (Moment_Format_Form_Factors(a.N_t)) {
      // Stays empty for species without a local frame, which do not use it, and if the counter
      // passes the table.
      tables::Orbital_Model_Record rec{};
      const bool framed = is_local_frame_species(a);
      // The count is raised first because records are numbered from 1. It moves only for framed
      // species, as in read_local_frame, so each atom meets its own record.
      if (framed && ++writer_frame_count <= tables::Max_Atoms) rec = tables::Orbital_Model_Records(writer_frame_count);
      write_form_factor_lines(out, a, rec);
      if (framed) write_local_frame(out, rec);
      if (a.Typ.view() == "SASH") Write_SASH_Block(out);
    }
    // Written last for N_t 5, in the position where the reader looks for these betas.
    if (a.N_t == 5) {
      out.line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
      out.line(value_run(out, a.Value, 13, 6, 10, 5) + " <-Betas");
      out.line(run(out, a.Code, 13, 6, 10, 2));
    }
  }
}

}  // namespace qv::control_file
