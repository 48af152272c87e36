// The sequential batch through dialog 151: the tail and its items, the two
// choosers, the script, and the script run by /bin/sh with names that a
// shell would otherwise have run, against the fake zq2k's record.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/process.h"
#include "plotter/pattern_operations/sequential_batch.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_state/configuration.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
namespace fs = std::filesystem;
using pattern_test::want;
using Argv = std::vector<std::string>;

const std::string Fakes = std::string(QV_TEST_DATA_DIR) + "/../fakes";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// make() plays the dialog steps scripted just before it and keeps what comes back. items and
// command are emptied first, so a check cannot pass on what an earlier call left there.
struct Batch : pattern_test::Commands {
  std::string command, message;
  Argv items;
  bool failed = false;
  void make() {
    items.clear();
    command.clear();
    po::Make_Sequential_Batch(command, failed, message, items);
  }
};

TEST_F(Batch, TailOfTheDialogFields) {
  h.script()
      .expect_shown(151)
      .expect_text(151, 1326, "")
      .set_text(151, 1326, "ni")
      .set_text(151, 1407, "ni_")
      .set_int(151, 1402, 10)
      .press(151, 1);
  make();
  EXPECT_FALSE(failed);
  // Success is reported as a single blank, not as an empty string.
  EXPECT_EQ(message, " ");
  // The numbers are padded to six characters and keep that padding as items: "     1" and "
  // 10", each after one separating blank. The 1 was not typed but is what the dialog offers.
  EXPECT_EQ(command, want("seq ni ni_      1     10 Y N N N N"));
  EXPECT_EQ(items, Argv({"seq", "ni", "ni_", "     1", "    10", "Y", "N", "N", "N", "N"}));
  // The script was not asked for: box 1736 stays unchecked here.
  EXPECT_FALSE(fs::exists(scratch / "ni_ZQseq.sh"));

  // The choosers: the control file keeps its directory and loses its
  // extension, the temperature file loses its directory; the checks.
  h.script()
      .expect_shown(151)
      .press(151, 1400)
      .answer_file("/data/run.s/ni.pcr")
      .press(151, 1711)
      .answer_file("/data/temps.txt")
      .set_text(151, 1407, "ni_")
      .check(151, 1403, false)
      .check(151, 1710, true)
      .press(151, 1);
  make();
  // Only the extension of the file name may be cut. The dot in the directory "run.s" must survive,
  // so /data/run.s/ni.pcr becomes /data/run.s/ni. The second number is 2 because it was not set
  // this time.
  EXPECT_EQ(command, want("seq /data/run.s/ni ni_      1      2 N N N N Y -temp temps.txt"));
  EXPECT_EQ(items.back(), "temps.txt");

  // A cancelled chooser changes nothing; Cancel.
  h.script().expect_shown(151).press(151, 1400).cancel_file().expect_text(151, 1326, "").press(151, 2);
  make();
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, want("Cancelled"));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Batch, ScriptRunsTheSameItemsAndNothingElse) {
  // As plain text in a script this would end a quote, start a new command and run touch; each name
  // below carries a trap of this kind.
  const std::string odd = "n i'q;$(touch x)";
  h.script()
      .expect_shown(151)
      .set_text(151, 1326, odd)
      .set_text(151, 1407, "c \"d`touch y`")
      .set_text(151, 1674, "t $(touch x).txt")
      .check(151, 1736, true)
      .press(151, 1);
  make();
  ASSERT_FALSE(failed);
  const fs::path script = scratch / (odd + "_ZQseq.sh");
  ASSERT_TRUE(fs::exists(script));
  // The script is exactly one line, so checking the line's quoting checks the whole script.
  EXPECT_EQ(read(script), po::Sequential_Script_Line(items, false) + "\n");

  const std::string log = (scratch / "fake.log").string();
  const std::string path = fs::canonical(Fakes).string() + ":" + std::getenv("PATH");
  // env sets the variables for this one child and leaves the test's own environment alone. Naming
  // /bin/sh means that the script needs no execute permission. The empty QV_FAKE_PRF leaves the
  // fake without a profile to write.
  const auto r = qv::os::run({"/usr/bin/env", "PATH=" + path, "QV_FAKE_LOG=" + log, "QV_FAKE_PRF=", "/bin/sh",
                              script.string()},
                             qv::os::Run_Wait);
  ASSERT_EQ(r.outcome, qv::os::Run_Outcome::Exited);
  EXPECT_EQ(r.exit_status, 0);
  Argv got;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("arg=", 0) == 0) got.push_back(line.substr(4));
  // Equality shows that quoting kept every item whole: one split at a blank would give extra
  // entries, and "     1" would lose its padding.
  EXPECT_EQ(got, want(items));
  EXPECT_FALSE(fs::exists(scratch / "x"));
  EXPECT_FALSE(fs::exists(scratch / "y"));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Batch, ScriptLinesAndAScriptThatCannotBeWritten) {
  // Inside single quotes a quote cannot be escaped, so the text is closed, an escaped quote is
  // added and the text is opened again: 'a' then \' then 'b'.
  EXPECT_EQ(po::Shell_Quoted("a'b"), want("'a'\\''b'"));
  const Argv items{"seq", "C:\\data\\ni", "ni_", "     1", "     2", "Y", "N", "N", "N", "N"};
  EXPECT_EQ(po::Sequential_Script_Line(items, true), want("zq2k seq C:\\data\\ni ni_      1      2 Y N N N N"));

  ps::Plotter_Configuration.OS_Code = "WIND";
  h.script().expect_shown(151).set_text(151, 1326, "win").check(151, 1736, true).press(151, 1);
  make();
  // The empty second name still takes its place between two separators, so seven blanks stand
  // before the 1: two separators and five of padding.
  EXPECT_EQ(read(scratch / "win_ZQseq.bat"), "zq2k seq win       1      2 Y N N N N\n");
  // The code is global; left at WIND, the next call would name a .bat file in its box.
  ps::Plotter_Configuration.OS_Code = "LINU";

  // No such directory: the error box, and the run goes on.
  h.script()
      .expect_shown(151)
      .set_text(151, 1326, "no/such/dir/ni")
      .check(151, 1736, true)
      .press(151, 1)
      .expect_box("Error Message", "ERROR: the script no/such/dir/ni_ZQseq.sh could not be written")
      .answer_box(1);
  make();
  // A script that cannot be written is only reported; the batch command itself stays valid.
  EXPECT_EQ(failed, want(false));
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
