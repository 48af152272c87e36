// The GUI kit's OpenGL side: the binding of OpenGL contexts to the kit's
// windows, dialog fields and bitmaps (an off-screen backend on Mesa's
// OSMesa; an on-screen backend installs itself through gl_backend.h), 3-D
// outline text, and the 3-D model facility with its .w3d file. Only
// programs that draw in 3-D link it. The programs' own OpenGL and GLU
// calls (fixed-function pipeline, compatibility profile 2.1 or later) go
// to <GL/gl.h> and <GL/glu.h> as they are written.
//
// The kit routines that the programs' descriptions name, and the calls of
// this layer that stand for them:
//   WglSelect          attach_gl (a window pane, a dialog field or a bitmap,
//                      double-buffered or not), select_gl (make current),
//                      release_gl; swap_gl_buffers for the buffer swap
//   W3dVertices        model_vertices
//   W3dFacet           model_facet
//   W3dMaterial        model_material (model_select_material for solids and texts)
// The model is started with model_start (its capacities); solids of
// revolution are model_revolve, 3-D texts model_text (model_text_style),
// the transformation model_reset_transform, model_rotate, model_scale,
// model_translate; the light model_light, the view point model_view; the
// six render methods model_render; the model counts model_info; the .w3d
// file save_model_file and load_model_file. The 3-D outline text of the
// viewer is set_gl_text_font and draw_gl_text.
#pragma once
#include "platform/guikit_gl/gl_backend.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/gl_text.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/guikit_gl/offscreen.h"
#include "platform/guikit_gl/w3d_file.h"
