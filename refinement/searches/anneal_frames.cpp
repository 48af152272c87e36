/*
 * Writes a phase's structure as text records: a whole scene with cell, box, atoms and bonds, or
 * one frame of a sequence, plain or magnetic. Atoms, cells and symmetry come from the shared job
 * tables. Two marks and an operator list live on between frames, so that labels are written in the
 * first plain frame alone and the magnetic header once for each phase. Reset_Frame_File therefore
 * has to run before a new file of frames begins.
 */
#include "refinement/searches/anneal_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/searches/listing_io.h"
#include "refinement/searches/model_walk.h"
#include "refinement/structure_exports/vector_operations.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::searches {

namespace {

namespace sx = structure_exports;

constexpr int Scene_Unit = 30;
// Counts the inverted copies too, so a centred phase reaches it with half as many operators of its
// own.
constexpr int Max_Frame_Operators = 192;

struct Colour {
  const char* name;
  float r, g, b;
};
// The order matters: the colour search runs from the last entry to the first, and GREEN also
// matches the tail of DARKGREEN. A name that ends in another one must stand after it, as DEEPPINK
// does after PINK.
constexpr std::array<Colour, 19> Colours = {{{"BLACK", 0.00f, 0.00f, 0.00f},     {"WHITE", 1.00f, 1.00f, 1.00f},
                                            {"YELLOW", 1.00f, 1.00f, 0.00f},    {"RED", 1.00f, 0.00f, 0.00f},
                                            {"GREEN", 0.00f, 1.00f, 0.00f},     {"BLUE", 0.00f, 0.00f, 1.00f},
                                            {"GREY", 0.50f, 0.50f, 0.50f},      {"VIOLET", 0.90f, 0.50f, 0.90f},
                                            {"CYAN", 0.00f, 1.00f, 1.00f},      {"BROWN", 0.54f, 0.27f, 0.07f},
                                            {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
                                            {"ORANGE", 1.00f, 0.64f, 0.00f},    {"SALMON", 0.97f, 0.50f, 0.44f},
                                            {"PINK", 1.00f, 0.75f, 0.79f},      {"DEEPPINK", 1.00f, 0.08f, 0.57f},
                                            {"MAGENTA", 1.00f, 0.00f, 1.00f},   {"PURPLE", 0.63f, 0.12f, 0.94f},
                                            {"GOLD", 1.00f, 0.84f, 0.00f}}};

// The work state kept between frames.
bool labels_next = true;
// Indexed by phase number from 1; entry 0 is not used.
std::array<bool, tables::Max_Phases + 1> header_written{};
struct Frame_Operator {
  sx::Matrix3f R{};
  sx::Vector3f t{};
  int source = 1;  // the phase operator whose magnetic entries it takes
};
// Holds the operators of one phase at a time, the one in frame_ops_phase; 0 there means that none
// were built yet.
std::vector<Frame_Operator> frame_ops;
int frame_ops_phase = 0;

void write(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  detail::Put(unit, fmt, items);
}

std::string pad(std::string s, std::size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}

// Into [0, 0.99999) component by component, counting the translations.
void into_cell(sx::Vector3f& r, std::array<int, 3>& t) {
  // t counts the cells added, not those removed: -0.25 becomes 0.75 with t 1, and 1.25 becomes
  // 0.25 with t -1. The phase sums below rely on this sign.
  t = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    float& x = r[static_cast<std::size_t>(c)];
    if (!std::isfinite(x)) continue;
    // Whole cells are taken off in one step here, since the loops below move by one cell a turn
    // and adding 1 no longer changes a very large float.
    if (std::fabs(x) > 1.0e4f) {
      const float f = std::floor(x);
      x -= f;
      t[static_cast<std::size_t>(c)] -= static_cast<int>(f);
    }
    while (x < 0.0f) x += 1.0f, ++t[static_cast<std::size_t>(c)];
    while (x >= 0.99999f) x -= 1.0f, --t[static_cast<std::size_t>(c)];
  }
}

// The phase a vector k gains over t cells, with no factor of 2 pi: k (0.5, 0, 0) and t (1, 0, 0)
// give 0.5.
float dot(const std::array<float, 3>& k, const std::array<int, 3>& t) {
  return k[0] * static_cast<float>(t[0]) + k[1] * static_cast<float>(t[1]) + k[2] * static_cast<float>(t[2]);
}

sx::Vector3f times(const sx::Matrix3f& Q, const sx::Vector3f& v) {
  sx::Vector3f out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = Q[i][0] * v[0] + Q[i][1] * v[1] + Q[i][2] * v[2];
  return out;
}

}  // namespace

// The operator list needs no clearing: an unset header mark makes the next magnetic frame of a
// phase build it anew.
void Reset_Frame_File() {
  labels_next = true;
  header_written.fill(false);
}

void Write_Anneal_Scene(int iph) {
  const auto& ph = tables::Phase_Tables(iph);
  if (ph.Nat < 1) return;
  // The atoms of all phases share one table. With 4 and 3 atoms in phases 1 and 2, off is 7 for
  // phase 3 and its first atom is number 8.
  int off = 0;
  for (int q = 1; q < iph; ++q) off += std::max(tables::Phase_Tables(q).Nat, 0);
  const int u = Scene_Unit;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(iph)];
  write(u, "(a)", {"!Title: Current Structure output by Simulated Annealing"});
  write(u, "(a)", {pad("SPACEG " + std::string(ph.Space_Group.HM_Symbol.view()), 80)});
  write(u, "(a)", {pad(detail::Line("(a,3f12.5,3f12.3)", {"CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                                                          cell.Angles[0], cell.Angles[1], cell.Angles[2]}),
                       80)});
  write(u, "(a)", {"box -0.29 1.29  -0.31 1.31 -0.25 1.25"});
  // The ready mark is cleared before the preparation, and both must come before the loop below
  // reads Mode_Position.
  modes::Clear_Phase_Modes_Ready(iph);
  modes::Prepare_Mode_Positions(iph, ph.Nat, off);
  const int last = detail::Last_Atom(off, ph.Nat);
  for (int a = off + 1; a <= last; ++a) {
    const auto& at = tables::Atom_Tables(a);
    std::string line = "Atom " + std::string(at.Label.view()) + " " + std::string(at.Typ.view());
    const auto pos = modes::Mode_Position(a);
    for (int c = 0; c < 3; ++c) {
      runtime::Fixed_Text<40> v;
      text::Value_Sigma_Text(pos[static_cast<std::size_t>(c)], 0.0f, v);
      // Coordinates start at columns 17, 29 and 41. The line is filled or cut to 16, 28 and 40
      // characters first, so a long label or value loses its tail instead of shifting what
      // follows.
      line = pad(line, static_cast<std::size_t>(16 + 12 * c)).substr(0, static_cast<std::size_t>(16 + 12 * c)) +
             std::string(v.trimmed());
    }
    const std::string raw(at.Atom_Comment.view());
    const std::string up = text::Upper_Case(raw);
    const auto hash = up.find('#');
    // The text kept runs from after the # (or from the start without one) to the first of the
    // three words found, tried in the order listed. "note # COLOR RED BOND A B" leaves " COLOR RED
    // ". A word standing before the # leaves nothing.
    const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
    std::size_t to = raw.size();
    for (const char* w : {"BOND", "CONN", "POLY"})
      if (const auto at_w = up.find(w); at_w != std::string::npos) {
        to = at_w;
        break;
      }
    std::string comment = to > from ? raw.substr(from, to - from) : std::string();
    const std::string upc = text::Upper_Case(comment);
    if (upc.find("COLOR") != std::string::npos) {
      // Names are compared padded to nine characters, so RED must be followed by six blanks. The
      // nine added here let a name at the very end match.
      const std::string padded = pad(upc, upc.size() + 9);
      for (int k = 19; k >= 1; --k) {
        const auto& col = Colours[static_cast<std::size_t>(k - 1)];
        const auto at_c = padded.find(pad(col.name, 9));
        if (at_c == std::string::npos || at_c >= comment.size()) continue;
        // The name and all that follows it give way to the numbers: "COLOR RED" ends in " 1.00
        // 0.00 0.00 1.00", the last value being a fixed 1.
        comment = comment.substr(0, at_c) + detail::Line("(4f5.2)", {col.r, col.g, col.b, 1.0f});
        break;
      }
    }
    write(u, "(a)", {std::string(runtime::Trim_Right(line)) + "  " + std::string(runtime::Trim_Right(comment))});
  }
  // A second pass puts the bond records after all the atom lines. Each word found gives a record
  // from its place to the end of the comment, in its original case.
  for (int a = off + 1; a <= last; ++a) {
    const auto& at = tables::Atom_Tables(a);
    const std::string raw(at.Atom_Comment.view());
    if (runtime::Trim_Right(raw).empty()) continue;
    const std::string up = text::Upper_Case(raw);
    for (const char* w : {"BOND", "CONN", "POLY"})
      if (const auto at_w = up.find(w); at_w != std::string::npos) runtime::Write_Record(u, raw.substr(at_w));
  }
}

void Write_Snl_Frame(int iph, int natoff, int unit) {
  const auto& ph = tables::Phase_Tables(iph);
  write(unit, "(a)", {"   "});
  std::vector<symmetry::Point> orbit;
  for (int a = natoff + 1; a <= detail::Last_Atom(natoff, ph.Nat); ++a) {
    const auto& at = tables::Atom_Tables(a);
    // Later frames carry 16 blanks instead, which keeps the record length the same.
    const std::string label =
        labels_next ? std::string(at.Typ.view()) + "  " + std::string(at.Label.view()) : std::string(16, ' ');
    int mult = 0;
    symmetry::Build_Orbit({at.Value[1], at.Value[2], at.Value[3]}, ph.Space_Group, mult, orbit);
    for (const auto& x : orbit) {
      // Only the position inside the cell is wanted here; the cell counts in t go unused.
      sx::Vector3f r{x[0], x[1], x[2]};
      std::array<int, 3> t{};
      into_cell(r, t);
      write(unit, "(3f14.8,10x,a)", {r[0], r[1], r[2], pad(label, 16)});
    }
  }
  // The mark is shared by all phases, so after this frame no other phase gets labels either until
  // the reset.
  labels_next = false;
}

void Write_Snl_Magnetic_Frame(int iph, int natoff, int unit) {
  const auto& ph = tables::Phase_Tables(iph);
  const auto& sym = tables::Phase_Symmetry_Tables(iph);
  const auto& g = ph.Space_Group;
  const int M = std::min(g.Multiplicity, static_cast<int>(g.Ops.size()));
  // The list is also rebuilt when another phase was written in between; the header is not repeated
  // then.
  if (!header_written[static_cast<std::size_t>(iph)] || frame_ops_phase != iph) {
    frame_ops.clear();
    for (int i = 1; i <= std::min(M, Max_Frame_Operators); ++i) {
      const auto& op = g.Ops[static_cast<std::size_t>(i - 1)];
      Frame_Operator f;
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
          f.R[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = static_cast<float>(op.Rotation(r, c));
      f.t = {op.Translation[0], op.Translation[1], op.Translation[2]};
      f.source = i;
      frame_ops.push_back(f);
    }
    // Each inverted copy keeps the source of its original, and so takes the same magnetic entries.
    // The cap also holds the index within the first M operators.
    if (sym.Cen == 2)
      for (int i = 0; i < M && static_cast<int>(frame_ops.size()) < Max_Frame_Operators; ++i) {
        Frame_Operator f = frame_ops[static_cast<std::size_t>(i)];
        for (auto& row : f.R)
          for (auto& v : row) v = -v;
        for (auto& v : f.t) v = -v;
        frame_ops.push_back(f);
      }
    // Here the atoms are taken as listed, through the identity alone.
    if (ph.Jbt == 5 || frame_ops.empty()) {
      Frame_Operator id;
      id.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      frame_ops.assign(1, id);
    }
    frame_ops_phase = iph;
    if (!header_written[static_cast<std::size_t>(iph)]) {
      write(unit, "(a,2i3)", {"MULT ", static_cast<int>(frame_ops.size()), M});
      for (int i = 0; i < M && i < static_cast<int>(g.Op_Texts.size()); ++i)
        write(unit, "(a,a)", {"SYMM ", g.Op_Texts[static_cast<std::size_t>(i)]});
      header_written[static_cast<std::size_t>(iph)] = true;
    }
  }
  const int b = static_cast<int>(frame_ops.size());
  write(unit, "(a,i3)", {"   ", b});
  const int jb = std::abs(ph.Jbt);
  const auto& pl = tables::Phase_Line_Tables(iph);
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(iph)];
  sx::Matrix3f to_crystal{};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      to_crystal[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = cell.Orth_Cr_cel(r, c);
  const sx::Vector3f lengths{cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
  const float gamma = cell.Angles[2];
  std::vector<sx::Vector3f> written;
  for (int a = natoff + 1; a <= detail::Last_Atom(natoff, ph.Nat); ++a) {
    const auto& at = tables::Atom_Tables(a);
    if (at.N_t != 1) continue;
    const auto& P = at.Value;
    // A negative Vek selects a vector further on: with opposites listed, -1 and Nvk 4 give 1 + 2 =
    // 3; without them the step is 1 and gives 2. Zero means the first vector, as does a number
    // outside the table.
    int v = at.Vek > 0 ? at.Vek : at.Vek == 0 ? 1 : std::abs(at.Vek) + (ph.Nvk_Opposites.view() == "Y" ? ph.Nvk / 2 : 1);
    if (v < 1 || v > tables::Max_Vectors_Per_Phase) v = 1;
    const auto& kv = pl.Vk[static_cast<std::size_t>(v)];
    sx::Vector3f r{P[1], P[2], P[3]}, Re{P[6], P[7], P[8]}, Im{P[9], P[10], P[11]}, F{};
    float phi0 = P[12];
    bool ferro = false;
    if (jb != 5) {
      std::array<int, 3> t0{};
      into_cell(r, t0);
      // Moving the atom into the cell by t0 cells changes its phase by k dot t0, which is added to
      // the atom's own phase P[12].
      phi0 = P[12] + dot(kv, t0);
      // For these types P[6] to P[11] hold two spherical triples instead of components, so both
      // are converted.
      if (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15) {
        sx::Spherical_To_Crystal(P[6], P[7], P[8], to_crystal, lengths, Re);
        sx::Spherical_To_Crystal(P[9], P[10], P[11], to_crystal, lengths, Im);
      }
    } else {
      // The angles of the axis are read from the first atom of the phase, so all its atoms share
      // one axis u. Re and Im get the length P[6] and directions at right angles to u and to each
      // other; with theta1 0 both lie at 90 degrees from the pole.
      const auto& first = tables::Atom_Tables(natoff + 1).Value;
      const float phi1 = first[9], theta1 = first[10];
      sx::Vector3f u{};
      sx::Spherical_To_Cell_Axes(P[6], phi1 + 180.0f, 90.0f - theta1, gamma, Re);
      sx::Spherical_To_Cell_Axes(P[6], phi1 - 90.0f, 90.0f, gamma, Im);
      sx::Spherical_To_Cell_Axes(1.0f, phi1, theta1, gamma, u);
      if (tables::Phase_Pattern_Tables(iph, 1).Irf == 0) {
        ferro = true;
        // The constant part along u, with P[7] in degrees: P[6] 4 and P[7] 60 give 2.
        const float c = static_cast<float>(P[6] * std::cos(double(P[7]) * 0.017453292519943295));
        F = {c * u[0], c * u[1], c * u[2]};
      }
    }
    written.clear();
    for (int i = 1; i <= b; ++i) {
      const auto& op = frame_ops[static_cast<std::size_t>(i - 1)];
      sx::Vector3f rp = r;
      if (jb != 5) sx::Apply_Symmetry_Op(op.R, r, rp, op.t, 1);
      std::array<int, 3> tp{};
      into_cell(rp, tp);
      bool seen = false;
      // An atom on a special position is reached by several operators. The first to reach it sets
      // the moment written, and later ones within 0.0003, summed over the three differences, are
      // skipped.
      if (i >= 2)
        for (const auto& w : written)
          if (std::fabs(w[0] - rp[0]) + std::fabs(w[1] - rp[1]) + std::fabs(w[2] - rp[2]) <= 3.0e-4f) seen = true;
      if (seen) continue;
      written.push_back(rp);
      float phi = (ph.Nvk != 0 ? dot(kv, tp) : 0.0f) + phi0;
      sx::Vector3f Rp = Re, Ip = Im;
      if (jb != 5) {
        const int m = at.Mag;
        int E = 1;
        if (m >= 1 && m <= tables::Max_Operator_Matrices && op.source <= tables::Max_Phase_Operators) {
          // The size of the entry picks a rotation matrix and its sign may reverse the moment: -3
          // means the third matrix, negated. A zero entry, or a set or operator outside the table,
          // falls back to 1.
          E = sym.Mag_Index[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(m)];
          if (E == 0) E = 1;
        }
        // An entry beyond the matrix table leaves Re and Im unrotated.
        if (std::abs(E) <= symmetry::Num_Rotation_Entries) {
          const auto& T = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(E) - 1)];
          sx::Matrix3f Q{};
          for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y)
              Q[static_cast<std::size_t>(x - 1)][static_cast<std::size_t>(y - 1)] =
                  static_cast<float>((E < 0 ? -1 : 1) * T(x, y));
          Rp = times(Q, Re), Ip = times(Q, Im);
        }
        if (m >= 1 && m <= tables::Max_Operator_Matrices && op.source <= tables::Max_Phase_Operators)
          phi += sym.Mag_Phase[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(m)];
      } else {
        // In this branch P[8] is a phase and not a component of Re.
        phi = P[8] + phi - (kv[0] * rp[0] + kv[1] * rp[1] + kv[2] * rp[2]);
      }
      const std::string label(at.Label.view()), species(at.Typ.view());
      if (jb == 5) {
        write(unit, "(a,a,1x,3f12.5,5x,a)", {"ATOM ", label, rp[0], rp[1], rp[2], species});
        // The constant part goes out as a Sk_j record of its own, with zero imaginary part and
        // phase, ahead of the rotating one.
        if (ferro) write(unit, "(a,5x,6f12.5,f9.5)", {"Sk_j ", F[0], F[1], F[2], 0.0f, 0.0f, 0.0f, 0.0f});
        write(unit, "(a,5x,6f12.5,f9.5)", {"Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi});
      } else if (std::abs(at.Vek) <= 1) {
        write(unit, "(a,a,1x,3f12.5,5x,a/a,5x,6f12.5,f9.5)",
              {"ATOM ", label, rp[0], rp[1], rp[2], species, "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi});
      } else {
        // An atom with Vek beyond 1 in size adds just its Sk_j record, with no ATOM record.
        write(unit, "(a,5x,6f12.5,f9.5)", {"Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi});
      }
    }
  }
}

}  // namespace qv::searches
