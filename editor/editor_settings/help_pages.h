// The help pages of the editor: one page per dialog in the help directory of
// the settings. On Unix a browser named in the settings shows them (started
// by argument vector, not waited for); otherwise the kit's help viewer.
// Uses: settings_file.h, the kit's help viewer and command runner.
#pragma once
#include <string>
#include <string_view>

namespace qv::editor_settings {

// The help directory, ending with a separator.
std::string Editor_Help_Directory();
// Opens help directory + page ("dialog_general.htm"); a page or viewer that
// cannot be opened is reported by the kit.
void Show_Help_Page(std::string_view page);

}  // namespace qv::editor_settings
