/*
 * Copies the caller's resource set and adds this folder's dialogs, menus, toolbars, bitmaps and
 * strings after its own, so neither input changes; a newline keeps the two source texts from
 * running together.
 */
#include "editor/editor_pattern_phase_dialogs/resources.h"

namespace qv::editor_pattern_phase_dialogs {

guikit::Resource_Set With_Pattern_Phase_Dialogs(const guikit::Resource_Set& own) {
  guikit::Resource_Set s = own;
  const guikit::Resource_Set& mine = pattern_phase_dialog_resources();
  const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(s.dialogs, mine.dialogs);
  append(s.menus, mine.menus);
  append(s.toolbars, mine.toolbars);
  append(s.bitmaps, mine.bitmaps);
  append(s.strings, mine.strings);
  s.source_text += "\n" + mine.source_text;
  return s;
}

}  // namespace qv::editor_pattern_phase_dialogs
