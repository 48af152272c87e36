// The suite launcher's shell.
#pragma once
#include "launcher/launcher_shell/current_file.h"
#include "launcher/launcher_shell/dimension_dialog.h"
#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/help_menu.h"
#include "launcher/launcher_shell/launcher_main.h"
#include "launcher/launcher_shell/outside_programs.h"
#include "launcher/launcher_shell/program_starts.h"
#include "launcher/launcher_shell/refinement_run.h"
#include "launcher/launcher_shell/settings_dialog.h"
#include "launcher/launcher_shell/suite_programs.h"
