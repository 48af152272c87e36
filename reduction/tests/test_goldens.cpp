// Listings, reflection files and rejected reflections of four runs, and the
// console of a dialogue, character for character against checked files
// (tests/data/golden).
#include "reduction/tests/reduction_checks.h"

using namespace reduction_checks;

namespace {

std::string golden(const std::string& name) { return data_file("golden/" + name); }

}  // namespace

TEST(Goldens, FourRunsByteForByte) {
  const struct {
    const char* code;
    const char* data;
  } runs[] = {{"l0", "l0.hkl"}, {"l4", "l4.col"}, {"l8", "l8.bpb"}, {"twin", "twin.col"}};
  for (const auto& g : runs) {
    SCOPED_TRACE(g.code);
    const std::string code = g.code;
    const Program_Run r = run_program("golden_" + code,
                                      {{code + ".red", golden(code + ".red")}, {g.data, golden(g.data)}}, code);
    ASSERT_EQ(r.status, 0) << r.console;
    for (const char* ext : {".out", ".int", ".rej"}) EXPECT_EQ(r.file(code + ext), golden(code + ext + ".expected")) << ext;
  }
}

TEST(Goldens, DialogueConsole) {
  const Program_Run r =
      run_program("golden_dialogue", {{"l4.col", golden("l4.col")}}, "", "l4.col\ndia\nn\nn\n4\nP 4\nn\n\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.console, golden("dialogue.console.expected"));
}
