// The control-file editor's shell: its main program and window, the control
// file's commands, the outside programs and the General Information and
// annealing dialogs.
#pragma once
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/editor_main.h"
#include "editor/editor_shell/general_dialogs.h"
#include "editor/editor_shell/imports_templates.h"
#include "editor/editor_shell/main_window.h"
#include "editor/editor_shell/outside_programs.h"
#include "editor/editor_shell/resolution_template.h"
#include "editor/editor_shell/structure_imports.h"
