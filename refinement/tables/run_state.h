// The run dimensions, the platform tags and the state of sequential
// refinement: small records every stage of a run reads.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::tables {

// The extents of the run arrays. The four Max fields come from the
// dimensions file at every run (their standard values below); NPATT, the
// number of patterns of the job, is set by the control-file reader.
struct Run_Dimensions_Type {
  int MaxPOINT = 70000;  // points (or integrated intensities) of one pattern
  int MaxREFLX = 20000;  // reflections of one pattern
  int MaxPARAM = 500;    // refined parameters
  int MaxOVERL = 2024;   // reflections contributing to one point
  int NPATT = 1;         // patterns of the job
};

constexpr Run_Dimensions_Type Standard_Dimensions{};

inline Run_Dimensions_Type Run_Dimensions;

// Set by the main program at start-up: "WIND" or "UNIX" (4 blanks before),
// and "WIN", "LIN" or "MAC" ("WIN" before). OS_Tag chooses the directory
// separator of the dimensions file and the banner's platform line.
inline runtime::Fixed_Text<4> Platform_Tag;
inline runtime::Fixed_Text<3> OS_Tag{"WIN"};
// The system's directory separator as the main program finds it (blank
// before start-up).
inline runtime::Fixed_Text<1> Directory_Separator;

// Sequential refinement of a series of data files.
// Sequential_Mode: 1 in sequential mode, 0 in normal mode (the other parts of
// the program call it Sequential_Run and Sequential_Mode_Flag).
inline int Sequential_Mode = 0;
// True when each job of the series has several patterns or is an
// integrated-intensity job (elsewhere called Sequential_Multi_Pattern).
inline bool Multi_Pattern_Sequential = false;
// The sequential command text (file code, data names, numbers, options).
inline runtime::Fixed_Text<512> Command_Text;

// The data file of pattern 1 (Data_File_Name and Data_File_Ext entry 1) was
// named on the command line: a control file that names another one for that
// pattern is read with this one, and the run says so.
inline bool Data_File_From_Command_Line = false;

// The data-file code of a series: the data files are Data_Code followed by
// the file number (and the extension of entry 1 of Data_File_Ext).
inline runtime::Fixed_Text<256> Data_Code;
// Save PRF files, HKL files of each phase, MIC/STR/SIZ files of each phase,
// DIS files of each phase, CALC files: the copies made after each run.
inline std::array<bool, 5> Sequential_Save_Options{};

// Dimensions to their standard values and NPATT 1; tags and sequential state
// to their values before start-up.
void Reset_Run_State();

}  // namespace qv::tables
