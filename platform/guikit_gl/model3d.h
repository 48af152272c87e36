// The kit's 3-D model facility: one current model of vertices, facets with
// numbered materials, solids of revolution and 3-D texts, built through a
// current transformation, lit by one light, seen from a view point, and
// rendered by one of six methods into the current OpenGL context; its
// counts; its own file (.w3d, w3d_file.h).
// Uses: gl_text.h (the texts), gl_binding.h (the current context), the
// kit's error state and drawing colours.
//
// The current transformation is a 4 x 4 matrix that starts as the identity
// with each model and after model_reset_transform; every rotation, scale or
// translation multiplies it on the right, as OpenGL's matrix calls do, so
// the last one given acts first on a point. Everything added afterwards
// (vertices, solids, texts) is placed by it: vertices are stored
// transformed, a text keeps the matrix. Vertex numbers count from 1 in the
// order the vertices were added.
//
// The model stays in the kit until the next one is started (or the kit is
// reset). Every building call checks what it is given: a capacity exceeded, a facet
// naming a vertex that does not exist or having fewer than three, a
// material outside 1..255, a coordinate that is not finite — each refuses
// the call with Error_Bad_Argument and its reason, and leaves the model as
// it was.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/display_list.h"

namespace qv::guikit_gl {

constexpr int Max_Model_Material = 255;

using Matrix4 = std::array<double, 16>;  // column by column, as OpenGL keeps it

struct Model_Facet {
  int material = 1;
  std::vector<int> vertices;  // numbers from 1; the outline in order, not closed
};

struct Model_Text {
  std::string text;
  int font = 102;  // the kit's font codes (gl_text.h)
  guikit::Justify justify = guikit::Justify::Left;
  double scale = 1;    // the text scale: em units to model units
  int material = 1;
  Matrix4 matrix{};    // the transformation when it was added
};

struct Model3D {
  int max_vertices = 0;
  int max_facets = 0;
  int max_texts = 0;
  std::vector<float> x, y, z;
  std::vector<Model_Facet> facets;
  std::vector<Model_Text> texts;
  // Colours of materials 1..255 (index 0 unused), packed R + 256 G +
  // 65536 B; -1 for a material that was given no colour (drawn grey).
  std::vector<int> materials = std::vector<int>(Max_Model_Material + 1, -1);
  int vertex_count() const { return static_cast<int>(x.size()); }
  int facet_count() const { return static_cast<int>(facets.size()); }
};

bool operator==(const Model_Facet& a, const Model_Facet& b);
bool operator==(const Model_Text& a, const Model_Text& b);
bool operator==(const Model3D& a, const Model3D& b);

// ---- Building ----------------------------------------------------------------
// Starts a new, empty model with room for so many vertices, facets and
// texts (each 0 to 10,000,000); the transformation becomes the identity,
// the current material 1, texts left-justified in font 102.
bool model_start(int max_vertices, int max_facets, int max_texts);
// Appends vertices given as three coordinate arrays of one length.
bool model_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z);
// Adds a facet of the vertices in order with a material. A last number
// equal to the first (a closed outline) is dropped.
bool model_facet(std::span<const int> vertices, int material);
// Gives a material its colour (packed; 0 to 16777215).
bool model_material(int material, int colour);
// The material of the solids and texts added next.
bool model_select_material(int material);
// A solid of revolution about the local y axis: each profile point (radius
// r >= 0, axial position) becomes a ring of `round` vertices (3 to 360)
// at angles 360 k / round from +x towards -z; neighbouring rings are joined
// by `round` quadrilateral facets in the current material. At least two
// points.
bool model_revolve(std::span<const float> radius, std::span<const float> position, int round);
// A text of one line at the current transformation: the font and
// justification of model_text_style, `scale` model units an em.
bool model_text_style(int font, guikit::Justify justify);
bool model_text(std::string_view text, double scale = 1);

// The transformation.
void model_reset_transform();
// About axis 1 (x), 2 (y) or 3 (z), counter-clockwise looking down the
// axis towards the origin.
bool model_rotate(int axis, double degrees);
bool model_scale(double sx, double sy, double sz);
bool model_translate(double dx, double dy, double dz);
const Matrix4& model_transform();

// ---- Viewing and rendering -------------------------------------------------------
enum class Render_Method {
  Wireframe = 0,
  Hidden_Lines = 1,  // wireframe with hidden lines removed
  Solid_Unlit = 2,
  Lit_Flat = 3,
  Lit_Gouraud = 4,
  Lit_Phong = 5,
};

// A point light at a position in model coordinates.
bool model_light(double x, double y, double z);
// The view point, looking at `centre` (the origin unless given), with +y
// up (+z when the view runs along y). A perspective of 15 degrees
// vertically.
bool model_view(double eye_x, double eye_y, double eye_z, double centre_x = 0, double centre_y = 0,
                double centre_z = 0);
// Renders the current model into the current OpenGL context: cleared to
// the kit's background colour; edge lines (the wireframe methods) in the
// kit's current drawing colour; facets in their materials' colours. The
// picture reaches its target with swap_gl_buffers. False (Error_OpenGL)
// without a current context.
bool model_render(Render_Method method);
// Render methods by their codes 0 to 5.
bool render_method_from_code(int code, Render_Method& method);

// ---- The current model ----------------------------------------------------------
// The counts: item 1 vertices, 2 facets, 3 the vertex capacity, 4 the facet
// capacity (5 texts, 6 the text capacity); -1 for another item.
int model_info(int item);
const Model3D& current_model();
// Makes `model` the current one (a model read from a file).
bool set_current_model(Model3D model);

}  // namespace guikit_gl
