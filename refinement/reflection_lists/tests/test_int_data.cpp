// The integrated-intensity reader: a file written by cctbx read back line for
// line, F data converted, flipping ratios with and without the orientation
// matrix, powder clusters with their LP factor, propagation vectors, the
// format completion, σ defaults and codes, two phases stacked down from
// MaxREFLX, the Becker-Coppens terms at 2θ = 120°, and the stops (each
// naming the file, the line and the field where one is to blame).
#include "refinement/reflection_lists/int_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/magnetic/tests/magnetic_fixtures.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;
namespace rl = qv::reflection_lists;

namespace {

constexpr int Maxr = 400;

class IntData : public ::testing::Test {
 protected:
  std::string base;
  void SetUp() override {
    base = ::testing::TempDir() + "qv_int_" + std::to_string(::getpid());
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {1000, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 2;
    tables::Pattern_Tables(1).Npts = 0;
    auto& names = tables::Run_File_Names;
    names.File_Code() = base + "_job";
    for (int p = 1; p <= 2; ++p) {
      auto& ph = tables::Phase_Tables(p);
      symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
      cell::Set_Cell_Params({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, tables::Phase_Cell[static_cast<std::size_t>(p)]);
      tables::Phase_Pattern_Tables(p, 1).Irf = 4;
      tables::Phase_Pattern_Tables(p, 1).Jtyp = 1;
      tables::Phase_Pattern_Tables(p, 1).RMub = 0.0f;
    }
  }
  void TearDown() override {
    for (const char* s : {"_job1.hkl", "_job2.hkl"}) std::remove((base + s).c_str());
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // The file of phase p: the job's file code, the phase number, ".hkl".
  std::string file(const std::string& text, int p = 1) {
    const std::string path = base + "_job" + std::to_string(p) + ".hkl";
    std::ofstream(path) << text;
    return path;
  }
  static std::string stop_of(Capture& cap, int p = 1) {
    try {
      rl::Read_Int_Data(1, p);
    } catch (const Program_Stopped&) {
      return cap.boxes.empty() ? "?" : cap.boxes.back();
    }
    return "";
  }
  static reflections::Reflection_Code code(int j) {
    return reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(j, 1));
  }
  static auto& R() { return dimensions::Refinement_Arrays; }
  static auto& T(int p = 1) { return tables::Integrated_Intensity_Tables(p, 1); }
};

TEST_F(IntData, ReadsTheLinesCctbxWrites) {
  std::ifstream src(std::string(QV_TEST_DATA_DIR) + "/cctbx_p21c.int");
  std::stringstream all;
  all << src.rdbuf();
  file(all.str());
  Capture cap;
  rl::Read_Int_Data(1, 1);
  std::ifstream want(std::string(QV_TEST_DATA_DIR) + "/cctbx_p21c_expected.txt");
  int j = Maxr, count = 0;
  for (int h, k, l; want >> h >> k >> l;) {
    float f2, s;
    want >> f2 >> s;
    const auto c = code(j);
    EXPECT_EQ(c.h, h);
    EXPECT_EQ(c.k, k);
    EXPECT_EQ(c.l, l);
    EXPECT_EQ(c.phase, 1);
    EXPECT_EQ(c.nu, 1);
    EXPECT_NEAR(R().FOBS(j, 1), f2, 0.005) << h << k << l;
    EXPECT_NEAR(R().SIGM(j, 1), s, 0.005) << h << k << l;
    --j, ++count;
  }
  EXPECT_EQ(count, 50);
  EXPECT_EQ(T().Int_Refl_Count, count);
  EXPECT_EQ(T().Nobserv, 0);  // every code is 0 (not used): the writer has no batch numbers
  const auto lines = cap.listing();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " WARNING: For integrated intensity data the program expect to read 3 final real numbers"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " WARNING: The format has been changed accordingly to: (3i4,2f8.2,i4,3f8.0)"),
            lines.end());
}

TEST_F(IntData, FDataSigmaDefaultsAndCodes) {
  file("F data\n(3i4,2f8.2,i4,3f8.2)\n 0.84 1 0\n"
       "   1   0   0   10.00    0.50   1\n"
       "   0   1   1    5.00    0.00   1\n"
       "   1   1   1    4.00    1.00  30\n"
       "   0   0   0\n   2   0   0    9.00    1.00   1\n");
  Capture cap;
  rl::Read_Int_Data(1, 1);
  EXPECT_EQ(T().Int_Refl_Count, 3);
  EXPECT_FLOAT_EQ(R().FOBS(Maxr, 1), 100.0f);
  EXPECT_FLOAT_EQ(R().SIGM(Maxr, 1), 10.0f);
  EXPECT_FLOAT_EQ(R().SIGM(Maxr - 1, 1), 2.0f * 5.0f * 2.0f);  // σ 0 -> 2, then 2 F σ
  EXPECT_EQ(R().ICOD(Maxr - 2, 1), 0);                        // code 30 is not used
  EXPECT_EQ(T().Itypdata, 1);
}

TEST_F(IntData, TwoPhasesStackDownAndTheBeckerCoppensTermsAt120Degrees) {
  // s = sin 60° / λ for (1 0 0) with λ = 1: d(100) = a sin β.
  const float d100 = 5.0f * std::sin(100.0f * 3.14159265f / 180.0f);
  const float lambda = 2.0f * d100 * std::sin(60.0f * 3.14159265f / 180.0f);
  std::ostringstream head;
  head << "BC\n(3i4,2f8.2,i4,3f8.2)\n " << lambda << " 0 0 0 0 0 2\n";
  file(head.str() + "   1   0   0  100.00    1.00   1\n  -1   0   0   50.00    1.00   1\n");
  file("second\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n   0   0   2   20.00    1.00   1\n", 2);
  Capture cap;
  rl::Read_Int_Data(1, 1);
  rl::Read_Int_Data(1, 2);
  EXPECT_EQ(code(Maxr).h, 1);
  EXPECT_EQ(code(Maxr - 1).h, -1);
  EXPECT_EQ(code(Maxr - 2).l, 2);
  EXPECT_EQ(code(Maxr - 2).phase, 2);
  EXPECT_EQ(T(2).Int_Refl_Count, 1);
  // Lorentzian pair of cos 2θ = -0.5: A = 0.025 - 0.1425, B = 0.225.
  EXPECT_NEAR(R().REFS(Maxr, 2, 1), 0.025f - 0.285f * 0.5f, 1e-5);
  EXPECT_NEAR(R().REFS(Maxr, 3, 1), 0.225f, 1e-5);
  const float V = tables::Phase_Cell[1].Volume;
  EXPECT_NEAR(R().REFS(Maxr, 1, 1), 2000.0f * lambda * lambda * lambda / (std::sin(2.0944f) * V * V), 1e-6);
  EXPECT_FLOAT_EQ(rl::BC_Gauss_A(-0.5f), 0.58f - 0.24f + 0.06f);
  EXPECT_FLOAT_EQ(rl::BC_Gauss_B(-0.5f), 0.0325f);
}

TEST_F(IntData, FlippingRatiosWithAndWithoutTheMatrix) {
  // With UB = identity: GAM = 1 - u_z²/|u|² of u = UB (h k l).
  file("FR\n(3i4,2f8.4,i4,5f8.3)\n 0.84 2 0 0.0 0.9 1\n1 0 0\n0 1 0\n0 0 1\n"
       "   1   0   1  1.2000  0.0100   1   0.100   0.200   0.300\n");
  Capture cap;
  rl::Read_Int_Data(1, 1);
  EXPECT_FLOAT_EQ(R().GAM(Maxr, 1), 0.5f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 3, 1), 0.3f);
  EXPECT_FLOAT_EQ(tables::Job_Controls.Polarp, 1.0f);  // 0 given
  EXPECT_FLOAT_EQ(tables::Job_Controls.Polarm, 0.9f);
  // Without it, with nuclear structure factors: GAM = x1, x2 x3 -> REFS 5 6,
  // x4 x5 x6 -> REFS 1 2 3; the format completed to 8 reals.
  file("FR\n(3i4,2f8.4,i4)\n 0.84 2 0 0.95 0.9 0 0 1\n"
       "   1   0   1  1.2000  0.0100   1   0.700   1.500  -0.500   0.100   0.200   0.300\n");
  rl::Read_Int_Data(1, 1);
  EXPECT_FLOAT_EQ(R().GAM(Maxr, 1), 0.7f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 5, 1), 1.5f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 6, 1), -0.5f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 2, 1), 0.2f);
  EXPECT_TRUE(tables::Integrated_Intensity_Tables.Nuclear_SF_Flag);
  const auto lines = cap.listing();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " WARNING: For flipping ratio data the program expect to read 6 final real numbers"),
            lines.end());
  // The reduction program's layout: the completion's field comes after the
  // mark text, and reads as 0 whether the mark is there or not.
  file("FR\n(3i4,2f10.6,i5,f8.5,3f8.2,a)\n! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf\n"
       "  0.84000    2       0      0.9400    0.9400    0      0       0\n"
       "   1   0   0  1.250000  0.010000    1 0.85970    0.10    0.20    0.30 <- Dubious reflection\n"
       "   0   1   0  0.800000  0.020000    1 1.00000    0.00    0.00    0.00\n");
  rl::Read_Int_Data(1, 1);
  ASSERT_EQ(tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count, 2);
  EXPECT_FLOAT_EQ(R().FOBS(Maxr, 1), 1.25f);
  EXPECT_FLOAT_EQ(R().GAM(Maxr, 1), 0.8597f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 3, 1), 0.3f);
  EXPECT_FLOAT_EQ(R().SIGM(Maxr - 1, 1), 0.02f);
  EXPECT_FLOAT_EQ(R().GAM(Maxr - 1, 1), 1.0f);
}

// Flipping ratios that no I+ and I- can give, and polarisations outside
// (0, 1], stop naming the file, the line and the field.
TEST_F(IntData, ImpossibleFlippingRatiosAndPolarisationsStop) {
  struct Case {
    const char *header, *line, *why;
    int at;
  };
  const std::string ok_line = "   1   1   1  1.2000  0.0100   1   0.500\n";  // not absent
  const Case cases[] = {
      {" 0.84 2 0 0.9 0.9 0", "   1   0   1  0.0000  0.0100   1   0.500",
       "field value: a flipping ratio R = I+/I- must be above 0 (I+ or I- not positive)", 4},
      {" 0.84 2 0 0.9 0.9 0", "   1   0   1 -1.2000  0.0100   1   0.500",
       "field value: a flipping ratio R = I+/I- must be above 0 (I+ or I- not positive)", 4},
      {" 0.84 2 0 0.9 0.9 0", "   1   0   1     Inf  0.0100   1   0.500",
       "field value: not a finite number (a flipping ratio with I- = 0?)", 4},
      {" 0.84 2 0 0.9 0.9 0", "   1   0   1     NaN  0.0100   1   0.500",
       "field value: not a finite number (a flipping ratio with I- = 0?)", 4},
      {" 0.84 2 0 0.9 0.9 0", "   1   0   1  1.2000  0.0100   1   1.500",
       "field x1: the magnetic interaction factor sin^2(alpha) must lie in [0, 1]", 4},
      {" 0.84 2 0 1.05 0.9 0", "", "field polarp: a polarisation degree must lie in (0, 1]", 3},
      {" 0.84 2 0 0.9 -0.3 0", "", "field polarm: a polarisation degree must lie in (0, 1]", 3},
  };
  for (const auto& c : cases) {
    Capture cap;
    const std::string path =
        file(std::string("FR\n(3i4,2f8.4,i4,5f8.3)\n") + c.header + "\n" + ok_line + (c.line[0] ? c.line : "") + "\n");
    const int line = c.at == 4 ? 5 : 3;  // the bad reflection follows a good one
    EXPECT_EQ(stop_of(cap), " => Integrated intensity file " + path + ", line " + std::to_string(line) + ", " + c.why)
        << c.line;
  }
  // A polarisation given as 0 is a full one; a ratio near 1 is kept.
  file("FR\n(3i4,2f8.4,i4,5f8.3)\n 0.84 2 0 0.0 1.0 0\n" + ok_line);
  Capture cap;
  rl::Read_Int_Data(1, 1);
  EXPECT_FLOAT_EQ(tables::Job_Controls.Polarp, 1.0f);
  EXPECT_FLOAT_EQ(R().FOBS(Maxr, 1), 1.2f);
  // The observed departures from 1, the denominators of the summaries'
  // R(1-Flip) and of the searches' cost.
  EXPECT_NEAR(T().SumF2, 0.2f, 1e-6f);
  EXPECT_NEAR(T().SumF, 0.2f, 1e-6f);
}

TEST_F(IntData, XrayPowderClustersCarryMultiplicityTimesLP) {
  tables::Phase_Pattern_Tables(1, 1).Jtyp = 0;
  file("clusters\n(3i4,2f10.2,i4)\n 1.5406 0 2\n 0.8 0.5 0.3\n   1   1   0    500.00     10.00   0\n");
  Capture cap;
  rl::Read_Int_Data(1, 1);
  const double s = R().REFS(Maxr, 4, 1), a = (1.5406 * s) * (1.5406 * s), c2 = 1 - 2 * a;
  // Numpy-free double evaluation of the same formula.
  const double T = std::exp((0.375 * a + 0.0927) * 0.09 - (1.7133 - 0.0368 * a) * 0.3);
  const double lp = T / (2 * a * std::sqrt(1 - a)) * (1 - 0.5 + 0.5 * c2 * c2);
  EXPECT_EQ(R().MLT(Maxr, 1), 4);  // 1 1 0 in 2/m
  EXPECT_EQ(R().ICOD(Maxr, 1), 1);
  EXPECT_NEAR(R().REFS(Maxr, 1, 1), 4 * lp, 1e-4 * 4 * lp);
}

// The bank angle of time-of-flight clusters: the control file already holds
// 2 sin θ there; only a value in degrees (above 2) is converted.
TEST_F(IntData, TofBankAngleConvertedOnce) {
  tables::Phase_Pattern_Tables(1, 1).Jtyp = -1;
  const std::string text = "tof\n(3i4,2f10.2,i4)\n 0.9659 0 -2\n   1   1   0    500.00     10.00   1\n";
  for (const auto& [given, want] : {std::pair{1.9f, 1.9f}, std::pair{150.0f, 1.9318517f}}) {
    tables::Global_Parameters.Value(9, 1) = given;
    file(text);
    Capture cap;
    rl::Read_Int_Data(1, 1);
    EXPECT_NEAR(tables::Global_Parameters.Value(9, 1), want, 1e-6) << given;
    EXPECT_FLOAT_EQ(R().REFS(Maxr, 1, 1), 1.0f);
  }
}

TEST_F(IntData, PropagationVectors) {
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.0f, 0.0f, 0.5f};
  file("mag\n(4i4,2f8.2,i4,3f8.2)\n 2.4 0 0\n1\n1 0.0 0.0 0.5\n"
       "   1   0   0   1   30.00    0.00   1   0.100   0.200   0.300\n");
  Capture cap;
  EXPECT_EQ(stop_of(cap), "");
  EXPECT_EQ(R().IHKL(Maxr, 1), 1);
  EXPECT_FLOAT_EQ(R().SIGM(Maxr, 1), 0.001f);
  cell::Cell_Type& cell = tables::Phase_Cell[1];
  EXPECT_FLOAT_EQ(R().REFS(Maxr, 4, 1), reflections::Calc_SinTh_Lda_R({1.0f, 0.0f, 0.5f}, cell));
  file("mag\n(4i4,2f8.2,i4,3f8.2)\n 2.4 0 0\n2\n");
  EXPECT_EQ(stop_of(cap), " Wrong number of k-vectors!!");
  file("mag\n(4i4,2f8.2,i4,3f8.2)\n 2.4 0 0\n1\n1 0.0 x 0.5\n");
  EXPECT_EQ(stop_of(cap), " Error reading the k-vectors!!");
}

TEST_F(IntData, StopsNameTheFileLineAndField) {
  Capture cap;
  const std::string path = file("no format\n 1.0 0 0\n");
  EXPECT_EQ(stop_of(cap), "Error reading the format item in the integrated intensity file");
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n");
  EXPECT_EQ(stop_of(cap), " Zero reflections!!");  // the box shows the text without trailing blanks
  // A damaged line ends nothing quietly.
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n   1   0   0   10.00    1.00   1\n   1   x   0   10.00    1.00   1\n");
  EXPECT_EQ(stop_of(cap), " => Integrated intensity file " + path + ", line 5, field k: cannot be read with the format "
                          "(3i4,2f8.2,i4,3f8.2)");
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n   1   0   0     NaN    1.00   1\n");
  EXPECT_EQ(stop_of(cap), " => Integrated intensity file " + path + ", line 4, field value: not a finite number");
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 zero 0\n");
  EXPECT_EQ(stop_of(cap), " => Integrated intensity file " + path +
                              ", line 3, field header (Lambda Itypdata iPow polarp polarm UB_mat extinction nuclear): "
                              "not a number of its type");
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n 200   0   0   10.00    1.00   1\n");
  EXPECT_EQ(stop_of(cap), " => Integrated intensity file " + path + ", line 4, field h, k, l: indices outside -128 .. 127");
  // More reflections than the tables hold.
  tables::Run_Dimensions.MaxREFLX = 2;
  dimensions::Free_Refinement_Arrays();
  dimensions::Allocate_Refinement_Arrays();
  file("title\n(3i4,2f8.2,i4,3f8.2)\n 1.0 0 0\n   1   0   0 1 1 1\n   0   1   0 1 1 1\n   0   0   1 1 1 1\n");
  EXPECT_EQ(stop_of(cap), " Too many reflections");
}

}  // namespace

// A Shubnikov phase with the group 5.16 (C-centred, with anti-centring
// translations, type 4) from the library's magnetic reference fixtures: a
// reflection forbidden by the C centring is listed and unused; one absent for
// the operators but magnetic gets IHKL 1 and the code negated; one allowed by
// the operators but magnetically absent IHKL 0; the others IHKL 2 and their
// code (none in a group with anti-centring). Without the group record every
// reflection keeps IHKL 2.
TEST_F(IntData, ShubnikovPhaseClassifiesEachReflection) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/structure/tests/data/mag_reflections.txt");
  ASSERT_TRUE(in);
  std::optional<mag_fixtures::Fixture_Group> found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("group", 0) != 0) continue;
    auto f = mag_fixtures::read_group_block(in, line);
    if (f.bns == "5.16") {
      found = std::move(f);
      break;
    }
  }
  ASSERT_TRUE(found.has_value());
  const auto& mg = found->group;
  ASSERT_GE(mg.Centring_Count, 2);
  ASSERT_GE(mg.Anticentring_Count, 1);
  std::string text = "Shubnikov\n(3i4,2f8.2,i4,3f8.2)\n 0.84 0 0\n";
  std::vector<std::array<int, 3>> hkls;
  for (int h = 0; h <= 2; ++h)
    for (int k = 0; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        if (h + k + l == 0) continue;
        hkls.push_back({h, k, l});
        char buf[64];
        std::snprintf(buf, sizeof buf, "%4d%4d%4d%8.2f%8.2f%4d\n", h, k, l, 50.0, 1.0, 3);
        text += buf;
      }
  for (bool with_group : {true, false}) {
    SCOPED_TRACE(with_group ? "with the group" : "without the group record");
    file(text);
    tables::Phase_Tables(1).Shubnikov_Phase = true;
    if (with_group) {
      rl::Phase_Magnetic_Group[1] = mg;
    } else {
      rl::Phase_Magnetic_Group[1].reset();
    }
    Capture cap;
    rl::Read_Int_Data(1, 1);
    const auto lines = cap.listing();
    std::array<int, 4> seen{};  // forbidden, magnetic only, nuclear only, both
    for (std::size_t i = 0; i < hkls.size(); ++i) {
      const int j = Maxr - static_cast<int>(i);
      const auto [h, k, l] = hkls[i];
      const reflections::Hkl hi{h, k, l};
      bool centring = false;
      for (const auto& t : mg.Centring_Vectors)
        centring = centring || std::lround(2.0f * (h * t[0] + k * t[1] + l * t[2])) % 2 != 0;
      const bool nuc = reflections::Check_Hkl_Absent_Mag(hi, mg), mag = reflections::Test_Magnetic_Absence(hi, mg);
      int want_ihkl = 2, want_icod = 3, kind = 3;
      if (with_group && centring) {
        want_icod = 0, kind = 0;
      } else if (with_group && nuc && !mag) {
        want_ihkl = 1, want_icod = -3, kind = 1;
      } else if (with_group && !nuc && mag) {
        want_ihkl = 0, kind = 2;
      }
      ++seen[static_cast<std::size_t>(kind)];
      EXPECT_EQ(R().IHKL(j, 1), want_ihkl) << h << k << l;
      EXPECT_EQ(R().ICOD(j, 1), want_icod) << h << k << l;
      char line[80];
      std::snprintf(line, sizeof line, " -> Reflection: (%4d%4d%4d)  of domain   3 is forbidden (excluded)", h, k, l);
      EXPECT_EQ(std::find(lines.begin(), lines.end(), line) != lines.end(), with_group && centring) << line;
    }
    if (with_group) {
      // With an anti-centring translation no reflection carries both
      // contributions: the other three classes all occur.
      for (int kind = 0; kind < 3; ++kind) EXPECT_GT(seen[static_cast<std::size_t>(kind)], 0) << "class " << kind;
      EXPECT_EQ(seen[3], 0);
    }
  }
  rl::Phase_Magnetic_Group[1].reset();
}

// "Mag" on the space-group line of a magnetic phase (lattice conditions only):
// a reflection absent in the phase's group keeps its code negated instead of
// being listed as forbidden.
TEST_F(IntData, MagLatticeOnlyKeepsAbsentReflectionsWithNegatedCodes) {
  for (int mag : {0, 1}) {
    file("P 21/c\n(3i4,2f8.2,i4,3f8.2)\n 0.84 0 0\n"
         "   0   1   0   10.00    1.00   2\n"  // absent in P 1 21/c 1 (0k0, k odd)
         "   0   2   0   10.00    1.00   2\n");
    tables::Phase_Tables(1).Jbt = 10;
    tables::Phase_Tables(1).Mag_Symmetry_Below = mag;
    Capture cap;
    rl::Read_Int_Data(1, 1);
    EXPECT_EQ(R().ICOD(Maxr, 1), mag ? -2 : 0) << "Mag " << mag;
    EXPECT_EQ(R().ICOD(Maxr - 1, 1), 2);
    const auto lines = cap.listing();
    EXPECT_EQ(std::find(lines.begin(), lines.end(),
                        " -> Reflection: (   0   1   0)  of domain   2 is forbidden (excluded)") != lines.end(),
              mag == 0);
  }
}
