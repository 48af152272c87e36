// The plotter's files: the openers that fill the profile list, the writers
// of its profiles, peaks and background points, the preferences file and
// the recent-files memory, as the shell calls them.
// Uses: the plotter's tables, the library's message boxes.
//
// The pattern files, buffer files, recent files, raw files, the export
// files, the calculated-profile files with the recent-file opener and the
// preferences file are in their own headers, included here, and so are the
// dialog of the instrument numors with the input file of Pul_Varo
// (numor_range.h) and the numor files (numor_files.h).
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"
#include "plotter/datafiles/buffer_files.h"
#include "plotter/datafiles/export_files.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/datafiles/numor_files.h"
#include "plotter/datafiles/numor_range.h"
#include "plotter/datafiles/prf_opening.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/datafiles/raw_data_files.h"
#include "plotter/datafiles/recent_files.h"

namespace qv::datafiles {

// The directory of the numor files, set by the root window at the first
// numor command.
inline runtime::Fixed_Text<512> Numor_Directory;

// "Open Numor File (Norvald)": the chosen numors, one profile each, in a new
// profile list; the instrument from the folders (Instrument_From_Path) or
// dialog 180. A numor that cannot be read ends the command with the numor
// module's message; the profiles read before it stay.
void Open_Numor_Files();
// "Open Norvald Instrument + Numors": dialog 182, then the numors first to
// last of its directory (six-digit names, ".Z" added when compressed) in a
// new profile list.
void Open_Instrument_Numors();
// "View Header Numor...": the headers of the chosen numors shown read-only
// from memory in a child window "Internal Viewer Window" until the user
// closes it; no file is written. The profile list and the recent files stay
// as they were.
void View_Numor_Header();
// The selected peaks saved for an indexing program (peak_lists.h): kind
// "FreeFormat", "DicvolFormat", "ItoFormat", "q_velmorFormat" or
// "TreorFormat" (trailing blanks ignored). error stays true unless a file
// was written; message is the name written, or "No peaks has been
// selected", "File format unknow!", "Cancelled", "Unable to write peaks
// data file!" ("Unable to write Satellites data file!" for Q_Velmor).
// file_written is the name written for every kind but the free format.
void Write_Peak_File(std::string_view kind, bool& error, std::string& message, std::string& file_written);

}  // namespace qv::datafiles
