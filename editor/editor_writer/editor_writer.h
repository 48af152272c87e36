// The editor's control-file writer.
#pragma once
#include "editor/editor_writer/write_control_file.h"
#include "editor/editor_writer/writer_lines.h"
