/*
 * Loads instrument data files, called numors, as plotted profiles, or shows their headers in a
 * viewer window. Both commands, Open_Numor_Files and View_Numor_Header, let the user choose files,
 * find the instrument from the path or else from a dialog, and read the files one by one. A name
 * ending in ".Z" is first decompressed by an external program in a private directory, which has to
 * exist until the numor is read and is removed afterwards. They share the list of those
 * directories, the error state that the numor readers set, and the profile count nperfiles, which
 * is stepped back when a new profile is refused.
 */
#include "plotter/datafiles/numor_files.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/add_numors.h"
#include "library/instruments/data_directories.h"
#include "library/instruments/numor_files.h"
#include "library/instruments/numor_listings.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/os/command_text.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::datafiles {

namespace ps = plot_state;
namespace in = instruments;
namespace fs = std::filesystem;

namespace {

constexpr char CR = '\r';
constexpr std::string_view No_Temp_Message = "No temporary directory was found in your system";
constexpr std::string_view Capacity_Message = "The maximum number of profiles has been attained!";

constexpr int Dialog_Instrument = 180;
constexpr int List_Group = 1642, List_Type = 1643, List_Instrument = 1644;

// Dialog 180's lists: group, type, entry width, instruments.
struct Instrument_Family {
  // Group and type count from 1 and together identify one row of the table; `width` is the length
  // to which the names are padded in the dialog's list.
  int group, type, width;
  std::vector<std::string> names;
};
const std::vector<Instrument_Family>& families() {
  static const std::vector<Instrument_Family> f = {
      {1, 1, 5, {"Y5K", "Y5R", "Y8R", "Y1K", "Y83", "MERVO"}},
      {1, 2, 13, {"MORVANT", "Y6K", "Y3K", "Y47", "Y27", "Y74", "Y53", "SilverCompass", "LUMESKA"}},
      {2, 1, 8, {"Y48", "Y28", "Y52", "KORNA-IV"}},
      {2, 2, 9, {"MegaKARVO", "Y73", "BERNIX"}},
      {3, 1, 5, {"QN6", "QN7", "QN9", "Y9K", "GALTA"}},
      {3, 2, 6, {"QN14", "QN15", "QN18", "QN23", "QN25"}},
      {4, 1, 6, {"QN3", "QN2", "QN16", "QN19", "QN27", "QN29"}},
  };
  return f;
}
// Indexed by group - 1 and type - 1. The blank second type of the last group has no row in
// families(), so choosing it changes nothing.
const std::array<std::array<const char*, 2>, 4> Type_Names = {{
    {"Powder Diffractometers", "Single-crystal Diffractometers"},
    {"Large-scale structure Diffractometers", "Reflectometers"},
    {"Time of Flight Spectrometers", "High-resolution Spectometers"},
    {"Three-axis Spectrometers", " "},
}};

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }
std::string numor_message() { return trim(in::Numor_Error_State.message.view()); }

// Null when the pair has no instruments, as for group 4, type 2. The pointer stays valid because
// the table is static and constant.
const Instrument_Family* family_of(int group, int type) {
  for (const auto& f : families())
    if (f.group == group && f.type == type) return &f;
  return nullptr;
}

// Pads each name with blanks to the family's width without cutting a longer one: "Y8R" in a family
// of width 5 gets two blanks. An unknown pair leaves the list as it is.
void put_instruments(int group, int type) {
  const Instrument_Family* f = family_of(group, type);
  if (f == nullptr) return;
  std::vector<std::string> padded;
  for (const auto& n : f->names) {
    std::string e = n;
    e.resize(static_cast<std::size_t>(std::max<int>(f->width, static_cast<int>(n.size()))), ' ');
    padded.push_back(e);
  }
  guikit::field_put_options(List_Instrument, padded, 1);
}

// The group must be 1 to 4, since it indexes Type_Names unchecked. A new group starts with its
// first type, so the instrument list is refilled for type 1 as well.
void put_types(int group) {
  const auto& t = Type_Names[static_cast<std::size_t>(group - 1)];
  guikit::field_put_options(List_Type, {t[0], t[1]}, 1);
  put_instruments(group, 1);
}

// The private directories made by Fetch_Numor_File and not yet removed.
std::vector<std::string>& private_dirs() {
  static std::vector<std::string> d;
  return d;
}

// The entry leaves the list even if the directory could not be deleted; otherwise the loop in
// Release_All_Numor_Files, which runs until the list is empty, would not end.
void remove_private_dir(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  auto& d = private_dirs();
  d.erase(std::remove(d.begin(), d.end(), dir), d.end());
}

// The fetch's failure: the box, and the numor passed over.
void fetch_failed(std::string_view text, const std::string& dir, bool& skipped) {
  if (!dir.empty()) remove_private_dir(dir);
  messages::Show_Error(text);
  skipped = true;
}

// Every private directory left when a command ends, on every way out.
struct Fetch_Guard {
  ~Fetch_Guard() { Release_All_Numor_Files(); }
};

// The selection as the instrument search reads it: a single file's path,
// or the directory of several.
std::string selection_path(const guikit::File_Selection& s, char sep) {
  return s.names.size() == 1 ? s.directory + sep + s.names.front() : s.directory;
}

// The instrument from the path, else from dialog 180; "" ends the command.
std::string numor_instrument(const guikit::File_Selection& s, char sep) {
  std::string instrument = Instrument_From_Path(selection_path(s, sep), sep);
  if (instrument.empty()) {
    Select_Instrument(instrument);
    // Cut to four characters, the same length that Instrument_From_Path returns, so both sources
    // give names of one form: "MERVO" becomes "MERV".
    instrument = trim(instrument.substr(0, std::min<std::size_t>(instrument.size(), 4)));
  }
  return instrument;
}

// A numor is compressed when its name ends in ".Z" (a ".Z" in a folder's
// name, "run.Zr2" or a scratch folder, says nothing of the file).
bool is_compressed(std::string_view path) { return path.ends_with(".Z"); }

}  // namespace

// Looks for a folder named "data" or "data-1", or one of three digits, and returns up to four
// characters of the folder after it. For "/net/data/y8r/012345" the segments are "net", "data",
// "y8r" and "012345", and the result is "y8r". The first match decides. Text before the first
// separator is not examined, and at most 30 separators are used. An empty result means that the
// instrument is not known from the path.
std::string Instrument_From_Path(std::string_view path, char sep) {
  std::vector<std::size_t> seps;
  for (std::size_t i = 0; i < path.size() && seps.size() < 30; ++i)
    if (path[i] == sep) seps.push_back(i);
  // Segment i runs from its separator to the next one, or to the end of the path for the last, and
  // is cut to six characters, enough to compare with "data-1".
  const auto segment = [&](std::size_t i) {
    const std::size_t start = seps[i] + 1;
    const std::size_t end = i + 1 < seps.size() ? seps[i + 1] : path.size();
    std::string s(path.substr(start, end - start));
    if (s.size() > 6) s.resize(6);
    return s;
  };
  for (std::size_t i = 0; i < seps.size(); ++i) {
    const std::string s = segment(i);
    // Doubled separators make empty segments, which are passed over here.
    if (runtime::Trimmed_Length(s) == 0) continue;
    int cycle = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), cycle);
    // All three characters must be consumed as a number of at least 1: "123" passes, while "12a",
    // "000" and "-12" do not.
    const bool is_cycle = s.size() == 3 && ec == std::errc() && p == s.data() + s.size() && cycle >= 1;
    if (trim(s) != "data" && s != "data-1" && !is_cycle) continue;
    // Nothing follows the matching folder, so there is no instrument to name.
    if (i + 1 >= seps.size()) return "";
    const std::string next = segment(i + 1);
    return trim(next.substr(0, std::min<std::size_t>(next.size(), 4)));
  }
  return "";
}

// Runs dialog 180 in its own message loop and returns the chosen name without its padding. The
// result stays empty when the dialog does not load, is cancelled or is closed.
void Select_Instrument(std::string& instrument) {
  instrument.clear();
  if (!guikit::dialog_load(Dialog_Instrument)) return;
  int group = 1, type = 1;
  guikit::field_put_option(List_Group, 1);
  put_types(1);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  bool ok = false;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // The main window is still repainted while the dialog waits, since its messages arrive in this
    // loop too.
    if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
      plot_engine::Refresh_Plot_Window();
      continue;
    }
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog_Instrument) continue;
    guikit::dialog_select(Dialog_Instrument);
    if (m.kind == guikit::Message_Kind::Field_Changed) {
      // Whichever field the message names, the lists follow the group and
      // the type now chosen.
      int g = group, t = type;
      guikit::field_get_option(List_Group, g);
      guikit::field_get_option(List_Type, t);
      // A change of group is handled first and resets the type to 1, because the type list is
      // replaced with it. The range test protects the index into Type_Names; a type without a
      // family is ignored.
      if (g != group && g >= 1 && g <= 4) {
        group = g;
        type = 1;
        put_types(group);
      } else if (t != type && family_of(group, t) != nullptr) {
        type = t;
        put_instruments(group, type);
      }
      continue;
    }
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == guikit::Button_Ok) {
      ok = true;
      break;
    }
  }
  // Undoes the enabling made before the loop; each way out of the loop passes here.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::dialog_select(Dialog_Instrument);
  if (ok) {
    std::string entry;
    // The text has to be read before the dialog is unloaded.
    guikit::field_get_text(List_Instrument, entry);
    instrument = trim(entry);
  }
  guikit::dialog_unload();
}

// Copies a compressed numor to a new private directory and decompresses it there, so the original
// is not touched. On success `path` names the decompressed file, `name` has lost its ".Z", and
// `fetched` tells the caller to release the file after reading. On failure a box is shown,
// `skipped` is set, and `path` and `name` keep their values.
void Fetch_Numor_File(std::string& path, std::string& name, bool /*skip_without_temp*/, bool& fetched,
                      bool& skipped) {
  fetched = false;
  skipped = false;
  std::string temp = trim(in::numor_temp_dir.view());
  if (temp.empty()) {
    messages::Show_Information(No_Temp_Message);
    skipped = true;
    return;
  }
  if (temp.back() != '/' && temp.back() != '\\') temp += ps::Plotter_Configuration.Dir_Sep;
  // mkdtemp replaces the six X's in place, which is why the template is a modifiable string, and
  // creates a directory with a name not yet in use. Numors of equal names therefore cannot meet in
  // the temporary directory.
  std::string templ = temp + "qv_numor_XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {
    messages::Show_Information(No_Temp_Message);
    skipped = true;
    return;
  }
  const std::string dir = templ;
  // Entered in the list at once, so that a caller's Fetch_Guard removes the directory whatever
  // happens next.
  private_dirs().push_back(dir);
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  const std::size_t cut = name.rfind(sep);
  const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  const std::string copy = dir + sep + base;
  std::string why;
  if (!os::copy_file(path, copy, &why))
    return fetch_failed("The numor " + path + " could not be copied to " + dir + ": " + why, dir, skipped);
  // The copy takes the numor's permission bits; a read-only numor would
  // stop the program from replacing its copy.
  ::chmod(copy.c_str(), S_IRUSR | S_IWUSR);

  // The preference is a command line, not just a program name: "gzip -d" becomes two arguments,
  // and the numor's name is appended as the last.
  std::vector<std::string> argv =
      os::split_command_text(ps::Plot_Preferences.environment.compression_program.trimmed());
  if (argv.empty())
    return fetch_failed("No decompression program is set in the preferences to read " + path, dir, skipped);
  const std::string program = argv.front();
  argv.push_back(base);
  os::Run_Options options;
  options.flags = os::Run_Wait;
  // Running inside the private directory lets the bare file name suffice as argument, and the
  // result is looked for there.
  options.working_directory = dir;
  const os::Run_Result r = guikit::run_command(argv, options);
  if (!r.started())
    return fetch_failed("The decompression program '" + program + "' could not be started for " + path +
                            (r.reason.empty() ? "" : ": " + r.reason),
                        dir, skipped);
  // A program that ran but ended with a nonzero status or by a signal counts as failed, even if it
  // left some output.
  if (r.outcome != os::Run_Outcome::Exited || r.exit_status != 0)
    return fetch_failed("The decompression program '" + program + "' failed (" +
                            (r.outcome == os::Run_Outcome::Exited ? "exit status " + std::to_string(r.exit_status)
                                                                  : "signal " + std::to_string(r.signal)) +
                            ") on " + path,
                        dir, skipped);
  // The expected result is the name without its ending: "012345.Z" gives "012345". The file is
  // looked for because an exit status of 0 alone does not prove that it was written.
  const std::size_t z = base.rfind(".Z");
  const std::string plain = base.substr(0, z);
  std::error_code ec;
  if (plain.empty() || !fs::is_regular_file(dir + sep + plain, ec))
    return fetch_failed("The decompression program '" + program + "' left no file " + plain + " in " + dir + " for " +
                            path,
                        dir, skipped);
  const std::size_t nz = name.rfind(".Z");
  if (nz != std::string::npos) name.erase(nz);
  path = dir + sep + plain;
  fetched = true;
}

// Removes the directory of `path` only if it is one that Fetch_Numor_File made; for a path
// elsewhere it does nothing, so a user's own folder is not deleted. The comparison is of exact
// text, so pass the path as the fetch returned it.
void Release_Numor_File(std::string_view path) {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  const std::size_t cut = path.rfind(sep);
  if (cut == std::string_view::npos) return;
  const std::string dir(path.substr(0, cut));
  const auto& d = private_dirs();
  if (std::find(d.begin(), d.end(), dir) != d.end()) remove_private_dir(dir);
}

void Release_All_Numor_Files() {
  while (!private_dirs().empty()) remove_private_dir(private_dirs().back());
}

// Decides whether the profile just read into slot n stays in the list. Slot n must be the last
// one, because a refusal sets nperfiles to n - 1 and thereby drops it. True means that the profile
// has its information set and its name is among the recent files.
bool Admit_Numor_Pattern(int n, std::string_view path, std::string_view info_name, std::string_view recent_name,
                         std::string_view instrument) {
  auto& p = ps::Profile_Pattern(n);
  std::string why;
  if (!Pattern_Is_Usable(p, why)) {
    messages::Show_Error(std::string(why == "npts<1" ? "ERROR in file: " : "ERROR Opening file: ") + trim(path) + CR +
                         why);
    ps::nperfiles = n - 1;
    return false;
  }
  // The arrays may be longer than the number of points; they are cut so that both agree.
  if (p.npts != static_cast<int>(p.x.size())) ps::Trim_Profile_Arrays(p);
  // Set before the check below, which takes this information together with the pattern.
  Set_File_Profile_Info(ps::Profile_Info(n), trim(info_name), "", "DATA", instrument);
  bool failed = true;
  std::string message;
  scattering_variables::Check_New_Profile_XSpace(p, ps::Profile_Info(n), failed, message);
  if (failed) {
    messages::Show_Error(trim(message));
    ps::nperfiles = n - 1;
    return false;
  }
  // Reached after both tests, so a refused file does not enter the recent files.
  Add_Recent_File(recent_name);
  plot_engine::Update_Recent_Files_Menu();
  return true;
}

// Adds one numor as a new last profile. `full` is set only when the list has no room left; a numor
// refused for another reason leaves it false, so the caller can go on with the next one.
void Append_Numor_Profile(const in::Numor_Powder_Type& numor, std::string_view path, std::string_view info_name,
                          std::string_view recent_name, bool& full) {
  full = false;
  if (ps::nperfiles >= ps::Max_Profiles) {
    messages::Show_Information(Capacity_Message);
    full = true;
    return;
  }
  // The count is raised before the slot is filled, so both refusals, here and in
  // Admit_Numor_Pattern, have to set it back to n - 1.
  const int n = ++ps::nperfiles;
  // The adder takes a series of numors with a flag for each; here the series has one member, which
  // is switched on.
  const bool active[1] = {true};
  in::Add_Numors_To_Pattern({&numor, 1}, 1, {active, 1}, ps::Profile_Pattern(n));
  // The adder's own refusal says more than the empty range it leaves.
  if (in::Numor_Error_State.flag) {
    messages::Show_Error(numor_message());
    ps::nperfiles = n - 1;
    return;
  }
  Admit_Numor_Pattern(n, path, info_name, recent_name, numor.instrument.view());
}

// Sets the array mode of the last profile only: with 20 profiles or fewer it is "RIETV", from 21
// on "DATA". The profiles are marked uniform even when none was loaded.
void Finish_Numor_Loading() {
  if (ps::nperfiles > 0)
    diffraction_patterns::Set_Pattern_Arrays_Mode(ps::Profile_Pattern(ps::nperfiles),
                                                  ps::nperfiles > 20 ? "DATA" : "RIETV");
  ps::Uniform_Profiles = true;
}

// Collects the headers of the named numors as text in a memory unit. False comes with a message;
// `stopped` is then true only if the instrument has no header reader here, which lets the caller
// tell this from a read error. A compressed numor that could not be fetched is left out without
// making the result false.
bool Numor_Header_Listing(std::string_view directory, const std::vector<std::string>& names,
                          std::string_view instrument, std::string& listing, std::string& message, bool& stopped) {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  listing.clear();
  message.clear();
  stopped = false;
  // Also covers the break for an unknown instrument, which leaves the loop before a fetched file
  // is released.
  Fetch_Guard guard;
  int unit = -1;
  text::Get_Free_Unit(unit);
  if (unit < 0 || runtime::Connect_Unit_To_Memory(unit) != 0) {
    message = "No free unit for the header listing";
    return false;
  }
  // A name taken from a path may be in lower case, as "y5r", while the codes compared below are in
  // upper case.
  const std::string code = text::Upper_Case(trim(instrument));
  const bool powder = code == "Y5R" || code == "Y83" || code == "Y1K" || code == "Y5K" || code == "Y8R";
  const bool sxtal = code == "Y3K" || code == "Y74";
  bool ok = true;
  for (const auto& n : names) {
    std::string path = std::string(directory) + sep + n, name = n;
    bool fetched = false, skipped = false;
    if (is_compressed(path)) {
      Fetch_Numor_File(path, name, true, fetched, skipped);
      if (skipped) continue;
    }
    if (powder) {
      in::Numor_Powder_Type numor;
      in::Read_Powder_Numor(path, code, numor, true);
      if (!in::Numor_Error_State.flag) in::Write_Powder_Numor_Header(numor, unit);
    } else if (sxtal) {
      in::Numor_SXTAL_Type numor;
      in::Read_SXTAL_Numor(path, code, numor, true);
      if (!in::Numor_Error_State.flag) in::Write_SXTAL_Numor_Info(numor, unit);
    } else {
      message = "Impossible to read Numor of Instrument " + trim(instrument);
      stopped = true;
      ok = false;
      break;
    }
    // Released before the error test, so the private directory is gone whether or not the read
    // succeeded.
    if (fetched) Release_Numor_File(path);
    if (in::Numor_Error_State.flag) {
      message = numor_message();
      ok = false;
      break;
    }
  }
  // Taken before the unit is closed, and on failure too, so headers written before a bad numor are
  // still returned.
  listing = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  return ok;
}

// Replaces the loaded profiles by the chosen numors. A numor that fails to decompress is passed
// over, a read error ends the command, and a full list ends the loop but still finishes the
// loading.
void Open_Numor_Files() {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  in::Set_Default_Data_Dirs();
  guikit::File_Selection s;
  if (!guikit::choose_files(0, "Numor Data File |*.*;*.Z|", "Select Numors to open", "", s) || s.names.empty())
    return;
  const std::string instrument = numor_instrument(s, sep);
  if (instrument.empty()) return;
  // Cleared only once files and instrument are known, so a cancelled choice leaves the present
  // profiles in place.
  ps::nperfiles = 0;
  Fetch_Guard guard;
  in::Numor_Powder_Type numor;
  for (const auto& n : s.names) {
    std::string path = s.directory + sep + n, name = n;
    bool fetched = false, skipped = false;
    if (is_compressed(path)) {
      Fetch_Numor_File(path, name, true, fetched, skipped);
      if (skipped) continue;
    }
    in::Read_Powder_Numor(path, instrument, numor);
    // The numor is in memory now, so its decompressed copy can go; `path` serves only as text in
    // messages from here on.
    if (fetched) Release_Numor_File(path);
    if (in::Numor_Error_State.flag) {
      messages::Show_Error(numor_message());
      return;
    }
    bool full = false;
    // The name as chosen, with its ".Z", goes to the profile information and the recent files, not
    // the shortened one.
    Append_Numor_Profile(numor, path, n, n, full);
    if (full) break;
  }
  Finish_Numor_Loading();
}

void View_Numor_Header() {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  in::Set_Default_Data_Dirs();
  guikit::File_Selection s;
  if (!guikit::choose_files(0, "Numor Data File |*.*;*.Z|", "Select Numors to open", "", s) || s.names.empty())
    return;
  const std::string instrument = numor_instrument(s, sep);
  if (instrument.empty()) return;
  std::string listing, message;
  bool stopped = false;
  // A read error ends the command with a box. An instrument without a header reader gives a notice
  // instead, and the viewer still opens.
  if (!Numor_Header_Listing(s.directory, s.names, instrument, listing, message, stopped)) {
    if (!stopped) {
      messages::Show_Error(message);
      return;
    }
    messages::Show_Information(message);
  }
  // The listing is shown from memory: a file of a fixed name in the numor
  // folder would replace, and then delete, a file of the user's of that
  // name.
  const int window = guikit::open_child_window("Internal Viewer Window", 640, 480);
  if (window >= 0) {
    guikit::select_window(window);
    guikit::editor_open("", guikit::Editor_Mode::Read_Only);
    // Ends the text with a line break unless it is empty or already has one.
    guikit::editor_append(listing.empty() || listing.back() == '\n' ? listing : listing + '\n');
    // The viewer is closed by the user; the command waits for it. A close of
    // the main window ends the viewer too and goes on to the main loop, which
    // ends the program.
    for (;;) {
      const guikit::Message m = guikit::next_message();
      if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
        plot_engine::Refresh_Plot_Window();
        continue;
      }
      if (m.kind == guikit::Message_Kind::Close_Request && m.window == guikit::Main_Window) {
        // The close request is put back so that the main loop receives it; taken here, it would be
        // lost and the program would stay open.
        guikit::put_back_message(m);
        break;
      }
      if (m.kind == guikit::Message_Kind::Close_Request && m.window == window) break;
    }
    guikit::close_child_window(window);
    guikit::select_window(guikit::Main_Window);
  }
}

}  // namespace qv::datafiles
