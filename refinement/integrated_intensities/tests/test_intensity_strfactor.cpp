// The structure-factor dispatch of integrated-intensity reflections with
// recording kernels: for every row of the phase-type table the kernel
// called and its options (domain matrix, translation, mode, chirality); the
// domain and chirality sums with their derivatives against central
// differences of the populations and the chiral fraction; the twin mode
// reset at the next call; F2 = 0 for a phase type without a kernel.
#include "refinement/integrated_intensities/intensity_strfactor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/cycle/reflections_general.h"
#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

struct Call_Record {
  std::string kernel;
  bool chirality = false, domain = false, translation = false;
  char mode = 'N';
  int d00 = 0;  // first element of the domain matrix
};
std::vector<Call_Record> calls;

// A magnetic kernel whose value depends on the domain matrix and the
// chirality, so that the sums can be checked.
float value_of(const magnetic_sf::Call_Options& o) {
  float v = 10.0f;
  if (o.domain) v += 3.0f * static_cast<float>((*o.domain)[0]) + 5.0f * static_cast<float>((*o.domain)[4]);
  if (o.chirality) v += 7.0f;
  return v;
}
template <const char* Name>
void magnetic(const magnetic_sf::Magnetic_Reflection&, float& F2, const magnetic_sf::Call_Options& o) {
  calls.push_back({Name, o.chirality, o.domain != nullptr, o.translation != nullptr, o.mode,
                   o.domain ? (*o.domain)[0] : 0});
  F2 = value_of(o);
}
template <const char* Name>
void nuclear(const structure_factors::Nuclear_Reflection&, float& F2) {
  calls.push_back({Name});
  F2 = 100.0f;
}
constexpr char kJbt0[] = "Jbt0", kJbt4[] = "Jbt4", kJbt6[] = "Jbt6", kJbt15[] = "Jbt15", kJbt1[] = "Jbt1",
               kIsy[] = "Jbt1_Isy", kHel[] = "Jbt1_Hel", kOrbital[] = "Orbital";

void install() {
  auto& k = ii::Kernels();
  k.Jbt0 = nuclear<kJbt0>;
  k.Jbt4 = nuclear<kJbt4>;
  k.Jbt6 = nuclear<kJbt6>;
  k.Jbt15 = nuclear<kJbt15>;
  k.Jbt1 = magnetic<kJbt1>;
  k.Jbt1_Isy = magnetic<kIsy>;
  k.Jbt1_Hel = magnetic<kHel>;
  k.Jbt5 = [](const magnetic_sf::Cone_Reflection&, float& F2) {
    calls.push_back({"Jbt5"});
    F2 = 3.0f;
  };
  k.Jbt10 = [](const magnetic_sf::Jbt10_Reflection&, float& In, float& Im, const magnetic_sf::Call_Options& o) {
    calls.push_back({"Jbt10", o.chirality, o.domain != nullptr, o.translation != nullptr, o.mode,
                     o.domain ? (*o.domain)[0] : 0});
    In = 100.0f;
    Im = value_of(o);
  };
  k.Orbital = [](const magnetic_factors::Orbital_Reflection&, float& F2) {
    calls.push_back({kOrbital});
    F2 = 100.0f;
  };
  k.Jbt6_Magnetic = [](const modes::Mode_Reflection&, float& N, float& M, const modes::Mode_Domain& d) {
    calls.push_back({"Jbt6_Magnetic", false, d.P != nullptr, d.t != nullptr, d.mode, d.P ? (*d.P)[0] : 0});
    N = 100.0f;
    M = d.P ? 10.0f + 3.0f * static_cast<float>((*d.P)[0]) + 5.0f * static_cast<float>((*d.P)[4]) : 10.0f;
  };
}

constexpr int Row_ = 5;

float dispatch() {
  calls.clear();
  const int hi[3] = {1, 0, 2};
  const float h[3] = {1, 0, 2};
  float F2 = -99.0f;
  ii::Calc_Intensity_StrFactor(1, Row_, 1, 2, 3, 0, 1, hi, h, 0.04f, F2);
  return F2;
}

// Three domains, matrices diag(1,1,1), diag(-1,1,1), diag(1,-1,1); populations
// 0.5, 0.3, 0.2 (partners 0.1, 0.05, 0.05 when chirality is on).
tables::Magnetic_Domain_Set_Type& three_domains(bool chirality, bool twin, bool translations) {
  auto& set = tables::Magnetic_Domain_Sets[1];
  set = {};
  set.nd = 3;
  set.Chirality = chirality;
  set.Twin = twin;
  set.Translation = translations;
  const int d[3][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}};
  const float pop[3][2] = {{0.5f, 0.1f}, {0.3f, 0.05f}, {0.2f, 0.05f}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 0; j < 3; ++j) set.Rotation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] = d[i - 1][j];
    set.Population[static_cast<std::size_t>(i)] = {pop[i - 1][0], pop[i - 1][1]};
  }
  tables::Phase_Tables(1).Domain_Set_Index = 1;
  return set;
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ii_test::Fresh(10, 8);
    ii_test::Phase(1);
    install();
    tables::Job_Controls.Number_Of_Refined_Parameters = 4;
  }
  void TearDown() override {
    ii::Reset_Intensity_Kernels();
    tables::Magnetic_Domain_Sets[1] = {};
    ii_test::Release();
  }
  static void phase(int jbt, int isy = 0, int hel = 0, int ihkl = 0) {
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = jbt, ph.Isy = isy, ph.Hel = hel;
    dimensions::Refinement_Arrays.IHKL(Row_, 1) = ihkl;
  }
  static std::string sequence() {
    std::string s;
    for (const auto& c : calls) s += c.kernel + (c.chirality ? "-" : "") + (c.domain ? "D" : "") +
                                     (c.translation ? "t" : "") + (c.mode == 'T' ? "T" : "") + " ";
    return s;
  }
};

}  // namespace

TEST_F(Dispatch, EveryRowOfTheTableCallsItsKernel) {
  struct Case {
    int jbt, isy, hel, ihkl, magmat, nvk, mag_flag, icod;
    const char* seq;
    float F2;
  };
  const Case table[] = {
      {0, 0, 0, 0, 0, 0, 0, 1, "Jbt0 ", 100},
      {4, 0, 0, 0, 0, 0, 0, 1, "Jbt4 ", 100},
      {6, 0, 0, 0, 0, 0, 0, 1, "Jbt6 ", 100},
      {-6, 0, 0, 0, 0, 0, 0, 1, "Jbt6_Magnetic ", 110},
      {1, 0, 2, 0, 0, 0, 0, 1, "Jbt1_Hel ", 10},
      {-1, -2, 0, 0, 0, 0, 0, 1, "Jbt1_Isy ", 10},
      {1, 0, 0, 0, 0, 0, 0, 1, "Jbt1 ", 10},
      {5, 0, 0, 0, 0, 0, 0, 1, "Jbt5 ", 3},
      {10, 2, 0, 0, 0, 0, 0, 1, "Jbt10 ", 110},
      {10, 0, 2, 1, 0, 1, 0, 1, "Jbt1_Hel ", 10},
      {-10, -2, 0, 1, 0, 1, 0, 1, "Jbt1_Isy ", 10},
      {10, 0, 0, 0, 1, 0, 0, 1, "Jbt0 Jbt1 ", 110},
      {10, -2, 2, 0, 1, 0, 0, 1, "Jbt0 Jbt1_Isy ", 110},  // no helix for reflections without k
      {10, 0, 0, 0, 0, 0, 1, 1, "Jbt0 Jbt1 ", 110},       // the "Mag" rule
      {10, 0, 0, 0, 0, 0, 0, 0, "", 0},                   // ICOD 0, IWW 0, MagMat 0
      {15, 0, 0, 0, 0, 0, 0, 1, "Jbt15 ", 100},
      {2, 0, 0, 0, 0, 0, 0, 1, "", 0},
      {3, 0, 0, 0, 0, 0, 0, 1, "", 0},
  };
  for (const auto& c : table) {
    phase(c.jbt, c.isy, c.hel, c.ihkl);
    auto& ph = tables::Phase_Tables(1);
    ph.Nvk = c.nvk;
    ph.Mag_Symmetry_Below = c.mag_flag;
    tables::Phase_Symmetry_Tables(1).MagMat = c.magmat;
    dimensions::Refinement_Arrays.ICOD(Row_, 1) = c.icod;
    cycle::Set_Magnetic_Intensity(Row_, 1, -5.0f);
    const float F2 = dispatch();
    if (c.jbt == 10 && c.icod == 0) EXPECT_FLOAT_EQ(cycle::Magnetic_Intensity(Row_, 1), -5.0f);
    EXPECT_EQ(sequence(), c.seq) << c.jbt << " " << c.isy << " " << c.hel;
    EXPECT_FLOAT_EQ(F2, c.F2) << c.jbt << " " << c.seq;
  }
  // A row that keeps no magnetic part (the Jbt 3 row last) leaves the store
  // as it was.
  EXPECT_FLOAT_EQ(cycle::Magnetic_Intensity(Row_, 1), -5.0f);
}

// Flipping ratios of a Jbt +-10 phase go to the flipping-ratio kernel alone,
// whatever Isy, the propagation vector and MagMat, and keep no magnetic part;
// the kernel installed at start is the orbital one.
TEST_F(Dispatch, FlippingRatiosOfJbt10GoToTheOrbitalKernelAlone) {
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  tables::Phase_Symmetry_Tables(1).MagMat = 1;
  for (int jbt : {10, -10})
    for (int isy : {0, 2, -2})
      for (int ihkl : {0, 1}) {
        phase(jbt, isy, 0, ihkl);
        cycle::Set_Magnetic_Intensity(Row_, 1, -5.0f);
        EXPECT_FLOAT_EQ(dispatch(), 100.0f);
        EXPECT_EQ(sequence(), "Orbital ") << jbt << " " << isy << " " << ihkl;
        EXPECT_FLOAT_EQ(cycle::Magnetic_Intensity(Row_, 1), -5.0f);
      }
  // Other phase types do not look at Itypdata.
  phase(1);
  dispatch();
  EXPECT_EQ(sequence(), "Jbt1 ");
  ii::Reset_Intensity_Kernels();
  EXPECT_EQ(ii::Kernels().Orbital, &magnetic_factors::Calc_Orbital_Magnetic_SF);
}

TEST_F(Dispatch, Jbt15SatelliteFlagsChooseItsParts) {
  phase(15, 0, 0, 1);
  auto& ph = tables::Phase_Tables(1);
  tables::Phase_Symmetry_Tables(1).MagMat = 1;
  EXPECT_FLOAT_EQ(dispatch(), 0.0f);  // neither flag
  EXPECT_EQ(sequence(), "");
  ph.Fourier_Vector_In_Use[1] = 1;
  ph.Vector_In_Use[1] = 1;
  EXPECT_FLOAT_EQ(dispatch(), 110.0f);
  EXPECT_EQ(sequence(), "Jbt15 Jbt1 ");
  EXPECT_FLOAT_EQ(cycle::Magnetic_Intensity(Row_, 1), 10.0f);
}

TEST_F(Dispatch, DomainsSumWithPopulationsAndTheirDerivatives) {
  phase(1);
  auto& set = three_domains(false, false, true);
  set.Population_Number[1][0] = 1, set.Population_Code[1][0] = 1.0f;
  set.Population_Number[2][0] = 2, set.Population_Code[2][0] = 1.0f;
  auto& D = dimensions::Refinement_Arrays.DERIV;
  for (int i = 1; i <= 4; ++i) D(i) = 0.0f;
  const float F2 = dispatch();
  // Domain values 10 + 3 d00 + 5 d11: 18, 12, 8.
  EXPECT_FLOAT_EQ(F2, 0.5f * 18 + 0.3f * 12 + 0.2f * 8);
  EXPECT_EQ(sequence(), "Jbt1Dt Jbt1Dt Jbt1Dt ");
  EXPECT_FLOAT_EQ(D(1), 18.0f - 8.0f);
  EXPECT_FLOAT_EQ(D(2), 12.0f - 8.0f);
  EXPECT_FLOAT_EQ(D(3), 0.0f);
  EXPECT_FLOAT_EQ(cycle::Magnetic_Intensity(Row_, 1), F2);
  // The basis-function kernel takes no translation; the twin mode is 'T'
  // for every domain call and 'N' again at the next call without set.
  tables::Phase_Tables(1).Isy = -2;
  set.Twin = true;
  dispatch();
  EXPECT_EQ(sequence(), "Jbt1_IsyDT Jbt1_IsyDT Jbt1_IsyDT ");
  tables::Phase_Tables(1).Domain_Set_Index = 0;
  dispatch();
  EXPECT_EQ(sequence(), "Jbt1_Isy ");
}

TEST_F(Dispatch, ChiralPartnersAndTheChiralFraction) {
  phase(1);
  auto& set = three_domains(true, false, false);
  for (int d = 1; d <= 3; ++d)
    for (int c = 0; c < 2; ++c) {
      set.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] = d == 3 && c == 1 ? 0 : 1;
      set.Population_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] = 1.0f;
    }
  // Every refined population is parameter 1: its derivative is the sum of
  // the differences to F²(2,3).
  auto& D = dimensions::Refinement_Arrays.DERIV;
  D(1) = 0.0f;
  const float F2 = dispatch();
  EXPECT_EQ(calls.size(), 6u);
  const float F[3][2] = {{18, 25}, {12, 19}, {8, 15}};
  float expect = 0.0f, dexp = 0.0f;
  const float pop[3][2] = {{0.5f, 0.1f}, {0.3f, 0.05f}, {0.2f, 0.05f}};
  for (int d = 0; d < 3; ++d) {
    expect += pop[d][0] * F[d][0] + pop[d][1] * F[d][1];
    dexp += (F[d][0] - F[2][1]) + (d == 2 ? 0.0f : F[d][1] - F[2][1]);
  }
  EXPECT_FLOAT_EQ(F2, expect);
  EXPECT_FLOAT_EQ(D(1), dexp);
  // Without a set and the chirality switch on: (1 - c) F+ + c F-, dF/dc = F- - F+.
  tables::Phase_Tables(1).Domain_Set_Index = 0;
  tables::Phase_Line_Tables(1).Chiral_Fraction_Flag = -1;
  tables::Phase_Parameters.Value(1, tables::Chiral_Fraction_Slot, 1) = 0.25f;
  ii_test::Refine_Phase(1, tables::Chiral_Fraction_Slot, 2, 1.0f);
  D(2) = 0.0f;
  EXPECT_FLOAT_EQ(dispatch(), 0.75f * 10.0f + 0.25f * 17.0f);
  EXPECT_EQ(sequence(), "Jbt1 Jbt1- ");
  EXPECT_FLOAT_EQ(D(2), 7.0f);
}

// The Laue form: Jbt -6 as 6 without domains, the nuclear part of a Jbt 10
// reflection whatever its codes, no combined kernel for Isy 2, nothing for
// Jbt 15 (F2 as the caller left it), and the reflection's own vector given
// to the magnetic kernels in place of the row's IHKL.
TEST_F(Dispatch, LaueFormDiffersWhereItShould) {
  struct Case {
    int jbt, isy, kvec, magmat, icod;
    const char* seq;
    float F2;
  };
  const Case table[] = {
      {6, 0, 0, 0, 1, "Jbt6 ", 100},
      {-6, 0, 0, 0, 1, "Jbt6 ", 100},
      {10, 0, 0, 0, 0, "Jbt0 ", 100},           // ICOD 0: still the nuclear part
      {10, 2, 0, 1, 1, "Jbt0 Jbt1 ", 110},      // Isy 2: no combined kernel
      {10, 0, 1, 0, 1, "Jbt1 ", 10},            // a reflection with a vector: M
      {15, 0, 0, 0, 1, "", -99},
      {2, 0, 0, 0, 1, "", -99},
  };
  three_domains(false, false, false);
  for (const auto& c : table) {
    phase(c.jbt, c.isy, 0, 0);
    if (c.jbt != -6) tables::Phase_Tables(1).Domain_Set_Index = 0;
    tables::Phase_Symmetry_Tables(1).MagMat = c.magmat;
    dimensions::Refinement_Arrays.ICOD(Row_, 1) = c.icod;
    calls.clear();
    int k_seen = -1;
    ii::Kernels().Jbt1 = [](const magnetic_sf::Magnetic_Reflection&, float& F2, const magnetic_sf::Call_Options& o) {
      calls.push_back({"Jbt1", o.chirality, o.domain != nullptr, o.translation != nullptr, o.mode, o.k_index});
      F2 = 10.0f;
    };
    const int hi[3] = {1, 0, 2};
    const float h[3] = {1, 0, 2};
    float F2 = -99.0f;
    ii::Calc_Laue_StrFactor(1, Row_, 1, 2, 3, 0, 1, hi, h, 0.04f, F2, c.kvec);
    for (const auto& r : calls)
      if (r.kernel == "Jbt1") k_seen = r.d00;
    EXPECT_EQ(sequence(), c.seq) << c.jbt << " " << c.isy << " " << c.kvec;
    EXPECT_FLOAT_EQ(F2, c.jbt == 15 || c.jbt == 2 ? -99.0f : c.F2) << c.jbt;
    if (k_seen >= 0) {
      EXPECT_EQ(k_seen, c.kvec) << c.jbt;
    }
  }
}
