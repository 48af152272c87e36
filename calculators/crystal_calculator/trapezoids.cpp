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

bool near(double theta, double alpha, double tol) { return std::fabs(theta - alpha) < tol; }

}  // namespace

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
          pairs.push_back({i, j, static_cast<float>(theta), c});
          break;
        }
    }
  }
  return pairs;
}

Trapezoid_Search Search_Trapezoids(const Plane_Vector_List_Type& list, const std::vector<Trapezoid_Pair>& pairs,
                                   const std::array<float, 4>& alpha, float tol) {
  Trapezoid_Search out;
  auto angle = [&](int p, int q) {
    return Angle_From_Norms(list.cart[static_cast<std::size_t>(p - 1)], list.length[static_cast<std::size_t>(p - 1)],
                            list.cart[static_cast<std::size_t>(q - 1)], list.length[static_cast<std::size_t>(q - 1)]);
  };
  std::vector<const Trapezoid_Pair*> code1, code3;
  for (const Trapezoid_Pair& p : pairs) {
    if (p.code == 1) code1.push_back(&p);
    if (p.code == 3) code3.push_back(&p);
  }
  for (const Trapezoid_Pair* s : code1) {
    const int a = s->i, b = s->j;
    const double ab = angle(a, b);
    for (const Trapezoid_Pair* t : code3) {
      const int c = t->i, d = t->j;
      const double ac = angle(a, c), bc = angle(b, c);
      const bool f1 = near(ac, alpha[1], tol), f2 = near(ac, alpha[3], tol), f3 = near(bc, alpha[1], tol),
                 f4 = near(bc, alpha[3], tol);
      if (!f1 && !f2 && !f3 && !f4) continue;
      const double cd = angle(c, d);
      int e1, e2, e3, e4;
      double t23, t41;
      bool closed;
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
      const double r = 100.0 *
                       (std::fabs(ab - alpha[0]) + std::fabs(t23 - alpha[1]) + std::fabs(cd - alpha[2]) +
                        std::fabs(t41 - alpha[3])) /
                       360.0;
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

void Index_Trapezoid_Edges() {
  const std::string title = "          Indexing edges of trapezoids";
  const std::string rule = " " + std::string(47, '=');
  for (;;) {
    Clear_Screen();
    for (const std::string& l : {std::string(" "), std::string("        GENERAL CRYSTALLOGRAPHY CALCULATOR "),
                                 std::string(" "), title, rule, std::string(" "), std::string(" ")})
      Write_Line(l);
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
        again = true;
      }
      alpha[static_cast<std::size_t>(m - 1)] = static_cast<float>(x);
    }
    if (again) continue;
    alpha[3] = 360.0f - alpha[0] - alpha[1] - alpha[2];
    float dmax = 0.0f;
    a = geometry_answers::Ask_Reals(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ", &dmax, 1);
    if (a == Line::Blank) return;
    if (a == Line::Bad || !(dmax > 0.0f)) {
      geometry_answers::Refuse(" -> Error in n_max ... retry!");
      continue;
    }
    double t = 1.0;
    const auto k = Ask_Keyboard_Real(" => Angular tolerance in degrees (<cr> for exit): ", t);
    if (k == Keyboard_Answer::Ended) return;
    const float tol = std::max(1.0f, k == Keyboard_Answer::Read ? static_cast<float>(t) : 1.0f);
    cell::Zone_Basis_Type zone;
    bool ok = false;
    cell::Find_Zone_Plane_Basis(dmax, hkl, Geometry_Cell, zone, ok, "R");
    if (!ok) {
      Write_Line(" => Problem in getting the basis in the direct plane perpendicular to [" +
                 runtime::Format_Text("(3i3)", {hkl[0], hkl[1], hkl[2]}) + "]*");
      Pause();
      continue;
    }
    if (Plane_Lattice_Candidates(zone.Basis_1, zone.Basis_2, dmax, Geometry_Cell, true) > geometry_answers::Max_Search) {
      geometry_answers::Refuse(" -> Too many lattice vectors within n_max: give a shorter distance ... retry!");
      continue;
    }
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
    const Trapezoid_Search found = pairs.empty() ? Trapezoid_Search{} : Search_Trapezoids(list, pairs, alpha, tol);
    const auto& idx = list.index;
    auto v = [&](int p) { return idx[static_cast<std::size_t>(p - 1)]; };
    for (const Trapezoid_Solution& s : found.written) {
      std::vector<std::string> lines;
      for (int e = 0; e < 4; ++e) {
        const I3 p = v(s.edges[static_cast<std::size_t>(e)][0]), q = v(s.edges[static_cast<std::size_t>(e)][1]);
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
