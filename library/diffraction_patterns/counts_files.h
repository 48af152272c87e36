// Two-axis counts files: the title, two free lines, comment lines, the run
// values, the start, step and end, the intensities and, on request, their
// standard deviations; their reader and writer.
// Uses: the run time's units and edit formats, this module's record and
// error state.
//
//   Nickel, 4.2 K                                                       (A)
//   neutrons_cw 2theta, Wavelength (angstroms):    2.52000             (A,F10.5)
//   ! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor
//     1601     4.200     4.000    1          100000.0           49876.0
//       10.00000     0.10000   170.00000                                   (3F12.5)
//         212.00        240.00 ...                        eight a line      (8F14.2)
//          14.56         15.49 ...     standard deviations, when Variance is not 0
// The reader takes every number in free format, skips the '!' lines before
// the run values and lets each list run over as many lines as it needs.
#pragma once
#include <optional>
#include <string_view>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (at its start) into `pattern`; the file
// stays open. Clears Pattern_Error_State on entry. Sets title, npts,
// t_sample, t_setting, monitor (the Norm-Monitor of the file), xmin, step,
// xmax, ymin, ymax and x, y, sigma; nothing else. sigma receives s^2 (1.0
// below 1e-6) from the standard deviations, or, without them, f |y| with
// f = Norm-Monitor/Monitor when both exceed 1 and f = 1 otherwise.
//
// Failures (the record keeps what it had received), with " (line N)" when
// a line is to blame:
//   " Error in Intensity file, check your instr parameter! "  (a missing or
//        unreadable line, value or list; an infinite or NaN value, also an
//        abscissa or a variance past the single-precision range)
//   " Error in Intensity file, Number of points negative or zero!"  (Npoints
//        below 1, or more points than the file can hold)
void Read_Pattern_H71(int unit, Diffraction_Pattern_Type& pattern);

// Writes the points of the range (Select_Point_Range) as a counts file, with
// the standard deviations (sqrt(sigma) when sigma_is_variance) when
// `with_sigma`. With a mask, the flagged inner points of the range first take
// the mean of their unflagged neighbours in the record
// (Replace_Excluded_Points). The old file is replaced only once the new one
// is complete. Clears Pattern_Error_State on entry; failures as
// Check_Pattern_To_Write and Pattern_File_Writer give them. When ymax
// exceeds 1e9 the comment line "!  Warning! Maximum number of counts above
// the allowed format" is written, the file is completed, and the error
// " Too high counts ... format error in the file: <name> at writing!" is set.
void Write_Pattern_Counts(std::string_view file_name, Diffraction_Pattern_Type& pattern,
                          std::optional<lib::Vector_View<const bool>> mask = std::nullopt,
                          std::optional<float> xmin = std::nullopt, std::optional<float> xmax = std::nullopt,
                          bool with_sigma = false);

}  // namespace qv::diffraction_patterns
