// The outlines that the vector hard copies (DXF, CGM) draw for display-list
// items that those formats cannot say in one element: markers as their
// shapes, ellipses as polygons, solid polygons as triangles. Internal to the
// kit. Points are pixels of the target (y down).
// Uses: display_list.h, marker_table.h.
#pragma once
#include <array>
#include <vector>

#include "platform/guikit/display_list.h"

namespace qv::guikit::detail {

struct Shape_Path {
  enum Kind { Dot, Open, Closed, Circle } kind = Open;
  bool filled = false;        // filled in the item's colour, or (two-colour markers) its second colour
  bool two_colour = false;
  std::vector<Pixel_Point> points;  // Circle: the centre only
  double radius = 0;
};

// The shape of a marker item: one or more paths.
std::vector<Shape_Path> marker_paths(const Draw_Item& marker);
// An ellipse item as a closed polygon of `n` points.
std::vector<Pixel_Point> ellipse_points(const Draw_Item& ellipse, int n = 72);
// A simple polygon cut into triangles by ear clipping (any orientation);
// a polygon that is not simple still gives triangles that cover its points.
std::vector<std::array<Pixel_Point, 3>> triangulate(const std::vector<Pixel_Point>& polygon);

}  // namespace guikit::detail
