// GSAS powder data files: one bank of the standard data-file layout.
// Uses: this module's record, error state and reader support.
//
//   Silicon, 295 K                                              <- title (80 columns)
//   BANK 1 200 20 CONST 1000.00 5.00 0 0 STD                    <- one of the first seven lines
//    1 212 1 240 0 221 ...        STD, constant wavelength: (10(I2,F6.0))
//     212     240     221 ...     STD, time of flight: (10F8.0)
//     212    14.5     240    15.5 ...  ESD: five pairs of (F8.0) a line
//   32000.0   212.0  14.5 ...          ALT: four triplets of (F8.0,F7.0,F5.0)
//
// BANK words: bank number, points, records, binning type (CONST, SLOG or RALF),
// four coefficients (the first two the start and step, in hundredths of a
// degree for constant wavelength), data type (STD when absent, ESD, ALT).
#pragma once
#include <optional>
#include <string_view>

#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// The abscissa of point i (from 0) of a bank of logarithmic binning (SLOG):
// first (1 + ratio)^i, the ratio dt/t as written, in double precision, so
// that the plotter and the refinement program give a bank the same times.
float Gsas_Slog_Abscissa(double first, double ratio, int i);

// Reads one bank of the file open on `unit` (at its start); the file stays
// open. Clears Pattern_Error_State on entry. Without `tof_type` the data are
// constant wavelength, bank 1, coefficients divided by 100; with it they are
// time of flight, coefficients as read, bank 1 for a text of three
// characters ("TOF") and otherwise the number read from its fourth
// character on ("TOF3": bank 3; 1 when nothing can be read there).
//
// sigma receives variances: |y| over the number of counters (a count of 0 or
// less taken as 1) for STD data, the squared standard deviation for ESD and
// ALT data. ALT data with RALF binning divide the abscissae by 32 and scale
// each intensity and deviation by 1000 over the width of its bin, x(i+1) -
// x(i); the last point, whose width is unknown, is dropped.
//
// A data block that ends early or holds an unreadable (also an infinite or
// NaN) field ends there: npts becomes the number of points read and xmax
// the abscissa of the last of them; no zero intensities are invented.
//
// Failures (the record keeps what it had received), with " (line N)":
//   " => Error in the input GSAS-file: BANK not found!"   (not among the first seven lines)
//   " Error in Intensity file, BANK number: NN not found!"
//   " Error in Intensity file, check your instr parameter!"  (a BANK line of
//        fewer than eight words or with an unreadable number; 0 or fewer
//        points, or more than the file can hold; a block of which not one
//        point could be read; two RALF abscissae that are equal)
//   " => Only BINTYP=CONST or SLOG is allowed for STD data"
//   " => Only BINTYP=CONST or SLOG is allowed for ESD data"
//   " =>  Only BINTYP=RALF or CONST is allowed for ALT data"
//   " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed"
void Read_Pattern_GSAS(int unit, Diffraction_Pattern_Type& pattern,
                       std::optional<std::string_view> tof_type = std::nullopt);

}  // namespace qv::diffraction_patterns
