// What the commands on the profile list share: the type tests, the room in
// the list, the copy of a profile appended to it, the ranges recomputed from
// the points, the atomic writing of a text file and the poll of a dialog
// that keeps the main window painted.
// Uses: the plotter's profile list, the plot engine's repaint, the atomic
// file writer of the plotter's data files, the kit's messages.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::pattern_operations {

inline constexpr char CR = '\r';
// The efficiency file that the Fourier command and the multiply-shift grid
// write in the working directory.
inline constexpr std::string_view Efficiency_File_Name = "serapont-2006.eff";
inline constexpr std::string_view List_Full_Message = "The maximum number of profiles has been attained!";

// The profile type of slot k over its ten characters, trailing blanks
// ignored, against `type`.
bool Type_Is(int k, std::string_view type);
// "PRF" or "MONO".
bool Is_Calculated(int k);
// The trimmed file name of slot k.
std::string Profile_Name(int k);

// False (with List_Full_Message) when the list holds Max_Profiles profiles.
bool List_Has_Room(std::string& message);
// Raises nperfiles and makes the new last slot a full copy of slot k, its
// grid stamp included; returns the new slot. The caller has checked the
// room.
int Append_Copy_Of(int k);

// The smallest and largest of y (every element; NaN skipped): with none,
// ymin = Largest_Real and ymax = -Largest_Real.
void Set_Y_Range(plot_state::Diffraction_Pattern_Type& p);
// xmin, xmax, ymin and ymax from points 1..npts (NaN skipped); with no
// finite point the fields keep their values.
void Set_Ranges_From_Points(plot_state::Diffraction_Pattern_Type& p);
// The number of points that x, y and npts all hold.
int Point_Count(const plot_state::Diffraction_Pattern_Type& p);

// Writes the lines to `path` through a temporary file renamed over it:
// the earlier file stays whole when anything fails. False on failure.
bool Write_Lines_Atomically(std::string_view path, const std::vector<std::string>& lines);

// The next message for a dialog that polls: an expose of the main window is
// answered by `expose` and not handed back.
guikit::Message Next_Dialog_Message(void (*expose)());

}  // namespace qv::pattern_operations
