// Files of several patterns: the multi-pattern reader and the ISIS
// multi-bank text files of time-of-flight banks.
// Uses: this module's record, error state and reader support, the text
// basics (upper case, free units), the run time's units.
//
//   HRPD run 12345, fac_y 1.0         <- header; the first line is the title
//   BANK 1 RALF                       <- a bank; RALF on the first: histograms
//   1000.0  50.0  7.0                 <- time of flight, intensity, deviation
//   ! comment
//   0 0 0                             <- optional end of the bank
//   BANK 2 ...
#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Opens `file_name` and fills the records by `mode` (upper-cased): "ISIS"
// reads the banks (Read_ISIS_Banks) and then gives every record kind
// "neutrons_tof", scat_var "TOF", x_legend "TOF (micro-seconds)", y_legend
// "Intensity (arb. units)" and instrument " 14  - " + the mode as given;
// "XYSIGMA" and "GSAS" are accepted and read nothing; without a mode only
// the names are stored. Every record receives the file's name and directory
// (either "/" or "\" ends the directory; a bare name gets "./", ".\" on
// Windows). Clears Pattern_Error_State on entry. On entry n is the number of
// records available (at most patterns.size()); after "ISIS" it is the
// number of banks read. The file is closed on every path after the open.
// Failures:
//   " The file <name> doesn't exist"
//   " Error opening the file <name>"     (also a directory)
//   "Invalid Mode"
//   " Problems closing data file"        (only when nothing failed before)
// and those of Read_ISIS_Banks.
void Read_Multi_Patterns(std::string_view file_name, std::span<Diffraction_Pattern_Type> patterns, int& n,
                         std::optional<std::string_view> mode = std::nullopt);

// Reads the banks of the ISIS file open on `unit` (at its start) into
// patterns 1..n; the file stays open. Clears Pattern_Error_State on entry.
// Each intensity is multiplied by the factor f of a "fac_y" header line
// (1000 without one); v = (s f)^2 and sigma = v when v >= 0.1, else f; when
// the sum of all v of a bank is below 0.1, sigma(i) = |y(i)|. A line of
// three values all below 0.1 ends a bank (it and any line after it up to
// the next "BANK" line are no points); so does a blank line in a RALF file.
// In RALF banks each point but the last is divided by its bin width d =
// x(i+1) - x(i) (y/d, sigma/d^2) and the last is dropped; their step is the
// mean width of the bins, that of the others the mean spacing of the points.
// constant_step is false. Failures, with " (line N)" for a line:
//   " Error in Intensity file, wrong number of patterns !"  (no record, more
//        banks than records, no "BANK" line, a bank without lines; nothing
//        is allocated and n is unchanged)
//   " Error reading an ISIS profile DATA file"  (a data line that is not three
//        finite numbers, a blank line in a standard bank, a zero bin width;
//        the banks before are complete and n holds the banks counted)
void Read_ISIS_Banks(int unit, std::span<Diffraction_Pattern_Type> patterns, int& n);

}  // namespace qv::diffraction_patterns
