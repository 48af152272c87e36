/*
 * Runs the phase dialog as a message loop around a current phase c, which is 0 when the job has
 * none. Moving, adding and deleting change c or the phase count, then refill the controls through
 * show_phase and record the list's state through remember_kind, in that order. The name, kind and
 * coefficient stay in the controls until OK copies them into the phase tables. The two kind
 * functions translate between a stored Jbt and its place in the list, and listed_kind uses them to
 * keep a kind that the list cannot show.
 */
#include "editor/editor_pattern_phase_dialogs/phases_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/phase_operations.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_pattern_phase_dialogs/contribution_dialog.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_pattern_phase_dialogs/symmetry_dialog.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Phases_Dialog = 101;
constexpr int Kind_List = 1270;
// The index plus 1 is the list position, so the order must match the entries of list 1270. Jbt -2,
// for example, is position 5.
constexpr int Kinds[] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15, 6};
constexpr std::initializer_list<int> Navigation = {1136, 1137, 1139, 1140, 1141};
// The controls of a phase: Contribution to Patterns, Symmetry, name, kind.
constexpr std::initializer_list<int> Phase_Controls = {1283, 1232, 1239, Kind_List};

int nph() { return em::Job_Controls.Nph; }

// Radios 1205 and 1206 form one group, and position 2 means 1206, the coefficient typed by the
// user.
bool user_coefficient() {
  int pos = 0;
  gk::field_get_radio(1205, pos);
  return pos == 2;
}

void show_coefficient(int c) {
  if (user_coefficient()) {
    gk::field_set_state(1268, gk::Field_State::Enabled);
    gk::field_put_real(1268, c >= 1 ? em::Phase_Tables.ATZ(c) : 0.0);
  } else {
    // The field shows 0 while it is disabled, the same value OK stores for this choice.
    gk::field_put_real(1268, 0.0);
    gk::field_set_state(1268, gk::Field_State::Disabled);
  }
}

// The phase on display; `kind_position` the list's entry (0: the stored
// kind's).
void show_phase(int c, int kind_position = 0) {
  gk::dialog_set_title("Phase Information: Phase " + std::to_string(c));
  gk::field_put_text(1239, em::Phase_Tables.Phase_Name(c).trimmed());
  const int pos = kind_position != 0 ? kind_position : Kind_Position(em::Phase_Tables.Jbt(c));
  // A kind without an entry leaves the list on whatever it showed before, which is why
  // remember_kind has to read the position back afterwards.
  if (pos != 0) gk::field_put_option(Kind_List, pos);
  show_coefficient(c);
}

// Called on opening as well as on OK, so with one phase and one pattern the contribution is set
// even if the user cancels.
void one_phase_one_pattern() {
  if (nph() == 1 && em::Run_Dimensions.NPATT == 1) em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
}

}  // namespace

int Kind_Position(int jbt) {
  for (int i = 0; i < static_cast<int>(std::size(Kinds)); ++i)
    if (Kinds[i] == jbt) return i + 1;
  return 0;
}

int Kind_Of_Position(int position) {
  // Position 0 (nothing chosen) and position 1 both give kind 0, so a caller that must tell them
  // apart has to look at the position itself.
  return position >= 1 && position <= static_cast<int>(std::size(Kinds)) ? Kinds[position - 1] : 0;
}

void Edit_Phases() {
  auto& ph = em::Phase_Tables;
  gk::dialog_load(Phases_Dialog);
  int c = nph() >= 1 ? 1 : 0;
  // The list's entry when the phase was shown: OK stores the kind only when
  // the user changed it, or when the stored kind has an entry.
  int shown_position = 0;
  bool kind_known = false;
  // Must run after the controls show phase c, since it records the entry visible at that moment
  // together with whether the stored kind has one.
  const auto remember_kind = [&] {
    shown_position = 0;
    gk::field_get_option(Kind_List, shown_position);
    kind_known = c >= 1 && Kind_Position(ph.Jbt(c)) != 0;
  };
  if (c == 1) {
    gk::dialog_set_title("Phase Information: Phase 1");
    set_states({1136, 1137}, false);
    if (nph() == 1) set_states({1140, 1141}, false);
    gk::field_put_text(1239, ph.Phase_Name(1).trimmed());
  } else {
    set_states(Navigation, false);
    set_states(Phase_Controls, false);
  }
  // A magnitude up to 0.001 counts as no user coefficient: 0.0005 selects radio 1205 and shows 0,
  // while 0.5 selects 1206 and is shown.
  if (c >= 1 && std::fabs(ph.ATZ(1)) <= 0.001f) {
    gk::field_put_radio(1205);
    gk::field_put_real(1268, 0.0);
    gk::field_set_state(1268, gk::Field_State::Disabled);
  } else {
    gk::field_put_radio(1206);
    gk::field_put_real(1268, c >= 1 ? ph.ATZ(1) : 0.0);
  }
  if (em::Run_Dimensions.NPATT == 0) gk::field_set_state(1283, gk::Field_State::Disabled);
  one_phase_one_pattern();
  if (c >= 1) {
    if (const int pos = Kind_Position(ph.Jbt(1)); pos != 0) gk::field_put_option(Kind_List, pos);
  }
  remember_kind();
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  // The kind the list stands for: the entry chosen, or the stored kind
  // while a kind without an entry is shown and the list was not changed.
  const auto listed_kind = [&] {
    int pos = 0;
    gk::field_get_option(Kind_List, pos);
    // If Jbt were 7, which has no entry, kind_known would be false. An untouched list then returns
    // 7, and a newly picked entry 4 returns 2.
    if (!kind_known && pos == shown_position && c >= 1) return ph.Jbt(c);
    return Kind_Of_Position(pos);
  };
  for (;;) {
    const gk::Message m = next();
    if (m.window != Phases_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      // Only the coefficient radios need an immediate response. A change in the kind list is not
      // handled here because listed_kind reads the list when it is needed.
      if (m.value1 == 1205 || m.value1 == 1206) show_coefficient(c);
      continue;
    }
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int b = m.value1;
    if (b == 1136 && c >= 1) {
      c = 1;
      show_phase(c);
      remember_kind();
      set_states({1136, 1137}, false);
      set_states({1139, 1140, 1141}, true);
    } else if (b == 1137 && c >= 1) {
      // The lower limit keeps c on a valid phase even if the button is pressed on phase 1; the
      // step forward is held to the phase count in the same way.
      c = std::max(c - 1, 1);
      show_phase(c);
      remember_kind();
      set_states({1136, 1137}, c != 1);
      set_states({1139, 1140, 1141}, true);
    } else if (b == 1140 && c >= 1) {
      c = std::min(c + 1, nph());
      show_phase(c);
      remember_kind();
      set_states({1140, 1141}, c != nph());
      set_states({1136, 1137, 1139}, true);
    } else if (b == 1141 && c >= 1) {
      c = nph();
      show_phase(c);
      remember_kind();
      set_states({1136, 1137, 1139}, true);
      set_states({1140, 1141}, false);
    } else if (b == 1138) {
      if (nph() >= em::Max_Phases) continue;
      // The new slot starts from the defaults, not from what a phase that
      // moved down left in it (its atoms, symmetry lines and codewords).
      em::Editor_Reset_Phase_Slot(nph() + 1);
      // The count grows only after the slot has been reset, so the new phase never becomes part of
      // the job with old contents.
      em::Job_Controls.Nph = nph() + 1;
      c = nph();
      // Position 1 selects the entry for kind 0 directly instead of looking up the slot's Jbt.
      show_phase(c, 1);
      remember_kind();
      // Set after remember_kind so that OK takes the kind from the list for a new phase, even when
      // the user leaves entry 1 as it is.
      kind_known = true;
      set_states({1136, 1137}, c != 1);
      gk::field_set_state(1139, gk::Field_State::Enabled);
      set_states({1140, 1141}, false);
      if (nph() == 1) {
        set_states(Phase_Controls, true);
        if (em::Run_Dimensions.NPATT == 0) gk::field_set_state(1283, gk::Field_State::Disabled);
      }
    } else if (b == 1139 && c >= 1) {
      // Deleting phase 2 of 4 keeps c at 2, now showing the former phase 3. Deleting phase 4 of 4
      // only lowers the count, and c becomes 3.
      if (c != nph()) {
        if (!em::Editor_Delete_Phase(c)) {
          messages::Show_Error("Phase " + std::to_string(c) + " could not be deleted");
          continue;
        }
        em::Job_Controls.Nph = nph() - 1;
      } else {
        em::Job_Controls.Nph = nph() - 1;
        c = nph();
      }
      if (c >= 1) {
        show_phase(c);
        remember_kind();
      }
      // Phase 1 with others behind it needs no branch: it was already on display, so its buttons
      // are set correctly.
      if (c == 0) {
        set_states(Navigation, false);
      } else if (c == 1 && nph() == 1) {
        gk::field_set_state(1139, gk::Field_State::Enabled);
        set_states({1136, 1137, 1140, 1141}, false);
      } else if (c >= 2 && c < nph()) {
        set_states(Navigation, true);
      } else if (c >= 2 && c == nph()) {
        set_states({1136, 1137, 1139}, true);
        set_states({1140, 1141}, false);
      }
      if (nph() == 0) {
        set_states(Phase_Controls, false);
        gk::field_put_text(1239, "");
        gk::dialog_set_title("Phases Information");
      }
    } else if (b == 1232 && c >= 1) {
      // Passes the kind chosen in the list, which may not be stored yet, so the symmetry dialog
      // works with what the user sees.
      Edit_Symmetry(c, listed_kind());
      gk::dialog_select(Phases_Dialog);
    } else if (b == 1283 && c >= 1) {
      Edit_Pattern_Contribution(c);
      gk::dialog_select(Phases_Dialog);
    } else if (b == 9) {
      editor_settings::Show_Help_Page("dialog_phases.htm");
    } else if (b == gk::Button_Ok) {
      // With no phase left there is no row to write, and OK just closes.
      if (c >= 1) {
        std::string name;
        gk::field_get_text(1239, name);
        ph.Phase_Name(c) = name;
        ph.Jbt(c) = listed_kind();
        double v = 0;
        // A stored 0 marks the absence of a user coefficient, which is how the opening code
        // recognises it. With radio 1206, an unreadable number keeps the old ATZ.
        if (!user_coefficient()) ph.ATZ(c) = 0.0f;
        else if (gk::field_get_real(1268, v)) ph.ATZ(c) = static_cast<float>(v);
        one_phase_one_pattern();
      }
      break;
    } else if (b == gk::Button_Cancel) {
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
