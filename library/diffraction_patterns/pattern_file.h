// The pattern-file reader: one observed pattern from a file, in the format
// its mode keyword names, with the descriptive texts of the format.
// Uses: every reader of this module, the text basics (upper case, free
// units), the run time's units.
#pragma once
#include <optional>
#include <string_view>

#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"

namespace qv::diffraction_patterns {

// Opens `file_name`, stores its name and directory in the record (either
// "/" or "\" ends the directory; a bare name gets "./", ".\" on Windows),
// calls the reader of `mode` and sets the texts of its row, closes the file
// and, with `sigma_request`, turns the variances into standard deviations
// (sigma_is_variance false). Clears Pattern_Error_State on entry.
//
// The mode is compared upper-cased on its first 12 characters; absent, it
// is "DEFAULT". "GSASTOF" reads bank 1 of a time-of-flight GSAS file and
// "GSASTOF<d>" bank d. The rows, tested in order (instrument = the prefix
// followed by the mode as given, in 20 characters):
//   Y5R Y83                 Read_Pattern_Y5R_Y83          "  3  - "  neutrons_cw
//   NLS                     Read_Pattern_NLS              "  4  - "  xrays_cw
//   H71                     Read_Pattern_H71              "  5  - "  neutrons_cw
//   Y5K Y8R 8P5 H76         Read_Pattern_Cell_Counts      "  6  - "  neutrons_cw
//   Y5KOLD Y8ROLD OLDY5K OLDY8R  Read_Pattern_Cell_Counts_Old  "  1  - "  neutrons_cw
//   DMC HRPT                Read_Pattern_DMC              "  8  - "  neutrons_cw
//   SOCABIM                 Read_Pattern_Socabim          "  9  - "  xrays_cw
//   XYSIGMA                 Read_Pattern_XYSigma (with `header`; the G(r)
//                           variant for a name part with ".gr")  " 10  - "  unknown
//   GSAS                    Read_Pattern_GSAS             " 12  - "  constant_wavelength
//   GSASTOF                 Read_Pattern_GSAS, time of flight  " 12  - "  neutrons_tof
//   PANALYTICAL             by the extension of the name part: .CSV, .UDF,
//                           .JCP, .XRDML (any case); another reads nothing
//                                                         " 13  - "  xrays_cw
//   TIMEVARIABLE            Read_Pattern_Time_Variable    " 11  - "  xrays_cw
//   anything else           Read_Pattern_FreeFormat       "  0  - Free format  "
// The rows' texts are set after the reader, whether it failed or not,
// except for PANALYTICAL (set before it) and the free format (set only
// after a read that succeeded). A blank scat_var after the XYSIGMA reader
// becomes "TOF" when the last abscissa lies above 180 and "2theta"
// otherwise (also when no point was read).
//
// Failures (a reader's own message otherwise):
//   " The file <name> doesn't exist"          (the record untouched)
//   " Error opening the file: <name>"         (also a directory; the record untouched)
//   " Problems closing the data file: <name>" (replaces a reader's message)
void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern_Type& pattern,
                       std::optional<std::string_view> mode = std::nullopt,
                       std::optional<runtime::Text_Ref> header = std::nullopt, bool sigma_request = false);

}  // namespace qv::diffraction_patterns
