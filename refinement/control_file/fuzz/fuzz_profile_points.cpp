// Fuzz target: the profile-points file of an annealing job. The input is
// the file itself, read through the pattern's profile-points name.
// Checks: no crash, no allocation beyond what the file holds and no write
// past a table (the sanitizer build); a failure comes with stored lines of
// at most 132 characters; a file read without error keeps at most as many
// groups as it holds records, each with its count of weights (none for a
// group that no reflection reaches), its reflections inside the arrays and
// finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/text/findfmt.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    std::string p = fuzz::scratch_file_name("spr") + ".spr";
    static std::string removed;
    removed = p;
    std::atexit([] { std::remove(removed.c_str()); });
    return p;
  }();
  {
    std::ofstream out(path, std::ios::binary);
    out << fuzz::text_of(data, size);
  }
  tables::Run_Dimensions.MaxREFLX = 500;
  tables::Job_Controls.Num_Ref = 0;
  tables::Pattern_Tables(1).Profile_Points_File = path.c_str();
  text::FindFMT_Error_Code = 0;
  control_file::Read_Profile_Points_File(1);
  if (text::FindFMT_Error_Code != 0) {
    const int n = text::FindFMT_Message_Lines.count;
    fuzz::require(n >= 1 && n <= text::FindFMT_Report_Lines, "an error comes with stored lines");
    for (int i = 1; i <= n; ++i)
      fuzz::require(text::FindFMT_Message_Lines.line(i).trimmed_length() <= 132, "a stored line fits 132 characters");
    return 0;
  }
  const auto& e = control_file::Profile_Intensity_Entries;
  fuzz::require(control_file::Profile_Intensity_Count <= static_cast<int>(e.size()), "no more groups than records");
  for (int k = 0; k < control_file::Profile_Intensity_Count; ++k) {
    const auto& g = e[static_cast<std::size_t>(k)];
    // A group of none (a point no reflection reaches) is one the file may hold.
    fuzz::require(g.Count >= 0 && static_cast<int>(g.Weights.size()) == g.Count, "each group holds its weights");
    fuzz::require(g.Last_From_Top >= 1 && g.First_From_Top <= 500 && g.Last_From_Top <= g.First_From_Top,
                  "a group lies inside the reflection arrays");
    for (float v : {g.V1, g.V2, g.V3, g.V4, g.V5}) fuzz::require(std::isfinite(v), "the values are finite");
    for (float w : g.Weights) fuzz::require(std::isfinite(w), "the weights are finite");
  }
  return 0;
}
