// Fuzz target: the newer format readers of Read_Pattern_Data. The first
// character of the input chooses the format and the file's extension ('1' to
// '6' those codes, 'n' -4, 'u' UXD, 'g' GSAS constant wavelength, 'G' GSAS
// time of flight, 'c' csv, 'j' JCP, 'x' XRDML, 'd' UDF, 'e' code 13 with an
// unknown extension, 't' and 'T' multi-bank 14 and -14); the rest is the data
// file. Checks: no crash and no access outside the run arrays (the sanitizer
// build, MaxPOINT 200); a run either stops with a message box, or leaves
// 1 <= NPTS <= the point limit with every abscissa and intensity finite and
// every variance positive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::string last_box;

void prepare() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_fuzz_pattern_formats");
    reader_harness::Allocate_One_Pattern(200);
    runtime::Connect_Unit_To_Memory(7, "");
    runtime::Connect_Unit_To_Memory(2, "");
    reader_harness::Catch_Message_Boxes(&last_box);
    reader_harness::Stop_By_Throwing();
    return true;
  }();
  (void)done;
}

struct Choice {
  int ins;
  const char* ext;
  int job;
};

Choice choose(char c) {
  switch (c) {
    case '1': return {1, ".dat", 0};
    case '2': return {2, ".dat", 0};
    case '3': return {3, ".dat", 0};
    case '4': return {4, ".dat", 0};
    case '5': return {5, ".dat", 0};
    case '6': return {6, ".dat", 0};
    case 'n': return {-4, ".dat", 0};
    case 'u': return {9, ".uxd", 0};
    case 'g': return {12, ".gsa", 0};
    case 'G': return {12, ".gsa", -1};
    case 'c': return {13, ".csv", 0};
    case 'j': return {13, ".jcp", 0};
    case 'x': return {13, ".xrdml", 0};
    case 'd': return {13, ".udf", 0};
    case 'e': return {13, ".foo", 0};
    case 'T': return {-14, ".dat", -1};
    default: return {14, ".dat", -1};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  const std::string_view text = fuzz::text_of(data, size);
  const Choice c = choose(text.empty() ? 't' : text[0]);
  const std::string name = std::string("fz") + c.ext;
  std::ofstream(name, std::ios::binary) << (text.empty() ? std::string_view{} : text.substr(1));
  observed_data::Reset_Pattern_Reader();
  tables::Pattern_Tables(1) = tables::Pattern_Entry{};
  tables::Pattern_Tables(1).Ins = c.ins;
  tables::Pattern_Tables(1).Job = c.job;
  tables::Pattern_Tables(1).Ste = (size % 5 == 0) ? 2 : 0;
  tables::IRF_Tables(1).Tof_Min_i = (size % 7 == 0) ? 1500.0f : 0.0f;
  tables::IRF_Tables(1).Tof_Max_i = (size % 7 == 0) ? 20000.0f : 0.0f;
  tables::Run_File_Names.Data_File_Name[1] = "fz";
  tables::Run_File_Names.Data_File_Ext[1] = c.ext;
  last_box.clear();
  try {
    observed_data::Read_Pattern_Data(1);
    const int n = observed_data::Pattern_Data(1).NPTS;
    fuzz::require(n >= 1 && n <= observed_data::Point_Limit(), "a pattern read has points within the limit");
    const auto& a = dimensions::Refinement_Arrays;
    for (int i = 1; i <= n; ++i) {
      fuzz::require(std::isfinite(a.TXV(i, 1)) && std::isfinite(a.Y(i, 1)), "finite abscissas and intensities");
      fuzz::require(a.VAR(i, 1) > 0.0f && std::isfinite(a.VAR(i, 1)), "positive finite variances");
    }
  } catch (const reader_harness::Stopped&) {
    fuzz::require(!last_box.empty(), "a stop shows its message box");
  }
  runtime::Close_Unit(observed_data::Data_Unit);
  return 0;
}
