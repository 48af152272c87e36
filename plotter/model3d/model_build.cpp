#include "plotter/model3d/model_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/runtime/edit_format.h"
#include "plotter/model3d/model_state.h"
#include "plotter/pattern_operations/smoothing.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::model3d {

namespace gl = guikit_gl;
namespace ps = plot_state;

namespace {

constexpr int Rod_Round = 8;  // facets round an axis rod
constexpr int Rod_Points = 20;
constexpr int Rod_Vertices = Rod_Points * Rod_Round, Rod_Facets = (Rod_Points - 1) * Rod_Round;

// The 20 (radius, axial position) points of a rod of length a: radius 0.005
// with rings of radius 0.025 and width 0.005 at -a/2, -a/4, 0, a/4, a/2.
void rod_profile(double a, std::vector<float>& radius, std::vector<float>& position) {
  radius = {0, .025f, .025f, .005f, .005f, .025f, .025f, .005f, .005f, .025f,
            .025f, .005f, .005f, .025f, .025f, .005f, .005f, .025f, .025f, 0};
  const double p[] = {-a / 2,        -a / 2,        -a / 2 + .005, -a / 2 + .005, -a / 4,
                      -a / 4,        -a / 4 + .005, -a / 4 + .005, -.0025,        -.0025,
                      .0025,         .0025,         a / 4,         a / 4,         a / 4 - .005,
                      a / 4 - .005,  a / 2,         a / 2,         a / 2 - .005,  a / 2 - .005};
  position.assign(std::begin(p), std::end(p));
}

// A text lying flat (turned -90 degrees about x, and -90 about z as well
// when it runs along z), scaled, with its origin at the point (ax, ay, az)
// of the model. The translation is given in the turned and scaled frame:
// the inverse turn of the point, divided by the scales.
bool flat_text(const std::string& text, guikit::Justify justify, double sx, double sy, double sz, double ax, double ay,
               double az, bool along_z = false) {
  gl::model_reset_transform();
  bool ok = gl::model_rotate(1, -90);
  if (along_z) ok = ok && gl::model_rotate(3, -90);
  ok = ok && gl::model_scale(sx, sy, sz);
  // Turned +90 about x, (x, y, z) goes to (x, -z, y); then +90 about z,
  // (x, y) goes to (-y, x).
  double tx = ax, ty = -az, tz = ay;
  if (along_z) {
    const double t = tx;
    tx = -ty;
    ty = t;
  }
  return ok && gl::model_translate(tx / sx, ty / sy, tz / sz) && gl::model_text_style(102, justify) &&
         gl::model_text(text);
}

}  // namespace

std::string Model_Grid_Error(const ps::Pattern_Grid_Type& g) {
  if (g.nx < 2 || g.ny < 2)
    return "The pattern grid of " + std::to_string(g.nx) + " x " + std::to_string(g.ny) +
           " values is too small for a 3-D model";
  const auto n = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
  if (g.grid_z.size() != n || g.grid_x.size() != static_cast<std::size_t>(g.nx) ||
      g.grid_y.size() != static_cast<std::size_t>(g.ny))
    return "The pattern grid's arrays do not match its " + std::to_string(g.nx) + " x " + std::to_string(g.ny) +
           " values";
  // 9N facets within the kit's largest model of 10,000,000.
  if (n > 1'111'111) return "The pattern grid of " + std::to_string(n) + " values is too large for a 3-D model";
  return {};
}

Model_Vertices_Type Model_Vertices(const ps::Pattern_Grid_Type& g, float scale_x, float scale_y, float scale_z) {
  Model_Vertices_Type m;
  m.G = 3.0 * scale_x;
  m.H = 2.0 * scale_z;
  m.h = 2.5 * scale_y;
  m.b = m.h / 3;
  const int nx = g.nx, np = g.ny;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(np);
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const float v : g.grid_z)
    if (std::isfinite(v)) lo = std::min(lo, static_cast<double>(v)), hi = std::max(hi, static_cast<double>(v));
  if (!(lo <= hi)) lo = hi = 0;  // no finite value at all
  m.v_min = lo;
  m.v_max = hi;
  // Equal values within single precision: no scale to divide by.
  m.flat = hi - lo <= 1e-6 * std::abs(hi);
  const double scale = m.flat ? 0 : m.h / (hi - lo);
  m.x.resize(n);
  m.y.resize(n);
  m.z.resize(n);
  for (int j = 0; j < np; ++j) {
    const float z = static_cast<float>(-m.H / 2 + j * m.H / (np - 1));
    for (int i = 0; i < nx; ++i) {
      const std::size_t k = static_cast<std::size_t>(j) * nx + i;
      const float v = g.grid_z[k];
      m.x[k] = static_cast<float>(-m.G / 2 + i * m.G / (nx - 1));
      m.z[k] = z;
      m.y[k] = static_cast<float>((std::isfinite(v) ? (v - lo) * scale : 0) - m.b);
    }
  }
  return m;
}

int Clean_Model_Grid(ps::Pattern_Grid_Type& g) {
  float lo = std::numeric_limits<float>::infinity();
  int bad = 0;
  for (const float v : g.grid_z)
    if (std::isfinite(v)) lo = std::min(lo, v);
    else ++bad;
  if (!std::isfinite(lo)) lo = 0;
  for (float& v : g.grid_z)
    if (!std::isfinite(v)) v = lo;
  return bad;
}

void Smooth_Model_Grid() {
  auto& g = ps::Pattern_Grid;
  if (Model_Grid_Error(g).size() != 0) return;
  float* z = g.grid_z.data();
  for (int j = 0; j < g.ny; ++j) pattern_operations::Smooth_SG5(lib::Vector_View<float>(z + j * g.nx, g.nx, 1));
  for (int i = 0; i < g.nx; ++i) pattern_operations::Smooth_SG5(lib::Vector_View<float>(z + i, g.ny, g.nx));
}

std::string Model_Label(float value) {
  const std::string t = runtime::Format_Text("(f20.1)", {value});
  const std::size_t a = t.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

bool Build_Model3D() {
  const auto& g = ps::Pattern_Grid;
  const auto& s = Model3D_State;
  if (const std::string why = Model_Grid_Error(g); !why.empty()) {
    messages::Show_Error(why);
    return false;
  }
  const Model_Vertices_Type m = Model_Vertices(g, s.Scale_X, s.Scale_Y, s.Scale_Z);
  const int n = g.nx * g.ny, nx = g.nx, np = g.ny;
  const double G = m.G, H = m.H, b = m.b;
  // 3N vertices and 9N facets, but never less than the rods need beside
  // the surface: 3N alone leaves no room for them below 160 grid values
  // (a series of four profiles of 40 points).
  const int max_vertices = std::max(3 * n, n + 2 * Rod_Vertices);
  const int max_facets = std::max(9 * n, (nx - 1) * (np - 1) + 2 * Rod_Facets);
  bool ok = gl::model_start(max_vertices, max_facets, 30) && gl::model_vertices(m.x, m.y, m.z);
  guikit::set_colour(s.Edge_Colour);
  ok = ok && gl::model_select_material(1);
  for (int j = 1; j < np && ok; ++j)
    for (int i = 1; i < nx && ok; ++i) {
      const int k = (j - 1) * nx + i;
      const int facet[] = {k, k + 1, k + nx + 1, k + nx, k};
      ok = gl::model_facet(facet, 1);
    }
  std::vector<float> radius, position;
  // The X axis along x at height -b, just in front of the surface.
  gl::model_reset_transform();
  rod_profile(G, radius, position);
  ok = ok && gl::model_select_material(6) && gl::model_rotate(3, -90) && gl::model_translate(b, 0, 0.55 * H) &&
       gl::model_revolve(radius, position, Rod_Round);
  const float x1 = g.grid_x.front(), xn = g.grid_x.back();
  for (int t = 0; t < 5 && ok; ++t)
    ok = flat_text(Model_Label(x1 + 0.25f * static_cast<float>(t) * (xn - x1)), guikit::Justify::Centre, 0.05, 0.12,
                   0.08, -G / 2 + t * G / 4, -b, 0.625 * H);
  ok = ok && flat_text(std::string(g.grid_x_legend.trimmed()), guikit::Justify::Centre, 0.08, 0.15, 0.10, 0, -b,
                       0.7 * H);
  // The pattern axis along z at x = -0.55 G.
  gl::model_reset_transform();
  rod_profile(H, radius, position);
  ok = ok && gl::model_select_material(6) && gl::model_rotate(1, 90) && gl::model_translate(-0.55 * G, 0, b) &&
       gl::model_revolve(radius, position, Rod_Round);
  // p(NP), p(3 NP / 4), p(NP / 2), p(NP / 4), p(1), from the front back.
  const int at[] = {np, 3 * np / 4, np / 2, np / 4, 1};
  const bool few = ps::nperfiles < 5;
  for (int t = 0; t < 5 && ok; ++t) {
    const bool shown = !few || t == 0 || t == 4;
    const std::string text = shown ? Model_Label(g.grid_y[static_cast<std::size_t>(std::max(1, at[t]) - 1)]) : "";
    ok = flat_text(text, guikit::Justify::Right, 0.05, 0.12, 0.08, -0.56 * G, -b, H / 2 - t * H / 4);
  }
  ok = ok && flat_text(std::string(g.grid_y_legend.trimmed()), guikit::Justify::Centre, 0.08, 0.15, 0.10, -0.7 * G,
                       -b, 0, true);
  const int colours[] = {s.Material_Colour, 30 + 256 * 212 + 65536 * 192, 192, 256 * 192, 65536 * 192, 0};
  for (int k = 1; k <= 6 && ok; ++k) ok = gl::model_material(k, colours[k - 1]);
  if (!ok) messages::Show_Error("The 3-D model could not be built: " + guikit::error_message());
  return ok;
}

}  // namespace qv::model3d
