// What the two control-file fuzz targets share: a scratch directory with
// small run dimensions, made once (the reader looks for quorvane.dim and the
// data files in the working directory), and one reading of the input as a
// control file on a memory unit (unit 1) with the checks every reading
// keeps: a non-zero code comes with at least one stored line of at most 132
// characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_files_table.h"

namespace fuzz {

// Enters the scratch directory `name` below the temporary directory; with
// `data_file` it also holds a small pattern fuzz.dat.
inline void enter_reader_directory(const char* name, bool data_file) {
  static const bool done = [&] {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("quorvane.dim") << "MaxPOINT = 2000 !\nMaxREFLX = 500 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n";
    if (data_file) std::ofstream("fuzz.dat") << "10.0 0.02 150.0\n100 100 100\n";
    return true;
  }();
  (void)done;
}

// Reads the input (up to the phase blocks with `head_only`); returns whether
// the reader reported no error, after checking its stored lines when it did.
inline bool read_control_input(const std::uint8_t* data, std::size_t size, bool head_only) {
  using namespace qv;
  control_file::Read_Head_Only = head_only;
  tables::Run_File_Names.File_Code() = "fuzz";
  tables::Run_File_Names.Data_File_Name[1].blank();
  require(runtime::Connect_Unit_To_Memory(1, text_of(data, size)) == runtime::Io_Ok, "memory unit connects");
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  if (text::FindFMT_Error_Code == 0) return true;
  const int n = text::FindFMT_Message_Lines.count;
  require(n >= 1 && n <= text::FindFMT_Report_Lines, "an error comes with stored lines");
  for (int i = 1; i <= n; ++i)
    require(text::FindFMT_Message_Lines.line(i).trimmed_length() <= 132, "a stored line fits 132 characters");
  return false;
}

}  // namespace fuzz
