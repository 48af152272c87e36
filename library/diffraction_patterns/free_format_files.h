// Free-format pattern files: a few header lines, a range line of start, step
// and end, and the intensities in free format; their reader and writer.
// Uses: the text basics (words and numbers of a line), the run time's units
// and edit formats, this module's record and error state.
//
//   Silicon, 295 K                              <- text lines (at most seven)
//   ! Legend_X: 2theta (degrees)                <- comments with keywords
//        10.000000       0.050000     100.000000  Silicon, 295 K   <- range line
//       212     240     221     281 ...          <- intensities, any number a line
// A BANK line ("BANK 1 1801 ... " with the start and step in columns 47-90)
// may take the place of the range line.
#pragma once
#include <optional>
#include <string_view>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start) into `pattern`; the file
// stays open. Clears Pattern_Error_State on entry.
//
// Comment lines ('!' or '#') are searched for Legend_X, Legend_Y,
// "Scattering variable:", TSAMP, TITLE and "Title:", in exact case. The
// range line is the first other line whose first three words are numbers;
// npts = nint((end - start)/step + 1), halves away from zero; text after
// the third number gives the title when no line gave one before. sigma(i)
// receives |y(i)|, the variance of a count (the absolute value keeps the
// variance of a negative intensity positive). scat_var is "2theta" unless a
// comment names it, and "TOF" when the end lies above 180.
//
// Failures (the record keeps what it had received), with " (line N)":
//   " End of file *.dat"                                    (no range line)
//   " Error in Intensity file, Step value was zero!"        (a step of 1e-6 or less)
//   " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"
//   " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"
//        (fewer than 11 points, start above end or step above end, an
//         unreadable BANK line, or more points than the file can hold)
//   " Error in Intensity file, Number of intensities values is wrong!!"
//        (too few, unreadable, infinite or NaN intensities)
void Read_Pattern_FreeFormat(int unit, Diffraction_Pattern_Type& pattern);

// Writes the points of the range (Select_Point_Range) as a free-format file:
// "(3(1X,F14.6),2X,A)" with x(i1), step, x(i2) and the title, then the
// intensities as nearest whole numbers (halves away from zero) in (10I8);
// a number too wide for its field is written as asterisks. With a mask, the
// flagged inner points of the range first take the mean of their unflagged
// neighbours in the record (Replace_Excluded_Points). The old file is
// replaced only once the new one is complete. Clears Pattern_Error_State on
// entry; failures as Check_Pattern_To_Write and Pattern_File_Writer give
// them.
void Write_Pattern_FreeFormat(std::string_view file_name, Diffraction_Pattern_Type& pattern,
                              std::optional<lib::Vector_View<const bool>> mask = std::nullopt,
                              std::optional<float> xmin = std::nullopt, std::optional<float> xmax = std::nullopt);

}  // namespace qv::diffraction_patterns
