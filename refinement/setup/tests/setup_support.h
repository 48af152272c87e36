// What the tests of the set-up run share: the observed-data fixture (a
// scratch directory, memory listings, the stop path as an exception) with no
// pattern read and no phase, and a small job of two patterns with data files.
#pragma once
#include <string>

#include "library/text/findfmt.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace setup_test {

using namespace qv;

class Setup_Fixture : public obs_test::Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Reset_Pattern_Reader();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Phase_Pattern_Tables = tables::Phase_Pattern_Tables_Type{};
    tables::Reset_Phase_Line_Tables();
    // The reader fills the head of every job; a test that sets it leaves it.
    tables::Control_File_Head = tables::Control_File_Head_Type{};
    text::FindFMT_Error_Code = 0;
  }
  // Two patterns of five points (10 to 14 degrees), read in free format from
  // p1.dat and p2.dat.
  void two_patterns() {
    set_dimensions(4000, 2);
    for (int n = 1; n <= 2; ++n) {
      tables::Pattern_Tables(n).Job = 0;
      const std::string name = "p" + std::to_string(n) + ".dat";
      write_file(name, " 10 1 14\n 5 6 7 8 9\n");
      use_file(n, name, 0);
    }
  }
};

}  // namespace setup_test
