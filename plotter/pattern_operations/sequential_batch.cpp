/*
 * Turns the entries of dialog 151 into the command of a sequential refinement and, when ticked, a
 * script that repeats it. Make_Sequential_Batch runs the dialog until OK, Cancel or a close
 * request, then copies the fields into a Sequential_Job. Sequential_Items makes the argument list
 * from that job, and both the command text and the script line are derived from this one list, so
 * they agree. The refinement itself is not started here; the caller receives the command and the
 * items.
 */
#include "plotter/pattern_operations/sequential_batch.h"

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr int Dialog = 151;
constexpr int Field_Pcr = 1326, Button_Pcr = 1400, Field_Code = 1407, Spin_First = 1401, Spin_Last = 1402;
constexpr int Checks[5] = {1403, 1404, 1405, 1406, 1710};
constexpr int Field_Temp = 1674, Button_Temp = 1711, Check_Script = 1736;

std::string right_trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string i6(int v) { return right_trimmed(runtime::Format_Text("(I6)", {v})); }

std::string field_text(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

// The file's directory is kept; its extension goes.
std::string without_extension(const std::string& name) {
  const auto dot = os::extension_dot(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// An empty name still yields an item, so the later ones keep their positions; the five letters
// follow the order of job.keep.
std::vector<std::string> Sequential_Items(const Sequential_Job& job) {
  std::vector<std::string> items{"seq", right_trimmed(job.pcr_file), right_trimmed(job.data_code), i6(job.first),
                                 i6(job.last)};
  for (bool k : job.keep) items.emplace_back(k ? "Y" : "N");
  const std::string temp = right_trimmed(job.temperature_file);
  // A name of blanks alone counts as none, so "-temp" is not added without a file behind it.
  if (!runtime::Adjust_Left(temp).empty()) {
    items.emplace_back("-temp");
    items.push_back(right_trimmed(runtime::Adjust_Left(temp)));
  }
  return items;
}

// Joining loses the borders between items: a name with a blank in it can no longer be told from
// two names. Code that needs the exact arguments must use the items.
std::string Sequential_Tail(const std::vector<std::string>& items) {
  std::string tail;
  for (const auto& item : items) {
    if (!tail.empty()) tail += ' ';
    tail += item;
  }
  return tail;
}

std::string Shell_Quoted(std::string_view item) {
  std::string q = "'";
  // An embedded quote closes the quoted run, adds an escaped quote and opens a new run, so it's
  // becomes 'it'\''s'.
  for (char c : item) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string Sequential_Script_Line(const std::vector<std::string>& items, bool windows) {
  if (windows) return "zq2k " + Sequential_Tail(items);
  std::string line = "zq2k";
  for (const auto& item : items) line += " " + Shell_Quoted(item);
  return line;
}

void Make_Sequential_Batch(std::string& command, bool& failed, std::string& message,
                           std::vector<std::string>& items) {
  const auto& config = ps::Plotter_Configuration;
  const char sep = config.Dir_Sep;
  const bool windows = runtime::Trim_Right(config.OS_Code.view()) == "WIND";
  // The cancelled outcome is set first, so a dialog that does not load, Cancel and a close request
  // all return it; success is entered only at the end.
  failed = true;
  message = "Cancelled";
  if (!guikit::dialog_load(Dialog)) return;
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    guikit::dialog_select(Dialog);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog || m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == guikit::Button_Ok) {
      ok = true;
      break;
    }
    std::string chosen;
    if (m.value1 == Button_Pcr &&
        guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Input PCR File (*.pcr)|*.pcr|", "Select PCR file", "",
                            chosen)) {
      guikit::dialog_select(Dialog);
      guikit::field_put_text(Field_Pcr, without_extension(chosen));
    } else if (m.value1 == Button_Temp &&
               guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Input temp File |*.*|",
                                   "Select Temperature file", "", chosen)) {
      // The field takes the name without its directory: with '/' as separator "/data/run/t.dat"
      // becomes "t.dat". The control file's field keeps the directory.
      const auto p = chosen.find_last_of(sep);
      guikit::dialog_select(Dialog);
      guikit::field_put_text(Field_Temp, p == std::string::npos ? chosen : chosen.substr(p + 1));
    }
    guikit::dialog_select(Dialog);
  }
  if (!ok) {
    guikit::dialog_unload();
    return;
  }
  // The fields and the script box are read before dialog_unload, while the dialog still holds
  // them.
  Sequential_Job job;
  job.pcr_file = field_text(Field_Pcr);
  job.data_code = field_text(Field_Code);
  guikit::field_get_int(Spin_First, job.first);
  guikit::field_get_int(Spin_Last, job.last);
  for (int i = 0; i < 5; ++i) guikit::field_get_check(Checks[i], job.keep[i]);
  job.temperature_file = field_text(Field_Temp);
  bool script = false;
  guikit::field_get_check(Check_Script, script);
  guikit::dialog_unload();

  items = Sequential_Items(job);
  command = Sequential_Tail(items);
  if (script) {
    const std::string name = right_trimmed(job.pcr_file) + (windows ? "_ZQseq.bat" : "_ZQseq.sh");
    if (!Write_Lines_Atomically(name, {Sequential_Script_Line(items, windows)}))
      messages::Show_Error("ERROR: the script " + name + " could not be written");
  }
  failed = false;
  message = " ";
}

}  // namespace qv::pattern_operations
