// The stop path of the program: its lines, the wait for one line (or the
// end of the input) and the failure status; the code unpackers.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

struct Stopped {
  int status;
};

int stop_with(std::string_view message, const std::string& input, std::string& out) {
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5, input);
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  int status = -1;
  try {
    Stop_With_Message(message);
  } catch (const Stopped& s) {
    status = s.status;
  }
  out = runtime::Memory_Unit_Output(6);
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  return status;
}

TEST(ProgramStop, WritesItsLinesWaitsAndFails) {
  for (const std::string input : {"\n", ""}) {  // a line, or the end of the input
    std::string out;
    EXPECT_EQ(stop_with("Error opening the file: x.gr    ", input, out), 1);
    EXPECT_EQ(out, "\n => Error opening the file: x.gr\n => Program terminated! \n\n => Press <enter> to finish \n");
  }
}

TEST(ProgramStop, UnpacksTheFourFields) {
  const std::int64_t all = (std::int64_t{1} << 54) - 1;
  EXPECT_EQ(Unpack_Code(all), (std::array<std::int64_t, 4>{1023, 1023, 1048575, 16383}));
  const std::int64_t c = 5 | (7 << 10) | (std::int64_t{9} << 20) | (std::int64_t{11} << 40);
  const auto rows = Unpack_Codes({all, c});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::array<std::int64_t, 4>{5, 7, 9, 11}));
  EXPECT_EQ(Last_Unpacked, rows[1]);
}

}  // namespace
}  // namespace qv::pdf_run_data
