#include "viewer3d/moment_arrows.h"

#include <GL/gl.h>

#include "viewer3d/gl_lists.h"
#include "viewer3d/magnetic_model.h"

namespace qv::viewer3d {

namespace {
thread_local bool asked = false;
}

void Compile_Magnetic_Atom(Scene_Magnetic_Atom& atom) {
  asked = true;
  atom.Stale = false;
}

bool Moments_Not_Drawn() { return asked; }
void Clear_Moments_Not_Drawn() { asked = false; }

void Draw_Magnetic_Atoms() {
  const unsigned master = Magnetic_Master_List();
  if (master != 0 && GL_Ready()) glCallList(master);
}

}  // namespace qv::viewer3d
