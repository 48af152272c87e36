// The structure-file readers and the grid and PDB export: files held as lines, the keyword structure
// file (.cfl) with its job description, and reading a structure by mode.
#pragma once
#include "library/structure_files/cfl_items.h"
#include "library/structure_files/cfl_job.h"
#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/grid_export.h"
#include "library/structure_files/pending_readers.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
