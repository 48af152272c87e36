// The control file (.pcr): reading it into the job tables and writing it back.
#pragma once
#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/digit_codes.h"
#include "refinement/control_file/nuclear_atoms.h"
#include "refinement/control_file/pattern_blocks.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/phase_header.h"
#include "refinement/control_file/phase_rules.h"
#include "refinement/control_file/phase_symmetry.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/control_file/writer_lines.h"
