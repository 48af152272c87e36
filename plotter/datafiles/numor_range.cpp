/*
 * Runs dialog 182 and acts on it: a range of numors is loaded as profiles, written as a one-line
 * input file for Pul_Varo, or both. Open_Instrument_Numors drives the work. It calls
 * Select_Numor_Range for the instrument, directory, range and flags, then turns each number of the
 * range into a file name, fetches the file if it is compressed, reads it and appends a profile.
 * While the dialog is open, Widen_Numor_Range proposes the range from a directory listing; after
 * OK, Pul_Varo_Command_Line builds the text to write. The profile count in plot_state and the
 * numor module's error flag are shared with other code, so the flag is tested right after each
 * read.
 */
#include "plotter/datafiles/numor_range.h"

#include <algorithm>
#include <charconv>

#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/os/directories.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "library/instruments/data_directories.h"
#include "library/instruments/numor_files.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/numor_files.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace {

constexpr int Dialog = 182;
constexpr int List_Instrument = 1664, Field_Data_Dir = 1659, Button_Data_Dir = 1660;
// A Radio_ constant names a whole group of buttons: field_get_radio gives the position of the
// chosen one, counted from 1, as the test for option 2 below relies on.
constexpr int Field_First = 1661, Field_Last = 1662, Radio_Uncompressed = 1663;
constexpr int Check_File_Only = 1680, Check_Write = 1667, Field_Input_Name = 1670;
constexpr int Field_Input_Dir = 1679, Button_Input_Dir = 1678, Field_Monitor = 1668, Radio_Format = 1669;
constexpr int Check_Code = 1675, Field_Code = 1676, Check_Labels = 1677, Radio_Add = 1673;
constexpr int Spin_Block = 1671, Field_Delta_T = 1672;
constexpr char CR = '\r';

// A number written with the edit format and moved to the left, trimmed.
std::string moved_left(std::string_view fmt, const runtime::Out_Item& item) {
  // The edit format pads to a fixed width, so 10000.0 under (F12.2) is four blanks and "10000.00";
  // only the digits are kept.
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text(fmt, {item}))));
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

std::string text_of(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

// The first free-format item of a name's first 10 characters as an integer.
bool name_number(std::string_view name, int& v) {
  name = name.substr(0, std::min<std::size_t>(name.size(), 10));
  std::size_t i = 0;
  while (i < name.size() && name[i] == ' ') ++i;
  // The item ends at a blank, comma or slash, so "123456 old" and "123456,x" both give 123456.
  std::size_t j = i;
  while (j < name.size() && name[j] != ' ' && name[j] != ',' && name[j] != '/') ++j;
  std::string_view item = name.substr(i, j - i);
  // from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
  // The whole item must be used up: "012345" gives 12345, while "12a" is refused although
  // from_chars reads 12 from it. An empty item and a number too large for int are refused too.
  return !item.empty() && ec == std::errc() && p == item.data() + item.size();
}

}  // namespace

std::string Pul_Varo_Command_Line(const Pul_Varo_Options& o) {
  // I8, I8 moved left: the second field's leading blanks stay between them.
  const std::string numbers(
      runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text("(I8,I8)", {o.first, o.last}))));
  std::string line = "-ins " + trimmed(o.instrument) + " -dir \"" + std::string(runtime::Trim_Right(o.directory)) +
                     "\" -num " + numbers;
  if (o.monitor > 99.0) line += " -nor " + moved_left("(F12.2)", o.monitor);
  line += o.format == 1 ? " -fmt 1" : " -fmt 2";
  if (o.use_code_file) line += " -cod \"" + trimmed(o.code_file) + "\"";
  if (o.temperature_labels) line += " -lab T";
  // Mode 1 adds nothing to the line. A block of 5 in mode 2 gives " -add N 5", and a delta_t of
  // 0.5 in mode 4 gives " -add T 0.500"; in other modes these two values are ignored.
  if (o.add_mode == 2) line += " -add N " + moved_left("(I4)", o.block);
  else if (o.add_mode == 4) line += " -add T " + moved_left("(F8.3)", o.delta_t);
  else if (o.add_mode == 3) line += " -add";
  return line;
}

// The range is only ever widened from the values passed in. Starting from 999999 and 0, the names
// "1200" and "1250" give 1200 to 1250; a list without numbers changes nothing.
void Widen_Numor_Range(const std::vector<std::string>& names, int& first, int& last) {
  for (const auto& n : names) {
    int v = 0;
    if (!name_number(n, v)) continue;
    first = std::min(first, v);
    last = std::max(last, v);
  }
}

void Select_Numor_Range(std::string& instrument, std::string& directory, int& first, int& last,
                        bool& compressed, bool& file_only) {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  instrument.clear();
  directory.clear();
  std::string input_dir;
  compressed = false;
  file_only = false;
  // The range starts reversed so that the first numor found sets both ends. If nothing is found or
  // typed, last - first stays negative and the check after OK catches it.
  first = 999999;
  last = 0;
  if (!guikit::dialog_load(Dialog)) return;
  guikit::field_put_options(List_Instrument, {"Y5R", "Y83", "Y8R", "Y1K", "Y5K", "MERVO"}, 1);
  guikit::field_put_text(Field_Input_Name, "pulvaro.inp");
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // The dialog is semi-modeless and this loop takes the messages meanwhile, so the main window's
    // redraw has to be done here.
    if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
      plot_engine::Refresh_Plot_Window();
      continue;
    }
    // Closing the window leaves ok false and so counts as Cancel.
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog || m.kind != guikit::Message_Kind::Push_Button) continue;
    guikit::dialog_select(Dialog);
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == guikit::Button_Ok) {
      ok = true;
      break;
    }
    if (m.value1 == Button_Input_Dir) {
      // input_dir is filled only in this branch; if the button is never pressed it stays empty and
      // the input file goes to the current directory.
      input_dir = text_of(Field_Input_Dir);
      std::string chosen = input_dir;
      if (guikit::choose_directory(0, "Select Directory to store dat files and Pul_Varo input file", input_dir,
                                   chosen))
        input_dir = chosen;
      // The chooser has been on screen in between, so the dialog is selected again before its
      // field is written.
      guikit::dialog_select(Dialog);
      guikit::field_put_text(Field_Input_Dir, input_dir);
    } else if (m.value1 == Button_Data_Dir) {
      directory = text_of(Field_Data_Dir);
      std::string chosen = directory;
      // The chosen directory is listed where it is; the working directory
      // stays as the dispatch set it.
      const bool picked = guikit::choose_directory(0, "Select Data Directory", directory, chosen);
      if (picked) directory = chosen;
      guikit::dialog_select(Dialog);
      guikit::field_put_text(Field_Data_Dir, directory);
      Widen_Numor_Range(os::list_directory(picked ? directory + sep + "*" : std::string("*")), first, last);
      guikit::field_put_int(Field_First, first);
      guikit::field_put_int(Field_Last, last);
    }
  }
  if (!ok) {
    guikit::dialog_unload();
    // An empty instrument is how the caller recognises Cancel.
    instrument.clear();
    return;
  }
  Pul_Varo_Options o;
  // Names are cut to four characters, so "MERVO" goes on as "MERV".
  o.instrument = trimmed(text_of(List_Instrument)).substr(0, 4);
  directory = std::string(runtime::Trim_Right(text_of(Field_Data_Dir)));
  guikit::field_get_int(Field_First, first);
  guikit::field_get_int(Field_Last, last);
  instrument = o.instrument;
  // Equal ends pass, since a range may be a single numor.
  if (last - first < 0) {
    guikit::dialog_unload();
    messages::Show_Information("No Numors for allocating are present!!!");
    return;
  }
  int option = 1;
  guikit::field_get_radio(Radio_Uncompressed, option);
  compressed = option == 2;
  bool write = false;
  guikit::field_get_check(Check_File_Only, file_only);
  guikit::field_get_check(Check_Write, write);
  // Saving only the file implies writing it, whatever the other box says.
  if (file_only) {
    write = true;
    guikit::field_put_check(Check_Write, true);
  }
  std::string name = trimmed(text_of(Field_Input_Name));
  if (write) {
    o.directory = directory;
    o.first = first;
    o.last = last;
    guikit::field_get_real(Field_Monitor, o.monitor);
    guikit::field_get_radio(Radio_Format, o.format);
    guikit::field_get_check(Check_Code, o.use_code_file);
    o.code_file = text_of(Field_Code);
    guikit::field_get_check(Check_Labels, o.temperature_labels);
    guikit::field_get_radio(Radio_Add, o.add_mode);
    guikit::field_get_int(Spin_Block, o.block);
    guikit::field_get_real(Field_Delta_T, o.delta_t);
  }
  // All fields must have been read by now, because the controls go with the dialog; what follows
  // uses only the copies in o, name and input_dir.
  guikit::dialog_unload();
  if (!write) return;

  const std::string line = Pul_Varo_Command_Line(o);
  const std::string dir = trimmed(input_dir);
  const std::string file = dir.empty() ? name : dir + sep + name;
  // A file under that name that this dialog did not write (an input of the
  // user's) is replaced only on Yes; No, the default, keeps it.
  static Own_Written_File own;
  // The record is static, so it lasts from one use of the dialog to the next and a file written
  // earlier can be recognised as its own.
  if (!May_Replace_File(file, own, "Input File for Pul_Varo")) return;
  Text_File_Writer w;
  bool written = w.open(file);
  if (written) {
    w.line(line);
    // The file counts as written only once commit succeeds; a failed open and a failed commit end
    // in the same error box.
    written = w.commit();
  }
  if (written) Take_Own_File(file, own);
  if (!written) {
    messages::Show_Error("ERROR: the input file for Pul_Varo " + file + " could not be written");
    return;
  }
  std::string text = "Input File for Pul_Varo: " + name + " has been created " + CR;
  // CR is wrapped in a string because adding a char to a literal would move the pointer instead of
  // joining text.
  if (!dir.empty()) text += "The directory to store data files is: " + std::string(1, CR) + dir + CR;
  text += "The written command line is: " + std::string(1, CR) + line;
  messages::Show_Information(text);
}

void Open_Instrument_Numors() {
  namespace in = instruments;
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  in::Set_Default_Data_Dirs();
  std::string instrument, directory;
  int first = 0, last = 0;
  bool compressed = false, file_only = false;
  Select_Numor_Range(instrument, directory, first, last, compressed, file_only);
  // Leaving here, before the profile count is reset, keeps the loaded profiles after Cancel or
  // when only the file was wanted.
  if (instrument.empty() || file_only) return;
  ps::nperfiles = 0;
  struct Guard {
    // The destructor runs on every return below, so no private directory outlives the command.
    ~Guard() { Release_All_Numor_Files(); }
  } guard;
  in::Numor_Powder_Type numor;
  for (int i = first; i <= last; ++i) {
    // Six digits with leading zeros; a number of seven or more gives six
    // asterisks, a name that no numor has.
    std::string name = runtime::Format_Text("(I6.6)", {i});
    if (compressed) name += ".Z";
    std::string path = trimmed(directory) + sep + name;
    bool fetched = false;
    if (compressed) {
      bool skipped = false;
      // On success path and name are changed to the unpacked copy, so the reader and the release
      // below both work on that copy.
      Fetch_Numor_File(path, name, false, fetched, skipped);
      // A numor that cannot be fetched ends the command like one that
      // cannot be read: the box has said why.
      if (skipped) return;
    }
    in::Read_Powder_Numor(path, instrument, numor);
    // The copy is released before the error test, so it goes whether or not the read succeeded,
    // and unpacked numors do not pile up over a long range.
    if (fetched) Release_Numor_File(path);
    if (in::Numor_Error_State.flag) {
      messages::Show_Error(trimmed(in::Numor_Error_State.message.view()));
      return;
    }
    bool full = false;
    Append_Numor_Profile(numor, path, path, path, full);
    // A full list leaves the loop rather than the function, so the closing step still runs for the
    // profiles already loaded.
    if (full) break;
  }
  Finish_Numor_Loading();
}

}  // namespace qv::datafiles
