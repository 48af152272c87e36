// The structure-file readers and writers and the grid and PDB export: files
// held as lines, the keyword structure file (.cfl) with its job description,
// CIF (its syntax, items and structures), control-file phases, SHELX files,
// reading a structure by mode; writing .cfl, CIF and SHELX templates.
#pragma once
#include "library/structure_files/cfl_items.h"
#include "library/structure_files/cfl_job.h"
#include "library/structure_files/cfl_molecules.h"
#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/cif_writer.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/grid_export.h"
#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/shx_template.h"
#include "library/structure_files/structure_files_error.h"
