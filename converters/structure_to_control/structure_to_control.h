// Brisanto, the converter of structure files to a starting control file.
#pragma once
#include "converters/structure_to_control/converter_files.h"
#include "converters/structure_to_control/import_phase.h"
#include "converters/structure_to_control/structure_to_control_main.h"
