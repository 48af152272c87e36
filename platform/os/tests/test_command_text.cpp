/*
 * Runs split_command_text over a table of command lines: blanks and tabs part the words, double
 * quotes group, and backslashes, single quotes and shell signs stay plain bytes.
 */
#include "platform/os/command_text.h"

#include <gtest/gtest.h>

using namespace qv;

using V = std::vector<std::string>;

TEST(CommandText, SplitsAtBlanksAndKeepsEverythingElseLiteral) {
  // A quoted empty pair still counts as a word, unlike bare blanks.
  const struct { const char* in; V want; } cases[] = {
      {R"(prog out "x y" a;b $(touch pwned))", {"prog", "out", "x y", "a;b", "$(touch", "pwned)"}},
      {"  a   b\tc  ", {"a", "b", "c"}},
      {"", {}},
      {"   ", {}},
      {R"(vigol "C:\dir with blanks\job.pcr")", {"vigol", R"(C:\dir with blanks\job.pcr)"}},
      {R"(a"b c"d e)", {"ab cd", "e"}},
      {R"("" x)", {"", "x"}},
      {R"(x "open quote runs on)", {"x", "open quote runs on"}},
      {"`id` * | & > < 'it''s'", {"`id`", "*", "|", "&", ">", "<", "'it''s'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(os::split_command_text(c.in), c.want) << c.in;
}
