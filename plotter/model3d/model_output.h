// What the 3-D model window writes or starts: the notice of "Save as...",
// the print into a PostScript file (the printer on Windows), the model in
// the kit's own 3-D model file (.w3d), and the program's web page.
// Uses: model_state.h, model_window.h (the rendering); the plotter's
// configuration and corner title; the kit's boxes, choosers, hard copies,
// model file and command runner; the library's message boxes.
//
// Both files are written beside their names and renamed over them only when
// complete (the kit's hard copy and model file); a failed write names the
// file.
#pragma once
#include <string>
#include <string_view>

namespace qv::model3d {

void Show_Save_As_Notice();
// "filename.ps" proposed; "Incorrect Filename " for a blank name, "Error
// detecting the Operating System" for a system code other than "LINU",
// "MACO" and "WIND"; then the model rendered into the hard copy with the
// plot's corner title.
void Print_Model3D();
// The notice, the save chooser ("Winteracter 3D model files|*.w3d|") and
// the model written under W3D_File_Name of the chosen name; a file of that
// name which the chooser did not see (a bare name, another extension) is
// asked about before it is replaced.
void Save_Model3D_W3D();
// The chosen name with the extension .w3d: appended when the file's own
// name (after the last '/' or '\') holds no '.', else replacing what
// follows its last '.'; blanks at the end dropped.
std::string W3D_File_Name(std::string_view chosen);
// The browser setting split into words (never through a shell) with the
// program's web address as the last argument, started by the kit's runner;
// an empty setting or a browser that does not start gives a message naming
// it.
void Open_Web_Site();

}  // namespace qv::model3d
