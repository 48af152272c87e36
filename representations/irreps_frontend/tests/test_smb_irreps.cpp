// Irreps blocks from the first-principles database fixture: the full block
// of P 4/m m m at Gamma, the extended block of the star {X, Y}, no block where
// the database has none, the same block for a number and a symbol, integers
// or decimals as the matrices need; the database read once; and TolUvern
// reading each written input file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "representations/irreps_database/irreps_database.h"
#include "representations/irreps_frontend/smb_irreps.h"
#include "representations/representation_analysis/tests/site_checks.h"

namespace qv::irreps_frontend {
namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string golden(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

// A scratch suite directory holding the fixture as PIR_data.txt, one for
// each test (CTest runs them side by side, and one removes its file), named
// by the test's line so that the paths stay short enough for the messages.
std::string suite_dir() {
  const fs::path d =
      fs::current_path() / ("scratch_suite_" + std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
  fs::create_directories(d);
  fs::copy_file(std::string(QV_SOURCE_DIR) + "/representations/irreps_database/tests/data/PIR_fixture.txt",
                d / "PIR_data.txt", fs::copy_options::overwrite_existing);
  return d.string();
}

struct Block {
  std::vector<std::string> lines;
  bool success = false;
  std::string message;
};

Block block(const std::string& dir, const std::string& group, std::array<float, 3> k, bool extended = false) {
  bool loaded = false;  // each block from a fresh load: other tests load other files
  Block b;
  Write_Smb_Irreps(b.lines, dir, group, k, loaded, b.success, b.message, extended);
  return b;
}

void compare_golden(const std::vector<std::string>& got, const std::string& name) {
  const std::string path = golden(name);
  if (std::getenv("QV_WRITE_GOLDEN")) {
    std::ofstream out(path);
    for (const std::string& l : got) out << l << '\n';
  }
  EXPECT_EQ(got, lines_of(read_text(path))) << name;
}

TEST(SmbIrreps, BlocksFromTheFixtureEqualTheirGoldens) {
  const std::string dir = suite_dir();
  const Block full = block(dir, "P 4/m m m", {0, 0, 0});
  ASSERT_TRUE(full.success) << full.message;
  compare_golden(full.lines, "p4mmm_gamma_full_block.txt");
  EXPECT_EQ(full.lines[1], "FULL_GROUP_IR   16   6  1  1  1  1  2  2");
  const Block ext = block(dir, "P 4/m m m", {0.5f, 0, 0}, true);
  ASSERT_TRUE(ext.success) << ext.message;
  compare_golden(ext.lines, "p4mmm_x_extended_block.txt");
  EXPECT_EQ(ext.lines[1], "EXTENDED_LITTLE_GROUP   16   2  1  1");
  // decimals where the matrices need them
  const Block hex = block(dir, "191", {0, 0, 0});
  ASSERT_TRUE(hex.success) << hex.message;
  compare_golden(hex.lines, "p6mmm_gamma_full_block.txt");
}

TEST(SmbIrreps, NumberAndSymbolGiveTheSameBlockAndOthersGiveNone) {
  const std::string dir = suite_dir();
  const Block by_symbol = block(dir, "P 4/m m m", {0, 0, 0});
  const Block by_number = block(dir, "123", {0, 0, 0});
  ASSERT_TRUE(by_number.success);
  EXPECT_EQ(by_number.lines[0], "! Put the number of operators, irreps and dimensions of each irrep   123");
  EXPECT_EQ(std::vector<std::string>(by_number.lines.begin() + 1, by_number.lines.end()),
            std::vector<std::string>(by_symbol.lines.begin() + 1, by_symbol.lines.end()));
  struct Case {
    const char* group;
    std::array<float, 3> k;
  };
  for (const Case& c : {Case{"P 4/m m m", {0.1f, 0.2f, 0.3f}}, Case{"P 4/m 2/m 2/m", {0, 0, 0}},
                        Case{"-P 4 2", {0, 0, 0}}, Case{"   ", {0, 0, 0}}, Case{"231", {0, 0, 0}}}) {
    const Block b = block(dir, c.group, c.k);
    EXPECT_FALSE(b.success) << c.group;
    EXPECT_TRUE(b.lines.empty()) << c.group;
  }
}

TEST(SmbIrreps, TheDatabaseIsReadOncePerRun) {
  std::vector<std::string> lines;
  bool loaded = false, success = false;
  std::string message;
  const std::string dir = suite_dir();
  Write_Smb_Irreps(lines, dir, "P -1", {0, 0, 0}, loaded, success, message);
  ASSERT_TRUE(success) << message;
  EXPECT_TRUE(loaded);
  fs::remove(fs::path(dir) / "PIR_data.txt");
  lines.clear();
  Write_Smb_Irreps(lines, dir, "P -1", {0, 0, 0}, loaded, success, message);
  EXPECT_TRUE(success) << "read again: " << message;
  EXPECT_EQ(lines.size(), 2u + 2u * 3u);
  // without the file and the flag false: no block, a message naming the file
  loaded = false;
  lines.clear();
  Write_Smb_Irreps(lines, dir, "P -1", {0, 0, 0}, loaded, success, message);
  EXPECT_FALSE(success);
  EXPECT_FALSE(loaded);
  EXPECT_NE(message.find("PIR_data.txt"), std::string::npos) << message;
  EXPECT_TRUE(lines.empty());
}

TEST(SmbIrreps, RecordsWithOtherOperatorsGiveNoMixedBlock) {
  // the fixture with the second operator of the Eg record of P 4/m m m
  // moved to the end of its list
  std::string text = read_text(std::string(QV_SOURCE_DIR) + "/representations/irreps_database/tests/data/PIR_fixture.txt");
  const std::size_t rec = text.find("5519 123 \"P4/mmm\" \"Eg\"");
  ASSERT_NE(rec, std::string::npos);
  std::size_t a = rec;
  for (int i = 0; i < 4; ++i) a = text.find('\n', a) + 1;  // the second operator
  std::size_t b = a;
  for (int i = 0; i < 2; ++i) b = text.find('\n', b) + 1;
  const std::string op2 = text.substr(a, b - a);
  text.erase(a, b - a);
  const std::size_t next = text.find("5520 123");
  text.insert(next, op2);
  const fs::path d = fs::current_path() / "scratch_mixed";
  fs::create_directories(d);
  std::ofstream(d / "PIR_data.txt") << text;
  std::vector<std::string> lines;
  bool loaded = false, success = false;
  std::string message;
  Write_Smb_Irreps(lines, d.string(), "P 4/m m m", {0, 0, 0}, loaded, success, message);
  EXPECT_FALSE(success);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(message.find("operator 2 of record 5519 differs from that of record 5514"), std::string::npos) << message;
}

// TolUvern reads the written input files: the group, k, the block and an
// atom at a general position.
TEST(SmbIrreps, TolUvernReadsTheWrittenBlocks) {
  const std::string dir = suite_dir();
  struct Case {
    const char* kvec;
    std::array<float, 3> k;
    bool extended;
    int n_irreps;
  };
  for (const Case& c : {Case{"KVEC 0.0 0.0 0.0 GM", {0, 0, 0}, false, 6}, Case{"KVEC 0.5 0.0 0.0 X", {0.5f, 0, 0}, true, 2}}) {
    const Block b = block(dir, "P 4/m m m", c.k, c.extended);
    ASSERT_TRUE(b.success) << b.message;
    std::string smb = "TITLE fixture block\nSPGR  P 4/m m m\n";
    for (const std::string& l : b.lines) smb += l + "\n";
    smb += std::string(c.kvec) + "\nBASIR\nATOM Fe1 Fe 0.1 0.2 0.3\n";
    representation_analysis::testing::Analysed_Site a(smb);
    ASSERT_TRUE(a.ok) << c.kvec << "\n" << a.run.console() << a.run.error();
    EXPECT_TRUE(a.st().irreps_given);
    EXPECT_EQ(a.st().n_ops, 16);
    EXPECT_EQ(a.st().n_irreps, c.n_irreps);
    EXPECT_EQ(a.run.console().find("Warning"), std::string::npos) << a.run.console();
  }
}

// The basis functions TolUvern computes on the written full block equal the
// projection-operator reference on the same matrices.
TEST(SmbIrreps, BasisFunctionsOnTheFullBlockEqualTheProjectionReference) {
  using representation_analysis::testing::C;
  const Block b = block(suite_dir(), "P 4/m m m", {0, 0, 0});
  ASSERT_TRUE(b.success) << b.message;
  std::string smb = "TITLE fixture block\nSPGR  P 4/m m m\n";
  for (const std::string& l : b.lines) smb += l + "\n";
  smb += "KVEC 0.0 0.0 0.0 GM\nBASIR\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  std::vector<std::pair<int, std::vector<std::vector<C>>>> ref;
  for (const std::string& l : lines_of(read_text(golden("p4mmm_gamma_block_functions.txt")))) {
    std::istringstream s(l.substr(2));
    if (l.starts_with("I ")) ref.push_back({std::stoi(l.substr(2)), {}});
    if (l.starts_with("V ")) ref.back().second.push_back(representation_analysis::testing::complex_values(s));
  }
  ASSERT_EQ(ref.size(), 6u);
  representation_analysis::testing::Analysed_Site a(smb);
  ASSERT_TRUE(a.ok) << a.run.console();
  auto fault = [&](const std::vector<std::vector<C>>& r) -> std::string {
    const auto& w = *a.w;
    if (w.n_basis != static_cast<int>(r.size())) return std::to_string(w.n_basis) + " functions";
    for (int f = 1; f <= w.n_basis; ++f)
      for (int i = 1; i <= w.rows; ++i)
        if (std::abs(C(w.basis(i, f)) - r[f - 1][i - 1]) > 1e-4)
          return "function " + std::to_string(f) + ", component " + std::to_string(i);
    return {};
  };
  for (const auto& [t, r] : ref) {
    a.project(t);
    EXPECT_EQ(fault(r), "") << "irrep " << t;
  }
  // the comparison sees a component moved by 1e-3
  std::vector<std::vector<C>> moved = ref.back().second;
  moved[0][1] += 1e-3;
  EXPECT_NE(fault(moved), "");
  EXPECT_EQ(a.run.console().find("Warning"), std::string::npos);
  EXPECT_EQ(a.run.listing().find("Warning"), std::string::npos);
}

// The console generator: its prompts, the listing of the group's records and
// the block in smb_file.smb; without QUORVANE it stops with a message.
TEST(SmbIrreps, ConsoleGenerator) {
  const std::string dir = suite_dir();
  ::setenv("QUORVANE", dir.c_str(), 1);
  std::istringstream in("P -1\n0 0 0\nFI\n\n");
  std::ostringstream out;
  EXPECT_EQ(Make_Smb_Console(in, out, "scratch_smb_file.smb"), 0) << out.str();
  const std::string console = out.str();
  EXPECT_NE(console.find(" => Enter the space Group (HM-symbol or number):   SPACE GROUP SYMBOL: P-1\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find(" Irrep#    1: GM1      Dimension:  1 k-vector:   0.0000  0.0000  0.0000\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find(" => Extended Little Group (ELG) or Full Irreps (FI): "), std::string::npos);
  EXPECT_NE(console.find("  2  -x,-y,-z\n        P(R)-matrix:   1.00000\n  D(g={R|v})-matrix:   1.00000\n"),
            std::string::npos)
      << console;
  const std::vector<std::string> smb = lines_of(read_text("scratch_smb_file.smb"));
  ASSERT_EQ(smb.size(), 9u);
  EXPECT_EQ(smb[0], "  SPACE GROUP SYMBOL: P-1");
  EXPECT_EQ(smb[2], "FULL_GROUP_IR    2   2  1  1");
  EXPECT_EQ(smb[8], "IRREPR#2(GM2):   -1");
  ::unsetenv("QUORVANE");
  std::istringstream none("P -1\n");
  std::ostringstream msg;
  EXPECT_EQ(Make_Smb_Console(none, msg, "scratch_smb_file.smb"), 1);
  EXPECT_NE(msg.str().find("QUORVANE"), std::string::npos);
}

}  // namespace
}  // namespace qv::irreps_frontend
