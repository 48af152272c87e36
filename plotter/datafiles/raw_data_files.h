// Raw files of the earlier laboratory's multi-detector instruments
// (".8p5", ".h79", ".8p5o"): twelve header lines (line 2 "lambda :" and
// the wavelength, line 4 the detector efficiencies, line 5 their angular
// offsets), then one line per scan step with the scan angle, the count of
// every detector and the sample temperature. Each detector becomes one
// profile.
// Uses: the plotter's tables, the x-space check, the run time's units, the
// GUI kit's dialog 158, the library's message boxes.
#pragma once
#include <string>
#include <string_view>

namespace qv::datafiles {

constexpr int Dialog_Raw_Efficiency = 158;
constexpr int Radio_Correct = 1525, Radio_Do_Not_Correct = 1526;

// 70 detectors for a name holding ".h79", 20 for ".8p5o", else 50.
int Raw_Detector_Count(std::string_view name);

// Reads the file into profiles count + 1 .. count + ndet ("Detector No. "
// and the detector number in six columns, " of ", the file name) and raises
// count by ndet. x is the scan angle less the detector's offset, y the
// count divided by the detector's efficiency (an efficiency of 0 or less is
// 1; all are 1 when line 4 cannot be read or without the correction,
// Raw_Data_Opened false). The wavelength is that of line 2, 0 without
// "lambda :"; the sample temperature that of the first data line.
// error is set on entry and cleared on success. On failure nothing is
// appended and message gives the reason: the header messages
// "ERROR: Reading line #1" ... "ERROR: Reading line #12: descriptors",
// "ERROR 00: File not found", "Error open file", the capacity of the list,
// a data line that is not the angle, ndet counts and the temperature, and a
// file without data lines.
void Read_Raw_Data_File(std::string_view name, int ndet, int& count, bool& error, std::string& message);
// One file from the chooser's name; dialog 158 asks whether to correct the
// efficiencies; every new profile passes the x-space check, and the first
// refusal drops all the profiles of the file.
void Open_Raw_Data_File(std::string_view name);

}  // namespace qv::datafiles
