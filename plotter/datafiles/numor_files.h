// Numor files in the plotter: the instrument from the folder names, dialog
// 180 of the institute's instruments, the fetching of a compressed numor
// into a private scratch directory, one read numor turned into a profile,
// the closing step of a loading loop, and the header listing of numors.
// Uses: the numor module (records, readers, listings, directories), the
// plotter's tables and preferences, the kit's dialogs, runner and choosers,
// the atomic writer of this folder.
//
// A compressed numor is never unpacked where it lies: its copy goes into a
// directory made with mkdtemp inside the numor module's scratch directory
// (numor_temp_dir), the preferences' decompression program is started there
// by argument vector (its words from the settings text, then the copy's
// name), and that directory is removed with what it holds when the numor
// has been read, or at the latest when the command ends. Nothing outside
// such a directory is ever deleted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/instruments/numor_records.h"

namespace qv::datafiles {

// The instrument that the folders of a path name: the first four
// characters of the folder after one named "data" or "data-1" (case kept),
// or after a three-digit cycle folder such as "081" (a number of at least
// 1). Folder names are compared in their first 6 characters and at most
// 30 separators are looked at. "" when no folder tells it (also when the
// matching folder is the last one).
std::string Instrument_From_Path(std::string_view path, char sep);

// Dialog 180 "Norvald Instrument": the group, the type and the
// instrument lists. `instrument` is the chosen entry, trimmed, or "" after
// Cancel.
void Select_Instrument(std::string& instrument);

// Makes the compressed numor `path` (its name `name`, both ending in ".Z")
// readable: on return with fetched true, `path` is the unpacked copy in a
// private directory and `name` has lost its ".Z". Otherwise skipped is
// true and a message box has said why:
//   "No temporary directory was found in your system" (numor_temp_dir blank,
//   or no private directory can be made in it), the copy that failed, the
//   decompression program that could not start, that exited non-zero, or
//   that left no file without ".Z" (the program and the file named).
// skip_without_temp is kept for the callers: a numor that cannot be
// fetched is passed over by Open_Numor_Files and ends Open_Instrument_Numors.
void Fetch_Numor_File(std::string& path, std::string& name, bool skip_without_temp, bool& fetched,
                      bool& skipped);
// Removes the private directory that holds `path`, with what it holds; a
// path that no fetch made is left alone.
void Release_Numor_File(std::string_view path);
// Removes every private directory still left by Fetch_Numor_File (the
// commands call it on every way out).
void Release_All_Numor_Files();

// Profile nperfiles + 1 from the numor, through the numor module's adder.
// full is true, after "The maximum number of profiles has been attained!",
// when the list holds 2000 profiles. A numor that the adder refuses (its
// message shown), or whose pattern fails the checks of Admit_Numor_Pattern,
// leaves nperfiles as it was.
void Append_Numor_Profile(const instruments::Numor_Powder_Type& numor, std::string_view path,
                          std::string_view info_name, std::string_view recent_name, bool& full);
// The checks of profile n, built already: "ERROR Opening file: " path CR
// "xmin value >= xmax value", "ERROR in file: " path CR "npts<1", "ERROR
// Opening file: " path CR "x(1)>=x(npts)", then the x-space check; a
// profile that fails is dropped (nperfiles = n - 1) and false returned. An
// admitted profile gets the info record (info_name, origin "DATA", the
// instrument as its format) and recent_name enters the recent files.
bool Admit_Numor_Pattern(int n, std::string_view path, std::string_view info_name, std::string_view recent_name,
                         std::string_view instrument);
// The closing step of a loading loop: the last profile's arrays in mode
// "DATA" when more than 20 profiles are loaded, else "RIETV"; the profiles
// are then uniform.
void Finish_Numor_Loading();

// The header listing of the numors `names` of `directory` for the header
// viewer: powder instruments (Y5R, Y83, Y1K, Y5K, Y8R) through
// Write_Powder_Numor_Header, Y3K and Y74 through Write_SXTAL_Numor_Info,
// compressed numors fetched first. False with `message` when a read fails
// (the numor module's message) or the instrument is none of these
// ("Impossible to read Numor of Instrument " + the name, with `listing`
// holding the headers written so far and `stopped` true).
bool Numor_Header_Listing(std::string_view directory, const std::vector<std::string>& names,
                          std::string_view instrument, std::string& listing, std::string& message, bool& stopped);

}  // namespace qv::datafiles
