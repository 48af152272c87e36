// Edit-format and list-directed transfers on units: records go through
// units.h, one statement takes whole records, and statuses pass through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

using namespace qv;

using namespace runtime;

namespace {
class EditFormatUnits : public ::testing::Test {
 protected:
  void TearDown() override { Reset_All_Units(); }
};
}  // namespace

TEST_F(EditFormatUnits, WritesRecordsOnlyForAWholeStatement) {
  ASSERT_EQ(Connect_Unit_To_Memory(21), Io_Ok);
  EXPECT_EQ(Write_Formatted(21, "(i3,/,a,f6.2)", {1, "ab", -2.5f}), Io_Ok);
  Edit_Format fmt;
  ASSERT_EQ(Parse_Edit_Format("(2(i2,1x))", fmt), Io_Ok);
  EXPECT_EQ(Write_Formatted(21, fmt, {1, 2, 3}), Io_Ok);
  // A statement that fails part way writes nothing at all.
  EXPECT_EQ(Write_Formatted(21, "(i2,/,i2)", {1, 2.5f}), Io_Format_Item_Mismatch);
  EXPECT_EQ(Write_Formatted(21, "(i2", {1}), Io_Bad_Format);
  EXPECT_EQ(Write_List(21, {1, 2.5, "x", true}), Io_Ok);
  EXPECT_EQ(Memory_Unit_Output(21),
            "  1\nab -2.50\n 1  2\n 3\n"  // a trailing 1x writes nothing
            "           1   2.5000000000000000      x T\n");
}

TEST_F(EditFormatUnits, EachReadTakesWholeRecords) {
  ASSERT_EQ(Connect_Unit_To_Memory(22, "1 2 3\n4 5\n  6,\n7 / 8\n'ab\ncd' 9\n"), Io_Ok);
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(Read_Formatted(22, "(i2)", {a}), Io_Ok);  // the rest of "1 2 3" is passed over
  EXPECT_EQ(a, 1);
  ASSERT_EQ(Read_List(22, {a, b}), Io_Ok);  // "4 5"
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  ASSERT_EQ(Read_List(22, {a, b, c}), Io_Ok);  // "6," runs on to "7 /"; c keeps its value
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 0);
  std::string s;
  ASSERT_EQ(Read_List(22, {s, a}), Io_Ok);  // a quoted text over two records
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(a, 9);
  EXPECT_EQ(Read_Formatted(22, "(i2)", {a}), Io_End_Of_File);
  EXPECT_EQ(Read_List(22, {a}), Io_End_Of_File);
}

// What the free-format line reader builds must read back from a file.
TEST_F(EditFormatUnits, FileRoundTrip) {
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/edit_format_units.txt";
  Open_Options out;
  out.status = File_Status::Replace;
  ASSERT_EQ(Open_Unit(23, path, out), Io_Ok);
  EXPECT_EQ(Write_Formatted(23, "(a)", {"12  3.5 abc"}), Io_Ok);
  EXPECT_EQ(Write_Formatted(23, "(i5,1p,e14.6,0p,f10.4,l2)", {-42, 6.02214076e23, 3.14159265358979, true}),
            Io_Ok);
  ASSERT_EQ(Close_Unit(23), Io_Ok);

  Open_Options in;
  in.status = File_Status::Old;
  in.action = File_Action::Read;
  ASSERT_EQ(Open_Unit(23, path, in), Io_Ok);
  int i = 0;
  float f = 0;
  Fixed_Text<10> t;
  ASSERT_EQ(Read_Formatted(23, "(i2,f5.0,tr1,a3)", {i, f, t}), Io_Ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(t, "abc");
  double e = 0, g = 0;
  bool l = false;
  Edit_Format fmt;
  ASSERT_EQ(Parse_Edit_Format("(i5,e14.6,f10.4,l2)", fmt), Io_Ok);
  ASSERT_EQ(Read_Formatted(23, fmt, {i, e, g, l}), Io_Ok);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(e, 6.022141e23);
  EXPECT_EQ(g, 3.1416);
  EXPECT_TRUE(l);
  // Writing on a unit opened for reading: the unit's status comes back.
  EXPECT_EQ(Write_Formatted(23, "(i2)", {1}), Io_Action_Denied);
  EXPECT_EQ(Read_Formatted(23, "(i2)", {i}), Io_End_Of_File);
  Close_Unit(23, true);
}

TEST_F(EditFormatUnits, BadUnitsGiveTheirStatus) {
  int i = 0;
  EXPECT_EQ(Write_Formatted(Max_Unit + 1, "(i2)", {1}), Io_Bad_Unit);
  EXPECT_EQ(Write_Formatted(-3, "(i2)", {1}), Io_Bad_Unit);
  EXPECT_EQ(Read_Formatted(77, "(i2)", {i}), Io_Not_Connected);
  EXPECT_EQ(Read_List(77, {i}), Io_Not_Connected);
  EXPECT_EQ(Write_List(77, std::vector<Out_Item>{1}), Io_Not_Connected);
}
