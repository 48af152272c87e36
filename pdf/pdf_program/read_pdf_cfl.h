// The job file <code>.cfl of the PDF program read into Pdf_Run_Data: the
// pattern and phase blocks with their keywords, the structure of each phase,
// its super-cell atoms, formula, composition, scattering power and density.
// Uses: the run data, the structure-file module, the text module, cells,
// space groups and the engine's scattering power.
#pragma once
#include <string_view>

namespace qv::pdf_program {

// The unit of the listing, opened by the driver.
constexpr int Log_Unit = 1;

// ok false on a failure: Structure_Files_Error_State then holds the
// message, naming the file, line and keyword where it knows them (an input
// file that cannot be loaded, or a restraint file, has its message written
// to the console here as well). Values that do not read
// for SCALE_FACTOR, DAMP, BROAD, PHASE_, DELTAS, SHARPF and SPHSIZE, and a
// restraint file that does not exist, stop the program.
void Read_Pdf_Cfl(std::string_view code, std::string_view file_kind, bool& ok);

}  // namespace qv::pdf_program
