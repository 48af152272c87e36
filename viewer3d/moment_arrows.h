// The display lists of the magnetic atoms: one arrow per moment term (or the
// summed arrow of a GROUP atom) at every generated position in every cell of
// the box, and on request the envelope the tip of the turning moment
// describes (a filled fan of 201 points per position, with its rim).
// Uses: magnetic_model.h (moments of a term), scene_frame.h (cell, box,
// change flags), view.h (the moment-arrow list), gl_lists.h.
//
// Block of lists of an atom: the arrows in List_Id; the envelope of position
// p in List_Id + p (List_Id + 2p - 1 with edges), its rim in List_Id + 2p.
#pragma once
#include <vector>

#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

struct Scene_Magnetic_Atom;

// One arrow as the atom's list draws it: at `origin` (Cartesian), the
// moment `moment` (Cartesian, before Scale), in `colour`; `position` is the
// generated position (from 0), `envelope` whether its envelope is called
// there too.
struct Moment_Arrow {
  Vec3 origin{0, 0, 0};
  Vec3 moment{0, 0, 0};
  Rgba colour{0, 0, 0, 1};
  int position = 0;
  bool envelope = false;
};
// Translations trunc(min) - 1 to trunc(max) + 1 (z innermost) of every
// position that land in the box.
std::vector<Moment_Arrow> Moment_Arrows(const Scene_Magnetic_Atom& atom);
// The 201 points of the envelope of position p (from 0), Cartesian, in the
// frame of the atom: 0.5 Scale sum_j Re(C_j(p) exp(-2 pi i (Phase_j + t))).
std::vector<Vec3> Envelope_Points(const Scene_Magnetic_Atom& atom, int p);
// A moment in components along a, b, c turned Cartesian (unit-axis matrix).
Vec3 Moment_To_Cartesian(const Vec3& m);

void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom);
// After a change of box or cell every atom is compiled again; then the
// master list is called.
void Draw_Magnetic_Atoms();

}  // namespace qv::viewer3d
