/*
 * Runs four console screens on crystal planes and zones: the zone axis of two planes, the pairs of
 * planes in one zone with their angles, the planes that meet a given one along an axis within an
 * angular range, and closed chains of directions that fit the angles of a polygon. A screen is a
 * loop that asks its questions, starts over after a refused answer, computes, writes its results
 * to console and log, and waits. Three of the four work on the shared Geometry_Cell and check at
 * the start of every pass that it was given. Two of them expand a two-vector basis into a vector
 * list first and then compare its entries pairwise. The angular search relies on its screen to
 * limit the number of triples beforehand.
 */
#include "calculators/crystal_calculator/zone_planes.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/geometry_answers.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "calculators/crystal_calculator/plane_lattice.h"
#include "library/math/math_core.h"
#include "library/math/number_theory.h"
#include "library/structure/cell_conversions.h"
#include "library/structure/cell_settings.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

using geometry_answers::Line;
using I3 = std::array<int, 3>;

std::string ints(const I3& v, const char* fmt) { return runtime::Format_Text(fmt, {v[0], v[1], v[2]}); }

// The bound nint(x / dmin + 1), or -1 past what a search could visit.
long long bound(float length, float dmin) {
  // With length 5 and dmin 1 the bound is 6, one index beyond the ratio itself. A NaN fails both
  // comparisons below and so also gives -1.
  const double b = std::round(static_cast<double>(length) / dmin + 1.0);
  return b >= 0.0 && b < 1.0e7 ? static_cast<long long>(b) : -1;
}

// cross product in 64 bits: false when a component leaves 32 bits
bool cross(const I3& a, const I3& b, I3& z) {
  // The 1LL factor widens each product before it is formed; two 32-bit factors and one subtraction
  // stay within 64 bits. For (1 1 0) and (0 1 1) the three components are 1, -1 and 1.
  const long long x = 1LL * a[1] * b[2] - 1LL * a[2] * b[1];
  const long long y = 1LL * a[2] * b[0] - 1LL * a[0] * b[2];
  const long long w = 1LL * a[0] * b[1] - 1LL * a[1] * b[0];
  // The limits are symmetric, so -2147483648 is refused as well and every accepted component can
  // be negated as an int. On refusal z keeps its former value, so callers must look at the result
  // before they use it.
  for (long long c : {x, y, w})
    if (c > 2147483647LL || c < -2147483647LL) return false;
  z = I3{int(x), int(y), int(w)};
  return true;
}

// Plain root of the sum of squares: it is a length only for Cartesian components, so indices have
// to pass through reciprocal_cartesian first.
float cart_length(const cell::Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Turns plane indices into the Cartesian vector along the plane normal. Once both normals are in
// this frame, an ordinary dot product gives their angle in a cell of any shape.
cell::Vector3 reciprocal_cartesian(const I3& h, const cell::Cell_Type& cell) {
  return cell::Make_Cartesian_Vector("R", cell::Vector3{float(h[0]), float(h[1]), float(h[2])}, cell);
}

}  // namespace

// ---- Option [2] ----------------------------------------------------------------

void Zone_Axis_Of_Two_Planes() {
  // The axis is the cross product of the two index triples, which needs no cell; that is why this
  // screen does not ask for one. The result is not divided by a common factor: (2 0 0) and (0 2 0)
  // give [0 0 4]. Parallel planes give [0 0 0].
  const std::string title = "          Zone axis common to two planes";
  const std::string rule = "    " + std::string(43, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, rule, " ", " "});
    I3 p1{}, p2{};
    Line a = geometry_answers::Ask_Ints(" => Enter the indices (hkl) of the  first plane (3 integers or <cr> for exit): ", p1);
    if (a == Line::Blank) return;
    // A bad first plane skips the second question and falls through to the refusal below, which
    // both questions share.
    if (a == Line::Read) {
      a = geometry_answers::Ask_Ints(" => Enter the indices (hkl) of the second plane (3 integers or <cr> for exit): ", p2);
      if (a == Line::Blank) return;
    }
    I3 z{};
    // The order matters: cross runs only when both planes were read. Indices whose product leaves
    // 32 bits are refused with the same message as unreadable ones.
    if (a == Line::Bad || !cross(p1, p2, z)) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    // The title goes to the log only, because the console already shows it from the top of the
    // loop.
    for (const std::string& l : {std::string(" "), title, rule, std::string(" ")}) Write_Log_Line(l);
    const std::string head_1 = "    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   ";
    const std::string head_2 = "     ==============    ==============     ============ ";
    const std::string result = runtime::Format_Text("(3(6x,3i4))", {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], z[0], z[1], z[2]});
    Write_Line(head_1);
    Write_Line(head_2);
    Write_Line(result);
    for (const std::string& l : {std::string(""), head_1, head_2, result, std::string("")}) Write_Log_Line(l);
    Pause();
  }
}

// ---- Option [9] ----------------------------------------------------------------

void List_Zone_Plane_Angles() {
  // Lists the face angle of every pair of planes in the zone of [uvw] and, on request, picks out
  // the pairs close to given special angles. The planes come from a basis of the reciprocal plane
  // perpendicular to the direction, expanded down to dmin.
  const std::string title = "      Zone axis: list of zone planes and angles, special angles";
  const std::string rule = " " + std::string(68, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, rule, " ", " "});
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    I3 d{};
    const Line a = geometry_answers::Ask_Ints(" => Enter the [uvw] indices of direction (<cr> for exit): ", d);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    int ns = 0;
    const auto n_answer =
        Ask_Keyboard_Integer(" => Enter the number of special inter-face angles to match (<cr> for exit): ", ns);
    if (n_answer == Keyboard_Answer::Ended) return;
    if (n_answer == Keyboard_Answer::Bad) {
      geometry_answers::Refuse(" -> Error in n_angles ... retry!");
      continue;
    }
    std::vector<double> special;
    double tol = 1.0;
    // A continue inside the question loop would only move to the next angle, so this flag ends
    // that loop and the outer one then restarts the whole screen.
    bool again = false;
    if (ns > 0) {
      for (int k = 1; k <= ns && !again; ++k) {
        double x = 0.0;
        const auto s = Ask_Keyboard_Real(runtime::Format_Text("(a,i2,a)", {" => Enter the special angle : ", k, ": "}), x);
        if (s == Keyboard_Answer::Ended) return;
        if (s == Keyboard_Answer::Bad) {
          geometry_answers::Refuse(" -> Error in the special angle ... retry!");
          again = true;
        }
        special.push_back(x);
      }
      if (again) continue;
      double t = 1.0;
      const auto s = Ask_Keyboard_Real(" => Angular tolerance in degrees (<cr> for exit): ", t);
      if (s == Keyboard_Answer::Ended) return;
      // The tolerance is never below one degree: an answer of 0.2 becomes 1, an answer of 3 stays
      // 3. An answer that could not be read also counts as 1 here instead of being refused.
      tol = std::max(1.0, s == Keyboard_Answer::Read ? t : 1.0);
    }
    float dmin = 0.0f;
    const Line dl = geometry_answers::Ask_Reals(
        " => Enter the minimum d-spacing of planes (at most 100000 pairs are listed; <cr> for exit): ", &dmin, 1);
    if (dl == Line::Blank) return;
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // values.
    if (dl == Line::Bad || !(dmin > 0.0f)) {
      geometry_answers::Refuse(" -> Error in dmin ... retry!");
      continue;
    }
    cell::Zone_Basis_Type zone;
    bool ok = false;
    cell::Find_Zone_Plane_Basis(dmin, d, Geometry_Cell, zone, ok);
    if (!ok) {
      Write_Line(" => Problem in getting the basis in the reciprocal plane perpendicular to [" + ints(d, "(3i3)") + "]");
      Pause();
      continue;
    }
    const long long candidates = Plane_Lattice_Candidates(zone.Basis_1, zone.Basis_2, dmin, Geometry_Cell, false);
    Plane_Vector_List_Type list;
    Get_Plane_Lattice_Vectors(zone.Basis_1, zone.Basis_2, dmin, Geometry_Cell, list);
    // Every pair is a line on the console and in the log: the listing is
    // held to what the prompt says.
    constexpr long long Max_Listed_Pairs = 100000;
    // Each unordered pair counts once, and 1LL makes the product 64 bits wide. A list of 447
    // vectors makes 99681 pairs and passes; 448 vectors make 100128 and are refused.
    const long long pairs = 1LL * list.count * (list.count - 1) / 2;
    if (candidates > geometry_answers::Max_Search || pairs > Max_Listed_Pairs) {
      geometry_answers::Refuse(" -> Too many planes within dmin " + runtime::Format_Text("(f10.5)", {dmin}) + ": " +
                               std::to_string(pairs) + " pairs, more than the 100000 listed: give a larger d-spacing ... retry!");
      continue;
    }
    for (const std::string& l : {std::string(" "), title, rule, std::string(" ")}) Write_Log_Line(l);
    for (const std::string_view l : {"    Face indices    Face indices     Normal Angle     Face Angle",
                                     "    ============    ============     ============     =========="}) {
      Write_Log_Line(l);
      Write_Line(l);
    }
    // One agreement between a pair and a special angle. The members i, j and k count from 1, so
    // each use as a subscript takes one off, as in the loops that fill them.
    struct Match {
      float face;
      int i, j, k;
    };
    // Matches are collected while the full table is being written, since their own table can only
    // follow once that one is complete.
    std::vector<Match> matches;
    for (int i = 1; i < list.count; ++i)
      for (int j = i + 1; j <= list.count; ++j) {
        const auto &ci = list.cart[static_cast<std::size_t>(i - 1)], &cj = list.cart[static_cast<std::size_t>(j - 1)];
        const double phi = Angle_From_Norms(ci, list.length[static_cast<std::size_t>(i - 1)], cj,
                                           list.length[static_cast<std::size_t>(j - 1)]);
        // phi is the angle between the two normals; the angle between the faces is its supplement.
        // Normals at 70.5 degrees belong to faces at 109.5.
        const float psi = 180.0f - phi;
        const I3 &hi = list.index[static_cast<std::size_t>(i - 1)], &hj = list.index[static_cast<std::size_t>(j - 1)];
        const std::string line = runtime::Format_Text("(4x,3i4,4x,3i4,6x,f10.4,6x,f10.4)",
                                                      {hi[0], hi[1], hi[2], hj[0], hj[1], hj[2], phi, psi});
        Write_Line(line);
        Write_Log_Line(line);
        // The special angles are compared with the face angle, not the normal angle, and the
        // difference must be strictly below tol. A pair can match more than once: with 90 and 90.5
        // asked and a tolerance of 1, a face angle of 90.2 gives two lines. With ns at zero or
        // below the loop does not run.
        for (int k = 1; k <= ns; ++k)
          if (std::fabs(psi - special[static_cast<std::size_t>(k - 1)]) < tol) matches.push_back({psi, i, j, k});
      }
    if (ns > 0) {
      const std::string_view rule2 = "    ============    ============     ==============     ================";
      for (const std::string_view l : {std::string_view(""), std::string_view("    Special angles to compare with calculations"),
                                       rule2, std::string_view("    Face indices    Face indices     Observed Angle     Calculated Angle"),
                                       rule2}) {
        Write_Line(l);
        Write_Log_Line(l);
      }
      for (const Match& m : matches) {
        const I3 &hi = list.index[static_cast<std::size_t>(m.i - 1)], &hj = list.index[static_cast<std::size_t>(m.j - 1)];
        const std::string line = runtime::Format_Text(
            "(4x,3i4,4x,3i4,7x,f10.4,7x,f10.4)",
            {hi[0], hi[1], hi[2], hj[0], hj[1], hj[2], float(special[static_cast<std::size_t>(m.k - 1)]), m.face});
        Write_Line(line);
        Write_Log_Line(line);
      }
    }
    Write_Line("");
    Pause();
  }
}

// ---- Option [11] ---------------------------------------------------------------

long long Zone_Angle_Search_Size(const cell::Cell_Type& cell, float dmin) {
  // The negated test also catches NaN, and an infinite dmin is turned away separately because it
  // would pass as positive.
  if (!(dmin > 0.0f) || !std::isfinite(dmin)) return -1;
  const long long h = bound(cell.Lengths[0], dmin), k = bound(cell.Lengths[1], dmin), l = bound(cell.Lengths[2], dmin);
  if (h < 0 || k < 0 || l < 0) return -1;
  // h runs from 0 to its bound, while k and l take both signs. With three edges of 5 and dmin 1
  // the bounds are all 6, and the count is 7 * 13 * 13 = 1183.
  return (h + 1) * (2 * k + 1) * (2 * l + 1);
}

// Finds the planes that share the zone axis with the given plane and whose face angle with it lies
// in [ang1, ang2], both ends included; an interval given in reverse order yields nothing. Results
// keep the visiting order: h rising, k and l falling. It applies no limit of its own on the number
// of triples, so the caller has to check Zone_Angle_Search_Size first.
std::vector<Zone_Angle_Plane> Search_Planes_At_Zone_Angle(const cell::Cell_Type& cell, const I3& plane, const I3& axis,
                                                          float ang1, float ang2, float dmin) {
  std::vector<Zone_Angle_Plane> out;
  // After this test none of the three bounds below can be -1.
  if (Zone_Angle_Search_Size(cell, dmin) < 0) return out;
  const long long hmax = bound(cell.Lengths[0], dmin), kmax = bound(cell.Lengths[1], dmin),
                  lmax = bound(cell.Lengths[2], dmin);
  // A plane listed has its zone with the given plane along [uvw]: then both
  // planes contain [uvw]. A given plane that does not lists nothing, and a
  // candidate must satisfy h u + k v + l w = 0, which fixes l when w is not
  // zero. The tests of every triple below are those of the full search; the
  // condition only passes over triples they would all reject.
  if (1LL * plane[0] * axis[0] + 1LL * plane[1] * axis[1] + 1LL * plane[2] * axis[2] != 0) return out;
  const cell::Vector3 g0 = reciprocal_cartesian(plane, cell);
  const float n0 = cart_length(g0);
  if (!(n0 > 0.0f)) return out;  // the plane (0 0 0)
  // Applies the tests to one triple, the integer ones before the floating-point angle. The coprime
  // test keeps a plane from being listed again through its multiples, such as (2 2 0) beside (1 1
  // 0).
  auto consider = [&](long long h, long long k, long long l) {
    if (h == 0 && k == 0 && l == 0) return;
    const I3 hkl{int(h), int(k), int(l)};
    if (!math::Is_Coprime_Vector(lib::Vector_View<const int>(hkl.data(), 3))) return;
    I3 z{};
    if (!cross(plane, hkl, z)) return;
    if (z[0] == 0 && z[1] == 0 && z[2] == 0) return;  // parallel to the given plane
    if (!math::Colinear_Int(lib::Vector_View<const int>(z.data(), 3), lib::Vector_View<const int>(axis.data(), 3), 3))
      return;
    const cell::Vector3 g = reciprocal_cartesian(hkl, cell);
    float c = (g0[0] * g[0] + g0[1] * g[1] + g0[2] * g[2]) / n0 / cart_length(g);
    // Rounding in float can push the cosine of nearly parallel normals slightly past 1, where the
    // arc cosine has no value, so it is clamped first.
    c = std::max(-1.0f, std::min(1.0f, c));
    // Face angle again, the supplement of the normal angle. In a cubic cell (1 0 0) and (1 1 0)
    // have normals 45 degrees apart, so the value tested is 135.
    const float angle = 180.0f - math::Acos_Degrees(c);
    if (ang1 <= angle && angle <= ang2) out.push_back({hkl, angle});
  };
  const long long u = axis[0], v = axis[1], w = axis[2];
  for (long long h = 0; h <= hmax; ++h)
    for (long long k = kmax; k >= -kmax; --k) {
      // The part of h u + k v + l w that is known before l is chosen. For axis [1 1 2], h = 1 and
      // k = 1 give rest 2 and l = -1; h = 1 and k = 0 give rest 1, which 2 does not divide, so no
      // l exists.
      const long long rest = h * u + k * v;
      if (w != 0) {
        if (rest % w != 0) continue;
        const long long l = -rest / w;
        if (l <= lmax && l >= -lmax) consider(h, k, l);
      } else if (rest == 0) {
        // With w = 0 the zone condition does not involve l, so every l within the bound is tried,
        // but only for those h and k that already satisfy it.
        for (long long l = lmax; l >= -lmax; --l) consider(h, k, l);
      }
    }
  return out;
}

void List_Planes_At_Zone_Angle() {
  const std::string rule = "    " + std::string(65, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "                  GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                 "    List of planes intersecting a given one at a particular Zone Axis",
                 "   Forming an angle with the given plane within the interval [ang1,ang2]", rule, " ", " "});
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    I3 p{}, z{};
    Line a = geometry_answers::Ask_Ints(" => Enter the (hkl) indices of the     Plane (<cr> for exit): ", p);
    if (a == Line::Blank) return;
    if (a == Line::Read) {
      a = geometry_answers::Ask_Ints(" => Enter the [uvw] indices of the Zone Axis (<cr> for exit): ", z);
      if (a == Line::Blank) return;
    }
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    float range[2] = {0.0f, 0.0f};
    a = geometry_answers::Ask_Reals(" => Enter the angular range to consider (<cr> for exit): ", range, 2);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in ang1-ang2 ... retry!");
      continue;
    }
    float dmin = 0.0f;
    a = geometry_answers::Ask_Reals(" => Enter the minimum d-spacing of planes (<cr> for exit): ", &dmin, 1);
    if (a == Line::Blank) return;
    if (a == Line::Bad || !(dmin > 0.0f)) {
      geometry_answers::Refuse(" -> Error in dmin ... retry!");
      continue;
    }
    // The size is checked before any heading reaches the log, so a refused request leaves no empty
    // listing there.
    const long long size = Zone_Angle_Search_Size(Geometry_Cell, dmin);
    if (size < 0 || size > geometry_answers::Max_Search) {
      // The smallest dmin whose search stays within the bound.
      float lo = dmin, hi = std::max(dmin, 1.0f);
      while (Zone_Angle_Search_Size(Geometry_Cell, hi) > geometry_answers::Max_Search ||
             Zone_Angle_Search_Size(Geometry_Cell, hi) < 0)
        hi *= 2.0f;
      // Bisection between lo, which starts at the refused dmin, and hi, which only ever moves to a
      // value that passed the test. The halvings narrow the gap down to float resolution, and hi
      // is the value reported.
      for (int it = 0; it < 60; ++it) {
        const float mid = 0.5f * (lo + hi);
        const long long s = Zone_Angle_Search_Size(Geometry_Cell, mid);
        if (s >= 0 && s <= geometry_answers::Max_Search)
          hi = mid;
        else
          lo = mid;
      }
      geometry_answers::Refuse(
          " -> The search would visit " + (size < 0 ? std::string("too many") : std::to_string(size)) +
          " index triples (at most " + std::to_string(geometry_answers::Max_Search) + "): dmin must be at least" +
          runtime::Format_Text("(f10.5)", {hi}) + " ... retry!");
      continue;
    }
    for (const std::string& l :
         {std::string(" "), std::string("    List of planes intersecting a given one at a particular Zone Axis"),
          std::string("   Forming an angle with the given plane within the interval [ang1,ang2]"), rule, std::string(" ")})
      Write_Log_Line(l);
    const std::string head = runtime::Format_Text("(a,3i3,a,3i3,a)", {" => List of planes intersecting (", p[0], p[1], p[2],
                                                                      ") at the zone axis: [", z[0], z[1], z[2], "]"});
    for (const std::string& l : {std::string(""), head}) {
      Write_Log_Line(l);
      Write_Line(l);
    }
    const auto planes = Search_Planes_At_Zone_Angle(Geometry_Cell, p, z, range[0], range[1], dmin);
    int n = 0;
    for (const Zone_Angle_Plane& q : planes) {
      const std::string line = runtime::Format_Text("(a,i5,a,3i4,a,f9.3,a)", {"    #", ++n, "  (hkl):", q.hkl[0], q.hkl[1],
                                                                               q.hkl[2], "  Angle:", q.angle, " degrees"});
      Write_Line(line);
      Write_Log_Line(line);
    }
    Write_Line(" ");
    Pause();
  }
}

// ---- The polygon-edge screen ------------------------------------------------------
// No menu option reaches it. Its choices: a chain is a closed sequence of
// n directions, edge k to edge k + 1 at angle k (or its complement) within
// the tolerance and the last edge back to the first at angle n; chains are
// searched depth first from every list entry and at most Max_Chains are
// listed; an answer that is not a number is refused like the others.

namespace {

// Both limits hold for one request as a whole, not for each starting entry: chains found and steps
// taken add up over all starts.
constexpr int Max_Chains = 100;
constexpr long long Max_Chain_Steps = 10000000;

}  // namespace

// Looks for directions in a plane that can be the edges of a polygon with the measured angles. It
// computes the angle between every two listed vectors once, prints the pairs that fit some
// measured angle, then joins vectors into closed chains.
void Index_Polygon_Edges() {
  const std::string title = "      Zone axis: list of zone planes and angles";
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, " ", " "});
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    I3 hkl{};
    Line a = geometry_answers::Ask_Ints(" => Enter the indices of plane (<cr> for exit): ", hkl);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    int n_edges = 0;
    a = geometry_answers::Ask_Ints(" => Enter the number of edges (<cr> for exit): ", &n_edges, 1);
    if (a == Line::Blank) return;
    // Three edges are the least that close a polygon. The upper limit also bounds the recursion
    // below, which goes one level deeper per edge.
    if (a == Line::Bad || n_edges < 3 || n_edges > 24) {
      geometry_answers::Refuse(" -> Error in nedges ... retry!");
      continue;
    }
    std::vector<float> alpha;
    bool again = false;
    for (int k = 1; k <= n_edges && !again; ++k) {
      double x = 0.0;
      // The last edge is paired with the first. For four edges the questions concern 1-2, 2-3, 3-4
      // and 4-1, stored in alpha[0] to alpha[3].
      const int next = k == n_edges ? 1 : k + 1;
      const auto r = Ask_Keyboard_Real(
          runtime::Format_Text("(a,i2,a,i2,a)", {" => Enter the angle between edge: ", k, " and edge ", next, ": "}), x);
      if (r == Keyboard_Answer::Ended) return;
      if (r == Keyboard_Answer::Bad) {
        geometry_answers::Refuse(" -> Error in the angle ... retry!");
        again = true;
      }
      alpha.push_back(static_cast<float>(x));
    }
    if (again) continue;
    float dmax = 0.0f, tol = 1.0f;
    cell::Zone_Basis_Type zone;
    const auto face = geometry_answers::Ask_Face_Search(hkl, "D", dmax, tol, zone);
    if (face == geometry_answers::Face_Search::Leave) return;
    if (face == geometry_answers::Face_Search::Again) continue;
    for (const std::string& l : {"  a1: " + ints(zone.Basis_1, "(3i4)"), "  a2: " + ints(zone.Basis_2, "(3i4)")}) {
      Write_Line(l);
      Write_Log_Line(l);
    }
    Plane_Vector_List_Type list;
    Get_Plane_Lattice_Vectors(zone.Basis_1, zone.Basis_2, dmax, Geometry_Cell, list, "D");
    const int n = list.count;
    // An n by n table stored row by row, with entries counted from 0. The diagonal stays 0 and is
    // never read, because an entry is never compared with itself.
    std::vector<float> angle(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f);
    auto at = [&](int i, int j) -> float& { return angle[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)]; };
    auto fits = [&](int i, int j, float alpha_k) {
      const float phi = at(i, j);
      // Either the angle or its supplement may agree, since a direction and its opposite describe
      // the same edge. With 60 measured and a tolerance of 1, a computed 120.4 fits because its
      // supplement is 59.6.
      return std::fabs(phi - alpha_k) < tol || std::fabs(180.0f - phi - alpha_k) < tol;
    };
    for (const std::string_view l : {std::string_view("    Edge indices    Edge indices     Normal Angle    Compl. Angle")}) {
      Write_Line(l);
      Write_Log_Line(l);
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        at(i, j) = Angle_From_Norms(list.cart[static_cast<std::size_t>(i)], list.length[static_cast<std::size_t>(i)],
                                    list.cart[static_cast<std::size_t>(j)], list.length[static_cast<std::size_t>(j)]);
      }
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        // A pair is printed once if it fits at least one measured angle, whichever edges that
        // angle belongs to; the position in the polygon matters only in the chain search.
        if (std::none_of(alpha.begin(), alpha.end(), [&](float x) { return fits(i, j, x); })) continue;
        const I3 &p = list.index[static_cast<std::size_t>(i)], &q = list.index[static_cast<std::size_t>(j)];
        const std::string l = runtime::Format_Text("(4x,3i4,4x,3i4,6x,f10.4,6x,f10.4)",
                                                   {p[0], p[1], p[2], q[0], q[1], q[2], at(i, j), 180.0f - at(i, j)});
        Write_Line(l);
        Write_Log_Line(l);
      }
    // Chains that follow the angles in turn and close on the first edge.
    std::vector<std::vector<int>> chains;
    std::vector<int> chain;
    long long steps = 0;
    // Depth-first search on the shared chain, held in a std::function so that the lambda can call
    // itself. The chain must hold a first entry before the call, because back() is read at once.
    std::function<void()> extend = [&]() {
      if (static_cast<int>(chains.size()) >= Max_Chains || ++steps > Max_Chain_Steps) return;
      const int k = static_cast<int>(chain.size());
      if (k == n_edges) {
        // A full chain is kept only if its last edge also fits the first. For three edges alpha[0]
        // and alpha[1] were used while extending, and alpha[2] is used here.
        if (fits(chain.back(), chain.front(), alpha[static_cast<std::size_t>(n_edges - 1)])) chains.push_back(chain);
        return;
      }
      for (int j = 0; j < n; ++j) {
        // An entry may occur only once in a chain, so a polygon cannot reuse a listed vector.
        if (std::find(chain.begin(), chain.end(), j) != chain.end()) continue;
        if (!fits(chain.back(), j, alpha[static_cast<std::size_t>(k - 1)])) continue;
        chain.push_back(j);
        extend();
        // Undoes the push so that the next j is tried on the same partial chain.
        chain.pop_back();
      }
    };
    // Every entry serves as a start, so one polygon can appear in several rotations: with equal
    // angles, 0-1-2 is also found as 1-2-0 and 2-0-1, and each counts towards the limit.
    for (int i = 0; i < n && static_cast<int>(chains.size()) < Max_Chains; ++i) {
      chain = {i};
      extend();
    }
    for (const std::string_view l : {std::string_view(""), std::string_view("    List of solutions:")}) {
      Write_Line(l);
      Write_Log_Line(l);
    }
    for (std::size_t c = 0; c < chains.size(); ++c) {
      std::vector<std::string> lines = {runtime::Format_Text("(a,i4,a)", {"    Solutions #", int(c + 1), ":"}),
                                        "    Edge indices      n_uvw(Angstroms)"};
      for (const int e : chains[c]) {
        const I3& p = list.index[static_cast<std::size_t>(e)];
        lines.push_back(runtime::Format_Text("(4x,3i4,6x,f10.4)", {p[0], p[1], p[2], list.length[static_cast<std::size_t>(e)]}));
      }
      for (const std::string& l : lines) {
        Write_Line(l);
        Write_Log_Line(l);
      }
    }
    Write_Line(" ");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
