/*
 * Turns gridded values into drawable geometry, and scattered samples into such a grid. Level lines
 * take two stages: a pass over the cells collects short segments keyed by the grid edges they
 * cross, then a walk from edge to edge joins them into lines. Areas are built cell by cell from
 * triangles that are clipped to the band. Both read the grid through one helper, which must be
 * built after the grid check because it divides by the node counts less one. No state is kept
 * between calls, and bad input gives an empty or false result.
 */
#include "platform/guikit/contours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace qv::guikit {

namespace {

// Holds a reference to the grid, so the grid must outlive it. The steps dx and dy are negative
// when the grid is laid out backwards.
struct Grid_Reader {
  const Grid_Values& g;
  double dx, dy;
  explicit Grid_Reader(const Grid_Values& grid)
      : g(grid), dx((grid.x2 - grid.x1) / (grid.nx - 1)), dy((grid.y2 - grid.y1) / (grid.ny - 1)) {}
  double z(int i, int j) const { return g.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(j)]; }
  // NaN and infinite values count as missing even when the grid declares no missing-data value.
  bool missing(int i, int j) const {
    const double v = z(i, j);
    return !std::isfinite(v) || (g.has_missing && v == g.missing);
  }
  // One missing corner rules out the whole cell. The far corners are read too, so i must be at
  // most nx - 2 and j at most ny - 2.
  bool cell_ok(int i, int j) const {
    return !missing(i, j) && !missing(i + 1, j) && !missing(i + 1, j + 1) && !missing(i, j + 1);
  }
  double x(double i) const { return g.x1 + i * dx; }
  double y(double j) const { return g.y1 + j * dy; }
};

// Edges of the grid: horizontal edge (i, j)-(i+1, j) and vertical edge
// (i, j)-(i, j+1), as one number.
long edge_h(const Grid_Values& g, int i, int j) { return 2L * (static_cast<long>(j) * g.nx + i); }
// Horizontal edges get even numbers and vertical ones odd, so the two cannot collide: with nx = 5,
// node (1, 2) gives 22 and 23.
long edge_v(const Grid_Values& g, int i, int j) { return 2L * (static_cast<long>(j) * g.nx + i) + 1; }

struct Crossing {
  double x, y;
};

}  // namespace

bool grid_ok(const Grid_Values& g, std::string* why) {
  auto no = [&](const char* w) {
    if (why != nullptr) *why = w;
    return false;
  };
  if (g.nx < 2 || g.ny < 2) return no("a grid needs two or more nodes each way");
  if (g.z.size() != static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny)) return no("the grid holds nx * ny values");
  if (!(std::isfinite(g.x1) && std::isfinite(g.x2) && std::isfinite(g.y1) && std::isfinite(g.y2)) || g.x1 == g.x2 ||
      g.y1 == g.y2)
    return no("the grid's extent is degenerate");
  return true;
}

std::vector<Contour_Line> contour_lines(const Grid_Values& g, double level) {
  std::vector<Contour_Line> out;
  if (!grid_ok(g) || !std::isfinite(level)) return out;
  const Grid_Reader r(g);
  // The crossing point of each crossed edge, and the segments of the cells,
  // each joining two crossed edges.
  std::map<long, Crossing> points;
  std::vector<std::array<long, 2>> segments;
  std::map<long, std::vector<std::size_t>> at_edge;  // edge -> its segments (one or two)
  // Called just for edges with one end above the level and the other not, so zb - za is not zero.
  // With level 5 between 2 and 8, t is 0.5, the middle of the edge.
  auto cross = [&](long e, int ia, int ja, int ib, int jb) {
    // The neighbouring cell shares this edge and must get the identical point, or lines would
    // break between cells.
    if (points.count(e)) return;
    const double za = r.z(ia, ja), zb = r.z(ib, jb);
    const double t = (level - za) / (zb - za);
    points[e] = {r.x(ia + t * (ib - ia)), r.y(ja + t * (jb - ja))};
  };
  // The new segment's index is its position before the push, so both ends must be recorded first.
  auto link = [&](long a, long b) {
    at_edge[a].push_back(segments.size());
    at_edge[b].push_back(segments.size());
    segments.push_back({a, b});
  };
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      if (!r.cell_ok(i, j)) continue;
      // Corners anticlockwise from (i, j); bit k set when corner k is above.
      const bool a0 = r.z(i, j) > level, a1 = r.z(i + 1, j) > level, a2 = r.z(i + 1, j + 1) > level,
                 a3 = r.z(i, j + 1) > level;
      // If corners 0 and 1 are above, c is 3 and the line runs from the left edge to the right
      // one.
      const int c = a0 | (a1 << 1) | (a2 << 2) | (a3 << 3);
      if (c == 0 || c == 15) continue;
      // The top edge has the same number as the bottom edge of the cell above, and the right edge
      // as the left one of the next cell; this is what connects segments across cells.
      const long bottom = edge_h(g, i, j), right = edge_v(g, i + 1, j), top = edge_h(g, i, j + 1), left = edge_v(g, i, j);
      if (a0 != a1) cross(bottom, i, j, i + 1, j);
      if (a1 != a2) cross(right, i + 1, j, i + 1, j + 1);
      if (a2 != a3) cross(top, i, j + 1, i + 1, j + 1);
      if (a3 != a0) cross(left, i, j, i, j + 1);
      switch (c) {
        // A pattern and its complement, such as 1 and 14, have the same line with the sides
        // swapped, so they share a case.
        case 1: case 14: link(left, bottom); break;
        case 2: case 13: link(bottom, right); break;
        case 3: case 12: link(left, right); break;
        case 4: case 11: link(right, top); break;
        case 6: case 9: link(bottom, top); break;
        case 7: case 8: link(left, top); break;
        case 5: case 10: {
          // A saddle: the centre, as the mean of the corners, decides which
          // corners the area above joins.
          const double centre = 0.25 * (r.z(i, j) + r.z(i + 1, j) + r.z(i + 1, j + 1) + r.z(i, j + 1));
          // These two links cut off corners 1 and 3, the others corners 0 and 2. Corners 4, 0, 4,
          // 0 at level 1 give c = 5 and a centre of 2, so the high corners stay connected.
          if ((c == 5) == (centre > level)) {  // the area above joins corners 0 and 2
            link(bottom, right);
            link(top, left);
          } else {
            link(left, bottom);
            link(right, top);
          }
          break;
        }
      }
    }
  // Open lines from their ends (edges with one segment: the grid's border
  // or missing data) first, then the closed loops.
  std::vector<bool> used(segments.size(), false);
  // Follows unused segments from an edge, marking them as it goes, until none is left or the walk
  // is back at its start.
  auto trace = [&](long start) {
    Contour_Line line;
    long e = start;
    line.x.push_back(points[e].x);
    line.y.push_back(points[e].y);
    for (;;) {
      std::size_t next = segments.size();
      for (const std::size_t s : at_edge[e])
        if (!used[s]) {
          next = s;
          break;
        }
      if (next == segments.size()) break;
      used[next] = true;
      e = segments[next][0] == e ? segments[next][1] : segments[next][0];
      line.x.push_back(points[e].x);
      line.y.push_back(points[e].y);
      if (e == start) {
        line.closed = true;
        break;
      }
    }
    if (line.x.size() >= 2) out.push_back(std::move(line));
  };
  // Starting a line in its middle would split it in two, so the true ends must be used up before
  // the second pass. What that pass finds unused can only be loops, where any edge will do as the
  // start.
  for (const auto& [e, ss] : at_edge)
    if (ss.size() == 1 && !used[ss[0]]) trace(e);
  for (const auto& [e, ss] : at_edge)
    for (const std::size_t s : ss)
      if (!used[s]) trace(e);
  return out;
}

namespace {

struct Vertex {
  double x, y, z;
};

// Cuts a convex polygon to where s * (z - bound) >= 0.
std::vector<Vertex> clip(const std::vector<Vertex>& poly, double bound, double s) {
  std::vector<Vertex> out;
  const std::size_t n = poly.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vertex& a = poly[k];
    const Vertex& b = poly[(k + 1) % n];
    // The sign s picks the side: 1 keeps values from the bound up, -1 values from the bound down.
    const double fa = s * (a.z - bound), fb = s * (b.z - bound);
    if (fa >= 0) out.push_back(a);
    if ((fa >= 0) != (fb >= 0)) {
      // The ends lie on different sides, so fa - fb is not zero. From z = 1 to 5 with bound 2, fa
      // = -1 and fb = 3 give t = 0.25. The new vertex takes the bound itself as its z, free of
      // rounding.
      const double t = fa / (fa - fb);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), bound});
    }
  }
  return out;
}

}  // namespace

Band_Area band_area(const Grid_Values& g, double lo, double hi) {
  Band_Area out;
  if (!grid_ok(g) || std::isnan(lo) || std::isnan(hi) || !(lo < hi)) return out;
  const Grid_Reader r(g);
  // Anticlockwise in grid units needs x and y growing the same way as the
  // node numbers; a grid laid out backwards turns its triangles round.
  const bool flip = (r.dx < 0) != (r.dy < 0);
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      if (!r.cell_ok(i, j)) continue;
      const Vertex p[4] = {{r.x(i), r.y(j), r.z(i, j)}, {r.x(i + 1), r.y(j), r.z(i + 1, j)},
                           {r.x(i + 1), r.y(j + 1), r.z(i + 1, j + 1)}, {r.x(i), r.y(j + 1), r.z(i, j + 1)}};
      // The centre takes the mean of the corners, the same value that decides saddles in
      // contour_lines.
      const Vertex c = {r.x(i + 0.5), r.y(j + 0.5), 0.25 * (p[0].z + p[1].z + p[2].z + p[3].z)};
      for (int k = 0; k < 4; ++k) {
        std::vector<Vertex> t = flip ? std::vector<Vertex>{p[(k + 1) % 4], p[k], c} : std::vector<Vertex>{p[k], p[(k + 1) % 4], c};
        const double zmin = std::min({t[0].z, t[1].z, t[2].z}), zmax = std::max({t[0].z, t[1].z, t[2].z});
        // An infinite bound fails the comparisons that lead to clipping, so clip works with finite
        // bounds. A flat triangle at lo is kept and one at hi is skipped, so neighbouring bands do
        // not both draw it.
        if (zmax < lo || zmin >= hi) continue;
        if (zmin < lo) t = clip(t, lo, 1);
        // z < hi: the piece at or above hi goes; a piece of no area is dropped below.
        if (zmax >= hi) t = clip(t, hi, -1);
        if (t.size() < 3) continue;
        // The shoelace sum, twice the signed area; it is compared with zero, so the factor does
        // not matter.
        double area = 0;
        for (std::size_t m = 0; m < t.size(); ++m)
          area += t[m].x * t[(m + 1) % t.size()].y - t[(m + 1) % t.size()].x * t[m].y;
        if (area == 0) continue;
        // The start is noted before the points are added, and the first ring's start at 0 is
        // implied: two triangles give rings = {3}.
        if (!out.x.empty()) out.rings.push_back(out.x.size());
        for (const auto& v : t) {
          out.x.push_back(v.x);
          out.y.push_back(v.y);
        }
      }
    }
  return out;
}

bool grid_samples(std::span<const double> xs, std::span<const double> ys, std::span<const double> values,
                  const Gridding& g, std::vector<double>& z) {
  if (g.nx < 2 || g.ny < 2 || g.nx > 4096 || g.ny > 4096) return false;
  if (!(g.step_x > 0 && g.step_y > 0) || !std::isfinite(g.step_x) || !std::isfinite(g.step_y)) return false;
  if (xs.size() != ys.size() || xs.size() != values.size()) return false;
  if (!(std::isfinite(g.x1) && std::isfinite(g.x2) && std::isfinite(g.y1) && std::isfinite(g.y2))) return false;
  // Nodes that no sample reaches keep this initial value.
  std::vector<double> out(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny), g.missing);
  const double dx = (g.x2 - g.x1) / (g.nx - 1), dy = (g.y2 - g.y1) / (g.ny - 1);
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      const double X = g.x1 + i * dx, Y = g.y1 + j * dy;
      double sw = 0, swv = 0;
      bool exact = false;
      double exact_v = 0;
      for (std::size_t k = 0; k < xs.size() && !exact; ++k) {
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k]) || !std::isfinite(values[k])) continue;
        const double u = (xs[k] - X) / g.step_x, v = (ys[k] - Y) / g.step_y;
        const double d2 = u * u + v * v;
        if (d2 > 1) continue;
        // A sample exactly on the node would divide by zero below; the first such sample in input
        // order wins.
        if (d2 == 0) {
          exact = true;
          exact_v = values[k];
          break;
        }
        // Values 10 at d2 = 0.25 and 20 at d2 = 1 weigh 4 and 1, which gives (40 + 20) / 5 = 12.
        sw += 1 / d2;
        swv += values[k] / d2;
      }
      if (exact) out[static_cast<std::size_t>(i) + static_cast<std::size_t>(g.nx) * j] = exact_v;
      else if (sw > 0) out[static_cast<std::size_t>(i) + static_cast<std::size_t>(g.nx) * j] = swv / sw;
    }
  z = std::move(out);
  return true;
}

}  // namespace guikit
