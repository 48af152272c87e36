#include "platform/runtime/stop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/child_process_support.h"
#include "platform/runtime/tests/scratch_files.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace runtime;
using runtime_test::out_path;
using runtime_test::slurp;

namespace {

// What the child writes: "record 1" .. "record n" as text, and 1 .. n as
// one-integer unformatted records.
void expect_every_record(const std::string& text_path, const std::string& bin_path, int n) {
  std::ifstream text(text_path);
  std::string line;
  int k = 0;
  while (std::getline(text, line)) {
    ++k;
    ASSERT_EQ(line, "record " + std::to_string(k));
  }
  EXPECT_EQ(k, n);
  const std::string bin = slurp(bin_path);
  ASSERT_EQ(bin.size(), static_cast<std::size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bin.data()) + 12 * i;
    ASSERT_EQ(Get_Int32_LE(p), 4);
    ASSERT_EQ(Get_Int32_LE(p + 4), i + 1);
    ASSERT_EQ(Get_Int32_LE(p + 8), 4);
  }
}

int run_child(const std::vector<std::string>& args, const std::string& err_path) {
  return child_process::run_with_stderr(QV_STOP_CHILD, args, err_path);
}

struct Stop_Called {
  int status;
};

}  // namespace

TEST(Stop, ChildProcessKeepsEveryRecordAndPassesItsStatus) {
  const struct {
    std::vector<std::string> mode;
    int want_status;
    const char* want_stderr;
  } cases[] = {
      {{"stop", "7"}, 7, "child stops here\n"},
      {{"stop", "0"}, 0, "child stops here\n"},
      {{"return"}, 0, ""},  // no stop at all: the units are closed at the normal end
  };
  for (const auto& c : cases) {
    const std::string text = out_path("text.txt"), bin = out_path("records.bin"), err = out_path("stderr.txt");
    std::vector<std::string> args = {text, bin};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    EXPECT_EQ(run_child(args, err), c.want_status) << c.mode[0];
    expect_every_record(text, bin, 20000);
    EXPECT_EQ(slurp(err), c.want_stderr) << c.mode[0];
  }
}

// Output that could not be written completely never ends as success: the
// stop names the file on standard error and a status 0 becomes 1; a status
// of the program's own stays.
TEST(Stop, IncompleteOutputIsNamedAndNeverEndsAsSuccess) {
  const struct {
    std::string status;
    int want_status;
  } cases[] = {{"0", 1}, {"7", 7}};
  for (const auto& c : cases) {
    const std::string text = out_path("text.txt"), bin = out_path("records.bin"), err = out_path("stderr.txt");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back("QUORVANE_FAIL_WRITES=" + text.substr(text.rfind('/') + 1) + ":1000");
    EXPECT_EQ(child_process::run_with_stderr(QV_STOP_CHILD, {text, bin, "stop", c.status}, err, &env),
              c.want_status);
    EXPECT_EQ(slurp(text).size(), 1000u);
    EXPECT_EQ(slurp(err), "child stops here\n => Error writing file " + text +
                              ": No space left on device (the file is incomplete)\n");
  }
}

// A program that read past a refused line (too long, or no text) and would
// end with 0 ends with 1, the refusal named on standard error.
TEST(Stop, RefusedReadNeverEndsAsSuccess) {
  const std::string text = out_path("text.txt"), bin = out_path("records.bin"), err = out_path("stderr.txt");
  const std::string input = out_path("input.txt");
  {
    std::ofstream f(input, std::ios::binary);
    f << "a\n" << std::string(Text_Line_Limit + 1, 'x') << "\nb\n";
  }
  EXPECT_EQ(run_child({text, bin, "read", input}, err), 1);
  EXPECT_EQ(slurp(err), " => Error reading input: " + input + ": line 2 is longer than 1048576 characters\n");
  {
    std::ofstream f(input, std::ios::binary);
    f << "a\nb\n";
  }
  EXPECT_EQ(run_child({text, bin, "read", input}, err), 0);
  EXPECT_EQ(slurp(err), "");
}

TEST(Stop, InjectedHandlerSeesTheStatusAfterUnitsAreClosed) {
  const std::string text = out_path("text.txt"), bin = out_path("records.bin");
  Open_Options o;
  o.status = File_Status::Replace;
  ASSERT_EQ(Open_Unit(30, text, o), Io_Ok);
  o.form = File_Form::Unformatted;
  ASSERT_EQ(Open_Unit(31, bin, o), Io_Ok);
  ASSERT_EQ(Connect_Unit_To_Memory(6), Io_Ok);
  for (int k = 1; k <= 300; ++k) {
    ASSERT_EQ(Write_Record(30, "record " + std::to_string(k)), Io_Ok);
    ASSERT_EQ(Write_Bytes(31, &k, 4), Io_Ok);
  }
  ASSERT_EQ(Write_Record(6, "to the screen"), Io_Ok);

  int seen = -1;
  Set_Exit_Handler([&](int status) {
    seen = status;
    // By now every unit must be closed and its file complete.
    EXPECT_FALSE(Unit_Is_Open(30));
    EXPECT_FALSE(Unit_Is_Open(31));
    expect_every_record(text, bin, 300);
    throw Stop_Called{status};
  });
  try {
    Program_Stop(3);
  } catch (const Stop_Called& s) {
    EXPECT_EQ(s.status, 3);
  }
  Set_Exit_Handler({});
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Memory_Unit_Output(6), "to the screen\n");
  Reset_All_Units();
}
