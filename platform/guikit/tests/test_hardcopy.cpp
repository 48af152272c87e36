// Hard copies of one picture in every format, read back by independent
// programs (poppler, rsvg) and by small readers of DXF and CGM here.
#include "platform/guikit/hardcopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/guikit/guikit.h"
#include "platform/guikit/tests/vector_snapshots.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/process.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;
namespace fs = std::filesystem;
using guikit::snapshot_test::scratch;

namespace {

// The same numbers size the bitmap and bound its graphics units, so one unit is one pixel and the
// lists, files and calls can be compared directly. The expected "400x300" and "0 0 400 300"
// strings below spell them out and must change with them.
constexpr int W = 400, H = 300;

// Binary mode matters for the CGM bytes. A file that cannot be opened gives an empty string, so it
// is the checks on the content that fail.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// One picture of every item kind (units: pixels, y up).
void draw_picture_of_everything() {
  // Area 0 to 1 with units 0 to W and 0 to H makes the coordinates below pixels. The function
  // returns void because the ASSERT macros leave it with a plain return.
  ASSERT_TRUE(set_graphics_area(0, 0, 1, 1));
  ASSERT_TRUE(set_graphics_units(0, 0, W, H));
  ASSERT_TRUE(set_background_colour(0xF0F0F0));
  // The clear becomes item 0 of the display list, which puts the polyline at index 1 and the line
  // at index 2. The test reads those two by index, so nothing may be drawn before them.
  ASSERT_TRUE(clear_target());
  ASSERT_TRUE(set_colour(0x0000FF));
  ASSERT_TRUE(set_line_width(2));
  // The fractions 220.25 and 30.5 are there to show up a format that rounds to whole pixels, since
  // the coordinates are compared to within 1e-6.
  const double xs[] = {20, 120, 220.25}, ys[] = {30, 280, 30.5};
  ASSERT_TRUE(draw_polyline(xs, ys));                 // POLYLINE
  // The start at x = 10 also identifies this line in the DXF file, where the strokes of the plus
  // are LINE entities too but lie near x = 350.
  ASSERT_TRUE(draw_line(10, 150, 390, 151));          // LINE
  set_line_style(Line_Style::Dashed);
  ASSERT_TRUE(draw_rectangle(250, 20, 380, 120));     // outlined rectangle
  set_line_style(Line_Style::Solid);
  set_fill(Fill_Mode::Solid);
  ASSERT_TRUE(set_colour(0x00A000));
  const double qx[] = {260, 370, 360, 270}, qy[] = {160, 170, 260, 250};
  ASSERT_TRUE(draw_polygon(qx, qy));                  // solid quadrilateral
  set_fill(Fill_Mode::Outline);
  ASSERT_TRUE(set_colour(0));
  ASSERT_TRUE(draw_circle(80, 220, 40));               // outlined circle
  ASSERT_TRUE(draw_ellipse(170, 220, 30, 15));         // outlined ellipse
  ASSERT_TRUE(set_char_size(0.04, 0.08));
  ASSERT_TRUE(set_second_colour(0x00FFFF));
  ASSERT_TRUE(draw_marker(320, 280, 221));             // two-colour circle
  ASSERT_TRUE(draw_marker(350, 280, 2));               // plus
  ASSERT_TRUE(set_char_size(0.03, 0.08));
  ASSERT_TRUE(draw_text(30, 100, "Quorvane"));
  images::Image tile;  // 3 x 2: red, green, blue over black, grey, white
  tile.width = 3;
  tile.height = 2;
  tile.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 128, 128, 128, 255, 255, 255};
  ASSERT_TRUE(draw_picture(tile, 150, 40, 210, 80));
}

struct Raster {
  int w = 0, h = 0;
  images::Image im;
};

// The reader's message is dropped, and the caller names the file in its own failure text.
bool raster(const fs::path& png, Raster& r) {
  std::string e;
  if (!images::read_image_file(png.string(), r.im, e)) return false;
  r.w = r.im.width;
  r.h = r.im.height;
  return true;
}

// Average absolute difference per colour byte, on a scale of 0 to 255. Both images must have the
// same size, as b is indexed by the length of a. If 1 % of the bytes were off by the full 255, the
// result would be 2.55, just under the limit of 3.0 used below.
double mean_difference(const images::Image& a, const images::Image& b) {
  double s = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) s += std::abs(static_cast<int>(a.rgb[k]) - b.rgb[k]);
  return s / static_cast<double>(a.rgb.size());
}

// ---- a small DXF reader: group-code pairs, entities of the ENTITIES section ----
struct Dxf_Entity {
  std::string kind;
  std::multimap<int, std::string> values;
  // Returns the nth value of a group code, counted from 0 in file order, because a multimap keeps
  // equal keys in the order they were inserted. A missing value gives NAN, which fails EXPECT_NEAR
  // and is not less than anything, so an entity without the code cannot match by accident.
  double num(int code, int nth = 0) const {
    auto r = values.equal_range(code);
    for (auto it = r.first; it != r.second; ++it, --nth)
      if (nth == 0) return std::stod(it->second);
    return NAN;
  }
};

// Takes the text as alternating lines of code and value and collects all pairs before looking at
// them, so that a header variable can be joined with the pair after it. A code line that is not a
// number makes std::stoi throw, which fails the test.
std::vector<Dxf_Entity> read_dxf(const std::string& text, std::string& version) {
  std::istringstream in(text);
  std::vector<std::pair<int, std::string>> pairs;
  std::string c, v;
  while (std::getline(in, c) && std::getline(in, v)) pairs.emplace_back(std::stoi(c), v);
  std::vector<Dxf_Entity> out;
  bool entities = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [code, value] = pairs[i];
    // The name of a header variable and its value are separate pairs: (9, $ACADVER) is followed by
    // the pair that holds AC1009. The bound check covers a file that ends right after the name.
    if (code == 9 && value == "$ACADVER" && i + 1 < pairs.size()) version = pairs[i + 1].second;
    if (code == 2 && value == "ENTITIES") entities = true;
    if (!entities) continue;
    // Code 0 opens an entity, and the pairs after it belong to that entity until the next code 0.
    // VERTEX and SEQEND therefore become entries of their own behind their POLYLINE, which the
    // vertex loop in the test relies on.
    if (code == 0) {
      if (value == "ENDSEC") break;
      out.push_back({value, {}});
    } else if (!out.empty()) {
      out.back().values.emplace(code, value);
    }
  }
  return out;
}

// ---- a small CGM reader: elements of the binary encoding ----
struct Cgm_Element {
  int cls = 0, id = 0;
  // Holds the parameters only: the parts of a long element are joined, and length words and
  // padding are left out.
  std::vector<std::uint8_t> data;
  // Eight bytes, highest first, taken as the bits of an IEEE double: 40 6F 40 followed by five
  // zero bytes is 250.0. Reading past the end throws from at() instead of giving a wrong number.
  double real(std::size_t at) const {
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u = (u << 8) | data.at(at + k);
    return std::bit_cast<double>(u);
  }
  // The cast restores the sign of the two-byte number: FF FF is -1, not 65535.
  int i16(std::size_t at) const { return static_cast<std::int16_t>((data.at(at) << 8) | data.at(at + 1)); }
};

// Splits the whole file into elements and returns false as soon as a header, a length word or the
// parameters run past the end. The elements read up to then stay in `out`.
bool read_cgm(const std::string& b, std::vector<Cgm_Element>& out) {
  std::size_t at = 0;
  auto word = [&](std::uint16_t& w) {
    if (at + 2 > b.size()) return false;
    // Each char goes through uint8_t first. Where char is signed, a low byte of 0x80 or more would
    // otherwise be sign-extended and overwrite the high byte.
    w = static_cast<std::uint16_t>((static_cast<std::uint8_t>(b[at]) << 8) | static_cast<std::uint8_t>(b[at + 1]));
    at += 2;
    return true;
  };
  while (at < b.size()) {
    std::uint16_t h;
    if (!word(h)) return false;
    Cgm_Element e;
    // The header word packs 4 bits of class, 7 bits of id and 5 bits of length. For example 0x1022
    // is class 1, id 1 and 2 bytes of parameters, the form of the metafile version element.
    e.cls = h >> 12;
    e.id = (h >> 5) & 0x7F;
    std::size_t len = h & 0x1F;
    bool more = false;
    // A length of 31 marks the long form: the next word holds the real length in its low 15 bits,
    // and its top bit says that another part follows. The three-point polyline needs it, with 48
    // bytes of parameters.
    if (len == 31) {
      std::uint16_t l;
      if (!word(l)) return false;
      more = (l & 0x8000) != 0;
      len = l & 0x7FFF;
    }
    for (;;) {
      if (at + len > b.size()) return false;
      e.data.insert(e.data.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + len));
      // Parameters are padded to an even length: 5 bytes move the position on by 6. Without this
      // step each header after an odd element would be read from the wrong byte.
      at += len + (len % 2);
      if (!more) break;
      std::uint16_t l;
      if (!word(l)) return false;
      more = (l & 0x8000) != 0;
      len = l & 0x7FFF;
    }
    out.push_back(std::move(e));
  }
  return true;
}

}  // namespace

// One bitmap is written by seven devices and then checked in two ways. Formats that can be
// rasterised are compared with the bitmap's pixels, which allows small differences; DXF and CGM
// are parsed, and their entity counts and coordinates are compared with the display list.
TEST(Hardcopy, OnePictureInEveryFormat) {
  test::Harness h;
  const fs::path dir = scratch("hardcopy_formats");
  const int bmp = create_bitmap(W, H);
  ASSERT_TRUE(select_bitmap(bmp));
  draw_picture_of_everything();
  const Target_Ref t = Target_Ref::of_bitmap(bmp);
  // A copy of the list, used below as the reference for exact coordinates. Its y runs down from
  // the top, so the checks compare with H - y.
  const Display_List list = *display_list(t);
  Hardcopy_Options keep;
  // The kept ground is the bitmap's F0F0F0. On white paper most pixels would differ by 15 per
  // byte, far over the limit of 3.0, and the CGM check for 0xF0 would fail as well.
  keep.background = true;
  for (const auto& [dev, file] : std::vector<std::pair<Hardcopy_Device, const char*>>{
           {Hardcopy_Device::Pdf, "pic.pdf"}, {Hardcopy_Device::PostScript, "pic.ps"}, {Hardcopy_Device::Svg, "pic.svg"},
           {Hardcopy_Device::Metafile, "pic.emf"}, {Hardcopy_Device::Dxf, "pic.dxf"}, {Hardcopy_Device::Cgm, "pic.cgm"},
           {Hardcopy_Device::Bitmap, "pic.png"}})
    ASSERT_TRUE(write_hardcopy(t, dev, (dir / file).string(), keep)) << file << ": " << error_message();
  EXPECT_TRUE(test::transcript_has("hardcopy CGM 400x300 "));

  // PDF and SVG (and the metafile's SVG) rasterised by poppler and rsvg look like the picture.
  images::Image own;
  ASSERT_TRUE(target_picture(t, own));
  // A PDF point is 1/72 inch, so 72 dots per inch turn the 400 x 300 point page into 400 x 300
  // pixels. With -singlefile no page number is added to the name, and the result is pdf.png.
  const os::Run_Result r1 = os::run({QV_PDFTOPPM, "-png", "-r", "72", "-singlefile", (dir / "pic.pdf").string(), (dir / "pdf").string()}, os::Run_Wait);
  const os::Run_Result r2 = os::run({QV_RSVG_CONVERT, "-o", (dir / "svg.png").string(), (dir / "pic.svg").string()}, os::Run_Wait);
  // rsvg can read this file because its content is SVG in spite of the extension, as the checks on
  // its text below confirm.
  const os::Run_Result r3 = os::run({QV_RSVG_CONVERT, "-o", (dir / "emf.png").string(), (dir / "pic.emf").string()}, os::Run_Wait);
  ASSERT_EQ(r1.exit_status, 0);
  ASSERT_EQ(r2.exit_status, 0);
  ASSERT_EQ(r3.exit_status, 0);
  for (const char* png : {"pdf.png", "svg.png", "emf.png", "pic.png"}) {
    Raster r;
    ASSERT_TRUE(raster(dir / png, r)) << png;
    // These two asserts must come before mean_difference, which needs images of equal size.
    ASSERT_EQ(r.w, W) << png;
    ASSERT_EQ(r.h, H) << png;
    const double d = mean_difference(own, r.im);
    std::printf("%s against the bitmap: mean difference %.2f\n", png, d);
    EXPECT_LT(d, 3.0) << png;
  }
  const std::string emf = slurp(dir / "pic.emf");
  EXPECT_TRUE(emf.starts_with("<?xml"));
  EXPECT_NE(emf.find("<!-- A Windows metafile (.emf) was asked for: on this platform the GUI kit writes it as SVG. -->"),
            std::string::npos);

  // PostScript, without Ghostscript: the header, one page, the box.
  const std::string ps = slurp(dir / "pic.ps");
  EXPECT_TRUE(ps.starts_with("%!PS-Adobe-3.0\n")) << ps.substr(0, 40);
  EXPECT_NE(ps.find("%%Pages: 1\n"), std::string::npos);
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 400 300"), std::string::npos);
  EXPECT_EQ(std::count(ps.begin(), ps.end(), '\n') > 10, true);
  std::size_t pages = 0;
  // The colon and space keep the "%%Pages: 1" line out of the count, since an "s" follows "Page"
  // there.
  for (std::size_t at = ps.find("%%Page: "); at != std::string::npos; at = ps.find("%%Page: ", at + 1)) ++pages;
  EXPECT_EQ(pages, 1u);

  // DXF: release 12, the entities the header of dxf.h promises, at the picture's coordinates.
  std::string version;
  const auto ents = read_dxf(slurp(dir / "pic.dxf"), version);
  EXPECT_EQ(version, "AC1009");
  std::map<std::string, int> kinds;
  for (const auto& e : ents) ++kinds[e.kind];
  // POLYLINEs: the polyline, the rectangle and the ellipse (72 points);
  // CIRCLEs: the circle and the 221 marker's rim; SOLIDs: 2 for the
  // quadrilateral, 70 for the 221 marker's inside (a 72-point polygon);
  // LINEs: the line and the two strokes of the plus.
  EXPECT_EQ(kinds["POLYLINE"], 3);
  EXPECT_EQ(kinds["CIRCLE"], 2);
  // An n-point polygon is cut into n - 2 triangles, one SOLID each: 4 - 2 = 2 and 72 - 2 = 70.
  EXPECT_EQ(kinds["SOLID"], 2 + 70);
  EXPECT_EQ(kinds["LINE"], 3);
  EXPECT_EQ(kinds["TEXT"], 1);
  // The five kinds above plus VERTEX and SEQEND. Looking up a missing kind with [] would add it to
  // the map, but then its own count has already failed.
  EXPECT_EQ(kinds.size(), 7u) << "nothing else (the picture has no DXF form)";
  EXPECT_EQ(kinds["VERTEX"], 3 + 4 + 72);
  EXPECT_EQ(kinds["SEQEND"], 3);
  const Dxf_Entity* line = nullptr;
  for (const auto& e : ents)
    if (e.kind == "LINE" && e.num(10) < 20) line = &e;
  ASSERT_NE(line, nullptr);
  const Draw_Item& li = list[2];
  ASSERT_EQ(li.kind, Item_Kind::Polyline);
  EXPECT_NEAR(line->num(10), li.points[0].x, 1e-6);
  // DXF counts y up from the bottom, as the graphics units do. The third point of the polyline,
  // for instance, is at 269.5 in the list and at 300 - 269.5 = 30.5 in the file.
  EXPECT_NEAR(line->num(20), H - li.points[0].y, 1e-6);
  EXPECT_NEAR(line->num(11), li.points[1].x, 1e-6);
  EXPECT_NEAR(line->num(21), H - li.points[1].y, 1e-6);
  std::vector<double> vx, vy;
  for (std::size_t k = 0; k < ents.size(); ++k)
    if (ents[k].kind == "POLYLINE") {
      // Collects the run of VERTEX entities right behind the first POLYLINE, which is the first
      // one drawn. SEQEND ends the run, and the break keeps out the corners of the rectangle and
      // the points of the ellipse.
      for (std::size_t m = k + 1; m < ents.size() && ents[m].kind == "VERTEX"; ++m) {
        vx.push_back(ents[m].num(10));
        vy.push_back(ents[m].num(20));
      }
      break;
    }
  ASSERT_EQ(vx.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(vx[k], list[1].points[k].x, 1e-6);
    EXPECT_NEAR(vy[k], H - list[1].points[k].y, 1e-6);
  }
  EXPECT_NEAR(vy[2], 30.5, 1e-6) << "the y of graphics units is the DXF y";

  // CGM: one well-formed version 1 metafile, elements as the header of cgm.h promises.
  std::vector<Cgm_Element> els;
  ASSERT_TRUE(read_cgm(slurp(dir / "pic.cgm"), els));
  ASSERT_GE(els.size(), 10u);
  // Class 0 holds the delimiters: id 1 begins the metafile and id 2 ends it, so they must be the
  // first and last elements.
  EXPECT_EQ(els.front().cls, 0);
  EXPECT_EQ(els.front().id, 1);
  EXPECT_EQ(els.back().cls, 0);
  EXPECT_EQ(els.back().id, 2);
  std::map<std::pair<int, int>, int> n;
  for (const auto& e : els) ++n[{e.cls, e.id}];
  EXPECT_EQ(els[1].cls, 1);
  EXPECT_EQ(els[1].id, 1);
  EXPECT_EQ(els[1].i16(0), 1) << "metafile version 1";
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ((n[{4, 1}]), 2) << "POLYLINE: the polyline and the line";
  EXPECT_EQ((n[{4, 11}]), 1) << "RECTANGLE";
  EXPECT_EQ((n[{4, 7}]), 1) << "POLYGON";
  EXPECT_EQ((n[{4, 12}]), 2) << "CIRCLE: the circle and the 221 marker";
  EXPECT_EQ((n[{4, 17}]), 1) << "ELLIPSE";
  EXPECT_EQ((n[{4, 3}]), 1) << "POLYMARKER: the plus";
  EXPECT_EQ((n[{4, 4}]), 1) << "TEXT";
  EXPECT_EQ((n[{4, 9}]), 1) << "CELL ARRAY";
  EXPECT_EQ((n[{2, 7}]), 1) << "BACKGROUND COLOUR from the first clear";
  for (const auto& e : els) {
    if (e.cls == 2 && e.id == 7) {
      EXPECT_EQ(e.data[0], 0xF0);
    }
  }
  bool first_polyline = true;
  for (const auto& e : els) {
    if (e.cls != 4 || e.id != 1 || !first_polyline) continue;
    first_polyline = false;
    // Three points of two 8-byte reals are 48 bytes: point k has its x at byte 16k and its y at
    // 16k + 8. The flag limits the check to the first polyline, because the second is the
    // two-point line.
    ASSERT_EQ(e.data.size(), 3u * 16);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e.real(16 * k), list[1].points[k].x, 1e-6);
      EXPECT_NEAR(e.real(16 * k + 8), H - list[1].points[k].y, 1e-6);
    }
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// Runs one drawing routine first for the window and then with a hard copy open. The second time
// the picture must go to the file at the requested size and leave the window's list alone.
TEST(Hardcopy, RedrawIntoTheHardCopyAtARequestedSize) {
  test::Harness h;
  const fs::path dir = scratch("hardcopy_redraw");
  ASSERT_TRUE(open_main_window("Main", W, H));
  // The programs' way: draw into a bitmap, copy it into the window.
  auto redraw = [] {
    const int b = create_bitmap(W, H);
    ASSERT_TRUE(select_bitmap(b));
    // Units from 0 to 1 make the drawing independent of the size of its target, so the same call
    // can fill a page of 1000 x 500.
    ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
    ASSERT_TRUE(set_background_colour(0));
    ASSERT_TRUE(clear_target());
    ASSERT_TRUE(set_colour(0xFFFFFF));
    ASSERT_TRUE(draw_line(0.25, 0.5, 0.75, 0.5));
    ASSERT_TRUE(select_window(Main_Window));
    ASSERT_TRUE(copy_bitmap(b));
    // The bitmap goes away as soon as it is copied, so neither the window nor the hard copy may
    // depend on it afterwards.
    ASSERT_TRUE(destroy_bitmap(b));
  };
  redraw();
  // Copied before any hard copy is opened, so that its size can be compared with the window's list
  // after each one.
  const Display_List before = *display_list(Target_Ref::window(Main_Window));
  for (const bool keep : {false, true}) {
    Hardcopy_Options o;
    o.width = 1000;
    o.height = 500;
    o.background = keep;
    const std::string file = (dir / (keep ? "dark.cgm" : "paper.cgm")).string();
    ASSERT_TRUE(hardcopy_begin(Hardcopy_Device::Cgm, file, o)) << error_message();
    EXPECT_TRUE(hardcopy_is_open());
    redraw();
    ASSERT_TRUE(hardcopy_end()) << error_message();
    EXPECT_FALSE(hardcopy_is_open());
    EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->size(), before.size()) << "the window is not drawn on";
    std::vector<Cgm_Element> els;
    ASSERT_TRUE(read_cgm(slurp(file), els));
    int lines = 0;
    for (const auto& e : els) {
      if (e.cls == 2 && e.id == 7) {
        // The program clears to black. With the background kept that is the first byte, 0; without
        // it the page is white paper, 0xFF.
        EXPECT_EQ(e.data[0], keep ? 0 : 0xFF) << "background kept: " << keep;
      }
      if (e.cls != 4 || e.id != 1) continue;
      ++lines;
      // The fractions scale with the page: 0.25 x 1000 = 250 and 0.75 x 1000 = 750 across, 0.5 x
      // 500 = 250 up. Byte 16 is the x of the second point.
      EXPECT_NEAR(e.real(0), 250, 1e-9) << "the line at the page's size";
      EXPECT_NEAR(e.real(8), 250, 1e-9);
      EXPECT_NEAR(e.real(16), 750, 1e-9);
    }
    EXPECT_EQ(lines, 1);
  }
  EXPECT_TRUE(test::transcript_has("hardcopy CGM 1000x500 "));
  // What the program selected comes back; refusals.
  EXPECT_EQ(current_window(), Main_Window);
  EXPECT_FALSE(hardcopy_end());
  EXPECT_FALSE(hardcopy_begin(Hardcopy_Device::Bitmap, (dir / "a.pcx").string()));
  EXPECT_NE(error_message().find("a bitmap hard copy is a .png, .bmp or .jpg file"), std::string::npos);
  Hardcopy_Options huge;
  huge.width = 20000;
  huge.height = 10;
  EXPECT_FALSE(hardcopy_begin(Hardcopy_Device::Svg, (dir / "a.svg").string(), huge));
  // The picture is written beside its file under a name of its own: an
  // a.svg.part of the user's there is left as it was (it was once the
  // temporary file, and went).
  std::ofstream(dir / "a.svg.part") << "the user's\n";
  ASSERT_TRUE(hardcopy_begin(Hardcopy_Device::Svg, (dir / "a.svg").string()));
  // Only one hard copy can be open at a time. The refused call must leave the first one usable,
  // which the hardcopy_end after it shows.
  EXPECT_FALSE(hardcopy_begin(Hardcopy_Device::Svg, (dir / "b.svg").string()));
  ASSERT_TRUE(hardcopy_end());
  EXPECT_EQ(slurp(dir / "a.svg.part"), "the user's\n");
  EXPECT_NE(slurp(dir / "a.svg").find("<svg"), std::string::npos);
  int beside = 0;
  // The final dot in "a.svg." leaves out the finished picture itself, so the one match expected is
  // the user's a.svg.part.
  for (const auto& e : fs::directory_iterator(dir)) beside += e.path().filename().string().rfind("a.svg.", 0) == 0;
  EXPECT_EQ(beside, 1) << "no temporary file is left";
  Hardcopy_Device d;
  // The order matters for the last row. Code 11 leaves Metafile in d, so finding Printer after the
  // refused code 4 shows that a refusal sets d as well and does not just leave the old value.
  const struct { int code; bool ok; Hardcopy_Device d; } codes[] = {
      {2, true, Hardcopy_Device::PostScript}, {3, true, Hardcopy_Device::Svg}, {6, true, Hardcopy_Device::Bitmap},
      {8, true, Hardcopy_Device::Dxf}, {9, true, Hardcopy_Device::Cgm}, {10, true, Hardcopy_Device::Printer},
      {11, true, Hardcopy_Device::Metafile}, {4, false, Hardcopy_Device::Printer},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(hardcopy_device_from_code(c.code, d), c.ok) << c.code;
    EXPECT_EQ(d, c.d) << c.code;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// The user's side is played by the harness script, whose answers stand in for the file chooser.
TEST(Hardcopy, ThePrinterIsAPdfFileChosenByTheUser) {
  test::Harness h;
  const fs::path dir = scratch("hardcopy_printer");
  ASSERT_TRUE(open_main_window("Main", W, H));
  // With 150 short lines and 3 pages expected, a page must hold between 50 and 74 lines. A change
  // of font or margins that leaves this range changes the count here and at the end of the test.
  std::ofstream(dir / "job.out") << [] {
    std::string s;
    for (int i = 1; i <= 150; ++i) s += "line " + std::to_string(i) + "\tof the listing\n";
    return s;
  }();
  const std::string pdf = (dir / "printed.pdf").string(), plot = (dir / "plot.pdf").string();
  // The answers are used up in this order: the listing, the first printer hard copy, the second
  // one, which is cancelled, and the options dialog, which gets a blank name. Another chooser call
  // in between would shift them all.
  h.script().answer_file(pdf).answer_file(plot).cancel_file().answer_file("");
  ASSERT_TRUE(print_text_file((dir / "job.out").string())) << error_message();
  EXPECT_TRUE(test::transcript_has("chooser save \"Print to PDF file\" filter=\"PDF files|*.pdf|\" initial=\"job.pdf\""));
  EXPECT_TRUE(test::transcript_has("print \"" + (dir / "job.out").string() + "\" 3 pages -> \"" + pdf + "\""));
  const std::string bytes = slurp(pdf);
  EXPECT_TRUE(bytes.starts_with("%PDF-"));
  // No file name is passed, so the printer device asks for one and the scripted answer becomes the
  // output file.
  ASSERT_TRUE(hardcopy_begin(Hardcopy_Device::Printer, ""));
  ASSERT_TRUE(draw_line(0, 0, 1, 1));
  ASSERT_TRUE(hardcopy_end());
  EXPECT_TRUE(fs::exists(plot));
  EXPECT_FALSE(hardcopy_begin(Hardcopy_Device::Printer, "")) << "cancelled";
  EXPECT_FALSE(hardcopy_is_open());
  std::string name = "filename";
  EXPECT_FALSE(hardcopy_options_dialog(Hardcopy_Device::Dxf, name)) << "a blank answer";
  EXPECT_EQ(name, "");
  EXPECT_FALSE(print_text_file((dir / "none.txt").string()));
  EXPECT_EQ(error_code(), Error_File);
  EXPECT_TRUE(h.passed()) << h.report();
  // The PDF of the listing opens, one picture per page.
  const os::Run_Result r = os::run({QV_PDFTOPPM, "-png", "-r", "20", pdf, (dir / "page").string()}, os::Run_Wait);
  ASSERT_EQ(r.exit_status, 0);
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().starts_with("page") ? 1 : 0;
  EXPECT_EQ(n, 3);
}
