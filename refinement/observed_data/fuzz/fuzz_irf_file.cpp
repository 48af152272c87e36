// Fuzz target: the resolution-file reader. The first character chooses the
// section layout (c constant wavelength, e energy, 4 and 8 tables, 5 and 6
// time of flight; anything else: c); the rest is the file. Checks: no crash
// and no write past the tables (the sanitizer build); a failure either sets
// Run_Error_State with a message naming the file or stops with the text of
// a row table cut short.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

std::string last_box;

void prepare() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_fuzz_irf_file");
    tables::Run_Dimensions.NPATT = 1;
    runtime::Connect_Unit_To_Memory(7, "");
    reader_harness::Catch_Message_Boxes(&last_box);
    reader_harness::Stop_By_Throwing();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text = fuzz::text_of(data, size);
  int res = 1, uni = 0;
  if (!text.empty()) {
    switch (text[0]) {
      case 'e': uni = 2; break;
      case '4': res = 4; break;
      case '8': res = 8; break;
      case '5': res = 5, uni = 1; break;
      case '6': res = 6, uni = 1; break;
      default: break;
    }
  }
  std::ofstream("fz.irf", std::ios::binary) << (text.empty() ? std::string_view{} : text.substr(1));
  tables::Pattern_Tables(1) = tables::Pattern_Entry{};
  tables::Pattern_Tables(1).Res = res;
  tables::Pattern_Tables(1).Uni = uni;
  tables::IRF_Tables.Irf_File_Open = false;
  tables::Run_File_Names.IRF_File_Name[1] = "fz.irf";
  tables::Reset_Run_Error();
  last_box.clear();
  try {
    observed_data::Read_IRF_File(1);
    if (tables::Run_Error_State.Run_Error_Flag)
      fuzz::require(tables::Run_Error_State.Run_Error_Text.view().find("fz.irf") != std::string_view::npos,
                    "a run error names the file");
    const int rows = tables::IRF_Tables(1).Irf_Npoints;
    fuzz::require(rows >= 0 && rows <= tables::Max_Irf_Rows, "the row count fits the tables");
  } catch (const reader_harness::Stopped&) {
    fuzz::require(last_box.rfind(" => Error reading the LOOKUP table", 0) == 0, "a stop is the row-table text");
  }
  runtime::Close_Unit(observed_data::IRF_Unit);
  return 0;
}
