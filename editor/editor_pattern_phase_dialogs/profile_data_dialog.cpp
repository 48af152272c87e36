/*
 * Fills three tab pages from the tables of one pattern, lets the user edit them in a message loop,
 * and writes the values back only on OK. Fields are reached through the selected dialog, so the
 * code selects a page before using its controls and returns to the main dialog afterwards. The
 * variable chosen on the shape page also governs the wavelength controls on the job page. Uni as
 * it was on opening is remembered, because it decides whether the wavelength fields were filled
 * and may be stored.
 */
#include "editor/editor_pattern_phase_dialogs/profile_data_dialog.h"

#include <cmath>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_pattern_phase_dialogs/dialog_support.h"
#include "editor/editor_pattern_phase_dialogs/pattern_codes.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/structure/chem_tables.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::editor_pattern_phase_dialogs {

namespace em = editor_model;
namespace gk = guikit;
using namespace detail;

namespace {

constexpr int Profile_Dialog = 300;
constexpr int File_Page = 304;
constexpr int Job_Page = 303;
constexpr int Shape_Page = 109;
constexpr int Tab = 1441;

constexpr int Job_Radios[] = {1153, 1154, 1155, 1156, 1157, 1158};
// Runs parallel to Job_Radios: the same index gives the radio and its Job value, so radio 1155
// stands for -1. OK uses the radio's position minus 1 as the index.
constexpr int Job_Values[] = {0, 1, -1, 2, 3, -3};
// The index is the Uni value itself, so 1163 stands for Uni 1.
constexpr int Uni_Radios[] = {1162, 1163, 1164};

// The extension of the job's data file on disk: the first of .dat, .csv
// and .xrdml beside the job, blank with none.
std::string extension_on_disk() {
  // The test for an empty path keeps a bare ".dat" from being looked up as a file.
  const std::string& job = editor_settings::Editor_Shell_State.Job_Path;
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (!job.empty() && runtime::File_Exists(job + ext)) return ext;
  return {};
}

// The anode entry (2 to 8) whose K-alpha-1 is within 0.0001 of lambda, 1
// ("User Defined") for none.
int anode_entry(float lambda) {
  // Table row i is list entry i + 1, because entry 1 is the user's own wavelength. The message
  // loop reverses this with row(e - 1).
  const auto& t = chem_tables::Xray_Target_Table;
  for (int i = 1; i <= t.size(); ++i)
    if (std::fabs(t.row(i)->Kalpha1 - lambda) <= 1.0e-4f) return i + 1;
  return 1;
}

void show_wavelengths(int p) {
  auto& pt = em::Pattern_Tables;
  gk::field_put_real(1159, pt.Lambda1(p));
  gk::field_put_real(1160, pt.Lambda2(p));
  gk::field_put_real(1161, std::fabs(pt.Lambda_Weights(2, p)));
}

void limit_range(bool two_theta) {
  // Covers the five numeric fields of the shape page together. An angle is limited to 360, while
  // the other variables get a bound wide enough to leave large values alone.
  for (int f = 1165; f <= 1169; ++f) gk::field_set_range(f, 0, two_theta ? 360 : 1e16);
}

void range_labels(int uni) {
  const char* lo = uni == 1 ? "TOF_min:" : uni == 2 ? "E_min:" : "Theta_min:";
  const char* hi = uni == 1 ? "TOF_max:" : uni == 2 ? "E_max:" : "Theta_max:";
  gk::field_put_text(1098, lo);
  gk::field_put_text(1130, hi);
}

}  // namespace

void Edit_Profile_Data(int p) {
  auto& pt = em::Pattern_Tables;
  const auto& jc = em::Job_Controls;
  const std::string& job = editor_settings::Editor_Shell_State.Job_Path;
  gk::dialog_load(Profile_Dialog);
  gk::dialog_set_title("Profile Data Information: " + pattern_tag(p));
  const std::string disk_ext = extension_on_disk();

  gk::dialog_select(File_Page);
  // A single-pattern layout shows the job's own path with the extension found on disk; otherwise
  // the name is joined from the pattern's stored code and extension.
  if (jc.Single_Pattern_Layout) gk::field_put_text(1099, job + disk_ext);
  else gk::field_put_text(1099, trimmed(pt.Data_File_Code(p).view()) + trimmed(pt.Data_File_Ext(p).view()));
  if (const int r = ins_radio(pt.Ins(p)); r != 0) gk::field_put_radio(r);

  gk::dialog_select(Job_Page);
  gk::field_set_range(1159, 0, 50);
  gk::field_set_range(1160, 0, 50);
  gk::field_set_range(1161, 0, 10);
  for (int i = 0; i < 6; ++i)
    if (Job_Values[i] == pt.Job(p)) gk::field_put_radio(Job_Radios[i]);
  // A copy is needed because the radio may change during the loop and OK overwrites pt.Uni(p).
  const int uni_opened = pt.Uni(p);
  // The wavelength controls are filled only for Cry 0 and Uni 0. In the other cases they stay
  // disabled, and their contents do not come from the model.
  if (jc.Cry != 0 || uni_opened != 0) {
    set_states({1159, 1160, 1161, 1207}, false);
  } else {
    show_wavelengths(p);
    gk::field_put_option(1207, anode_entry(pt.Lambda1(p)));
  }

  gk::dialog_select(Shape_Page);
  limit_range(uni_opened == 0);
  if (uni_opened >= 0 && uni_opened <= 2) gk::field_put_radio(Uni_Radios[uni_opened]);
  if (uni_opened == 0) gk::field_put_real(1169, pt.PSD(p));
  else gk::field_set_state(1169, gk::Field_State::Disabled);
  range_labels(uni_opened);
  gk::field_put_real(1165, pt.Thmin(p));
  gk::field_put_real(1166, pt.Thmax(p));
  gk::field_put_real(1167, pt.Step(p));
  if (jc.Cry != 0) gk::field_set_state(1168, gk::Field_State::Disabled);
  else gk::field_put_real(1168, pt.Wdt(p));
  set_states({1286, 1288}, false);
  if (const int e = npr_entry(pt.Npr(p)); e != 0) gk::field_put_option(1107, e);
  if (pt.Npr(p) == 8) {
    // Npr 8 is the only shape with this pair of radios. Radio 1286 is preselected when a .shp file
    // lies beside the job, 1288 when there is none.
    set_states({1286, 1288}, true);
    gk::field_put_radio(!job.empty() && runtime::File_Exists(job + ".shp") ? 1286 : 1288);
  }

  gk::dialog_select(Profile_Dialog);
  gk::tab_select(Tab, File_Page);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  bool ok = false;
  for (;;) {
    const gk::Message m = next();
    // Messages may come from the main dialog or from any of its three pages, so all four are
    // accepted.
    if (!in_dialog(m.window, Profile_Dialog, {File_Page, Job_Page, Shape_Page})) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      // The controls tested below belong to the page that sent the message, so it is selected
      // first; the main dialog is selected again at the end of the branch.
      gk::dialog_select(m.window);
      const int f = m.value1;
      if (m.window == Shape_Page && f == 1162) {
        range_labels(0);
        gk::field_set_state(1169, gk::Field_State::Enabled);
        limit_range(true);
        // The wavelengths are on another page, so the selection has to move before their state can
        // be set.
        gk::dialog_select(Job_Page);
        set_states({1159, 1160, 1161, 1207}, jc.Cry == 0);
      } else if (m.window == Shape_Page && (f == 1163 || f == 1164)) {
        range_labels(f == 1163 ? 1 : 2);
        gk::field_set_state(1169, gk::Field_State::Disabled);
        limit_range(false);
        gk::dialog_select(Job_Page);
        set_states({1159, 1160, 1161, 1207}, false);
      } else if (m.window == Job_Page && f == 1207) {
        int e = 1;
        gk::field_get_option(1207, e);
        if (e <= 1) {
          // Entry 1 brings back the wavelengths stored in the model, dropping numbers filled in by
          // an anode chosen since.
          show_wavelengths(p);
        } else if (const auto* a = chem_tables::Xray_Target_Table.row(e - 1); a != nullptr) {
          gk::field_put_real(1159, a->Kalpha1);
          gk::field_put_real(1160, a->Kalpha2);
          // An anode sets both wavelengths from its table row and the second weight to 0.5;
          // nothing reaches the model before OK.
          gk::field_put_real(1161, 0.5);
        }
      } else if (m.window == Shape_Page && f == 1107) {
        int e = 0;
        gk::field_get_option(1107, e);
        // Entry 5 of the profile list is Npr 8, so this is the same rule as on opening.
        set_states({1286, 1288}, e == 5);
      }
      gk::dialog_select(Profile_Dialog);
    } else if (m.kind == gk::Message_Kind::Push_Button) {
      if (m.window == File_Page && m.value1 == 1105) {
        std::string name;
        if (gk::choose_file(gk::Chooser_Mode::Open, 0, "Name of Profile Data|*.dat;*.csv;*.xrdml|",
                            "Quorvane Input Files", "", name)) {
          if (name.find('.') == std::string::npos) name += disk_ext;
          gk::dialog_select(File_Page);
          gk::field_put_text(1099, name);
          gk::dialog_select(Profile_Dialog);
        }
      } else if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_patdatafile.htm");
      } else if (m.window == Profile_Dialog && m.value1 == gk::Button_Ok) {
        ok = true;
        break;
      } else if (m.window == Profile_Dialog && m.value1 == gk::Button_Cancel) {
        break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request && m.window == Profile_Dialog) {
      break;
    }
  }
  if (ok) {
    // The data file, split at the last "." of its last component (a dot
    // in a folder's name is no extension).
    gk::dialog_select(File_Page);
    std::string name;
    gk::field_get_text(1099, name);
    name = trimmed(name);
    const std::size_t dot = os::extension_dot(name);
    if (dot != std::string::npos) {
      pt.Data_File_Code(p) = name.substr(0, dot);
      // "lab6.xrdml" gives the code "lab6" and the extension ".xrdml", which with its dot fills
      // the 6 characters taken here.
      pt.Data_File_Ext(p) = name.substr(dot, 6);
    } else {
      pt.Data_File_Code(p) = name;  // the extension stays
    }
    // The format and the job.
    int pos = 0;
    gk::field_get_radio(1100, pos);
    // Without a chosen radio the stored Ins stays, which matters for codes such as -2 that have no
    // radio.
    if (pos >= 1) pt.Ins(p) = ins_of_position(pos);
    gk::dialog_select(Job_Page);
    pos = 0;
    gk::field_get_radio(1153, pos);
    if (pos >= 1 && pos <= 6) pt.Job(p) = Job_Values[pos - 1];
    // The wavelengths of a pattern that was 2-theta on opening.
    if (jc.Cry == 0 && uni_opened == 0) {
      double v = 0;
      if (gk::field_get_real(1159, v)) pt.Lambda1(p) = static_cast<float>(v);
      if (gk::field_get_real(1160, v)) pt.Lambda2(p) = static_cast<float>(v);
      if (gk::field_get_real(1161, v)) pt.Lambda_Weights(2, p) = static_cast<float>(v);
    }
    // The scattering variable, the range and the peak shape.
    gk::dialog_select(Shape_Page);
    pos = 0;
    gk::field_get_radio(1162, pos);
    // Uni must be stored before the PSD line below, which tests the new value: a pattern just
    // switched to Uni 1 keeps its old PSD.
    if (pos >= 1 && pos <= 3) pt.Uni(p) = pos - 1;
    double v = 0;
    if (pt.Uni(p) == 0 && gk::field_get_real(1169, v)) pt.PSD(p) = static_cast<float>(v);
    // Each number is stored only if it can be read, so a bad entry leaves its own value unchanged
    // and the others are still taken.
    if (gk::field_get_real(1165, v)) pt.Thmin(p) = static_cast<float>(v);
    if (gk::field_get_real(1166, v)) pt.Thmax(p) = static_cast<float>(v);
    if (gk::field_get_real(1167, v)) pt.Step(p) = static_cast<float>(v);
    if (jc.Cry == 0 && gk::field_get_real(1168, v)) pt.Wdt(p) = static_cast<float>(v);
    int e = 0;
    gk::field_get_option(1107, e);
    // Entry 7, for example, stores Npr 5. With no entry chosen Npr stays, since npr_of_entry(0)
    // would give 0, itself a valid shape.
    if (e >= 1) pt.Npr(p) = npr_of_entry(e);
    gk::dialog_select(Profile_Dialog);
  }
  // Change messages were switched on for this loop alone, so they are switched off before the
  // dialog goes.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_pattern_phase_dialogs
