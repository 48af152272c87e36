// Form factors of objects and SASH atoms: values against the numpy/scipy
// reference, their limit cases, every derivative against central
// differences, the once-per-cycle listing and the object limit.
#include "refinement/structure_factors/object_form_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
namespace sf = qv::structure_factors;

namespace {

std::map<std::string, std::vector<double>> reference() {
  std::map<std::string, std::vector<double>> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/object_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    for (double v; ss >> v;) out[key].push_back(v);
  }
  return out;
}

// One phase in the reference cell, atom 1 an object of species -1 (iron).
struct Object_Fixture {
  test::Listing_Files files;
  explicit Object_Fixture(const char* typ) {
    tables::Reset_Job_Data();
    sf::Reset_Object_Form_Factors();
    tables::Job_Controls.Number_Of_Refined_Parameters = 1;
    tables::Job_Controls.Current_Cycle = 1;
    auto& e = tables::Scattering_Tables(1, 1);
    const float fe[9] = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f};
    for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = fe[i];
    e.Coeff[11] = 26.0f;
    e.Real1 = -1.179f;
    e.Real2 = 3.204f;
    tables::Scattering_Tables.Atom_Species(1, 1) = -1;
    auto& cell = tables::Phase_Cell[1];
    cell::Set_Cell_Params({5, 6, 7}, {80, 95, 100}, cell, "A");
    auto& m = tables::Phase_Matrix_Tables[1];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.Orth_Cr_Copy[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = cell.Orth_Cr_cel(i + 1, j + 1);
    tables::Phase_Tables(1).Nat = 1;
    auto& a = tables::Atom_Tables(1);
    a = tables::Atom_Entry{};
    a.Label = "Obj1";
    a.Typ = typ;
    a.N_t = 2;
    for (int s = 19; s <= 31; ++s) a.Number[static_cast<std::size_t>(s)] = 1;
  }
  static tables::Atom_Entry& atom() { return tables::Atom_Tables(1); }
  static void set(std::initializer_list<std::pair<int, float>> v) {
    for (auto [s, x] : v) atom().Value[static_cast<std::size_t>(s)] = x;
  }
  // fo at s2 and hp, after a fresh cycle so that objects take their slots anew.
  static std::complex<float> fo(float s2, const float hp[3], bool sash = false, float* dfr = nullptr,
                                float* dfi = nullptr) {
    ++tables::Job_Controls.Current_Cycle;
    float fr = 0, fi = 0;
    sf::Object_Form_Factor_Dispatch(sash, 1, 1, -1, 1, s2, hp, fr, fi, dfr, dfi);
    return {fr, fi};
  }
};

// Every refined slot's derivative against central differences of fo.
void check_derivatives(float s2, const float hp[3], bool sash, const std::vector<int>& slots, double rel = 2e-3) {
  float dfr[65], dfi[65];
  Object_Fixture::fo(s2, hp, sash, dfr, dfi);
  for (int s : slots) {
    auto& v = Object_Fixture::atom().Value[static_cast<std::size_t>(s)];
    const float x = v, h = std::max(1e-3f, 1e-3f * std::fabs(x));
    v = x + h;
    const auto up = Object_Fixture::fo(s2, hp, sash);
    v = x - h;
    const auto dn = Object_Fixture::fo(s2, hp, sash);
    v = x;
    const double nr = (double(up.real()) - dn.real()) / (2.0 * h), ni = (double(up.imag()) - dn.imag()) / (2.0 * h);
    const double scale = std::max({1.0, std::fabs(nr), std::fabs(ni)});
    EXPECT_NEAR(dfr[s], nr, rel * scale) << "slot " << s;
    EXPECT_NEAR(dfi[s], ni, rel * scale) << "slot " << s;
  }
}

const float Hkl[3] = {1.0f, -2.0f, 3.0f};

}  // namespace

TEST(ObjectFormFactor, ValuesAgainstNumpy) {
  const auto ref = reference();
  const float hp0[3] = {1, 0, 0};
  {
    Object_Fixture f("SPHS");
    const auto& r = ref.at("sphs");
    Object_Fixture::set({{19, float(r[1])}, {20, float(r[2])}});
    const auto v = Object_Fixture::fo(float(r[0]), hp0);
    EXPECT_NEAR(v.real(), r[3], 2e-4 * std::fabs(r[3]));
    EXPECT_NEAR(v.imag(), r[4], 1e-6);
    EXPECT_GT(std::fabs(v.real() - r[3] * 1.001), 2e-4 * std::fabs(r[3]));  // a perturbed reference fails
  }
  for (const char* key : {"sphe1", "sphe2"}) {
    Object_Fixture f("SPHE");
    const auto& r = ref.at(key);
    Object_Fixture::set({{19, float(r[1])}, {20, float(r[2])}, {21, key[4] == '1' ? 1.0f : 2.0f}});
    const auto v = Object_Fixture::fo(float(r[0]), hp0);
    EXPECT_NEAR(v.real(), r[3], 2e-4 * std::fabs(r[3])) << key;
    EXPECT_EQ(v.imag(), 0.0f);
  }
  const float q[3] = {0, 0, 1};
  float D[12], fo = 1;
  {
    const auto& r = ref.at("elli");
    sf::Calc_Object_Shape_Factor("ELLI", 0, 0, 0, float(r[0]), float(r[1]), float(r[2]), float(r[3]), float(r[4]), 0, 0,
                                 float(r[4]), float(r[5]), float(r[6]), float(r[7]), float(r[8]), 0.0f, 0, q, fo, D);
    EXPECT_NEAR(fo, r[9], 2e-4 * std::fabs(r[9]));
    EXPECT_GT(std::fabs(fo - r[9] * 1.001), 2e-4 * std::fabs(r[9]));
  }
  {
    const auto& r = ref.at("cyli");
    sf::Calc_Object_Shape_Factor("CYLI", 0, 0, 0, float(r[0]), float(r[1]), float(r[2]), float(r[3]), 0, 0, 0, 0,
                                 float(r[4]), float(r[5]), 0, float(r[6]), 0.0f, 0, q, fo, D);
    EXPECT_NEAR(fo, r[7], 5e-4 * std::fabs(r[7]));
  }
  {
    const auto& r = ref.at("para");
    sf::Calc_Object_Shape_Factor("PARA", 0, 0, 0, float(r[0]), float(r[1]), float(r[2]), float(r[3]), float(r[4]),
                                 float(r[5]), float(r[6]), 0, float(r[7]), float(r[8]), 0, float(r[9]), float(r[10]), 0,
                                 q, fo, D);
    EXPECT_NEAR(fo, r[11], 2e-4 * std::fabs(r[11]));
  }
  {
    // The whole path: indices of the oblique cell, the orientation, the spheroids.
    Object_Fixture f("ELLI");
    const auto& r = ref.at("elli_path");
    Object_Fixture::set({{19, 1.1f}, {20, 0.7f}, {21, 0.5f}, {22, 1.4f}, {26, 0.3f}, {27, 0.9f}, {28, -0.4f},
                         {29, 0.6f}, {30, 0.3f}, {31, 0.1f}});
    const auto v = Object_Fixture::fo(float(r[3]), Hkl);
    EXPECT_NEAR(v.real(), r[6], 2e-4 * std::fabs(r[6]) + 2e-6);
    EXPECT_GT(std::fabs(v.real() - r[6] * 1.01), 2e-4 * std::fabs(r[6]) + 2e-6);
  }
  {
    Object_Fixture f("SASH");
    auto& rec = tables::SASH_Records[1];
    rec.Type = "ylmp";
    rec.N = 6;
    const int terms[6][3] = {{0, 0, 1}, {1, 1, 1}, {2, 1, -1}, {3, 2, 1}, {4, 0, 1}, {6, 3, -1}};
    const float c[6] = {1.0f, 0.4f, -0.3f, 0.25f, 0.6f, -0.2f};
    for (int t = 0; t < 6; ++t) {
      rec.Entries[static_cast<std::size_t>(t + 1)] = {terms[t][0], terms[t][1], terms[t][2]};
      Object_Fixture::atom().Value[static_cast<std::size_t>(21 + t)] = c[t];
    }
    // Local axes by rows (0 1 0), (-1 0 0), (0 0 1), given column by column.
    rec.Matrix = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    Object_Fixture::atom().Spc = 1;
    const auto& r = ref.at("sash");
    Object_Fixture::set({{19, float(r[4])}, {20, float(r[5])}});
    const auto v = Object_Fixture::fo(float(r[3]), Hkl, true);
    EXPECT_NEAR(v.real(), r[6], 2e-4 * std::fabs(r[6]));
    EXPECT_NEAR(v.imag(), r[7], 2e-4 * std::fabs(r[7]));
    EXPECT_GT(std::fabs(v.imag() - r[7] * 1.001), 2e-4 * std::fabs(r[7]));
    // Every derivative of the expansion, real and imaginary parts.
    for (int s = 19; s <= 26; ++s) Object_Fixture::atom().Number[static_cast<std::size_t>(s)] = 1;
    check_derivatives(float(r[3]), Hkl, true, {19, 20, 21, 22, 23, 24, 25, 26});
    // Without dfi nothing is stored.
    float dfr[65];
    dfr[19] = 5.0f;
    float fr, fi;
    sf::Calc_SASH_Form_Factor(1, 1, -1, 1, float(r[3]), Hkl, fr, fi, dfr, nullptr);
    EXPECT_EQ(dfr[19], 0.0f);
  }
}

TEST(ObjectFormFactor, LimitCases) {
  const float hp[3] = {1, 0, 0};
  const float s2 = 0.04f, x0 = float(12.566370614359172 * 0.2);
  {
    // ANOM with P19 = P20 = 0: the free atom without anomalous part.
    Object_Fixture f("ANOM");
    const auto v = Object_Fixture::fo(s2, hp);
    const float* c = &tables::Scattering_Tables(1, 1).Coeff[1];
    double free_atom = c[8];
    for (int i = 0; i < 4; ++i) free_atom += c[2 * i] * std::exp(-double(c[2 * i + 1]) * s2);
    EXPECT_NEAR(v.real(), free_atom, 1e-5 * free_atom);
    EXPECT_EQ(v.imag(), 0.0f);
  }
  {
    // ELLI with e = 1 and R2 = R3 = 0 is a sphere of radius R1 with weight w1.
    const float q[3] = {0, 0, 1};
    float D[12], fo;
    sf::Calc_Object_Shape_Factor("ELLI", 0, 0, 0, x0, 1.3f, 0, 0, 1.0f, 0, 0, 1.0f, 0.7f, 0, 0, 0.6f, 0.2f, 0, q, fo, D);
    const double X = 1.3 * x0;
    const double sphere = 4.1887903 * 1.3 * 1.3 * 1.3 * 0.7 * 3 * (std::sin(X) - X * std::cos(X)) / (X * X * X);
    EXPECT_NEAR(fo, sphere, 1e-5 * std::fabs(sphere));
    // The cylinder along its axis: 0.
    sf::Calc_Object_Shape_Factor("CYLI", 0, 0, 0, x0, 0.6f, 1.5f, 2.2f, 0, 0, 0, 0, 0.7f, 0.4f, 0, 0.0f, 0.3f, 0, q, fo, D);
    EXPECT_EQ(fo, 0.0f);
    // Just off the axis (theta 1e-7, J1 arguments near 1e-7) the tube tends to
    // pi (w1 Ri^2 + w2 Re^2) sin(x0 H) / x0, J1(y) being y/2 there.
    sf::Calc_Object_Shape_Factor("CYLI", 0, 0, 0, x0, 0.6f, 1.5f, 2.2f, 0, 0, 0, 0, 0.7f, 0.4f, 0, 1e-7f, 0.3f, 0, q, fo, D);
    const double axis = 3.141592653589793 * (0.7 * 0.36 + 0.4 * 2.25) * std::sin(double(x0) * 2.2) / x0;
    EXPECT_NEAR(fo, axis, 1e-5 * std::fabs(axis));
    // A negative inner radius gives the factor of the positive one: Ri J1(x0 Ri st)
    // is even in Ri (J1 is odd), and J1 of a negative argument is no error.
    float fo_pos, fo_neg;
    sf::Calc_Object_Shape_Factor("CYLI", 0, 0, 0, x0, 0.6f, 1.5f, 2.2f, 0, 0, 0, 0, 0.7f, 0.4f, 0, 0.8f, 0.3f, 0, q, fo_pos, D);
    sf::Calc_Object_Shape_Factor("CYLI", 0, 0, 0, x0, -0.6f, 1.5f, 2.2f, 0, 0, 0, 0, 0.7f, 0.4f, 0, 0.8f, 0.3f, 0, q, fo_neg,
                                 D);
    EXPECT_NE(fo_pos, 0.0f);
    EXPECT_FLOAT_EQ(fo_neg, fo_pos);
    // The boxes with q along an axis: w1 + w2.
    sf::Calc_Object_Shape_Factor("PARA", 0, 0, 0, x0, 0.5f, 0.9f, 1.3f, 0.8f, 0.4f, 0.6f, 0, 0.7f, 0.3f, 0, 0.0f, 0.0f,
                                 0, q, fo, D);
    EXPECT_FLOAT_EQ(fo, 1.0f);
  }
  {
    // SPHE: 1.7 is profile 1, 3 gives fo = 1.
    Object_Fixture f("SPHE");
    Object_Fixture::set({{19, 2.1f}, {20, 0.8f}, {21, 1.7f}});
    const auto p17 = Object_Fixture::fo(s2, hp);
    Object_Fixture::set({{21, 1.0f}});
    EXPECT_EQ(Object_Fixture::fo(s2, hp), p17);
    Object_Fixture::set({{21, 3.0f}});
    EXPECT_EQ(Object_Fixture::fo(s2, hp), std::complex<float>(1, 0));
    // A graded sphere at a tiny radius tends to its scale.
    Object_Fixture::set({{19, 1.0e-4f}, {21, 2.0f}});
    EXPECT_NEAR(Object_Fixture::fo(s2, hp).real(), 0.8f, 1e-6);
  }
  {
    // SPHS with P19 -> 0: f P20 + i f''.
    Object_Fixture f("SPHS");
    Object_Fixture::set({{19, 0.0f}, {20, 3.0f}});
    const auto v = Object_Fixture::fo(s2, hp);
    const auto anom = Object_Fixture::fo;
    (void)anom;
    EXPECT_NEAR(v.imag(), 3.204f, 1e-6);
  }
  {
    // The tube along z in a cubic cell: q along its axis and perpendicular
    // to it give 0.
    Object_Fixture f("CYLI");
    auto& m = tables::Phase_Matrix_Tables[1].Orth_Cr_Copy;
    m = {{{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}};
    Object_Fixture::set({{19, 0.6f}, {20, 1.5f}, {21, 2.2f}, {29, 0.7f}, {30, 0.4f}});
    const float along[3] = {0, 0, 1}, across[3] = {1, 0, 0};
    EXPECT_EQ(Object_Fixture::fo(s2, along), std::complex<float>(0, 0));
    EXPECT_EQ(Object_Fixture::fo(s2, across), std::complex<float>(0, 0));
  }
  {
    // DIPO: fo = 1, no listing, no limit on the atom number.
    Object_Fixture f("DIPO");
    EXPECT_EQ(Object_Fixture::fo(s2, hp), std::complex<float>(1, 0));
    EXPECT_TRUE(f.files.lines(7).empty());
  }
  {
    // SASH with one l = 0 term and c1 = 1: P20 (f + i f'') sin x / x.
    Object_Fixture f("SASH");
    auto& rec = tables::SASH_Records[1];
    rec = tables::SASH_Record{};
    rec.Type = "klj";
    rec.N = 1;
    rec.Entries[1] = {0, 1, 0};
    Object_Fixture::atom().Spc = 1;
    Object_Fixture::set({{19, 1.2f}, {20, 2.5f}, {21, 1.0f}});
    const auto v = Object_Fixture::fo(s2, Hkl, true);
    const float* c = &tables::Scattering_Tables(1, 1).Coeff[1];
    double fx = c[8] - 1.179;
    for (int i = 0; i < 4; ++i) fx += c[2 * i] * std::exp(-double(c[2 * i + 1]) * s2);
    const double x = 1.2 * x0, sinc = std::sin(x) / x;
    EXPECT_NEAR(v.real(), 2.5 * fx * sinc, 2e-5 * std::fabs(2.5 * fx));
    EXPECT_NEAR(v.imag(), 2.5 * 3.204 * sinc, 2e-5 * 2.5 * 3.204);
  }
}

TEST(ObjectFormFactor, DerivativesAgainstCentralDifferences) {
  const float s2 = 0.0963144044f;
  {
    Object_Fixture f("ELLI");
    Object_Fixture::set({{19, 1.1f}, {20, 0.7f}, {21, 0.5f}, {22, 1.4f}, {26, 0.3f}, {27, 0.9f}, {28, -0.4f},
                         {29, 0.6f}, {30, 0.3f}, {31, 0.1f}});
    check_derivatives(s2, Hkl, false, {19, 20, 21, 22, 26, 27, 28, 29, 30, 31});
  }
  {
    Object_Fixture f("CYLI");
    Object_Fixture::set({{19, 0.6f}, {20, 1.5f}, {21, 2.2f}, {26, 0.3f}, {27, 0.9f}, {28, -0.4f}, {29, 0.7f}, {30, 0.4f}});
    check_derivatives(s2, Hkl, false, {19, 20, 21, 26, 27, 28, 29, 30});
  }
  {
    Object_Fixture f("PARA");
    Object_Fixture::set({{19, 0.5f}, {20, 0.9f}, {21, 1.3f}, {22, 0.8f}, {23, 0.4f}, {24, 0.6f}, {26, 0.3f},
                         {27, 0.9f}, {28, -0.4f}, {29, 0.7f}, {30, 0.3f}});
    check_derivatives(s2, Hkl, false, {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30});
  }
  for (float profile : {1.0f, 2.0f}) {
    Object_Fixture f("SPHE");
    Object_Fixture::set({{19, 2.1f}, {20, 0.8f}, {21, profile}});
    check_derivatives(s2, Hkl, false, {19, 20});
  }
  {
    Object_Fixture f("SPHS");
    Object_Fixture::set({{19, 1.3f}, {20, 12.0f}});
    check_derivatives(s2, Hkl, false, {19, 20});
  }
  {
    Object_Fixture f("ANOM");
    Object_Fixture::set({{19, 0.3f}, {20, 1.2f}});
    check_derivatives(s2, Hkl, false, {19, 20});
  }
}

// The sphere of one species has a path of its own when no derivative is
// wanted: the same value as with derivatives, at x = 0 (s2 or the radius 0)
// the species factor times slot 20, and past the short sine's range.
TEST(ObjectFormFactor, SphereWithoutDerivativesKeepsItsValue) {
  struct Case {
    float s2, R;
  };
  const Case cases[] = {{0.0f, 1.3f}, {0.37f, 0.0f}, {1e-12f, 0.8f}, {0.004f, 0.3f},  {0.37f, 1.3f},
                        {0.37f, 2.5f}, {2.9f, 17.0f}, {4.0f, 3000.0f}, {4.0f, 5000.0f}, {-0.1f, 1.3f}};
  const float hp[3] = {1, 0, 0};
  for (const auto& c : cases) {
    Object_Fixture f("SPHS");
    Object_Fixture::set({{19, c.R}, {20, 12.0f}});
    float dfr[65], dfi[65];
    const auto with = Object_Fixture::fo(c.s2, hp, false, dfr, dfi);
    tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    const auto without = Object_Fixture::fo(c.s2, hp);
    EXPECT_NEAR(without.real(), with.real(), 1.2e-7 * std::fabs(with.real()) + 1e-12) << c.s2 << " " << c.R;
    EXPECT_EQ(without.imag(), with.imag());
    const double x = 4.0 * 3.14159265358979 * std::sqrt(std::max(double(c.s2), 0.0)) * c.R;
    if (x == 0.0) {
      // F itself: f0 + f' at s2 (0 below), times slot 20.
      Object_Fixture::set({{19, 0.0f}});
      tables::Job_Controls.Number_Of_Refined_Parameters = 1;
      EXPECT_EQ(without.real(), Object_Fixture::fo(c.s2, hp, false, dfr, dfi).real());
    }
  }
}

TEST(ObjectFormFactor, ObjectsAreListedOncePerCycle) {
  Object_Fixture f("CYLI");
  Object_Fixture::set({{1, 0.25f}, {19, 0.6f}, {20, 1.5f}, {21, 2.2f}, {29, 0.7f}, {30, 0.4f}});
  float fr, fi;
  tables::Job_Controls.Current_Cycle = 7;
  sf::Calc_Object_Form_Factor(1, 1, -1, 1, 0.04f, Hkl, fr, fi);
  sf::Calc_Object_Form_Factor(1, 1, -1, 1, 0.05f, Hkl, fr, fi);
  auto out = f.files.lines(7);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[1], "                                 Form factor option");
  EXPECT_EQ(out[4], "               ====================================================");
  EXPECT_EQ(out[7], " ==> Obj1       0.25000 0.00000 0.00000");
  EXPECT_EQ(out[8], "         Rint.=  0.600   Rext.=  1.500   Height=  2.200");
  // A change of parameters within the cycle is not seen; the next cycle lists again.
  Object_Fixture::set({{19, 0.9f}});
  float fr2;
  sf::Calc_Object_Form_Factor(1, 1, -1, 1, 0.04f, Hkl, fr2, fi);
  tables::Job_Controls.Current_Cycle = 8;
  sf::Calc_Object_Form_Factor(1, 1, -1, 1, 0.04f, Hkl, fr2, fi);
  EXPECT_EQ(f.files.lines(7).size(), 22u);
}

TEST(ObjectFormFactorDeathTest, MoreThanAHundredObjectsStop) {
  Object_Fixture f("ELLI");
  auto& a = tables::Atom_Tables(101);
  a = Object_Fixture::atom();
  float fr, fi;
  EXPECT_EXIT(sf::Calc_Object_Form_Factor(1, 1, -1, 101, 0.04f, Hkl, fr, fi), ::testing::ExitedWithCode(1),
              "Too many form factors");
}

TEST(ObjectFormFactor, KernelHookIsInstalled) { EXPECT_NE(sf::Object_Form_Factor, nullptr); }

// The box's sines and cosines over arguments from 0.01 to beyond 1e5 (the
// end where the lanes hand over to the C library), across the quadrant
// boundaries, against the same product in long double.
TEST(ObjectFormFactor, BoxFactorOverWideArguments) {
  const float Lx = 0.8f, Ly = 1.3f, Lz = 0.45f, th = 0.7f, ph = 0.4f;
  const long double st = std::sin((long double)th), ct = std::cos((long double)th), sp = std::sin((long double)ph),
                    cp = std::cos((long double)ph);
  int checked = 0;
  for (double x = 0.01; x < 4e5; x *= 1.0137) {
    for (const double x0d : {x, double(M_PI / 2 / (Lx * st * cp)) * std::round(x)}) {
      const float x0 = float(x0d);
      if (!(x0 > 0.0f)) continue;
      const long double a = x0 * (long double)Lx * st * cp, b = x0 * (long double)Ly * st * sp,
                        c = x0 * (long double)Lz * ct;
      const long double Q = (long double)x0 * x0 * x0 * st * st * ct * 2 * sp * cp;
      const long double F = 16 * std::sin(a) * std::sin(b) * std::sin(c) / Q;
      const long double dLx = 16 * std::cos(a) * (a / Lx) * std::sin(b) * std::sin(c) / Q;
      float d[5];
      const float got = sf::Calc_Box_Factor(x0, Lx, Ly, Lz, th, ph, true, d);
      // The error is relative to the scale of the factor, not to its value
      // near a zero of a sine; at 1e5 the argument itself carries 1e-11.
      const long double tol = 2e-6L * (1 + 1e-5L * a) * 16 / std::fabs(Q);
      ASSERT_NEAR(got, double(F), double(tol)) << "x0 " << x0;
      ASSERT_NEAR(d[0], double(dLx), double(tol * std::fabs(a / Lx))) << "x0 " << x0;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}
