// The shell's own resources (menu 30001, the About dialog 103, the
// clipboard dialog 128 and the About picture), compiled from
// resources/plotter_shell.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& plotter_shell_resources();
