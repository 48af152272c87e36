// The flipping ratios of the P 21/c fixture against the script's values
// (cctbx's nuclear structure factors, the density transforms of the model
// atoms summed over the operators, numpy's intensities for each extinction
// model), every derivative against central differences, the arrays left
// for the summaries, and the edge cases of the scale codes, given nuclear
// structure factors, centric sums, undefined ratios and extinction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_factors/magnetic_factors/flipping_extinction.h"
#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_factors/tests/flipping_fixture.h"

using namespace qv::magnetic_factors;
using namespace magnetic_factors_test;
namespace t = qv::tables;

namespace {

auto& ra() { return qv::dimensions::Refinement_Arrays; }

float ratio_of(const Fixture_Refl& x, int r, int cf = 1, int nops = 4) {
  float R = 0.0f;
  Calc_Orbital_Magnetic_SF({1, r, 1, nops, 5, 0, cf, x.h, x.s2}, R);
  return R;
}

const Flipping_Fixture& fixture() {
  static const Flipping_Fixture f = Read_Flipping_Fixture();
  return f;
}

TEST(OrbitalStructureFactor, FixtureCellAndSize) {
  const auto& f = fixture();
  ASSERT_EQ(f.refl.size(), 120u);
  Install_Flipping_Fixture(f, 0, false);
  const auto& c = t::Phase_Cell[1];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(c.Cr_Orth_cel(i + 1, j + 1), f.cr_orth[static_cast<std::size_t>(3 * i + j)], 1.0e-5f);
}

TEST(OrbitalStructureFactor, RatiosAndArraysMatchTheScript) {
  const auto& f = fixture();
  for (int ext = 0; ext <= 4; ++ext) {
    Install_Flipping_Fixture(f, ext, false);
    double fn_max = 0, fm_max = 0;
    for (const auto& x : f.refl) {
      fn_max = std::max(fn_max, std::hypot(x.FN[0], x.FN[1]));
      fm_max = std::max(fm_max, std::hypot(x.FM[0], x.FM[1]));
    }
    int strong = 0;
    for (int r = 1; r <= static_cast<int>(f.refl.size()); ++r) {
      const auto& x = f.refl[static_cast<std::size_t>(r - 1)];
      const float R = ratio_of(x, r);
      // Weak nuclear reflections (systematic absences among them): R
      // follows the single-precision round-off of a nuclear sum whose
      // largest values are a hundred times larger.
      const bool weak = std::hypot(x.FN[0], x.FN[1]) < 1.0e-2 * fn_max;
      EXPECT_NEAR(R, x.R[ext], (weak ? 1.0e-2 : 1.0e-5) * std::fabs(x.R[ext])) << "ext " << ext << " refl " << r;
      if (!weak) ++strong;
      if (ext != 0) continue;
      EXPECT_NEAR(ra().GGI(r, 1), x.FN[0], 1.0e-5 * fn_max) << r;
      EXPECT_NEAR(ra().CCI(r, 1), x.FN[1], 1.0e-5 * fn_max) << r;
      EXPECT_NEAR(ra().ASFA(r, 1), x.FM[0], 1.0e-5 * fm_max) << r;
      EXPECT_NEAR(ra().BSFA(r, 1), x.FM[1], 1.0e-5 * fm_max) << r;
      const auto& D = t::Run_Dimensions;
      EXPECT_NEAR(ra().BK(D.MaxPOINT - D.MaxREFLX + r, 1), x.FM[0] * x.FM[0] + x.FM[1] * x.FM[1], 2.0e-5 * fm_max * fm_max);
      // FHASEN: the phase of FM in [0, 2 pi).
      if (x.FM[0] * x.FM[0] + x.FM[1] * x.FM[1] > 1.0e-4) {
        double want = std::atan2(x.FM[1], x.FM[0]);
        if (want < 0) want += 2 * M_PI;
        const double got = ra().FHASEN(r, 1);
        EXPECT_NEAR(std::remainder(got - want, 2 * M_PI), 0.0, 1.0e-3) << r;
      }
    }
    EXPECT_GT(strong, 90) << ext;
  }
}

// Centric sums (two operators, cosine terms, N = 2) and the magnetic
// amplitude solved from the observed ratio (|Fou| = 6).
TEST(OrbitalStructureFactor, CentricSumsAndTheSolvedAmplitude) {
  const auto& f = fixture();
  Install_Flipping_Fixture(f, 0, false, 2);
  double fn_max = 0;
  for (const auto& x : f.refl) fn_max = std::max(fn_max, std::hypot(x.FN[0], x.FN[1]));
  int solved = 0;
  for (int r = 1; r <= static_cast<int>(f.refl.size()); ++r) {
    const auto& x = f.refl[static_cast<std::size_t>(r - 1)];
    const float R = ratio_of(x, r, 2, 2);
    const bool weak = std::hypot(x.FN[0], x.FN[1]) < 1.0e-2 * fn_max;
    EXPECT_NEAR(R, x.Rc, (weak ? 1.0e-2 : 1.0e-5) * std::fabs(x.Rc)) << r;
    EXPECT_NEAR(ra().ASFA(r, 1), 2 * x.FMc[0], 2.0e-6) << r;
    EXPECT_NEAR(ra().BSFA(r, 1), 2 * x.FMc[1], 2.0e-6) << r;
    EXPECT_TRUE(ra().FHASEN(r, 1) == 0.0f || std::fabs(ra().FHASEN(r, 1) - 3.1415927f) < 1e-6f);
    if (weak || std::fabs(x.alfi) > 1.0e3 || !std::isfinite(x.beti)) continue;
    EXPECT_NEAR(ra().ALFI(r, 1), x.alfi, 1.0e-3 * std::fabs(x.alfi) + 1.0e-4) << r;
    EXPECT_NEAR(ra().Aux_Arr(1, r), x.aux1, 1.0e-3 * std::fabs(x.aux1) + 1.0e-4) << r;
    EXPECT_NEAR(ra().Aux_Arr(2, r), x.aux2, 1.0e-3 * std::fabs(x.aux2) + 1.0e-4) << r;
    EXPECT_NEAR(ra().BETI(r, 1), x.beti, 2.0e-3 * std::fabs(x.beti) + 1.0e-4) << r;
    ++solved;
  }
  EXPECT_GT(solved, 90);
  // Other Fou: ALFI is ASFA and BETI 0.
  t::Pattern_Tables(1).Fou = 4;
  ratio_of(f.refl[0], 1, 2, 2);
  EXPECT_EQ(ra().ALFI(1, 1), ra().ASFA(1, 1));
  EXPECT_EQ(ra().BETI(1, 1), 0.0f);
}

// Every refined parameter: DERIV against a central difference of R, for
// every extinction model, acentric and centric sums: the scale, Ext1..Ext6,
// the model slots, and x, y, z, Biso, Occ and the six betas of every atom
// (model atoms and oxygens). The largest relative difference of each class
// is listed.
TEST(OrbitalStructureFactor, DerivativesAreCentralDifferences) {
  const auto& f = fixture();
  enum Class { Scale, Extinction, Model, Position, Biso, Occupancy, Beta, N_Classes };
  const char* names[N_Classes] = {"scale", "extinction", "model slots", "x, y, z", "Biso", "Occ", "betas"};
  double worst[N_Classes] = {};
  struct Sums {
    int cf, nops;
  };
  for (const Sums sums : {Sums{1, 4}, Sums{2, 2}})
    for (int ext : {0, 1, 2, 3, 4}) {
      if (sums.cf == 2 && ext != 0 && ext != 1) continue;
      Install_Flipping_Fixture(f, ext, true, sums.nops);
      // Small betas, so that their derivatives are not those of T = 1.
      for (int a = 1; a <= 5; ++a) {
        auto& at = t::Atom_Tables(a);
        const float beta[6] = {0.004f, 0.003f, 0.005f, 0.0005f, -0.0004f, 0.0003f};
        for (int i = 0; i < 6; ++i) at.Value[static_cast<std::size_t>(13 + i)] = beta[i];
        const int slots[11] = {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18};
        for (int i = 0; i < 11; ++i) {
          at.Number[static_cast<std::size_t>(slots[i])] = 170 + 11 * (a - 1) + i;
          at.Code[static_cast<std::size_t>(slots[i])] = 1.0f;
        }
      }
      for (int r = 1; r <= static_cast<int>(f.refl.size()); r += 7) {
        const auto& x = f.refl[static_cast<std::size_t>(r - 1)];
        auto& D = ra().DERIV;
        for (int i = 1; i <= 300; ++i) D(i) = 0.0f;
        const float R = ratio_of(x, r, sums.cf, sums.nops);
        std::vector<float> d(301);
        for (int i = 1; i <= 300; ++i) d[static_cast<std::size_t>(i)] = D(i);
        auto check = [&](Class c, int number, float& value, float step) {
          const float v0 = value;
          auto at = [&](float dv) {
            value = v0 + dv;
            const float y = ratio_of(x, r, sums.cf, sums.nops);
            value = v0;
            return double(y);
          };
          const double n1 = (at(step) - at(-step)) / (2.0 * step), n2 = (at(0.5f * step) - at(-0.5f * step)) / step;
          const double num = (4 * n2 - n1) / 3;
          for (int i = 1; i <= 300; ++i) D(i) = 0.0f;
          // R is a single-precision ratio of sums (of cancelling terms where
          // the nuclear part is weak): differences of it carry a noise of a
          // few 1e-7 R / step, hence the absolute floor.
          const double floor = std::max(5.0e-5, 2.0e-6 / step) * std::max(1.0f, std::fabs(R));
          const double got = d[static_cast<std::size_t>(number)];
          EXPECT_NEAR(got, num, 4.0e-3 * std::fabs(num) + floor)
              << names[c] << " ext " << ext << " cf " << sums.cf << " refl " << r << " number " << number;
          if (std::fabs(num) > 100 * floor) worst[c] = std::max(worst[c], std::fabs(got - num) / std::fabs(num));
        };
        auto& pp = t::Phase_Parameters;
        const int sc = std::abs(x.icod) == 6 ? 12 : std::abs(x.icod);
        check(Scale, pp.Number(1, sc, 1), pp.Value(1, sc, 1), 5.0e-2f);
        for (int m = 0; m < 6; ++m)
          if (pp.Number(1, 13 + m, 1) != 0)
            check(Extinction, pp.Number(1, 13 + m, 1), pp.Value(1, 13 + m, 1),
                  std::max(0.3f * std::fabs(pp.Value(1, 13 + m, 1)), 0.01f));
        for (int a = 1; a <= 5; ++a) {
          auto& at = t::Atom_Tables(a);
          for (int s = 19; s <= 64; ++s) {
            const int L = at.Number[static_cast<std::size_t>(s)];
            if (L == 0) continue;
            float& v = at.Value[static_cast<std::size_t>(s)];
            const int last_phase = at.Typ.view() == "QUAD" ? 28 : at.Typ.view() == "DISP" ? 26 : 0;
            const bool phase = s >= 22 && s % 2 == 0 && s <= last_phase;
            check(Model, L, v, phase ? 3.0f : 5.0e-2f * std::max(std::fabs(v), 1.0f));
          }
          auto slot = [&](int s) -> float& { return at.Value[static_cast<std::size_t>(s)]; };
          auto num = [&](int s) { return at.Number[static_cast<std::size_t>(s)]; };
          // Where the nuclear part nearly vanishes R is far from 1 and varies
          // faster than any step resolves in single precision: the structural
          // parameters are checked on the other reflections.
          if (std::max(std::fabs(R), 1.0f / std::max(std::fabs(R), 1.0e-6f)) > 4.0f) continue;
          for (int s = 1; s <= 3; ++s) check(Position, num(s), slot(s), 2.0e-4f);
          check(Biso, num(4), slot(4), 0.1f);
          check(Occupancy, num(5), slot(5), 0.05f);
          for (int s = 13; s <= 18; ++s) check(Beta, num(s), slot(s), 3.0e-4f);
        }
      }
    }
  for (int c = 0; c < N_Classes; ++c)
    std::printf("  central differences, %-12s largest relative difference %.2e\n", names[c], worst[c]);
}

TEST(OrbitalStructureFactor, ScaleCodes) {
  const auto& f = fixture();
  Install_Flipping_Fixture(f, 0, false);
  const auto& x = f.refl[0];
  const float base = ratio_of(x, 1);
  const float fm_base = ra().ASFA(1, 1);
  auto& pp = t::Phase_Parameters;
  const float sc_now = pp.Value(1, std::abs(x.icod) == 6 ? 12 : std::abs(x.icod), 1);
  // 6 is Sc6 (slot 12), not slot 6; -3 is Sc3.
  pp.Value(1, 6, 1) = 50.0f;
  for (int code : {6, -3}) {
    ra().ICOD(1, 1) = code;
    ratio_of(x, 1);
    const float sc = pp.Value(1, code == 6 ? 12 : 3, 1);
    EXPECT_NEAR(ra().ASFA(1, 1), fm_base * sc / sc_now, 1.0e-6f) << code;
  }
  // 0 and 7: the warning and scale 0 (FM = 0, R = 1 wherever FN is not 0).
  for (int code : {0, 7}) {
    ra().ICOD(1, 1) = code;
    run_services_test::Recording_Sink sink;
    const float R = ratio_of(x, 1);
    EXPECT_EQ(ra().ASFA(1, 1), 0.0f);
    EXPECT_EQ(R, 1.0f);
    ASSERT_FALSE(sink.boxes.empty()) << code;
    EXPECT_EQ(sink.boxes.back().title, "Error Message");
    EXPECT_EQ(sink.boxes.back().text, "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  }
  ra().ICOD(1, 1) = x.icod;
  EXPECT_EQ(ratio_of(x, 1), base);
}

TEST(OrbitalStructureFactor, NuclearStructureFactorsGiven) {
  const auto& f = fixture();
  Install_Flipping_Fixture(f, 0, false);
  const auto& x = f.refl[5];
  t::Integrated_Intensity_Tables.Nuclear_SF_Flag = true;
  ra().REFS(6, 5, 1) = 3.0f;
  ra().REFS(6, 6, 1) = -1.0f;
  // The atoms' scattering lengths play no part any more.
  for (int a = 1; a <= 5; ++a) t::Scattering_Tables(a, 1).Real1 = 99.0f;
  ratio_of(x, 6);
  EXPECT_EQ(ra().GGI(6, 1), 3.0f);
  EXPECT_EQ(ra().CCI(6, 1), -1.0f);
  EXPECT_NEAR(ra().ASFA(6, 1), x.FM[0], 1.0e-5);
  t::Integrated_Intensity_Tables.Nuclear_SF_Flag = false;
}

// No magnetic atom: FM = 0 and R = 1; a reflection with FN = FM = 0 (all
// atoms without scattering) has I- = 0: R = 1 with zero derivatives, and
// one line for the cycle counts it.
TEST(OrbitalStructureFactor, WithoutMagnetismAndUndefinedRatios) {
  const auto& f = fixture();
  Install_Flipping_Fixture(f, 0, true);
  for (int a = 1; a <= 3; ++a) t::Scattering_Tables.Atom_Species(a, 1) = a;  // nuclear only
  const auto& x = f.refl[10];
  EXPECT_EQ(ratio_of(x, 11), 1.0f);
  EXPECT_EQ(ra().ASFA(11, 1), 0.0f);
  const auto& D = t::Run_Dimensions;
  EXPECT_EQ(ra().BK(D.MaxPOINT - D.MaxREFLX + 11, 1), 0.0f);

  for (int a = 1; a <= 5; ++a) t::Scattering_Tables(a, 1).Real1 = 0.0f;
  t::Job_Controls.Current_Cycle = 3;
  for (int i = 1; i <= 300; ++i) ra().DERIV(i) = 0.0f;
  run_services_test::Recording_Sink sink;
  EXPECT_EQ(ratio_of(x, 11), 1.0f);
  EXPECT_EQ(ratio_of(f.refl[11], 12), 1.0f);
  for (int i = 1; i <= 300; ++i) EXPECT_EQ(ra().DERIV(i), 0.0f) << i;
  EXPECT_EQ(sink.window, "");
  t::Job_Controls.Current_Cycle = 4;
  ratio_of(x, 11);
  EXPECT_NE(sink.window.find("Flipping ratios set to 1 (I- zero or undefined): 2 reflection(s) in cycle 3"),
            std::string::npos)
      << sink.window;
  Report_Undefined_Flipping_Ratios();
  t::Job_Controls.Current_Cycle = 0;
}

TEST(FlippingExtinction, FactorsAndTheirLimits) {
  const auto& f = fixture();
  const float h[3] = {1, 2, 1}, zero[3] = {0, 0, 0};
  for (int ext = 1; ext <= 4; ++ext) {
    Install_Flipping_Fixture(f, ext, true);
    // h = 0 and powder groups: factors 1.
    auto e = Calc_Flipping_Extinction(1, 1, 1, zero, 0.1f, 3, 0, 1, 0);
    EXPECT_EQ(e.y1, 1.0f);
    t::Integrated_Intensity_Tables(1, 1).iPow = -2;
    e = Calc_Flipping_Extinction(1, 1, 1, h, 0.1f, 3, 0, 1, 0);
    EXPECT_EQ(e.y3, 1.0f);
    t::Integrated_Intensity_Tables(1, 1).iPow = 0;
    // FM = 0: y1 = y2, y3 = 1 and no FM derivatives of y3.
    e = Calc_Flipping_Extinction(1, 1, 1, h, 0.1f, 30, 5, 0, 0);
    EXPECT_EQ(e.y1, e.y2) << ext;
    EXPECT_EQ(e.y3, 1.0f);
    EXPECT_EQ(e.EF[4], 0.0f);
    EXPECT_LT(e.y1, 1.0f) << ext;
    // sin theta / lambda beyond 1 / lambda, or s2 = 0: factors 1, zero
    // derivatives and the pending warning naming h, k, l.
    for (float s2 : {2.0f, 0.0f}) {
      if (s2 == 0.0f && ext != 4) continue;
      t::Extinction_Warning = {};
      e = Calc_Flipping_Extinction(1, 1, 1, h, s2, 30, 5, 2, 1);
      EXPECT_EQ(e.y1, 1.0f) << ext;
      EXPECT_EQ(e.E1[0], 0.0f);
      EXPECT_TRUE(t::Extinction_Warning.flag);
      EXPECT_EQ(std::string(t::Extinction_Warning.text.trimmed()),
                " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1.000   2.000   1.000  Check cell parameters !!!");
    }
  }
  // Model 1 with Ext1 = 0: factors 1, derivatives not 0.
  Install_Flipping_Fixture(f, 1, true);
  t::Phase_Parameters.Value(1, 13, 1) = 0.0f;
  auto e = Calc_Flipping_Extinction(1, 1, 1, h, 0.1f, 30, 5, 2, 1);
  EXPECT_EQ(e.y1, 1.0f);
  EXPECT_LT(e.E1[0], 0.0f);
  // Model 4 along a*: only Ext1 enters.
  Install_Flipping_Fixture(f, 4, true);
  const float ha[3] = {2, 0, 0};
  e = Calc_Flipping_Extinction(1, 1, 1, ha, 0.1f, 30, 5, 2, 1);
  EXPECT_NE(e.E1[0], 0.0f);
  for (int m = 1; m < 6; ++m) EXPECT_EQ(e.E1[static_cast<std::size_t>(m)], 0.0f);
  // Models 2 and 3 without refined Ext1, Ext2 leave their derivatives 0.
  Install_Flipping_Fixture(f, 2, false);
  e = Calc_Flipping_Extinction(1, 1, 1, h, 0.1f, 30, 5, 2, 1);
  EXPECT_LT(e.y1, 1.0f);
  EXPECT_EQ(e.E1[0], 0.0f);
  EXPECT_EQ(e.EF[0], 0.0f);
}

}  // namespace
