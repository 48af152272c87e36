// Tarmelo, the converter of magnetic CIF files to control-file templates.
#pragma once
#include "converters/magnetic_template/instrument_file.h"
#include "converters/magnetic_template/mcif_to_control_main.h"
#include "converters/magnetic_template/write_template.h"
