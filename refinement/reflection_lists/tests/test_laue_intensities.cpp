// The Laue intensity reader: two intensity files read at the first phase's
// call, comments and the 0 0 0 end, the d limit (equal kept, below dropped
// without trace), sigma 0 taken as 2, forbidden and kept-absent reflections,
// the wavelength window (its ends kept), the observation criterion at
// equality, the stored geometry, a phase above 8, the multiphase code, the
// statistics and weighting lines, a second phase that reads nothing, and the
// stops (an unreadable line naming file and line, no reflections, too many).
#include "refinement/reflection_lists/laue_intensities.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;
namespace rl = qv::reflection_lists;

namespace {

constexpr int Maxr = 200;

class LaueIntensities : public ::testing::Test {
 protected:
  std::string base;
  std::vector<std::string> files;
  void SetUp() override {
    base = ::testing::TempDir() + "qv_laue_" + std::to_string(::getpid());
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {1000, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 2;
    auto& P = tables::Pattern_Tables(1);
    P.Uni = 10;
    P.Npts = 0;
    P.Lambda_min = 0.8f;
    P.Lambda_max = 2.0f;
    for (int p = 1; p <= 2; ++p) {
      symmetry::Set_SpaceGroup("P 1 21/c 1", tables::Phase_Tables(p).Space_Group);
      tables::Phase_Pattern_Tables(p, 1).Irf = 4;
      tables::Phase_Pattern_Tables(p, 1).RMub = 3.0f;
    }
  }
  void TearDown() override {
    for (const auto& f : files) std::remove(f.c_str());
    tables::Laue_File_Names[1].clear();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // Intensity files of pattern 1, in order.
  void sets(const std::vector<std::string>& texts) {
    auto& names = tables::Laue_File_Names[1];
    names.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string path = base + "_set" + std::to_string(i + 1) + ".int";
      std::ofstream(path) << texts[i];
      files.push_back(path);
      names.emplace_back(path);
    }
    tables::Pattern_Tables(1).Laue_Sets = static_cast<int>(texts.size());
  }
  static std::string stop_of(int c = 1) {
    Capture cap;
    try {
      rl::Read_Laue_Intensities(1, c);
    } catch (const Program_Stopped&) {
      return cap.boxes.empty() ? "?" : cap.boxes.back();
    }
    return "";
  }
  static auto& R() { return dimensions::Refinement_Arrays; }
  static auto& T(int p = 1) { return tables::Integrated_Intensity_Tables(p, 1); }
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
};

// h k l F2 sigma aux1 d aux2 angle lambda aux3 aux4
const char* const Set1 =
    "Laue set 1\n"
    "! a comment\n"
    "  1 0 0  100.0  5.0   0.1  2.00  0.2  30.0  1.00  0.3  0.4\n"
    "  0 1 0   50.0  2.0   0.1  1.50  0.2  31.0  1.20  0.3  0.4\n"  // 0k0, k odd: absent in P 1 21/c 1
    "  1 1 0    6.0  0.0   0.1  1.00  0.2  32.0  0.80  0.3  0.4\n"  // sigma 0 -> 2; F2 = 3 sigma; lambda at the low end
    "  2 0 0    9.0  1.0   0.1  0.99  0.2  33.0  1.10  0.3  0.4\n"  // d below the limit 1.0: no trace
    "  1 1 1   40.0  4.0   0.1  1.20  0.2  34.0  2.50  0.3  0.4\n"  // lambda above the window
    "  0 0 0\n"
    "  3 0 0   40.0  4.0   0.1  1.20  0.2  34.0  1.50  0.3  0.4\n";  // after the end
const char* const Set2 =
    "Laue set 2\n"
    "# another comment\n"
    "  0 1 1   20.0  1.0   0.5  1.10  0.6  40.0  2.00  0.7  0.8\n";  // lambda at the high end

TEST_F(LaueIntensities, ReadsTheSetsWithTheirStatusAndGeometry) {
  sets({Set1, Set2});
  tables::Phase_Pattern_Tables(1, 1).dlim = 1.0f;
  Capture cap;
  rl::Read_Laue_Intensities(1, 1);
  const auto lines = cap.listing();
  ASSERT_EQ(T().Int_Refl_Count, 5);
  struct Want {
    int h, k, l, icod, set;
    float f2, sigma, d, lambda;
  };
  const Want want[] = {{1, 0, 0, 1, 1, 100.0f, 5.0f, 2.0f, 1.0f},   {0, 1, 0, 0, 1, 50.0f, 2.0f, 1.5f, 1.2f},
                       {1, 1, 0, 1, 1, 6.0f, 2.0f, 1.0f, 0.8f},     {1, 1, 1, 0, 1, 40.0f, 4.0f, 1.2f, 2.5f},
                       {0, 1, 1, 1, 2, 20.0f, 1.0f, 1.1f, 2.0f}};
  int j = Maxr;
  for (const Want& w : want) {
    SCOPED_TRACE(std::to_string(w.h) + std::to_string(w.k) + std::to_string(w.l));
    const auto code = reflections::Decode_Reflection_Code(R().IREFS(j, 1));
    EXPECT_EQ(code.h, w.h);
    EXPECT_EQ(code.k, w.k);
    EXPECT_EQ(code.l, w.l);
    EXPECT_EQ(code.phase, 1);
    EXPECT_EQ(code.nu, 1);
    EXPECT_EQ(R().ICOD(j, 1), w.icod);
    EXPECT_EQ(R().IWW(j, 1), w.set);
    EXPECT_FLOAT_EQ(R().FOBS(j, 1), w.f2);
    EXPECT_FLOAT_EQ(R().SIGM(j, 1), w.sigma);
    EXPECT_FLOAT_EQ(R().HALFL(j, 1), w.d);
    EXPECT_FLOAT_EQ(R().REFS(j, 4, 1), 0.5f / w.d);
    EXPECT_FLOAT_EQ(R().REFS(j, 5, 1), w.lambda);
    EXPECT_FLOAT_EQ(R().REFS(j, 3, 1), 4.0f * (w.d / w.lambda) * (w.d / w.lambda));
    EXPECT_EQ(R().IHKL(j, 1), 0);
    --j;
  }
  // The auxiliary columns and the angle of the last line.
  EXPECT_FLOAT_EQ(R().HALFG(Maxr - 4, 1), 0.5f);
  EXPECT_FLOAT_EQ(R().ALFI(Maxr - 4, 1), 0.6f);
  EXPECT_FLOAT_EQ(R().BETI(Maxr - 4, 1), 40.0f);
  EXPECT_FLOAT_EQ(R().SL_I(Maxr - 4, 1), 0.7f);
  EXPECT_FLOAT_EQ(R().DL_I(Maxr - 4, 1), 0.8f);
  // Observed (F2 >= 3 sigma, code not 0): 100, 6 (at equality) and 20.
  EXPECT_EQ(T().Nobserv, 3);
  EXPECT_EQ(T().Nobserv_Fund, 3);
  EXPECT_FLOAT_EQ(T().SumF2, 126.0f);
  EXPECT_FLOAT_EQ(T().SumF2w, 400.0f + 9.0f + 400.0f);
  EXPECT_NEAR(T().SumF, 10.0 + std::sqrt(6.0) + std::sqrt(20.0), 1e-4);
  EXPECT_NEAR(T().Mean_Variance, (25.0 + 4.0 + 1.0) / 3.0, 1e-5);
  EXPECT_EQ(T().Itypdata, 0);
  EXPECT_TRUE(has(lines, " => Reading Laue (or monochromatic) raw intensity data:"));
  EXPECT_TRUE(has(lines, " => Only reflections with d > dmin:  1.0000 Angstroms are considered"));
  EXPECT_TRUE(has(lines, " -> Reflection: (   0   1   0) with intensity:       50.00(        2.00)  of set  1 is "
                         "forbidden (excluded)"));
  EXPECT_TRUE(has(lines, " -> Reflection: (   1   1   1) with intensity:       40.00(        4.00)  of set  1 is "
                         "excluded"));
  EXPECT_TRUE(has(lines, "    because it is outside then considered wavelength range. Observed Lambda = 2.50000"));
  EXPECT_TRUE(has(lines, " -> Reflections included only when F2> 3.0* sF2"));
  EXPECT_TRUE(has(lines, " -> Nobserv (I>n*sigma):      3 -> Total Number of reflections:          5"));
  EXPECT_TRUE(has(lines, " -> SumF:        16.9 SumF2:       126.0 SumF2w:       809.0"));
  EXPECT_TRUE(has(lines, " => Conventional weight: w(H)=1.0/Variance(GobsH)"));
  // The second phase of the pattern reads no file and lists its empty block.
  Capture cap2;
  rl::Read_Laue_Intensities(1, 2);
  EXPECT_EQ(T(2).Int_Refl_Count, 0);
  EXPECT_TRUE(has(cap2.listing(), " -> Nobserv (I>n*sigma):      0 -> Total Number of reflections:          0"));
}

TEST_F(LaueIntensities, AbsentReflectionsOfMagneticPhasesPhaseCodesAndUnitWeights) {
  sets({"t\n  0 1 0 50.0 2.0 0 1.5 0 30 1.2 0 0 2.9\n  1 0 0 60.0 3.0 0 2.0 0 30 1.2 0 0 -1.2\n"});
  tables::Pattern_Tables(1).Laue_Multiphase = true;
  tables::Pattern_Tables(1).Iwg = 1;
  tables::Job_Controls.Nph = 9;
  for (int p = 3; p <= 9; ++p) tables::Phase_Pattern_Tables(p, 1).Irf = 0;
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  tables::Phase_Pattern_Tables(2, 1).Irf = 0;
  auto& ph = tables::Phase_Tables(9);
  symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
  tables::Phase_Pattern_Tables(9, 1).Irf = 4;
  tables::Phase_Pattern_Tables(9, 1).RMub = 0.0f;
  struct Case {
    int jbt, magmat, icod;
  };
  for (const Case& c : {Case{0, 1, -1}, Case{10, 0, 0}, Case{-10, 0, 1}, Case{4, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.jbt) + " " + std::to_string(c.magmat));
    ph.Jbt = c.jbt;
    tables::Phase_Symmetry_Tables(9).MagMat = c.magmat;
    Capture cap;
    rl::Read_Laue_Intensities(1, 9);
    EXPECT_EQ(R().ICOD(Maxr, 1), c.icod);
    EXPECT_LT(R().IREFS(Maxr, 1), 0);  // phases 9 to 16 are stored negative
    const auto code = reflections::Decode_Reflection_Code(R().IREFS(Maxr, 1));
    EXPECT_EQ(code.phase, 9);
    EXPECT_EQ(code.k, 1);
    EXPECT_EQ(R().Code_ph(Maxr, 1), 2);
    EXPECT_EQ(R().Code_ph(Maxr - 1, 1), -1);
    // Unit weights: SumF2w divided by the mean variance.
    const int nobs = c.icod != 0 ? 2 : 1;
    const float mv = c.icod != 0 ? (4.0f + 9.0f) / 2.0f : 9.0f;
    EXPECT_FLOAT_EQ(T(9).Mean_Variance, mv);
    EXPECT_NEAR(T(9).SumF2w, ((c.icod != 0 ? 625.0f : 0.0f) + 400.0f) / mv, 1e-3);
    EXPECT_EQ(T(9).Nobserv, nobs);
  }
}

TEST_F(LaueIntensities, Stops) {
  // A damaged line names the file and the line.
  sets({"t\n  1 0 0 100.0 5.0 0 2.0 0 30 1.0 0 0\n  1 1 0 10.x 1.0 0 2.0 0 30 1.0 0 0\n"});
  EXPECT_EQ(stop_of(), " => Laue intensity file " + files[0] + ", line 3: the line cannot be read as h k l and nine numbers");
  // A NaN, indices that do not fit, a zero d.
  for (const char* line : {"  1 0 0 nan 5.0 0 2.0 0 30 1.0 0 0\n", "  1 0 200 1.0 5.0 0 2.0 0 30 1.0 0 0\n",
                           "  1 0 0 1.0 5.0 0 0.0 0 30 1.0 0 0\n"}) {
    files.clear();
    sets({std::string("t\n") + line});
    EXPECT_NE(stop_of().find(", line 2: "), std::string::npos) << line;
  }
  // Nothing stored.
  sets({"t\n  0 0 0\n"});
  EXPECT_EQ(stop_of(), " Zero reflections!!");  // the box shows the text without trailing blanks
  // Too many: a generated phase before leaves room for one reflection.
  sets({"t\n  1 0 0 100.0 5.0 0 2.0 0 30 1.0 0 0\n  1 1 0 100.0 5.0 0 2.0 0 30 1.0 0 0\n"});
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  tables::Phase_Pattern_Tables(1, 1).Nref = Maxr - 1;
  EXPECT_EQ(stop_of(2), " Too many reflections");
  tables::Phase_Pattern_Tables(1, 1).Nref = Maxr - 2;
  EXPECT_EQ(stop_of(2), "");
  EXPECT_EQ(T(2).Int_Refl_Count, 2);
}

// An angle ν of ±90° (|cos ν| < 0.001) excludes its reflection with a line
// naming it; without the phase column every phase code is 1; a short line
// "0 0 0" ends the data, a damaged line whose indices read as zeros stops.
TEST_F(LaueIntensities, VanishingCosNuPhaseCodeOneAndTheEndLine) {
  sets({"t\n  1 0 0 100.0 5.0 0 2.0 0 90.0 1.0 0 0\n  2 0 0 80.0 4.0 0 1.5 0 89.9 1.1 0 0\n"
        "  0 0 2 70.0 4.0 0 1.5 0 -30 1.1 0 0\n0 0 0\n  1 1 0 10.0 1.0 0 2.0 0 30 1.0 0 0\n"});
  Capture cap;
  rl::Read_Laue_Intensities(1, 1);
  ASSERT_EQ(T().Int_Refl_Count, 3);
  EXPECT_EQ(R().ICOD(Maxr, 1), 0);
  EXPECT_EQ(R().ICOD(Maxr - 1, 1), 1);  // cos 89.9° = 1.7e-3: kept
  EXPECT_EQ(R().ICOD(Maxr - 2, 1), 1);
  for (int j = Maxr; j > Maxr - 3; --j) EXPECT_EQ(R().Code_ph(j, 1), 1);
  const auto lines = cap.listing();
  EXPECT_TRUE(has(lines, " -> Reflection: (   1   0   0) with intensity:      100.00(        5.00)  of set  1 is "
                         "excluded"));
  EXPECT_TRUE(has(lines, "    because its angle Nu is too close to 90 degrees (|cos(Nu)| < 0.001). Observed Nu =   90.000"));
  EXPECT_EQ(T().Nobserv, 2);
  files.clear();
  sets({"t\n  1 0 0 100.0 5.0 0 2.0 0 30 1.0 0 0\n  x 0 0 100.0 5.0 0 2.0 0 30 1.0 0 0\n"});
  EXPECT_NE(stop_of().find(", line 3: the line cannot be read"), std::string::npos);
}

}  // namespace
