// A read keeps no record of its file: the storage it asks for stays the same
// however many lines it reads, on the path that reads the values and on the
// path that names a value that does not read. Before, every record of a read
// was kept to name a bad value's line: a 1,000,001-point file took 8.5 MB
// more in Ins 0 and 20.9 MB more in Ins 8, and a bad value at the end of an
// Ins 8 file was named after ten times the time of the read.
#include <string>

#include "cmake/heap_request_counter.h"
#include "platform/runtime/edit_format.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

class ReadStorage : public Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    set_dimensions(40010, 1);
    observed_data::Reset_Pattern_Reader();
  }
  void TearDown() override {
    observed_data::Reset_Pattern_Reader();
    Obs_Fixture::TearDown();
  }

  // The step scan of `points` counts from 10 degrees in 0.01 steps: Ins 0
  // (the range line, then ten counts a line) or Ins 8 (two titles, the
  // range, the counts and their standard deviations ten a line in F8.0).
  // With `bad`, the last count is "12x4".
  static std::string step_scan(int ins, int points, bool bad) {
    const float last = 10.0f + 0.01f * static_cast<float>(points - 1);
    std::string t = ins == 8 ? "DMC title\nsecond title\n" : "";
    t += runtime::Format_Text("(3f12.4)", {10.0f, 0.01f, last}) + "\n";
    auto block = [&](bool counts) {
      std::string line;
      for (int i = 1; i <= points; ++i) {
        std::string v = runtime::Format_Text("(f8.0)", {counts ? static_cast<float>(100 + i % 37) : 10.0f});
        if (counts && bad && i == points) v = "    12x4";
        line += ins == 8 ? v : " " + v;
        if (i % 10 == 0 || i == points) {
          t += line + "\n";
          line.clear();
        }
      }
    };
    block(true);
    if (ins == 8) block(false);
    return t;
  }

  // The requests for storage of reading the scan, and the box it stops with
  // ("" when it reads).
  long requests(int ins, int points, bool bad, std::string& box) {
    observed_data::Reset_Pattern_Reader();
    runtime::Connect_Unit_To_Memory(7, "");
    write_file("scan.dat", step_scan(ins, points, bad));
    use_file(1, "scan.dat", ins);
    const long before = qv_test::Heap_Requests.load();
    box = stop_text([] { observed_data::Read_Pattern_Data(1); });
    return qv_test::Heap_Requests.load() - before;
  }
};

TEST_F(ReadStorage, TheStorageOfAReadDoesNotGrowWithItsLines) {
  for (const int ins : {0, 8}) {
    for (const bool bad : {false, true}) {
      SCOPED_TRACE("Ins " + std::to_string(ins) + (bad ? ", a bad last count" : ""));
      std::string box_small, box_large;
      const long small = requests(ins, 4000, bad, box_small);
      messages.clear();
      const long large = requests(ins, 40000, bad, box_large);
      EXPECT_EQ(box_small, box_large);
      // The arrays of a read grow with the points, a few requests each; the
      // 36000 lines more (72000 in Ins 8) ask for nothing.
      EXPECT_LT(large - small, 200) << small << " requests for 4000 points, " << large << " for 40000";
      if (bad) {
        std::string named;
        for (const auto& m : messages) named += m + "\n";
        const int line = ins == 8 ? 4003 : 4001;
        EXPECT_NE(named.find(" => scan.dat: line " + std::to_string(line) + ": field 10 (intensity): '12x4' is not a number"),
                  std::string::npos)
            << named;
      } else {
        EXPECT_EQ(box_large, "");
        EXPECT_EQ(observed_data::Pattern_Data(1).NPTS, 40000);
      }
    }
  }
}

}  // namespace
