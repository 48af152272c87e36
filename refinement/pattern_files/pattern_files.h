// Pattern, plot and microstructure files.
#pragma once
#include "refinement/pattern_files/profile_file.h"
