/*
 * Turns a display list into the bytes of a binary computer graphics metafile with one picture.
 * cgm_bytes takes a Writer through a fixed order: metafile and picture descriptors, background,
 * picture body, the drawn items, and the closing elements. Parameters are gathered in a Params
 * buffer first, because the header in front of them carries their length. Writer remembers the
 * attributes it last wrote and leaves out repeats, so what it remembers must always match what is
 * in the output. Items have y running down from the top and the file has it running up, so y is
 * flipped on the way out.
 */
#include "platform/guikit/cgm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/guikit/marker_table.h"
#include "platform/guikit/vector_shapes.h"

namespace qv::guikit::detail {

namespace {

// Element classes and identifiers (ISO 8632-1 tables).
enum : int { Delimiter = 0, Descriptor = 1, Picture = 2, Control = 3, Primitive = 4, Attribute = 5 };

// Collects the parameters of one element, with the high byte of each number first. It adds no pad
// at the end: element() does that, since the pad byte is not counted in the length.
class Params {
 public:
  void i16(int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    b_.push_back(static_cast<std::uint8_t>(u >> 8));
    b_.push_back(static_cast<std::uint8_t>(u & 0xFF));
  }
  void real(double v) {  // 64-bit IEEE, most significant byte first
    const std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8) b_.push_back(static_cast<std::uint8_t>((u >> s) & 0xFF));
  }
  // The whole part is rounded down, so the fraction is never negative: -1.25 is written as -2 and
  // 0.75, the bytes FF FE C0 00.
  void fixed32(double v) {  // the default 16.16 fixed point
    const double w = std::floor(v);
    i16(static_cast<int>(w));
    const auto f = static_cast<std::uint16_t>(std::lround((v - w) * 65536.0) & 0xFFFF);
    b_.push_back(static_cast<std::uint8_t>(f >> 8));
    b_.push_back(static_cast<std::uint8_t>(f & 0xFF));
  }
  // The low byte goes out first. Direct colours are written red, green, blue, so red sits in the
  // low byte of c.
  void colour(std::uint32_t c) {
    b_.push_back(static_cast<std::uint8_t>(c & 0xFF));
    b_.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    b_.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFF));
  }
  // A length below 255 takes one byte. Otherwise 255 announces a 16-bit count whose top bit would
  // mean that more follows; keeping to 32767 leaves that bit clear, and longer text is cut. A text
  // of 300 characters starts with FF 01 2C.
  void text(std::string_view s) {
    if (s.size() < 255) {
      b_.push_back(static_cast<std::uint8_t>(s.size()));
    } else {
      b_.push_back(255);
      i16(static_cast<int>(std::min<std::size_t>(s.size(), 32767)));
      s = s.substr(0, 32767);
    }
    b_.insert(b_.end(), s.begin(), s.end());
  }
  void byte(std::uint8_t v) { b_.push_back(v); }
  const std::vector<std::uint8_t>& bytes() const { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

// UTF-8 to ISO 8859-1, the default character set; other characters as '?'.
std::string latin1(const std::string& u) {
  std::string out;
  for (std::size_t i = 0; i < u.size();) {
    const unsigned char b = static_cast<unsigned char>(u[i]);
    // The lead byte gives the length of the sequence, and each following byte adds six bits: C3 A9
    // starts with 3 and becomes (3 << 6) | 29 hex = E9, an e with acute accent.
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    // The test against the size stops a sequence that is cut off by the end of the string from
    // reading past it.
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < u.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(u[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += c < 0x100 ? static_cast<char>(c) : '?';
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Holds the output and the attribute values last written to it. The calls must come in the order
// start, background, body, items, finish, because the format fixes where each kind of element may
// stand.
class Writer {
 public:
  Writer(int width, int height) : w_(width), h_(height) {}

  void element(int cls, int id, const Params& p = {}) {
    const auto& b = p.bytes();
    std::size_t n = b.size();
    std::size_t at = 0;
    // Four bits of class, seven of identifier and five of length: a line width (class 5,
    // identifier 3) with 8 bytes of data gets the header 5068 hex.
    const auto head = static_cast<std::uint16_t>((cls << 12) | (id << 5));
    // The length 31 marks the long form, so the short form ends at 30.
    if (n <= 30) {
      word(static_cast<std::uint16_t>(head | n));
      out_.insert(out_.end(), b.begin(), b.end());
      // Elements start on a 16-bit word. The pad byte is left out of the length, so a reader skips
      // it by the same rule.
      if (n % 2) out_.push_back(0);
      return;
    }
    word(static_cast<std::uint16_t>(head | 31));
    // Long form, in partitions of at most 32766 bytes (an even count, so
    // that only the last may need a pad byte).
    do {
      // The top bit of the partition word says that another follows: 40000 bytes go out as FFFE
      // and 32766 bytes, then 1C42 and the last 7234.
      const std::size_t part = std::min<std::size_t>(n, 32766);
      n -= part;
      word(static_cast<std::uint16_t>((n > 0 ? 0x8000 : 0) | part));
      out_.insert(out_.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + part));
      at += part;
      if (part % 2) out_.push_back(0);
    } while (n > 0);
  }

  // Flips y, so the top of the page, y = 0, is written as the full height. Every position passes
  // through here; lengths such as a radius must not.
  void point(Params& p, Pixel_Point q) const {
    p.real(q.x);
    p.real(h_ - q.y);
  }

  void start(std::string_view name) {
    Params p;
    p.text(name);
    element(Delimiter, 1, p);
    element(Descriptor, 1, ints({1}));  // METAFILE VERSION 1
    Params d;
    d.text("Quorvane GUI kit hard copy");
    element(Descriptor, 2, d);
    element(Descriptor, 3, ints({1}));  // VDC TYPE real
    element(Descriptor, 5, ints({0, 12, 52}));  // REAL PRECISION: 64-bit floating point
    element(Descriptor, 11, ints({1, -1, 1}));  // METAFILE ELEMENT LIST: the drawing set
    Params f;
    // The order of the names sets the font index: text() writes the family number less 100, so
    // Courier must stay first and Symbol fourth.
    for (const char* font : {"Courier", "Helvetica", "Times-Roman", "Symbol"}) f.text(font);
    element(Descriptor, 13, f);  // FONT LIST: families 101 to 104
    Params bp;
    bp.text("picture 1");
    element(Delimiter, 3, bp);  // BEGIN PICTURE
    element(Picture, 2, ints({1}));  // COLOUR SELECTION MODE direct
    element(Picture, 3, ints({0}));  // LINE WIDTH SPECIFICATION MODE absolute
    element(Picture, 4, ints({0}));  // MARKER SIZE SPECIFICATION MODE absolute
    element(Picture, 5, ints({0}));  // EDGE WIDTH SPECIFICATION MODE absolute
    Params ext;
    // The extent is written in the default fixed-point form because the switch to 64-bit
    // coordinates comes only in body(), after the picture descriptor.
    ext.fixed32(0);
    ext.fixed32(0);
    ext.fixed32(w_);
    ext.fixed32(h_);
    element(Picture, 6, ext);  // VDC EXTENT
  }

  // Belongs to the picture descriptor, so it is called after start() and before body().
  void background(std::uint32_t c) {
    Params p;
    p.colour(c);
    element(Picture, 7, p);
  }

  void body() {
    element(Delimiter, 4);  // BEGIN PICTURE BODY
    // Without this element a reader would take the points that follow as 32-bit fixed-point
    // numbers.
    element(Control, 2, ints({0, 12, 52}));  // VDC REAL PRECISION: 64-bit floating point
    element(Control, 6, ints({1}));  // CLIP INDICATOR on, to the VDC extent until a rectangle is set
  }

  // The bytes are moved out, not copied, so the writer is spent after this call.
  std::vector<std::uint8_t> finish() {
    element(Delimiter, 5);  // END PICTURE
    element(Delimiter, 2);  // END METAFILE
    return std::move(out_);
  }

  // --- attributes, written only when they change ---
  void clip(const Draw_Item& it) {
    std::array<double, 4> want = {0, 0, static_cast<double>(w_), static_cast<double>(h_)};
    // Flipping y also swaps which edge is the lower one, so clip[3] supplies the first y. With a
    // height of 800, the clip 10, 20, 110, 220 becomes 10, 580, 110, 780.
    if (it.clipped) want = {it.clip[0], h_ - it.clip[3], it.clip[2], h_ - it.clip[1]};
    // The stored rectangle starts as all zeros, which no page with a size matches, so the first
    // item writes its clip.
    if (clip_ == want) return;
    clip_ = want;
    Params p;
    for (double v : want) p.real(v);
    element(Control, 5, p);
  }
  void line(const Draw_Item& it, std::uint32_t colour) {
    set_colour(line_colour_, colour, 4);
    set_index(line_type_, type_of(it.style), 2);
    set_real(line_width_, it.line_width, 3);
  }
  // Sets up a filled shape. Styles used are 1 solid, 3 hatched and 4 empty. The hatch is written
  // only for style 3 and the edge details only for a visible edge; skipped ones keep their
  // remembered value, which still matches the output.
  void area(std::uint32_t fill, int style, std::optional<std::uint32_t> edge, const Draw_Item& it) {
    set_index(interior_, style, 22);
    set_colour(fill_colour_, fill, 23);
    if (style == 3) set_index(hatch_, hatch_of(it.hatch), 24);
    set_index(edge_on_, edge ? 1 : 0, 30);
    if (edge) {
      set_colour(edge_colour_, *edge, 29);
      set_real(edge_width_, it.line_width, 28);
      set_index(edge_type_, type_of(it.style), 27);
    }
  }

  // --- primitives ---
  void points(int id, const std::vector<Pixel_Point>& pts) {
    Params p;
    for (const auto& q : pts) point(p, q);
    element(Primitive, id, p);
  }
  void rectangle(Pixel_Point a, Pixel_Point b) { points(11, {a, b}); }
  void circle(Pixel_Point c, double r) {
    Params p;
    point(p, c);
    p.real(r);
    element(Primitive, 12, p);
  }
  // An ellipse is given by its centre and the ends of two conjugate diameters, here the rightmost
  // and the topmost point; the top is c.y - ry because item coordinates run downward.
  void ellipse(Pixel_Point c, double rx, double ry) {
    Params p;
    point(p, c);
    point(p, {c.x + rx, c.y});
    point(p, {c.x, c.y - ry});
    element(Primitive, 17, p);
  }
  void text(const Draw_Item& it) {
    set_colour(text_colour_, it.colour, 14);
    // Families 101 to 104 map to entries 1 to 4 of the font list; other numbers are pulled to the
    // nearest end, so the index always names a listed font.
    set_index(font_, std::clamp(it.font - 100, 1, 4), 10);
    set_real(char_height_, it.size, 15);
    const double a = it.angle * M_PI / 180, hgt = it.size;
    // The up vector, then the base vector, both as long as the character height. At 90 degrees
    // they are (-h, 0) and (0, h): the text runs up the page, as y points upward in the file.
    const std::array<double, 4> orient = {-std::sin(a) * hgt, std::cos(a) * hgt, std::cos(a) * hgt, std::sin(a) * hgt};
    if (orient != orient_) {
      orient_ = orient;
      Params p;
      for (double v : orient) p.real(v);
      element(Attribute, 16, p);
    }
    const int align = it.justify == Justify::Left ? 1 : it.justify == Justify::Centre ? 2 : 3;
    // align_ starts at 0, a value none of the three choices has, so the first text writes its
    // alignment.
    if (align != align_) {
      align_ = align;
      Params p;
      p.i16(align);
      p.i16(4);  // base line
      p.real(0);
      p.real(0);
      element(Attribute, 18, p);
    }
    Params p;
    point(p, it.points[0]);
    p.i16(1);  // final
    p.text(latin1(it.text));
    element(Primitive, 4, p);
  }
  void cell_array(const Draw_Item& it) {
    const images::Image& im = *it.picture;
    Params p;
    const Pixel_Point a = it.points[0], b = it.points[1];
    point(p, a);                // P: the first cell's corner (top left)
    point(p, b);                // Q: the opposite corner
    point(p, {b.x, a.y});       // R: the end of the first row
    p.i16(im.width);
    p.i16(im.height);
    // Eight bits for each of the three components, which matches the three bytes colour() writes
    // for a cell.
    p.i16(8);  // local colour precision
    p.i16(1);  // packed list
    for (int j = 0; j < im.height; ++j) {
      for (int i = 0; i < im.width; ++i) p.colour(im.pixel(i, j));
      // Three bytes a cell make an odd row when the width is odd: 5 cells give 15 bytes and one
      // pad.
      if ((im.width * 3) % 2) p.byte(0);  // rows start on a word
    }
    element(Primitive, 9, p);
  }
  void marker(const Draw_Item& it) {
    const Marker_Row* row = find_marker(it.symbol);
    const Marker_Shape shape = row != nullptr ? row->shape : Marker_Shape::Plus;
    const bool two = row != nullptr && row->two_colour;
    // Stays 0 when the format has no marker of its own for the symbol. A two-colour symbol keeps 0
    // whatever its shape, since a marker element carries a single colour; an unknown symbol is
    // drawn as a plus.
    int type = 0;
    if (!two) {
      switch (shape) {
        case Marker_Shape::Dot: type = 1; break;
        case Marker_Shape::Plus: type = 2; break;
        case Marker_Shape::Asterisk: type = 3; break;
        case Marker_Shape::Circle: type = 4; break;
        case Marker_Shape::Cross: type = 5; break;
        default: break;
      }
    }
    if (type != 0) {
      set_index(marker_type_, type, 6);
      set_real(marker_size_, it.size, 7);
      set_colour(marker_colour_, it.colour, 8);
      points(3, it.points);
      return;
    }
    // Markers without a type of their own are drawn as ordinary shapes. A two-colour part is
    // filled with colour2 and rimmed with colour; a filled one-colour part has no rim, and an
    // unfilled part has only its rim.
    for (const auto& p : marker_paths(it)) {
      const std::uint32_t inside = p.two_colour ? it.colour2 : it.colour;
      const std::optional<std::uint32_t> edge = p.two_colour ? std::optional<std::uint32_t>(it.colour) : std::nullopt;
      const std::optional<std::uint32_t> rim = p.filled ? edge : std::optional<std::uint32_t>(it.colour);
      if (p.kind == Shape_Path::Circle) {
        area(inside, p.filled ? 1 : 4, rim, it);
        circle(p.points[0], p.radius);
      } else if (p.kind == Shape_Path::Closed) {
        area(inside, p.filled ? 1 : 4, rim, it);
        points(7, p.points);
      }
    }
  }

 private:
  static Params ints(std::initializer_list<int> v) {
    Params p;
    for (int x : v) p.i16(x);
    return p;
  }
  void word(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  static int type_of(Line_Style s) {
    switch (s) {
      case Line_Style::Solid: return 1;
      case Line_Style::Dashed: return 2;
      case Line_Style::Dotted: return 3;
      case Line_Style::Dash_Dot: return 4;
      case Line_Style::Dash_Dot_Dot: return 5;
    }
    return 1;
  }
  static int hatch_of(Hatch_Style h) {
    switch (h) {
      case Hatch_Style::Horizontal: return 1;
      case Hatch_Style::Vertical: return 2;
      case Hatch_Style::Diagonal_Up: return 3;
      case Hatch_Style::Diagonal_Down: return 4;
      case Hatch_Style::Cross: return 5;
      case Hatch_Style::Diagonal_Cross: return 6;
    }
    return 1;
  }
  // Writes an attribute only if it differs from the remembered one. An empty optional equals no
  // value, so the first use always writes. Each attribute needs its own variable: sharing one
  // between two identifiers would suppress a change that the file needs. set_index and set_real
  // work the same way.
  void set_colour(std::optional<std::uint32_t>& have, std::uint32_t c, int id) {
    if (have == c) return;
    have = c;
    Params p;
    p.colour(c);
    element(Attribute, id, p);
  }
  void set_index(std::optional<int>& have, int v, int id) {
    if (have == v) return;
    have = v;
    element(Attribute, id, ints({v}));
  }
  void set_real(std::optional<double>& have, double v, int id) {
    if (have == v) return;
    have = v;
    Params p;
    p.real(v);
    element(Attribute, id, p);
  }

  int w_, h_;
  std::vector<std::uint8_t> out_;
  std::array<double, 4> clip_ = {0, 0, 0, 0};
  std::optional<std::uint32_t> line_colour_, fill_colour_, edge_colour_, marker_colour_, text_colour_;
  std::optional<int> line_type_, interior_, hatch_, edge_on_, edge_type_, marker_type_, font_;
  std::optional<double> line_width_, edge_width_, marker_size_, char_height_;
  std::array<double, 4> orient_ = {0, 0, 0, 0};
  int align_ = 0;
};

}  // namespace

std::vector<std::uint8_t> cgm_bytes(const Display_List& list, int width, int height, std::string_view name) {
  Writer w(width, height);
  w.start(name);
  // The first clear gives the background; the page is white without one.
  std::uint32_t back = 0xFFFFFF;
  std::size_t first = 0;
  while (first < list.size() && list[first].xor_mode) ++first;
  // Only a clear that comes before all other drawing can serve as the background; items in xor
  // mode do not count, as they are not written at all.
  const bool cleared = first < list.size() && list[first].kind == Item_Kind::Clear;
  if (cleared) back = list[first].colour;
  w.background(back);
  w.body();
  const std::vector<Pixel_Point> page = {{0, 0}, {static_cast<double>(width), static_cast<double>(height)}};
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Draw_Item& it = list[k];
    // The clear used as background is skipped here, so it is not painted twice. A later clear is
    // painted as a solid rectangle of page size over what came before.
    if (it.xor_mode || (cleared && k == first)) continue;
    w.clip(it);
    switch (it.kind) {
      case Item_Kind::Clear:
        w.area(it.colour, 1, std::nullopt, it);
        w.rectangle(page[0], page[1]);
        break;
      case Item_Kind::Polyline:
        // A line needs two points; fewer would give an element without anything to draw.
        if (it.points.size() < 2) break;
        w.line(it, it.colour);
        w.points(1, it.points);
        break;
      case Item_Kind::Rectangle:
      case Item_Kind::Polygon:
      case Item_Kind::Ellipse: {
        if (it.points.size() < 2) break;
        // Outlines are an empty interior with a visible edge in the
        // item's line type and width; hatched areas keep their edge too.
        const int style = it.fill == Fill_Mode::Solid ? 1 : it.fill == Fill_Mode::Hatched ? 3 : 4;
        // Solid shapes go out without an edge, so their line style and width play no part.
        w.area(it.colour, style, style == 1 ? std::nullopt : std::optional<std::uint32_t>(it.colour), it);
        // Each ring of a polygon becomes a polygon element of its own. For an ellipse the second
        // point holds the two radii, not a position, and equal radii are written as a circle.
        if (it.kind == Item_Kind::Rectangle) w.rectangle(it.points[0], it.points[1]);
        else if (it.kind == Item_Kind::Polygon)
          for (const auto& [b, e] : polygon_rings(it))
            w.points(7, std::vector<Pixel_Point>(it.points.begin() + static_cast<std::ptrdiff_t>(b),
                                                 it.points.begin() + static_cast<std::ptrdiff_t>(e)));
        else if (it.points[1].x == it.points[1].y) w.circle(it.points[0], it.points[1].x);
        else w.ellipse(it.points[0], it.points[1].x, it.points[1].y);
        break;
      }
      case Item_Kind::Marker:
        if (!it.points.empty()) w.marker(it);
        break;
      case Item_Kind::Text:
        if (!it.points.empty()) w.text(it);
        break;
      case Item_Kind::Picture:
        // cell_array() follows the picture pointer and reads two corners without checking, so both
        // are made sure of here.
        if (it.picture && it.picture->valid() && it.points.size() >= 2) w.cell_array(it);
        break;
    }
  }
  return w.finish();
}

}  // namespace guikit::detail
