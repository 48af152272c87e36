// Fuzz target: the whole control-file reader, phases, soft constraints and
// closing blocks included, and the writer of what was read. The input is a
// control file on a memory unit (unit 1) whose data file is fuzz.dat.
// Checks: no crash and no write past a table (the sanitizer build); a
// non-zero code comes with at least one stored line of at most 132
// characters; a file read without error can be composed again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

void enter_scratch_directory() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() / "qv_fuzz_closing_blocks";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::ofstream("quorvane.dim") << "MaxPOINT = 2000 !\nMaxREFLX = 500 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n";
    std::ofstream("fuzz.dat") << "10.0 0.02 150.0\n100 100 100\n";
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_directory();
  control_file::Read_Head_Only = false;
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
    return 0;
  }
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  fuzz::require(!out.records.empty(), "a file read is composed again");
  return 0;
}
