// Fuzz target: the bytes after the first line as the profile-intensity file
// of pattern 1; the first line gives Num_Ref and MaxREFLX ("30 500").
// Whatever the bytes: no crash, no hang, no allocation beyond what the file
// holds; a failure carries one message line naming the file; the points
// kept are those the counts announce at most.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_reader/spr_file.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, rest] = fuzz::split_first_line(fuzz::text_of(data, size));
  long num_ref = 0, max_reflx = 500;
  std::istringstream(std::string(first)) >> num_ref >> max_reflx;
  const std::string& name = fuzz::write_scratch_file(rest, "spr");
  editor_model::Editor_Reset_Job_Data();
  editor_model::Pattern_Tables.Spr_File_Name(1) = name;
  editor_model::Job_Controls.Num_Ref = static_cast<int>(num_ref % 100000);
  // The remainder first: LONG_MIN has no positive counterpart.
  const long reflx = max_reflx % 20000;
  editor_model::Run_Dimensions.MaxREFLX = static_cast<int>(1 + (reflx < 0 ? -reflx : reflx));
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = 0;
  editor_reader::Editor_Read_Spr_File(1);
  const auto& s = editor_reader::Spr_Profile_Set;
  if (text::FindFMT_Error_Code != 0) {
    fuzz::require(text::FindFMT_Message_Lines.count >= 1, "a failure has a message line");
  } else {
    fuzz::require(s.Npoi >= 0 && static_cast<std::size_t>(s.Npoi) == s.points.size(), "Npoi counts the points kept");
    for (const auto& p : s.points)
      fuzz::require(p.n_contributions >= 0 && static_cast<std::size_t>(p.n_contributions) == p.jLPC_x_Omega.size(),
                    "each point holds its contributions");
  }
  runtime::Close_All_Units();
  return 0;
}
