/*
 * Builds or checks the atoms of a site as the orbit of its first atom under the run's operators,
 * and finds the vector that takes a position back to one of them. Every comparison goes through
 * Is_Lattice_Vector, so two positions count as one atom when a translation of the space group
 * separates them. Build_Site_Sublattices writes the positions, texts and n_sub of a site; the
 * check and the search read positions and n_sub, which must be set before. Operators, atoms and
 * sites count from 1, vector components from 0.
 */
#include "representations/representation_analysis/site_sublattices.h"

#include <span>
#include <string>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"

namespace qv::representation_analysis {

namespace {

using V3 = math3d::Vector3<float>;

// Computes R x + t without bringing the result into the cell: with R = -1, t = 0 and x = 0.2 a
// component is -0.2. Callers do the reduction or compare modulo the lattice.
V3 image_of(const Irreps_Run_State& st, int op, const V3& x) {
  V3 y{};
  for (int i = 1; i <= 3; ++i) {
    float s = st.op_trans(op)[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= 3; ++j) s += static_cast<float>(st.op_rot(op)(i, j)) * x[static_cast<std::size_t>(j - 1)];
    y[static_cast<std::size_t>(i - 1)] = s;
  }
  return y;
}

std::string atom_label_text(std::string_view label, int n) {
  return std::string(runtime::Trim_Right(label)) + "_" + std::to_string(n);
}

std::string symop_text(const math3d::Matrix3<int>& rot, const V3& t) {
  runtime::Fixed_Text<60> s;
  symmetry::Write_SymOp_Triplet(rot, t, s);
  return text::without_blanks(s.view());
}

std::string vector_text(const V3& v) {
  runtime::Fixed_Text<60> s;
  text::Fraction_Vector_Text(v, s);
  return std::string(s.trimmed());
}

std::string bracketed(const Irreps_Run_State& st, int op) {
  return "(" + std::string(st.op_text(op).trimmed()) + ")";
}

}  // namespace

// Without a centring list the test is that of a primitive lattice; otherwise the list decides
// which fractional differences are accepted.
bool Is_Lattice_Vector(const Irreps_Run_State& st, const V3& v) {
  const auto& c = st.SpG.Centring_Vectors;
  if (c.empty()) return symmetry::Test_Lattice_Translation(v, std::string_view("P"));
  return symmetry::Test_Lattice_Translation(v, std::span<const std::array<float, 3>>(c.data(), c.size()));
}

// Atom 1 takes the position unchanged with the text of operator 1, so operator 1 has to be the
// identity. Later atoms are numbered in the order in which the operators first reach them.
int Build_Site_Sublattices(Irreps_Run_State& st, bool reduce, std::string_view label, const V3& position, int site) {
  st.atom_pos(1, site) = position;
  st.atom_label(1, site) = atom_label_text(label, 1);
  st.atom_op_text(1, site) = bracketed(st, 1);
  st.atom_symop(1, site) = st.op_text(1).trimmed();
  int n = 1;
  const auto& cv = st.SpG.Centring_Vectors;
  for (int o = 2; o <= st.n_ops; ++o) {
    V3 x = image_of(st, o, position);
    const V3 computed = x;
    // The loops below keep x = computed + r, so r is the returning vector written in the operator
    // text.
    V3 r{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      float& xi = x[static_cast<std::size_t>(i)];
      float& ri = r[static_cast<std::size_t>(i)];
      // The upward loop must run first: a component such as -1e-9 becomes exactly 1.0 in float
      // when 1 is added, and the second loop then takes it back to 0 with ri again 0. An ordinary
      // case is -1.25, which ends at 0.75 with ri = 2.
      while (xi < 0.0f) {
        xi += 1.0f;
        ri += 1.0f;
      }
      while (xi >= 1.0f) {
        xi -= 1.0f;
        ri -= 1.0f;
      }
    }
    // Entry 0 is skipped, and at most one centring vector is subtracted, the first that leaves no
    // component negative. With (1/2,1/2,1/2), the image (0.6,0.7,0.8) becomes (0.1,0.2,0.3) and r
    // falls by 1/2 in each component.
    if (st.lattice_symbol != 'P' && cv.size() >= 2)
      for (std::size_t c = 1; c < cv.size(); ++c) {
        const V3 y{x[0] - cv[c][0], x[1] - cv[c][1], x[2] - cv[c][2]};
        if (y[0] >= 0.0f && y[1] >= 0.0f && y[2] >= 0.0f) {
          x = y;
          for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] -= cv[c][static_cast<std::size_t>(i)];
          break;
        }
      }
    bool known = false;
    // Kept atoms may lie outside the cell when reduce is false; the comparison still holds because
    // it ignores lattice translations.
    for (int j = 1; j <= n && !known; ++j) {
      const V3& p = st.atom_pos(j, site);
      known = Is_Lattice_Vector(st, {x[0] - p[0], x[1] - p[1], x[2] - p[2]});
    }
    if (known) continue;
    ++n;
    if (!reduce) {
      st.atom_pos(n, site) = computed;
      st.atom_op_text(n, site) = bracketed(st, o);
      st.atom_symop(n, site) = symop_text(st.op_rot(o), st.op_trans(o));
    } else {
      st.atom_pos(n, site) = x;
      st.atom_op_text(n, site) = bracketed(st, o) + " + " + vector_text(r);
      const V3& t = st.op_trans(o);
      // Adding r to the translation makes the triplet give the stored position x itself, not the
      // image before reduction.
      st.atom_symop(n, site) = symop_text(st.op_rot(o), {t[0] + r[0], t[1] + r[1], t[2] + r[2]});
    }
    st.atom_label(n, site) = atom_label_text(label, n);
  }
  st.n_sub(site) = n;
  return n;
}

// Each operator can claim one atom not yet matched, so two listed atoms a lattice vector apart
// need two operators that reach that place. Atoms matched before a failure keep their new operator
// texts.
bool Check_Site_Sublattice(Irreps_Run_State& st, int site) {
  const int na = st.n_sub(site);
  const V3 p1 = st.atom_pos(1, site);
  std::vector<bool> matched(static_cast<std::size_t>(na) + 1, false);
  int n_matched = 0;
  for (int w = 1; w <= st.n_ops && n_matched < na; ++w) {
    const V3 y = image_of(st, w, p1);
    for (int j = 1; j <= na; ++j) {
      if (matched[static_cast<std::size_t>(j)]) continue;
      const V3& pj = st.atom_pos(j, site);
      // The vector d leads from the image to the listed atom, hence R p1 + (t + d) = pj, which is
      // the triplet stored below.
      const V3 d{pj[0] - y[0], pj[1] - y[1], pj[2] - y[2]};
      if (!Is_Lattice_Vector(st, d)) continue;
      matched[static_cast<std::size_t>(j)] = true;
      ++n_matched;
      st.atom_op_text(j, site) = bracketed(st, w) + " + " + vector_text(d);
      const V3& t = st.op_trans(w);
      st.atom_symop(j, site) = symop_text(st.op_rot(w), {t[0] + d[0], t[1] + d[1], t[2] + d[2]});
      break;
    }
  }
  if (n_matched == na) return true;
  put_line(Listing_Unit, "");
  put_line(Listing_Unit, "");
  put_formatted(Listing_Unit, "(a,i2)", {" Fatal error: analysis for site ", site});
  for (int j = 1; j <= na; ++j) {
    if (matched[static_cast<std::size_t>(j)]) continue;
    const V3& pj = st.atom_pos(j, site);
    put_formatted(Listing_Unit, "(a,3f8.4,a,3f8.4,a)",
                  {" => The atom at (", pj[0], pj[1], pj[2], ") does not belong to the same sublattice as that of (",
                   p1[0], p1[1], p1[2], ")"});
  }
  put_line(Console_Unit, " => The program has finished with errors!");
  lib::Set_Error(Irreps_Error_State, " => The program has finished with errors!");
  return false;
}

// Both outputs are written on either path; m = 0 with a zero vector means no atom was found. For
// an atom at 0.25 and a position at 1.25, returning is -1 in that component.
bool Find_Returning_Vector(Irreps_Run_State& st, int site, const V3& position, int& m, V3& returning, bool report) {
  for (int j = 1; j <= st.n_sub(site); ++j) {
    const V3& pj = st.atom_pos(j, site);
    const V3 d{pj[0] - position[0], pj[1] - position[1], pj[2] - position[2]};
    if (Is_Lattice_Vector(st, d)) {
      m = j;
      returning = d;
      return true;
    }
  }
  m = 0;
  returning = {0, 0, 0};
  if (report) {
    const std::string at = runtime::Format_Text("(3f10.5)", {position[0], position[1], position[2]});
    put_line(Console_Unit, " => Warning! no returning vector found for atom at: " + at);
    put_line(Listing_Unit, " => Warning! no returning vector found for atom at: " + at + " subsequent calculations are wrong!!!");
    console_and_listing(" => Check the list of atoms in your input file!");
  }
  return false;
}

}  // namespace qv::representation_analysis
