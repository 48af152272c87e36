// Fuzz target: the bytes after the first line as a resolution file read for
// two patterns that name it; the first line chooses Res and Uni ("4 0",
// "8 2", "5 1", "6 1", "1 0" ...). Whatever the bytes: no crash, no hang; a
// failure carries a message and leaves the file closed; the row count stays
// within the table.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_resolution/resolution_file.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, rest] = fuzz::split_first_line(fuzz::text_of(data, size));
  int res = 1, uni = 0;
  std::istringstream(std::string(first)) >> res >> uni;
  const std::string& name = fuzz::write_scratch_file(rest, "irf");
  editor_model::Editor_Reset_Job_Data();
  editor_model::Reset_Editor_Error();
  editor_model::Run_Dimensions.NPATT = 2;
  editor_model::Job_Controls.Nph = 2;
  for (int p = 1; p <= 2; ++p) {
    auto& pt = editor_model::Pattern_Tables;
    pt.IRF_File_Name(p) = name;
    pt.Res(p) = res;
    pt.Uni(p) = uni;
  }
  for (int p = 1; p <= 2; ++p) {
    editor_resolution::Editor_Read_IRF_File(p);
    const int n = editor_model::IRF_Tables.Irf_Table_N(p);
    fuzz::require(n >= 0 && n <= editor_model::Irf_Table_Rows, "the row count stays within the table");
    if (editor_model::Editor_Error_State.Flag) {
      fuzz::require(!editor_model::Editor_Error_State.Message.trimmed().empty(), "a failure has a message");
      fuzz::require(!editor_resolution::Irf_File_Held_Open(), "a failure closes the file");
      break;
    }
  }
  editor_resolution::Close_Irf_File();
  runtime::Close_All_Units();
  return 0;
}
