// The editor's settings and shell state: vigol.set read and written, the
// state record of the shell (the current job, its stamp on disk, the last
// message), the help pages, and the replacement of a file only after a
// complete write.
#pragma once
#include "editor/editor_settings/file_replace.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
