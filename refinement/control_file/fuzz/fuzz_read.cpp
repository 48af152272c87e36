// Fuzz target: the control-file reader. The input is a control file on a
// memory unit (unit 1), read up to the phase blocks. Checks: no crash and no
// write past a table (the sanitizer build); a non-zero code comes with at
// least one stored line of at most 132 characters; a resolution-file refusal
// comes with its message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// A scratch directory with small run dimensions, made once: the reader looks
// for quorvane.dim and the data files in the working directory.
void enter_scratch_directory() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() / "qv_fuzz_read_control_file";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("quorvane.dim") << "MaxPOINT = 2000 !\nMaxREFLX = 500 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n";
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_directory();
  control_file::Read_Head_Only = true;
  tables::Run_File_Names.File_Code() = "fuzz";
  tables::Run_File_Names.Data_File_Name[1].blank();
  fuzz::require(runtime::Connect_Unit_To_Memory(1, fuzz::text_of(data, size)) == runtime::Io_Ok, "memory unit connects");
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  if (text::FindFMT_Error_Code != 0) {
    const int n = text::FindFMT_Message_Lines.count;
    fuzz::require(n >= 1 && n <= text::FindFMT_Report_Lines, "an error comes with stored lines");
    for (int i = 1; i <= n; ++i)
      fuzz::require(text::FindFMT_Message_Lines.line(i).trimmed_length() <= 132, "a stored line fits 132 characters");
  }
  if (tables::Run_Error_State.Run_Error_Flag)
    fuzz::require(tables::Run_Error_State.Run_Error_Text.trimmed_length() > 0, "a run error has its message");
  return 0;
}
