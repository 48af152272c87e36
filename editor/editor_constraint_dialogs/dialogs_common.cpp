/*
 * Copies the caller's resource set and appends this folder's dialogs, menus, toolbars, bitmaps and
 * strings after the caller's entries, with the two source texts joined by a line break.
 */
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"

namespace qv::editor_constraint_dialogs {

guikit::Resource_Set With_Constraint_Dialogs(const guikit::Resource_Set& own) {
  guikit::Resource_Set s = own;
  const guikit::Resource_Set& mine = constraint_dialog_resources();
  const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(s.dialogs, mine.dialogs);
  append(s.menus, mine.menus);
  append(s.toolbars, mine.toolbars);
  append(s.bitmaps, mine.bitmaps);
  append(s.strings, mine.strings);
  s.source_text += "\n" + mine.source_text;
  return s;
}

}  // namespace qv::editor_constraint_dialogs
