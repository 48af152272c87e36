// The outside Fourier-synthesis program `fourier` run on the current input,
// its listing viewed, text files printed, and files opened and classified
// by their extension (the Open command and the command-line file).
// Uses: the program state, the input and density files, the kit's command
// runner, choosers, child windows, text printing, cursor and status bar.
//
// The program is started by argument vector, ["fourier", Input_File], in
// Work_Dir, never through a shell. A run counts as done only when the
// program was found, ended with status 0 and left a binary file beside the
// input that is newer than before the run. File names are split at their
// last '.': "my.data.inp" is an input file, the twin of "a.b.asc" is
// "a.b.bin". Work_Dir is the directory of the file opened, and every file
// is opened in it.
#pragma once
#include <string>

namespace qv::fourier {

void Run_Fourier_Program();
void View_Fourier_Output();
void Print_Fourier_File();
void Load_Map_Input();
void Open_Command_Line_File();

// The naming steps that both opening routines share, on File_Code.
void Name_Opened_File();

}  // namespace qv::fourier
