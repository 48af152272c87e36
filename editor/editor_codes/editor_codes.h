// The editor's refinement codes: numbering and rebuild, phase symmetry with
// the refinement commands, moment constraints.
#pragma once
#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/moment_constraints.h"
#include "editor/editor_codes/numbering.h"
#include "editor/editor_codes/phase_commands.h"
#include "editor/editor_codes/phase_symmetry.h"
#include "editor/editor_codes/stages.h"
