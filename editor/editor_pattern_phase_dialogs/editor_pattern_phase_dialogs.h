// The Patterns and Phases dialogs of the editor: the chief header.
#pragma once
#include "editor/editor_pattern_phase_dialogs/contribution_dialog.h"
#include "editor/editor_pattern_phase_dialogs/geometry_dialog.h"
#include "editor/editor_pattern_phase_dialogs/patterns_dialog.h"
#include "editor/editor_pattern_phase_dialogs/phases_dialog.h"
#include "editor/editor_pattern_phase_dialogs/profile_data_dialog.h"
#include "editor/editor_pattern_phase_dialogs/resources.h"
#include "editor/editor_pattern_phase_dialogs/scattering_dialog.h"
#include "editor/editor_pattern_phase_dialogs/symmetry_dialog.h"
