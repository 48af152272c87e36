// The detector block of the input (psd_data with name_inst, nh_nv_pixels
// and pixel_mm_hv), the observed-spot file (REFFIL) and the file of
// diffractometer angles (ANGFIL).
// Uses: the detector description of the instrument module, the text
// module's line reading and GETNUM, the kit's cursor.
#pragma once
#include <string>

#include "library/structure_files/file_lines.h"

namespace qv::reciprocal_input {

// The first line that is exactly psd_data (after left adjustment and lower
// casing of its first 80 characters) sets the detector description
// (instruments::SXTAL_Geometry_Data) to its defaults and opens the block,
// which runs to the end of the lines. Values that do not read (also counts
// or sizes not above 0) restore the defaults of their pair. Without such a
// line the description is not changed.
void Read_Detector_Block(const structure_files::File_Lines_Type& lines);

// Lines of exactly four numbers (h k l intensity) become Observed_Spots;
// Observation_Count their number. The busy cursor is shown meanwhile.
// Failures: "Reflection file not found. Please check it!", "No lines could be
// read for <path>", "No valid reflections information could be read for
// <path>".
bool Read_Observed_Spot_File(const std::string& path);

// One record per line, by Geometry_Code (0 bisecting: omega chi phi;
// 1 4C+0D: gamma omega chi phi; 2 4C+2D: gamma omega chi phi x y;
// 3 NB+0D: gamma nu omega; 4 NB+2D: gamma nu omega x y; 5: lines not
// interpreted); Observation_Count the number of lines, Angles_Loaded true.
// Failures: the missing or empty file as above, "Error reading the angles
// for (<geometry>)" naming the line, "Diffractometer Geometry not known!".
bool Read_Angle_File(const std::string& path);

}  // namespace qv::reciprocal_input
