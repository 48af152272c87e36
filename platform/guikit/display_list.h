// The display list of a drawing target: every primitive drawn into it, in
// pixels, so that tests can check what was drawn and the vector snapshots
// can draw it again.
// Uses: nothing beyond the standard library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::guikit {

enum class Line_Style { Solid, Dashed, Dotted, Dash_Dot };
enum class Fill_Mode { Outline, Solid };
enum class Justify { Left, Centre, Right };

enum class Item_Kind { Clear, Polyline, Rectangle, Marker, Text };

struct Pixel_Point {
  double x = 0;  // pixels from the left edge
  double y = 0;  // pixels from the top edge
};

struct Draw_Item {
  Item_Kind kind = Item_Kind::Clear;
  // Polyline: its points; Rectangle: two opposite corners; Marker and Text:
  // the anchor; Clear: none.
  std::vector<Pixel_Point> points;
  std::uint32_t colour = 0;  // R + 256 G + 65536 B
  double line_width = 1;     // pixels
  Line_Style style = Line_Style::Solid;
  Fill_Mode fill = Fill_Mode::Outline;
  bool xor_mode = false;  // drawn by exclusive-or; left out of vector snapshots
  int symbol = 0;         // marker number
  double size = 0;        // marker size, or the text's em height, in pixels
  double size_x = 0;      // the text's em width in pixels
  std::string text;       // UTF-8
  int font = 0;
  double angle = 0;  // degrees, counter-clockwise
  Justify justify = Justify::Left;
};

using Display_List = std::vector<Draw_Item>;

}  // namespace guikit
