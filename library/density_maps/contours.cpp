/*
 * Draws the contour lines of a gridded map as pairs of points. Each grid cell is split into four
 * triangles that meet at its centre, where the height is the mean of the corners. For each level
 * inside the cell's range, the signs of the three heights of a triangle pick a case, and the case
 * gives the two ends of a segment. Calls add to the caller's point count, so several maps or
 * bounds can fill one array. A refused call sets Maps_Error_State and leaves count and segments as
 * they were.
 */
#include "library/density_maps/contours.h"

#include <algorithm>
#include <string>

namespace qv::density_maps {

namespace {

// The case of a triangle by the signs (a, b, c) of its corner, the cell
// centre and its next corner, each -1, 0 or +1: case_table[c + 1][b + 1][a + 1].
//   0 no segment; 1 vertex m1 to vertex m2; 2 m2 to m3; 3 m3 to m1;
//   4 vertex m1 to the crossing on side m2-m3; 5 vertex m2 to the crossing
//   on m3-m1; 6 vertex m3 to the crossing on m1-m2; 7 the crossing on m1-m2
//   to that on m2-m3; 8 m2-m3 to m3-m1; 9 m3-m1 to m1-m2.
constexpr int case_table[3][3][3] = {
    {{0, 0, 9}, {0, 1, 5}, {7, 4, 8}},
    {{0, 3, 6}, {2, 3, 2}, {6, 3, 0}},
    {{8, 4, 7}, {5, 1, 0}, {9, 0, 0}},
};

int sign_of(float h) { return h > 0.0f ? 1 : (h < 0.0f ? -1 : 0); }

void refuse(const std::string& what) { lib::Set_Error(Maps_Error_State, "Calc_Contour_Segments: " + what); }

}  // namespace

// Finds where the height passes 0 on the line from p1 to p2: heights -1 and 3 at positions 0 and 4
// give (3 * 0 + 1 * 4) / 4 = 1. The heights must differ; the case table asks for crossings only
// between opposite signs. An index outside 0..4 gives 0.
float Contour_Crossing(int p1, int p2, const std::array<float, 5>& h, const std::array<float, 5>& w) {
  if (p1 < 0 || p1 > 4 || p2 < 0 || p2 > 4) return 0.0f;
  const auto a = static_cast<std::size_t>(p1), b = static_cast<std::size_t>(p2);
  return (h[b] * w[a] - h[a] * w[b]) / (h[b] - h[a]);
}

void Calc_Contour_Segments(lib::Matrix_View<const float> d, int ilo, int ihi, int jlo, int jhi,
                           lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                           lib::Vector_View<const float> z, int nl, int& npoints, lib::Matrix_View<float> segments) {
  const int capacity = Point_Capacity();
  if (segments.rows() < 3 || segments.cols() < capacity)
    return refuse("the segment array is " + std::to_string(segments.rows()) + " x " +
                  std::to_string(segments.cols()) + ", smaller than 3 x " + std::to_string(capacity));
  if (npoints < 0 || npoints > capacity)
    return refuse("the point count " + std::to_string(npoints) + " lies outside 0.." + std::to_string(capacity));
  // Bounds without a cell, or no level, draw nothing and are no error, so this comes before the
  // grid is checked.
  if (ihi <= ilo || jhi <= jlo || nl < 1) return;
  // Widened before subtracting, since bounds of opposite sign could overflow an int.
  const long long ni = static_cast<long long>(ihi) - ilo + 1, nj = static_cast<long long>(jhi) - jlo + 1;
  if (d.rows() < ni || d.cols() < nj)
    return refuse("the grid is " + std::to_string(d.rows()) + " x " + std::to_string(d.cols()) +
                  ", smaller than the bounds " + std::to_string(ilo) + ":" + std::to_string(ihi) + ", " +
                  std::to_string(jlo) + ":" + std::to_string(jhi));
  if (x.size() < ni || y.size() < nj)
    return refuse("the coordinates hold " + std::to_string(x.size()) + " x and " + std::to_string(y.size()) +
                  " y values, fewer than the bounds ask");
  if (z.size() < nl)
    return refuse(std::to_string(nl) + " levels asked, " + std::to_string(z.size()) + " given");

  // The last count that leaves room for a pair: from capacity - 2 the two points fill the last two
  // columns.
  const int limit = capacity - 2;
  // Levels must ascend, because the first and last serve as the range by which whole cells are
  // skipped.
  const float zlow = z(1), zhigh = z(nl);
  // d(i, j) of the bounds is d(i - ilo + 1, j - jlo + 1) of the view.
  for (int j = jhi - 1; j >= jlo; --j) {
    const int cj = j - jlo + 1;
    for (int i = ilo; i <= ihi - 1; ++i) {
      const int ci = i - ilo + 1;
      const float corner[4] = {d(ci, cj), d(ci + 1, cj), d(ci + 1, cj + 1), d(ci, cj + 1)};
      const float dmin = std::min(std::min(corner[0], corner[1]), std::min(corner[2], corner[3]));
      const float dmax = std::max(std::max(corner[0], corner[1]), std::max(corner[2], corner[3]));
      if (dmax < zlow || dmin > zhigh) continue;
      // Vertices 1..4 the corners counter-clockwise from (x(i), y(j)), 0 the
      // centre.
      std::array<float, 5> xh, yh, h;
      xh[1] = x(ci);
      xh[2] = x(ci + 1);
      xh[3] = x(ci + 1);
      xh[4] = x(ci);
      yh[1] = y(cj);
      yh[2] = y(cj);
      yh[3] = y(cj + 1);
      yh[4] = y(cj + 1);
      xh[0] = 0.5f * (x(ci) + x(ci + 1));
      yh[0] = 0.5f * (y(cj) + y(cj + 1));
      for (int k = 1; k <= nl; ++k) {
        const float level = z(k);
        // Both ends count, so a level that only touches a corner is still examined. In a cell that
        // lies flat at the level, every sign is 0 and case 3 draws the four sides.
        if (!(dmin <= level && level <= dmax)) continue;
        for (int m = 1; m <= 4; ++m) h[static_cast<std::size_t>(m)] = corner[m - 1] - level;
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        int s[5];
        for (int m = 0; m <= 4; ++m) s[m] = sign_of(h[static_cast<std::size_t>(m)]);
        for (int m = 1; m <= 4; ++m) {
          // The fourth triangle closes the ring by returning to corner 1. With corner heights -1,
          // 1, 1, 1 the centre is 0.5; triangle 1 gives case 9, from halfway along its outer side
          // to two thirds of the way to the centre.
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          const int kase = case_table[s[m3] + 1][s[m2] + 1][s[m1] + 1];
          if (kase == 0) continue;
          auto vertex = [&](int p, float& px, float& py) {
            px = xh[static_cast<std::size_t>(p)];
            py = yh[static_cast<std::size_t>(p)];
          };
          auto crossing = [&](int p, int q, float& px, float& py) {
            px = Contour_Crossing(p, q, h, xh);
            py = Contour_Crossing(p, q, h, yh);
          };
          float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          switch (kase) {
            case 1: vertex(m1, x1, y1); vertex(m2, x2, y2); break;
            case 2: vertex(m2, x1, y1); vertex(m3, x2, y2); break;
            case 3: vertex(m3, x1, y1); vertex(m1, x2, y2); break;
            case 4: vertex(m1, x1, y1); crossing(m2, m3, x2, y2); break;
            case 5: vertex(m2, x1, y1); crossing(m3, m1, x2, y2); break;
            case 6: vertex(m3, x1, y1); crossing(m1, m2, x2, y2); break;
            case 7: crossing(m1, m2, x1, y1); crossing(m2, m3, x2, y2); break;
            case 8: crossing(m2, m3, x1, y1); crossing(m3, m1, x2, y2); break;
            case 9: crossing(m3, m1, x1, y1); crossing(m1, m2, x2, y2); break;
            default: break;
          }
          // Once the array is full, further segments are dropped without an error, and npoints
          // stays within the capacity.
          if (npoints > limit) continue;
          segments(1, npoints + 1) = x1;
          segments(2, npoints + 1) = y1;
          // Both points carry the level's number, counted from 1, rather than its height.
          segments(3, npoints + 1) = static_cast<float>(k);
          segments(1, npoints + 2) = x2;
          segments(2, npoints + 2) = y2;
          segments(3, npoints + 2) = static_cast<float>(k);
          npoints += 2;
        }
      }
    }
  }
}

}  // namespace qv::density_maps
