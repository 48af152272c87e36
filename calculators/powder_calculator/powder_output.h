// The calculation's two files: the calculated pattern (free format, read
// by the plotter) and the listing File_Code.powder.
// Uses: the pattern record, the listings of the cell, group, atom and
// structure-factor modules, the run time's units and edit formats.
#pragma once
#include <string>

#include "calculators/powder_calculator/powder_job.h"

namespace qv::powder_calculator {

// "!" + the trimmed title, the first 2theta, step and last 2theta (3F10.4),
// then y_calc + Bkg for every point, eight to a line (8F16.4), written to
// `path` (replacing it). Refused before anything is written, with a
// message in `why`, when a value or the header is not finite, a value does
// not fit its 16 columns (1e11 or more) or the pattern holds no points;
// false also when the file cannot be written.
bool Write_Powder_Pattern_File(const std::string& path, const diffraction_patterns::Diffraction_Pattern_Type& pattern,
                               float background, std::string& why);

// The last calculated pattern as the plotter opens it without a question:
// an XYDATA file (.xys) of 2theta, y_calc + Bkg and the square root of that
// as its standard deviation. False with the reason in `why` when it cannot
// be written.
bool Write_Plotter_Pattern(const std::string& path, std::string& why);

// The listing of the job and its last calculation, to the trimmed
// File_Code + ".powder" (replacing it); false with the reason in `why`
// when the file cannot be written. Extends the job title by "; X-RAYS: "
// or "; NEUTRONS: " as it goes.
bool Write_Powder_Listing(std::string& why);

}  // namespace qv::powder_calculator
