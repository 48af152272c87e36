/*
 * Runs three dialogs as message loops over the editor's shared pattern tables. Edit_Patterns keeps
 * a current pattern c, 0 when the job has none, and passes it to the sub-dialogs, two of which are
 * defined here. It writes to the model while the user works, so leave(c) has to run before c
 * changes or the typed weight is lost. The background and regions dialogs hold their edits in the
 * controls and write them only on OK. Each loop ends by unloading its dialog, after which
 * Edit_Patterns selects its own again.
 */
#include "editor/editor_pattern_phase_dialogs/patterns_dialog.h"

#include <algorithm>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_columns.h"
#include "editor/editor_model/pattern_operations.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_pattern_phase_dialogs/geometry_dialog.h"
#include "editor/editor_pattern_phase_dialogs/profile_data_dialog.h"
#include "editor/editor_pattern_phase_dialogs/scattering_dialog.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Patterns_Dialog = 107;
constexpr int Background_Dialog = 118;
constexpr int Regions_Dialog = 119;
constexpr int Regions_Grid = 1182;
constexpr int Max_Regions = 25;  // the grid's rows; the model holds 30

// The buttons of the pattern's sub-dialogs and its weight.
constexpr std::initializer_list<int> Pattern_Buttons = {1022, 1133, 1134, 1039, 1129, 1132};

// The array built from this type is indexed by radio position minus 1, so its rows must stay in
// the order of the dialog's radio group. Position 6, for example, is radio 1172 and Nba 1.
struct Mode_Radio {
  int radio;
  int nba;
};
// The radios of dialog 118 in group order with the Nba each stores.
constexpr Mode_Radio Mode_Radios[] = {{1171, 0},  {1176, -3}, {1177, -1}, {1181, -4},
                                      {1174, -2}, {1172, 1},  {1173, 10}, {1175, -10}};

// Read afresh on every call, because Add and Delete change NPATT while the loop runs.
int npatt() { return em::Run_Dimensions.NPATT; }

// Shows for example "Pattern: 2/3", or "Pattern: 0/0" for a job without patterns.
void show_label(int c) { gk::field_put_text(1035, "Pattern: " + digit(c) + "/" + digit(npatt())); }

// With c = 0 there is no column to read, so the field keeps what it shows.
void show_weight(int c) {
  if (c >= 1) gk::field_put_real(1132, em::Pattern_Tables.W_PAT(c));
}

// The weight typed for pattern c goes into the model when c is left.
void leave(int c) {
  // Callers need not test for an empty job: c = 0 stores nothing.
  if (c < 1) return;
  gk::Field_State s = gk::Field_State::Disabled;
  gk::field_get_state(1132, s);
  // A disabled weight field may never have been filled from the model, as with
  // Single_Pattern_Layout, so its content must not overwrite W_PAT.
  if (s != gk::Field_State::Enabled) return;
  double w = 0;
  // An unreadable entry leaves the stored weight alone, and a readable one is held to 0 to 1, so
  // 1.7 is stored as 1.0.
  if (gk::field_get_real(1132, w)) em::Pattern_Tables.W_PAT(c) = static_cast<float>(std::clamp(w, 0.0, 1.0));
}

// The radio that shows a stored Nba (linear interpolation holds its point
// count, splines minus theirs).
int radio_of(int nba) {
  // These two tests take out the point counts: 24 gives radio 1173 and -12 gives 1175. The loop
  // then sees only -4 to 1, and each of those six values has its own entry in Mode_Radios.
  if (nba >= 2) return 1173;
  if (nba <= -5) return 1175;
  for (const Mode_Radio& r : Mode_Radios)
    if (r.nba == nba) return r.radio;
  return 0;
}

}  // namespace

void Edit_Patterns() {
  gk::dialog_load(Patterns_Dialog);
  gk::field_set_range(1132, 0, 1);
  // c counts from 1, and 0 means that no pattern is on display. The branches below set the buttons
  // to match: 1136 and 1137 go back (first, previous), 1140 and 1141 go forward (next, last).
  int c = npatt() >= 1 ? 1 : 0;
  show_label(c);
  if (npatt() == 1) {
    if (em::Job_Controls.Single_Pattern_Layout) gk::field_set_state(1132, gk::Field_State::Disabled);
    else show_weight(1);
    set_states({1136, 1137, 1140, 1141}, false);
  } else if (npatt() >= 2) {
    show_weight(1);
    // The dialog opens on pattern 1, so only the backward buttons are disabled.
    set_states({1136, 1137}, false);
  } else {
    set_states({1136, 1137, 1139, 1140, 1141}, false);
    set_states(Pattern_Buttons, false);
  }
  if (em::Job_Controls.Cry != 0) gk::field_set_state(1133, gk::Field_State::Disabled);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  for (;;) {
    const gk::Message m = next();
    // Closing the window skips leave(), as Cancel does, so a weight typed for the current pattern
    // is dropped. Weights of patterns left earlier are already in the model.
    if (m.kind == gk::Message_Kind::Close_Request && m.window == Patterns_Dialog) break;
    if (m.kind != gk::Message_Kind::Push_Button || m.window != Patterns_Dialog) continue;
    const int b = m.value1;
    if (b == 1136 && c >= 1) {
      leave(c);
      c = 1;
      show_label(c);
      show_weight(c);
      set_states({1136, 1137}, false);
      set_states({1139, 1140, 1141}, true);
    } else if (b == 1137 && c >= 2) {
      leave(c);
      --c;
      show_label(c);
      show_weight(c);
      // From pattern 3 the step ends on 2 and both backward buttons stay enabled; from 2 it ends
      // on 1 and they are disabled.
      set_states({1136, 1137}, c != 1);
      set_states({1139, 1140, 1141}, true);
    } else if (b == 1140 && c < npatt()) {
      leave(c);
      ++c;
      show_label(c);
      show_weight(c);
      // The mirror of the step back: the forward buttons are disabled once c reaches the last
      // pattern.
      set_states({1140, 1141}, c != npatt());
      set_states({1136, 1137, 1139}, true);
    } else if (b == 1141 && c >= 1) {
      leave(c);
      c = npatt();
      show_label(c);
      show_weight(c);
      set_states({1136, 1137, 1139}, true);
      set_states({1140, 1141}, false);
    } else if (b == 1138) {
      // Tested before leave(), so at the limit a press changes neither the model nor the display.
      if (npatt() >= em::Max_Patterns) continue;
      leave(c);
      // The new slot starts from the defaults, not from what a pattern
      // that moved down left in it; the arrays gain its column first.
      if (em::Model_Arrays_Allocated && !em::Editor_Increase_Patterns()) {
        messages::Show_Error("The pattern could not be added: its arrays could not be allocated");
        continue;
      }
      // The slot is reset while NPATT still excludes it. With 2 patterns, slot 3 is reset first,
      // then NPATT becomes 3 and c moves to 3.
      em::Editor_Reset_Pattern_Slot(npatt() + 1);
      em::Run_Dimensions.NPATT = npatt() + 1;
      c = npatt();
      show_label(c);
      // The field may have been disabled for a single-pattern layout. It must be enabled for
      // leave() to store the new pattern's weight.
      gk::field_set_state(1132, gk::Field_State::Enabled);
      em::Pattern_Tables.W_PAT(c) = 1.0f;
      show_weight(c);
      set_states({1136, 1137}, npatt() != 1);
      gk::field_set_state(1139, gk::Field_State::Enabled);
      set_states({1140, 1141}, false);
      // Only the step from no pattern to one needs this, since the buttons were disabled as a
      // group when the job was empty.
      if (npatt() == 1) set_states(Pattern_Buttons, true);
    } else if (b == 1139 && c >= 1) {
      leave(c);
      // Deleting the last pattern moves nothing: the count drops and c follows it, from 3 of 3 to
      // 2 of 2, or from 1 of 1 to 0.
      if (c == npatt()) {
        em::Run_Dimensions.NPATT = std::max(npatt() - 1, 0);
        c = npatt();
      } else {
        // For an earlier pattern c keeps its number and then shows the one that followed. NPATT
        // drops only after a successful deletion, so a failure leaves the count and the display as
        // they were.
        if (!em::Editor_Delete_Pattern(c)) {
          messages::Show_Error("Pattern " + std::to_string(c) + " could not be deleted");
          continue;
        }
        em::Run_Dimensions.NPATT = std::max(npatt() - 1, 0);
      }
      show_label(c);
      show_weight(c);
      // There is no branch for c = 1 with several patterns left. Pattern 1 was then on display
      // before the deletion too, so the backward buttons are already disabled and the forward ones
      // enabled.
      if (c == 0) {
        set_states({1136, 1137, 1139, 1140, 1141}, false);
        set_states(Pattern_Buttons, false);
      } else if (c == 1 && npatt() == 1) {
        set_states({1136, 1137, 1140, 1141}, false);
        gk::field_set_state(1139, gk::Field_State::Enabled);
      } else if (c >= 2 && c < npatt()) {
        set_states({1136, 1137, 1139, 1140, 1141}, true);
      } else if (c >= 2 && c == npatt()) {
        set_states({1136, 1137, 1139}, true);
        set_states({1140, 1141}, false);
      }
    } else if (c >= 1 && (b == 1022 || b == 1039 || b == 1129 || b == 1133 || b == 1134)) {
      if (b == 1022) Edit_Profile_Data(c);
      else if (b == 1039) Edit_Pattern_Geometry(c);
      else if (b == 1129) Edit_User_Scattering(c);
      else if (b == 1133) Edit_Background_Mode(c);
      else Edit_Excluded_Regions(c);
      // The sub-dialog had its own dialog loaded, so this one is selected again before the loop
      // touches fields such as 1132.
      gk::dialog_select(Patterns_Dialog);
    } else if (b == 9) {
      editor_settings::Show_Help_Page("dialog_patterns.htm");
    } else if (b == gk::Button_Ok) {
      leave(c);
      if (npatt() != 1) em::Job_Controls.Single_Pattern_Layout = false;
      break;
    } else if (b == gk::Button_Cancel) {
      break;
    }
  }
  gk::dialog_unload();
}

void Edit_Background_Mode(int p) {
  auto& pt = em::Pattern_Tables;
  gk::dialog_load(Background_Dialog);
  gk::field_set_range(1112, 0, 100000);
  gk::field_set_step(1112, 0.5);
  set_states({1112, 1178, 1105}, false);
  gk::field_put_real(1180, pt.Bkpos(p));
  // The value on opening is kept for OK, where it decides whether an existing point count
  // survives.
  const int nba = pt.Nba(p);
  if (const int r = radio_of(nba); r != 0) gk::field_put_radio(r);
  if (nba == 1) set_states({1178, 1105}, true);
  if (nba == -2) {
    gk::field_set_state(1112, gk::Field_State::Enabled);
    gk::field_put_real(1112, pt.Fourier_Filtering_Window(p));
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  bool ok = false;
  for (;;) {
    const gk::Message m = next();
    if (m.window != Background_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      bool radio = false;
      for (const Mode_Radio& r : Mode_Radios) radio = radio || r.radio == m.value1;
      if (!radio) continue;
      int pos = 0;
      // The call names the group's first radio and yields the position of the chosen one, which
      // indexes Mode_Radios.
      gk::field_get_radio(1171, pos);
      const int chosen = pos >= 1 && pos <= 8 ? Mode_Radios[pos - 1].radio : 0;
      // The file name and its browse button belong to radio 1172 (Nba 1), the window field to 1174
      // (Nba -2). Both settings are renewed on each change, so leaving a mode disables its
      // controls.
      set_states({1178, 1105}, chosen == 1172);
      gk::field_set_state(1112, state(chosen == 1174));
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.value1 == 1105) {
        std::string name;
        if (gk::choose_file(gk::Chooser_Mode::Open, 0, "Name of Background Data File|*.bac|", "Quorvane Input Files",
                            "", name)) {
          if (name.find('.') == std::string::npos) name += ".bac";
          gk::field_put_text(1178, name);
        }
      } else if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_patbackground.htm");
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
    double v = 0;
    // An unreadable number leaves Bkpos as it was, and the mode below is still stored.
    if (gk::field_get_real(1180, v)) pt.Bkpos(p) = static_cast<float>(v);
    int pos = 0;
    gk::field_get_radio(1171, pos);
    if (pos >= 1 && pos <= 8) {
      const Mode_Radio& r = Mode_Radios[pos - 1];
      if (r.radio == 1173) {
        // A stored count of 24 stays 24 when this radio is confirmed, while a pattern that came
        // from Nba 0 starts with 10.
        if (nba < 2) pt.Nba(p) = 10;
      } else if (r.radio == 1175) {
        if (nba >= -3) pt.Nba(p) = -10;
      } else {
        pt.Nba(p) = r.nba;
      }
      // In memory Nba carries its sign; the save writes the sign it keeps
      // here, so the two change together.
      pt.Nba_Sign(p) = pt.Nba(p) < 0 ? -1 : 1;
      if (r.radio == 1174 && gk::field_get_real(1112, v)) pt.Fourier_Filtering_Window(p) = static_cast<float>(v);
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

namespace {

void label_region_rows(int n) {
  // The row count has to be set before the labels, which are written for rows 1 to n only.
  gk::grid_set_rows(Regions_Grid, n);
  for (int i = 1; i <= n; ++i) gk::grid_set_row_label(Regions_Grid, i, "Region " + std::to_string(i));
}

// Column `column` of rows 1 to n into `to`; false at the first empty or
// unreadable cell, which the message names.
bool read_region_column(int column, int n, int p, bool low) {
  // Cells are stored as they are read, so a bad cell in row 3 stops the loop with rows 1 and 2
  // already in the model.
  for (int r = 1; r <= n; ++r) {
    double v = 0;
    if (!read_real_cell(Regions_Grid, column, r, v)) {
      messages::Show_Error("Cells are undefined. Please check it!");
      return false;
    }
    (low ? em::Pattern_Tables.LowT(r, p) : em::Pattern_Tables.HighT(r, p)) = static_cast<float>(v);
  }
  return true;
}

}  // namespace

void Edit_Excluded_Regions(int p) {
  auto& pt = em::Pattern_Tables;
  gk::dialog_load(Regions_Dialog);
  gk::field_set_colours(1181, -1, Yellow);
  gk::field_set_range(1181, 0, Max_Regions);
  gk::dialog_set_title("Exclude Regions: " + pattern_tag(p));
  // A stored count above the grid's 25 rows is cut here, so the loop below never writes past the
  // last row.
  const int nex = std::clamp(pt.Nex(p), 0, Max_Regions);
  gk::field_put_int(1181, nex);
  if (nex > 0) {
    label_region_rows(nex);
    for (int r = 1; r <= nex; ++r) {
      gk::grid_put_real(Regions_Grid, 1, r, pt.LowT(r, p), "(f12.2)");
      gk::grid_put_real(Regions_Grid, 2, r, pt.HighT(r, p), "(f12.2)");
    }
  } else {
    gk::field_set_state(Regions_Grid, gk::Field_State::Disabled);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = next();
    if (m.window != Regions_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == 1181 && m.value2 == 1181) {
      int n = 0;
      gk::field_get_int(1181, n);
      n = std::clamp(n, 0, Max_Regions);
      if (n > 0) {
        gk::field_set_state(Regions_Grid, gk::Field_State::Enabled);
        label_region_rows(n);
      } else {
        gk::field_set_state(Regions_Grid, gk::Field_State::Disabled);
      }
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_patexcludereg.htm");
      } else if (m.value1 == gk::Button_Ok) {
        int n = 0;
        gk::field_get_int(1181, n);
        pt.Nex(p) = std::clamp(n, 0, Max_Regions);
        // With no regions there are no cells to check, so OK closes at once.
        if (pt.Nex(p) < 1) break;
        gk::clear_error();
        // The && reads the high limits only when all the low ones were readable, so one press of
        // OK shows at most one message. The dialog closes when both columns are stored.
        if (read_region_column(1, pt.Nex(p), p, true) && read_region_column(2, pt.Nex(p), p, false)) break;
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
