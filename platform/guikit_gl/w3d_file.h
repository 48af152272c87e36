// The kit's own 3-D model file (.w3d): the model of model3d.h written as
// text and read back whole.
// Uses: model3d.h; the kit's text words (quoted texts) and error state.
//
// The layout, one item a line, words separated by blanks, '#' to the end
// of a line a comment, blank lines ignored:
//
//   W3D 1                                the signature and the version
//   capacity 1008 3024 30                vertices, facets and texts the model may hold
//   materials 2                          how many material lines follow
//   1 10498720                           material number (1-255) and colour R + 256 G + 65536 B
//   6 0
//   vertices 336                         how many vertex lines follow
//   -1.5 -0.8333333 -1                   x y z, each the shortest text that reads back as the same float
//   ...
//   facets 300                           how many facet lines follow
//   1 4 1 2 23 22                        material, number of vertices (3 or more), the vertex numbers
//   ...
//   texts 1                              how many text lines follow
//   102 1 0.5 6 m00 m10 ... m33 "12.5"   font, justification (0 left, 1 centred, 2 right), scale,
//                                        material, the 16 numbers of its matrix column by column,
//                                        the text in double quotes (\" and \\ inside)
//   end
//
// Every count, capacity, number and word is checked: a file that is
// truncated, that holds more than its capacities or than the counts say,
// or whose facet names a vertex beyond the vertices given, is refused
// whole with "<file>:<line>: <what>".
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit_gl/model3d.h"

namespace qv::guikit_gl {

// The model as the file's text.
std::string w3d_text(const Model3D& model);
// Reads the text; on failure false, `model` unchanged and "<name>:<line>:
// <what>" in `error`.
bool read_w3d(std::string_view text, std::string_view name, Model3D& model, std::string& error);

// The current model to a file, and a file into the current model; on
// failure false with Error_File and the reason (the current model stays as
// it was). Saving replaces a file of that name (the program's save chooser
// asks first); the text is written beside it under a temporary name and
// renamed over it only when whole, so a failed save leaves the old file.
bool save_model_file(std::string_view path);
bool load_model_file(std::string_view path);

}  // namespace guikit_gl
