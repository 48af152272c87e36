// The x-space of the main window: the scattering variable that every loaded
// profile is drawn against (Present_XSpace of the plotter's tables), the
// check of a new profile against it, the conversion of every profile to
// another variable, the axis titles and the X-space menu, and the grids of
// wavelengths and dtt1/dtt2.
// Uses: the plotter's tables, the conversions of this folder, the plot
// engine's refresh, the GUI kit's dialogs, grids and menus, the library's
// message boxes.
//
// Names used by other parts of the plotter for the same data:
//   xspace         -> plot_state::Present_XSpace
//   x_title        -> plot_state::X_Axis_Title
//   y_title        -> plot_state::Y_Axis_Title
//   mixed_scat_var -> plot_state::Plot_Limits.xspace_mixed
//   lambda_dtt     -> wave of the pattern record
//   info_file_name -> profile_file of the profile record
//
// Scattering-variable texts are compared exactly and case-sensitively,
// trailing blanks ignored. The messages are the program's own, spelling
// included. Messages hold carriage returns (13) between their lines; the
// callers cut them to their own lengths.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plotter/plot_state/profile_list.h"

namespace qv::scattering_variables {

// The X-space menu.
constexpr int Cmd_2theta = 40042, Cmd_TOF = 40043, Cmd_D_Space = 40017, Cmd_Q_Space = 40089, Cmd_S_Space = 40081;
constexpr int Cmd_Change_Wavelength = 40087, Cmd_Change_Dtt = 40088;
// Dialogs.
constexpr int Dialog_Set_Lambda = 124, Dialog_Set_Dtt = 134;
constexpr int Dialog_Wavelength_Grid = 129, Dialog_Dtt_Grid = 135;
constexpr int Field_File_Name = 1315, Field_Lambda = 1314, Field_Dtt1 = 1316, Field_Dtt2 = 1317;
constexpr int Grid_Wavelengths = 1305, Grid_Dtt = 1318;
constexpr int Button_Set_All = 1328, Field_Set_Wavelength = 1327, Field_Set_Dtt1 = 1306, Field_Set_Dtt2 = 1307;

// The micro sign and the angstrom sign of Latin-1 in the titles.
constexpr char Micro_Sign = static_cast<char>(181);
constexpr char Angstrom_Sign = static_cast<char>(197);

// Present_XSpace := the trimmed variable; the titles and the X-space menu
// from the table of variables ("2theta (deg)", "TOF (<micro>sec)",
// "d-spacing (<angstrom>)", ...). A given X legend replaces the default X
// title for every variable, a given Y legend the default Y title of the
// general abscissae; `kind` only matters by its presence ("Distance": "G(R)
// x 1000" with it, "G(R)" without). Another text is stored as it is and
// leaves both titles alone, every X-space item unticked and the derived
// spaces and both Change items disabled.
void Set_Axis_Titles(std::string_view variable, std::optional<std::string_view> kind = std::nullopt,
                     std::optional<std::string_view> x_legend = std::nullopt,
                     std::optional<std::string_view> y_legend = std::nullopt);

// The check of a new profile before it stays in the list. failed true on
// entry; false on return means accepted (message "noerror", or untouched
// when the profile was converted into the present d, Q or s space). A
// missing wavelength or dtt1 is asked for in dialog 124 or 134 (a value
// typed there is kept even after Cancel, "Load profile cancelled"). The
// first profile of an empty list sets the x-space and the titles.
void Check_New_Profile_XSpace(plot_state::Diffraction_Pattern_Type& pattern, plot_state::Profile_Info_Type& info,
                              bool& failed, std::string& message);
// failed false when wave(1) > 0; else true with "lambda<=0 - Value
// incorrect for " (Check_Lambda) or "vtt1 <= 0 - Value incorrect for "
// (Check_Dtt1), the trimmed file name, CR and "Operation cancelled.".
void Check_Lambda(const plot_state::Diffraction_Pattern_Type& pattern, std::string_view file_name, bool& failed,
                  std::string& message);
void Check_Dtt1(const plot_state::Diffraction_Pattern_Type& pattern, std::string_view file_name, bool& failed,
                std::string& message);

// Converts all loaded profiles to `target` ("2theta", "TOF", "d-space",
// "q-space" or "s-space") and then calls Set_Axis_Titles with it. Every
// failure is found before the first profile is touched: the same space,
// profiles of both origins for "2theta" or "TOF", a conversion that the
// present space does not allow, a cancelled or still invalid wavelength
// or dtt1 grid, a value that would come out infinite or not a number
// (Check_Conversion_Values). Only values accepted with OK in a grid stay
// changed after a failure.
void Convert_XSpace(std::string_view target, bool& failed, std::string& message);
// Before a conversion from 2theta (TOF): every loaded profile needs
// wave(1) > 0. When one has not, the grid of dialog 129 (135) asks; Cancel
// gives "Conversion of xspace cancelled", OK with values still <= 0 gives
// "Invalid value of wavelength found in:" ("Invalid values of ddt1/dtt2
// found for:") and one line per file.
void Check_All_Wavelengths(bool& failed, std::string& message);
void Check_All_Dtt1(bool& failed, std::string& message);

// The grids of the menu commands "Change wavelength" and "Change
// ddt1/dtt2": failed true after Cancel, false after OK (values not tested).
void Change_Wavelength(bool& failed);
void Change_Dtt1_Dtt2(bool& failed);

}  // namespace qv::scattering_variables
