// The rigid-body atom lines of a |Jbt| 4 phase (group heads, plain atoms
// and group members by the digit codes of their labels) and the
// symmetry-mode lines that close the atoms of a |Jbt| 6 phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_writer/write_control_file.h"
#include "editor/editor_writer/writer_blocks.h"
#include "editor/editor_model/control_rules.h"
#include "library/pcr_rules/line_rules.h"

namespace qv::editor_writer {

std::string Editor_Mode_Selection_Text(Editor_Lines& out, const std::vector<int>& flags) {
  const int last = static_cast<int>(flags.size());
  auto v = [&](int i) { return flags[static_cast<std::size_t>(i - 1)]; };
  bool ones = true, zeros = true, binary = true, none = true;
  int listed = 0;
  for (int i = 1; i <= last; ++i) {
    const int x = v(i);
    ones = ones && x == 1;
    zeros = zeros && x == 0;
    binary = binary && (x == 0 || x == 1);
    if (x == 0 || x == 1) {
      none = false;
      ++listed;
    }
  }
  auto explicit_form = [&] {
    std::string s;
    for (int i = 1; i <= last; ++i) s += I(out, v(i), 2);
    return s;
  };
  if (last >= 1 && std::abs(v(1)) == 2) {
    // The switch, with the values after it that the reader keeps as read.
    int end = 1;
    for (int i = 2; i <= last; ++i)
      if (v(i) != 0) end = i;
    std::string s;
    for (int i = 1; i <= end; ++i) s += I(out, v(i), i == 1 ? 2 : 3);
    return s;
  }
  // The counts NA and -NA read back as "all" only beyond 2 amplitudes (1 and
  // 2 are values of their own, -1 and -2 a switch).
  if (last == 0) return I(out, 0, 5);
  if (ones && last >= 3) return I(out, last, 5);
  if (zeros && last >= 3) return I(out, -last, 5);
  if (binary) return explicit_form();
  // -3 reads back as "all -1" unless it is -NA.
  if (none) return last == 3 ? explicit_form() : I(out, -3, 2);
  // A list of the amplitudes 0 or 1 (the others -1): fewer than three would
  // read back as values of their own.
  if (listed <= 2) {
    out.warn(" W A R N I N G: the A_MODES selection is written value by value: no shorter form reads back to it");
    return explicit_form();
  }
  std::string s = I(out, listed, 5);
  for (int i = 1; i <= last; ++i) {
    if (v(i) == 1) s += I(out, i, 5);
    if (v(i) == 0) s += I(out, -i, 5);
  }
  return s;
}

namespace detail {

using editor_model::Atom_Tables;
using editor_model::Phase_Tables;

namespace {

float v(int k, int s) { return atom_value(k, s); }
float c(int k, int s) { return atom_code(k, s); }
std::string run(Editor_Lines& out, int k, int from, int count, int w, int d, bool codes) {
  return atom_run(out, k, from, count, w, d, codes);
}
// The values of slots from..from+count-1 of a free atom: five significant
// figures at least of a displacement parameter (Biso, the betas), one
// column wider when the width cannot hold them, as the refinement writes
// them.
bool displacement_slot(int s) { return s == 4 || (s >= 13 && s <= 18); }
std::string values(Editor_Lines& out, int k, int from, int count, int w, int d) {
  std::string s;
  for (int slot = from; slot < from + count; ++slot)
    s += displacement_slot(slot) ? PD(out, v(k, slot), w, d) : F(out, v(k, slot), w, d);
  return s;
}

int nearest(float x) { return static_cast<int>(std::lround(x)); }  // halves away from zero

std::string lead(int k) {
  return std::string(Atom_Tables.Atom_Label(k).view()) + " " + std::string(Atom_Tables.Typ(k).view()) + "  ";
}
std::string comment_of(int k) { return trimmed(Atom_Tables.Atom_Comment(k).view()); }

// The angles of a group in degrees (three decimals): DEG above 0 with KIND
// 0 to 3; any other KIND takes the edit lists of DEG 0 or less.
bool in_degrees(int k) { return Atom_Tables.Vek(k) > 0 && Atom_Tables.Mag(k) >= 0 && Atom_Tables.Mag(k) <= 3; }

// Decimals of the internal coordinates 9 to 11.
int internal_d(int k, int slot) {
  if (!in_degrees(k)) return 5;
  const int kind = Atom_Tables.Mag(k);
  if (kind == 1) return 5;
  if (kind == 2) return slot == 10 ? 3 : 5;
  return slot == 9 ? 5 : 3;  // 0 and 3: a length and two angles
}

void write_head(Editor_Lines& out, int i, int k) {
  const bool deg = in_degrees(k);
  std::string l1 = lead(k);
  for (int s = 1; s <= 8; ++s) l1 += F(out, v(k, s), 9, deg && (s == 7 || s == 8) ? 3 : 5);
  out.line(l1 + I(out, Atom_Tables.Spc(k), 3) + "  " + comment_of(k));
  out.line(std::string(13, ' ') + run(out, k, 1, 8, 9, 2, true));
  // X0, Y0, Z0 in angstroms along the layer axis when the reader divided.
  const int axis = Phase_Tables.Layer_Axis(i);
  std::string l3 = "    ";
  for (int s = 9; s <= 11; ++s) l3 += F(out, v(k, s), 9, internal_d(k, s));
  for (int s = 12; s <= 16; ++s) {
    float x = v(k, s);
    if (s - 11 == axis && Phase_Tables.Layer_Coordinates_Fractional(i))
      x *= editor_model::Phase_Cell(i).Lengths[static_cast<std::size_t>(axis - 1)];
    l3 += F(out, x, 9, deg && (s == 15 || s == 16) ? 3 : 5);
  }
  out.line(l3 + I(out, Atom_Tables.Vek(k), 6) + I(out, Atom_Tables.Mag(k), 6));
  out.line("    " + run(out, k, 9, 7, 9, 2, true));
}

void form_factor_block(Editor_Lines& out, int k) {
  out.line("! Form-factor refinable parameters");
  for (int from : {19, 26}) {
    out.line(run(out, k, from, 7, 10, 4, false));
    out.line(run(out, k, from, 7, 10, 2, true));
  }
}

void write_plain(Editor_Lines& out, int k) {
  const int nt = Atom_Tables.N_type(k);
  // N_t stands where P6 is read; the reader takes it back from there. The
  // coordinates as held: the reader divides no plain atom of the phase.
  out.line(lead(k) + values(out, k, 1, 5, 9, 5) + std::string(20, ' ') + I(out, nt, 3) + I(out, 0, 3) +
           I(out, 0, 3) + I(out, Atom_Tables.Spc(k), 3) + "  " + comment_of(k));
  out.line(std::string(13, ' ') + run(out, k, 1, 5, 9, 2, true));
  if (nt == 2) {
    out.line("    " + values(out, k, 13, 6, 9, 5));
    out.line("    " + run(out, k, 13, 6, 9, 2, true));
  }
  if (pcr_rules::Form_Factor_Lines_Present(nt)) {
    form_factor_block(out, k);
    if (Atom_Tables.Typ(k).view() == "SASH") write_sash_record(out, k);
  }
  if (nt == 5) {
    out.line("    " + values(out, k, 13, 5, 9, 5) + PD(out, v(k, 18), 10, 5) + " <- Betas 11,22,33,12,13,21");
    out.line("    " + run(out, k, 13, 5, 9, 2, true) + F(out, c(k, 18), 10, 2));
  }
}

void write_member(Editor_Lines& out, int k) {
  out.line(lead(k) + values(out, k, 1, 5, 9, 5) + std::string(8, ' ') + I(out, nearest(v(k, 6)), 4) +
           I(out, nearest(v(k, 7)), 4) + I(out, nearest(v(k, 8)), 4) + std::string(7, ' ') +
           I(out, Atom_Tables.Spc(k), 3) + "  " + comment_of(k));
  out.line(std::string(13, ' ') + run(out, k, 1, 5, 9, 2, true));
  std::string l;
  for (int s = 9; s <= 11; ++s) l += F(out, v(k, s), 9, internal_d(k, s));
  out.line("    " + l);
  out.line("    " + run(out, k, 9, 3, 9, 2, true));
}

}  // namespace

void write_rigid_body_atoms(Editor_Lines& out, int i, int first) {
  out.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  bool zmatrix = false;
  for (int k = first + 1; k <= first + Phase_Tables.Nat(i); ++k) zmatrix = zmatrix || std::abs(nearest(v(k, 6))) == 4;
  out.line(zmatrix ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"
                   : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int k = first + 1; k <= first + Phase_Tables.Nat(i); ++k) {
    const std::string_view label = Atom_Tables.Atom_Label(k).view();
    // The reader's order of the two tests (no label passes both).
    if (editor_model::Editor_Find_Digit_Code(label))
      write_plain(out, k);
    else if (editor_model::Editor_Find_Digit_Code_Alt(label))
      write_head(out, i, k);
    else
      write_member(out, k);
  }
}

void write_symmetry_modes(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  const bool magnetic = ph.Jbt(i) == -6;
  auto vectors = [&](bool m) {
    const int nv = m ? ph.N_magnetic_vector_modes(i) : ph.N_vector_modes(i);
    out.line(m ? "! Basis Vectors of Magnetic Symmetry Modes for each atom "
               : "! Polarisation Vectors of Symmetry Modes for each atom ");
    out.line((m ? "M_MODES " : "V_MODES ") + I(out, nv, 4));
    out.line(m ? "! Nm  Atm     Irrep               Mx        My        Mz         Coeff"
               : "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
    auto& table = m ? editor_model::Magnetic_Mode_Table : editor_model::Vector_Mode_Table;
    for (int r = 1; r <= nv; ++r) {
      const auto& e = table(r, i);
      out.line(I(out, e.Nm, 4) + "  " + std::string(e.Atm.view()) + "  " + std::string(e.Irrep.view()) + "  " +
               F(out, e.Vx, 10, 6) + F(out, e.Vy, 10, 6) + F(out, e.Vz, 10, 6) + F(out, e.Coeff, 12, 6));
    }
  };
  // The amplitudes from their parameter slots (97 + j of pattern 1), where
  // the refinement of them lives; the names from the amplitude table.
  auto& pp = editor_model::Phase_Pattern_Tables;
  auto amplitudes = [&](int from, int count) {
    for (int j = from + 1; j <= from + count; ++j)
      out.line(std::string(6, ' ') + std::string(ph.Mode_Amplitude_Table(j, i).Name.view()) +
               F(out, pp.Phase_Param_Value(i, 97 + j, 1), 14, 6) + F(out, pp.Phase_Param_Code(i, 97 + j, 1), 14, 6));
  };
  vectors(false);
  if (magnetic) vectors(true);
  out.line("! Amplitudes of Symmetry Modes  ");
  const int nm = magnetic ? magnetic_amplitude_count(i) : 0;
  const int na = mode_amplitude_count(i) - nm;
  std::vector<int> flags(static_cast<std::size_t>(na));
  for (int j = 1; j <= na; ++j) flags[static_cast<std::size_t>(j - 1)] = ph.Mode_Flags(j, i);
  out.line("A_MODES " + I(out, na, 4) + "    " + Editor_Mode_Selection_Text(out, flags));
  if (ph.Has_Max_Amplitude(i)) out.line("Max_Amplitude " + F(out, ph.Max_Amplitude(i), 9, 4));
  amplitudes(0, na);
  if (!magnetic) return;
  out.line("! Amplitudes of Magnetic Symmetry Modes  ");
  out.line("MA_MODES " + I(out, nm, 4));
  if (ph.Has_Max_Magnetic_Amplitude(i)) out.line("Max_Amplitude " + F(out, ph.Max_Magnetic_Amplitude(i), 9, 4));
  amplitudes(na, nm);
}

int mode_amplitude_count(int i) {
  int na = 0;
  while (na < editor_model::Max_Mode_Amplitudes && !Phase_Tables.Mode_Amplitude_Table(na + 1, i).Name.is_blank()) ++na;
  return na;
}

int magnetic_amplitude_count(int i) {
  if (Phase_Tables.Jbt(i) != -6) return 0;
  return std::clamp(Phase_Tables.N_Magnetic_Amplitudes(i), 0, mode_amplitude_count(i));
}

}  // namespace detail
}  // namespace qv::editor_writer
