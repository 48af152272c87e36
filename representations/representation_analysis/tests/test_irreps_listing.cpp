// The listing of the irreps: the numeric cells, the Seitz symbols, the
// reduction of the translations with the phase correction of the matrices,
// the symbolic table with its constants, the characters and determinants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/rotation_tables.h"
#include "representations/representation_analysis/irreps_listing.h"
#include "representations/representation_analysis/little_group.h"
#include "representations/representation_analysis/seitz_symbols.h"
#include "representations/representation_analysis/symbolic_table.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;

struct Tolerance_0001 {
  Tolerance_0001() { math::Set_Math_Tolerance(0.001f); }
  ~Tolerance_0001() { math::Reset_Math_Tolerance(); }
};

TEST(IrrepsListing, NumericCells) {
  Tolerance_0001 tol;
  const struct {
    float re, im;
    const char* want;
  } cases[] = {
      {1, 0, " 1"}, {-1, 0, "-1"}, {0, 1, " i"}, {0, -1, "-i"}, {1, 1, " 1+i"}, {0.5f, 0.8660254f, " 0.5000+0.8660i"},
      {-0.5f, -0.8660254f, "-0.5000-0.8660i"}, {0.5f, 0, " 0.5000"}, {2, -3, " 2-3i"}, {-1, -1, "-1-i"},
      {0, 2, " 2i"},
      // An integral real part beside an imaginary part that is not integral
      // shows both as decimals, not the imaginary part rounded to i.
      {0, 0.7071068f, " 0.0000+0.7071i"}, {1, -0.5f, " 1.0000-0.5000i"},
  };
  for (const auto& c : cases) EXPECT_EQ(Numeric_Cell(c.re, c.im), c.want) << c.re << " " << c.im;
}

TEST(IrrepsListing, SeitzSymbols) {
  auto element = [](const math3d::Matrix3<int>& r) {
    runtime::Fixed_Text<30> e;
    symmetry::Write_Symm_Element_Symbol(r, e);
    return e.str();
  };
  using M = math3d::Matrix3<int>;
  const struct {
    M rot;
    const char* text;
    const char* want;
  } cases[] = {
      {M::identity(), "x,y,z", "{1| 0 0 0}"},
      {M::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}), "-x,-y,-z", "{-1| 0 0 0}"},
      {M::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}), "-x,-y,z+1/2", "{2_00z| 0 0 p}"},
      {M::from_rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), "z+3/4,x+1/4,y+7/8", "{3+_xxx| t s z}"},
      {M::from_rows({{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}), "-y+1/2,-x,z", "{m_x-xz| p 0 0}"},
      // 1/12 and 1/24 are none of the eleven fractions.
      {M::identity(), "x+1/12,y+1/24,z+5/12", "{1| 0 0 0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Make_Seitz_Symbol(c.text, element(c.rot)), c.want) << c.text;
}

// One operator {1 | -1/4, 0, 1} and one with a translation in [0, 1): the
// first is reduced to (3/4, 0, 0) with L = (1, 0, -1) and its phases
// corrected by k.L = kx - kz, the second left as it is.
TEST(IrrepsListing, TranslationsAreReducedAndMatricesCorrected) {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  Tolerance_0001 tol;
  st.kvec = {0.3f, 0, 0.1f};
  st.n_ops = 2;
  st.n_irreps = 1;
  st.irrep_dim(1) = 1;
  for (int op = 1; op <= 2; ++op) {
    st.op_rot(op) = math3d::Matrix3<int>::identity();
    st.op_name(op) = "SYMM_K(" + std::to_string(op) + ")";
    st.irrep_mod(1, 1, 1, op) = 1;
    st.irrep_phase(1, 1, 1, op) = 0.1f;
  }
  st.op_trans(1) = {-0.25f, 0, 1};
  st.op_trans(2) = {0.5f, 0, 0};
  Write_Irreps(st);
  EXPECT_EQ(st.op_trans(1), (math3d::Vector3<float>{0.75f, 0, 0}));
  EXPECT_FLOAT_EQ(st.op_k_phase(1), 0.3f - 0.1f);
  EXPECT_NEAR(st.irrep_phase(1, 1, 1, 1), 0.3f, 1e-6);  // single precision, as 10 + k.L is formed
  EXPECT_EQ(st.op_k_phase(2), 0.0f);
  EXPECT_FLOAT_EQ(st.irrep_phase(1, 1, 1, 2), 0.1f);
  EXPECT_EQ(st.op_text(1), "x+3/4,y,z");
  EXPECT_EQ(st.op_det(1), 1);
  EXPECT_NEAR(st.char_re(1, 1), -0.309017f, 1e-5);  // cos(0.6 pi)
  EXPECT_NEAR(st.char_im(1, 1), 0.951057f, 1e-5);
  EXPECT_NE(run.listing().find("    Phase factor for correcting input data:  0.2000\n"), std::string::npos);
}

// A state of n one-dimensional irreps of one operator each, the phases and
// moduli given, listed by Write_Irreps.
struct Phase_Table {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  Phase_Table(const std::vector<float>& phases, const std::vector<float>& moduli = {}, bool full = true) {
    math::Set_Math_Tolerance(0.001f);
    st.full_output = full;
    st.n_ops = static_cast<int>(phases.size());
    st.n_irreps = 1;
    st.irrep_dim(1) = 1;
    for (int op = 1; op <= st.n_ops; ++op) {
      st.op_rot(op) = math3d::Matrix3<int>::identity();
      st.irrep_mod(1, 1, 1, op) = moduli.empty() ? 1.0f : moduli[static_cast<std::size_t>(op - 1)];
      st.irrep_phase(1, 1, 1, op) = phases[static_cast<std::size_t>(op - 1)];
    }
    Write_Irreps(st);
  }
  ~Phase_Table() { math::Reset_Math_Tolerance(); }
  std::vector<std::string> symbols() const {
    std::vector<std::string> s;
    for (const auto& c : st.phase_const) s.push_back(c.symbol);
    return s;
  }
};

TEST(SymbolicTable, ConstantsAndTheirSymbols) {
  using S = std::vector<std::string>;
  const struct {
    std::vector<float> phases;
    S want;
  } cases[] = {
      {{0, 0.5f}, {}},                                  // real matrices only: no constant
      {{0.25f, 0.75f, 0.1f}, {" i", "-i", " c"}},       // i and -i use up a and b
      {{0.1f, 0.6f, 0.3f}, {" a", "-a", " c"}},         // half a turn more is -a
      {{0.75f, 0.25f}, {"-i", " i"}},
      {{0.1f, 0.1005f}, {" a"}},                        // within 0.001: one constant
      {{0.9995f, 0.0005f}, {" a", " b"}},               // the comparison does not wrap round the turn
  };
  for (const auto& c : cases) {
    Phase_Table t(c.phases);
    EXPECT_EQ(t.symbols(), c.want);
  }
  Phase_Table t({0.1f, 0.1005f});
  EXPECT_FLOAT_EQ(t.st.phase_const[0].phase, 0.1f);  // the first registered gives the value
}

TEST(SymbolicTable, CellsOfModuliTwoAndAHalfAndRealValues) {
  Phase_Table t({1.0f / 3, 1.0f / 3, 0.5f, 0}, {2, 0.5f, 1, 0.5f});
  // d = 1: cells of 24 positions, the value right-aligned in the first 12.
  const std::string row = " IRrep( 1):" + std::string(11, ' ') + "a" + std::string(12 + 2, ' ') + " 0.5: a" +
                          std::string(17 + 2 + 10, ' ') + "-1" + std::string(12 + 2, ' ') + " 0.500\n";
  EXPECT_NE(t.run.listing().find(row), std::string::npos) << t.run.listing();
}

TEST(SymbolicTable, MoreConstantsThanLetters) {
  // 45 distinct phases, none half a turn from another: constants 21 to 40
  // take the letters in upper case, the later ones show their phase.
  std::vector<float> phases;
  for (int i = 0; i < 45; ++i) phases.push_back(0.005f + 0.0105f * static_cast<float>(i));
  Phase_Table t(phases);
  ASSERT_EQ(t.st.phase_const.size(), 45u);
  EXPECT_EQ(t.st.phase_const[19].symbol, " w");
  EXPECT_EQ(t.st.phase_const[20].symbol, " A");
  EXPECT_EQ(t.st.phase_const[21].symbol, " B");
  EXPECT_EQ(t.st.phase_const[39].symbol, " W");
  EXPECT_EQ(t.st.phase_const[40].symbol, "");
  const std::string listing = t.run.listing();
  EXPECT_NE(listing.find("  Phase factor:  B = exp{2.pi.i. 0.22550}"), std::string::npos);
  EXPECT_NE(listing.find("  Phase factor: 0.425 = exp{2.pi.i. 0.42500}"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Phase factor: 0.467 = exp{2.pi.i. 0.46700}"), std::string::npos);
  EXPECT_NE(listing.find(std::string(12, ' ') + "0.425" + std::string(21, ' ')), std::string::npos);
}

TEST(SymbolicTable, ShortOutputKeepsTheTableWithItsNotes) {
  Phase_Table t({0.25f}, {}, false);
  const std::string listing = t.run.listing();
  EXPECT_EQ(listing.find(" => Symmetry elements of G_k and irreps:"), std::string::npos);
  EXPECT_NE(listing.find("    Symmetry elements are reduced to the standard form (positive translations < 1) \n"
                         "    The matrices of IRreps have been multiplied by the appropriate phase factor\n\n---"),
            std::string::npos);
  EXPECT_NE(listing.find("  Phase factor:  i = exp{2.pi.i. 0.25000} = ( 0.00000, 1.00000)     Exponent(fraction 2pi) = 1/4\n"),
            std::string::npos);
}

TEST(SymbolicTable, RowsOfFortyEightOperatorsAreWrittenWhole) {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  st.full_output = false;
  math::Set_Math_Tolerance(0.001f);
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0, 0}, "GM", "-P 4 2 3", false));
  run.clear_units();
  Write_Irreps(st);
  math::Reset_Math_Tolerance();
  const std::string listing = run.listing();
  const auto at = listing.find(" IRrep( 1):");
  ASSERT_NE(at, std::string::npos);
  const std::string row = listing.substr(at, listing.find('\n', at) - at);
  EXPECT_EQ(row.size(), 11u + 47 * 26 + 12);  // 48 operators of 26 positions, the last one's 1 in position 12
  EXPECT_EQ(std::string(row.substr(row.size() - 13)), "            1");
}

}  // namespace
}  // namespace qv::representation_analysis
