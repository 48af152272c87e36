// The detector calibration file of a powder instrument.
// Uses: the calibration record and error state of this module, the run
// time's units, the text basics.
//
// The file is a text file of keyword lines:
//
//   QV_CALIBRATION Y8R         the first line: this word and the instrument code
//   DETECTORS  128             the number of detectors (1..100000)
//   CELLS      128             cells per detector (1..100000); detectors x cells at most 4194304
//   ANGLES     -10.0 -9.5 ...  the angular position of each detector (degrees), one value per detector
//   EFFICIENCY 3  0.98 1.02 ...  the efficiencies of the cells of detector 3, one value per cell
//
// Keywords are matched without case; their values follow in free format and
// continue on the next lines when they do not fit on one. "!" starts a
// comment, blank lines are skipped. DETECTORS and CELLS come before ANGLES
// and EFFICIENCY; ANGLES is required; a detector of several cells without an
// EFFICIENCY line keeps efficiency 1.0 in every cell. Detectors of one cell
// (CELLS 1, a banana's cells) have an EFFICIENCY line each or none at all:
// a file that gives some and not the others is cut short, and refused. A negative efficiency marks a cell that
// does not count: its active flag is false. The cells of an even-numbered
// detector are listed in the order of its electronics, which runs opposite to
// that of the odd ones; the record stores them reversed, so that cell 1 of
// every detector sits at the same end. Y8R calibrations are 128 x 128.
#pragma once
#include <string_view>

#include "library/instruments/numor_records.h"

namespace qv::instruments {

// Reads the calibration of instrument `instrument` (Y5K, Y8R, Y1K, Y83 or
// Y5R, any case) into the record. On failure the record is left empty and
// Numor_Error_State says " Problems reading Calibration File for Y8R
// Instrument: " followed by the file, the line and what was wrong
// ("cal.dat: line 5: EFFICIENCY 3: value 41 of 128 does not read as a
// number: 'x'"). A keyword other than those above is refused.
void Read_Calibration_File(std::string_view file, std::string_view instrument,
                           Detector_Calibration_Type& calibration);

}  // namespace qv::instruments
