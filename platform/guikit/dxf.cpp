/*
 * Turns a display list into the text of one DXF drawing, built up in a string. dxf_text makes a
 * Writer for the picture's height, has it write the header, hands it the items in list order and
 * takes the text from finish. The shape methods end in the two-line group code and value pairs of
 * code(), and points are turned upright on the way. The order of calls matters: header leaves the
 * ENTITIES section open for the items, and finish closes it and moves the text out.
 */
#include "platform/guikit/dxf.h"

#include <cmath>
#include <limits>

#include "platform/guikit/vector_shapes.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit::detail {

namespace {

struct Aci {
  int index;
  int r, g, b;
};
// The basic AutoCAD colour indices; 7 is drawn black on white paper.
constexpr Aci aci[] = {{1, 255, 0, 0}, {2, 255, 255, 0}, {3, 0, 255, 0}, {4, 0, 255, 255}, {5, 0, 0, 255},
                       {6, 255, 0, 255}, {7, 0, 0, 0}, {8, 128, 128, 128}, {9, 192, 192, 192}};

// Nearest table colour by squared distance in RGB, with red in the low byte of c. For r = 200, g =
// b = 0, index 1 is 55² = 3025 away and index 8 is 37952, so the answer is 1. On a tie the earlier
// table entry stays, as the comparison is strict.
int aci_of(std::uint32_t c) {
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  int best = 7;
  long dmin = std::numeric_limits<long>::max();
  for (const auto& a : aci) {
    const long d = static_cast<long>(r - a.r) * (r - a.r) + static_cast<long>(g - a.g) * (g - a.g) +
                   static_cast<long>(b - a.b) * (b - a.b);
    if (d < dmin) {
      dmin = d;
      best = a.index;
    }
  }
  return best;
}

// The names must be those that header() defines in its LTYPE table, since entities refer to a line
// type by name.
const char* line_type(Line_Style s) {
  switch (s) {
    case Line_Style::Solid: return "CONTINUOUS";
    case Line_Style::Dotted: return "DOT";
    case Line_Style::Dashed: return "DASHED";
    case Line_Style::Dash_Dot: return "DASHDOT";
    case Line_Style::Dash_Dot_Dot: return "DIVIDE";
  }
  return "CONTINUOUS";
}

class Writer {
 public:
  explicit Writer(int height) : h_(height) {
    runtime::Parse_Edit_Format("(I0)", int_);
    runtime::Parse_Edit_Format("(F0.8)", real_);
  }

  // The value must hold no line break, which would shift the pairing of codes and values for the
  // rest of the drawing; text() therefore sends its string through dxf_string first.
  void code(int c, std::string_view value) {
    out_ += runtime::Format_Text(int3_(), {c});
    out_ += '\n';
    out_ += value;
    out_ += '\n';
  }
  void code(int c, int v) { code(c, runtime::Format_Text(int_, {v})); }
  void real(int c, double v) {
    std::string s = runtime::Format_Text(real_, {v});
    // F0.8 leaves out the zero before the point; CAD readers all take it,
    // but it is written for the eye.
    if (s.starts_with(".")) s.insert(0, "0");
    // The zero goes in behind the sign: "-.50000000" becomes "-0.50000000".
    if (s.starts_with("-.")) s.insert(1, "0");
    code(c, s);
  }
  // Writes x under code c and y under c + 10, the DXF pairing. With a height of 600, row 100 comes
  // out as y = 500.
  void point(int c, Pixel_Point p) {
    real(c, p.x);
    real(c + 10, h_ - p.y);
  }
  // The colour is passed apart from the item because the inside of a two-colour marker takes
  // colour2 while its edge takes colour.
  void entity(const char* kind, const Draw_Item& it, std::uint32_t colour) {
    code(0, kind);
    code(8, "0");
    code(6, line_type(it.style));
    code(62, aci_of(colour));
  }

  void line(const Draw_Item& it, Pixel_Point a, Pixel_Point b) {
    entity("LINE", it, it.colour);
    point(10, a);
    point(11, b);
  }
  void polyline(const Draw_Item& it, const std::vector<Pixel_Point>& pts, bool closed) {
    if (pts.size() == 2 && !closed) {
      line(it, pts[0], pts[1]);
      return;
    }
    entity("POLYLINE", it, it.colour);
    // Announces that VERTEX entities follow; the reader collects them up to the SEQEND.
    code(66, 1);
    // A dummy point that the format wants here; y = h_ flips to 0, so it is written as the origin.
    point(10, {0, static_cast<double>(h_)});
    // Flag 1 lets the reader draw the closing edge, so the first point is not repeated at the end.
    code(70, closed ? 1 : 0);
    for (const auto& p : pts) {
      code(0, "VERTEX");
      code(8, "0");
      point(10, p);
    }
    code(0, "SEQEND");
    code(8, "0");
  }
  void solids(const Draw_Item& it, const std::vector<Pixel_Point>& pts, std::uint32_t colour) {
    for (const auto& t : triangulate(pts)) {
      entity("SOLID", it, colour);
      point(10, t[0]);
      point(11, t[1]);
      point(12, t[2]);
      // SOLID has four corners; giving the third one twice makes it a triangle.
      point(13, t[2]);
    }
  }
  void circle(const Draw_Item& it, Pixel_Point c, double r, std::uint32_t colour) {
    entity("CIRCLE", it, colour);
    point(10, c);
    real(40, r);
  }
  void area(const Draw_Item& it, const std::vector<Pixel_Point>& pts) {
    if (it.fill == Fill_Mode::Solid) solids(it, pts, it.colour);
    else polyline(it, pts, true);
  }
  // Reads points[0] unchecked, so the caller must see to it that the item has a point, as dxf_text
  // does.
  void text(const Draw_Item& it) {
    entity("TEXT", it, it.colour);
    point(10, it.points[0]);
    real(40, it.size);
    code(1, dxf_string(it.text));
    if (it.angle != 0) real(50, it.angle);
    if (it.justify != Justify::Left) {
      code(72, it.justify == Justify::Centre ? 1 : 2);
      // With a justification other than left, DXF readers place the text by this second point
      // instead of the one under code 10.
      point(11, it.points[0]);
    }
  }
  void marker(const Draw_Item& it) {
    for (const auto& p : marker_paths(it)) {
      const std::uint32_t inside = p.two_colour ? it.colour2 : it.colour;
      switch (p.kind) {
        case Shape_Path::Dot:
          entity("POINT", it, it.colour);
          point(10, p.points[0]);
          break;
        case Shape_Path::Open: polyline(it, p.points, false); break;
        case Shape_Path::Closed:
          // The filling comes before the edge so that the edge of a two-colour shape lies on top.
          // A filled shape of one colour gets no edge.
          if (p.filled) solids(it, p.points, inside);
          if (!p.filled || p.two_colour) polyline(it, p.points, true);
          break;
        case Shape_Path::Circle:
          if (p.filled) {
            // A stand-alone item holding only centre and radii, which is what ellipse_points needs
            // to give the disc's outline for the triangles.
            Draw_Item e;
            e.points = {p.points[0], {p.radius, p.radius}};
            solids(it, ellipse_points(e), inside);
          }
          if (!p.filled || p.two_colour) circle(it, p.points[0], p.radius, it.colour);
          break;
      }
    }
  }

  void header(int width) {
    code(0, "SECTION");
    code(2, "HEADER");
    code(9, "$ACADVER");
    code(1, "AC1009");
    code(9, "$EXTMIN");
    // Pixel row h_ is the bottom of the upright drawing, so the minimum is (0, 0) and the maximum
    // below is (width, height).
    point(10, {0, static_cast<double>(h_)});
    code(9, "$EXTMAX");
    point(10, {static_cast<double>(width), 0});
    code(0, "ENDSEC");
    code(0, "SECTION");
    code(2, "TABLES");
    code(0, "TABLE");
    code(2, "LTYPE");
    // The number of line types; keep it in step with the table below.
    code(70, 5);
    // Dash lengths: positive is a stroke, negative a gap and 0 a dot.
    const struct { const char* name; const char* look; std::vector<double> dashes; } types[] = {
        {"CONTINUOUS", "Solid line", {}},
        {"DOT", ". . . .", {0, -3}},
        {"DASHED", "__ __ __", {6, -4}},
        {"DASHDOT", "__ . __ .", {6, -3, 0, -3}},
        {"DIVIDE", "__ . . __ . .", {6, -3, 0, -3, 0, -3}},
    };
    for (const auto& t : types) {
      code(0, "LTYPE");
      code(2, t.name);
      code(70, 0);
      code(3, t.look);
      code(72, 65);
      code(73, static_cast<int>(t.dashes.size()));
      double total = 0;
      // The pattern length counts gaps too, hence the absolute values: DASHDOT gives 6 + 3 + 0 + 3
      // = 12.
      for (double d : t.dashes) total += std::abs(d);
      real(40, total);
      for (double d : t.dashes) real(49, d);
    }
    code(0, "ENDTAB");
    code(0, "TABLE");
    code(2, "LAYER");
    code(70, 1);
    code(0, "LAYER");
    code(2, "0");
    code(70, 0);
    code(62, 7);
    code(6, "CONTINUOUS");
    code(0, "ENDTAB");
    code(0, "ENDSEC");
    code(0, "SECTION");
    code(2, "ENTITIES");
  }
  // Call it once and last, as it moves the text out of the writer.
  std::string finish() {
    code(0, "ENDSEC");
    code(0, "EOF");
    return std::move(out_);
  }

 private:
  // Group codes right-aligned in three columns, as CAD programs write them.
  const runtime::Edit_Format& int3_() {
    // Parsed at the first use and kept for the later codes.
    if (!int3_fmt_.valid()) runtime::Parse_Edit_Format("(I3)", int3_fmt_);
    return int3_fmt_;
  }
  // Text values: printable ASCII as it is, every other character as \U+XXXX.
  static std::string dxf_string(const std::string& u) {
    std::string out;
    for (std::size_t i = 0; i < u.size();) {
      const unsigned char b = static_cast<unsigned char>(u[i]);
      if (b >= 0x20 && b < 0x7F) {
        out += static_cast<char>(b);
        ++i;
        continue;
      }
      // The lead byte tells the length of the UTF-8 sequence, and the mask below keeps its payload
      // bits. For C3 A9, n = 2 and c = 3; the next byte adds 0x29, giving 0xE9, written as
      // \U+00E9.
      const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      unsigned c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
      // The bound on i + k keeps a sequence cut off by the end of the string from reading past it.
      for (int k = 1; k < n && i + static_cast<std::size_t>(k) < u.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(u[i + static_cast<std::size_t>(k)]) & 0x3F);
      static const char hex[] = "0123456789ABCDEF";
      out += "\\U+";
      for (int s = 12; s >= 0; s -= 4) out += hex[(c >> s) & 0xF];
      i += static_cast<std::size_t>(n);
    }
    return out;
  }
  int h_;
  runtime::Edit_Format int_, real_, int3_fmt_;
  std::string out_;
};

}  // namespace

std::string dxf_text(const Display_List& list, int width, int height) {
  Writer w(height);
  w.header(width);
  for (const auto& it : list) {
    if (it.xor_mode) continue;
    switch (it.kind) {
      case Item_Kind::Clear:
      case Item_Kind::Picture: break;
      case Item_Kind::Polyline:
        if (it.points.size() >= 2) w.polyline(it, it.points, false);
        break;
      case Item_Kind::Rectangle: {
        if (it.points.size() < 2) break;
        const Pixel_Point a = it.points[0], b = it.points[1];
        // Two opposite corners become four, listed around the edge so that the outline does not
        // cross itself.
        w.area(it, {a, {b.x, a.y}, b, {a.x, b.y}});
        break;
      }
      case Item_Kind::Polygon:
        // Each ring is a half-open range [b, e) of the item's points; one with fewer than 3 points
        // encloses no area and is skipped.
        for (const auto& [b, e] : polygon_rings(it))
          if (e - b >= 3)
            w.area(it, std::vector<Pixel_Point>(it.points.begin() + static_cast<std::ptrdiff_t>(b),
                                                it.points.begin() + static_cast<std::ptrdiff_t>(e)));
        break;
      case Item_Kind::Ellipse:
        if (it.points.size() < 2) break;
        // points[1] holds the two radii, not a position. CIRCLE has an edge but no filling, so a
        // solid circle goes through area() and its triangles.
        if (it.fill != Fill_Mode::Solid && it.points[1].x == it.points[1].y) w.circle(it, it.points[0], it.points[1].x, it.colour);
        else w.area(it, ellipse_points(it));
        break;
      case Item_Kind::Marker: w.marker(it); break;
      case Item_Kind::Text:
        if (!it.points.empty()) w.text(it);
        break;
    }
  }
  return w.finish();
}

}  // namespace guikit::detail
