// Instrument data and single-crystal geometry: the numor records and their
// readers, the data directories, the current instrument and its UB matrix,
// the detector geometry, the adding of numors into a pattern, the numor
// listings, the console messages, and the distance and angle listing that
// fills the coordination tables.
#pragma once
#include "library/instruments/add_numors.h"
#include "library/instruments/calibration_file.h"
#include "library/instruments/console_messages.h"
#include "library/instruments/data_directories.h"
#include "library/instruments/detector_geometry.h"
#include "library/instruments/distances_angles.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/keyword_files.h"
#include "library/instruments/numor_files.h"
#include "library/instruments/numor_listings.h"
#include "library/instruments/numor_records.h"
#include "library/instruments/ub_info.h"
