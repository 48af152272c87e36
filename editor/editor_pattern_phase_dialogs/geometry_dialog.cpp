/*
 * Shows the diffraction geometry of one pattern on a main dialog with a resolution page and a
 * corrections page, and stores it in the pattern tables on OK. The page a field belongs to must be
 * selected before the field is used, so the code switches pages often and returns to the main
 * dialog. The menu choice is the exception to storing on OK, as it goes into the model when it
 * changes. For a new job, OK also reads the resolution file and clears the phase slots that depend
 * on the instrument.
 */
#include "editor/editor_pattern_phase_dialogs/geometry_dialog.h"

#include <string>

#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_resolution/resolution_file.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Geometry_Dialog = 302;
constexpr int Irf_Page = 121;
constexpr int Corrections_Page = 301;
constexpr int Tab = 1487;

// Menu 1114: entry k stands for Ilo_Of_Entry[k - 1].
constexpr int Ilo_Of_Entry[] = {0, 1, -1, 2, 3};

// Ties a radio to its Res, because neither the radio numbers nor the Res values follow the order
// of the group.
struct Res_Radio {
  int radio;
  int res;
};
// The resolution radios in their group's order, with the Res of each.
constexpr Res_Radio Res_Radios[] = {{1108, 0}, {1295, 1}, {20001, 2}, {1296, 3},
                                    {20002, 4}, {1297, -1}, {1298, 5}, {1299, 6}};
// The index is the stored value itself, so a Cor of 2 ticks 1293, and position 3 read back stores
// 3 - 1 = 2. Nor_Radios works the same way.
constexpr int Cor_Radios[] = {1291, 1292, 1293};
constexpr int Nor_Radios[] = {1110, 1187, 1188, 1189};

// The slots of every phase in the pattern that depend on the instrument
// and that a new job's resolution file gives anew.
constexpr int Cleared_Slots[][2] = {{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}};

const char* const Mosaic_Label = "Fraction of mosaic-crystal(transmission):";
const char* const Synchrotron_Label = "Polarisation factor (Synchroton):";

// Gives 0 for a Res outside the table, and the caller then ticks no radio.
int res_radio(int res) {
  for (const Res_Radio& r : Res_Radios)
    if (r.res == res) return r.radio;
  return 0;
}

// The flag is needed because 0 is a real Res, that of the first radio, and cannot also mean that
// no position was found. Position 6 gives -1.
int res_of_position(int position, bool& known) {
  known = position >= 1 && position <= 8;
  return known ? Res_Radios[position - 1].res : 0;
}

// An Ilo of -1 gives entry 3. The 0 for an unknown value is not a menu entry, which is why the
// caller tests the range first.
int menu_entry(int ilo) {
  for (int k = 1; k <= 5; ++k)
    if (Ilo_Of_Entry[k - 1] == ilo) return k;
  return 0;
}

}  // namespace

// Fills both pages once, before the dialog is shown, and then handles messages until OK succeeds
// or the dialog is cancelled or closed.
void Edit_Pattern_Geometry(int p) {
  auto& pt = em::Pattern_Tables;
  const auto& jc = em::Job_Controls;
  gk::dialog_load(Geometry_Dialog);
  gk::dialog_set_title("Pattern Diffraction Geometry Information: " + pattern_tag(p));
  if (pt.Ins(p) == 10) gk::field_put_option(1114, 5);
  if (pt.Ilo(p) >= -1 && pt.Ilo(p) <= 3) gk::field_put_option(1114, menu_entry(pt.Ilo(p)));

  gk::dialog_select(Irf_Page);
  if (const int r = res_radio(pt.Res(p)); r != 0) gk::field_put_radio(r);
  // A Res of 0 uses no resolution file, so the name field and its browse button are closed.
  if (pt.Res(p) == 0) set_states({1185, 1105}, false);
  else if (pt.Res(p) >= -1 && pt.Res(p) <= 6) gk::field_put_text(1185, trimmed(pt.IRF_File_Name(p).view()));
  // Limits which resolution radios can be picked: 1299 is closed for an Npr of 9 and 1298 for an
  // Npr of 10, while a Uni of 0 closes both.
  if (pt.Uni(p) != 0) {
    if (pt.Npr(p) == 9) gk::field_set_state(1299, gk::Field_State::Disabled);
    if (pt.Npr(p) == 10) gk::field_set_state(1298, gk::Field_State::Disabled);
  } else {
    set_states({1298, 1299}, false);
  }

  gk::dialog_select(Corrections_Page);
  gk::field_set_range(1183, 0, 360);
  gk::field_set_range(1037, 0, 360);
  // The range tests guard the table index, so a stored value outside the table ticks nothing.
  if (pt.Cor(p) >= 0 && pt.Cor(p) <= 2) gk::field_put_radio(Cor_Radios[pt.Cor(p)]);
  if (pt.Nor(p) >= 0 && pt.Nor(p) <= 3) gk::field_put_radio(Nor_Radios[pt.Nor(p)]);
  if (pt.Uni(p) != 0) gk::field_set_state(1183, gk::Field_State::Disabled);
  else gk::field_put_real(1183, pt.Sent0(p));
  if (jc.Cry != 0) {
    set_states({1095, 1096, 1036, 1037}, false);
  } else {
    // Rpolarz is offered for an Ilo of 2 or 3 only. Otherwise 1095 is disabled, and OK checks that
    // state before it reads the field.
    if (pt.Ilo(p) == 2) {
      gk::field_put_real(1095, pt.Rpolarz(p));
    } else if (pt.Ilo(p) == 3) {
      gk::field_put_text(1184, Synchrotron_Label);
      gk::field_set_format(1095, "");
      gk::field_put_real(1095, pt.Rpolarz(p));
    } else {
      gk::field_set_state(1095, gk::Field_State::Disabled);
    }
    gk::field_put_real(1096, pt.Cthm(p));
    gk::field_put_real(1036, pt.muR(1, p));
    gk::field_put_real(1037, pt.AsyLim(p));
  }
  if (pt.Uni(p) != 0) {
    // Entries count from 1 and Iabscor from 0, so a stored 3 shows entry 4.
    if (pt.Iabscor(p) >= 0 && pt.Iabscor(p) <= 3) gk::field_put_option(1109, pt.Iabscor(p) + 1);
  } else {
    gk::field_set_state(1109, gk::Field_State::Disabled);
  }

  gk::dialog_select(Geometry_Dialog);
  gk::tab_select(Tab, Irf_Page);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = next();
    if (!in_dialog(m.window, Geometry_Dialog, {Irf_Page, Corrections_Page})) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      const int f = m.value1;
      if (m.window == Irf_Page && f == 1108) {
        gk::dialog_select(Irf_Page);
        set_states({1185, 1105}, false);
      } else if (m.window == Irf_Page && (f == 1295 || f == 1296 || f == 1297 || f == 1298 || f == 1299 ||
                                          f == 20001 || f == 20002)) {
        gk::dialog_select(Irf_Page);
        set_states({1185, 1105}, true);
      } else if (m.window == Geometry_Dialog && f == 1114 && jc.Cry == 0) {
        int e = 1;
        gk::field_get_option(1114, e);
        if (e >= 1 && e <= 5) {
          pt.Ilo(p) = Ilo_Of_Entry[e - 1];  // at once: Cancel keeps it
          gk::dialog_select(Corrections_Page);
          // Entry 5 stands for an Ilo of 3, the case that has the synchrotron label when the
          // dialog is filled.
          gk::field_put_text(1184, e == 5 ? Synchrotron_Label : Mosaic_Label);
        }
      }
      gk::dialog_select(Geometry_Dialog);
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.window == Irf_Page && m.value1 == 1105) {
        std::string name;
        if (gk::choose_file(gk::Chooser_Mode::Open, 0, "Instrumental Resolution File|*.irf|", "Quorvane Input Files",
                            "", name)) {
          // A chosen name without a dot gets the extension: sample becomes sample.irf, while
          // sample.dat stays as it is.
          if (name.find('.') == std::string::npos) name += ".irf";
          gk::dialog_select(Irf_Page);
          gk::field_put_text(1185, name);
          gk::dialog_select(Geometry_Dialog);
        }
      } else if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_patgeometry.htm");
      } else if (m.window == Geometry_Dialog && m.value1 == gk::Button_Cancel) {
        break;
      } else if (m.window == Geometry_Dialog && m.value1 == gk::Button_Ok) {
        int e = 0;
        gk::field_get_option(1114, e);
        if (e >= 1 && e <= 5) pt.Ilo(p) = Ilo_Of_Entry[e - 1];
        gk::dialog_select(Irf_Page);
        int pos = 0;
        gk::field_get_radio(1108, pos);
        bool known = false;
        const int res = res_of_position(pos, known);
        if (known) pt.Res(p) = res;
        // Every known Res except 0 needs a file name, and only then are the name checks and the
        // file reading below run.
        const bool function_chosen = known && res != 0;
        if (function_chosen) {
          std::string name;
          gk::field_get_text(1185, name);
          name = trimmed(name);
          pt.IRF_File_Name(p) = name;
          if (name.empty()) {
            gk::dialog_select(Geometry_Dialog);
            messages::Show_Error("Filename for IRF is neccessary");
            gk::dialog_select(Geometry_Dialog);
            // Goes back to the message loop with the dialog still open. Ilo, Res and the empty
            // name are stored by now, but the corrections page has not been read.
            continue;
          }
          if (editor_settings::Editor_Shell_State.Is_New_Job) {
            // Cleared first, so that the flag tested after the call speaks for this file alone.
            em::Reset_Editor_Error();
            editor_resolution::Editor_Read_IRF_File(p);
            if (em::Editor_Error_State.Flag) messages::Show_Error(em::Editor_Error_State.Message.trimmed());
            auto& v = em::Phase_Pattern_Tables.Phase_Param_Value;
            // Runs over all phase places up to Max_Phases, not just those in use. Both ends of a
            // range are included, so {14, 16} clears slots 14, 15 and 16 of pattern p.
            for (int k = 1; k <= em::Max_Phases; ++k)
              for (const auto& s : Cleared_Slots)
                for (int i = s[0]; i <= s[1]; ++i) v(k, i, p) = 0.0f;
          }
        }
        gk::dialog_select(Corrections_Page);
        // Set back to 0 so that the position of the resolution group cannot be taken for one of
        // this group.
        pos = 0;
        gk::field_get_radio(1291, pos);
        if (pos >= 1 && pos <= 3) pt.Cor(p) = pos - 1;
        pos = 0;
        gk::field_get_radio(1110, pos);
        if (pos >= 1 && pos <= 4) pt.Nor(p) = pos - 1;
        double v = 0;
        // Read under the same condition that opened the field; with a nonzero Uni the stored Sent0
        // is kept.
        if (pt.Uni(p) == 0 && gk::field_get_real(1183, v)) pt.Sent0(p) = static_cast<float>(v);
        if (jc.Cry == 0) {
          gk::Field_State s = gk::Field_State::Disabled;
          gk::field_get_state(1095, s);
          if (s == gk::Field_State::Enabled && gk::field_get_real(1095, v)) pt.Rpolarz(p) = static_cast<float>(v);
          if (gk::field_get_real(1096, v)) pt.Cthm(p) = static_cast<float>(v);
          if (gk::field_get_real(1036, v)) pt.muR(1, p) = static_cast<float>(v);
          if (gk::field_get_real(1037, v)) pt.AsyLim(p) = static_cast<float>(v);
        }
        if (pt.Uni(p) != 0) {
          // The fifth entry stands for no stored value: it keeps Iabscor.
          e = 0;
          gk::field_get_option(1109, e);
          if (e >= 1 && e <= 4) pt.Iabscor(p) = e - 1;
        }
        break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request && m.window == Geometry_Dialog) {
      // Leaves without reading any field, as Cancel does.
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
