/*
 * Reduces display-list items to simple outlines by plain arithmetic, keeping no state between
 * calls. For a marker item, every anchor point goes through one lookup of the symbol, and the
 * resulting shape is appended to a shared output list as strokes, a closed polygon, a circle or a
 * dot. Ellipses are sampled into corner points, and polygons are cut into triangles that index
 * nothing but carry their own points. The three entry points are independent of one another and
 * can be called in any order.
 */
#include "platform/guikit/vector_shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/guikit/marker_table.h"

namespace qv::guikit::detail {

namespace {

// The offsets in `pts` are in units of `r` around the centre, with negative dy upwards on the
// target. With centre (10, 10) and r = 4, the offset (0, -1) becomes (10, 6).
Shape_Path poly(double x, double y, double r, std::initializer_list<std::pair<double, double>> pts, bool fill,
                bool two) {
  Shape_Path p;
  p.kind = Shape_Path::Closed;
  // A two-colour marker counts as filled even when its shape is an outline one, because the fill
  // is what carries the second colour.
  p.filled = fill || two;
  p.two_colour = two;
  for (const auto& [dx, dy] : pts) p.points.push_back({x + dx * r, y + dy * r});
  return p;
}

Shape_Path stroke(Pixel_Point a, Pixel_Point b) {
  Shape_Path p;
  p.kind = Shape_Path::Open;
  p.points = {a, b};
  return p;
}

}  // namespace

namespace {

// The paths of the item's marker at (x, y), onto `out`.
void add_marker_paths(const Draw_Item& it, double x, double y, std::vector<Shape_Path>& out) {
  // A symbol that is not in the table is still drawn, as a one-colour plus.
  const Marker_Row* row = find_marker(it.symbol);
  const Marker_Shape shape = row != nullptr ? row->shape : Marker_Shape::Plus;
  const bool two = row != nullptr && row->two_colour;
  // `size` is the full width, so half of it is the reach from the centre. The floor of 1 keeps
  // tiny markers visible: size 1 gives r = 1, not 0.5.
  const double r = std::max(1.0, it.size / 2);
  switch (shape) {
    case Marker_Shape::Dot: {
      Shape_Path p;
      p.kind = Shape_Path::Dot;
      p.points = {{x, y}};
      out.push_back(p);
      break;
    }
    case Marker_Shape::Plus:
    case Marker_Shape::Asterisk:
      out.push_back(stroke({x - r, y}, {x + r, y}));
      out.push_back(stroke({x, y - r}, {x, y + r}));
      // An asterisk is a plus with a cross over it, so only the plus stops here.
      if (shape == Marker_Shape::Plus) break;
      [[fallthrough]];
    case Marker_Shape::Cross: {
      // 0.7071 is about 1/√2, which makes the diagonal arms as long as the upright ones: r = 10
      // gives d = 7.071 and an arm of 10.
      const double d = r * 0.7071;
      out.push_back(stroke({x - d, y - d}, {x + d, y + d}));
      out.push_back(stroke({x - d, y + d}, {x + d, y - d}));
      break;
    }
    case Marker_Shape::Square:
    case Marker_Shape::Filled_Square:
      out.push_back(poly(x, y, r, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, shape == Marker_Shape::Filled_Square, two));
      break;
    case Marker_Shape::Circle:
    case Marker_Shape::Filled_Circle: {
      Shape_Path p;
      p.kind = Shape_Path::Circle;
      p.filled = shape == Marker_Shape::Filled_Circle || two;
      p.two_colour = two;
      p.points = {{x, y}};
      p.radius = r;
      out.push_back(p);
      break;
    }
    case Marker_Shape::Triangle:
    case Marker_Shape::Filled_Triangle:
      // 0.866 is about √3/2, so the three corners lie on the circle of radius r and the marker
      // point is the triangle's centre.
      out.push_back(poly(x, y, r, {{0, -1}, {0.866, 0.5}, {-0.866, 0.5}}, shape == Marker_Shape::Filled_Triangle, two));
      break;
    case Marker_Shape::Diamond:
    case Marker_Shape::Filled_Diamond:
      out.push_back(poly(x, y, r, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, shape == Marker_Shape::Filled_Diamond, two));
      break;
    case Marker_Shape::Triangle_Down: out.push_back(poly(x, y, r, {{0, 1}, {0.866, -0.5}, {-0.866, -0.5}}, false, two)); break;
    case Marker_Shape::Hexagon:
      out.push_back(poly(x, y, r, {{1, 0}, {0.5, 0.866}, {-0.5, 0.866}, {-1, 0}, {-0.5, -0.866}, {0.5, -0.866}}, false, two));
      break;
    case Marker_Shape::Star:
      // Ten corners alternate between radius 1 and radius 0.382, starting at the upper tip. The
      // outline is concave.
      out.push_back(poly(x, y, r,
                         {{0, -1}, {0.225, -0.309}, {0.951, -0.309}, {0.363, 0.118}, {0.588, 0.809}, {0, 0.382},
                          {-0.588, 0.809}, {-0.363, 0.118}, {-0.951, -0.309}, {-0.225, -0.309}},
                         false, two));
      break;
  }
}

}  // namespace

std::vector<Shape_Path> marker_paths(const Draw_Item& it) {
  std::vector<Shape_Path> out;
  for (const Pixel_Point& p : it.points) add_marker_paths(it, p.x, p.y, out);
  return out;
}

// The item's first point is the centre and its second holds the x and y radii, not a position. The
// start point is not repeated at the end: n = 4 with radii (2, 1) gives offsets (2, 0), (0, 1),
// (-2, 0), (0, -1).
std::vector<Pixel_Point> ellipse_points(const Draw_Item& it, int n) {
  std::vector<Pixel_Point> out;
  if (it.points.size() < 2) return out;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    out.push_back({it.points[0].x + it.points[1].x * std::cos(a), it.points[0].y + it.points[1].y * std::sin(a)});
  }
  return out;
}

std::vector<std::array<Pixel_Point, 3>> triangulate(const std::vector<Pixel_Point>& poly) {
  std::vector<std::array<Pixel_Point, 3>> out;
  const std::size_t n = poly.size();
  if (n < 3) return out;
  // The shoelace sum is twice the signed area; only its sign is used. Multiplying later cross
  // products by that sign makes a convex corner positive for either winding.
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pixel_Point& a = poly[i];
    const Pixel_Point& b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area >= 0 ? 1 : -1;
  // Corners are removed from this index list while `poly` stays as it is, so the references a, b
  // and c remain good across the erase.
  std::vector<std::size_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = i;
  auto cross = [](const Pixel_Point& a, const Pixel_Point& b, const Pixel_Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  auto inside = [&](const Pixel_Point& p, const Pixel_Point& a, const Pixel_Point& b, const Pixel_Point& c) {
    // The tests are strict: a point on an edge, or one that coincides with a corner, does not
    // block an ear.
    return sign * cross(a, b, p) > 0 && sign * cross(b, c, p) > 0 && sign * cross(c, a, p) > 0;
  };
  std::size_t guard = 0;
  while (v.size() > 3 && guard < 4 * n * n) {
    bool cut = false;
    for (std::size_t k = 0; k < v.size(); ++k, ++guard) {
      const Pixel_Point& a = poly[v[(k + v.size() - 1) % v.size()]];
      const Pixel_Point& b = poly[v[k]];
      const Pixel_Point& c = poly[v[(k + 1) % v.size()]];
      if (sign * cross(a, b, c) <= 0) continue;  // a reflex or flat corner
      bool ear = true;
      for (std::size_t m = 0; m < v.size() && ear; ++m) {
        const Pixel_Point& p = poly[v[m]];
        if (&p == &a || &p == &b || &p == &c) continue;
        ear = !inside(p, a, b, c);
      }
      if (!ear) continue;
      out.push_back({a, b, c});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
      cut = true;
      break;
    }
    if (!cut) break;  // not simple: a fan over what is left
  }
  // Three corners left give the last triangle here. With m left the fan adds m - 2, so the total
  // is n - 2 whether or not the clipping finished.
  for (std::size_t k = 1; k + 1 < v.size(); ++k) out.push_back({poly[v[0]], poly[v[k]], poly[v[k + 1]]});
  return out;
}

}  // namespace guikit::detail
