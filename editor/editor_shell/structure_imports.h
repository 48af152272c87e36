// A new job from a crystal structure: a SHELX instruction or result file, a
// CIF file or a small keyword file becomes a fresh model of one pattern and
// one phase with its title, cell, space group and atoms.
// Uses: the model, the shell state, the library's structure-file readers,
// space groups, cells and text search, the message windows.
//
// The keyword file (lines of up to 80 characters, "!" comments):
//   title  Rutile
//   cell   4.5933 4.5933 2.9592 90 90 90
//   spgr   P 42/m n m
//   atom   Ti  Ti  0.0     0.0     0.0    0.45
//   atom   O   O   0.30496 0.30496 0.0    0.61  1.0
#pragma once
#include <string_view>

namespace qv::editor_shell {

// Job_Path + ".ins" (".res" when there is no ".ins").
void Import_Shelx_Structure();
// Job_Path + ".cif".
void Import_Cif_Structure();
// The keyword file `file`.
void Import_Text_Structure(std::string_view file);

// What a space group that the library could not build is told with: the
// symbol (or "operators") and the library's reason.
constexpr std::string_view Group_Not_Built_Tail =
    "\r\nThe phase keeps the symbol as given: mend it in the Symmetry dialog";

}  // namespace qv::editor_shell
