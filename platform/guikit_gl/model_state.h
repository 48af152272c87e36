// The current 3-D model and its building state, shared by the facility's
// files. Internal to this folder.
// Uses: model3d.h.
#pragma once
#include <cstdint>

#include "platform/guikit_gl/model3d.h"

namespace qv::guikit_gl::detail {

struct Model_State {
  Model3D model;
  Matrix4 transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int material = 1;
  int font = 102;
  guikit::Justify justify = guikit::Justify::Left;
  double light[3] = {0, 8.485281, 8.485281};
  double eye[3] = {0, 0, 20};
  double centre[3] = {0, 0, 0};
  std::uint64_t version = 0;  // counts the model's changes
};

Model_State& model_state();
// The model changed: what was derived from it is made anew.
void changed();
// The model is the kit's: a reset of the kit empties it (registered once).
void keep_until_reset();

}  // namespace guikit_gl::detail
