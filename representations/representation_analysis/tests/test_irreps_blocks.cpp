// Irreps blocks of the input file: the reference block of P 1 21/c 1 at Y
// (tests/data/p21c_y_block.cfl, from gen_irreps_blocks.py) read into the run
// state exactly and echoed, the other forms of blocks, and every fault of a
// block named by its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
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

TEST(IrrepsBlocks, ReferenceBlockIsReadExactlyAndEchoed) {
  const std::string text = data_file("p21c_y_block.cfl");
  Memory_Run run;
  ASSERT_TRUE(run.read(text, "p21c_y_block.cfl")) << run.console();
  const Irreps_Run_State& st = *run.st;
  EXPECT_TRUE(st.irreps_given);
  ASSERT_EQ(st.n_ops, 4);
  ASSERT_EQ(st.n_irreps, 1);
  EXPECT_EQ(st.irrep_dim(1), 2);
  // The values of the file, element by element: the modulus line after its
  // colon, then the phase line.
  const std::vector<std::string> lines = lines_of(text);
  int op = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (!lines[l].starts_with("SG_SYMM:")) continue;
    ++op;
    std::istringstream m(lines[l + 1].substr(lines[l + 1].find(':') + 1)), p(lines[l + 2].substr(lines[l + 2].find(':') + 1));
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 2; ++c) {
        std::string a, b;
        m >> a;
        p >> b;
        EXPECT_EQ(st.irrep_mod(r, c, 1, op), std::stof(a)) << op << r << c;
        EXPECT_EQ(st.irrep_phase(r, c, 1, op), std::stof(b)) << op << r << c;
      }
  }
  EXPECT_EQ(op, 4);
  EXPECT_EQ(st.op_trans(2), (math3d::Vector3<float>{0, 0.5f, 0.5f}));
  EXPECT_EQ(st.op_name(3), "SYMM_K(  )");
  EXPECT_EQ(testing::multiplication_rule_fault(st), "");
  EXPECT_EQ(testing::orthogonality_fault(st), "");
  // The echo: every line of the block once, in order, the phase lines too.
  std::string echo;
  for (std::size_t l = 3; l < 16; ++l) echo += lines[l] + "\n";
  const std::string listing = run.listing();
  EXPECT_NE(listing.find("    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS\n"), std::string::npos);
  EXPECT_NE(listing.find(" => The conventional k-vector is: (  0.00000  0.50000  0.00000 )  with label:  Y\n\n" + echo),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" => The representations of Gk are read from the input file \n"), std::string::npos);
}

// A block of the full group with real matrices, given before SPGR and in
// lower case: read when met, used at KVEC, not echoed (the echo looks for
// the header as written).
TEST(IrrepsBlocks, LowerCaseBlockBeforeSpgrIsReadButNotEchoed) {
  const std::string text =
      "full_group_ir   2   2  1  1\n"
      "SG_SYMM: x,y,z\n"
      "IRREPR#1 G1:    1\n"
      "IRREPR#2 G2:    1\n"
      "SG_SYMM: -x,-y,-z\n"
      "IRREPR#1 G1:    1\n"
      "IRREPR#2 G2:   -1\n"
      "SPGR  P -1\n"
      "KVEC  0 0 0  GM\n";
  Memory_Run run;
  ASSERT_TRUE(run.read(text)) << run.console();
  const Irreps_Run_State& st = *run.st;
  EXPECT_TRUE(st.full_group_irreps);
  EXPECT_EQ(st.n_ops, 2);
  EXPECT_EQ(st.irrep_mod(1, 1, 2, 2), -1.0f);
  const std::string listing = run.listing();
  EXPECT_NE(listing.find("    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS\n"), std::string::npos);
  EXPECT_EQ(listing.find("IRREPR#2 G2:   -1"), std::string::npos);
  EXPECT_NE(listing.find(" => Number of full physically irreducible representations of G:    2\n"), std::string::npos);
}

// The operator text runs to the end of the line: x-y+1/3,-y+2/3,-z+1/6 has
// 21 characters, one more than columns 10 to 29 hold.
TEST(IrrepsBlocks, OperatorTextRunsToTheEndOfTheLine) {
  const std::string text =
      "LITTLE_GROUP   2   2  1  1\n"
      "SG_SYMM: x,y,z\n"
      "IRREPR#1:  1\n"
      "IRREPR#2:  1\n"
      "SG_SYMM: x-y+1/3,-y+2/3,-z+1/6\n"
      "IRREPR#1:  1\n"
      "IRREPR#2: -1\n";
  Memory_Run run;
  ASSERT_TRUE(run.read(text)) << run.console();
  const auto t = run.st->op_trans(2);
  EXPECT_FLOAT_EQ(t[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(t[1], 2.0f / 3);
  EXPECT_FLOAT_EQ(t[2], 1.0f / 6);
}

TEST(IrrepsBlocks, FaultsNameTheFileTheLineAndTheKeyword) {
  const std::string op1 = "SG_SYMM: x,y,z\nIRREPR#1:  1\n";
  const struct {
    std::string text, want;
  } cases[] = {
      {"LITTLE_GROUP four 1 1\n", "line 1, keyword LITTLE_GROUP: the numbers of operators and irreps do not read"},
      {"LITTLE_GROUP 49 1 1\n", "line 1, keyword LITTLE_GROUP: the number of operators, 49, is not in 1..48"},
      {"LITTLE_GROUP 0 1 1\n", "the number of operators, 0, is not in 1..48"},
      {"LITTLE_GROUP 1 25 1\n", "the number of irreps, 25, is not in 0..24"},
      {"LITTLE_GROUP 1 2 1\n", "the header announces 2 irreps, but their dimensions do not read"},
      {"LITTLE_GROUP 1 1 49\n", "the dimension of irrep 1, 49, is not in 1..48"},
      {"LITTLE_GROUP 1 1 0\n", "the dimension of irrep 1, 0, is not in 1..48"},
      {"LITTLE_GROUP 2 1 1\n" + op1, "line 1, keyword LITTLE_GROUP: the file ends inside the block, where the line of operator 2"},
      {"LITTLE_GROUP 1 1 -1\n" + op1, "the file ends inside the block, where the phases of irrep 1 for operator 1"},
      {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,q\nIRREPR#1:  1\n", "line 2, keyword LITTLE_GROUP: operator 1 does not read from column 10"},
      {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z+1e30\nIRREPR#1:  1\n", "line 2"},
      {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1   1\n", "line 3, keyword LITTLE_GROUP: the matrix of irrep 1 for operator 1 needs 1 numbers after a colon"},
      {"LITTLE_GROUP 1 1 2\nSG_SYMM: x,y,z\nIRREPR#1:  1 0 0\n", "needs 4 numbers after a colon"},
      {"LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1:  NaN\n", "line 3"},
      {"LITTLE_GROUP 1 1 -1\nSG_SYMM: x,y,z\nIRREPR#1:  1\n          half\n", "line 4, keyword LITTLE_GROUP: the phases of irrep 1 for operator 1 need 1 numbers from column 10"},
  };
  Memory_Run run;
  for (const auto& c : cases) {
    EXPECT_FALSE(run.read(c.text, "blocks.smb")) << c.text;
    EXPECT_TRUE(run.error().starts_with(" => Input error: blocks.smb, line ")) << run.error();
    EXPECT_NE(run.error().find(c.want), std::string::npos) << run.error();
    EXPECT_NE(run.console().find(c.want), std::string::npos) << run.console();
  }
}

}  // namespace
}  // namespace qv::representation_analysis
