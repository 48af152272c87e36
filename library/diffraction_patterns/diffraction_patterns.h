// The diffraction-pattern module: the pattern record with its allocation,
// array modes and error state; what its readers and writers share; the
// pattern-file reader and the readers of every format it names (XYDATA,
// free-format, two-axis counts, GSAS, Y5R/Y83, counts per cell, NLS,
// DMC/HRPT, Socabim UXD, PANalytical CSV, JCP, UDF and XRDML, time-variable
// files) and of ISIS multi-bank files; peak widths, noisy points,
// backgrounds and merged patterns.
//
// Failures go to Pattern_Error_State. A reader's message begins with the
// text of its format; when a line of the file is to blame, " (line N)"
// follows it (Set_Pattern_Error), and the caller names the file.
#pragma once
#include "library/diffraction_patterns/background.h"
#include "library/diffraction_patterns/cell_count_files.h"
#include "library/diffraction_patterns/counts_files.h"
#include "library/diffraction_patterns/dmc_files.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/gsas_files.h"
#include "library/diffraction_patterns/merge_patterns.h"
#include "library/diffraction_patterns/multi_patterns.h"
#include "library/diffraction_patterns/nls_files.h"
#include "library/diffraction_patterns/noisy_points.h"
#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/diffraction_patterns/peak_width.h"
#include "library/diffraction_patterns/reader_support.h"
#include "library/diffraction_patterns/socabim_files.h"
#include "library/diffraction_patterns/time_variable_files.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "library/diffraction_patterns/y5r_files.h"
