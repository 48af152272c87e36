/*
 * Ties the suite's file extensions to menu commands and chooser filters, and sets the current
 * file. One directory pass counts extensions in the order of File_Types, and the menu update
 * enables items by the same index. Both choosers end in select_file, which enters the file's
 * directory before it changes the shared Working_Dir, Current_File_Name, Current_Code and
 * Current_Type. The editor call starts the program named in the settings or fills a single child
 * window remembered in Editor_Window. The change watch holds one reference that carries no file
 * name, so Reset_File_Watch has to come before a different file is watched.
 */
#include "launcher/launcher_shell/file_types.h"

#include <iostream>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/command_text.h"
#include "platform/os/directories.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

const std::array<File_Type_Row, 37> File_Types = {{
    {"atm", 40029, "ATM (Atom List Files)", "Atom List File|*.atm|"},
    {"bac", 40017, "BAC (Background Files)", "Background File|*.bac|"},
    {"bsr", 40032, "BSR (Output TolUvern Information)", "Output TolUvern File|*.bsr|"},
    {"bvs", 40036, "BVS ( Bond Valence Information Files)", "Bond Valence Information File|*.bvs|"},
    {"cfl", 40035, "CFL (General Input Files)", "General Input File|*.cfl|"},
    {"cif", 40034, "CIF (Crystallographic Information Files)", "Crystallographic Information File|*.cif|"},
    {"mcif", 40135, "mCIF (Magnetic CIF)", "Magnetic Crystallographic Information File|*.mcif|"},
    {"col", 40039, "COL (Reflections Files)", "Reflection File|*.col|"},
    {"cor", 40022, "COR (Intensity Correction Files)", "Intensity Correction File|*.cor|"},
    {"dat", 40019, "DAT (Input Data Files)", "Input Data File|*.dat|"},
    {"dic", 40126, "DIC (DicVol Input Files)", "DicVOL input Files|*.dic|"},
    {"xys", 40059, "XY, XYS (XY or XYS files, Instr=10)", "XY/XYS File|*.xy; *.xys|"},
    {"dis", 40030, "DIS (Geometric Calculations Files)", "Geometric Calculations File|*.dis|"},
    {"flts", 40048, "FLTS (Faults files)", "Faults input File|*.flts|"},
    {"fou", 40042, "FOU ( Structure Factors Files)", "Structure Factors File|*.fou|"},
    {"fsq", 40041, "FSQ ( Reflections Data Files)", "Reflections Data File|*.fsq|"},
    {"kvs", 40051, "KVS (Quorvane Studio Files)", "Quorvane Studio File|*.kvs;*.cfl|"},
    {"hkl", 40038, "HKL ( General Reflections Files)", "General Reflections File|*.hkl|"},
    {"inp", 40031, "INP (Fourier Input Files)", "Input Fourier File|*.inp|"},
    {"int", 40027, "INT (Integrated Intensity Files)", "Integrated Intensity File|*.int|"},
    {"irf", 40020, "IRF  (Instrumental Resolution Files)", "Instrumental Resolution File|*.irf|"},
    {"mic", 40023, "MIC (Microstructural Information Files)", "Microestructural Information File|*.mic|"},
    {"mrg", 40057, "MRG (Merged reflection Files)", "Merged reflection File|*.mrg|"},
    {"out", 40024, "OUT (General Output Information)", "Output General File|*.out|"},
    {"pcr", 40018, "PCR (Quorvane Input Control Files)", "Input Control File|*.pcr|"},
    {"pks", 40056, "PKS (Peaks from Fourier Maps)", "Peaks from Fourier Maps|*.pks|"},
    {"prf", 40052, "PRF (Profile Refinement Files)", "Profile Refinement File|*.prf|"},
    {"red", 40037, "RED ( Input VenoKal Files)", "Input VenoKal File|*.red|"},
    {"rej", 40040, "REJ (Rejected Reflections Files )", "Rejected Reflections File|*.rej|"},
    {"sat", 40065, "SAT (Input file for Q_Velmor)", "Input file for Q_Velmor|*.sat|"},
    {"shp", 40021, "SHP (Numerical Profile Files)", "Numerical Profile File|*.shp|"},
    {"smb", 40033, "SMB (Input TolUvern Files)", "Input TolUvern File|*.smb|"},
    {"sub", 40026, "SUB (Profile Output Files)", "Profile Output File|*.sub|"},
    {"sum", 40025, "SUM (Summary Information Files)", "Summary Information File|*.sum|"},
    {"sup", 40066, "SUP (Output File of Q_Velmor)", "Q_Velmor Output File|*.kup|"},
    {"sym", 40028, "SYM (Symmetry Output Files)", "Symmetry Output File|*.sym|"},
    {"tpcr", 40131, "TPCR (Info to be pasted in PCR files)", "Info to be Pasted in PCR Files|*.tpcr|"},
}};

// The pointer leads into the constant table, so it stays valid and is not to be released; null
// lets Launcher_Command go on to its other commands.
const File_Type_Row* find_file_type(int command) {
  for (const auto& r : File_Types)
    if (r.command == command) return &r;
  return nullptr;
}

std::string General_File_Filter() {
  const std::string a =
      "Input Control Files (*.pcr)|*.pcr|Faults Input Files (*.flts)|*.flts|General Input Files (*.cfl)|*.cfl|"
      "Cristallographic Information Files (*.cif)|*.cif|";
  const std::string b =
      "Input TolUvern Files (*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|General Output Information "
      "(*.out)|*.out|";
  // The joined text is well below 1024 characters, so nothing is cut; entries added beyond that
  // limit would be lost, perhaps from the middle of a pattern.
  return (a + b).substr(0, 1024);
}

namespace {

// The row of an extension, the first of equal ones; -1 none.
int row_of(std::string_view ext) {
  // Compared as spelt, case included: "pcr" gives index 24, "PCR" gives -1.
  for (std::size_t i = 0; i < File_Types.size(); ++i)
    if (std::string_view(File_Types[i].ext) == ext) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::array<int, 37> Count_File_Types(const std::string& directory) {
  std::array<int, 37> counts{};
  os::for_each_file(directory, [&counts](std::string_view name) {
    // Only the text after the last dot counts: "si.old.pcr" adds one to the pcr row. A name
    // without a dot is passed over.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return;
    const int r = row_of(name.substr(dot + 1));
    if (r >= 0) ++counts[static_cast<std::size_t>(r)];
  });
  return counts;
}

void Update_File_Menu() {
  // Reads the process's current directory, not Working_Dir, so a change of directory has to be
  // made before this call.
  const auto counts = Count_File_Types(".");
  for (std::size_t i = 0; i < File_Types.size(); ++i) guikit::set_menu_enabled(File_Types[i].command, counts[i] >= 1);
}

namespace {

bool select_file(std::string_view filter, bool general) {
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, "Select Quorvane Suite Files", "", path))
    return false;
  const auto k = path.rfind(Launcher_Settings.Dir_Separator);
  if (k == std::string::npos) return false;
  // The separator stays with the directory: with "/" as separator, "/data/run/si.pcr" gives
  // "/data/run/" and "si.pcr".
  const std::string dir = path.substr(0, k + 1);
  std::string why;
  // Entered before the shared values are set, so a failure leaves the old directory and the old
  // file in force together.
  if (!os::change_directory(dir, &why)) {
    messages::Show_Error("The directory " + dir + " cannot be entered (" + why + "): the current file is unchanged");
    return false;
  }
  (void)general;  // both choosers split the name at its last dot
  Working_Dir = dir;
  Current_File_Name = path.substr(k + 1);
  const Name_Parts p = Split_File_Name(Current_File_Name.view(), true);
  Current_Code = p.code;
  Current_Type = p.type;
  Show_Current_File();
  return true;
}

}  // namespace

bool Select_Suite_File() { return select_file(General_File_Filter(), true); }

bool Select_File_By_Type(std::string_view filter) { return select_file(filter, false); }

void Clear_Current_File() {
  Current_Code.blank();
  Current_Type.blank();
  // Parts 4 and 6 are the values beside the labels "Code File:" and "Type:", which stay.
  guikit::status_bar_put_text(4, "");
  guikit::status_bar_put_text(6, "");
}

void Open_In_Editor(std::string_view file) {
  const std::string name(runtime::Trim_Right(file));
  const std::string editor(Launcher_Settings.Editor.trimmed());
  if (editor.empty()) {
    // The number alone is not enough, as the window may be gone; only a window that still exists
    // turns the request away.
    if (Editor_Window > 0 && guikit::window_exists(Editor_Window)) return;
    const int w = guikit::open_child_window("Quorvane Suite Editor", 800, 600);
    if (w < 0) return;
    guikit::select_window(w);
    if (!guikit::editor_open(name, guikit::Editor_Mode::Editable)) {
      // Editor_Window is not yet set here, so a file that cannot be read leaves no window behind
      // and does not block the next request.
      guikit::close_child_window(w);
      if (guikit::window_exists(guikit::Main_Window)) guikit::select_window(guikit::Main_Window);
      messages::Show_Error("The file " + name + " cannot be read into the editor");
      return;
    }
    Editor_Window = w;
    return;
  }
  // The program is the whole setting, or the part before its first
  // " -" (its options follow as words); a setting holding quotes is split
  // as it is written.
  std::vector<std::string> argv;
  if (editor.find_first_of("\"'") != std::string::npos) {
    argv = os::split_command_text(editor);
  } else if (const auto opt = editor.find(" -"); opt != std::string::npos) {
    // The program part is not split at blanks: "/opt/my editor/ed -n 5" gives "/opt/my editor/ed",
    // "-n" and "5". A path that itself holds " -" would be cut there, so it has to be quoted in
    // the settings.
    argv.push_back(editor.substr(0, opt));
    for (auto& w : os::split_command_text(editor.substr(opt))) argv.push_back(w);
  } else {
    argv.push_back(editor);
  }
  if (argv.empty()) return;
  // The file goes in as one argument after the options, so blanks in its name do not divide it.
  if (!name.empty()) argv.push_back(name);
  std::string shown;
  for (const auto& a : argv) shown += (shown.empty() ? "" : " ") + a;
  std::cout << "Prog_Editor: " << shown << std::endl;
  const os::Run_Result r = guikit::run_command(argv, 0);
  if (!r.started())
    messages::Show_Error("The editor " + argv[0] + " could not be started: " +
                         (r.reason.empty() ? std::string("the system gave no reason") : r.reason));
}

namespace {

os::File_Info watch_reference;

}  // namespace

void Reset_File_Watch() { watch_reference = os::File_Info{}; }

// Times are compared from year down to second, and size only decides between equal times. The
// first call after a reset cannot ask, as it has nothing to compare with.
bool Watch_File_Change(std::string_view file) {
  const std::string name(runtime::Trim_Right(file));
  if (name.empty()) return false;
  const os::File_Info now = os::file_info(name);
  // A size of 0 or less, as when a file is met empty during a rewrite, never asks; an existing
  // reference is kept, so the next look still compares with the old state.
  if (now.size <= 0 || watch_reference.size <= 0) {
    // The first look at a file only takes the reference.
    if (now.size > 0 && watch_reference.size <= 0) watch_reference = now;
    return false;
  }
  const int a[] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  const int b[] = {watch_reference.year,   watch_reference.month,  watch_reference.day,
                   watch_reference.hour,   watch_reference.minute, watch_reference.second};
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    if (a[i] == b[i]) continue;
    // The first unequal part decides. From 31 July 23:59:59 to 1 August 00:00:00 the month 8 > 7
    // settles it, and the smaller day is not looked at.
    if (a[i] < b[i]) return false;
    changed = true;
    break;
  }
  if (!changed && now.size != watch_reference.size) changed = true;
  if (!changed) return false;
  messages::Ask_Yes_No("The file " + name + " was modified by external program\nRe-load File?");
  // Renewed whatever the answer, so the same change is not asked about twice.
  watch_reference = now;
  return true;
}

}  // namespace qv::launcher_shell
