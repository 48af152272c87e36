// The plotter's data files.
#pragma once
#include "plotter/datafiles/buffer_files.h"
#include "plotter/datafiles/export_files.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/datafiles/prf_opening.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/datafiles/irf_for_fitting.h"
#include "plotter/datafiles/raw_data_files.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/datafiles/resources.h"
