/*
 * Starts small real programs through os::run and checks the Run_Result that comes back: how the
 * program ended, its exit status, and the reason when it did not start. What a program received or
 * printed is checked through files it writes under QV_TEST_OUTPUT_DIR, read back with read_lines.
 * Those tests clear their files or folder first, so results of an earlier run cannot satisfy them.
 * Several checks depend on elapsed time, with margins for a busy machine.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace qv;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file. Blank lines are
// kept as empty strings, which lets an empty argument be compared.
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

// True while /proc still lists the process, zombie or not.
bool process_listed(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid)); }

}  // namespace

TEST(Runner, ArgumentsReachTheProgramLiterally) {
  const std::string dir = QV_TEST_OUTPUT_DIR;
  const std::string out = dir + "/argv_echo.txt";
  fs::remove(out);
  // The absence of this file is asserted at the end, so a leftover would fail the test. A touch
  // run by a shell would create it in the current directory, hence the relative name as well.
  fs::remove(dir + "/pwned");
  fs::remove("pwned");
  // A shell would alter or act on these: "*" would expand, "x y" would split and "" would vanish.
  // The echo program writes one argument to a line, so the ten entries must come back as the same
  // ten lines.
  const std::vector<std::string> args = {"a;b", "$(touch pwned)", "`id`", "x y", "*", "it's",
                                         "a|b&c", "\"q\"", "", "$HOME"};
  std::vector<std::string> argv = {QV_ARGV_ECHO, out};
  argv.insert(argv.end(), args.begin(), args.end());

  const os::Run_Result r = os::run(argv, os::Run_Wait);
  ASSERT_EQ(r.outcome, os::Run_Outcome::Exited) << r.reason;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_lines(out), args);
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(Runner, WaitedExitStatusesAndPolling) {
  // The names without a slash have to be found through PATH. A status of 1 still counts as Exited,
  // because the outcome tells how the program ended and not whether it succeeded.
  const struct { std::vector<std::string> argv; int status; } cases[] = {
      {{"/bin/true"}, 0}, {{"/bin/false"}, 1}, {{"true"}, 0}, {{"false"}, 1},
  };
  for (const auto& c : cases) {
    const os::Run_Result r = os::run(c.argv, os::Run_Wait | os::Run_Hidden);
    ASSERT_EQ(r.outcome, os::Run_Outcome::Exited) << c.argv[0] << " " << r.reason;
    EXPECT_EQ(r.exit_status, c.status) << c.argv[0];
  }
  // A waited program that runs a while gets the wait callback every 100 ms or so.
  int ticks = 0;
  // At one call per 100 ms, 0.35 seconds gives about three; the bounds of 2 and 6 leave room for
  // scheduling.
  const os::Run_Result r = os::run({"/bin/sleep", "0.35"}, os::Run_Wait, [&] { ++ticks; });
  EXPECT_EQ(r.outcome, os::Run_Outcome::Exited);
  EXPECT_GE(ticks, 2);
  EXPECT_LE(ticks, 6);
}

TEST(Runner, UnwaitedStartReturnsAtOnceAndLeavesNoZombie) {
  const auto t0 = std::chrono::steady_clock::now();
  const os::Run_Result r = os::run({"/bin/sleep", "0.2"}, 0);
  const auto dt = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(r.outcome, os::Run_Outcome::Started) << r.reason;
  // The child sleeps for 200 ms, so a start that waited for it could not return within 150.
  EXPECT_LT(dt, std::chrono::milliseconds(150));
  ASSERT_GT(r.pid, 0);
  // Polls for up to 100 times 50 ms, five seconds in all. A zombie stays listed in /proc until it
  // is reaped, so the entry going away shows that the child was collected.
  for (int i = 0; i < 100 && process_listed(r.pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(process_listed(r.pid)) << "child " << r.pid << " left as a zombie";
}

TEST(Runner, BadCommandsAreNotStarted) {
  // The lengths 3 and 11 keep the null characters inside the strings. Cut at the null, the second
  // would be plain /bin/true and would start.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"/no/such/program"},
      {"no-such-program-on-path-7f3a"},
      {"/bin/echo", std::string("a\0b", 3)},
      {std::string("/bin/true\0x", 11)},
      {"/etc/passwd"},  // exists, not executable
  };
  for (const auto& argv : cases) {
    const os::Run_Result r = os::run(argv, os::Run_Wait);
    // The first case has no argv[0] to print.
    EXPECT_EQ(r.outcome, os::Run_Outcome::Not_Started) << (argv.empty() ? "(empty)" : argv[0]);
    EXPECT_FALSE(r.reason.empty());
  }
}

TEST(Runner, WorkingDirectoryAndTimeOut) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "runner_dir";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The program starts in the directory given: a relative output name lands there.
  os::Run_Options o;
  o.flags = os::Run_Wait | os::Run_Shell_Prefix;  // 16 is accepted and changes nothing
  o.working_directory = dir.string();
  const os::Run_Result r = os::run({QV_ARGV_ECHO, "echo.txt", "here"}, o);
  ASSERT_EQ(r.outcome, os::Run_Outcome::Exited) << r.reason;
  EXPECT_EQ(read_lines((dir / "echo.txt").string()), std::vector<std::string>{"here"});
  EXPECT_FALSE(fs::exists("echo.txt"));
  o.working_directory = (dir / "missing").string();
  const os::Run_Result nd = os::run({QV_ARGV_ECHO, "echo.txt"}, o);
  EXPECT_EQ(nd.outcome, os::Run_Outcome::Not_Started);
  EXPECT_NE(nd.reason.find("no such directory"), std::string::npos) << nd.reason;
  // Flag 4: a waited program past its time-out is killed.
  os::Run_Options t;
  t.flags = os::Run_Wait | os::Run_Kill_On_Timeout;
  // The sleep would last 30 seconds, so returning in under 5 shows that the time-out ended it. The
  // kill shows up as Signalled, not Exited.
  t.timeout_seconds = 0.3;
  const auto t0 = std::chrono::steady_clock::now();
  const os::Run_Result k = os::run({"/bin/sleep", "30"}, t);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(k.outcome, os::Run_Outcome::Signalled);
  EXPECT_TRUE(k.timed_out);
  EXPECT_NE(k.reason.find("time-out"), std::string::npos) << k.reason;
  // Within its time-out it exits as usual.
  t.timeout_seconds = 10;
  const os::Run_Result ok = os::run({"/bin/true"}, t);
  EXPECT_EQ(ok.outcome, os::Run_Outcome::Exited);
  EXPECT_FALSE(ok.timed_out);
  EXPECT_EQ(os::find_program("true").empty(), false);
  EXPECT_EQ(os::find_program("no-such-program-on-path-7f3a"), "");
  EXPECT_EQ(os::find_program("/etc/passwd"), "") << "not executable";
}

TEST(Runner, OutputAndErrorToFiles) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "runner_output";
  fs::remove_all(dir);
  fs::create_directories(dir);
  os::Run_Options o;
  o.flags = os::Run_Wait;
  o.output_file = (dir / "out.txt").string();
  o.error_file = (dir / "err.txt").string();
  // An older file is emptied first.
  { std::ofstream(o.output_file) << "an older, longer text\n"; }
  os::Run_Result r = os::run({"/bin/echo", "a;b $(x)"}, o);
  ASSERT_EQ(r.outcome, os::Run_Outcome::Exited) << r.reason;
  // The old text was longer than the new line, so its tail would show here if the file were only
  // overwritten from the start.
  EXPECT_EQ(read_lines(o.output_file), std::vector<std::string>{"a;b $(x)"});
  EXPECT_TRUE(read_lines(o.error_file).empty());
  r = os::run({"/bin/ls", (dir / "no such file").string()}, o);
  ASSERT_EQ(r.outcome, os::Run_Outcome::Exited) << r.reason;
  EXPECT_NE(r.exit_status, 0);
  // The same output file is used again and ls prints nothing to it, so the echoed line must be
  // gone.
  EXPECT_TRUE(read_lines(o.output_file).empty());
  const auto err = read_lines(o.error_file);
  // This has to stop the test on failure, since err[0] is read next.
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].find("no such file"), std::string::npos) << err[0];
  // A file that cannot be made: nothing starts, and the reason names it.
  o.output_file = (dir / "missing" / "out.txt").string();
  r = os::run({"/bin/echo", "x"}, o);
  EXPECT_EQ(r.outcome, os::Run_Outcome::Not_Started);
  EXPECT_NE(r.reason.find(o.output_file + ": the output of /bin/echo cannot be written there"), std::string::npos)
      << r.reason;
}
