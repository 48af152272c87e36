// The microstructure lines against textbook values (Scherrer's size of a
// pure Lorentzian size broadening, the maximum strain of a pure Gaussian
// strain), the edge cases (resolution limited, no size or no strain, time
// of flight, other kinds, a magnetic satellite), and an anisotropic fixture
// whose committed lines tests/data/check_microstructure.py recomputes with
// numpy from the strain and size terms written beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pattern_fixture.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/pattern_files/microstructure.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "library/peaks/tch_widths.h"

using namespace qv;
using pattern_test::Job;

namespace {

// Builds reflection widths from a chosen sample model, lets the microstructure writer turn them
// back into sizes and strains, and compares the printed lines with formulas or committed copies. A
// Model goes to the fixture's constructor, which fills the shared parameter and reflection tables;
// write() then opens the unit, prints four reflections and returns the lines. A test that needs a
// special case changes the tables between these two steps, since the constructor would overwrite
// them. Reflections are numbered from 1, so lookups in C++ arrays subtract 1.
constexpr double Pi = 3.14159265358979;
constexpr float Lambda = 1.54056f;
// Second index of Phase_Parameters.Value(phase, slot, pattern). Metric_Slot, Strain1 and Size1 are
// the first slots of consecutive runs; the others stand alone.
constexpr int U_Slot = 3, Metric_Slot = 6, X_Slot = 15, Y_Slot = 16, Strain1 = 18, Z_Slot = 33, IG_Slot = 34,
              Size1 = 51;
const int Hkl[][3] = {{1, 1, 0}, {2, 0, 0}, {2, 1, 1}, {3, 1, 0}};
// The positions of the cubic cell of a = 4 A.
float two_theta(int r) {
  // For r = 2 (2 0 0): d = 4 / sqrt(4) = 2, sin(theta) = 1.54056 / 4 = 0.385, so 2theta is about
  // 45.3 degrees.
  const int* h = Hkl[r - 1];
  const float d = 4.0f / std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
  return 2.0f * std::asin(Lambda / (2.0f * d)) * 57.29578f;
}

// Sample contributions to the widths; with all of them 0 only the instrument's widths remain. z
// divides the anisotropic strain: the Gaussian part takes (1 - z)^2 DST2, the Lorentzian part z
// sqrt(DST2).
struct Model {
  float IG = 0, Y = 0, U = 0, X = 0, z = 0;
  bool size_form = false, strain_form = false;  // anisotropic terms
};

// A cubic phase (a = 4 A) in a constant-wavelength pattern; the refined
// widths of each reflection built from the model as the cycle builds them,
// above an instrument of 0.04 degrees (Gaussian) and 0.02 (Lorentzian).
struct Mic_Fixture {
  // Must stay declared before path, whose initialiser reads job.dir.
  Job job{{{10, 0, 10.0f, 0.05f, 1.0f, 4}}};
  std::string path = job.dir + "/phase.mic";
  explicit Mic_Fixture(const Model& m) {
    auto& R = dimensions::Refinement_Arrays;
    auto& P = tables::Pattern_Tables(1);
    P.Lambda1 = Lambda;
    auto v = [](int slot) -> float& { return tables::Phase_Parameters.Value(1, slot, 1); };
    v(IG_Slot) = m.IG, v(Y_Slot) = m.Y, v(U_Slot) = m.U, v(X_Slot) = m.X, v(Z_Slot) = m.z;
    // The reciprocal metric of the cubic cell, 1 / a^2 = 1 / 16 on the diagonal; it has to agree
    // with Pattern_Cell below and with the 4 in two_theta.
    for (int i = 0; i < 3; ++i) v(Metric_Slot + i) = 1.0f / 16.0f;
    auto& line = tables::Phase_Line_Tables(1, 1);
    line.Pattern_Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
    if (m.size_form) {
      tables::Phase_Tables(1).Str = 2;
      const float W[6] = {0.02f, 0.01f, 0.005f, 0.0f, 0.004f, 0.0f};
      for (int i = 0; i < 6; ++i) v(Size1 + i) = W[i];
    }
    if (m.strain_form) {
      tables::Phase_Line_Tables(1).Strain_Model = 2;
      v(Strain1) = 8.0f;
    }
    // Read from the slots just set, so this has to come after the metric is stored.
    const auto G = reflections::Make_Reciprocal_Form(v(6), v(7), v(8), v(9), v(10), v(11));
    for (int r = 1; r <= 4; ++r) {
      const float tth = two_theta(r), th = 0.5f * tth / 57.29578f;
      const int* h = Hkl[r - 1];
      R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, h[0], h[1], h[2]);
      R.REFS(r, 2, 1) = tth;
      R.REFS(r, 4, 1) = Lambda / (2.0f * std::sin(th));
      R.IHKL(r, 1) = 0;
      const float s2 = reflections::Form_Value(G, static_cast<float>(h[0]), static_cast<float>(h[1]),
                                               static_cast<float>(h[2]));
      float DST2 = 0, FSz = 0;
      cycle::STRAIN(1, r, static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2]), 1, DST2, s2, G);
      cycle::Calc_Size_Broadening(1, r, 1, static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2]),
                                  1, FSz, s2, G);
      const float c = std::cos(th), t = std::tan(th), w = 1.0f - m.z;
      R.GGI(r, 1) = 0.04f * 0.04f;
      R.CCI(r, 1) = 0.02f;
      // Gaussian contributions add as squares, so IG and U are squared widths, while the
      // Lorentzian ones below add directly. With Y = 0.05 alone, reflection 2 gets HALFG = 0.04
      // and HALFL = 0.02 + 0.05 / 0.923 = 0.074.
      R.HALFG(r, 1) = std::sqrt(R.GGI(r, 1) + m.IG / (c * c) + (m.U + w * w * DST2) * t * t);
      R.HALFL(r, 1) = R.CCI(r, 1) + (m.Y + FSz) / c + (m.X + m.z * std::sqrt(std::fabs(DST2))) * t;
      float H = 0, eta = 0;
      peaks::Calc_TCH_Fwhm_Eta(R.HALFG(r, 1), R.HALFL(r, 1), H, eta);
      R.REFS(r, 1, 1) = H;
      R.GAM(r, 1) = eta;
      // Keeps the two anisotropic terms of each reflection, so that the numpy check can start from
      // them.
      inputs += runtime::Format_Text("(I3,2ES16.8)", {r, DST2, FSz}) + "\n";
    }
  }
  std::string inputs;
  // Running totals that the writer adds to. They are not reset between calls of write(), so they
  // must be checked before a second call. The count arrays have five entries so that r = 1 to 4
  // indexes them directly.
  struct Sums {
    double size = 0, strain = 0, size2 = 0, strain2 = 0;
    int no_size[5] = {}, no_strain[5] = {};
  } sums;
  // The file is replaced on each call, so the returned lines belong to this call alone.
  std::vector<std::string> write(bool header = false, int uni = 0) {
    tables::Pattern_Tables(1).Uni = uni;
    runtime::Open_Unit(pattern_files::Mic_Unit, path, {runtime::File_Status::Replace, runtime::File_Action::Write});
    if (header) pattern_files::Write_Microstructure_Header(1, 1);
    for (int r = 1; r <= 4; ++r)
      pattern_files::Write_Microstructure_File(1, r, 1000.0f * r, 990.0f * r, sums.size, sums.strain, sums.size2,
                                               sums.strain2, sums.no_size[r], sums.no_strain[r]);
    runtime::Close_Unit(pattern_files::Mic_Unit);
    return pattern_test::file_lines(path);
  }
};

// Fields count from 1: field(line, 10) is the size and field(line, 11) the strain.
double field(const std::string& line, int i) {
  std::istringstream in(line);
  double v = 0;
  for (int k = 0; k < i; ++k) in >> v;
  return v;
}

TEST(Microstructure, ScherrerSizeOfAPureLorentzianSizeBroadening) {
  Model m;
  m.Y = 0.05f;
  Mic_Fixture f(m);
  const auto lines = f.write();
  ASSERT_EQ(lines.size(), 4u);
  // 360 lambda / (pi^2 Y), Y in degrees: the same for every line.
  const double scherrer = 360.0 * Lambda / (Pi * Pi * 0.05);
  // The width Y / cos(theta) loses its angle when multiplied by cos(theta) / lambda, so each
  // reflection gives the same size, about 1123.9.
  for (int r = 1; r <= 4; ++r) {
    EXPECT_NEAR(field(lines[static_cast<std::size_t>(r - 1)], 10), scherrer, 0.01) << lines[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(f.sums.no_size[r], 0);
    EXPECT_EQ(f.sums.no_strain[r], 1);
    EXPECT_EQ(lines[static_cast<std::size_t>(r - 1)].substr(100, 10), "    0.0000");
  }
  EXPECT_NEAR(f.sums.size, 4 * scherrer, 0.05);
  EXPECT_NEAR(f.sums.size2, 4 * scherrer * scherrer, 40.0);
}

TEST(Microstructure, MaximumStrainOfAPureGaussianStrain) {
  Model m;
  m.U = 0.03f;
  Mic_Fixture f(m);
  const auto lines = f.write();
  for (int r = 1; r <= 4; ++r) {
    // Hs = sqrt(U) tan(theta) with eta at its floor of 1e-6; beta in 1/A.
    const double th = 0.5 * two_theta(r) * Pi / 180.0, d = Lambda / (2.0 * std::sin(th));
    // H grows as tan(theta), and beta d then cancels the angle: the strain is about 8.04 (x 10^-4)
    // for each of the four reflections.
    const double H = std::sqrt(0.03) * std::tan(th), eta = 1.0e-6;
    const double beta = (Pi / 180.0) * std::cos(th) / Lambda * 0.5 * H / (eta / Pi + (1 - eta) / 2.1289341);
    EXPECT_NEAR(field(lines[static_cast<std::size_t>(r - 1)], 11), 0.5 * beta * d * 1.0e4, 1.0e-3);
    // The value printed when there is no size broadening; the reflection is then counted in
    // no_size.
    EXPECT_EQ(lines[static_cast<std::size_t>(r - 1)].substr(90, 10), "  99999.00");
    EXPECT_EQ(f.sums.no_size[r], 1);
    EXPECT_EQ(f.sums.no_strain[r], 0);
  }
}

TEST(Microstructure, AnisotropicFixtureAgainstItsCommittedLines) {
  Model m;
  // With z = 0.4 the Gaussian width takes 0.36 DST2 and the Lorentzian 0.4 sqrt(DST2), so both
  // ways of adding the strain are exercised.
  m.IG = 0.002f, m.Y = 0.03f, m.U = 0.01f, m.X = 0.02f, m.z = 0.4f;
  m.size_form = m.strain_form = true;
  Mic_Fixture f(m);
  f.write(true);
  pattern_test::expect_golden(f.job, f.path, "mic_anisotropic.mic");
  // The terms the numpy check reads: reflection, DST2, F(Sz).
  const std::string in = f.job.dir + "/mic_inputs.txt";
  std::ofstream(in) << f.inputs;
  pattern_test::expect_golden(f.job, in, "mic_anisotropic_inputs.txt");
}

TEST(Microstructure, ResolutionLimitedAndOtherKinds) {
  Model m;
  m.Y = 0.05f;
  Mic_Fixture f(m);
  auto& R = dimensions::Refinement_Arrays;
  R.HALFG(1, 1) = 0.03f;  // below the instrument's 0.04: limited
  R.HALFG(2, 1) = 0.04f;  // exactly the instrument's: HG^2 = 0, not limited
  auto lines = f.write();
  ASSERT_EQ(lines.size(), 4u);
  // The seventh and sixth numbers are the widths left after the instrument's: HALFL - 0.02 is
  // positive, but 0.03^2 - 0.04^2 = -0.0007 is negative, and that alone marks the line as limited.
  EXPECT_EQ(lines[0], runtime::Format_Text("(7F8.4,3I6,I6,A)", {1.0f / R.REFS(1, 4, 1), 0.03f, 0.04f, R.HALFL(1, 1), 0.02f,
                                                                 0.03f * 0.03f - 0.04f * 0.04f, R.HALFL(1, 1) - 0.02f, 1, 1,
                                                                 0, 0, " <- Resolution limited"}));
  // Checked here because the two writes below add to the same counters.
  EXPECT_EQ(f.sums.no_size[1], 1);
  EXPECT_EQ(f.sums.no_strain[1], 1);
  EXPECT_EQ(lines[1].find("Resolution"), std::string::npos);
  // Time of flight: only resolution-limited lines (HGo = 2.35482 sqrt(HALFG)).
  tables::IRF_Tables(1).Gamma0_i = 1.0f;
  lines = f.write(true, 1);
  // One header line and four limited reflections.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "!   Microstructural analysis not available at present for T.O.F.");
  EXPECT_EQ(lines[1].substr(8, 8), runtime::Format_Text("(F8.4)", {2.35482f * std::sqrt(0.03f)}));
  // Energy: no header and no line unless the Lorentzian width is negative.
  tables::IRF_Tables(1).Gamma0_i = 0.0f;
  EXPECT_TRUE(f.write(true, 2).empty());
}

TEST(Microstructure, MagneticSatelliteWithFractionalIndices) {
  Model m;
  m.Y = 0.05f;
  Mic_Fixture f(m);
  tables::Phase_Tables(1).Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.5f, 0.0f, 0.25f};
  // Has to follow the constructor, which sets IHKL to 0 for all reflections. Index 1 selects
  // Vk[1], so 2 1 1 becomes 2.5 1 1.25.
  dimensions::Refinement_Arrays.IHKL(3, 1) = 1;
  const auto lines = f.write();
  EXPECT_EQ(lines[2].substr(110, 18), "  2.50  1.00  1.25");
  // A reflection without a vector keeps integer indices; both forms fill 18 characters, so the
  // columns stay aligned.
  EXPECT_EQ(lines[1].substr(110, 18), "     2     0     0");
}

TEST(Microstructure, HeaderLinesAndTheTitleCutTo30) {
  Model m;
  Mic_Fixture f(m);
  tables::Phase_Tables(1).Name = "A phase title longer than thirty characters";
  // The header goes to a unit that is already open, so the test opens and closes it itself.
  runtime::Open_Unit(pattern_files::Mic_Unit, f.path, {runtime::File_Status::Replace, runtime::File_Action::Write});
  pattern_files::Write_Microstructure_Header(1, 1);
  runtime::Close_Unit(pattern_files::Mic_Unit);
  const auto lines = pattern_test::file_lines(f.path);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[2], "!  Pattern No:  1 Phase No:   1 A phase title longer than thir");
  // Both percent signs are expected in the file. The factor 10000 is the 1.0e4 of the Gaussian
  // strain test.
  EXPECT_EQ(lines[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  EXPECT_EQ(lines[50].substr(0, 20), "!    s=1/d     HGo  ");
}

}  // namespace
