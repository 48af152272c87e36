/*
 * Finds the two-fold axes of a lattice by trying short direct rows against short reciprocal rows,
 * then builds a conventional cell from the number of axes, their lengths and their mutual angles.
 * Get_Twofold_Axes has to run first: Get_Conventional_Cell takes the axes, the tolerance and the
 * Cartesian cell vectors from its list. Rows travel as integer indices beside their Cartesian
 * image, so lengths and angles come from the image, while determinants and centring come from
 * exact integers. Get_Crystal_Family stands apart: it compares six cell parameters and reports
 * failure through Cell_Error_State, where Get_Conventional_Cell uses ok and message.
 */
#include "library/structure/lattice_type.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/math/number_theory.h"
#include "library/math/sorting.h"
#include "platform/runtime/edit_format.h"

namespace qv::cell {

namespace {

using Row = std::array<int, 3>;

float dot(const Vector3& u, const Vector3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
float norm(const Vector3& u) { return std::sqrt(dot(u, u)); }
// Degrees between two vectors; 90 when one of them is null.
float angle(const Vector3& u, const Vector3& v) {
  const float nu = norm(u), nv = norm(v);
  if (!(nu > 0.0f) || !(nv > 0.0f)) return 90.0f;
  return math::Acos_Degrees(dot(u, v) / (nu * nv));
}
// |cos| of the angle between u and v.
float abs_cos(const Vector3& u, const Vector3& v) {
  const float nu = norm(u), nv = norm(v);
  // A null vector counts as parallel here, so it fails the `< sin_tol` tests for a right angle,
  // whereas angle() would answer 90 for it.
  if (!(nu > 0.0f) || !(nv > 0.0f)) return 1.0f;
  return std::fabs(dot(u, v) / (nu * nv));
}

bool coprime(const Row& r, int limit) { return math::Is_Coprime_Vector(r, limit); }

// A lattice row with its Cartesian image.
struct Vec {
  Row idx{};
  Vector3 t{};
  // Indices and image turn together; reversing one alone would make the matrix in m disagree with
  // the cell lengths and angles.
  void negate() {
    for (int& x : idx) x = -x;
    for (float& x : t) x = -x;
  }
};

Vec row_vector(const Twofold_List_Type& l, const Row& r) {
  Vec v;
  v.idx = r;
  for (int k = 0; k < 3; ++k) v.t[k] = r[0] * l.Vec_A[k] + r[1] * l.Vec_B[k] + r[2] * l.Vec_C[k];
  return v;
}
Vec axis_vector(const Twofold_List_Type& l, int i) {  // 0-based axis
  Vec v;
  v.idx = l.Direct_Axes[static_cast<std::size_t>(i)];
  v.t = l.Cart_Axes[static_cast<std::size_t>(i)];
  return v;
}

int det3(const Row& a, const Row& b, const Row& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}
Row add(const Row& a, const Row& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// The centring of a cell of determinant 2, in the order A, I, C, then B
// (B only where `with_b`): the first sum of rows that is not co-prime.
char centring_of_two(const Vec& a, const Vec& b, const Vec& c, bool with_b) {
  // In a cell of determinant 2 a centring point is half a sum of rows, and that half is a lattice
  // row just when the sum has a common factor 2. With a = (1 0 0), b = (0 1 1), c = (0 -1 1) the
  // determinant is 2 and b + c = (0 0 2), so the answer is 'A'.
  if (!coprime(add(b.idx, c.idx), 3)) return 'A';
  if (!coprime(add(add(a.idx, b.idx), c.idx), 3)) return 'I';
  if (!coprime(add(a.idx, b.idx), 3)) return 'C';
  if (with_b && !coprime(add(a.idx, c.idx), 3)) return 'B';
  return ' ';
}

void build_cell(const Vec& a, const Vec& b, const Vec& c, Cell_Type& cell, std::array<Row, 3>& m) {
  // The rows of m are the new vectors on the input a, b, c. The angles go in as alpha (b, c), beta
  // (c, a), gamma (a, b).
  m = {a.idx, b.idx, c.idx};
  Set_Cell_Params({norm(a.t), norm(b.t), norm(c.t)}, {angle(b.t, c.t), angle(c.t, a.t), angle(a.t, b.t)}, cell);
}

// The direct rows u, v in -3..3, w in 0..3 (each upward), co-prime.
template <class F>
void for_rows(const Twofold_List_Type& l, F&& f) {
  // w starts at 0 because a row and its reverse are one direction. Within w = 0 both still turn
  // up, so a caller that wants distinct directions has to drop colinear rows itself.
  for (int u = -3; u <= 3; ++u)
    for (int v = -3; v <= 3; ++v)
      for (int w = 0; w <= 3; ++w) {
        const Row r{u, v, w};
        if (!coprime(r, 3)) continue;
        // The callback answers true to go on and false to end the whole scan.
        if (!f(row_vector(l, r))) return;
      }
}

}  // namespace

void Get_Twofold_Axes(const Cell_Type& cell, float tol, Twofold_List_Type& list) {
  list = Twofold_List_Type{};
  list.Tolerance = tol;
  for (int k = 0; k < 3; ++k) {
    list.Vec_A[k] = cell.Cr_Orth_cel(k + 1, 1);
    list.Vec_B[k] = cell.Cr_Orth_cel(k + 1, 2);
    list.Vec_C[k] = cell.Cr_Orth_cel(k + 1, 3);
  }
  // Written as negations so that a NaN tolerance or volume also ends here. Count is then 0, but
  // Tolerance and the three cell vectors are already filled in.
  if (!(tol > 0.0f && tol < 90.0f) || !(cell.Volume > 0.0f)) return;
  const float v = cell.Volume;
  // Cross products over the volume give the reciprocal vectors without a factor 2 pi, so a . a* =
  // 1 and the dot product of a direct and a reciprocal row is the integer u h + v k + w l.
  Vector3 as = math3d::Cross_Product_Real(list.Vec_B, list.Vec_C),
          bs = math3d::Cross_Product_Real(list.Vec_C, list.Vec_A),
          cs = math3d::Cross_Product_Real(list.Vec_A, list.Vec_B);
  for (int k = 0; k < 3; ++k) {
    as[k] /= v;
    bs[k] /= v;
    cs[k] /= v;
  }
  int n = 0;
  // u runs over 2..0 since the reverse of a row is the same axis. Reversed pairs left within u =
  // 0, such as [0 1 0] and [0 -1 0], are caught by the parallel test below.
  for (int u = 2; u >= 0; --u)
    for (int vv = 2; vv >= -2; --vv)
      for (int w = 2; w >= -2; --w) {
        const Row d{u, vv, w};
        if (!coprime(d, 2)) continue;
        Vector3 t;
        for (int k = 0; k < 3; ++k) t[k] = u * list.Vec_A[k] + vv * list.Vec_B[k] + w * list.Vec_C[k];
        for (int h = 2; h >= 0; --h)
          for (int kk = 2; kk >= -2; --kk)
            for (int l = 2; l >= -2; --l) {
              const Row r{h, kk, l};
              if (!coprime(r, 2)) continue;
              // The integer is t . tau itself. Dropping 0 also drops a null row on either side and
              // keeps the division by m below defined.
              const int m = std::abs(u * h + vv * kk + w * l);
              if (m != 1 && m != 2) continue;
              Vector3 tau;
              for (int k = 0; k < 3; ++k) tau[k] = h * as[k] + kk * bs[k] + l * cs[k];
              // |t x tau| is |t||tau| sin(delta) and m is |t||tau| |cos(delta)|, so the quotient
              // is the tangent of the angle between the two rows.
              const float delta = math::Atan_Degrees(norm(math3d::Cross_Product_Real(t, tau)) / static_cast<float>(m));
              if (std::fabs(delta) > tol) continue;
              bool known = false;
              for (int i = 0; i < n && !known; ++i) {
                // Parallel rows have a null cross product; the weighted sum folds its three
                // components into one integer test. Once d is stored it is parallel to itself, so
                // the later reciprocal rows of the same d are skipped and the first one within tol
                // stays.
                const Row cr = math3d::Cross_Product_Int(d, list.Direct_Axes[static_cast<std::size_t>(i)]);
                known = 17 * cr[0] + 41 * cr[1] + 71 * cr[2] == 0;
              }
              if (known) continue;
              list.Cart_Axes[static_cast<std::size_t>(n)] = t;
              list.Direct_Axes[static_cast<std::size_t>(n)] = d;
              list.Recip_Axes[static_cast<std::size_t>(n)] = r;
              list.Axis_Dot[static_cast<std::size_t>(n)] = m;
              list.Axis_Angle[static_cast<std::size_t>(n)] = delta;
              list.Axis_Length[static_cast<std::size_t>(n)] = norm(t);
              // The arrays are full at this count, so the jump leaves all six loops at once; the
              // axes found so far are still sorted.
              if (++n == Max_Twofold_Axes) goto sort;
            }
      }
sort:
  list.Count = n;
  if (n < 2) return;
  std::array<int, Max_Twofold_Axes> idx{};
  std::array<float, Max_Twofold_Axes> len = list.Axis_Length;
  // The lengths are sorted through an index, which counts from 1, hence the - 1 below. The rows
  // are then copied from `old`, because moving them within list would overwrite entries still to
  // be read.
  math::SORT(lib::Vector_View<const float>(len.data(), n), n, lib::Vector_View<int>(idx.data(), n));
  const Twofold_List_Type old = list;
  for (int i = 0; i < n; ++i) {
    const auto j = static_cast<std::size_t>(idx[static_cast<std::size_t>(i)] - 1);
    const auto k = static_cast<std::size_t>(i);
    list.Cart_Axes[k] = old.Cart_Axes[j];
    list.Direct_Axes[k] = old.Direct_Axes[j];
    list.Recip_Axes[k] = old.Recip_Axes[j];
    list.Axis_Dot[k] = old.Axis_Dot[j];
    list.Axis_Angle[k] = old.Axis_Angle[j];
    list.Axis_Length[k] = old.Axis_Length[j];
  }
}

void Get_Conventional_Cell(const Twofold_List_Type& list, Cell_Type& cell, std::array<std::array<int, 3>, 3>& m,
                           std::string& message, bool& ok, float ltol) {
  message.clear();
  ok = true;
  m = {Row{1, 0, 0}, Row{0, 1, 0}, Row{0, 0, 1}};
  const float tol = list.Tolerance;
  // cos(90 - tol) is sin(tol), so |cos| < sin_tol means a right angle within tol. For 3 degrees it
  // is about 0.052 and accepts 87 to 93 degrees.
  const float sin_tol = std::cos((90.0f - tol) * 0.017453292519943295f);
  const int count = list.Count;
  auto len = [&](int i) { return list.Axis_Length[static_cast<std::size_t>(i)]; };
  // Records the failure without leaving the function. Where the call stands as `return fail(...)`,
  // build_cell is skipped: cell stays untouched and m stays the unit matrix.
  auto fail = [&](const char* text) {
    message = text;
    ok = false;
  };
  Vec a, b, c;
  switch (count) {
    case 1: {
      // The single two-fold axis becomes b; a and c are then the two shortest distinct directions
      // found at right angles to it.
      b = axis_vector(list, 0);
      std::vector<Vec> kept;
      for_rows(list, [&](const Vec& v) {
        if (!(abs_cos(v.t, b.t) < sin_tol)) return true;
        for (const Vec& k : kept)
          if (math::Colinear_Int(v.idx, k.idx, 3)) return true;
        kept.push_back(v);
        return true;
      });
      if (kept.size() < 2) return fail("Error in monoclinic cell");
      std::size_t ia = 0;
      for (std::size_t i = 1; i < kept.size(); ++i)
        if (norm(kept[i].t) < norm(kept[ia].t)) ia = i;
      // Starts from an index other than ia, so that a and c can't be the same row even when no
      // later row is shorter.
      std::size_t ic = ia == 0 ? 1 : 0;
      for (std::size_t i = 0; i < kept.size(); ++i)
        if (i != ia && norm(kept[i].t) < norm(kept[ic].t)) ic = i;
      a = kept[ia];
      c = kept[ic];
      // b may point either way along its axis, so turning it makes the basis right-handed without
      // touching a and c.
      if (det3(a.idx, b.idx, c.idx) < 0) b.negate();
      // A positive a . c means beta below 90. Turning c makes 80 degrees into 100, and turning b
      // with it keeps the sign of the determinant.
      if (dot(a.t, c.t) > 0.0f) {
        b.negate();
        c.negate();
      }
      // The determinant is the volume of the new cell in units of the input cell, 1 when both have
      // the same volume.
      const int d = std::abs(det3(a.idx, b.idx, c.idx));
      if (d == 1) {
        message = "Monoclinic, primitive cell";
      } else if (d == 2) {
        // B is not tried: half of a + c would be shorter than the longer of a and c, which are
        // already the shortest rows found across b.
        switch (centring_of_two(a, b, c, false)) {
          case 'A': message = "Monoclinic, A-centred cell"; break;
          case 'I': message = "Monoclinic, I-centred cell"; break;
          case 'C': message = "Monoclinic, C-centred cell"; break;
          default: break;
        }
      } else {
        fail("Error in monoclinic cell");
      }
      break;
    }
    case 3: {
      int il, is;
      // Strict comparisons, so il and is both end at 0 when the three lengths are equal; the axes
      // then keep their list order.
      if (len(2) > len(0) && len(2) > len(1)) il = 2;
      else if (len(0) < len(1)) il = 1;
      else il = 0;
      if (len(2) < len(0) && len(2) < len(1)) is = 2;
      else if (len(0) > len(1)) is = 1;
      else is = 0;
      if (il == is) {
        a = axis_vector(list, 0);
        b = axis_vector(list, 1);
        c = axis_vector(list, 2);
      } else {
        a = axis_vector(list, is);
        c = axis_vector(list, il);
        // The indices 0, 1, 2 add up to 3, so this is the one left over: with is = 0 and il = 2 it
        // is 1.
        b = axis_vector(list, 3 - is - il);
      }
      // Three mutual right angles make the cell orthorhombic; otherwise the three axes are tried
      // as the coplanar ones of a trigonal lattice.
      if (abs_cos(a.t, b.t) < sin_tol && abs_cos(b.t, c.t) < sin_tol && abs_cos(c.t, a.t) < sin_tol) {
        if (det3(a.idx, b.idx, c.idx) < 0) c.negate();
        const int d = std::abs(det3(a.idx, b.idx, c.idx));
        if (d == 1) {
          message = "Orthorhombic, Primitive cell";
        } else if (d == 2) {
          switch (centring_of_two(a, b, c, true)) {
            case 'A': message = "Orthorhombic, A-centred cell"; break;
            case 'I': message = "Orthorhombic, I-centred cell"; break;
            case 'C': message = "Orthorhombic, C-centred cell"; break;
            case 'B': message = "Orthorhombic, B-centred cell"; break;
            default: break;
          }
        } else {
          message = "Orthorhombic, F-centred cell";
        }
        break;
      }
      // Trigonal: two of the three axes at 120 degrees (or 60, one turned).
      const Vec* pairs[3][2] = {{&b, &c}, {&c, &a}, {&a, &b}};
      Vec p, q;
      bool found = false;
      for (auto& pr : pairs)
        if (std::fabs(angle(pr[0]->t, pr[1]->t) - 120.0f) < tol) {
          p = *pr[0];
          q = *pr[1];
          found = true;
          break;
        }
      if (!found)
        for (auto& pr : pairs)
          if (std::fabs(angle(pr[0]->t, pr[1]->t) - 60.0f) < tol) {
            p = *pr[0];
            q = *pr[1];
            // Turning one axis changes the angle to its supplement, 60 to 120 degrees, which is
            // the gamma wanted for hexagonal axes.
            q.negate();
            found = true;
            break;
          }
      if (!found) return fail("Trigonal/Rhombohedral test failed! Supply only one two-fold axis");
      if (norm(q.t) < norm(p.t)) std::swap(p, q);
      a = p;
      b = q;
      bool have_c = false;
      // Takes the first row at right angles to both a and b and ends the scan there; its sign is
      // settled by the determinant below.
      for_rows(list, [&](const Vec& v) {
        if (abs_cos(v.t, a.t) < sin_tol && abs_cos(v.t, b.t) < sin_tol) {
          c = v;
          have_c = true;
          return false;
        }
        return true;
      });
      if (!have_c) return fail("Trigonal/Rhombohedral test failed! Supply only one two-fold axis");
      if (det3(a.idx, b.idx, c.idx) < 0) c.negate();
      const int d = std::abs(det3(a.idx, b.idx, c.idx));
      if (d == 1) {
        message = "Primitive hexagonal cell";
      } else if (d == 3) {
        // The obverse setting has a lattice point at (2/3, 1/3, 1/3), so 2a + b + c must be
        // divisible by 3. For a = (1 -1 0), b = (0 1 -1), c = (1 1 1) the determinant is 3 and the
        // sum is (3 0 0), hence obverse.
        const Row s = add(add(add(a.idx, a.idx), b.idx), c.idx);
        message = coprime(s, 3) ? "Rhombohedral, reverse setting cell" : "Rhombohedral, obverse setting cell";
      }
      break;
    }
    case 5: {
      std::array<bool, 5> marked{};
      int ia = -1, ib = -1;
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 5; ++j) {
          const float g = angle(list.Cart_Axes[static_cast<std::size_t>(i)], list.Cart_Axes[static_cast<std::size_t>(j)]);
          if (!(std::fabs(g - 45.0f) < tol || std::fabs(g - 135.0f) < tol)) continue;
          marked[static_cast<std::size_t>(i)] = marked[static_cast<std::size_t>(j)] = true;
          // Axes 45 degrees apart pair an edge of the square base with a diagonal, and the shorter
          // one is the edge. The first goes to ia and later ones overwrite ib: with edges 0 and 1
          // and diagonals 2 and 3, ib is set to 0, then to 1 and stays there.
          const int s = len(j) < len(i) ? j : i;
          if (ia < 0) ia = s;
          else ib = s;
        }
      // The four-fold direction is at 90 degrees to the other four axes, so it is the one left
      // unmarked.
      int icc = -1;
      for (int i = 0; i < 5 && icc < 0; ++i)
        if (!marked[static_cast<std::size_t>(i)]) icc = i;
      if (ia < 0 || ib < 0 || icc < 0) return fail("Basis vectors a-b not found!");
      a = axis_vector(list, ia);
      b = axis_vector(list, ib);
      c = axis_vector(list, icc);
      if (det3(a.idx, b.idx, c.idx) < 0) c.negate();
      const int d = std::abs(det3(a.idx, b.idx, c.idx));
      if (d == 1) message = "Tetragonal, Primitive cell";
      else if (d == 2) message = "Tetragonal, I-centred cell";
      else return fail("Error in tetragonal cell");
      break;
    }
    case 7: {
      // Takes the first two axes of like length at 120 degrees. The inner break ends only the j
      // loop; the condition ia < 0 ends the outer one.
      int ia = -1, ib = -1;
      for (int i = 0; i < 6 && ia < 0; ++i)
        for (int j = i + 1; j < 7; ++j)
          if (std::fabs(angle(list.Cart_Axes[static_cast<std::size_t>(i)], list.Cart_Axes[static_cast<std::size_t>(j)]) -
                        120.0f) < tol &&
              std::fabs(len(i) - len(j)) < ltol) {
            ia = i;
            ib = j;
            break;
          }
      if (ia < 0) {
        // This failure carries no text; message stays blank as set on entry.
        ok = false;
        return;
      }
      a = axis_vector(list, ia);
      b = axis_vector(list, ib);
      int icc = -1;
      for (int i = 0; i < 7 && icc < 0; ++i) {
        const Vector3& t = list.Cart_Axes[static_cast<std::size_t>(i)];
        if (std::fabs(angle(t, a.t) - 90.0f) < tol && std::fabs(angle(t, b.t) - 90.0f) < tol) icc = i;
      }
      if (icc < 0) return fail("The c-axis of a hexagonal cell was not found!");
      c = axis_vector(list, icc);
      if (det3(a.idx, b.idx, c.idx) < 0) c.negate();
      const int d = std::abs(det3(a.idx, b.idx, c.idx));
      message = d == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
      break;
    }
    case 9: {
      // Of the nine axes of a cube three run along edges and six along face diagonals. Two
      // diagonals and an edge can also be mutually perpendicular, so the lengths must agree within
      // ltol as well.
      auto right = [&](int i, int j) {
        return std::fabs(angle(list.Cart_Axes[static_cast<std::size_t>(i)], list.Cart_Axes[static_cast<std::size_t>(j)]) -
                         90.0f) < tol &&
               std::fabs(len(i) - len(j)) < ltol;
      };
      int ia = -1, ib = -1, icc = -1;
      for (int i = 0; i < 7 && ia < 0; ++i)
        for (int j = i + 1; j < 8 && ia < 0; ++j)
          for (int k = j + 1; k < 9; ++k)
            if (right(i, j) && right(j, k) && right(i, k)) {
              ia = i, ib = j, icc = k;
              break;
            }
      // Stays 0 when no such triple was found, which the test after the block reports.
      int d = 0;
      if (ia >= 0) {
        a = axis_vector(list, ia);
        b = axis_vector(list, ib);
        c = axis_vector(list, icc);
        if (det3(a.idx, b.idx, c.idx) < 0) c.negate();
        d = std::abs(det3(a.idx, b.idx, c.idx));
      }
      if (d == 0) return fail("Pseudo-cubic but tolerance too small ... ");
      if (d == 1) {
        message = "Cubic, Primitive cell";
      } else if (d == 2) {
        switch (centring_of_two(a, b, c, true)) {
          case 'A': message = "Cubic, A-centred cell"; break;
          case 'I': message = "Cubic, I-centred cell"; break;
          case 'C': message = "Cubic, C-centred cell"; break;
          case 'B': message = "Cubic, B-centred cell"; break;
          default: break;
        }
      } else {
        message = "Cubic, F-centred cell";
      }
      break;
    }
    default:
      message = runtime::Format_Text("(a,i3)", {"Wrong number of two-fold axes! ", count});
      ok = false;
      return;
  }
  build_cell(a, b, c, cell, m);
}

void Get_Crystal_Family(const std::array<float, 6>& par, std::string& family, std::string& symbol,
                        std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const float a = par[0], b = par[1], c = par[2], al = par[3], be = par[4], ga = par[5];
  auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  // Equality within 1.0e-4 sorts the angles into none equal, all equal, or one pair equal; the
  // lengths are looked at only where the angles leave a choice.
  const bool ab = eq(al, be), ag = eq(al, ga), bg = eq(be, ga);
  bool good = true;
  if (!ab && !ag && !bg) {
    set("Triclinic", "a", "Triclinic");
  } else if (ab && ag) {  // all three equal
    if (eq(al, 90.0f)) {
      if (eq(a, b) && eq(a, c)) set("Cubic", "c", "Cubic");
      else if (eq(a, b)) set("Tetragonal", "t", "Tetragonal");
      else if (eq(a, c)) good = false;
      else set("Orthorhombic", "o", "Orthorhombic");
    } else if (eq(a, b) && eq(a, c)) {
      set("Hexagonal", "h", "Trigonal");
    } else {
      good = false;
    }
  } else if (ab) {  // alpha = beta, gamma different: c unique
    // Equal alpha and beta must be 90. Then (4, 4, 6, 90, 90, 120) is hexagonal, gamma 100 is
    // monoclinic, and gamma 120 with a and b unequal is refused.
    if (!eq(al, 90.0f)) good = false;
    else if (!eq(ga, 120.0f)) set("Monoclinic", "m", "Monoclinic");
    else if (eq(a, b)) set("Hexagonal", "h", "Hexagonal");
    else good = false;
  } else {  // alpha = gamma (b unique) or beta = gamma (a unique)
    // The equal pair must be 90: (5, 6, 7, 90, 100, 90) has alpha = gamma = 90 and is monoclinic
    // with b unique.
    if (eq(ag ? al : be, 90.0f)) set("Monoclinic", "m", "Monoclinic");
    else good = false;
  }
  // The flag is set here but not cleared on entry, so a caller that tests it should clear it
  // beforehand.
  if (!good) lib::Set_Error(Cell_Error_State, " Error obtaining Crystal Familiy");
}

}  // namespace qv::cell
