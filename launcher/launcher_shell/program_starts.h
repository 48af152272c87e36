// Starting programs, documents and web pages, and the result viewers that
// open the job's files in their fixed orders.
// Uses: the kit's command runner and help viewer, the message windows, the
// settings, the current file.
//
// Every start is an argument vector handed to the kit's runner; nothing is
// ever composed into a command text for a shell, so a code, a file name or
// a setting holding blanks, quotes, ';' or '$(...)' reaches the program as
// plain bytes. The program is the file the suite's lookup finds for its
// launch name (os::find_peer_program: beside the launcher's own file, in
// QUORVANE, on PATH; a name holding '/' as it stands):
//   console program   words of Prefix, the program's file, args...
//                     xterm -geometry 140 ... -e /opt/q/bin/zq2k abc abc lprompt
//   other program     the program's file, args...   /opt/q/bin/ViGOL abc.pcr
//   a name holding a double quote is split into words first (a user tool
//   with options: "/opt/my tool" -v  gives  /opt/my tool, -v).
// On Windows the launch names are composed as that system's launcher does
// (Quorvane_Dir + the name for a console program, the bare name otherwise)
// and the system searches.
// A program that is not there gets an error box naming it and the places
// looked in, before anything starts (a terminal would only close at once);
// one that cannot be started, the box with the runner's reason; a waited
// program that ends with a non-zero status says so in status-bar part 8.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

namespace qv::launcher_shell {

using Arguments = std::vector<std::string>;

// The argument vector of a start (empty for a blank program).
Arguments Compose_Program_Vector(std::string_view program, const Arguments& args, bool console);

// Starts a program with the runner's flags (0 start and go on, 2 wait,
// 3 hide and wait; 16, the Windows shell prefix, means nothing here). A
// blank program starts nothing (outcome Not_Started, no message).
os::Run_Result Run_Suite_Program(std::string_view program, int flags, const Arguments& args = {},
                                 bool console = false);

// The Browser setting's words, then the target. Blank Browser: nothing.
void Open_In_Browser(std::string_view target);
// A document: on Linux the kit's help viewer; on Windows and macOS "open"
// on the file, waited for (a missing file is reported first).
void Open_Document(std::string_view file);
// macOS: a dialog of two lines through osascript (no shell; the texts are
// escaped for the AppleScript string).
void Show_Mac_Message(std::string_view first, std::string_view second);
// Removes every single quote, double quote and backslash.
void Strip_Quote_Characters(std::string& text);

// The result viewers. `from_menu`: the user asked for the viewer, so it
// starts alone (after the message of the plotters) when no file is found;
// without it, nothing happens then.
void Run_Plotter_On_Job(bool from_menu);
void Run_Old_Plotter(bool from_menu);
void Run_Old_Plotter_On_Job();
void Run_Viewer3D(bool from_menu);
void Run_Viewer3D_On_Job();
// VESTA alone. A blank VESTA setting (the viewer asked for: alone, or on
// the job's file) starts nothing and gets the error box that names the
// setting to fill in, as Dysnomia's does.
void Run_VESTA();
void Run_VESTA_On_Job(bool from_menu);
void Run_Fourier_Viewer_On_Job(bool from_menu);
// The console Fourier program on CODE.inp, else on CODE_1.inp to
// CODE_9.inp up to the first missing one; each run hidden and waited for.
void Run_Fourier_On_Job();
// Whether the Dysnomia setting names a program; the box above when not.
bool Dysnomia_Is_Set();
void Run_Dysnomia();
void Run_Dysnomia_On_Job();
void Run_Dysnomia_If_Asked(bool asked);

// The file that the plotter, the VESTA rule and the 3-D viewer would open
// ("" none), in their orders.
std::string Plotter_File();
std::string VESTA_File();

}  // namespace qv::launcher_shell
