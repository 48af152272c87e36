// Tarmelo's main sequence: one magnetic CIF, or a ".buf" list of at most
// 600 of them, each converted into the control-file template stem + ".pcr"
// beside its input.
// Uses: the buffer-file reader and the stem rule of the structure
// converter, the magnetic CIF reader, the magnetic group listing, the
// template writer of this folder, the run time's arguments and units. The
// closing pause (the retrieval program's Wait_Enter_Finish) is installed
// by the program.
//
// Names: a name whose last path component holds ".mcif" has the stem
// before it; any other name is its own stem and ".mcif" is added to read
// it. The directory part is never cut into, and the title lines name the
// stem without its directory (after the last "/" or "\").
//
// A file is converted only when it reads: before each file the cell, the
// group and the atom list are reset, and a file that cannot be read
// writes no template (an existing control file of that name is kept); why
// is said on the console and on standard error. A file is not read either
// when a moment row names no atom ("Line 57: the moment of Mn9 names no
// atom of the atom-site loop: it would be lost") or when two rows for one
// atom give different components (the reader keeps the second); a row
// repeated with the same components is only said, on both.
// Each template is written through a temporary file that replaces
// stem + ".pcr" only when complete; replacing a file says so, and a
// template that cannot be written is named on standard error. A template
// that would be written over a file the run reads (the mCIF itself, the
// buffer file x.buf.pcr of the entry x.buf, an mCIF of the list, the
// instrument file) is not written: the file is named on standard error
// and the console, and counts as failed.
//
// Exit status: 0 when every file was converted; 1 when some file failed
// (not read, a name too long, or its template not written or refused); 2 for a
// missing argument, a name too long, or a buffer file that cannot be
// opened. Every run ends through the closing pause.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"
#include "library/structure/cell.h"

namespace qv::magnetic_template {

constexpr int Max_Buffer_Entries = 600;
constexpr int Name_Width = 132;

// The program-wide values of a run.
struct Conversion_State {
  std::string Current_Name;       // the argument or buffer entry, cut to its stem
  std::string Input_Name;         // the file read
  std::string Control_File_Name;  // stem + ".pcr"
  // The files of the run that are read besides Input_Name, each with what
  // it is ("the buffer file list.buf"): no template is written over one.
  std::vector<std::pair<std::string, std::string>> Read_Files;
  int Bad_Count = 0;
  std::vector<std::string> Bad_List;  // the input names of the failed files, in order
  cell::Cell_Type Cell;
  magnetic::Magnetic_Space_Group_Type Group;
  atoms::Magnetic_Atom_List_Type Atoms;
};
inline Conversion_State Tarmelo_State;

// Converts the file Tarmelo_State.Input_Name into the template
// Tarmelo_State.Control_File_Name; a failure is counted in Bad_Count and
// Bad_List. True when the template was written.
bool Convert_Mcif_File();

// The whole run on the command line of the process
// (runtime::Command_Argument); gives the exit status. With a closing pause
// installed it ends the program through it; without one it writes the
// pause's two lines and returns.
int Magnetic_Cif_To_Control_Main();

// The closing pause: an empty line, " => Press <enter> to finish ", one
// line read, and the program stopped with `status`.
using Closing_Pause = void (*)(int status);
void Install_Closing_Pause(Closing_Pause pause);

}  // namespace qv::magnetic_template
