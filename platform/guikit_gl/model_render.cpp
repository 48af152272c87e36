// The light, the view point and the six render methods of the 3-D model.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/gl_text.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/guikit_gl/model_state.h"

namespace qv::guikit_gl {

using detail::model_state;

namespace {

// Vertical field of view of the perspective, degrees.
constexpr double field_of_view = 15;
// Lamp and surface: the same terms for the fixed-function methods and the
// per-fragment (Phong) one, so that Gouraud and Phong differ only in where
// the light is evaluated.
constexpr float lamp_ambient[] = {0.2f, 0.2f, 0.2f, 1};
// Scene and lamp ambient each give 0.2 of the surface colour, and this adds up to 0.8. A face
// turned away from the lamp shows 0.4 of its colour; one facing it reaches 1.2, which is clamped
// at full intensity.
constexpr float lamp_diffuse[] = {0.8f, 0.8f, 0.8f, 1};
constexpr float lamp_specular[] = {0.3f, 0.3f, 0.3f, 1};
constexpr float surface_specular[] = {1, 1, 1, 1};
// The fixed-function pipeline accepts exponents from 0 to 128; a higher one gives a smaller
// highlight.
constexpr float shininess = 32;
// A material given no colour.
constexpr int unset_material_colour = 0xA0A0A0;

bool fail(const std::string& why) {
  guikit::set_error(guikit::Error_OpenGL, why);
  return false;
}

// Red sits in the low byte: 33023 = 255 + 256 * 128 gives 1, about 0.5 and 0.
void rgb(int packed, float out[3]) {
  out[0] = static_cast<float>(packed & 0xFF) / 255.0f;
  out[1] = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
}

// The test is for a negative entry, since 0 is a colour of its own, black.
int colour_of(const Model3D& m, int material) {
  const int c = m.materials[static_cast<std::size_t>(material)];
  return c < 0 ? unset_material_colour : c;
}

// What rendering needs of the model, made again when it changes: every facet
// as a fan of triangles with the facet's normal (Newell's, of unit length;
// zero for a facet without area), the normal of each vertex (the sum of its
// facets' area-weighted normals, unit length), and the edges of the facets'
// outlines, each once.
struct Geometry {
  // A value the counter does not reach in practice, so the first call of geometry() finds a
  // mismatch and builds.
  std::uint64_t version = ~std::uint64_t{0};
  // This array and the next three run in step, corner by corner. Vertices shared by facets are
  // repeated, because each facet brings its own normal and colour.
  std::vector<float> positions;       // 3 a triangle corner
  std::vector<float> facet_normals;   // 3 a triangle corner
  std::vector<float> vertex_normals;  // 3 a triangle corner
  std::vector<float> colours;         // 3 a triangle corner
  std::vector<float> edges;           // 3 an end, 2 ends an edge
};

// Derives the drawing arrays from the current model and caches them until the version changes.
// Moving the light or the view point leaves the version alone and costs no rebuild. The reference
// returned is to one static object, which a call after a change refills.
Geometry& geometry() {
  static Geometry g;
  const Model3D& m = model_state().model;
  if (g.version == model_state().version) return g;
  g = Geometry{};
  g.version = model_state().version;
  const auto at = [&](int v, int k) -> double {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    return k == 0 ? m.x[i] : k == 1 ? m.y[i] : m.z[i];
  };
  // Three entries a vertex, used twice: first as the running sum of facet normals, then in place
  // as the unit normal.
  std::vector<double> area_normals(m.x.size() * 3, 0.0);
  std::vector<std::array<double, 3>> normals;
  normals.reserve(m.facets.size());
  for (const auto& f : m.facets) {
    double n[3] = {0, 0, 0};
    const std::size_t k = f.vertices.size();
    for (std::size_t i = 0; i < k; ++i) {
      const int a = f.vertices[i], b = f.vertices[(i + 1) % k];
      // The vector summed here is twice the facet's area long. The unit square (0,0,0), (1,0,0),
      // (1,1,0), (0,1,0) gives (0, 0, 2): only its third edge adds to n[2], with (1 - 0) * (1 +
      // 1).
      n[0] += (at(a, 1) - at(b, 1)) * (at(a, 2) + at(b, 2));
      n[1] += (at(a, 2) - at(b, 2)) * (at(a, 0) + at(b, 0));
      n[2] += (at(a, 0) - at(b, 0)) * (at(a, 1) + at(b, 1));
    }
    // Added before the division by the length, so that large facets weigh more in a vertex's
    // normal than small ones.
    for (const int v : f.vertices)
      for (int c = 0; c < 3; ++c) area_normals[static_cast<std::size_t>(v - 1) * 3 + c] += n[c];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    normals.push_back(len > 0 ? std::array<double, 3>{n[0] / len, n[1] / len, n[2] / len}
                              : std::array<double, 3>{0, 0, 0});
  }
  for (std::size_t v = 0; v < m.x.size(); ++v) {
    double* n = &area_normals[v * 3];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex that no facet uses keeps a zero normal instead of being divided by zero.
    if (len > 0)
      for (int c = 0; c < 3; ++c) n[c] /= len;
  }
  std::set<std::pair<int, int>> seen;
  for (std::size_t fi = 0; fi < m.facets.size(); ++fi) {
    const auto& f = m.facets[fi];
    float col[3];
    rgb(colour_of(m, f.material), col);
    const auto corner = [&](int v) {
      for (int c = 0; c < 3; ++c) {
        g.positions.push_back(static_cast<float>(at(v, c)));
        g.facet_normals.push_back(static_cast<float>(normals[fi][static_cast<std::size_t>(c)]));
        g.vertex_normals.push_back(static_cast<float>(area_normals[static_cast<std::size_t>(v - 1) * 3 + c]));
        g.colours.push_back(col[c]);
      }
    };
    // A facet of k vertices gives k - 2 triangles around its first one: {1, 2, 6, 5} becomes 1 2 6
    // and 1 6 5.
    for (std::size_t i = 1; i + 1 < f.vertices.size(); ++i) {
      corner(f.vertices[0]);
      corner(f.vertices[i]);
      corner(f.vertices[i + 1]);
    }
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
      int a = f.vertices[i], b = f.vertices[(i + 1) % f.vertices.size()];
      if (a == b) continue;
      // Ordering the pair gives one key to an edge that one facet walks from 3 to 4 and its
      // neighbour from 4 to 3. Keys are vertex numbers, so vertices at the same place with
      // different numbers keep separate edges.
      if (a > b) std::swap(a, b);
      if (!seen.insert({a, b}).second) continue;
      for (const int v : {a, b})
        for (int c = 0; c < 3; ++c) g.edges.push_back(static_cast<float>(at(v, c)));
    }
  }
  return g;
}

const char* vertex_shader = R"(#version 120
varying vec3 normal;
varying vec3 place;
varying vec4 colour;
void main() {
  place = vec3(gl_ModelViewMatrix * gl_Vertex);
  normal = gl_NormalMatrix * gl_Normal;
  colour = gl_Color;
  gl_Position = ftransform();
}
)";

// The fixed-function model with colour material and a two-sided light,
// evaluated for every fragment.
const char* fragment_shader = R"(#version 120
varying vec3 normal;
varying vec3 place;
varying vec4 colour;
void main() {
  vec3 n = normalize(normal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = normalize(gl_LightSource[0].position.xyz - place);
  vec3 h = normalize(l + normalize(-place));
  float d = max(dot(n, l), 0.0);
  float s = d > 0.0 ? pow(max(dot(n, h), 0.0), gl_FrontMaterial.shininess) : 0.0;
  vec3 c = colour.rgb * (gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb)
         + colour.rgb * gl_LightSource[0].diffuse.rgb * d
         + gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb * s;
  gl_FragColor = vec4(c, colour.a);
}
)";

// The per-fragment program, compiled once for all contexts (they share it).
GLuint phong_program(std::string& why) {
  static GLuint program = 0;
  // The name is tested as well, since a program can vanish with the contexts that held it; it is
  // then built again. Like the calls below, this needs a current context.
  if (program != 0 && glIsProgram(program)) return program;
  const auto compile = [&](GLenum kind, const char* text) -> GLuint {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[512] = {};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      why = std::string("the Phong shader does not compile: ") + log;
      glDeleteShader(s);
      return 0;
    }
    return s;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex_shader);
  if (vs == 0) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_shader);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; it goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "the Phong shader does not link";
    glDeleteProgram(p);
    return 0;
  }
  // Stored only after a successful link, so a failure is tried afresh at the next call.
  program = p;
  return p;
}

// Draws straight from the vectors of g, which must not change until glDrawArrays returns.
// `normals` is null where lighting is off; without `colours` the current colour applies to all
// triangles.
void draw_triangles(const Geometry& g, const std::vector<float>* normals, bool colours) {
  if (g.positions.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g.positions.data());
  if (normals != nullptr) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals->data());
  }
  if (colours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, g.colours.data());
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.positions.size() / 3));
  // glPushAttrib does not save these client-side switches, so they are turned off here. Disabling
  // one that was not enabled does nothing.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

void draw_edges(const Geometry& g) {
  if (g.edges.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g.edges.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(g.edges.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Expects the modelview matrix mode with the view loaded, as model_render leaves it.
void draw_texts(const Model3D& m) {
  for (const auto& t : m.texts) {
    float col[3];
    rgb(colour_of(m, t.material), col);
    // Needed for each text, the first included: drawing with a colour array leaves the current
    // colour undefined.
    glColor3fv(col);
    glPushMatrix();
    // The call given last acts first: the outline is scaled, then placed by the text's own matrix,
    // then by the view. Matrix4 is laid out column by column, as glMultMatrixd reads it.
    glMultMatrixd(t.matrix.data());
    glScaled(t.scale, t.scale, t.scale);
    Gl_Text_Font f;
    f.family = t.font;
    draw_gl_text(t.text, f, t.justify);
    glPopMatrix();
  }
}

}  // namespace

bool model_light(double x, double y, double z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    guikit::set_error(guikit::Error_Bad_Argument, "3-D model: a light position that is not finite");
    return false;
  }
  auto& s = model_state();
  s.light[0] = x;
  s.light[1] = y;
  s.light[2] = z;
  return true;
}

bool model_view(double eye_x, double eye_y, double eye_z, double centre_x, double centre_y, double centre_z) {
  const double v[] = {eye_x, eye_y, eye_z, centre_x, centre_y, centre_z};
  for (const double x : v)
    if (!std::isfinite(x)) {
      guikit::set_error(guikit::Error_Bad_Argument, "3-D model: a view point that is not finite");
      return false;
    }
  // With no direction to look in, gluLookAt could not form its axes.
  if (eye_x == centre_x && eye_y == centre_y && eye_z == centre_z) {
    guikit::set_error(guikit::Error_Bad_Argument, "3-D model: the view point is the point it looks at");
    return false;
  }
  auto& s = model_state();
  // Reached only when all six values have passed, so a refused call keeps the former view.
  for (int i = 0; i < 3; ++i) {
    s.eye[i] = v[i];
    s.centre[i] = v[3 + i];
  }
  return true;
}

bool render_method_from_code(int code, Render_Method& method) {
  if (code < 0 || code > 5) return false;
  // The cast relies on the enumerators running from 0 to 5 without a gap.
  method = static_cast<Render_Method>(code);
  return true;
}

bool model_render(Render_Method method) {
  guikit::Target_Ref target;
  if (!current_gl(target)) return fail("the 3-D model is rendered without a current OpenGL context");
  int w = 0, h = 0;
  if (!gl_size(w, h)) return false;
  const auto& s = model_state();
  const Model3D& m = s.model;
  const Geometry& g = geometry();
  std::string why;
  // Built before any state is pushed, so that a failure returns with the OpenGL stacks balanced.
  const GLuint phong = method == Render_Method::Lit_Phong ? phong_program(why) : 0;
  if (method == Render_Method::Lit_Phong && phong == 0) return fail("3-D model: " + why);

  // The attribute stack does not hold the matrices, hence the separate pushes of projection and
  // modelview below. All three are popped at the end.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Near and far planes around everything the model holds.
  double radius = 0;
  for (std::size_t i = 0; i < m.x.size(); ++i)
    radius = std::max(radius, std::sqrt(static_cast<double>(m.x[i]) * m.x[i] + static_cast<double>(m.y[i]) * m.y[i] +
                                        static_cast<double>(m.z[i]) * m.z[i]));
  const double dx = s.eye[0] - s.centre[0], dy = s.eye[1] - s.centre[1], dz = s.eye[2] - s.centre[2];
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double centre_r = std::sqrt(s.centre[0] * s.centre[0] + s.centre[1] * s.centre[1] + s.centre[2] * s.centre[2]);
  // A vertex is at most `radius` from the origin, so at most radius + centre_r from the centre;
  // the 1 keeps the planes apart when both are 0. With the eye at (0, 0, 20), the centre at the
  // origin and radius 3, reach is 4 and the planes lie at 16 and 24.
  const double reach = radius + centre_r + 1;
  // With the eye within `reach` of the centre, distance - reach is zero or negative, which a
  // perspective does not allow; the near plane then stays at a thousandth of the distance.
  gluPerspective(field_of_view, static_cast<double>(w) / h, std::max(distance - reach, distance * 1e-3),
                 distance + reach);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // +y is up, unless the view runs (nearly) along y.
  const bool along_y = std::abs(dy) > 0.9999 * distance;
  // An up vector parallel to the view would leave no sideways axis. The factor 0.9999 switches to
  // +z within about 0.8 degrees of the y axis.
  gluLookAt(s.eye[0], s.eye[1], s.eye[2], s.centre[0], s.centre[1], s.centre[2], 0, along_y ? 0 : 1, along_y ? 1 : 0);

  glViewport(0, 0, w, h);
  const auto& draw = guikit::detail::kit().draw;
  float back[3], edge[3];
  rgb(static_cast<int>(draw.background), back);
  rgb(static_cast<int>(draw.colour), edge);
  glClearColor(back[0], back[1], back[2], 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  // Facets may be seen from either side, as in an open solid of revolution, so none are dropped
  // for their winding.
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLineWidth(1);

  const float light[] = {static_cast<float>(s.light[0]), static_cast<float>(s.light[1]), static_cast<float>(s.light[2]), 1};
  glLightfv(GL_LIGHT0, GL_POSITION, light);  // in model coordinates: set after the view
  glLightfv(GL_LIGHT0, GL_AMBIENT, lamp_ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lamp_diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, lamp_specular);
  const float model_ambient[] = {0.2f, 0.2f, 0.2f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  // A facet seen from behind is lit with its normal reversed; the fragment shader does the same
  // through gl_FrontFacing.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  // Takes the highlight from the real direction to the eye, which is the shader's
  // normalize(-place).
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, surface_specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
  // Selected before GL_COLOR_MATERIAL is enabled below. From then on the colour array drives
  // ambient and diffuse, while specular stays as set above.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  // A text's matrix and scale change the length of its normals, and lighting needs them at unit
  // length.
  glEnable(GL_NORMALIZE);

  const bool lit = method == Render_Method::Lit_Flat || method == Render_Method::Lit_Gouraud ||
                   method == Render_Method::Lit_Phong;
  if (method == Render_Method::Wireframe) glDisable(GL_DEPTH_TEST);
  else glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  switch (method) {
    case Render_Method::Wireframe:
      glDisable(GL_LIGHTING);
      glColor3fv(edge);
      draw_edges(g);
      break;
    case Render_Method::Hidden_Lines:
      // The facets fill the depth buffer in the background colour, pushed
      // back a little, and hide the edges behind them.
      glDisable(GL_LIGHTING);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Edges lie in the planes of their own facets. Moving the facets back by a small,
      // slope-dependent amount lets those edges pass the depth test instead of breaking up.
      glPolygonOffset(1, 1);
      glColor3fv(back);
      draw_triangles(g, nullptr, false);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glColor3fv(edge);
      draw_edges(g);
      break;
    case Render_Method::Solid_Unlit:
      glDisable(GL_LIGHTING);
      glShadeModel(GL_FLAT);
      draw_triangles(g, nullptr, true);
      break;
    case Render_Method::Lit_Flat:
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_COLOR_MATERIAL);
      glShadeModel(GL_FLAT);
      // The three corners of a triangle carry the same normal, and so do all triangles of a facet.
      draw_triangles(g, &g.facet_normals, true);
      break;
    case Render_Method::Lit_Gouraud:
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_COLOR_MATERIAL);
      glShadeModel(GL_SMOOTH);
      // Facets that share a vertex number use the same normal there, so the shading runs smoothly
      // across their common edge.
      draw_triangles(g, &g.vertex_normals, true);
      break;
    case Render_Method::Lit_Phong:
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_COLOR_MATERIAL);
      glShadeModel(GL_SMOOTH);
      glUseProgram(phong);
      draw_triangles(g, &g.vertex_normals, true);
      // Back to the fixed-function pipeline, with which the texts below are drawn.
      glUseProgram(0);
      break;
  }
  // Texts are lit as the surface is (per vertex under Phong too).
  if (lit) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_LIGHTING);
  }
  draw_texts(m);

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  // Brings back the caller's lighting, depth, polygon, viewport and clear settings changed above.
  glPopAttrib();
  return true;
}

}  // namespace guikit_gl
