// The editor's control-file reader: Editor_Read_Control_File and the
// readers of its blocks.
#pragma once
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/read_control_file.h"
