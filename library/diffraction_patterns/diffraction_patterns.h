// The diffraction-pattern module: the pattern record with its allocation,
// array modes and error state; what its readers and writers share; the
// XYDATA, free-format and two-axis counts files; peak widths, noisy points,
// backgrounds and merged patterns.
//
// Failures go to Pattern_Error_State. A reader's message begins with the
// text of its format; when a line of the file is to blame, " (line N)"
// follows it (Set_Pattern_Error), and the caller names the file.
#pragma once
#include "library/diffraction_patterns/background.h"
#include "library/diffraction_patterns/counts_files.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/merge_patterns.h"
#include "library/diffraction_patterns/noisy_points.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/diffraction_patterns/peak_width.h"
#include "library/diffraction_patterns/xydata_files.h"
