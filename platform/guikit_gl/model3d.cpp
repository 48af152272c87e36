// Building the current 3-D model.
#include "platform/guikit_gl/model3d.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_gl/model_state.h"

namespace qv::guikit_gl {

using detail::model_state;
using detail::Model_State;

namespace {

// Builds the one current 3-D model, which lives in model_state(). The building calls check
// arguments and capacities first and append afterwards, reporting a refusal through refuse().
// Vertices pass through the current transformation as they are stored, while a text keeps a copy
// of the matrix; facets refer to vertices by number, so their vertices have to be added first.
// Calls that alter the model's contents raise the version counter through changed(), by which the
// renderer knows that its derived geometry is stale.
constexpr int max_capacity = 10'000'000;

bool refuse(const std::string& why) {
  guikit::set_error(guikit::Error_Bad_Argument, "3-D model: " + why);
  return false;
}

Matrix4 identity() {
  Matrix4 m{};
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

// a x b, both column by column.
Matrix4 product(const Matrix4& a, const Matrix4& b) {
  Matrix4 c{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
      c[col * 4 + row] = s;
    }
  return c;
}

// Sums in double and narrows to float only at the end. The bottom row of m is ignored: rotations,
// scales and translations leave it at 0 0 0 1, so no division by w is needed.
void apply(const Matrix4& m, double x, double y, double z, float& ox, float& oy, float& oz) {
  ox = static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]);
  oy = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
  oz = static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]);
}

bool material_ok(int material) {
  return material >= 1 && material <= Max_Model_Material ? true
                                                          : refuse("material " + std::to_string(material) +
                                                                   " outside 1 to " + std::to_string(Max_Model_Material));
}

// Has to pass before anything is appended, so that a refusal leaves the model as it was. Filling
// up exactly is allowed: with capacity 8 and 5 held, 3 more pass and 4 are refused.
bool room_for_vertices(std::size_t n) {
  const Model3D& m = model_state().model;
  if (m.x.size() + n > static_cast<std::size_t>(m.max_vertices))
    return refuse(std::to_string(n) + " more vertices exceed the capacity of " + std::to_string(m.max_vertices));
  return true;
}

bool room_for_facets(std::size_t n) {
  const Model3D& m = model_state().model;
  if (m.facets.size() + n > static_cast<std::size_t>(m.max_facets))
    return refuse(std::to_string(n) + " more facets exceed the capacity of " + std::to_string(m.max_facets));
  return true;
}

}  // namespace

// Outlines compare number by number: 1 2 3 and 2 3 1 differ here although they bound the same
// triangle.
bool operator==(const Model_Facet& a, const Model_Facet& b) {
  return a.material == b.material && a.vertices == b.vertices;
}

bool operator==(const Model_Text& a, const Model_Text& b) {
  return a.text == b.text && a.font == b.font && a.justify == b.justify && a.scale == b.scale &&
         a.material == b.material && a.matrix == b.matrix;
}

bool operator==(const Model3D& a, const Model3D& b) {
  return a.max_vertices == b.max_vertices && a.max_facets == b.max_facets && a.max_texts == b.max_texts &&
         a.x == b.x && a.y == b.y && a.z == b.z && a.facets == b.facets && a.texts == b.texts &&
         a.materials == b.materials;
}

namespace detail {

Model_State& model_state() {
  static Model_State s;
  return s;
}

// To be called after a change to vertices, facets or material colours; otherwise geometry() in the
// renderer goes on returning what it derived from the earlier contents.
void changed() { ++model_state().version; }

// The static initialiser runs once, so the reset hook is registered a single time however many
// models are started.
void keep_until_reset() {
  static const bool hooked = [] {
    guikit::detail::on_reset([] {
      // Read before the assignment below overwrites it. Counting on from the old number, say 7 to
      // 8, keeps a cached geometry marked 7 from matching the fresh state.
      const std::uint64_t version = model_state().version;
      model_state() = Model_State{};
      model_state().version = version + 1;  // what was derived from the old model goes
    });
    return true;
  }();
  (void)hooked;
}

}  // namespace detail

bool model_start(int max_vertices, int max_facets, int max_texts) {
  detail::keep_until_reset();
  // All three are checked before the old model is dropped, so a refused start keeps it.
  for (const int c : {max_vertices, max_facets, max_texts})
    if (c < 0 || c > max_capacity)
      return refuse("a capacity of " + std::to_string(c) + ", outside 0 to " + std::to_string(max_capacity));
  Model_State& s = model_state();
  s.model = Model3D{};
  s.model.max_vertices = max_vertices;
  s.model.max_facets = max_facets;
  s.model.max_texts = max_texts;
  s.transform = identity();
  s.material = 1;
  s.font = 102;
  s.justify = guikit::Justify::Left;
  detail::changed();
  return true;
}

bool model_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  if (x.size() != y.size() || x.size() != z.size())
    return refuse("vertex arrays of " + std::to_string(x.size()) + ", " + std::to_string(y.size()) + " and " +
                  std::to_string(z.size()) + " values");
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i]))
      return refuse("vertex " + std::to_string(i + 1) + " of the arrays is not finite");
  if (!room_for_vertices(x.size())) return false;
  Model_State& s = model_state();
  // A trial pass: a finite vertex may still leave the range of float once transformed, as 1e30
  // scaled by 1e10 does. Nothing is stored until all have passed, so a bad last vertex does not
  // leave the earlier ones in the model.
  for (std::size_t i = 0; i < x.size(); ++i) {
    float a, b, c;
    apply(s.transform, x[i], y[i], z[i], a, b, c);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
      return refuse("vertex " + std::to_string(i + 1) + " is not finite once transformed");
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    float a, b, c;
    apply(s.transform, x[i], y[i], z[i], a, b, c);
    s.model.x.push_back(a);
    s.model.y.push_back(b);
    s.model.z.push_back(c);
  }
  detail::changed();
  return true;
}

bool model_facet(std::span<const int> vertices, int material) {
  if (!material_ok(material)) return false;
  std::vector<int> v(vertices.begin(), vertices.end());
  // {1, 2, 3, 1} becomes {1, 2, 3}, while {1, 2, 1} shrinks to two vertices and is refused below.
  // The size test keeps back() and front() off an empty list.
  if (v.size() > 1 && v.back() == v.front()) v.pop_back();
  if (v.size() < 3) return refuse("a facet of " + std::to_string(v.size()) + " vertices");
  Model_State& s = model_state();
  for (const int n : v)
    if (n < 1 || n > s.model.vertex_count())
      return refuse("a facet names vertex " + std::to_string(n) + " of " + std::to_string(s.model.vertex_count()));
  if (!room_for_facets(1)) return false;
  s.model.facets.push_back({material, std::move(v)});
  detail::changed();
  return true;
}

bool model_material(int material, int colour) {
  if (!material_ok(material)) return false;
  if (colour < 0 || colour > 0xFFFFFF) return refuse("colour " + std::to_string(colour) + " outside 0 to 16777215");
  model_state().model.materials[static_cast<std::size_t>(material)] = colour;
  detail::changed();
  return true;
}

bool model_select_material(int material) {
  if (!material_ok(material)) return false;
  // No changed() here: this affects what is added later, not the model as it stands.
  model_state().material = material;
  return true;
}

bool model_revolve(std::span<const float> radius, std::span<const float> position, int round) {
  if (radius.size() != position.size()) return refuse("a profile of unequal radius and position arrays");
  if (radius.size() < 2) return refuse("a profile of fewer than 2 points");
  if (round < 3 || round > 360) return refuse("a solid of " + std::to_string(round) + " facets round, outside 3 to 360");
  // Written as !(r >= 0) because a comparison with NaN is false, so NaN is refused along with
  // negative radii. Zero is allowed and puts the whole ring at one point, still as `round`
  // separate vertices.
  for (std::size_t i = 0; i < radius.size(); ++i)
    if (!(radius[i] >= 0) || !std::isfinite(radius[i]) || !std::isfinite(position[i]))
      return refuse("profile point " + std::to_string(i + 1) + " has no radius of 0 or more or no finite position");
  const std::size_t rings = radius.size(), n = static_cast<std::size_t>(round);
  // With 3 profile points and 8 facets round this asks for 24 vertices and 16 facets. Both are
  // checked before the first ring is stored.
  if (!room_for_vertices(rings * n) || !room_for_facets((rings - 1) * n)) return false;
  Model_State& s = model_state();
  const int first = s.model.vertex_count() + 1;
  for (std::size_t i = 0; i < rings; ++i)
    for (std::size_t k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
      float px, py, pz;
      apply(s.transform, radius[i] * std::cos(a), position[i], -radius[i] * std::sin(a), px, py, pz);
      s.model.x.push_back(px);
      s.model.y.push_back(py);
      s.model.z.push_back(pz);
    }
  for (std::size_t i = 0; i + 1 < rings; ++i)
    for (std::size_t k = 0; k < n; ++k) {
      // The modulo closes the ring. With first = 1 and round = 4, i = 0 and k = 3 give a = 4 and b
      // = 1, hence the facet {4, 1, 5, 8}.
      const int a = first + static_cast<int>(i * n + k), b = first + static_cast<int>(i * n + (k + 1) % n);
      s.model.facets.push_back({s.material, {a, b, b + round, a + round}});
    }
  detail::changed();
  return true;
}

bool model_text_style(int font, guikit::Justify justify) {
  if (font < 101 || font > 104) return refuse("font " + std::to_string(font) + " outside 101 to 104");
  model_state().font = font;
  model_state().justify = justify;
  return true;
}

bool model_text(std::string_view text, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return refuse("a text scale of " + std::to_string(scale));
  if (text.find_first_of("\r\n") != std::string_view::npos) return refuse("a text of more than one line");
  Model_State& s = model_state();
  if (s.model.texts.size() + 1 > static_cast<std::size_t>(s.model.max_texts))
    return refuse("one more text exceeds the capacity of " + std::to_string(s.model.max_texts));
  Model_Text t;
  t.text = std::string(text);
  t.font = s.font;
  t.justify = s.justify;
  t.scale = scale;
  t.material = s.material;
  // A copy, like the font, justification and material above: later changes to the current settings
  // do not reach texts already added.
  t.matrix = s.transform;
  s.model.texts.push_back(std::move(t));
  detail::changed();
  return true;
}

void model_reset_transform() { model_state().transform = identity(); }

bool model_rotate(int axis, double degrees) {
  if (axis < 1 || axis > 3) return refuse("rotation about axis " + std::to_string(axis) + ", not 1, 2 or 3");
  if (!std::isfinite(degrees)) return refuse("a rotation angle that is not finite");
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
  Matrix4 r = identity();
  const int i = axis % 3, j = (axis + 1) % 3;  // the plane turned: y-z for x, z-x for y, x-y for z
  // For axis 3 and 90 degrees, i = 0 and j = 1: r[1] = 1 and r[4] = -1, which takes (1, 0, 0) to
  // (0, 1, 0).
  r[i * 4 + i] = c;
  r[j * 4 + j] = c;
  r[i * 4 + j] = sn;   // column i, row j
  r[j * 4 + i] = -sn;  // column j, row i
  // After model_translate(5, 0, 0), a turn of 90 degrees about z takes (1, 0, 0) to (0, 1, 0)
  // first and then to (5, 1, 0).
  model_state().transform = product(model_state().transform, r);
  return true;
}

bool model_scale(double sx, double sy, double sz) {
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) return refuse("a scale that is not finite");
  Matrix4 m = identity();
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
  model_state().transform = product(model_state().transform, m);
  return true;
}

bool model_translate(double dx, double dy, double dz) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz))
    return refuse("a translation that is not finite");
  Matrix4 m = identity();
  m[12] = dx;
  m[13] = dy;
  m[14] = dz;
  model_state().transform = product(model_state().transform, m);
  return true;
}

const Matrix4& model_transform() { return model_state().transform; }

int model_info(int item) {
  const Model3D& m = model_state().model;
  switch (item) {
    case 1: return m.vertex_count();
    case 2: return m.facet_count();
    case 3: return m.max_vertices;
    case 4: return m.max_facets;
    case 5: return static_cast<int>(m.texts.size());
    case 6: return m.max_texts;
    default: return -1;
  }
}

const Model3D& current_model() { return model_state().model; }

// The capacities stored in `model` come with it and bound later building calls. The new version
// makes the renderer derive its geometry again.
bool set_current_model(Model3D model) {
  detail::keep_until_reset();
  Model_State& s = model_state();
  s.model = std::move(model);
  s.transform = identity();
  s.material = 1;
  detail::changed();
  return true;
}

}  // namespace guikit_gl
