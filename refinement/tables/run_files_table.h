// The file names of a refinement job: the file code, the observed-data file of
// every pattern and its extension, the resolution files, and what the last
// open by kind built. Shared by every stage of a run.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::tables {

constexpr int Max_Patterns = 80;  // fixed limit of the run tables
constexpr int Max_Phases = 16;
constexpr int File_Name_Length = 512;

using File_Name = runtime::Fixed_Text<File_Name_Length>;

struct Run_File_Names_Type {
  // Entry n is pattern n's observed-data file without its extension. Entry 0
  // is the job's file code (the control-file name without directory or
  // extension), so that pattern 0 makes data the code.
  std::array<File_Name, Max_Patterns + 1> Data_File_Name;
  // Pattern n's data-file extension with its point (".dat", ".xrdml"), or
  // blank when none was given; the observed-data open overwrites it with the
  // extension under which the file was found.
  std::array<runtime::Fixed_Text<6>, Max_Patterns + 1> Data_File_Ext;
  // Entries 1 to 80: the complete name of each pattern's resolution file
  // (entry 0 is never set).
  std::array<File_Name, Max_Patterns + 1> IRF_File_Name;
  File_Name Current_File_Name;  // the last name built by the open by kind
  // Entries 1 to 80: pattern n holds integrated intensities, not a profile.
  std::array<bool, Max_Patterns + 1> Intensity_Pattern{};
  // Set by every reflection-file open: true when the file found was not one
  // of the job's own names, so that the reflection output goes to hkl_out.
  bool Hkl_Alternate = false;

  File_Name& File_Code() { return Data_File_Name[0]; }
  const File_Name& File_Code() const { return Data_File_Name[0]; }
};

inline Run_File_Names_Type Run_File_Names;

// Every name blank, every flag false.
void Reset_Run_File_Names();

}  // namespace qv::tables
