// The resources of the Patterns and Phases dialogs (resources/
// pattern_phase_dialogs.kitrc, embedded at build time), which the program
// joins to its own set.
// Uses: the kit's resource records.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& pattern_phase_dialog_resources();

namespace qv::editor_pattern_phase_dialogs {

// `own` with the dialogs and bitmaps of this folder appended.
guikit::Resource_Set With_Pattern_Phase_Dialogs(const guikit::Resource_Set& own);

}  // namespace qv::editor_pattern_phase_dialogs
