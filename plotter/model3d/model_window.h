// The OpenGL 3-D model of the pattern grid, with its own window and loop.
// Uses: the library's message boxes.
//
// Not built yet: it shows the error box "Model3D_Main is not built yet".
#pragma once

namespace qv::model3d {

void Model3D_Main();

}  // namespace qv::model3d
