// The commands of the front end that stand apart from its form: the code from
// the command line or a chosen file, the help file's path, and the run of the
// representation-analysis program with the check that it wrote its listing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "representations/irreps_frontend/smb_dialog_store.h"

namespace qv::irreps_frontend {

// Argument 1 of the command line: path_code is what stands before the "."
// of its file name's extension (blank for an argument without one; a dot in
// a folder above the file is no extension), file_code the part of path_code
// after its last separator.
void Read_Command_Line_Code(std::string_view argument, char separator, std::string& path_code,
                            std::string& file_code);

// A name chosen in the open-file dialog: as the command line, except that a
// name without "." is taken whole.
void Code_Of_Chosen_File(std::string_view name, char separator, std::string& path_code, std::string& file_code);

// The message for a file the front end cannot read: one whose extension is
// not .smb (in any case), such as a .cfl; "" for a .smb file or a name with
// no extension (the code then names the .smb file).
std::string Not_Smb_File_Message(std::string_view name);

// <suite>/Html/toluvern.html ("" when the suite directory is blank). The
// Windows help file (Help/toluvern.chm) has no viewer on this platform.
std::string Help_File_Path(std::string_view suite_directory, char separator);

// The code of a run: the trimmed file_code, or the trimmed path_code when
// file_code is blank, at most 80 characters.
std::string Run_Code(const Irreps_Dialog_Store& s);

struct Run_Outcome_Text {
  bool listing_written = false;  // <code>.bsr was written by this run
  std::vector<std::string> messages;
};

// Starts `program` (the file the suite's lookup finds for it: beside this
// program, in QUORVANE, on PATH) with the argument vector {file, code}
// through the kit's command runner, hidden and waited for, with the busy
// cursor. A program that is not there (the message names the places looked
// in), cannot be started, or ends with a non-zero status, gives a message
// (the last line the program wrote on standard error, its reason, after
// the status);
// the listing counts as written only when <code>.bsr was written after the
// start.
Run_Outcome_Text Run_Irreps_Program(const Irreps_Dialog_Store& s, const std::string& program = "TolUvern");

}  // namespace qv::irreps_frontend
