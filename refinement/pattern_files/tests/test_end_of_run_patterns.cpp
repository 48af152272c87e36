// The array-dimension listing, line for line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/run_state.h"

#include "refinement/pattern_files/end_of_run_patterns.h"

using namespace qv::pattern_files;

namespace {

// Prints the array-dimension listing to a scratch file through unit 7 and compares the lines read
// back with the expected text. The helper puts a given byte total into the shared
// Array_Memory_Total for the length of one write and returns the file's lines. The test calls it
// twice, with a total of nine digits and with one of ten, after loading the standard dimensions on
// which the expected numbers depend.
std::vector<std::string> dimension_lines(std::int64_t memory) {
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/array_dimensions.out";
  qv::runtime::Open_Unit(7, path, {qv::runtime::File_Status::Replace, qv::runtime::File_Action::Write});
  const std::int64_t kept = qv::dimensions::Array_Memory_Total;
  qv::dimensions::Array_Memory_Total = memory;
  Write_Array_Dimensions(7);
  // The total is global to the process, so the earlier value goes back before anything is checked.
  qv::dimensions::Array_Memory_Total = kept;
  qv::runtime::Close_Unit(7);
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(EndOfRunPatterns, ArrayDimensionListing) {
  qv::tables::Run_Dimensions = qv::tables::Standard_Dimensions;
  const auto lines = dimension_lines(123456789);
  const std::vector<std::string> head = {
      "",
      " " + std::string(66, '-'),
      " => Number of bytes for floating point variables: 4",
      " => Dimensions of dynamic allocated arrays in this run of Quorvane:",
      " " + std::string(66, '-'),
      "",
      " => Total approximate array memory (dynamic + static): 123456789 bytes",
      "",
      "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern" + std::string(7, ' '),
      "    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern" + std::string(15, ' '),
      "    MaxPARAM=      500 Max.num. of refinable parameters" + std::string(26, ' '),
      "    MaxOVERL=     2024 Max.num. of overlapping reflections" + std::string(23, ' '),
      "",
      " " + std::string(58, '-'),
      " => Number of bytes for floating point arrays: 4",
      " => Dimensions of fixed arrays in this release of Quorvane:",
      " " + std::string(58, '-'),
      "",
      "    NPATT   =       80 Max.num. of powder diffraction patterns" + std::string(20, ' '),
  };
  // The 19 lines of head end with NPATT, the first fixed dimension; 19 more of these follow, 38
  // lines in all.
  ASSERT_EQ(lines.size(), head.size() + 19);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
  // This text is 65 characters long, over the usual 60, and must come out uncut.
  EXPECT_EQ(lines[18 + 9], "    N_EQ    =      384 Max.num. of user-supplied symmetry operators/propagation vectors");
  EXPECT_EQ(lines[18 + 11], "    N_LINC  =       30 Max.num. of global linear restraints" + std::string(24, ' '));
  EXPECT_EQ(lines.back(), "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs" +
                              std::string(3, ' '));
  // A dimension line has 22 characters up to the end of its number and 60 of padded text. N_EQ
  // (65) and N_LINC (61) are the two exceptions, checked in full above.
  for (std::size_t i = 18; i < lines.size(); ++i) {
    if (i != 18 + 9 && i != 18 + 11) {
      EXPECT_EQ(lines[i].size(), 22u + 60u) << lines[i];
    }
  }
  // Ten digits or more: nine asterisks.
  EXPECT_EQ(dimension_lines(1234567890)[6], " => Total approximate array memory (dynamic + static): ********* bytes");
}

}  // namespace
