// The functions as listed and as written for the control file: the
// normalisation by the smallest part, the blocks of four atoms, the BASR
// and BASI lines, the Sk(j) expressions in their forms, the constants, the
// decomposition texts, and the tables past their old bounds.
#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/site_analysis.h"
#include "representations/representation_analysis/tests/site_checks.h"

namespace qv::representation_analysis {
namespace {

using Cf = std::complex<float>;
using testing::Memory_Run;

// A site of n atoms with its functions set by hand, the block file on a
// memory unit as well.
struct Hand_Site {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  Site_Work w;
  Hand_Site(int n, std::vector<std::vector<Cf>> functions) {
    runtime::Connect_Unit_To_Memory(Block_Unit);
    math::Set_Math_Tolerance(Basis_Tolerance);
    st.spg_symbol = "P 41";
    st.n_sub(1) = n;
    for (int j = 1; j <= n; ++j) {
      st.atom_label(j, 1) = "A_" + std::to_string(j);
      st.atom_pos(j, 1) = {0.1f * j, 0.2f, 0.3f};
      st.atom_symop(j, 1) = "x,y,z";
      st.atom_op_text(j, 1) = "(x,y,z)";
    }
    w.rows = 3 * n;
    w.n_basis = static_cast<int>(functions.size());
    w.basis_store.assign(static_cast<std::size_t>(w.rows) * std::max(1, w.n_basis), Cf(0, 0));
    for (int f = 1; f <= w.n_basis; ++f) {
      double im = 0;
      for (int i = 1; i <= w.rows; ++i) {
        const auto& v = functions[static_cast<std::size_t>(f - 1)];
        w.basis(i, f) = i <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i - 1)] : Cf(0, 0);
        im += std::abs(w.basis(i, f).imag());
      }
      w.imag_flag.push_back(im > 0.002);
    }
  }
  ~Hand_Site() {
    runtime::Close_Unit(Block_Unit);
    math::Reset_Math_Tolerance();
  }
  std::string block() const { return runtime::Memory_Unit_Output(Block_Unit); }
  // The line of the listing that starts with `start` (empty when none).
  std::string listing_line(const std::string& start) const {
    std::istringstream s(run.listing());
    for (std::string l; std::getline(s, l);)
      if (l.starts_with(start)) return l;
    return {};
  }
  std::string block_line(const std::string& start) const {
    std::istringstream s(block());
    for (std::string l; std::getline(s, l);)
      if (l.starts_with(start)) return l;
    return {};
  }
};

TEST(BasisBlock, NormalisationByTheSmallestPart) {
  const struct {
    std::vector<Cf> f;          // atoms 1 and 2, x components
    const char* listed;         // the real line
    std::vector<float> constants;
  } cases[] = {
      {{0.5f, 0, 0, 1.5f}, " BsV( 1, 1: 2):Re (    1    0    0) (    3    0    0) ", {}},
      {{0.866f, 0, 0, 0.5f}, " BsV( 1, 1: 2):Re ( 1.73 0.00 0.00) ( 1.00 0.00 0.00) ", {1.732f}},
      // No part above 0.01: divided by the largest.
      {{0.008f, 0, 0, 0.004f}, " BsV( 1, 1: 2):Re ( 1.00 0.00 0.00) ( 0.50 0.00 0.00) ", {0.5f}},
      // Imaginary parts count, and come after the real ones among the constants.
      {{Cf(0.5f, 0.25f), 0, 0, Cf(0, 0.3f)}, " BsV( 1, 1: 2):Re (    2    0    0) (    0    0    0) ", {1.2f}},
  };
  for (const auto& c : cases) {
    Hand_Site h(2, {c.f});
    Normalise_Basis_Function(h.w, 1);
    ASSERT_EQ(h.w.real_constants.size(), c.constants.size()) << c.listed;
    for (std::size_t k = 0; k < c.constants.size(); ++k) EXPECT_NEAR(h.w.real_constants[k], c.constants[k], 1e-3);
    Write_Basis_Functions(h.st, 1, h.w);
    EXPECT_EQ(h.listing_line(" BsV( 1"), c.listed);
  }
}

TEST(BasisBlock, FiveAtomsInTwoBlocksAndTheImaginaryLine) {
  Hand_Site h(5, {{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, Cf(0, 1), 0, 0}, {0, 1, 0}});
  h.w.imag_flag = {true, false};
  Write_Basis_Functions(h.st, 1, h.w);
  EXPECT_EQ(h.run.listing(),
            "              SYMM  x,y,z   x,y,z   x,y,z   x,y,z   \n"
            "              Atoms:      A_1               A_2               A_3               A_4             \n"
            " BsV( 1, 1: 4):Re (    1    0    0) (    1    0    0) (    1    0    0) (    1    0    0) \n"
            "               Im (    0    0    0) (    0    0    0) (    0    0    0) (    0    0    0) \n"
            " BsV( 2, 1: 4):Re (    0    1    0) (    0    0    0) (    0    0    0) (    0    0    0) \n"
            " \n"
            "              SYMM  x,y,z   \n"
            "              Atoms:      A_5             \n"
            " BsV( 1, 5: 5):Re (    0    0    0) \n"
            "               Im (    1    0    0) \n"
            " BsV( 2, 5: 5):Re (    0    0    0) \n"
            " \n");
}

TEST(BasisBlock, ControlFileLinesAndTheFormsOfSk) {
  const float r0 = 2.618034f, r1 = 1.902113f;
  const struct {
    std::vector<std::vector<Cf>> f;  // functions on one atom
    std::vector<float> constants;
    const char* sk;
    const char* basr;
    const char* basi;
  } cases[] = {
      {{{1, 0, 0}}, {}, "       Sk(1): (u,0,0)", "BASR   1  0  0", "BASI   0  0  0"},
      {{{Cf(0, 1), Cf(0, 1), Cf(0, 1)}}, {}, "       Sk(1): i.(u,u,u)", "BASR   0  0  0", "BASI   1  1  1"},
      {{{2, 0, 0}, {0, -1, 0}}, {}, "       Sk(1): (2u,-v,0)", "BASR   2  0  0   0 -1  0", "BASI   0  0  0   0  0  0"},
      // A whole number of two digits keeps its digits; a value that fills
      // its field gets a blank before it, so that the reader takes two.
      {{{12, 0, -10}}, {}, "       Sk(1): (12u,0,-10u)", "BASR  12  0 -10", "BASI   0  0  0"},
      {{{0.5f, 0, -11.8328f}}, {}, "       Sk(1): (u,0,-u)", "BASR   0.5000  0.0000 -11.8328", "BASI   0  0  0"},
      {{{1.732f, 1, 0}}, {1.732f}, "       Sk(1): (r0.u,u,0)", "BASR   1.7320  1.0000  0.0000", "BASI   0  0  0"},
      {{{1.732f, 0, 0}, {0, -1.732f, 0}}, {1.732f}, "       Sk(1): r0.(u,-v,0)",
       "BASR   1.7320  0.0000  0.0000   0.0000 -1.7320  0.0000", "BASI   0  0  0   0  0  0"},
      {{{Cf(r0, r1), 0, 0}, {0, Cf(r0, r1), 0}}, {r0, r1},
       "       Sk(1): (r0+i.r1).(u,v,0) = (u,v,0) . exp{ 2.pi.i. 0.1000000}",
       "BASR   2.6180  0.0000  0.0000   0.0000  2.6180  0.0000", "BASI   1.9021  0.0000  0.0000   0.0000  1.9021  0.0000"},
      {{{Cf(r0, -r1), 0, 0}, {0, Cf(r0, -r1), 0}}, {r0, r1},
       "       Sk(1): (r0-i.r1).(u,v,0) = (u,v,0) . exp{-2.pi.i. 0.1000000}",
       "BASR   2.6180  0.0000  0.0000   0.0000  2.6180  0.0000", "BASI  -1.9021  0.0000  0.0000   0.0000 -1.9021  0.0000"},
      // Only some terms carry the constant: nothing is taken out.
      {{{1.732f, 0, 0}, {1, 1.732f, 0}}, {1.732f}, "       Sk(1): (r0.u+v,r0.v,0)",
       "BASR   1.7320  0.0000  0.0000   1.0000  1.7320  0.0000", "BASI   0  0  0   0  0  0"},
      // A null part: the line ends at the colon.
      {{{0, 0, 0}}, {}, "       Sk(1):", "BASR   0  0  0", "BASI   0  0  0"},
  };
  for (const auto& c : cases) {
    Hand_Site h(1, c.f);
    h.w.real_constants = c.constants;
    Write_Basis_Block(h.st, 1, h.w);
    EXPECT_EQ(h.listing_line("       Sk("), c.sk);
    EXPECT_EQ(h.block_line("BASR"), c.basr) << c.sk;
    EXPECT_EQ(h.block_line("BASI"), c.basi) << c.sk;
  }
}

TEST(BasisBlock, TheBlockOfLines) {
  Hand_Site h(2, {{1, 0, 0, -1, 0, 0}, {0, 1, 0, 0, -1, 0}});
  Write_Basis_Block(h.st, 1, h.w);
  const std::string symm = "SYMM x,y,z" + std::string(55, ' ') + "\n";
  EXPECT_EQ(h.block(),
            "\n ----- Block-of-lines for PCR start just below this line\n"
            "P -1                           <--Space group symbol for hkl generation\n"
            "! Nsym   Cen  Laue Ireps N_Bas \n"
            "     2     1     1    -1     2\n"
            "! Real(0)-Imaginary(1) indicator for Ci\n"
            "  0  0\n" +
                symm + "BASR   1  0  0   0  1  0\nBASI   0  0  0   0  0  0\n" + symm +
                "BASR  -1  0  0   0 -1  0\nBASI   0  0  0   0  0  0\n"
                " ----- End-of-block of lines for PCR \n");
  // Twelve indicators take one line (the refinement's reader reads one),
  // thirteen two; none an empty line.
  Hand_Site twelve(4, std::vector<std::vector<Cf>>(12, std::vector<Cf>{1}));
  Write_Basis_Block(twelve.st, 1, twelve.w);
  EXPECT_NE(twelve.block().find("Ci\n  0  0  0  0  0  0  0  0  0  0  0  0\nSYMM"), std::string::npos);
  Hand_Site thirteen(5, std::vector<std::vector<Cf>>(13, std::vector<Cf>{1}));
  Write_Basis_Block(thirteen.st, 1, thirteen.w);
  EXPECT_NE(thirteen.block().find("Ci\n  0  0  0  0  0  0  0  0  0  0  0  0\n  0\nSYMM"), std::string::npos);
  Hand_Site none(1, {});
  Write_Basis_Block(none.st, 1, none.w);
  EXPECT_NE(none.block().find("Ci\n\nSYMM"), std::string::npos);
}

TEST(BasisBlock, ElevenConstantsOnTwoLines) {
  Hand_Site h(1, {{1.5f, 0, 0}});
  for (int k = 1; k <= 11; ++k) h.w.real_constants.push_back(0.25f + k);
  Write_Basis_Block(h.st, 1, h.w);
  std::string first(10, ' ');
  const char* names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
  for (int k = 0; k < 10; ++k) first += std::string("    ") + names[k] + " = " + runtime::Format_Text("(f10.6)", {1.25f + k});
  EXPECT_NE(h.run.listing().find("        Values of real constants r0,r1,...\n" + first + "\n    p0 =  11.250000\n"),
            std::string::npos);
}

// More functions than letters, more constants than names, and BASR lines of
// any length: nothing is cut.
TEST(BasisBlock, TablesPastTheirOldBounds) {
  std::vector<std::vector<Cf>> f;
  for (int n = 1; n <= 40; ++n) f.push_back({1.0f + 0.01f * n});
  Hand_Site h(14, f);
  for (int k = 1; k <= 50; ++k) h.w.real_constants.push_back(5.5f + k);
  for (int n = 1; n <= 40; ++n) h.w.real_constants.push_back(1.0f + 0.01f * n);
  Write_Basis_Block(h.st, 1, h.w);
  EXPECT_NE(h.run.listing().find(" => Warning! the expressions name the first 36 basis functions only: functions 37 to 40"),
            std::string::npos);
  const std::string basr = h.block_line("BASR");
  EXPECT_GT(basr.size(), 256u);
  std::istringstream s(basr.substr(4));
  int values = 0;
  for (float x; s >> x;) ++values;
  EXPECT_EQ(values, 120);
  const std::string sk = h.listing_line("       Sk(1):");
  EXPECT_NE(sk.find("(1.0100.u+1.0200.v+"), std::string::npos) << sk;
  EXPECT_NE(sk.find("+1.3600.T,0,0)"), std::string::npos) << sk;  // the 36th letter ends it
  // Fifty named constants in five lines.
  EXPECT_NE(h.run.listing().find("    t9 =  55.500000\n"), std::string::npos);
}

TEST(BasisBlock, DecompositionTexts) {
  const struct {
    std::vector<int> n;
    const char* text;
  } cases[] = {
      {{1, 0, 2}, "   1 Irep_k( 1) + 2 Irep_k( 3)"},
      {{0, 0}, ""},
      // Counts that do not fit two columns take the columns they need.
      {{100, -3}, "  100 Irep_k( 1) +-3 Irep_k( 2)"},
      {{-12}, "  -12 Irep_k( 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decomposition_Text(c.n.data(), static_cast<int>(c.n.size())), c.text);
  EXPECT_EQ(Round_Count(2.5), 3);
  EXPECT_EQ(Round_Count(-2.5), -3);
  EXPECT_EQ(Round_Count(1e300), 2147483647);
  EXPECT_EQ(Round_Count(std::nan("")), 0);
}

TEST(BasisBlock, ExchangeMultipletsAndTheirAbsence) {
  for (const int polar : {0, 1}) {
    testing::Analysed_Site a(std::string("SPGR  P -1\nKVEC  0 0 0  GM\n") + (polar ? "" : "BASIR AXIAL\n") +
                             "ATOM  A  A  0.1 0.2 0.3\n");
    ASSERT_TRUE(a.ok);
    const std::string l = a.run.listing();
    EXPECT_EQ(l.find("Exchange multiplets") == std::string::npos, polar == 1);
    EXPECT_EQ(l.find("No mixing"), std::string::npos);
    if (!polar) {
      EXPECT_NE(l.find("\n    Representation Irep_k( 2) x Axial:   3 Irep_k( 2)\n"), std::string::npos);
      // Without irreps every count is zero: no text, and no mixing.
      a.run.clear_units();
      a.st().n_irreps = 0;
      Decompose_Gamma(a.st(), *a.w);
      EXPECT_NE(a.run.listing().find("\n -> GAMMA(Magnetic):\n"), std::string::npos);
      EXPECT_NE(a.run.listing().find("\n    No mixing of representations allowed for isotropic exchange   \n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qv::representation_analysis
