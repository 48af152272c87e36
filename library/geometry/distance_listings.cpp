/*
 * Lists the distances up to dmax around each atom, by a direct search over lattice translations
 * and centring vectors. One entry works on a set of atoms without applying symmetry operators, and
 * stores neighbours, distances and translations in that set, with printing optional. The other
 * applies the group's operators to the second atom of each pair and only prints. Both run through
 * search_images, which narrows the translations, drops repeated points and hands each accepted
 * point to the caller's function. The caller seeds and resets the list of found points, and that
 * decides what counts as a repeat.
 */
#include "library/geometry/distance_listings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/geometry_error.h"
#include "library/geometry/neighbour_search.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"

namespace qv::geometry {

namespace {

using Vector3 = math3d::Vector3<float>;

constexpr const char* dash_line = "    -------------------------------------------------------------------";

void empty_lines(int unit, int n) {
  for (int k = 0; k < n; ++k) runtime::Write_Formatted(unit, "(a)", {""});
}

void atom_heading(int unit, float dmax, std::string_view name, const Vector3& x, const char* header) {
  empty_lines(unit, 2);
  runtime::Write_Formatted(unit, "(a)", {dash_line});
  runtime::Write_Formatted(unit, "(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax, "  to atom: ", name, x[0], x[1], x[2]});
  runtime::Write_Formatted(unit, "(a)", {dash_line});
  empty_lines(unit, 4);
  runtime::Write_Formatted(unit, "(a)", {header});
  empty_lines(unit, 2);
}

// "  " and the 40-character fraction text of the whole translation.
std::string translation_text(const Vector3& t) {
  std::string s(40, ' ');
  text::Fraction_Vector_Text(t, runtime::Text_Ref(s));
  return "  " + s;
}

// The first n characters of a label, blank-padded.
std::string short_name(std::string_view label, std::size_t n) {
  std::string s(label.substr(0, std::min(n, label.size())));
  s.resize(n, ' ');
  return s;
}

// A format built at run time, parsed once and written with a list of items.
void write_items(int unit, const std::string& fmt_text, const std::vector<runtime::Out_Item>& items) {
  runtime::Edit_Format fmt;
  // A format that does not parse writes nothing and reports nothing.
  if (runtime::Parse_Edit_Format(fmt_text, fmt) != runtime::Io_Ok) return;
  runtime::Write_Formatted(unit, fmt, items);
}

// Rounds to the nearest integer, halves away from zero. The clamp keeps the result within int, and
// a value that is not finite, such as one from a zero cell edge, gives 0.
int nint(double x) { return std::isfinite(x) ? static_cast<int>(std::lround(std::clamp(x, -1.0e6, 1.0e6))) : 0; }

std::vector<Vector3> centrings_of(const symmetry::SpaceGroup_Type& sg) {
  const int n = std::clamp(sg.Num_Lattice_Points, 0, static_cast<int>(sg.Centring_Vectors.size()));
  std::vector<Vector3> c(sg.Centring_Vectors.begin(), sg.Centring_Vectors.begin() + n);
  // The loops over the centrings run once per vector, so an empty list would find no points at
  // all; the zero vector stands for a primitive lattice.
  if (c.empty()) c.push_back({0, 0, 0});
  return c;
}

// The translations t of axis m, within -ic..ic, that can bring x + t + L
// (for any centring L) within reach of xo: the exact test still decides,
// and the order of the accepted points is that of the full range.
bool cut_range(double c_lo, double c_hi, double reach, int ic, int& lo, int& hi) {
  // Limited to -ic..ic while still in double, so the casts below stay in range. With c_lo = c_hi =
  // 0.3, a reach of 0.4 and ic = 3, the range becomes -2 to 2; the extra step on each side allows
  // for rounding.
  const double l = std::max(std::floor(c_lo - reach) - 1.0, static_cast<double>(-ic));
  const double h = std::min(std::ceil(c_hi + reach) + 1.0, static_cast<double>(ic));
  // Written as a negation so that a NaN bound also ends here.
  if (!(l <= h)) return false;
  lo = static_cast<int>(l);
  hi = static_cast<int>(h);
  return true;
}

// The neighbour search of both listings around xo over the images xx + t + L
// of one atom; accept(t + L, x, d) is called for every point kept and
// returns false to stop.
template <class Accept>
bool search_images(const Vector3& xo, const Vector3& xx, const cell::Cell_Type& cell, const std::vector<Vector3>& cen,
                   const int (&ic)[3], float dmax, std::vector<Vector3>& found, Accept&& accept) {
  float qd[3];
  int lo[3], hi[3];
  for (int m = 0; m < 3; ++m) {
    // The spacing of the lattice planes across axis m. A fractional difference times this spacing
    // is the distance between planes, which the true distance cannot undercut.
    qd[m] = 1.0f / cell.Recip_Lengths[m];
    double c_lo = 1e30, c_hi = -1e30;
    for (const Vector3& l : cen) {
      // The translation that would bring the point level with xo along this axis. The lowest and
      // highest over all centrings bound the range that is searched.
      const double c = static_cast<double>(xo[m]) - xx[m] - l[m];
      c_lo = std::min(c_lo, c);
      c_hi = std::max(c_hi, c);
    }
    // No translation within reach means no neighbours, which is not a stop: true lets the caller
    // go on to the next atom.
    if (!cut_range(c_lo, c_hi, static_cast<double>(dmax) / qd[m], ic[m], lo[m], hi[m])) return true;
  }
  // The first translation runs slowest and the centring fastest. This nesting fixes the order of
  // the stored neighbours and of the printed lines.
  for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
    for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
      for (int t3 = lo[2]; t3 <= hi[2]; ++t3)
        for (const Vector3& l : cen) {
          const Vector3 tt{static_cast<float>(t1) + l[0], static_cast<float>(t2) + l[1], static_cast<float>(t3) + l[2]};
          const Vector3 x{xx[0] + tt[0], xx[1] + tt[1], xx[2] + tt[2]};
          // A cheap rejection ahead of the scan of found points and the full distance. It loses no
          // neighbour, since the plane distance is a lower bound. For a rectangular edge of 10 and
          // dmax 3.2, a difference above 0.32 is out.
          if (std::fabs(x[0] - xo[0]) * qd[0] > dmax || std::fabs(x[1] - xo[1]) * qd[1] > dmax ||
              std::fabs(x[2] - xo[2]) * qd[2] > dmax)
            continue;
          bool dup = false;
          // Both callers put xo into found first, so the central atom does not come out as its own
          // neighbour at distance zero.
          for (const Vector3& p : found)
            if (std::fabs(p[0] - x[0]) + std::fabs(p[1] - x[1]) + std::fabs(p[2] - x[2]) <= 0.001f) {
              dup = true;
              break;
            }
          if (dup) continue;
          const float d = detail::cartesian_distance(cell, {x[0] - xo[0], x[1] - xo[1], x[2] - xo[2]});
          // Kept points are at least 0.001 and at most dmax away; the negated form also drops a
          // NaN distance.
          if (!(d >= 0.001f && d <= dmax)) continue;
          // Stored before accept is called, so that later translations, or later operators with
          // the same list, recognise the point.
          found.push_back(x);
          if (!accept(tt, x, d)) return false;
        }
  return true;
}

}  // namespace

void P1_dist(float dmax, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
             atoms::Cell_Atom_Set_Type& set, int unit) {
  Reset_Geometry_Error();
  const bool listing = unit >= 1;
  // The stored count is not trusted beyond the arrays that are indexed by it; the shortest of the
  // three decides.
  const int n = std::clamp(set.N_Atoms, 0,
                           static_cast<int>(std::min({set.Xyz.size(), set.Labels.size(), set.Coord_Num.size()})));
  // The smallest row length of the three tables, so that one count can index all of them.
  const int cap = std::min({set.Neighbours.n1, set.Distances.n1, set.Translations.n1});
  const bool rows_ok = set.Neighbours.n2 >= n && set.Distances.n2 >= n && set.Translations.n2 >= n;
  const std::vector<Vector3> cen = centrings_of(sg);
  int ic[3];
  // The largest translation tried on each axis, which cut_range then narrows. For dmax 3.2 and an
  // edge of 10 this is 3.32, rounded to 3.
  for (int m = 0; m < 3; ++m) ic[m] = nint(static_cast<double>(dmax) / cell.Lengths[m] + 3.0);
  // Row-major n x n counts of the contacts from atom i to atom j, kept for the matrix printed at
  // the end.
  std::vector<int> nmat(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
  int n_dist = 0;
  std::vector<Vector3> found;
  for (int i = 1; i <= n; ++i) {
    const Vector3 xo = set.Xyz[static_cast<std::size_t>(i - 1)];
    const std::string ni = short_name(set.Labels[static_cast<std::size_t>(i - 1)].view(), 6);
    int count = 0;
    if (listing)
      atom_heading(unit, dmax, ni, xo,
                   " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    for (int j = 1; j <= n; ++j) {
      const std::string nj = short_name(set.Labels[static_cast<std::size_t>(j - 1)].view(), 6);
      // Started afresh for each j, so repeats are sought among the images of one atom, and two
      // atoms sharing a position are both listed.
      found.assign(1, xo);
      const bool go = search_images(xo, set.Xyz[static_cast<std::size_t>(j - 1)], cell, cen, ic, dmax, found,
                                    [&](const Vector3& tt, const Vector3& x, float d) {
        if (listing)
          runtime::Write_Formatted(unit, "(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)",
                                   {" ", i, j, "   (", ni, ")-(", nj, "):", d, translation_text(tt), x[0], x[1], x[2]});
        ++count;
        nmat[static_cast<std::size_t>(i - 1) * n + (j - 1)] += 1;
        // Checked before the three writes below. Tables with too few columns end here at the first
        // neighbour found.
        if (count > cap || !rows_ok) {
          lib::Set_Error(Geometry_Error_State, "Too many connected atoms! in sub. P1_dist");
          return false;
        }
        set.Neighbours(count, i) = j;
        set.Distances(count, i) = d;
        // The translation includes the centring and may be fractional: t = (1, 0, 0) with centring
        // (0.5, 0.5, 0) is stored as (1.5, 0.5, 0).
        set.Translations(count, i) = tt;
        bool known = false;
        // A distance is already listed when it agrees within 0.001 and its label pair matches too,
        // so equal lengths between different pairs stay separate entries. Only the entries made in
        // this call are compared.
        for (int k = 0; k < n_dist && !known; ++k)
          known = std::fabs(d - set.Dist_List[static_cast<std::size_t>(k)]) <= 0.001f &&
                  atoms::Test_Label_Pair(ni, nj, set.Dist_Pairs[static_cast<std::size_t>(k)].view());
        // Once the shorter of the two lists is full, further distinct distances are left out of
        // them, while the neighbour tables still receive them.
        if (!known && n_dist < static_cast<int>(std::min(set.Dist_List.size(), set.Dist_Pairs.size()))) {
          set.Dist_List[static_cast<std::size_t>(n_dist)] = d;
          set.Dist_Pairs[static_cast<std::size_t>(n_dist)] = atoms::Get_Label_Pair(ni, nj).view();
          ++n_dist;
        }
        return true;
      });
      // After an overflow this atom's Coord_Num and the set's N_Dist keep their earlier values,
      // and no matrix is printed.
      if (!go) return;
    }
    set.Coord_Num[static_cast<std::size_t>(i - 1)] = count;
  }
  set.N_Dist = n_dist;
  if (!listing) return;
  empty_lines(unit, 2);
  runtime::Write_Formatted(unit, "(a)", {" -------------------"});
  runtime::Write_Formatted(unit, "(a)", {" Neighbouring matrix"});
  runtime::Write_Formatted(unit, "(a)", {" -------------------"});
  empty_lines(unit, 1);
  // The table formats take the atom count as their repeat: "(a,<n>i3)".
  const std::string reps = std::to_string(std::max(n, 1));
  std::vector<runtime::Out_Item> items;
  items.emplace_back("     ");
  for (int j = 1; j <= n; ++j) items.emplace_back(j);
  // With 5 atoms the format is "(a,5i3)". An empty set has no numbers to write, so the repeat is
  // dropped and the row loop below does not run.
  write_items(unit, n > 0 ? "(a," + reps + "i3)" : std::string("(a)"), items);
  empty_lines(unit, 1);
  const std::string row_fmt = "(i3,a," + reps + "i3)";
  for (int i = 1; i <= n; ++i) {
    items.clear();
    items.emplace_back(i);
    items.emplace_back("  ");
    for (int j = 1; j <= n; ++j) items.emplace_back(nmat[static_cast<std::size_t>(i - 1) * n + (j - 1)]);
    write_items(unit, row_fmt, items);
  }
  empty_lines(unit, 1);
}

void List_Symmetry_Distances(int unit, float dmax, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                             const atoms::Atom_Site_List_Type& atoms) {
  const int n_held = std::min(sg.Multiplicity, static_cast<int>(sg.Ops.size()));
  // Both counts are cut to the operators actually held, so that the indexing below stays inside
  // Ops.
  const int r = std::clamp(sg.Num_Reduced_Ops, 0, n_held);
  // Every centrosymmetric group (centre at the origin or not) adds the
  // products with the inversion, operators r+1 to 2r.
  const bool centric = sg.Centrosymmetry != 1 && 2 * r <= n_held;
  // The centrings are added in search_images, so the operators stop here. With r = 4, a centric
  // group uses 1 to 8 and lists 5 to 8 in the heading.
  const int n_ops = centric ? 2 * r : r;
  if (centric) {
    runtime::Write_Formatted(unit, "(a)", {" => Symmetry operators combined with inversion centre:"});
    std::vector<std::string> lines(12, std::string(80, ' '));
    int cur = 0;
    // Two operators share a line, odd numbers on the left and even ones on the right, and an even
    // number closes the line. With r = 1 the single product, number 2, therefore stands on the
    // right of the first line. The loop ends when the 12 lines are full.
    for (int p = r + 1; p <= 2 * r && cur < 12; ++p) {
      const std::string item = " => SYMM(" + runtime::Format_Text("(i2)", {p}) + "): " +
                               std::string(p - 1 < static_cast<int>(sg.Op_Texts.size())
                                               ? sg.Op_Texts[static_cast<std::size_t>(p - 1)].trimmed()
                                               : std::string_view{});
      const std::size_t col = p % 2 == 1 ? 0 : 35, width = p % 2 == 1 ? 34 : 35;
      // The text is cut or padded to exactly the width it replaces, so the line keeps its 80
      // characters and the right column its place.
      lines[static_cast<std::size_t>(cur)].replace(col, width, item.substr(0, width) + std::string(width - std::min(width, item.size()), ' '));
      if (p % 2 == 0) ++cur;
    }
    for (int k = 0; k <= std::min(cur, 11); ++k)
      runtime::Write_Formatted(unit, "(a)", {lines[static_cast<std::size_t>(k)]});
  }
  const std::vector<Vector3> cen = centrings_of(sg);
  int ic[3];
  // One translation beyond dmax over the edge after rounding: an edge of 10 with dmax 3.2 gives
  // 1.32, so 1.
  for (int m = 0; m < 3; ++m) ic[m] = nint(static_cast<double>(dmax) / cell.Lengths[m] + 1.0);
  const int n = atoms::atom_count(atoms);
  std::vector<Vector3> found;
  for (int i = 1; i <= n; ++i) {
    const auto& ai = atoms.Atoms[static_cast<std::size_t>(i - 1)];
    const Vector3 xo = ai.X;
    const std::string ni = short_name(ai.Label.view(), 5);
    atom_heading(unit, dmax, ni, xo,
                 " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    for (int j = 1; j <= n; ++j) {
      const auto& aj = atoms.Atoms[static_cast<std::size_t>(j - 1)];
      const std::string nj = short_name(aj.Label.view(), 5);
      // Reset for each j but kept across the operators, so an atom on a special position, reached
      // by several operators, is listed once, under the first of them.
      found.assign(1, xo);
      for (int k = 1; k <= n_ops; ++k) {
        const Vector3 xx = symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(k - 1)], aj.X);
        // The result can be ignored, because this function stores nothing that could overflow and
        // returns true for every point.
        search_images(xo, xx, cell, cen, ic, dmax, found, [&](const Vector3& tt, const Vector3& x, float d) {
          runtime::Write_Formatted(unit, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)",
                                   {" ", i, j, k, "   (", ni, ")-(", nj, "):", d, translation_text(tt), x[0], x[1], x[2]});
          return true;
        });
      }
    }
  }
}

}  // namespace qv::geometry
