// The command line of zq2k sorted into a command, the job code taken from
// the first argument, and the log names refused because they are job files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "refinement/console/console_arguments.h"

using namespace qv;
using console::Command_Kind;

// Only the kind is compared here; the texts a command carries are tested below. The table pins
// that the series words match in either case and with letters after them ("SEQuential"), while the
// shorter "se" is an ordinary job code.
TEST(ConsoleArguments, CommandKinds) {
  struct Case {
    std::vector<std::string> args;
    Command_Kind kind;
  };
  // Usage covers a first word that names no job once quotes, blanks, directory and ending are
  // gone, a blank second or third word, and a fourth word.
  const Case cases[] = {
      {{}, Command_Kind::Prompt},
      {{"rutile"}, Command_Kind::Job},
      {{"rutile", "rutile.dat"}, Command_Kind::Job},
      {{"rutile", "rutile.dat", "LPROMPT"}, Command_Kind::Job},
      {{"seq", "a", "b"}, Command_Kind::Series},
      {{"SEQuential"}, Command_Kind::Series},
      {{"Cyc"}, Command_Kind::Series},
      {{"se"}, Command_Kind::Job},
      {{"rutile", "a", "b", "c"}, Command_Kind::Usage},
      {{""}, Command_Kind::Usage},
      {{"\"  \""}, Command_Kind::Usage},
      {{".pcr"}, Command_Kind::Usage},
      {{"dir/.PCR"}, Command_Kind::Usage},
      {{"dir/"}, Command_Kind::Usage},
      {{"rutile", " "}, Command_Kind::Usage},
      {{"rutile", "rutile.dat", " "}, Command_Kind::Usage},
  };
  // The empty argument list needs its own text because it has no args[0] to print.
  for (const Case& c : cases) {
    EXPECT_EQ(console::Parse_Command_Line(c.args).kind, c.kind) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(ConsoleArguments, SeriesItemsJoinedByOneBlankAndLogOnlyForOtherWords) {
  // The command word is left out, blanks around an item are trimmed and an empty item is dropped,
  // so five arguments after "seq" give four items.
  const auto s = console::Parse_Command_Line({"seq", " rutile", "scan ", "", "1", "3"});
  EXPECT_EQ(s.series, "rutile scan 1 3");
  EXPECT_FALSE(console::Parse_Command_Line({"rutile", "d", "lPrompt"}).log.has_value());
  // value_or turns a missing log into a failed comparison.
  EXPECT_EQ(console::Parse_Command_Line({"rutile", "d", "run.log"}).log.value_or(""), "run.log");
}

TEST(ConsoleArguments, JobCodeCutsOnlyTheFourControlFileSpellings) {
  // ".pCR" stays part of the code. Quotes and trailing blanks go before the ending is cut, and the
  // dot in "a.b/c" belongs to the directory.
  const std::pair<const char*, const char*> cases[] = {
      {"rutile", "rutile"},       {"rutile.pcr", "rutile"},   {"rutile.PCR", "rutile"},
      {"rutile.Pcr", "rutile"},   {"rutile.PCr", "rutile"},   {"rutile.pCR", "rutile.pCR"},
      {"\"my job.pcr\"", "my job"}, {"/a/b/c.pcr  ", "/a/b/c"}, {"a.b/c", "a.b/c"},
  };
  for (const auto& [arg, code] : cases) EXPECT_EQ(console::Job_Code_Path(arg), code) << arg;
}

TEST(ConsoleArguments, LogNamesThatAreJobFilesAreRefused) {
  const std::string here = std::filesystem::current_path().string();
  const std::optional<std::string> data = std::string("scan");
  for (const char* log : {"rutile.pcr", "rutile.out", "./rutile.sum", "rutile.prf", "scan.dat"}) {
    EXPECT_TRUE(console::Refused_Log_Name(log, "rutile.pcr", data).has_value()) << log;
  }
  // The same file must be recognised through its absolute path as well.
  EXPECT_TRUE(console::Refused_Log_Name(here + "/rutile.out", "rutile", data).has_value());
  EXPECT_TRUE(console::Refused_Log_Name("sub/rutile.out", "sub/rutile", data).has_value());
  // A data name without a directory is taken as lying beside the control file.
  EXPECT_TRUE(console::Refused_Log_Name("sub/x.xy", "sub/rutile", std::string("x.xy")).has_value());
  // Sharing the job's name is no reason to refuse: the ending or the directory differs here.
  for (const char* log : {"run.log", "rutile.log", "rutile.pcr.log", "sub/rutile.pcr"}) {
    EXPECT_FALSE(console::Refused_Log_Name(log, "rutile", data).has_value()) << log;
  }
}
