/*
 * Puts a calculated profile into the shared profile list and sends a recent-file name to the
 * opener for its extension. A new profile is read into the slot after the last one; it then stays
 * there, is copied over the active calculated profile, or is dropped. The profile count is raised
 * before the read, so each path that gives the slot up has to put it back.
 */
#include "plotter/datafiles/prf_opening.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/diffraction_patterns/pattern_record.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/buffer_files.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace {
constexpr char NUL = '\0';
constexpr char CR = '\r';
}  // namespace

void Open_Prf_File(std::string_view file_name) {
  std::string name(runtime::Trim_Right(file_name));
  if (name.size() > 250) name.resize(250);
  const std::size_t nul = name.find(NUL);
  // Only a first NUL that is second to last, with another after it, is cut: "a.prf" plus two NULs
  // has size 7 and its first NUL at 5.
  if (nul != std::string::npos && nul + 2 == name.size() && name.back() == NUL) name.resize(name.size() - 2);
  if (name.find(NUL) != std::string::npos) {
    messages::Show_Error("Trying to select more than one file!");
    return;
  }
  // Tested before the count is raised, because even a profile that will replace the active one
  // needs a free slot while it is read.
  if (ps::nperfiles >= ps::Max_Profiles) {
    messages::Show_Error("The maximum number of profiles has been attained!");
    return;
  }
  const int n = ++ps::nperfiles;
  auto& pattern = ps::Profile_Pattern(n);
  auto& info = ps::Profile_Info(n);
  int check_failed = -1;
  std::string check_message;
  Read_PRF_File(name, pattern, info, check_failed, check_message, 200);
  // Starts at -1, so a reader that left it untouched would also count as failed.
  if (check_failed != 0) {
    messages::Show_Error(check_message);
    ps::nperfiles = n - 1;
    return;
  }
  diffraction_patterns::Set_Pattern_Arrays_Mode(pattern, "PRF");
  if (!pattern.x_legend.is_blank() && !pattern.y_legend.is_blank())
    scattering_variables::Set_Axis_Titles(pattern.scat_var.view(), "PRF", pattern.x_legend.view(),
                                          pattern.y_legend.view());
  else if (!pattern.x_legend.is_blank())
    scattering_variables::Set_Axis_Titles(pattern.scat_var.view(), "PRF", pattern.x_legend.view());
  else
    scattering_variables::Set_Axis_Titles(pattern.scat_var.view(), "PRF");
  if (ps::PRF_Loaded) {
    // The active number has to name a profile older than the new one, within 1 to n - 1, or there
    // is nothing to replace.
    if (ps::ProfilePRFactive < 1 || ps::ProfilePRFactive >= n) {
      // No calculated profile of the list is in use: the new one stays as
      // an appended profile.
      runtime::Write_Record(6, "Fault /kserp_io_files/Open_Prf_File/37");
    } else {
      const int active = ps::ProfilePRFactive;
      guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                          std::string("The main window contain a PRF profile:") + CR + CR +
                              std::string(ps::Profile_Info(active).profile_file.trimmed()) + CR + CR +
                              "Do you want overwrite this profile?",
                          "Warning");
      if (guikit::message_box_answer() == guikit::Answer_Yes) {
        // The copy has to come before the resets, since pattern and info refer to slot n itself.
        // With n = 4 and active = 2, Yes moves slot 4 into slot 2, and the list ends at 3 after
        // either answer.
        ps::Copy_Profile_Pattern(pattern, ps::Profile_Pattern(active));
        ps::Copy_Profile_Info(info, ps::Profile_Info(active));
      }
      ps::Reset_Profile_Pattern(pattern);
      ps::Reset_Profile_Info(info);
      ps::nperfiles = n - 1;
    }
  }
  // Reached after either answer, but not after a refused name, a full list or a failed read.
  Add_Recent_File(Whole_File_Name(name));
  plot_engine::Update_Recent_Files_Menu();
  ps::PRF_Loaded = true;
}

void Open_Recent_File(std::string_view entry) {
  const std::string name(runtime::Trim_Right(entry));
  if (name.empty()) {
    messages::Show_Error("Bad name: len_trim=0");
    return;
  }
  const std::size_t dot = os::extension_dot(name);
  if (dot == std::string::npos) {
    messages::Show_Error("Bad name: without extension");
    return;
  }
  // The dot is kept and the text cut to ten characters; the comparison is exact, so ".Prf" is
  // unknown.
  const std::string ext = name.substr(dot, 10);
  auto among = [&](std::initializer_list<std::string_view> forms) {
    return std::find(forms.begin(), forms.end(), ext) != forms.end();
  };
  if (among({".buf", ".BUF"}))
    Read_Buffer_File(name);
  else if (among({".dat", ".DAT", ".xy", ".xys", ".XY", ".XYS", ".bac", ".BAC", ".gss", ".GSS"}))
    Open_Pattern_Files(name);
  else if (among({".prf", ".PRF"}))
    Open_Prf_File(name);
  else
    messages::Show_Error("Unknown file extension ");
}

}  // namespace qv::datafiles
