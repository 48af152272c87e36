/*
 * Hands out the compiled dialog resources, either alone by reference or appended to a copy of a
 * caller's set, so that the base set stays unchanged.
 */
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"

// Compiled from resources/profile_dialogs.kitrc.
const qv::guikit::Resource_Set& profile_dialog_resources();

namespace qv::editor_profile_dialogs {

const guikit::Resource_Set& Profile_Dialog_Resources() { return profile_dialog_resources(); }

guikit::Resource_Set With_Profile_Dialogs(const guikit::Resource_Set& base) {
  guikit::Resource_Set s = base;
  const guikit::Resource_Set& own = profile_dialog_resources();
  const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(s.dialogs, own.dialogs);
  append(s.menus, own.menus);
  append(s.toolbars, own.toolbars);
  append(s.bitmaps, own.bitmaps);
  append(s.strings, own.strings);
  // The newline keeps the last line of the base text apart from the first appended one.
  s.source_text += "\n" + own.source_text;
  return s;
}

}  // namespace qv::editor_profile_dialogs
