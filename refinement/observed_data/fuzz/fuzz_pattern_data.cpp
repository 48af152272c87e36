// Fuzz target: the observed-data reader. The first character of the input
// chooses the format (0 free format, 7, 8, 10 X,Y,sigma, 11 variable time;
// any other character: 0); the rest is the data file. Checks: no crash and
// no write past the run arrays (the sanitizer build, MaxPOINT 200); a stop
// shows one of the reader's stop texts or a text naming the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

struct Stopped {};
std::string last_box;

void prepare() {
  static const bool done = [] {
    const auto dir = std::filesystem::temp_directory_path() / "qv_fuzz_pattern_data";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    tables::Run_Dimensions.MaxPOINT = 200;
    tables::Run_Dimensions.MaxREFLX = 10;
    tables::Run_Dimensions.MaxPARAM = 10;
    tables::Run_Dimensions.MaxOVERL = 10;
    tables::Run_Dimensions.NPATT = 1;
    dimensions::Allocate_Refinement_Arrays();
    runtime::Connect_Unit_To_Memory(7, "");
    run_services::Set_Message_Sink({[](std::string_view) {},
                                    [](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      last_box = std::string(t);
                                    }});
    runtime::Set_Exit_Handler([](int) { throw Stopped{}; });
    return true;
  }();
  (void)done;
}

bool known_stop(const std::string& t) {
  for (std::string_view k : {" Invalid INSTR parameter", " End of file *.DAT",
                             " Error on Intensity file, check your instr parameter!", " Too many points",
                             " Zero time in *.DAT", " Program interrupted"})
    if (t == k) return true;
  return t.find("fz.dat") != std::string::npos;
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
  } catch (const Stopped&) {
    fuzz::require(known_stop(last_box), "a stop shows a reader text or names the file");
  }
  runtime::Close_Unit(observed_data::Data_Unit);
  return 0;
}
