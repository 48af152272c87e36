// The off-screen backend: Mesa's OSMesa (its llvmpipe renderer) draws into
// memory of our own; no display and no X server. It serves the headless
// session, bitmap export and the snapshot checks.
// Uses: gl_backend.h; OSMesa.
#pragma once
#include "platform/guikit_gl/gl_backend.h"

namespace qv::guikit_gl {

// 8192 a side: Mesa's software renderer keeps a colour and a depth buffer
// of 4 bytes a pixel each, 512 MB at this size.
constexpr int Max_Offscreen_Size = 8192;

const Gl_Backend& offscreen_backend();

}  // namespace guikit_gl
