// The names of the editor's refined parameters and their decoder.
#pragma once
#include "editor/editor_names/name_decoder.h"
#include "editor/editor_names/param_names.h"
