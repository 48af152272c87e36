// The observed-data reader: the pattern of one slot read from its data file
// into the run arrays (abscissae TXV, intensities Y, variances VAR, point
// weights IWW) with the pattern's range items, in the format the pattern's
// instrument code Ins names, and the header values the formats carry.
// Uses: the run tables, the run services (files, messages, stop box), the
// dimensions' run arrays, FindFMT, the splines, the run time's units and
// edit formats.
//
// Formats: Ins 0 (free format, with BANK lines), 1 to 6 and -4 (the
// multi-detector fixed-column formats), 7, 8, 9 (UXD), 10 (X,Y,sigma), 11/-11
// (variable counting time), 12 (GSAS), 13 (PANalytical csv, JCP, UDF and
// XRDML, by extension) and 14/-14 (multi-bank time of flight); any other code
// stops with " Invalid INSTR parameter ". The readers of the newer formats
// leave every point finite with a positive variance.
// Every unrecoverable error ends through Stop_Warning_Box with the stop flag.
//
// Point store: every format holds at most MaxPOINT - 1 points, so that the
// abscissa kept beyond the last point always has its row; beyond that the
// "Too many points" report stops the program.
#pragma once
#include <array>
#include <string_view>

#include "refinement/tables/run_files_table.h"

namespace qv::observed_data {

// The items the data readers set for each pattern beside the range of
// Pattern_Tables, indexed 1 to 80.
struct Pattern_Data_Entry {
  int NPTS = 0;               // points of the pattern
  int Constant_Step = 1;      // 1: points at Thmin + (i-1)*Step; 0: each abscissa stored
  float Sample_Temperature = 0.0f;
  int Run_Number = 0;
  float Max_Intensity = 0.0f;  // largest Y of the pattern's points
};

struct Pattern_Data_Type {
  std::array<Pattern_Data_Entry, tables::Max_Patterns + 1> entry;
  Pattern_Data_Entry& operator()(int n);
};

inline Pattern_Data_Type Pattern_Data;

// The data file is read on unit 4 (open by kind 5), the listing is unit 7,
// the .rpa file unit 2.
constexpr int Data_Unit = 4;
constexpr int Listing_Unit = 7;
constexpr int Rpa_Unit = 2;

// Reads pattern n's observed data (n 1..NPATT).
void Read_Pattern_Data(int n);

// Forgets the reader state kept between calls (the data file left open for
// the next pattern, the bank number, the line number). The data file is
// closed when it was left open.
void Reset_Pattern_Reader();

// The last point count Read_Pattern_Data can store: MaxPOINT - 1.
int Point_Limit();

// Whether `box` (trailing blanks aside) is the text of a stop box the reader
// can show for pattern n: one of its fixed texts, one formed from the
// beginning of one ("No points left after the point reduction of pattern
// 1"), or one naming the data file of pattern n. Callers that must tell a
// sound stop from a fault (the fuzz targets) take the list from here.
bool Is_Reader_Stop_Text(std::string_view box, int n);

}  // namespace qv::observed_data
