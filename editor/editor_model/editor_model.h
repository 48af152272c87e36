// The editor's model of one control file (Editor_Model_Tables): its fixed
// tables, its allocatable arrays sized from the dimensions file, the reset
// to an empty job, the copies and deletions of patterns and phases, and the
// run utilities (messages, run files by kind, clock).
#pragma once
#include "editor/editor_model/allocation.h"
#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_fingerprint.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/model_table.h"
#include "editor/editor_model/pattern_columns.h"
#include "editor/editor_model/pattern_operations.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_operations.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_model/control_rules.h"
#include "editor/editor_model/profile_widths.h"
#include "editor/editor_model/run_clock.h"
#include "editor/editor_model/run_files.h"
