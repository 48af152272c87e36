/*
 * Turns the moments of a magnetic atom into OpenGL display lists and draws them.
 * Compile_Magnetic_Atom fills the atom's block of lists: envelopes and rims from Envelope_Points
 * first, then the arrow list from Moment_Arrows, which calls them by number. Moments stay in
 * components along a, b, c until Moment_To_Cartesian turns them. Draw_Magnetic_Atoms has waiting
 * lists compiled before it calls the master list.
 */
#include "viewer3d/moment_arrows.h"

#include <GL/gl.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "viewer3d/gl_lists.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {

namespace {

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

// Clamped before the cast, which would be undefined for a float outside the range of int; fmin
// passes over a NaN, which comes out as 1000000.
int whole(float v) { return static_cast<int>(std::trunc(std::fmax(-1.0e6f, std::fmin(1.0e6f, v)))); }

// The elevation turn reaches the vertices first and tips the x axis towards z; the azimuth then
// swings it about z. The arrow therefore has to lie along x in its own list, where the scaling by
// r stretches its length alone.
void arrow(const Vec3& m, const Rgba& c, float scale, unsigned arrow_list) {
  const Vector_Angles a = Vector_To_Angles(m);
  glPushMatrix();
  glRotatef(a.azimuth, 0, 0, 1);
  glRotatef(-a.elevation, 0, 1, 0);
  // A vanishing moment gets no arrow; scaling x by zero would also make the matrix singular.
  if (a.r > 0.0001f) {
    glScalef(a.r * scale, 1, 1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c.data());
    glColor4fv(c.data());  // the view tracks the material with the colour
    glCallList(arrow_list);
  }
  glPopMatrix();
}

// Here p counts from 0. With edges, envelopes and rims alternate: p = 3 has its envelope in
// List_Id + 7 and its rim in List_Id + 8. Without edges the envelope is List_Id + 4. Changing Edge
// thus changes the meaning of the numbers and the size of block needed.
unsigned envelope_list(const Scene_Magnetic_Atom& a, int p) {
  return a.Edge ? a.List_Id + static_cast<unsigned>(2 * p + 1) : a.List_Id + static_cast<unsigned>(p + 1);
}
unsigned rim_list(const Scene_Magnetic_Atom& a, int p) { return a.List_Id + static_cast<unsigned>(2 * p + 2); }

}  // namespace

Vec3 Moment_To_Cartesian(const Vec3& m) {
  if (!Scene_Cell) return m;
  // Column j of the matrix is the Cartesian unit vector along axis j, so (0, 0, 2) becomes twice
  // the third column. Without a cell the components pass through unchanged.
  const auto& u = Scene_Cell->Unit_Axis_Matrix;
  Vec3 r{0, 0, 0};
  for (int i = 1; i <= 3; ++i)
    r[static_cast<std::size_t>(i - 1)] = u(i, 1) * m[0] + u(i, 2) * m[1] + u(i, 3) * m[2];
  return r;
}

std::vector<Vec3> Envelope_Points(const Scene_Magnetic_Atom& atom, int p) {
  std::vector<Vec3> out;
  out.reserve(201);
  // t runs through one full turn with both ends included, so the last point falls on the first and
  // closes fan and rim. For one term with C = (2, 0, 0), Phase 0 and Scale 1, the first component
  // is 1 at t = 0, 0 at t = 0.25 and -1 at t = 0.5.
  for (int step = 0; step <= 200; ++step) {
    const float t = static_cast<float>(step) / 200.0f;
    Vec3 v{0, 0, 0};
    for (const auto& m : atom.Moments) {
      if (!Term_In_Model(m) || p < 0 || p >= static_cast<int>(m.Fourier_Coeffs.size())) continue;
      const std::complex<float> f = std::exp(std::complex<float>(0, -two_pi * (m.Phase + t)));
      const Complex3& C = m.Fourier_Coeffs[static_cast<std::size_t>(p)];
      for (std::size_t i = 0; i < 3; ++i) v[i] += (C[i] * f).real();
    }
    for (auto& c : v) c *= 0.5f * atom.Scale;
    out.push_back(Moment_To_Cartesian(v));
  }
  return out;
}

std::vector<Moment_Arrow> Moment_Arrows(const Scene_Magnetic_Atom& atom) {
  std::vector<Moment_Arrow> out;
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  for (int p = 0; p < static_cast<int>(atom.Equiv_Positions.size()); ++p) {
    const Vec3& e = atom.Equiv_Positions[static_cast<std::size_t>(p)];
    // Truncation goes towards zero, so the extra cell is needed: with xmin = -0.2 the range starts
    // at -1, which brings a position at 0.9 to -0.1. In_Scene_Box then drops what lies outside.
    for (int x = whole(b.xmin) - 1; x <= whole(b.xmax) + 1; ++x)
      for (int y = whole(b.ymin) - 1; y <= whole(b.ymax) + 1; ++y)
        for (int z = whole(b.zmin) - 1; z <= whole(b.zmax) + 1; ++z) {
          const Vec3 T{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
          const Vec3 r{e[0] + T[0], e[1] + T[1], e[2] + T[2]};
          if (!In_Scene_Box(r)) continue;
          const Vec3 o = Frac_To_Cart(r);
          if (atom.Group) {
            const Rgba c = atom.Moments.empty() ? Rgba{0, 0, 0, 1} : atom.Moments[0].Colour;
            out.push_back({o, Moment_To_Cartesian(Total_Moment(atom, p, T)), c, p, atom.Envelope});
          } else {
            for (int j = 0; j < static_cast<int>(atom.Moments.size()); ++j)
              out.push_back({o, Moment_To_Cartesian(Term_Moment(atom, j, p, T)),
                             atom.Moments[static_cast<std::size_t>(j)].Colour, p, false});
          }
        }
  }
  return out;
}

void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom) {
  if (!Scene_Box) Set_Default_Box();
  // Cleared only after the arrow list is closed, so an early return leaves the atom waiting.
  atom.Stale = true;
  if (!GL_Ready()) return;
  // The block must be contiguous, because the envelope and rim numbers are offsets from List_Id.
  if (atom.List_Id == 0) atom.List_Id = glGenLists(atom.List_Count);
  if (atom.List_Id == 0) return;
  const int npos = static_cast<int>(atom.Equiv_Positions.size());
  if (atom.Envelope)
    for (int p = 0; p < npos; ++p) {
      const std::vector<Vec3> pts = Envelope_Points(atom, p);
      if (Begin_List(envelope_list(atom, p))) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.Envelope_Colour.data());
        glColor4fv(atom.Envelope_Colour.data());
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0, 0, 0);
        for (const Vec3& v : pts) glVertex3fv(v.data());
        glEnd();
        End_List();
      }
      if (atom.Edge && Begin_List(rim_list(atom, p))) {
        glLineWidth(atom.Radius);
        glBegin(GL_LINE_STRIP);
        glColor4fv(atom.Edge_Colour.data());
        for (const Vec3& v : pts) glVertex3fv(v.data());
        glEnd();
        End_List();
      }
    }
  // Fetched before the atom's list opens, since OpenGL cannot start one list while another is
  // being compiled.
  const unsigned arrow_list = Moment_Arrow_List();
  if (!Begin_List(atom.List_Id)) return;
  for (const Moment_Arrow& a : Moment_Arrows(atom)) {
    glPushMatrix();
    glTranslatef(a.origin[0], a.origin[1], a.origin[2]);
    arrow(a.moment, a.colour, atom.Scale, arrow_list);
    if (a.envelope) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, atom.Envelope_Colour.data());
        glColor4fv(atom.Envelope_Colour.data());
      if (atom.Edge) {
        glCallList(envelope_list(atom, a.position));
        glPushAttrib(GL_LIGHTING);
        glDisable(GL_LIGHTING);
        glColor4fv(atom.Edge_Colour.data());
        glCallList(rim_list(atom, a.position));
        glPopAttrib();
      } else {
        glCallList(envelope_list(atom, a.position));
      }
    }
    glPopMatrix();
  }
  End_List();
  atom.Stale = false;
}

void Draw_Magnetic_Atoms() {
  if (!GL_Ready()) return;
  Compile_Magnetic_Lists(Scene_Change_Flags.box || Scene_Change_Flags.cell);
  const unsigned master = Magnetic_Master_List();
  if (master != 0) glCallList(master);
}

}  // namespace qv::viewer3d
