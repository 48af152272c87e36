// The size and strain files: an isotropic model gives one size in all
// 32 851 directions, a tetragonal one keeps its surface under phi -> phi +
// 90, a max_size of 0 writes zeros, the names of phases 7 and 12, and the
// diagram: the body inside the surface, mirrored below the xy plane, and the
// .bin stream field by field. The sigmas, the .vts and the .ggrid are read
// back by tests/data/check_size_files.py with numpy from these tests'
// output folders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "pattern_fixture.h"
#include "platform/runtime/units.h"
#include "refinement/pattern_files/size_strain_files.h"
#include "refinement/tables/phase_line_tables.h"

using namespace qv;
using pattern_test::Job;

namespace {

constexpr int U_Slot = 3, Metric_Slot = 6, X_Slot = 15, Y_Slot = 16, Strain1 = 18, Z_Slot = 33, IG_Slot = 34,
              Size1 = 51;

struct Rows {
  std::vector<std::array<double, 4>> v;  // theta, phi, value, sigma
};

Rows grid_rows(const std::string& path, int header) {
  const auto lines = pattern_test::file_lines(path);
  Rows r;
  for (std::size_t i = static_cast<std::size_t>(header); i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::array<double, 4> a{};
    in >> a[0] >> a[1] >> a[2] >> a[3];
    r.v.push_back(a);
  }
  return r;
}

// A tetragonal phase (a = 4, c = 6 A) with refined sizes and strains; the
// sigmas and names of the refined parameters in SVALX and NAMPAR.
struct Size_Job {
  Job job{{{10, 0, 10.0f, 0.05f}}};
  explicit Size_Job(int phase = 1) : job({{10, 0, 10.0f, 0.05f}}, phase) {
    auto& c = tables::Phase_Cell[static_cast<std::size_t>(phase)];
    cell::Set_Cell_Params({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, c);
    auto v = [&](int slot) -> float& { return tables::Phase_Parameters.Value(phase, slot, 1); };
    v(Metric_Slot) = v(Metric_Slot + 1) = 1.0f / 16.0f;
    v(Metric_Slot + 2) = 1.0f / 36.0f;
    tables::Phase_Line_Tables(phase, 1).Pattern_Cell = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    auto& R = dimensions::Refinement_Arrays;
    R.SVALX.allocate({20}, 0);
    R.NAMPAR.allocate({20});
    int k = 0;
    auto refine = [&](int slot, float sigma, const char* name) {
      ++k;
      tables::Phase_Parameters.Number(phase, slot, 1) = k;
      R.SVALX(k) = sigma;
      R.NAMPAR(k) = name;
    };
    refine(IG_Slot, 0.0004f, "IG_ph1_pat1");
    refine(Y_Slot, 0.002f, "Y_ph1_pat1");
    refine(Size1, 0.001f, "Size1_ph1_pat1");
    refine(Size1 + 2, 0.0005f, "Size3_ph1_pat1");
    refine(U_Slot, 0.001f, "U_ph1_pat1");
    refine(Z_Slot, 0.02f, "Xi_ph1_pat1");
    refine(Strain1, 0.5f, "Str1_ph1_pat1");
  }
  float& v(int slot, int phase = 1) { return tables::Phase_Parameters.Value(phase, slot, 1); }
};

TEST(SizeFile, AnIsotropicModelHasOneSizeInEveryDirection) {
  Size_Job s;
  s.v(IG_Slot) = 0.004f;
  s.v(Y_Slot) = 0.05f;
  pattern_files::Write_Size_File(1, 1, 99999.0f);
  const Rows r = grid_rows(s.job.code + "_size_1.siz", 26);
  ASSERT_EQ(r.v.size(), 32851u);
  EXPECT_EQ(r.v.front()[1], 0.0);
  EXPECT_EQ(r.v[360][1], 360.0);  // phi = 0 and 360 both appear
  EXPECT_EQ(r.v[361][0], 1.0);    // theta outer
  for (const auto& a : r.v) {
    ASSERT_EQ(a[2], r.v.front()[2]);
    ASSERT_EQ(a[3], r.v.front()[3]);
  }
  // The surface handed on is at most 1/1.05.
  float m = 0;
  for (float x : pattern_files::Last_Direction_Surface()) m = std::max(m, x);
  EXPECT_FLOAT_EQ(m, 1.0f / 1.05f);
}

TEST(SizeFile, ATetragonalSurfaceIsUnchangedUnderAQuarterTurn) {
  Size_Job s;
  tables::Phase_Tables(1).Str = 2;
  s.v(Y_Slot) = 0.02f;
  s.v(Size1) = s.v(Size1 + 1) = 0.03f;  // h^2 and k^2 alike
  s.v(Size1 + 2) = 0.01f;
  pattern_files::Write_Size_File(1, 1, 99999.0f);
  const auto& S = pattern_files::Last_Direction_Surface();
  for (int it = 0; it <= 90; ++it)
    for (int ip = 0; ip <= 270; ++ip)
      ASSERT_NEAR(S[static_cast<std::size_t>(it + 91 * ip)], S[static_cast<std::size_t>(it + 91 * (ip + 90))], 2e-6f)
          << it << " " << ip;
  // Not isotropic: the c direction differs from a.
  EXPECT_GT(std::fabs(S[0] - S[90]), 0.01f);
}

TEST(SizeFile, ClippingNamesAndAZeroLimit) {
  Size_Job s(12);
  tables::Job_Controls.Nph = 12;
  s.v(Y_Slot, 12) = 0.05f;
  pattern_files::Write_Size_File(12, 1, 0.0f);
  const Rows r = grid_rows(s.job.code + "_size_12.siz", 26);
  ASSERT_EQ(r.v.size(), 32851u);
  for (const auto& a : r.v) {
    ASSERT_EQ(a[2], 0.0);
    ASSERT_EQ(a[3], 0.0);
  }
  for (float x : pattern_files::Last_Direction_Surface()) ASSERT_EQ(x, 0.0f);
  // Only the centre of the body is inside an unscaled surface of zeros.
  int inside = 0;
  for (int i = 1; i <= 61; ++i)
    for (int j = 1; j <= 61; ++j)
      for (int k = 1; k <= 61; ++k) inside += pattern_files::Diagram_Value(pattern_files::Last_Direction_Surface(), i, j, k) > 0;
  EXPECT_EQ(inside, 1);
  // A direction without size broadening shows the limit as size and sigma.
  Size_Job t(7);
  tables::Job_Controls.Nph = 7;
  pattern_files::Write_Size_File(7, 1, 500.0f);
  const Rows q = grid_rows(t.job.code + "_size_7.siz", 26);
  EXPECT_EQ(q.v[5][2], 500.0);
  EXPECT_EQ(q.v[5][3], 500.0);
}

TEST(StrainFile, HeaderAndOtherPatternKinds) {
  Size_Job s;
  s.v(U_Slot) = 0.02f;
  s.v(X_Slot) = 0.01f;
  s.v(Z_Slot) = 0.3f;
  s.v(Strain1) = 5.0f;
  tables::Phase_Line_Tables(1).Strain_Model = 2;
  pattern_files::Write_Strain_File(1, 1);
  const auto lines = pattern_test::file_lines(s.job.code + "_strain_1.str");
  ASSERT_EQ(lines.size(), 33u + 32851u);
  EXPECT_EQ(lines[0], "  FILE containing strain along any direction in space");
  EXPECT_EQ(lines[6], "        Isotropic   Gaussian strain:   0.020000   +/-  0.001000");
  EXPECT_EQ(lines[8], "    Anisotropic mixing parameter Xi:   0.300000   +/-  0.020000");
  EXPECT_EQ(lines[10], "             P( 1)  :     5.000000   +/-    0.500000    Str1_ph1_pat1       ");
  EXPECT_EQ(lines[11], "             P( 2)  :     0.000000   +/-    0.000000                        ");
  EXPECT_EQ(lines[26], "    Matrix converting Cartesian to Reciprocal components : ");
  EXPECT_EQ(lines[30], "");
  EXPECT_EQ(lines[31], "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  // Energy patterns: 0 in every direction.
  tables::Pattern_Tables(1).Uni = 2;
  pattern_files::Write_Strain_File(1, 1);
  const Rows r = grid_rows(s.job.code + "_strain_1.str", 33);
  for (const auto& a : r.v) ASSERT_EQ(a[2], 0.0);
}

TEST(SizeStrainDiagram, BodyMirrorAndTheBinaryStream) {
  Size_Job s;
  pattern_files::Direction_Surface S{};
  // r <= 0.5 + 0.4 cos^2(theta) sin^2(phi) over the upper half sphere.
  for (int it = 0; it <= 90; ++it)
    for (int ip = 0; ip <= 360; ++ip) {
      const double t = it * M_PI / 180, p = ip * M_PI / 180;
      S[static_cast<std::size_t>(it + 91 * ip)] = static_cast<float>((0.5 + 0.4 * std::cos(t) * std::cos(t) * std::sin(p) * std::sin(p)) / 1.05);
    }
  tables::Phase_Tables(1).Space_Group.Multiplicity = 1;
  const std::string base = s.job.dir + "/diagram";
  pattern_files::Write_Size_Strain_Diagram(1, S, base, "strain");
  for (int i = 1; i <= 61; ++i)
    for (int j = 1; j <= 61; ++j)
      for (int k = 1; k <= 61; ++k)
        ASSERT_EQ(pattern_files::Diagram_Value(S, i, j, k), pattern_files::Diagram_Value(S, i, j, 62 - k));
  EXPECT_EQ(pattern_files::Diagram_Value(S, 1, 1, 1), 0.0f);  // a corner is outside
  EXPECT_EQ(pattern_files::Diagram_Value(S, 31, 31, 31), 20.0f);
  const std::string bin = pattern_test::file_text(base + ".bin");
  ASSERT_GT(bin.size(), 85u + 61u * 61u * 61u * 4u);
  EXPECT_EQ(bin.substr(0, 80), " Micro-Strain Diagram" + std::string(59, ' '));
  EXPECT_EQ(bin.substr(80, 5), "04.06");
  // The fields after the atom list, from the end: 61^3 reals, 5.0 and 0.0,
  // the steps, the limits, 0 and 20, the grid counts, 0, 0 1 2, 1, 0 0,
  // 0, 2 2, 0, nine zeros and 600 blanks.
  const std::size_t grid_at = bin.size() - 61u * 61u * 61u * 4u;
  auto f32 = [&](std::size_t at) { return runtime::Get_Float32_LE(reinterpret_cast<const unsigned char*>(bin.data() + at)); };
  auto i32 = [&](std::size_t at) { return runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(bin.data() + at)); };
  std::size_t at = grid_at - 8;
  EXPECT_EQ(f32(at), 5.0f);
  EXPECT_EQ(f32(at + 4), 0.0f);
  at -= 12;
  for (int q = 0; q < 3; ++q) EXPECT_FLOAT_EQ(f32(at + 4 * static_cast<std::size_t>(q)), 1.0f / 60.0f);
  at -= 24;
  const float limits[6] = {0, 1, 0, 1, 0, 1};
  for (int q = 0; q < 6; ++q) EXPECT_EQ(f32(at + 4 * static_cast<std::size_t>(q)), limits[q]);
  at -= 8;
  EXPECT_EQ(f32(at), 0.0f);
  EXPECT_EQ(f32(at + 4), 20.0f);
  at -= 12;
  for (int q = 0; q < 3; ++q) EXPECT_EQ(i32(at + 4 * static_cast<std::size_t>(q)), 61);
  at -= 4 + 12 + 4 + 8 + 4 + 8 + 4 + 36;
  for (int q = 0; q < 10; ++q) EXPECT_EQ(i32(at + 4 * static_cast<std::size_t>(q)), 0);
  EXPECT_EQ(f32(at + 40), 2.0f);
  EXPECT_EQ(f32(at + 44), 2.0f);
  EXPECT_EQ(f32(at + 48), 0.0f);
  EXPECT_EQ(f32(at + 52), 0.0f);
  EXPECT_EQ(f32(at + 56), 0.0f);
  EXPECT_EQ(i32(at + 60), 1);
  EXPECT_EQ(f32(at + 64), 0.0f);
  EXPECT_EQ(f32(at + 68), 1.0f);
  EXPECT_EQ(f32(at + 72), 2.0f);
  EXPECT_EQ(i32(at + 76), 0);
  EXPECT_EQ(bin.substr(at - 600, 600), std::string(600, ' '));
  // k fastest in the stream.
  for (int i = 1; i <= 61; i += 15)
    for (int j = 1; j <= 61; j += 15)
      for (int k = 1; k <= 61; ++k)
        ASSERT_EQ(f32(grid_at + 4 * static_cast<std::size_t>((k - 1) + 61 * ((j - 1) + 61 * (i - 1)))),
                  pattern_files::Diagram_Value(S, i, j, k));
  EXPECT_TRUE(std::filesystem::exists(base + ".vts"));
  EXPECT_TRUE(std::filesystem::exists(base + ".ggrid"));
}

}  // namespace
