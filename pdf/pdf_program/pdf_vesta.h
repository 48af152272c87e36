// The VESTA project file of phase 1 after a refinement: the phase's title,
// the structure imported from the CIF the driver has written, the boundary,
// bond-search entries and polyhedra asked by the KVS_CMD lines, and a fixed
// drawing style.
// Uses: the run data, the text module and the program stop.
#pragma once
#include <string_view>

namespace qv::pdf_program {

// <out_code>.vesta from the viewer commands of Pdf_Run_Data. The tables of
// CONN entries and POLY symbols hold as many entries as there are commands.
void Write_Pdf_Vesta(std::string_view out_code);

}  // namespace qv::pdf_program
