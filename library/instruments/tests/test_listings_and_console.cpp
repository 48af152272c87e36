// The numor header listings and the console messages against hand-checked
// golden files, the pause rule at the end of the input, and the stop.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/instruments/console_messages.h"
#include "library/instruments/numor_listings.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::instruments {
namespace {

// Reads the whole golden file in binary mode, so line ends are compared byte for byte. A file that
// cannot be opened gives an empty text and no exception; the comparison with the listing then
// fails.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/listings/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Thrown by a test's exit handler in place of ending the process; it carries the requested status
// to the catch.
struct Exit_Called {
  int status;
};

// Units 5 and 6 on memory for the test's life; `input` is what a person types.
class Console : public ::testing::Test {
 protected:
  // ASSERT_EQ leaves only this helper when it fails, so a test that calls it still goes on. Unit 6
  // gets no text of its own: it collects what the console routines write.
  void connect(const std::string& input) {
    ASSERT_EQ(runtime::Connect_Unit_To_Memory(5, input), runtime::Io_Ok);
    ASSERT_EQ(runtime::Connect_Unit_To_Memory(6), runtime::Io_Ok);
  }
  // Runs after a failed assertion too, so neither a throwing exit handler nor a connected unit
  // reaches the next test.
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    runtime::Close_Unit(5);
    runtime::Close_Unit(6);
  }
  // The input lines still unread.
  static std::string rest_of_input() {
    // Read_Record gives a line without its end, so "\n" is put back to compare with the text given
    // to connect().
    std::string s, all;
    while (runtime::Read_Record(5, s) == runtime::Io_Ok) all += s + "\n";
    return all;
  }
};

TEST(NumorListings, PowderHeaderAndSingleCrystalInfoEqualTheirGoldenFiles) {
  Numor_Powder_Type p;
  p.numor = 1234;
  p.header = "Y5R         userA       lcB         12-Mar-24 10:11:12";
  p.title = "Na2Ca3Al2F14 at 1.5 K";
  p.instrument = "Y5R";
  p.scan_type = "2theta";
  p.scan_values = {10.0f, 0.1f, 128.0f};
  p.monitor = 123456.0f;
  p.time = 60.0f;
  p.temperatures = {1.5f, 1.625f, 1.75f};
  p.magnetic_field = 0.5f;

  Numor_SXTAL_Type s;
  s.numor = 56;
  s.header = "Y74         userC     01-Feb-24";
  s.title = "YMn2O5 q-scan";
  s.instrument = "Y74";
  s.scan_type = "q-scan";
  s.scan_values = {0.0f, 0.01f, 1.0f};
  s.hkl_min = {1.0f, 0.0f, -0.5f};
  s.hkl_max = {1.0f, 0.0f, 0.5f};
  s.angles = {40.0f, 20.0f, 10.0f, 5.0f};
  s.wave = 1.17845f;
  s.monitor = 50000.0f;
  s.time = 2.0f;
  s.temperatures = {10.0f, 10.25f, 10.5f};
  s.voltmeter = 1.5f;
  s.ub = math3d::Matrix3<float>::from_rows({{0.1f, 0.02f, -0.03f}, {-0.01f, 0.15f, 0.005f}, {0.04f, -0.02f, 0.12f}});

  // The unit is closed and connected again between the two listings, so each golden file is
  // compared with one listing alone.
  constexpr int unit = 33;
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
  Write_Powder_Numor_Header(p, unit);
  EXPECT_EQ(runtime::Memory_Unit_Output(unit), golden("powder_header.txt"));
  runtime::Close_Unit(unit);
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
  Write_SXTAL_Numor_Info(s, unit);
  EXPECT_EQ(runtime::Memory_Unit_Output(unit), golden("sxtal_info.txt"));
  runtime::Close_Unit(unit);
}

// No exit handler is set here, so a stop would end the test process: reaching the comparison shows
// that both error calls returned. The trailing blanks in the arguments are there to be dropped.
TEST_F(Console, ErrorReportWithoutTheFatalFlagGoesOn) {
  connect("");
  Write_Error_And_Stop("The Numor /data/Y5R/000101 doesn't exist   ");
  Write_Error_And_Stop("Bad value  ", 6, "  Read_Retrieval_Options  ", false);
  Write_Arrow_Message("Now we have to construct I(qh,qk,ql)   ");
  Write_Console_Line("   indented text, trailing blanks dropped     ");
  EXPECT_EQ(runtime::Memory_Unit_Output(6), golden("error_not_fatal.txt"));
}

TEST_F(Console, FatalErrorWaitsForOneLineThenStopsWithAFailureStatus) {
  // The first line is empty and stands for the Enter that the fatal error waits for; the second
  // must still be unread at the end.
  connect("\nnext answer\n");
  // Throwing brings control back out of Write_Error_And_Stop, so the status, the output and the
  // unread input can be looked at in this process.
  runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  int status = -1;
  try {
    Write_Error_And_Stop("Singular UB or Setting Matrix", std::nullopt, "Update_Current_UB", true);
  } catch (const Exit_Called& e) {
    status = e.status;
  }
  EXPECT_EQ(status, Fatal_Error_Status);
  // Checked apart from the constant, so that changing Fatal_Error_Status to 0 cannot turn a fatal
  // error into a reported success.
  EXPECT_NE(status, 0);
  EXPECT_EQ(runtime::Memory_Unit_Output(6), golden("error_fatal.txt"));
  EXPECT_EQ(rest_of_input(), "next answer\n");  // one Enter taken, the script stays in step
}

TEST_F(Console, FatalErrorAtTheEndOfTheInputDoesNotWait) {
  // The block runs in a child process and ends there with a real exit, because no handler is set.
  // It connects its own units, and the parent's units stay unconnected.
  EXPECT_EXIT(
      {
        runtime::Connect_Unit_To_Memory(5, "");
        runtime::Connect_Unit_To_Memory(6);
        Write_Error_And_Stop("No numor could be read", std::nullopt, std::nullopt, true);
      },
      ::testing::ExitedWithCode(Fatal_Error_Status), "");
}

TEST_F(Console, PausesTakeOneLineEachAndReturnAtTheEndOfTheInput) {
  connect("first\nsecond\n");
  // Three pauses meet two input lines: the first two take one line each, the third finds the end
  // of the input and must still show its text.
  Console_Pause_Read(" => Press <enter> to continue ...");
  Console_Pause_Read();
  Console_Pause_Read(" => Press <enter> to close the program ...");  // no input left: returns at once
  EXPECT_EQ(runtime::Memory_Unit_Output(6),
            " \n => Press <enter> to continue ... \n \n => Press <enter> to close the program ...");
  const std::string shown = runtime::Memory_Unit_Output(6);
  Clear_Console_Screen();  // standard output of a test is no terminal: nothing is written
  EXPECT_EQ(runtime::Memory_Unit_Output(6), shown);
}

}  // namespace
}  // namespace qv::instruments
