// Reading a control file (.pcr) into the editor's model: the entry, the
// head of the file in its two layouts (title, NPATT and weight lines, job
// lines, WGHT lines, data, resolution and profile-intensity file names,
// output lines), the hand-over to the instrument lines and the pattern
// block, the "Pattern to plot" line; the optional VARY and FIX lines of a
// pattern; the stop routine of unrecoverable errors.
// Uses: the editor's model (tables, arrays, dimensions, reset, error state),
// FindFMT and the text basics, the setting table of the space groups, the
// run time's units.
#pragma once
#include <functional>
#include <string_view>

namespace qv::editor_reader {

// The stages this reader hands work to that live in folders above it: the
// program installs them (Install_Reader_Services). An entry left empty is
// refused where it is needed, with one line naming what is not there.
struct Reader_Services {
  // Reads the resolution file of a pattern in place of the editor's own
  // reader (Editor_Read_IRF_File) when installed; a failure sets
  // Editor_Error_State.
  std::function<void(int pattern)> Read_IRF_File;
  // Builds the space groups of the phases and applies their constraints and
  // commands to the codes (called once with false after the phases).
  std::function<void(bool)> Set_Phase_Symmetry;
};
void Install_Reader_Services(Reader_Services services);
const Reader_Services& Installed_Reader_Services();

// Stops the reading before the phases: the model then holds the head of the
// file and the pattern lines of the pattern block only (no phase, limit,
// calculation or restraint line is read, and the phase symmetry is not set
// up). For the tests and editor_pcr_tool.
inline thread_local bool Read_Head_Only = false;
// The lines consumed up to the end of the head (before the "Pattern to plot"
// search) by the last reading that got that far, else 0.
inline thread_local int Head_End_Line = 0;

// Reads the control file open on unit 1 at its first line into the model
// (reset by the caller), freeing and allocating the model's arrays on the
// way; unit 1 stays open. Success: FindFMT_Error_Code 0 and
// Editor_Error_State clear. Otherwise the first error ends the reading:
// FindFMT_Error_Code -2 (the title), 100 (the reader's own checks, one to
// three lines in FindFMT_Message_Lines) or FindFMT's own code and lines; or
// Editor_Error_State set by the resolution-file reader. The debug listing
// (a title holding print_pcr) is closed on every return.
void Editor_Read_Control_File();

// The optional VARY line and then the optional FIX line of pattern n: after
// comment lines ("!" in column 1, counted), a line holding "VARY" ("FIX")
// anywhere becomes Vary_Line (Fix_Line) with Has_Vary_Line (Has_Fix_Line);
// any other line is given back to the file, uncounted. The end of the file
// (or an unreadable line) is no line found.
void Editor_Read_Vary_Line(int n);

// Ends the program when `flag` is not 0: `text` goes to standard error and
// the exit status is 1. With flag 0 it does nothing. The readers of this
// folder report their errors through FindFMT_Error_Code instead.
void Editor_Stop_On_Error(std::string_view text, int flag);

}  // namespace qv::editor_reader
