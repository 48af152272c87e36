// The display lists of the magnetic atoms: moment arrows at every generated
// position in every cell of the box, and the envelopes. Not built in this
// version: an atom's lists stay empty and the master list is called as it
// is; the viewer tells the user once.
#pragma once

namespace qv::viewer3d {

struct Scene_Magnetic_Atom;

void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom);
void Draw_Magnetic_Atoms();
// True once a magnetic atom's lists were asked for (and left empty).
bool Moments_Not_Drawn();
void Clear_Moments_Not_Drawn();

}  // namespace qv::viewer3d
