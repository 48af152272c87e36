// The 3-D structure viewer: the scene (cell, box, axes, group, atoms, the
// magnetic model), its file reader, the OpenGL view and the main program.
#pragma once
#include "viewer3d/bonds.h"
#include "viewer3d/elements.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/moment_listing.h"
#include "viewer3d/notes.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/scene_writer.h"
#include "viewer3d/vectors.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_main.h"
