// Fuzz target: the files the set-up reads for a pattern. The first byte of
// the input chooses the reader (intensity-correction table, correction
// coefficients, numerical profile, incident spectrum), the rest is the file.
// Checks: no crash and no write past a table (the sanitizer build); a file
// either stops the run through the stop box or leaves counts inside their
// tables.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/setup/conditions_listing.h"
#include "refinement/setup/pattern_description.h"
#include "refinement/setup/pattern_model_lines.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

void set_up() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_fuzz_setup_run_files");
    reader_harness::Allocate_One_Pattern(64);
    tables::Run_File_Names.File_Code() = "fuzz";
    reader_harness::Catch_Message_Boxes(nullptr);
    reader_harness::Stop_By_Throwing();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  if (size == 0) return 0;
  const int reader = data[0] % 4;
  const std::string_view text = fuzz::text_of(data + 1, size - 1);
  const char* names[] = {"fuzz.cor", "fuzz.cor", "fuzz.shp", "spectrum.dat"};
  std::ofstream(names[reader], std::ios::binary) << text;
  tables::Reset_Run_Error();
  auto& p = tables::Pattern_Tables(1);
  p.Histogram_File = "spectrum.dat";
  try {
    switch (reader) {
      case 0:
      case 1:
        p.Cor = reader + 1;
        setup::Read_Correction_File(1);
        fuzz::require(p.Cor_Count >= 0 && p.Cor_Count <= 150,
                      "a correction count inside the table");
        break;
      case 2:
        setup::Numerical_Profile.read = false;
        setup::Read_Numerical_Profile(1);
        fuzz::require(setup::Numerical_Profile.points >= 1 && setup::Numerical_Profile.points <= 150 &&
                          setup::Numerical_Profile.sets <= 25,
                      "a profile inside its tables");
        break;
      default:
      {
        setup::Read_Spectrum_File(1);
        fuzz::require(p.Histogram_Count >= 2 && p.Histogram_Count <= 64, "a spectrum inside the point dimension");
        const auto& w = tables::Histogram_Wavelengths[1];
        for (int i = 2; i <= p.Histogram_Count; ++i)
          fuzz::require(std::isfinite(w[static_cast<std::size_t>(i)]) && w[static_cast<std::size_t>(i)] > w[static_cast<std::size_t>(i - 1)],
                        "finite wavelengths that ascend");
      }
    }
  } catch (const reader_harness::Stopped&) {
  }
  return 0;
}
