// Glyph outlines from cairo, tessellated once per glyph and kept.
#include "platform/guikit_gl/gl_text.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/guikit/kit_error.h"
#include "platform/guikit/paint.h"
#include "platform/guikit/symbol_font.h"
#include "platform/guikit/text_encoding.h"
#include "platform/guikit_gl/gl_binding.h"

namespace qv::guikit_gl {

namespace {

// Outlines are taken at this many device units an em; the flattening
// tolerance below is in those units (1/2560 em).
constexpr double em_units = 256;
constexpr double tolerance = 0.1;

struct Point {
  double x, y;
};

// One glyph in em units: its filled triangles (counter-clockwise seen from
// +z) and the segments of its outline, each with the unit normal of the
// side wall, pointing out of the letter.
struct Glyph {
  std::vector<Point> triangles;  // three points a triangle
  struct Side {
    Point a, b, normal;
  };
  std::vector<Side> sides;
};

using Contour = std::vector<Point>;

// ---- Tessellation through GLU ----------------------------------------------

struct Tess_Output {
  // Collects triangles from all the primitives GLU emits for one polygon; strip holds only the
  // vertices between one begin and its end.
  std::vector<Point> triangles;
  std::vector<Point> strip;  // the primitive being received
  GLenum kind = GL_TRIANGLES;
  // Each vertex has its own allocation because GLU keeps the pointers until the polygon ends, and
  // growing the vector must not move them.
  std::vector<std::unique_ptr<std::array<GLdouble, 3>>> made;  // combined vertices
  bool failed = false;
};

void GLAPIENTRY tess_begin(GLenum kind, void* data) {
  auto* o = static_cast<Tess_Output*>(data);
  o->kind = kind;
  o->strip.clear();
}

void GLAPIENTRY tess_vertex(void* vertex, void* data) {
  auto* o = static_cast<Tess_Output*>(data);
  const auto* v = static_cast<const GLdouble*>(vertex);
  o->strip.push_back({v[0], v[1]});
}

// Unrolls whichever primitive GLU chose into separate triangles, so that emit needs a single
// glBegin mode. Incomplete groups at the end add nothing.
void GLAPIENTRY tess_end(void* data) {
  auto* o = static_cast<Tess_Output*>(data);
  const auto& s = o->strip;
  switch (o->kind) {
    case GL_TRIANGLES:
      for (std::size_t i = 0; i + 2 < s.size(); i += 3) o->triangles.insert(o->triangles.end(), {s[i], s[i + 1], s[i + 2]});
      break;
    case GL_TRIANGLE_FAN:
      // Every triangle shares the first vertex: five vertices 0 to 4 give (0,1,2), (0,2,3) and
      // (0,3,4).
      for (std::size_t i = 1; i + 1 < s.size(); ++i) o->triangles.insert(o->triangles.end(), {s[0], s[i], s[i + 1]});
      break;
    case GL_TRIANGLE_STRIP:
      for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        // Every second triangle of a strip runs the other way round, so its first two vertices are
        // exchanged to keep one orientation. Four vertices give (0,1,2) and (2,1,3).
        if (i % 2 == 0) o->triangles.insert(o->triangles.end(), {s[i], s[i + 1], s[i + 2]});
        else o->triangles.insert(o->triangles.end(), {s[i + 1], s[i], s[i + 2]});
      }
      break;
    default: break;
  }
  o->strip.clear();
}

// GLU calls this where contours cross or points merge and a new vertex is needed. The blend
// weights are ignored because a vertex carries nothing but its position.
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* o = static_cast<Tess_Output*>(data);
  o->made.push_back(std::make_unique<std::array<GLdouble, 3>>(std::array<GLdouble, 3>{coords[0], coords[1], coords[2]}));
  *out = o->made.back()->data();
}

// Only notes the failure, as GLU may go on calling back; tessellate looks at the flag once the
// polygon is finished.
void GLAPIENTRY tess_error(GLenum, void* data) { static_cast<Tess_Output*>(data)->failed = true; }

// Returns no triangles when GLU fails. The glyph then still gets its side walls, since make_glyph
// derives those from the contours alone.
std::vector<Point> tessellate(const std::vector<Contour>& contours) {
  Tess_Output out;
  GLUtesselator* t = gluNewTess();
  if (t == nullptr) return {};
  using Callback = void(GLAPIENTRY*)();
  // The _DATA variants hand each callback the pointer given to gluTessBeginPolygon, which is how
  // they reach out without a global.
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(tess_begin));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(tess_vertex));
  gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<Callback>(tess_end));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(tess_combine));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(tess_error));
  // Non-zero keeps overlapping strokes filled and leaves holes that run against their outer
  // contour empty. The winding test in make_glyph uses the same rule, so walls and faces agree on
  // what is inside.
  gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // Fixes the plane and the facing instead of letting GLU estimate them from the points; the
  // triangles come out counter-clockwise seen from +z.
  gluTessNormal(t, 0, 0, 1);
  std::vector<std::array<GLdouble, 3>> coords;
  std::size_t n = 0;
  for (const auto& c : contours) n += c.size();
  coords.reserve(n);  // the tessellator keeps pointers into it
  gluTessBeginPolygon(t, &out);
  for (const auto& c : contours) {
    gluTessBeginContour(t);
    for (const Point& p : c) {
      coords.push_back({p.x, p.y, 0});
      // The same pointer serves as position and as vertex data, so tess_vertex receives the
      // coordinates back.
      gluTessVertex(t, coords.back().data(), coords.back().data());
    }
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);
  gluDeleteTess(t);
  if (out.failed) return {};
  return out.triangles;
}

// The non-zero winding number of the contours around p.
int winding(const std::vector<Contour>& contours, Point p) {
  int w = 0;
  for (const auto& c : contours) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Point a = c[i], b = c[(i + 1) % c.size()];
      const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      // An upward edge with p on its left adds one, a downward edge with p on its right subtracts
      // one. For the counter-clockwise unit square and p = (0.5, 0.5), only the edge from (1,0) to
      // (1,1) counts, giving 1. Testing one end with <= and the other with > counts a corner level
      // with p once.
      if (a.y <= p.y) {
        if (b.y > p.y && cross > 0) ++w;
      } else if (b.y <= p.y && cross < 0) {
        --w;
      }
    }
  }
  return w;
}

Glyph make_glyph(const std::vector<Contour>& contours) {
  Glyph g;
  g.triangles = tessellate(contours);
  for (const auto& c : contours) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Point a = c[i], b = c[(i + 1) % c.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // Skips edges of practically no length, which would divide by zero in the normal.
      if (len < 1e-9) continue;
      // The right-hand normal points out when the letter lies to the left.
      Point n{dy / len, -dx / len};
      // Probes a point 1e-4 em to the left of the edge's middle. Winding 0 there means the letter
      // lies on the right, so the normal is turned round. The edge from (0,0) to (1,0) starts with
      // normal (0,-1), kept if the letter lies above it. This handles outer contours and holes of
      // either direction.
      const Point left{(a.x + b.x) / 2 - n.x * 1e-4, (a.y + b.y) / 2 - n.y * 1e-4};
      if (winding(contours, left) == 0) n = {-n.x, -n.y};
      g.sides.push_back({a, b, n});
    }
  }
  return g;
}

// ---- Fonts and glyphs ------------------------------------------------------

Gl_Text_Font current_font;

// Owns the cairo pair and frees both when it goes.
struct Face {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  ~Face() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

// A cairo context set to the font at em_units, hinting off.
std::unique_ptr<Face> face_of(const Gl_Text_Font& f) {
  guikit::detail::use_fonts();
  auto face = std::make_unique<Face>();
  // One pixel is enough: nothing is painted, the context only carries the font and the glyph
  // paths.
  face->surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  face->cr = cairo_create(face->surface);
  cairo_font_options_t* fo = cairo_font_options_create();
  // Hinting would fit outlines and advances to the pixel grid of this one size; without it they
  // scale evenly to any size the OpenGL transformation gives.
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(face->cr, fo);
  cairo_font_options_destroy(fo);
  cairo_select_font_face(face->cr, guikit::detail::font_family(f.family), CAIRO_FONT_SLANT_NORMAL,
                         f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(face->cr, em_units);
  // Governs how finely cairo_copy_path_flat splits curves in glyph_of.
  cairo_set_tolerance(face->cr, tolerance);
  return face;
}

using Glyph_Key = std::tuple<int, bool, unsigned long>;

// Depth is not part of the key because emit applies it while drawing, so flat and extruded text
// share outlines. Map references survive later insertions, which lets glyph_of return one.
std::map<Glyph_Key, Glyph>& glyph_cache() {
  static std::map<Glyph_Key, Glyph> cache;
  return cache;
}

const Glyph& glyph_of(Face& face, const Gl_Text_Font& f, unsigned long index) {
  auto& cache = glyph_cache();
  const Glyph_Key key{f.family, f.bold, index};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // The same cairo context serves all glyphs of a text, so the path of the previous glyph must be
  // cleared first.
  cairo_new_path(face.cr);
  cairo_glyph_t g{index, 0, 0};
  cairo_glyph_path(face.cr, &g, 1);
  cairo_path_t* path = cairo_copy_path_flat(face.cr);
  std::vector<Contour> contours;
  // The array mixes headers with points, and header.length counts both: a move or line entry has
  // length 2, with its point at i + 1.
  for (int i = 0; path != nullptr && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    // cairo's y runs downwards and OpenGL's upwards here, hence the minus: a point at y = -128
    // lies 0.5 em above the baseline.
    const auto point = [&](int k) { return Point{path->data[i + k].point.x / em_units, -path->data[i + k].point.y / em_units}; };
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO: contours.push_back({point(1)}); break;
      case CAIRO_PATH_LINE_TO:
        if (contours.empty()) contours.emplace_back();
        contours.back().push_back(point(1));
        break;
      case CAIRO_PATH_CLOSE_PATH:
      case CAIRO_PATH_CURVE_TO: break;  // flat paths hold no curves
    }
  }
  if (path != nullptr) cairo_path_destroy(path);
  // A closed contour repeats its first point: drop the repetition; drop
  // what encloses nothing.
  std::vector<Contour> kept;
  for (auto& c : contours) {
    // The contour A, B, C, A becomes A, B, C. make_glyph closes contours by wrapping the index, so
    // a repeated point would only add an empty edge.
    while (c.size() > 1 && std::abs(c.back().x - c.front().x) < 1e-12 && std::abs(c.back().y - c.front().y) < 1e-12)
      c.pop_back();
    if (c.size() >= 3) kept.push_back(std::move(c));
  }
  // A blank glyph such as a space is cached too, with no triangles or sides; emit then draws
  // nothing for it.
  return cache.emplace(key, make_glyph(kept)).first->second;
}

// The glyphs of a text with their pen positions in em units.
struct Placed {
  unsigned long index;
  double x;
};

// Leaves width at 0 and returns no glyphs when cairo cannot convert the text.
std::vector<Placed> layout(Face& face, const std::string& utf8, double& width) {
  cairo_scaled_font_t* sf = cairo_get_scaled_font(face.cr);
  cairo_glyph_t* glyphs = nullptr;
  int n = 0;
  std::vector<Placed> out;
  width = 0;
  if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &n, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return out;
  for (int i = 0; i < n; ++i) out.push_back({glyphs[i].index, glyphs[i].x / em_units});
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(sf, glyphs, n, &ext);
  // The advance, not the inked extent, so trailing spaces count towards centring and right
  // justification.
  width = ext.x_advance / em_units;
  cairo_glyph_free(glyphs);
  return out;
}

std::string text_for(std::string_view text, const Gl_Text_Font& f) {
  return f.family == 104 ? guikit::symbol_text(text) : guikit::utf8_text(text);
}

bool font_ok(const Gl_Text_Font& f) {
  if (f.family < 101 || f.family > 104) {
    guikit::set_error(guikit::Error_Bad_Argument, "3-D text: unknown font " + std::to_string(f.family));
    return false;
  }
  // Written as a negated range so that a NaN depth, for which every comparison is false, is
  // refused as well.
  if (!(f.depth >= 0 && f.depth <= 10)) {
    guikit::set_error(guikit::Error_Bad_Argument, "3-D text: an extrusion depth of " + std::to_string(f.depth) +
                                                       " em, outside 0 to 10");
    return false;
  }
  return true;
}

void emit(const Glyph& g, double x0, double depth) {
  glBegin(GL_TRIANGLES);
  glNormal3d(0, 0, 1);
  for (const Point& p : g.triangles) glVertex3d(x0 + p.x, p.y, 0);
  if (depth > 0) {
    glNormal3d(0, 0, -1);
    // The back face reuses the front triangles with their vertices in reverse order, so that they
    // run counter-clockwise seen from -z.
    for (std::size_t i = 0; i + 2 < g.triangles.size(); i += 3)
      for (const std::size_t k : {i + 2, i + 1, i}) glVertex3d(x0 + g.triangles[k].x, g.triangles[k].y, -depth);
  }
  glEnd();
  if (depth <= 0 || g.sides.empty()) return;
  glBegin(GL_QUADS);
  for (const auto& s : g.sides) {
    // One normal for all four corners makes each wall a flat facet; a curve appears as a row of
    // narrow ones.
    glNormal3d(s.normal.x, s.normal.y, 0);
    glVertex3d(x0 + s.a.x, s.a.y, 0);
    glVertex3d(x0 + s.a.x, s.a.y, -depth);
    glVertex3d(x0 + s.b.x, s.b.y, -depth);
    glVertex3d(x0 + s.b.x, s.b.y, 0);
  }
  glEnd();
}

}  // namespace

bool set_gl_text_font(std::string_view name, bool bold, double depth) {
  std::string n;
  // Lower-cases through unsigned char because tolower is undefined for negative values. Trailing
  // blanks are cut next, so "Arial  " matches "arial"; leading ones are kept and make the name
  // unknown.
  for (const char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  Gl_Text_Font f;
  if (n == "arial" || n == "helvetica" || n == "dejavu sans" || n == "sans" || n == "sans-serif" ||
      n == "ms sans serif" || n == "verdana" || n == "tahoma")
    f.family = 102;
  else if (n == "courier" || n == "courier new" || n == "dejavu sans mono" || n == "monospace")
    f.family = 101;
  else if (n == "times" || n == "times new roman" || n == "dejavu serif" || n == "serif")
    f.family = 103;
  else if (n == "symbol")
    f.family = 104;
  else {
    guikit::set_error(guikit::Error_Bad_Argument, "3-D text: no font '" + std::string(name) + "'");
    return false;
  }
  f.bold = bold;
  f.depth = depth;
  // The overload checks the depth, and a refusal leaves the font set earlier in force.
  return set_gl_text_font(f);
}

bool set_gl_text_font(const Gl_Text_Font& font) {
  if (!font_ok(font)) return false;
  current_font = font;
  return true;
}

const Gl_Text_Font& gl_text_font() { return current_font; }

// Needs no OpenGL context, since only cairo's metrics are used. A refused font gives 0 with the
// kit's error set.
double gl_text_width(std::string_view text, const Gl_Text_Font& font) {
  if (!font_ok(font)) return 0;
  auto face = face_of(font);
  double width = 0;
  layout(*face, text_for(text, font), width);
  return width;
}

bool draw_gl_text(std::string_view text, guikit::Justify justify) { return draw_gl_text(text, current_font, justify); }

bool draw_gl_text(std::string_view text, const Gl_Text_Font& font, guikit::Justify justify) {
  guikit::Target_Ref target;
  if (!current_gl(target)) {
    guikit::set_error(guikit::Error_OpenGL, "3-D text without a current OpenGL context");
    return false;
  }
  if (!font_ok(font)) return false;
  auto face = face_of(font);
  double width = 0;
  const auto glyphs = layout(*face, text_for(text, font), width);
  // For a text 3 em wide, centring starts it at x = -1.5 and right justification at -3.
  const double shift = justify == guikit::Justify::Centre ? -width / 2 : justify == guikit::Justify::Right ? -width : 0;
  // Building a missing glyph issues no OpenGL calls, as GLU only fills Tess_Output, so this also
  // works while a display list is being compiled.
  for (const auto& g : glyphs) emit(glyph_of(*face, font, g.index), shift + g.x, font.depth);
  return true;
}

}  // namespace guikit_gl
