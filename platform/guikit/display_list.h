// The display list of a drawing target: every primitive drawn into it, in
// pixels, so that tests can check what was drawn and the vector snapshots
// and hard copies can draw it again.
// Uses: the picture record of platform/images.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/images/image.h"

namespace qv::guikit {

// Dot_Dot_Dash is the fifth line style of the plotter's preferences.
enum class Line_Style { Solid, Dashed, Dotted, Dash_Dot, Dash_Dot_Dot };
// Hatched areas are outlined in the colour and crossed by thin lines of it.
enum class Fill_Mode { Outline, Solid, Hatched };
enum class Hatch_Style { Horizontal, Vertical, Diagonal_Up, Diagonal_Down, Cross, Diagonal_Cross };
enum class Justify { Left, Centre, Right };

enum class Item_Kind { Clear, Polyline, Rectangle, Marker, Text, Polygon, Ellipse, Picture };

// Text style bits, combined with '|'.
constexpr int Text_Bold = 1;
constexpr int Text_Italic = 2;
constexpr int Text_Underline = 4;
constexpr int Text_Opaque = 8;  // the text's box is filled with the second colour first

struct Pixel_Point {
  double x = 0;  // pixels from the left edge
  double y = 0;  // pixels from the top edge
};

struct Draw_Item {
  Item_Kind kind = Item_Kind::Clear;
  // Polyline and Polygon: their points (a polygon of several rings, filled
  // as one area by the non-zero rule, lists where each further ring begins
  // in `rings`); Rectangle: two opposite corners;
  // Ellipse: the centre and the two radii as a point (rx, ry); Marker: the
  // anchor of each marker of a run drawn one after another with the same
  // attributes; Text: the anchor; Picture: the corners of the box it fills
  // (top-left, bottom-right); Clear: none.
  std::vector<Pixel_Point> points;
  std::vector<std::uint32_t> rings;  // Polygon: the first point of each ring after the first
  std::uint32_t colour = 0;   // R + 256 G + 65536 B
  std::uint32_t colour2 = 0xFFFFFF;  // the fill of two-colour markers; an opaque text's box
  double line_width = 1;      // pixels
  Line_Style style = Line_Style::Solid;
  Fill_Mode fill = Fill_Mode::Outline;
  Hatch_Style hatch = Hatch_Style::Diagonal_Up;
  double hatch_spacing = 6;   // pixels between hatch lines
  bool xor_mode = false;  // drawn by exclusive-or; left out of vector snapshots
  // The clipping rectangle in pixels (left, top, right, bottom), when set.
  bool clipped = false;
  double clip[4] = {0, 0, 0, 0};
  int symbol = 0;         // marker number
  double size = 0;        // marker size, or the text's em height, in pixels
  double size_x = 0;      // the text's em width in pixels
  std::string text;       // UTF-8 (Symbol-font letters already mapped)
  int font = 0;           // family code 101 to 104
  int text_style = 0;     // Text_Bold | Text_Italic | ...
  double angle = 0;  // degrees, counter-clockwise
  Justify justify = Justify::Left;
  std::shared_ptr<const images::Image> picture;
};

using Display_List = std::vector<Draw_Item>;

// The rings of a polygon item as [begin, end) ranges of its points.
inline std::vector<std::pair<std::size_t, std::size_t>> polygon_rings(const Draw_Item& it) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t b = 0;
  for (const std::uint32_t r : it.rings) {
    if (r > b && r <= it.points.size()) out.emplace_back(b, r);
    if (r > b) b = r;
  }
  if (b < it.points.size()) out.emplace_back(b, it.points.size());
  return out;
}

}  // namespace guikit
