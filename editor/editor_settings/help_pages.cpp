/*
 * Joins the help directory and a page name and hands the path to the configured browser or to the
 * kit's viewer.
 */
#include "editor/editor_settings/help_pages.h"

#include "editor/editor_settings/settings_file.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/runner.h"

namespace qv::editor_settings {

// Empty until Read_Editor_Settings has run.
std::string Editor_Help_Directory() { return Editor_Settings.Help_Directory; }

void Show_Help_Page(std::string_view page) {
  // No separator is added, since the directory already ends with one.
  const std::string path = Editor_Help_Directory() + std::string(page);
  const Editor_Settings_Type& s = Editor_Settings;
  if (s.OS_Tag == "UNIX" && !s.Browser.empty()) {
    // The path is an argument of its own, so blanks in it need no quoting.
    const os::Run_Result r = guikit::run_command({s.Browser, path}, 0);
    if (!r.started())
      guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Exclamation, 1,
                          "The browser " + s.Browser + " could not be started: " + r.reason, "Help");
    return;
  }
  guikit::show_help_file(path);
}

}  // namespace qv::editor_settings
