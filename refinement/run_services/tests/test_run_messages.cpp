/*
 * Pins down, character by character, what the message routines send to the text window and to a
 * file unit, and what reaches the box and plot sinks. Message_Unit chooses the destination: 6 is
 * the window, and Log_Unit stands for a file through a memory unit. Recording_Sink collects window
 * text and boxes in most tests; the others install handlers of their own. Message_Unit, the sinks
 * and the exit handler are global, so a test that changes one puts it back before it ends.
 */
#include "platform/runtime/tests/unit_output.h"
#include "refinement/run_services/run_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/tests/recording_sink.h"

using namespace qv;
using namespace qv::run_services;
using run_services_test::Recording_Sink;

namespace {

constexpr int Log_Unit = 20;

// What one call writes to the window and, with Message_Unit on a memory unit,
// to a file (records joined by "\n").
template <class F>
void both_ways(F call, std::string& window, std::string& file) {
  {
    // The call runs twice, once for each destination, so anything it leaves behind is left twice.
    // The sink lives for the first run only.
    Recording_Sink sink;
    Message_Unit = 6;
    call();
    window = sink.window;
  }
  file = runtime_test::Unit_Output(Log_Unit, [&] {
    Message_Unit = Log_Unit;
    call();
  });
  // Back to the window, which the tests that do not set Message_Unit rely on.
  Message_Unit = 6;
}

// Thrown by the exit handler, so that a stop unwinds into the test instead of ending the test
// program.
struct Exit_Called {
  int status;
};

}  // namespace

TEST(RunMessages, PrefixRulesDifferBetweenWindowAndFile) {
  // An '=' among the first two characters means the text brings its own prefix. Otherwise " => "
  // is added, and the window drops the leading blanks that the file keeps: "  abc" becomes " =>
  // abc" there and " =>   abc" here. A blank text is an empty window line but a record of two
  // blanks.
  const struct {
    const char* text;
    const char* window;
    const char* file;
  } cases[] = {
      {"  abc", " => abc\r\n", " =>   abc\n"},
      {"abc   ", " => abc\r\n", " => abc\n"},
      {"=abc", "=abc\r\n", "=abc\n"},
      {" => Reading control file *.PCR ...", " => Reading control file *.PCR ...\r\n",
       " => Reading control file *.PCR ...\n"},
      {"=>       WARNING: error", "=>       WARNING: error\r\n", "=>       WARNING: error\n"},
      {"", "\r\n", "  \n"},
      {"     ", "\r\n", "  \n"},
      {"a", " => a\r\n", " => a\n"},
      {"=", "=\r\n", "=\n"},
      {"a=b", "a=b\r\n", "a=b\n"},
      {"ab=c", " => ab=c\r\n", " => ab=c\n"},  // only the first two characters count
  };
  for (const auto& c : cases) {
    std::string window, file;
    both_ways([&] { Write_Message(c.text); }, window, file);
    EXPECT_EQ(window, c.window) << '"' << c.text << '"';
    EXPECT_EQ(file, c.file) << '"' << c.text << '"';
  }
}

// The expected lines come from gen_message_int.f90 (gfortran), one per case.
TEST(RunMessages, MessageIntMatchesGfortran) {
  // `kind` picks what follows the text: 1 the number, 2 the value, 3 both with "and" between them.
  const struct {
    const char* text;
    int number;
    float value;
    int kind;
  } cases[] = {
      {" Termination forced by user at cycle", 12, 0.0f, 1},
      {"Calculation for pattern:", 3, 0.0f, 1},
      {" Cycle:", 12, 0.5f, 3},
      {" Value:", 0, 1234567.0f, 2},
      {"=> Marked", -7, 0.0f, 1},
      {" => Marked", 0, -0.0123f, 2},
      {" Small:", 123456789, 0.099999f, 3},
      {" Big:", 0, 999999.4f, 2},
      {" Text alone", 5, 5.0f, 0},
      {" Wide:", -123456789, -1.0e-20f, 3},
  };
  std::ifstream in(QV_TEST_DATA_DIR "/message_int_cases.txt");
  ASSERT_TRUE(in) << "message_int_cases.txt";
  std::vector<std::string> want;
  for (std::string line; std::getline(in, line);) want.push_back(line);
  // Lines and cases are paired by position, so a different count would compare the wrong ones or
  // run past the table.
  ASSERT_EQ(want.size(), std::size(cases));
  for (std::size_t k = 0; k < want.size(); ++k) {
    const auto& c = cases[k];
    std::string window, file;
    both_ways([&] { Write_Message_Int(c.text, c.number, c.value, c.kind); }, window, file);
    // Window and file get the same line here, unlike Write_Message, whose leading blanks differ.
    EXPECT_EQ(window, want[k] + "\r\n") << c.text;
    EXPECT_EQ(file, want[k] + "\n") << c.text;
  }
  // The cases of the message routines' own description.
  EXPECT_EQ(want[0], " => Termination forced by user at cycle      12");
  // The number is right-aligned in 8 columns: 7 blanks before 3 here, 6 before 12 in the line
  // above.
  EXPECT_EQ(want[1], " =>Calculation for pattern:       3");
  // The tail is 8 characters of number, 3 of "and" and 11 of value, 22 in all.
  EXPECT_EQ(want[2].substr(want[2].size() - 22), "      12and   0.500000");
  EXPECT_EQ(want[3].substr(want[3].size() - 14), "  0.123457E+07");
}

TEST(RunMessages, MessageIntLongerThan132IsWrittenWhole) {
  // The line comes to 3 + 141 + 8 = 152 characters.
  const std::string text = " " + std::string(140, 'x');
  Recording_Sink sink;
  Write_Message_Int(text, 7, 0.0f, 1);
  EXPECT_EQ(sink.window, " =>" + text + "       7\r\n");
}

TEST(RunMessages, AppendTextLineAlwaysGoesToTheWindow) {
  Recording_Sink sink;
  runtime::Connect_Unit_To_Memory(Log_Unit);
  // Pointed at the memory unit, so that a line which followed Message_Unit would show up there.
  Message_Unit = Log_Unit;
  Append_Text_Line("  raw line  ");
  Append_Text_Line("");
  Message_Unit = 6;
  // No prefix is added; leading blanks stay and trailing ones go.
  EXPECT_EQ(sink.window, "  raw line\r\n\r\n");
  EXPECT_EQ(runtime::Memory_Unit_Output(Log_Unit), "");
  runtime::Close_Unit(Log_Unit);
}

TEST(RunMessages, ClearStringBlanksTheWholeText) {
  runtime::Fixed_Text<12> t("scan.dat");
  Clear_String(t);
  // view() includes the padding, so all 12 characters are checked and not just the 8 that held the
  // name.
  EXPECT_EQ(t.view(), std::string(12, ' '));
  std::string s = "abc";
  Clear_String(runtime::Text_Ref(s), 1);
  // A plain string keeps its length: three blanks, not an empty text.
  EXPECT_EQ(s, "   ");
}

TEST(RunMessages, BoxesCarryTheirKindAndTitle) {
  Recording_Sink sink;
  // With flag 0 the call returns after showing its box, so the test can go on.
  Stop_Warning_Box(" Program interrupted   ", 0);
  Error_Message_Box("! Error opening the job.pcr file !   ");
  Error_Message_Box("text", "  My title   ");
  Error_Message_Box("text", std::string(100, 'T'));
  ASSERT_EQ(sink.boxes.size(), 4u);
  EXPECT_EQ(sink.boxes[0].kind, Box_Kind::Stop_Warning);
  EXPECT_EQ(sink.boxes[0].title, "Stop/Warning Box");
  EXPECT_EQ(sink.boxes[0].text, " Program interrupted");
  EXPECT_EQ(sink.boxes[1].kind, Box_Kind::Error_Message);
  EXPECT_EQ(sink.boxes[1].title, "Error Message");
  EXPECT_EQ(sink.boxes[1].text, "! Error opening the job.pcr file !");
  // Titles keep leading blanks, lose trailing ones and are cut at 80 characters, so the title of
  // 100 T's below arrives as 80.
  EXPECT_EQ(sink.boxes[2].title, "  My title");
  EXPECT_EQ(sink.boxes[3].title, std::string(80, 'T'));
  EXPECT_EQ(sink.window, "");  // boxes write no window line
}

// The lines of a stop's reason go to the text as Write_Message writes them,
// and to the sink's stop reason (in the window's form) just before the next
// stop box, once: a later box comes without them.
TEST(RunMessages, AStopBoxComesWithTheLinesOfItsReason) {
  std::string window, file;
  both_ways([] { Write_Stop_Reason("  Error reading the PCR file:"); }, window, file);
  EXPECT_EQ(window, " => Error reading the PCR file:\r\n");
  EXPECT_EQ(file, " =>   Error reading the PCR file:\n");
  {
    // both_ways left reason lines waiting for a box. This blank one uses them up, so that they do
    // not turn up in `order` below.
    Recording_Sink forget;
    Stop_Warning_Box("", 0);
  }
  std::string text;
  std::vector<std::string> order;
  // Own handlers, because the order of reasons and boxes matters here: both push into the one
  // list.
  Set_Message_Sink({[&](std::string_view t) { text += t; },
                    [&](Box_Kind, std::string_view, std::string_view t) { order.push_back("box " + std::string(t)); },
                    [&](std::string_view l) { order.push_back("reason " + std::string(l)); }});
  Write_Stop_Reason(" Error reading the PCR file:");
  Write_Stop_Reason(" => Please check your input file at line:      7 !   ");
  Write_Message(" not a reason");
  Stop_Warning_Box(" Program interrupted", 0);
  Stop_Warning_Box(" Program interrupted", 0);
  // The handlers hold references to `text` and `order`, so they are removed before those go out of
  // scope.
  Set_Message_Sink({});
  EXPECT_EQ(text, " => Error reading the PCR file:\r\n => Please check your input file at line:      7 !\r\n"
                  " => not a reason\r\n");
  EXPECT_EQ(order, (std::vector<std::string>{"reason  => Error reading the PCR file:",
                                             "reason  => Please check your input file at line:      7 !",
                                             "box  Program interrupted", "box  Program interrupted"}));
}

TEST(RunMessages, StopBoxWithFlagEndsTheProgramWithFailureStatus) {
  Recording_Sink sink;
  runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  // -1 would remain if the exit handler were never called.
  int status = -1;
  try {
    Stop_Warning_Box(" => Error opening file: job.pcr Unit: 1", 1);
  } catch (const Exit_Called& e) {
    status = e.status;
  }
  runtime::Set_Exit_Handler({});
  EXPECT_EQ(status, 1);
  ASSERT_EQ(sink.boxes.size(), 1u);  // the box first, then the end
  EXPECT_EQ(sink.boxes[0].text, " => Error opening file: job.pcr Unit: 1");
}

TEST(RunMessages, PlotSinkIsCalledOnlyOnceInstalled) {
  Update_Plot(3);  // nothing installed: nothing happens
  std::vector<int> calls;
  Set_Plot_Sink({[&](int n) { calls.push_back(n); }});
  Update_Plot(1);
  Update_Plot(0);
  // An empty sink uninstalls the plot handler, so the call with 2 leaves no trace; 0 was passed on
  // like any other number.
  Set_Plot_Sink({});
  Update_Plot(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}
