/*
 * Finds which lattice directions of a plane (hkl) can be the four edges of a quadrilateral whose
 * consecutive edge angles were measured. The menu routine asks for the plane, three angles and the
 * search limits, gets the plane's lattice vectors, and has them turned into a pair table and then
 * into closed quadrilaterals. Both steps must be given the same vector list, angles and tolerance,
 * because the search takes the codes in the pair table as already tested. Vectors are named
 * throughout by their position in that list, counted from 1, so array accesses subtract 1.
 */
#include "calculators/crystal_calculator/trapezoids.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/geometry_answers.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "library/structure/cell_settings.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

using geometry_answers::Line;
using I3 = std::array<int, 3>;

// Strict comparison: with tol 1, an angle of 90.9 matches 90 but 91 does not, and a tolerance of 0
// matches nothing.
bool near(double theta, double alpha, double tol) { return std::fabs(theta - alpha) < tol; }

}  // namespace

// Tests each unordered pair once, in rising i and then rising j. The search relies on that order
// when it numbers its solutions. A list with fewer than two vectors gives an empty table.
std::vector<Trapezoid_Pair> Build_Trapezoid_Pairs(const Plane_Vector_List_Type& list, const std::array<float, 4>& alpha,
                                                  float tol) {
  std::vector<Trapezoid_Pair> pairs;
  for (int i = 1; i < list.count; ++i) {
    const auto& ci = list.cart[static_cast<std::size_t>(i - 1)];
    const double li = list.length[static_cast<std::size_t>(i - 1)];
    for (int j = i + 1; j <= list.count; ++j) {
      const double theta =
          Angle_From_Norms(ci, li, list.cart[static_cast<std::size_t>(j - 1)], list.length[static_cast<std::size_t>(j - 1)]);
      for (int c = 1; c <= 4; ++c)
        if (near(theta, alpha[static_cast<std::size_t>(c - 1)], tol)) {
          // The angle is narrowed to float here; the search reads only i, j and code and works
          // with angles in double.
          pairs.push_back({i, j, static_cast<float>(theta), c});
          // One entry per pair, whatever else it matches. With observed angles 90, 85, 90.5 and
          // 94.5 and tol 1, a pair at 90.2 is entered under code 1 and not again under code 3.
          break;
        }
    }
  }
  return pairs;
}

// The search takes, for every code-1 entry (A, B), every code-3
// entry (C, D) in table order and keeps those where C lies at about alpha2
// or alpha4 from A or from B. Here each vector's neighbours at those angles
// are listed once, and the code-3 entries are found through their C: the
// same entries, in the same order, with the same angles, without visiting
// the others (in a plane lattice few directions lie within the tolerance of
// a given angle, so the search costs about as much as the pair table).
Trapezoid_Search Search_Trapezoids(const Plane_Vector_List_Type& list, const std::vector<Trapezoid_Pair>& pairs,
                                   const std::array<float, 4>& alpha, float tol) {
  Trapezoid_Search out;
  const int n = list.count;
  auto formed = [&](int p, int q) {
    return Angle_From_Norms(list.cart[static_cast<std::size_t>(p - 1)], list.length[static_cast<std::size_t>(p - 1)],
                            list.cart[static_cast<std::size_t>(q - 1)], list.length[static_cast<std::size_t>(q - 1)]);
  };
  // Every angle (p, q) formed once, in both orders, when the table fits in
  // memory (32 MB at most); otherwise each when it is needed.
  constexpr int Table_Limit = 2048;
  std::vector<double> table;
  if (n <= Table_Limit) {
    table.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int p = 1; p <= n; ++p)
      for (int q = 1; q <= n; ++q)
        table[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(q - 1)] = formed(p, q);
  }
  // An empty table means that n is over the limit, so the angle is formed on demand; callers need
  // not know which way is in use.
  auto angle = [&](int p, int q) {
    return table.empty() ? formed(p, q)
                         : table[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(q - 1)];
  };
  // These pointers refer to elements of the caller's vector, which must stay unchanged while the
  // search runs.
  std::vector<const Trapezoid_Pair*> code1;
  std::vector<std::vector<int>> code3_of(static_cast<std::size_t>(n) + 1);  // by C: positions in code3
  std::vector<const Trapezoid_Pair*> code3;
  for (const Trapezoid_Pair& p : pairs) {
    if (p.code == 1) code1.push_back(&p);
    if (p.code == 3) {
      code3_of[static_cast<std::size_t>(p.i)].push_back(static_cast<int>(code3.size()));
      code3.push_back(&p);
    }
  }
  // The vectors C at about alpha2 or alpha4 from X, angle(X, C) formed as
  // the search forms it; made for each X when first needed.
  std::vector<std::vector<int>> near24(static_cast<std::size_t>(n) + 1);
  // Tells a vector whose neighbours were looked up and found to be none from one not yet looked
  // up; an empty list alone could not.
  std::vector<char> made(static_cast<std::size_t>(n) + 1, 0);
  auto neighbours = [&](int x) -> const std::vector<int>& {
    auto& v = near24[static_cast<std::size_t>(x)];
    if (!made[static_cast<std::size_t>(x)]) {
      made[static_cast<std::size_t>(x)] = 1;
      for (int c = 1; c <= n; ++c) {
        // A vector that starts no code-3 entry cannot supply a candidate, so its angle is not
        // needed.
        if (code3_of[static_cast<std::size_t>(c)].empty()) continue;
        const double t = angle(x, c);
        if (near(t, alpha[1], tol) || near(t, alpha[3], tol)) v.push_back(c);
      }
    }
    return v;
  };
  // Holds for each C the last code-1 entry that took it. The start value is -1 because entry
  // numbers begin at 0, and a 0 would make the first entry skip every C.
  std::vector<int> stamp(static_cast<std::size_t>(n) + 1, -1), candidates;
  for (std::size_t k = 0; k < code1.size(); ++k) {
    const Trapezoid_Pair* s = code1[k];
    const int a = s->i, b = s->j;
    const double ab = angle(a, b);
    candidates.clear();
    for (const int x : {a, b})
      for (const int c : neighbours(x)) {
        // C can be a neighbour of both A and B; without this test its code-3 entries would be
        // counted twice for the same (A, B).
        if (stamp[static_cast<std::size_t>(c)] == static_cast<int>(k)) continue;
        stamp[static_cast<std::size_t>(c)] = static_cast<int>(k);
        const auto& ts = code3_of[static_cast<std::size_t>(c)];
        candidates.insert(candidates.end(), ts.begin(), ts.end());
      }
    // Candidates were gathered C by C, first around A and then around B. Sorting the positions
    // restores table order, which fixes the solution numbers and which of several near-equal
    // solutions is kept as best.
    std::sort(candidates.begin(), candidates.end());
    for (const int ti : candidates) {
      const Trapezoid_Pair* t = code3[static_cast<std::size_t>(ti)];
      const int c = t->i, d = t->j;
      const double ac = angle(a, c), bc = angle(b, c);
      const bool f1 = near(ac, alpha[1], tol), f2 = near(ac, alpha[3], tol), f3 = near(bc, alpha[1], tol),
                 f4 = near(bc, alpha[3], tol);
      if (!f1 && !f2 && !f3 && !f4) continue;
      const double cd = angle(c, d);
      int e1, e2, e3, e4;
      double t23, t41;
      bool closed;
      // The first flag that holds decides how the two pairs are joined, and only the closing angle
      // of that arrangement is tested. Here A-C matches the second angle, so the edges run B, A,
      // C, D and D-B has to match the fourth. When A-C matches the fourth angle instead, the order
      // is A, B, D, C and D-B has to match the second.
      if (f1) {
        e1 = b, e2 = a, e3 = c, e4 = d;
        t23 = ac;
        t41 = angle(d, b);
        closed = near(t41, alpha[3], tol);
      } else if (f2) {
        e1 = a, e2 = b, e3 = d, e4 = c;
        t23 = angle(d, b);
        t41 = ac;
        closed = near(t23, alpha[1], tol);
      } else if (f3) {
        e1 = a, e2 = b, e3 = c, e4 = d;
        t23 = bc;
        t41 = angle(d, a);
        closed = near(t41, alpha[3], tol);
      } else {
        e1 = b, e2 = a, e3 = d, e4 = c;
        t23 = angle(d, a);
        t41 = bc;
        closed = near(t23, alpha[1], tol);
      }
      if (!closed) continue;
      ++out.count;
      // The summed deviations as a percentage of the full turn: deviations of 0.5, 0.3, 0.6 and
      // 0.4 add up to 1.8 and give 0.5. Each of the four is below tol, so with tol 1 the result
      // stays under 1.12.
      const double r = 100.0 *
                       (std::fabs(ab - alpha[0]) + std::fabs(t23 - alpha[1]) + std::fabs(cd - alpha[2]) +
                        std::fabs(t41 - alpha[3])) /
                       360.0;
      // A new best must win by more than 0.001, and it restarts the count of equivalents. With
      // best at 0.500, 0.498 replaces it, 0.4995 only adds an equivalent and leaves best as it is,
      // and 0.502 adds to the total count alone.
      if (r < out.best - 0.001) {
        out.best = r;
        out.equivalents = 0;
        out.written.push_back({out.count, r, {{{a, b}, {e2, e3}, {c, d}, {e1, e4}}}, {ab, t23, cd, t41}});
      } else if (std::fabs(r - out.best) < 0.001) {
        ++out.equivalents;
      }
    }
  }
  return out;
}

// Runs the dialogue until the user leaves it or no cell is given. Bad input, a repeated face
// question and a finished search all lead back to a cleared screen and the first question.
void Index_Trapezoid_Edges() {
  const std::string title = "          Indexing edges of trapezoids";
  const std::string rule = " " + std::string(47, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, rule, " ", " "});
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    I3 hkl{};
    Line a = geometry_answers::Ask_Ints(" => Enter the (hkl) indices of plane (<cr> for exit): ", hkl);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    std::array<float, 4> alpha{};
    bool again = false;
    for (int m = 1; m <= 3 && !again; ++m) {
      double x = 0.0;
      const auto k = Ask_Keyboard_Real(
          runtime::Format_Text("(a,i2,a,i2,a)", {" => Enter the angle between edge: ", m, " and edge ", m + 1, ": "}), x);
      if (k == Keyboard_Answer::Ended) return;
      if (k == Keyboard_Answer::Bad) {
        geometry_answers::Refuse(" -> Error in the angle ... retry!");
        // Ends the angle loop through its condition; the value stored just below is dropped, since
        // the whole dialogue then starts again.
        again = true;
      }
      alpha[static_cast<std::size_t>(m - 1)] = static_cast<float>(x);
    }
    if (again) continue;
    // The four angles of a quadrilateral add up to 360, so only three are asked for: 80, 100 and
    // 95 leave 85.
    alpha[3] = 360.0f - alpha[0] - alpha[1] - alpha[2];
    float dmax = 0.0f, tol = 1.0f;
    cell::Zone_Basis_Type zone;
    const auto face = geometry_answers::Ask_Face_Search(hkl, "R", dmax, tol, zone);
    if (face == geometry_answers::Face_Search::Leave) return;
    if (face == geometry_answers::Face_Search::Again) continue;
    const auto basis_line = [](std::string_view label, const I3& v) {
      return std::string(label) + runtime::Format_Text("(3i4)", {v[0], v[1], v[2]}) + " ]";
    };
    const std::string b1 = basis_line("    Basis vector-a1: [", zone.Basis_1),
                      b2 = basis_line("    Basis vector-a2: [", zone.Basis_2);
    for (const std::string& l : {std::string(" "), title, rule, std::string(" "), std::string(""), b1, b2})
      Write_Log_Line(l);
    for (const std::string& l : {std::string(""), b1, b2}) Write_Line(l);
    Plane_Vector_List_Type list;
    Get_Plane_Lattice_Vectors(zone.Basis_1, zone.Basis_2, dmax, Geometry_Cell, list, "R");
    const auto pairs = Build_Trapezoid_Pairs(list, alpha, tol);
    // Without pairs the default result stands, and its count of 0 leads to the no-solution message
    // below.
    const Trapezoid_Search found = pairs.empty() ? Trapezoid_Search{} : Search_Trapezoids(list, pairs, alpha, tol);
    const auto& idx = list.index;
    auto v = [&](int p) { return idx[static_cast<std::size_t>(p - 1)]; };
    // Only the successive bests are listed, so the printed numbers can jump, for example 1, 4, 9.
    for (const Trapezoid_Solution& s : found.written) {
      std::vector<std::string> lines;
      for (int e = 0; e < 4; ++e) {
        const I3 p = v(s.edges[static_cast<std::size_t>(e)][0]), q = v(s.edges[static_cast<std::size_t>(e)][1]);
        // The solution number stands on the first of the four lines; the others get 17 blanks, the
        // width of the label (8), the number (5) and the gap (4), to keep the columns aligned.
        std::string l = e == 0 ? runtime::Format_Text("(a,i5,4x)", {"   Sol# ", s.number}) : std::string(17, ' ');
        l += runtime::Format_Text("(3i3,a,3i3,f10.3)", {p[0], p[1], p[2], " --- ", q[0], q[1], q[2],
                                                        s.angles[static_cast<std::size_t>(e)]});
        if (e == 0) l += runtime::Format_Text("(a,f7.3)", {"   R-factor(%)=", s.r_factor});
        lines.push_back(l);
      }
      Write_Line("");
      for (const std::string& l : lines) Write_Line(l);
      Write_Log_Line("");
      for (const std::string& l : lines) Write_Log_Line(l);
    }
    if (found.count == 0) {
      Write_Line(" => NO solution! ... increase tolerance?");
      Pause();
      continue;
    }
    // The list cannot be empty here: the first closed quadrilateral always beats the starting
    // value of best and is written.
    const Trapezoid_Solution& best = found.written.back();
    std::vector<std::string> report = {
        "",
        runtime::Format_Text("(a,i3,a,f7.3)", {" -> The best solution is that of number: ", best.number,
                                               " of R-Factor(%)=", found.best}),
        runtime::Format_Text("(a,i2,a)", {"    and ", found.equivalents, " additional equivalent solutions"}),
        "",
        "           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal",
        ""};
    for (const std::string& l : report) Write_Line(l);
    for (const std::string& l : report) Write_Log_Line(l);
    // The calculated angles are stored in the order of the observed ones, so one index serves
    // both; 80 observed against 79.6 calculated prints a difference of 0.400.
    for (int e = 0; e < 4; ++e) {
      const I3 p = v(best.edges[static_cast<std::size_t>(e)][0]), q = v(best.edges[static_cast<std::size_t>(e)][1]);
      const float obs = alpha[static_cast<std::size_t>(e)], cal = best.angles[static_cast<std::size_t>(e)];
      const std::string l =
          runtime::Format_Text("(a,6x,3i3,a,3i3,3f12.3)", {"   ", p[0], p[1], p[2], " --- ", q[0], q[1], q[2], obs, cal, obs - cal});
      Write_Line(l);
      Write_Log_Line(l);
    }
    Write_Line(" ");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
