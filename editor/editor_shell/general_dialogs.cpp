/*
 * Runs two dialogs that copy values between the model's job controls and numbered fields. Each
 * function loads its dialog, fills it from the model, shows it modeless and takes messages in its
 * own loop until OK, Cancel or a close request. Only OK writes the fields back; the other ways out
 * leave that dialog's values in the model as they were. The general dialog opens the annealing
 * dialog from inside its loop, so annealing values confirmed there stay stored even when the
 * general dialog is then cancelled.
 */
#include "editor/editor_shell/general_dialogs.h"

#include <algorithm>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"

namespace qv::editor_shell {

namespace em = editor_model;
namespace gk = guikit;

namespace {

constexpr int General_Dialog = 103;
constexpr int Annealing_Dialog = 146;
constexpr int Switch_Grid = 1231;
// A packed colour with 255 in the lowest byte and 255 in the next, 65535 in all.
constexpr int Yellow = 255 + 256 * 255;
// The switches the model holds (one per basis function).
constexpr int Max_Switches = static_cast<int>(decltype(em::Job_Tables.Real_Imag_Switch)::count);

// Field 1009 shows one of these two labels: this one for option 1 of field 1220, the other for
// options 2 and 3.
const char* const Accepted_Label = "Percentage of accepted configurations for convergence:";
const char* const Step_Label = "Lowest admissible average step for convergence:";

gk::Field_State state(bool on) { return on ? gk::Field_State::Enabled : gk::Field_State::Disabled; }

// The message is recorded before the caller looks at its window, so messages that a loop skips are
// recorded too.
gk::Message next() {
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

// Only leading blanks go. For an all-blank text i stops at the size, where substr still works and
// gives an empty string.
std::string left_adjusted(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

// The ticks are read from the model each time, not kept from the grid. The test against
// Max_Switches comes before the table read, so a larger n gives unticked rows instead of an index
// past the table.
void show_switch_rows(int n) {
  gk::grid_set_rows(Switch_Grid, n);
  for (int i = 1; i <= n; ++i) {
    gk::grid_set_row_label(Switch_Grid, i, "Coefficient #" + std::to_string(i));
    gk::grid_put_check(Switch_Grid, 1, i, i <= Max_Switches && em::Job_Tables.Real_Imag_Switch(i) != 0);
  }
}

}  // namespace

// The loop depends on Field_Changed messages but does not switch them on; Edit_General_Info has
// done so before it calls this.
bool Edit_SA_Options() {
  auto& jc = em::Job_Controls;
  gk::dialog_load(Annealing_Dialog);
  gk::field_set_colours(1230, -1, Yellow);
  gk::field_set_range(1224, 0, 10000);
  gk::field_set_range(1226, 0, 10000);
  gk::field_set_range(1227, 0, 1000);
  gk::field_set_range(1217, 1, 1000);
  gk::field_set_range(1218, 0, 10000);
  gk::field_set_range(1029, 0, 1000000);
  gk::field_set_range(1229, 0, 10000);
  gk::field_set_range(1230, 0, Max_Switches);
  gk::field_set_state(1229, gk::Field_State::Disabled);
  gk::field_set_state(Switch_Grid, gk::Field_State::Disabled);
  // NAlgor 0 is option 2, 1 is option 3, and any other value is option 1. The storing step below
  // inverts this, so a value such as 7 is shown as option 1 and comes back as 2.
  switch (jc.NAlgor) {
    case 0: gk::field_put_option(1220, 2); gk::field_put_text(1009, Step_Label); break;
    case 1: gk::field_put_option(1220, 3); gk::field_put_text(1009, Step_Label); break;
    default: gk::field_put_option(1220, 1); break;
  }
  gk::field_put_option(1223, jc.InitConf == 1 ? 1 : 2);
  // ISwap 0 stands for "off": the check stays clear and the number field disabled.
  if (jc.ISwap != 0) {
    gk::field_put_check(1228, true);
    gk::field_set_state(1229, gk::Field_State::Enabled);
    gk::field_put_int(1229, jc.ISwap);
  }
  gk::field_put_int(1217, jc.Nsolu);
  gk::field_put_int(1218, jc.Num_Ref);
  gk::field_put_check(1219, jc.Nscalef != 0);
  gk::field_put_real(1221, jc.T_ini);
  gk::field_put_real(1285, jc.Anneal);
  gk::field_put_int(1224, jc.NumTemps);
  gk::field_put_int(1226, jc.NCyclM);
  gk::field_put_real(1225, jc.Accept);
  gk::field_put_int(1227, jc.NumThCyc);
  gk::field_put_int(1029, em::Job_Tables.Seed_Random(1) >= 1 ? em::Job_Tables.Seed_Random(1) : 0);
  // The count is also the upper index into Real_Imag_Switch, so it is held to the table's size
  // before any row is shown.
  const int nsw = std::clamp(jc.Var_Real_Imag, 0, Max_Switches);
  if (nsw != 0) {
    gk::field_put_int(1230, nsw);
    show_switch_rows(nsw);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  bool ok = false;
  for (;;) {
    const gk::Message m = next();
    if (m.window != Annealing_Dialog) continue;
    // For the changes handled here value1 is the number of the changed field; a message whose two
    // values differ is passed over.
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      if (m.value1 == 1228) {
        bool on = false;
        gk::field_get_check(1228, on);
        gk::field_set_state(1229, state(on));
      } else if (m.value1 == 1220) {
        int item = 1;
        gk::field_get_option(1220, item);
        gk::field_put_text(1009, item == 1 ? Accepted_Label : Step_Label);
      } else if (m.value1 == 1230) {
        int n = 0;
        gk::field_get_int(1230, n);
        // The typed count is clamped before it sizes the grid. A count of 0 leaves the rows alone
        // and only disables the grid.
        n = std::clamp(n, 0, Max_Switches);
        if (n != 0) show_switch_rows(n);
        gk::field_set_state(Switch_Grid, state(n != 0));
      }
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.value1 == 9) editor_settings::Show_Help_Page("dialog_simann.htm");
      else if (m.value1 == gk::Button_Ok) {
        ok = true;
        break;
      } else if (m.value1 == gk::Button_Cancel) break;
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    }
  }
  if (ok) {
    int item = 1;
    gk::field_get_option(1220, item);
    // Option 1 gives 2, option 2 gives 0, option 3 gives 1: the reverse of the switch that filled
    // the field.
    jc.NAlgor = item == 1 ? 2 : item == 2 ? 0 : 1;
    gk::field_get_option(1223, item);
    jc.InitConf = item == 1 ? 1 : 0;
    bool on = false;
    gk::field_get_check(1228, on);
    int v = 0;
    gk::field_get_int(1229, v);
    // With the check off, 0 is stored whatever number still stands in the disabled field.
    jc.ISwap = on ? v : 0;
    gk::field_get_int(1218, jc.Num_Ref);
    gk::field_get_check(1219, on);
    jc.Nscalef = on ? 1 : 0;
    gk::field_get_int(1217, jc.Nsolu);
    // The model holds these reals as float while the kit reads double, so they pass through r. A
    // failed read keeps the old value in the model.
    double r = 0;
    if (gk::field_get_real(1221, r)) jc.T_ini = static_cast<float>(r);
    if (gk::field_get_real(1285, r)) jc.Anneal = static_cast<float>(r);
    gk::field_get_int(1224, jc.NumTemps);
    gk::field_get_int(1226, jc.NCyclM);
    if (gk::field_get_real(1225, r)) jc.Accept = static_cast<float>(r);
    gk::field_get_int(1227, jc.NumThCyc);
    // Back to 0, so that the seed cannot take over the number read from field 1229; the same is
    // done before the switch count.
    v = 0;
    gk::field_get_int(1029, v);
    em::Job_Tables.Seed_Random(1) = v;
    v = 0;
    gk::field_get_int(1230, v);
    jc.Var_Real_Imag = std::clamp(v, 0, Max_Switches);
    // Switches above the new count are not touched and keep their old values in the table.
    for (int i = 1; i <= jc.Var_Real_Imag; ++i) {
      bool t = false;
      gk::grid_get_check(Switch_Grid, 1, i, t);
      em::Job_Tables.Real_Imag_Switch(i) = t ? 1 : 0;
    }
  }
  gk::dialog_unload();
  return ok;
}

bool Edit_General_Info() {
  auto& jc = em::Job_Controls;
  gk::dialog_load(General_Dialog);
  gk::field_set_state(1040, gk::Field_State::Disabled);
  // The title is shown without its leading "COMM": "COMM  Quartz" appears as "Quartz". The second
  // left adjustment removes the blanks that followed the word.
  std::string title = left_adjusted(jc.Job_Title.trimmed());
  if (title.compare(0, 4, "COMM") == 0) title = left_adjusted(std::string_view(title).substr(4));
  if (title.size() > 80) title.resize(80);
  gk::field_put_text(1023, title);
  // Cry 3 is the one value that opens the annealing button 1040. Cry 2 has no radio button and
  // only brings up the message.
  switch (jc.Cry) {
    case 0: gk::field_put_radio(1001); break;
    case 1: gk::field_put_radio(1002); break;
    case 3:
      gk::field_put_radio(1003);
      gk::field_set_state(1040, gk::Field_State::Enabled);
      break;
    case 2: messages::Show_Information("Option not available in ViGOL"); break;
    default: break;
  }
  gk::field_put_check(1038, jc.Opt);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  bool ok = false;
  for (;;) {
    const gk::Message m = next();
    if (m.window != General_Dialog) continue;
    // Buttons 1001 to 1003 form one group, read through its first button; position 3 is button
    // 1003.
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2 && m.value1 >= 1001 && m.value1 <= 1003) {
      int position = 0;
      gk::field_get_radio(1001, position);
      gk::field_set_state(1040, state(position == 3));
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.value1 == 1040) {
        Edit_SA_Options();
        // The annealing dialog was loaded and unloaded in between, so this dialog is selected
        // again before its fields are used.
        gk::dialog_select(General_Dialog);
      } else if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_general.htm");
      } else if (m.value1 == gk::Button_Ok) {
        ok = true;
        break;
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    }
  }
  if (ok) {
    std::string text;
    gk::field_get_text(1023, text);
    // The text is cut and then padded to exactly 80 characters; with the "COMM " prefix the stored
    // title is 85 long.
    if (text.size() > 80) text.resize(80);
    text.resize(80, ' ');
    jc.Job_Title = jc.Single_Pattern_Layout ? "COMM " + text : text;
    int position = 0;
    gk::field_get_radio(1001, position);
    // Positions 1, 2 and 3 become 0, 1 and 3. An OK therefore never stores 2.
    jc.Cry = position == 2 ? 1 : position == 3 ? 3 : 0;
    bool on = false;
    gk::field_get_check(1038, on);
    jc.Opt = on;
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
  return ok;
}

}  // namespace qv::editor_shell
