// The editor's Refinement Information dialog and the dialogs its pattern and
// phase pages open (background points and definition, instrument,
// micro-absorption, propagation vectors, further parameters), the
// background-file reader, and their resources
// (refinement_dialogs_resources()).
#pragma once
#include "editor/editor_refinement_dialogs/background_file.h"
#include "editor/editor_refinement_dialogs/dialog_cells.h"
#include "editor/editor_refinement_dialogs/pattern_dialogs.h"
#include "editor/editor_refinement_dialogs/phase_dialogs.h"
#include "editor/editor_refinement_dialogs/refinement_hub.h"
#include "editor/editor_refinement_dialogs/resources.h"
