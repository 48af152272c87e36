/*
 * Fills one tab page per pattern from the phase tables, runs the dialog's message loop and writes
 * the pages back. The kit's field calls act on the current dialog, so a page is selected before it
 * is filled, read or changed. Leaving a tab stores its page before the entered page is filled from
 * the same tables, and OK stores the pages of all patterns in turn. Shown_Irf_Entry links filling
 * and reading: it remembers which reflection list entry came from the model rather than from the
 * user.
 */
#include "editor/editor_pattern_phase_dialogs/contribution_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_pattern_phase_dialogs/pattern_codes.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Contribution_Dialog = 168;
constexpr int Tab = 1170;
constexpr int First_Page = 216;  // pattern p on page 215 + p

constexpr int Jtyp_Radios[] = {1301, 1302, 1303, 1304, 1305, 1306};
// Runs parallel to Jtyp_Radios: a Jtyp of -1 ticks radio 1303, and position 3 read back gives
// Jtyp_Values[2], again -1.
constexpr int Jtyp_Values[] = {0, 1, -1, 2, 3, -3};
constexpr int Irf_Shown[] = {0, -1, 1, 2, 3, 4};  // list 1308, entry k: Irf_Shown[k - 1]
constexpr int Integrated_Entry = 6;

const char* const Cluster_1 = " Reflections on same cluster: Condition I";
const char* const Cluster_2 = " Reflections on same cluster: Condition II";

// Which entry of list 1308 a page showed when it was filled (0 none), so
// that reading back an unchanged "Integrated Intensities" keeps -4.
int Shown_Irf_Entry[em::Max_Patterns + 1] = {};

int page_of(int p) { return First_Page + p - 1; }

// Both 4 and -4 show entry 6, so the entry alone cannot tell them apart when it is read back.
// Other values go through the table: an Irf of 2 gives entry 4, since Irf_Shown[3] is 2. A value
// not in the table gives 0, and the caller then leaves the list alone.
int irf_entry(int irf) {
  if (irf == -4) return Integrated_Entry;
  for (int k = 1; k <= 6; ++k)
    if (Irf_Shown[k - 1] == irf) return k;
  return 0;
}

bool cluster_labels(int n) { return em::Phase_Tables.Jvi(n) == 11 && std::abs(em::Phase_Tables.Jbt(n)) == 2; }

// Starts from 0, which no entry has, so callers test for at least 1 before using the result as an
// index.
int selected(int list) {
  int e = 0;
  gk::field_get_option(list, e);
  return e;
}

bool ticked(int field) {
  bool on = false;
  gk::field_get_check(field, on);
  return on;
}

// The rule of list 1308 on the page on display.
void reflection_list_rule(int n) {
  // Field 1313 opens only when two conditions meet: entry 6 is selected and box 1568 is ticked.
  // This is why both the list and the box have to set its state when they change.
  if (selected(1308) == Integrated_Entry) {
    gk::field_set_state(1313, ticked(1568) ? gk::Field_State::Enabled : gk::Field_State::Disabled);
    gk::field_put_text(1317, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
    gk::field_put_text(1318, "Weights are divide by reduced Chi**2 of precedent cycle: ");
  } else {
    gk::field_set_state(1313, gk::Field_State::Disabled);
    if (cluster_labels(n)) {
      gk::field_put_text(1317, Cluster_1);
      gk::field_put_text(1318, Cluster_2);
    }
  }
}

}  // namespace

// Works on the current dialog and changes nothing in the model. Fields whose stored value has no
// matching radio or entry are left as they are.
void Put_Contribution_Page(int n, int p) {
  const auto& pp = em::Phase_Pattern_Tables;
  // Reset before the early return, so that a page filled for a phase that does not contribute
  // keeps no entry from an earlier filling.
  Shown_Irf_Entry[p] = 0;
  if (pp.Contribution(n, p) == 0) {
    set_states({1301, 1302, 1303, 1304, 1305, 1306, 1307, 1286, 1288, 1308, 1309, 1313, 1314, 1315}, false);
    return;
  }
  gk::field_put_check(1300, true);
  for (int i = 0; i < 6; ++i)
    if (Jtyp_Values[i] == pp.Jtyp(n, p)) gk::field_put_radio(Jtyp_Radios[i]);
  set_states({1286, 1288}, false);
  if (const int e = npr_entry(pp.Npr(n, p)); e != 0) gk::field_put_option(1307, e);
  if (pp.Npr(n, p) == 8) set_states({1286, 1288}, true);
  if (const int e = irf_entry(pp.Irf(n, p)); e != 0) {
    gk::field_put_option(1308, e);
    Shown_Irf_Entry[p] = e;
  }
  if (em::Phase_Tables.More(n) == 0) {
    gk::field_put_check(1568, false);
    set_states({1309, 1313, 1314, 1315}, false);
    return;
  }
  gk::field_put_check(1568, true);
  gk::field_put_real(1309, pp.Brind(n, p));
  // A stored -4 shows the same list entry as 4 but takes the other branch, so its 1313 is
  // disabled. Get_Contribution_Page matches this by reading RMua for 4 alone.
  if (pp.Irf(n, p) == 4) {
    gk::field_put_real(1313, pp.RMua(n, p));
  } else {
    gk::field_set_state(1313, gk::Field_State::Disabled);
    if (cluster_labels(n)) {
      gk::field_put_text(1317, Cluster_1);
      gk::field_put_text(1318, Cluster_2);
    }
  }
  gk::field_put_real(1314, pp.RMub(n, p));
  gk::field_put_real(1315, pp.RMuc(n, p));
}

// An unticked 1300 clears only the contribution flag; the other stored values of this phase and
// pattern stay and show again if the flag is set later.
void Get_Contribution_Page(int n, int p) {
  auto& pp = em::Phase_Pattern_Tables;
  if (!ticked(1300)) {
    pp.Contribution(n, p) = 0;
    return;
  }
  pp.Contribution(n, p) = 1;
  int pos = 0;
  gk::field_get_radio(1301, pos);
  // The position stays 0 when no radio is reported, and the range test then keeps the stored Jtyp
  // and the index inside the table.
  if (pos >= 1 && pos <= 6) pp.Jtyp(n, p) = Jtyp_Values[pos - 1];
  if (const int e = selected(1307); e >= 1) pp.Npr(n, p) = npr_of_entry(e);
  if (const int e = selected(1308); e >= 1) {
    // The entry shown for a stored -4 and not changed keeps -4.
    const bool kept = e == Integrated_Entry && Shown_Irf_Entry[p] == Integrated_Entry && pp.Irf(n, p) == -4;
    if (!kept) pp.Irf(n, p) = Irf_Shown[e - 1];
  }
  if (ticked(1568)) {
    // More has no pattern index, so a tick stored from the page being left also shows on the page
    // entered next.
    em::Phase_Tables.More(n) = 1;
    double v = 0;
    if (gk::field_get_real(1309, v)) pp.Brind(n, p) = static_cast<float>(v);
    // Irf has to be stored before this line, because the test uses the value just chosen. As with
    // the other reals, a failed read keeps the old number.
    if (pp.Irf(n, p) == 4 && gk::field_get_real(1313, v)) pp.RMua(n, p) = static_cast<float>(v);
    if (gk::field_get_real(1314, v)) pp.RMub(n, p) = static_cast<float>(v);
    if (gk::field_get_real(1315, v)) pp.RMuc(n, p) = static_cast<float>(v);
  } else {
    em::Phase_Tables.More(n) = 0;
  }
}

// Runs until OK, Cancel or a close request and returns nothing; the result is what the model's
// tables hold afterwards.
void Edit_Pattern_Contribution(int n) {
  // The clamp keeps p within Shown_Irf_Entry, which has Max_Patterns + 1 elements with index 0
  // unused.
  const int npatt = std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns);
  gk::dialog_load(Contribution_Dialog);
  gk::dialog_set_title("Pattern Contribution Information for Phase " + runtime::Format_Text("(i3)", {n}));
  for (int p = npatt + 1; p <= em::Max_Patterns; ++p) gk::tab_set_enabled(Tab, page_of(p), false);
  for (int p = 1; p <= npatt; ++p) {
    gk::dialog_select(page_of(p));
    Put_Contribution_Page(n, p);
  }
  gk::dialog_select(Contribution_Dialog);
  gk::tab_select(Tab, page_of(1));
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Tab_Changed, true);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  // The inverse of page_of: page 218 gives 218 - 216 + 1, which is pattern 3.
  const auto pattern_of = [](int page) { return page - First_Page + 1; };
  for (;;) {
    const gk::Message m = next();
    // Pages are numbered in sequence, so with 2 patterns only windows 216 and 217 count as pages.
    // Messages from other windows are skipped.
    const bool page = m.window >= First_Page && m.window < First_Page + npatt;
    if (m.window != Contribution_Dialog && !page) continue;
    if (m.kind == gk::Message_Kind::Tab_Changed && m.value1 == Tab) {
      const int left = pattern_of(m.fields[0]), entered = pattern_of(m.value2);
      // The page left is read first, since it may change More(n), which the entered page then
      // displays. The range tests drop page numbers that belong to no pattern.
      if (left >= 1 && left <= npatt) {
        gk::dialog_select(page_of(left));
        Get_Contribution_Page(n, left);
      }
      if (entered >= 1 && entered <= npatt) {
        gk::dialog_select(page_of(entered));
        Put_Contribution_Page(n, entered);
      }
      gk::dialog_select(Contribution_Dialog);
    } else if (m.kind == gk::Message_Kind::Field_Changed && page && m.value1 == m.value2) {
      gk::dialog_select(m.window);
      const int f = m.value1;
      if (f == 1300) {
        const bool on = ticked(1300);
        set_states({1301, 1302, 1303, 1304, 1305, 1306, 1307, 1286, 1288, 1308, 1309, 1313, 1314, 1315}, on);
        if (on) {
          // The line above has just enabled the whole set, so the fields with a condition of their
          // own are set again afterwards: 1286 and 1288 by the peak shape entry, 1313 by the
          // reflection list.
          set_states({1286, 1288}, selected(1307) == 5);
          reflection_list_rule(n);
        }
      } else if (f == 1307) {
        set_states({1286, 1288}, selected(1307) == 5);
      } else if (f == 1308) {
        Shown_Irf_Entry[pattern_of(m.window)] = 0;  // chosen anew
        reflection_list_rule(n);
      } else if (f == 1568) {
        if (ticked(1568)) {
          gk::field_set_state(1313, selected(1308) == Integrated_Entry ? gk::Field_State::Enabled
                                                                        : gk::Field_State::Disabled);
          set_states({1309, 1314, 1315}, true);
        } else {
          messages::Show_Information("Disabling this option could be affect other options. See the manual");
          // Selected again after the message window, because set_states acts on whichever dialog
          // is current.
          gk::dialog_select(m.window);
          set_states({1309, 1313, 1314, 1315}, false);
        }
      }
      gk::dialog_select(Contribution_Dialog);
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      // Tested without regard to the window, so button 9 brings up the help from a tab page as
      // well as from the main dialog.
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_phapatcontrib.htm");
      } else if (m.window == Contribution_Dialog && m.value1 == gk::Button_Ok) {
        for (int p = 1; p <= npatt; ++p) {
          gk::dialog_select(page_of(p));
          Get_Contribution_Page(n, p);
        }
        break;
      } else if (m.window == Contribution_Dialog && m.value1 == gk::Button_Cancel) {
        break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request && m.window == Contribution_Dialog) {
      // Ends like Cancel: the page on display is not read.
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Tab_Changed, false);
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Contribution_Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
