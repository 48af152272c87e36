// The Fourier input file (.inp): the directives of the outside program
// `fourier`, read into the input model and written back in a fixed layout.
// Uses: the program state, the text module's number reader and case
// conversion, the chemical tables, the atom records, the message windows
// and the kit's file choosers.
//
// Every line is cut to 120 characters, left-adjusted and lower-cased; its
// first four characters name the directive. Reading stops at the end of the
// file, at "end", or at the first invalid directive, which is reported
// with its line number and text.
#pragma once
#include <string>

#include "fourier/program_state.h"

namespace qv::fourier {

constexpr int Directive_Line_Length = 120;
constexpr int Max_Line_Numbers = 15;

// Reads the file open on Directives_Unit into Model; sets Input_Error when
// reading stopped on an invalid directive or a read error.
void Read_Fourier_Input();

// The Save command: asks for the name (asking again before it replaces a
// file), asks for a reflection file when none is named, and writes the
// model through a temporary file that replaces the old one only once it is
// complete. Edit_Cancelled when the chooser is cancelled, Input_Error when
// the file cannot be written.
void Write_Fourier_Input();

// The written layout of the model, one text a line.
std::vector<std::string> Fourier_Input_Lines();
// The column-layout text of Column_Of ("h k l fo si ph"), with its trailing blank.
std::string Column_Layout_Text();

// Writes `lines` to `path` beside it under a name of its own, which then
// replaces `path`; false (and `path` untouched) when any step fails.
bool Replace_File_With_Lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qv::fourier
