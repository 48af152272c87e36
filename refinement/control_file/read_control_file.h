// Reading a control file (.pcr) into the job tables: the driver, in the
// order of the file's blocks, and the head of the file (title, job lines,
// file names, output switches, instrument, cycle and background lines,
// additional scattering factors).
// Uses: the run tables, the run services (messages, the data-file prompt),
// the dimensions and run arrays, FindFMT and the text basics, the setting
// table of the space groups.
#pragma once
#include <functional>
#include <optional>

namespace qv::control_file {

// Stops the reader and the writer before the phase blocks: the file then
// holds the head and the pattern blocks only (the phase loop, the phase
// symmetry set-up and the phase sections of the writer are skipped; the
// closing-block checks and the live-plot lines still follow). For the tests
// and pcr_tool until the phase readers are there.
inline thread_local bool Read_Head_Only = false;
// Tests only: the phases are read as the file holds them, without the phase
// symmetry set-up that constrains and numbers their codes afterwards.
inline thread_local bool Skip_Phase_Symmetry = false;

// Reads the resolution file of a pattern into IRF_Tables, setting
// Run_Error_State when it cannot: observed_data::Read_IRF_File unless a test
// installs a double (an empty reader puts the real one back).
using IRF_Reader = std::function<void(int pattern)>;
void Set_IRF_Reader(IRF_Reader reader);

// Reads the control file open on unit 1 (the run driver opens it) into the
// job tables, frees and allocates the run arrays on the way, and leaves the
// unit open for the writer. `live_plot_request` 1 (an interactive run) puts
// Ls2 of pattern 1 to 4 when no pattern has 4.
// Success: FindFMT_Error_Code 0 and Run_Error_State clear. Otherwise the
// first error ends the reading: FindFMT_Error_Code -2 (title), 100 (the
// reader's own checks, one to three lines in FindFMT_Message_Lines) or
// FindFMT's code and lines; or Run_Error_State set by the resolution file.
// Blocks that this build does not read yet (Laue and single-crystal blocks,
// closing blocks, soft constraints) are refused with code 100 and a line
// naming the block, never misread.
void Read_Control_File(std::optional<int> live_plot_request = std::nullopt);

// The optional VARY line and then the optional FIX line after a pattern's
// instrument line: a record holding "VARY" (or "FIX") anywhere becomes
// Vary_Line (Fix_Line) with Vary_Given (Fix_Given); any other record is
// pushed back. Comment records ("!" first) are skipped; the end of the file
// counts as no line.
void Read_Vary_Fix_Lines(int pattern);

}  // namespace qv::control_file
