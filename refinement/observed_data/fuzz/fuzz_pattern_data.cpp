// Fuzz target: the observed-data reader. The first character of the input
// chooses the format (0 free format, 7, 8, 10 X,Y,sigma, 11 variable time;
// any other character: 0); the rest is the data file. Checks: no crash and
// no write past the run arrays (the sanitizer build, MaxPOINT 200); a stop
// shows one of the reader's stop texts or a text naming the file, as the
// reader lists them (Is_Reader_Stop_Text).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::string last_box;

void prepare() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_fuzz_pattern_data");
    reader_harness::Allocate_One_Pattern(200);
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
  int ins = 0;
  if (!text.empty()) {
    switch (text[0]) {
      case '7': ins = 7; break;
      case '8': ins = 8; break;
      case 'x': ins = 10; break;
      case 't': ins = 11; break;
      case 'm': ins = -11; break;
      default: ins = 0; break;
    }
  }
  std::ofstream("fz.dat", std::ios::binary) << (text.empty() ? std::string_view{} : text.substr(1));
  observed_data::Reset_Pattern_Reader();
  tables::Pattern_Tables(1) = tables::Pattern_Entry{};
  tables::Pattern_Tables(1).Ins = ins;
  tables::Pattern_Tables(1).Ste = (size % 3 == 0) ? 2 : 0;
  tables::Run_File_Names.Data_File_Name[1] = "fz";
  tables::Run_File_Names.Data_File_Ext[1] = ".dat";
  last_box.clear();
  try {
    observed_data::Read_Pattern_Data(1);
    const int n = observed_data::Pattern_Data(1).NPTS;
    fuzz::require(n >= 1 && n <= observed_data::Point_Limit(), "a pattern read has points within the limit");
  } catch (const reader_harness::Stopped&) {
    fuzz::require(observed_data::Is_Reader_Stop_Text(last_box, 1), "a stop shows a reader text or names the file");
  }
  runtime::Close_Unit(observed_data::Data_Unit);
  return 0;
}
