/*
 * Keeps the state of the 3-D view, draws a frame from it and turns mouse positions into rotations.
 * Draw_Scene reads pan, zoom, lamp, material and View_Matrix afresh for each frame.
 * Trackball_Point feeds Trackball_Rotation, whose quaternion Quaternion_To_Matrix can put into the
 * form of View_Matrix. The shared shapes are recorded as display lists from the sizes in Shapes,
 * so a setter that changes a size also has to rebuild the list.
 */
#include "viewer3d/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/gl_text.h"
#include "viewer3d/bonds.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"

namespace qv::viewer3d {


namespace {

thread_local unsigned sphere_list = 0, cylinder_list = 0, moment_list = 0, axis_list = 0;

// A quadric with smooth normals and filled polygons, facing `inside` or out.
GLUquadric* quadric(bool inside) {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  gluQuadricOrientation(q, inside ? GLU_INSIDE : GLU_OUTSIDE);
  return q;
}

// An identifier is made once and kept, so a rebuild hands Begin_List the same number again.
unsigned ensure(unsigned& id) {
  if (id == 0) id = New_List_Id();
  return id;
}

// An arrow along +x from `offset`: a disk and a shaft, then the head's disk
// and cone, `length` 1 in all.
void arrow(float offset, float base, float shaft, float shaft_length, float head, int slices, int stacks) {
  GLUquadric* out = quadric(false);
  GLUquadric* in = quadric(true);
  glPushMatrix();
  glTranslatef(offset, 0, 0);
  // GLU builds disks and cylinders along z; the quarter turn lays that axis along +x.
  glRotatef(90, 0, 1, 0);
  gluDisk(in, 0, base, slices, stacks);
  gluCylinder(out, shaft, shaft, shaft_length, slices, stacks);
  glTranslatef(0, 0, shaft_length);
  gluDisk(in, 0, head, slices, stacks);
  gluCylinder(out, head, 0.005, 1 - shaft_length, slices, stacks);
  glPopMatrix();
  gluDeleteQuadric(out);
  gluDeleteQuadric(in);
}

// The axis arrow is left out: its slices and sizes are fixed and do not follow Shapes.
void rebuild_quality_lists() {
  Build_Atom_Sphere_List();
  Build_Moment_Arrow_List();
  Build_Bond_Cylinder_List();
}

}  // namespace

void Init_View_Matrices() { View_Matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void Init_GL_View() {
  View_Pan = {0, 0};
  View_Zoom = 1.0;
  Box_Size = 0.0;
  Box_Centre = {0, 0, 0};
  View_Width = 0;
  View_Height = 0;
  Init_View_Matrices();
  Set_Up_GL_Context();
}

void Set_Up_GL_Context() {
  // The binding draws into its context's back buffer (a frame-buffer object
  // on screen, where GL_BACK is no buffer to name): it is not named here.
  if (GL_Ready()) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  guikit_gl::set_gl_text_font("Arial", false, 0.1);
}

Viewport Scene_Viewport() {
  // Centred along both axes: a window taller than wide gets the same
  // centring along x that a wide one gets along y.
  Viewport v;
  // A view of 800 by 600 gives side 800, x 0 and y -100: both axes keep one scale, and 100 pixels
  // are cut off at top and bottom.
  v.side = std::max(View_Width, View_Height);
  v.x = (View_Width - v.side) / 2 + View_Pan[0];
  v.y = (View_Height - v.side) / 2 + View_Pan[1];
  return v;
}

void Draw_Scene() {
  if (!GL_Ready()) return;
  glClearColor(Background_Colour[0], Background_Colour[1], Background_Colour[2], Background_Colour[3]);
  glMaterialfv(GL_FRONT, GL_SPECULAR, Material_Specular.data());
  glMateriali(GL_FRONT, GL_SHININESS, std::clamp(Material_Shininess, 0, 128));
  const Viewport v = Scene_Viewport();
  glViewport(v.x, v.y, v.side, v.side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double s = View_Zoom * Box_Size;
  // glOrtho rejects a volume of zero width; the negated comparison also catches NaN.
  if (!(s > 0) || !std::isfinite(s)) s = 1.0;
  glOrtho(-s, s, -s, s, -10 * s, 10 * s);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLightfv(GL_LIGHT0, GL_AMBIENT, Light_Ambient.data());
  glLightfv(GL_LIGHT0, GL_DIFFUSE, Light_Diffuse.data());
  // OpenGL transforms the position by the modelview matrix in force, so it is set while that is
  // still the identity; after the rotation the lamp would turn with the scene.
  glLightfv(GL_LIGHT0, GL_POSITION, Light_Position.data());
  const Vec3 c = Box_Centre;
  // With the shifts below this gives R(p - c): the first shift cancels the one after the push, and
  // the box centre stays at the origin whatever the rotation.
  glTranslatef(-c[0], -c[1], -c[2]);
  glPushMatrix();
  glTranslatef(c[0], c[1], c[2]);
  glMultMatrixf(View_Matrix.data());
  glTranslatef(-c[0], -c[1], -c[2]);
  if (!Molecule_Mode) {
    Draw_Cell();
    Draw_Axes();
  }
  Draw_Scene_Atoms();
  Draw_Scene_Bonds();
  Draw_Magnetic_Atoms();
  Draw_Scene_Polyhedra();
  if (!Molecule_Mode) Draw_Axis_Labels(View_Matrix, Background_Colour);
  glPopMatrix();
  guikit_gl::swap_gl_buffers();
  // Reached only when a frame was drawn; without a context the early return leaves the flags set.
  Scene_Change_Flags = {};
}

// Maps a pixel to the unit sphere, y turned upwards. In a view of 200 by 200, pixel (150, 100)
// gives px 0.5 and py 0, hence z 0.866. Points outside the circle are pulled to its rim: the
// corner (200, 0) gives (0.707, 0.707, 0).
Vec3 Trackball_Point(int x, int y, int width, int height) {
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  const float px = x < 0 ? -1.0f : (x > width ? 1.0f : (2.0f * static_cast<float>(x) - w) / w);
  const float py = y < 0 ? 1.0f : (y > height ? -1.0f : (h - 2.0f * static_cast<float>(y)) / h);
  const float d = px * px + py * py;
  if (std::sqrt(d) > 1) return {px / std::sqrt(d), py / std::sqrt(d), 0};
  return {px, py, std::sqrt(1 - d)};
}

Quaternion Trackball_Rotation(const Vec3& p1, const Vec3& p2) {
  const float delta = Vector_Norm({p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]});
  const Vec3 axis = Unit_Vector(math3d::Cross_Product_Real(p1, p2));
  // Opposite points leave no axis: no rotation rather than a NaN view.
  if (delta <= 1.0e-8f || Vector_Norm(axis) == 0) return {1, 0, 0, 0};
  // The half angle in radians, as a quaternion needs it: a chord of 0.8 turns by 90 degrees, so h
  // is 0.785.
  const float h = 112.5f * delta * 0.008726646f;
  return {std::cos(h), std::sin(h) * axis[0], std::sin(h) * axis[1], std::sin(h) * axis[2]};
}

void Pan_View(int last_x, int last_y, int new_x, int new_y) {
  View_Pan[0] += new_x - last_x;
  // Mouse y grows downwards and the pan upwards, hence the reversed difference: moving from 100 to
  // 90 adds 10.
  View_Pan[1] += last_y - new_y;
}

// The product turns by b first and by a second, so the order of the arguments matters.
Quaternion Quaternion_Product(const Quaternion& a, const Quaternion& b) {
  const Vec3 av{a[1], a[2], a[3]}, bv{b[1], b[2], b[3]};
  const Vec3 x = math3d::Cross_Product_Real(av, bv);
  Quaternion r;
  r[0] = a[0] * b[0] - Vector_Dot(av, bv);
  for (int i = 0; i < 3; ++i)
    r[static_cast<std::size_t>(i + 1)] = a[0] * bv[static_cast<std::size_t>(i)] + b[0] * av[static_cast<std::size_t>(i)] +
                                         x[static_cast<std::size_t>(i)];
  return r;
}

// The axis may have any length but a vanishing one, which gives the identity: 90 degrees about (0,
// 0, 2) gives (0.707, 0, 0, 0.707).
Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3& u) {
  const float n = Vector_Norm(u);
  if (!(n >= 1.0e-8f)) return {1, 0, 0, 0};
  const float c = math::Cos_Degrees(angle / 2), s = math::Sin_Degrees(angle / 2);
  return {c, s * u[0] / n, s * u[1] / n, s * u[2] / n};
}

void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle, Vec3& axis) {
  angle = 2.0f * std::acos(std::clamp(q[0], -1.0f, 1.0f)) * 57.29578f;
  const float s = math::Sin_Degrees(angle / 2);
  // Near 0 or 360 degrees the divisor vanishes, so the tiny vector part is returned undivided.
  if (std::fabs(s) <= 1.0e-10f)
    axis = {q[1], q[2], q[3]};
  else
    axis = {q[1] / s, q[2] / s, q[3] / s};
}

// Needs a unit quaternion, since another length would distort the scene. For 90 degrees about z, w
// and z are 0.707 and the first column is (0, 1, 0): x turns into y.
Matrix4 Quaternion_To_Matrix(const Quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
          2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
          2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
          0,                       0,                       0,                       1};
}

void Build_Atom_Sphere_List() {
  if (!Begin_List(ensure(sphere_list))) return;
  GLUquadric* q = quadric(false);
  gluSphere(q, Shapes.sphere_radius, Shapes.sphere_slices, Shapes.sphere_slices);
  gluDeleteQuadric(q);
  End_List();
}

// The cylinder has length 1 and runs along +x from the origin, so scaling x alone sets its length.
void Build_Bond_Cylinder_List() {
  if (!Begin_List(ensure(cylinder_list))) return;
  GLUquadric* out = quadric(false);
  GLUquadric* in = quadric(true);
  const double r = Shapes.bond_radius;
  glPushMatrix();
  glRotatef(90, 0, 1, 0);
  gluDisk(in, 0, r, Shapes.bond_slices, Shapes.bond_stacks);
  gluCylinder(out, r, r, 1, Shapes.bond_slices, Shapes.bond_stacks);
  glTranslatef(0, 0, 1);
  gluDisk(in, 0, r, Shapes.bond_slices, Shapes.bond_stacks);
  glPopMatrix();
  gluDeleteQuadric(out);
  gluDeleteQuadric(in);
  End_List();
}

// Arrow_Offset and the sizes are read only while recording; a later change shows once the list is
// built again.
void Build_Moment_Arrow_List() {
  if (!Begin_List(ensure(moment_list))) return;
  arrow(Arrow_Offset, Shapes.shaft_radius, Shapes.shaft_radius, Shapes.shaft_length, Shapes.head_radius,
        Shapes.moment_slices, Shapes.moment_stacks);
  End_List();
}

void Build_Axis_Arrow_List() {
  if (!Begin_List(ensure(axis_list))) return;
  arrow(-0.5f, 0.05f, 0.07f, 0.7f, 0.27f, 15, 1);
  End_List();
}

unsigned Atom_Sphere_List() {
  if (sphere_list == 0) Build_Atom_Sphere_List();
  return sphere_list;
}
unsigned Bond_Cylinder_List() {
  if (cylinder_list == 0) Build_Bond_Cylinder_List();
  return cylinder_list;
}
unsigned Moment_Arrow_List() {
  if (moment_list == 0) Build_Moment_Arrow_List();
  return moment_list;
}
unsigned Axis_Arrow_List() {
  if (axis_list == 0) Build_Axis_Arrow_List();
  return axis_list;
}

void Set_Graphic_Quality(int n) {
  if (n < 6 || n > 60) return;
  // The saved copies are what Restore_Drag_Quality returns to, so a chosen quality is written to
  // both sets.
  Shapes.saved_sphere_slices = Shapes.saved_bond_slices = Shapes.saved_moment_slices = n;
  Shapes.sphere_slices = Shapes.bond_slices = Shapes.moment_slices = n;
  Shapes.bond_stacks = Shapes.saved_bond_stacks;
  Shapes.moment_stacks = Shapes.saved_moment_stacks;
  rebuild_quality_lists();
}

// Coarsens the shapes but leaves the saved values alone, which is what lets Restore_Drag_Quality
// undo it.
void Set_Drag_Quality() {
  Shapes.sphere_slices = 6;
  Shapes.moment_slices = 6;
  Shapes.moment_stacks = 1;
  Shapes.bond_slices = 2;
  Shapes.bond_stacks = 1;
  rebuild_quality_lists();
}

void Restore_Drag_Quality() {
  Shapes.sphere_slices = Shapes.saved_sphere_slices;
  Shapes.bond_slices = Shapes.saved_bond_slices;
  Shapes.moment_slices = Shapes.saved_moment_slices;
  Shapes.bond_stacks = Shapes.saved_bond_stacks;
  Shapes.moment_stacks = Shapes.saved_moment_stacks;
  rebuild_quality_lists();
}

void Set_Moment_Shaft_Radius(int v) {
  if (v < 5) return;
  Shapes.shaft_radius = static_cast<float>(v) / 100;
  Build_Moment_Arrow_List();
}

void Set_Moment_Head_Width(int v) {
  // The head may not be narrower than the shaft: with a shaft radius of 0.07, 6 is refused and 7
  // taken.
  if (v < 5 || static_cast<float>(v) / 100 < Shapes.shaft_radius) return;
  Shapes.head_radius = static_cast<float>(v) / 100;
  Build_Moment_Arrow_List();
}

void Set_Moment_Head_Length(int v) {
  if (v < 5 || v > 95) return;
  // The value is the head's share in hundredths: 30 leaves a shaft of 0.7.
  Shapes.shaft_length = static_cast<float>(100 - v) / 100;
  Build_Moment_Arrow_List();
}

void Reset_Shape_Lists() { sphere_list = cylinder_list = moment_list = axis_list = 0; }

}  // namespace qv::viewer3d
