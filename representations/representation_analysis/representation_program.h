// The representation-analysis program TolUvern: the file code from the
// command line or the prompt, the input file (code.cfl, else code.smb),
// the listing code.bsr and the control-file block file code.zq, the run
// sequence with its end messages, and the general information of the
// listing on the basis functions.
// Uses: the run state, the input reader, the per-site steps, the text
// basics (line counts), the run time's units, arguments and edit formats.
#pragma once
#include <string>

#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// The prompt shown when the program is started without an argument.
inline constexpr const char* Code_Prompt = " => Code of the Input file (XX for XX.opr or XX.smb): ";

// Exit statuses.
constexpr int Status_Done = 0;   // the run ended, normally or without KVEC
constexpr int Status_Error = 1;  // no input file, or the input or a step stopped the run

// The program: reads runtime::Command_Argument(1) or asks for the code on
// the console (unit 5), runs the analysis and returns the exit status.
// code.bsr and code.zq are opened only once the input file is found and
// read (a file the reader refuses leaves neither). A run that ends with
// Status_Error writes the console line that says why on standard error too.
int TolUvern_Main();

// The input file of a code, and the code the outputs are named by: a code
// ending in ".cfl" or ".smb" names its file and loses that extension; any
// other code is code.cfl when that exists, else code.smb, except that a name
// with an extension of its own that names an existing file ("abc.opr", when
// no abc.opr.cfl or abc.opr.smb exists) is read as named, the outputs named
// without that extension. A "!" ends the code.
void Resolve_Input_File(std::string code, std::string& file_code, std::string& input_file);

// The text on the basis functions of site `site` (listing).
void Write_General_Information(const Irreps_Run_State& st, int site);

}  // namespace qv::representation_analysis
