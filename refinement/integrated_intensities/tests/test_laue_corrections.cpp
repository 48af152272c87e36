// The spectrum functions and the Laue corrections against numpy
// (laue_corrections.txt, gen_laue_corrections.py): the Chebyshev series and
// its exponential, the interpolation in the tabulated spectrum, and for a
// table of reflections over every model pair and edge case CORR and every
// logarithmic derivative, which are also held to central differences of
// ln CORR; the derivatives are assigned and nothing else of DERIV moves.
#include "refinement/integrated_intensities/laue_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/integrated_intensities/laue_spectrum.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/tables/laue_tables.h"

using namespace qv;

namespace {

// The reflection under test sits in the last row of the arrays. NPar covers the parameter numbers
// that load gives out: 1 to 6 spectrum coefficients, 7 to 10 efficiency, 11 to 16 extinction, 17,
// 18, 20 and 21 tabulated fluxes. The rest drive nothing, so their derivative slots must stay
// untouched.
constexpr int MaxR = 10, Row = 10, NPar = 24;
// Written to every derivative slot before a case runs. A slot that still holds it was not
// assigned, which a plain 0 could not tell from a derivative that is zero.
constexpr float Sentinel = 999.0f;

// One reflection with its model switches. inc, abs, det and ext go straight into the tables as
// model numbers; cheb picks one of two coefficient sets and ext_set = 1 a negative extinction
// parameter; sat turns on the effective-moment satellite setting. name is the key into the
// reference file.
struct Spec {
  const char* name;
  int inc, abs, det, cheb, ext, ext_set, jtyp;
  int h, k, l;
  float lambda, f2, nu;
  bool sat;
};

// The cases of the generator, in its order.
const Spec specs[] = {
    {"chebyshev-both-iso", 1, 0, 1, 0, 1, 0, 0, 2, -1, 3, 1.35f, 420, 23, false},
    {"chebyshev-both-aniso-jtyp0", 1, 0, 1, 0, 4, 0, 0, 1, 4, -2, 2.45f, 900, -41, false},
    {"chebyshev-both-aniso-jtyp3", 1, 0, 1, 0, 4, 0, 3, 1, 4, -2, 2.45f, 900, -41, false},
    {"chebyshev-first-coefficient-only", 1, 0, 0, 1, 0, 0, 0, 3, 0, 1, 2.1f, 150, 12, false},
    {"at-lambda-norm", 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1.7f, 80, 30, false},
    {"monochromatic", 0, 0, 0, 0, 1, 0, 0, 2, 2, 0, 1.1f, 640, 10, false},
    {"absorption-only", 0, 1, 0, 0, 0, 0, 0, 2, 2, 0, 1.1f, 640, 35, false},
    {"negative-g", 0, 0, 1, 0, 1, 1, 0, 0, 2, 4, 1.9f, 300, 5, false},
    {"effective-moment-satellite", 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1.5f, 55, 15, true},
    {"histogram", 2, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1.75f, 100, 0, false},
    {"histogram-below-first", 2, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0.85f, 100, 0, false},
    {"histogram-beyond-last", 2, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3.1f, 100, 0, false},
    {"table-inside", 5, 0, 1, 0, 1, 0, 0, 3, 1, -1, 2.2f, 210, 18, false},
    {"table-first-point", 5, 0, 0, 0, 0, 0, 0, 3, 1, -1, 0.8f, 210, 18, false},
    {"table-last-point", 5, 0, 0, 0, 0, 0, 0, 3, 1, -1, 3.2f, 210, 18, false},
    {"table-outside", 5, 0, 0, 0, 0, 0, 0, 3, 1, -1, 3.3f, 210, 18, false},
    {"table-before-first", 5, 0, 0, 0, 0, 0, 0, 3, 1, -1, 0.7f, 210, 18, false},
    {"nu-of-90", 1, 0, 1, 0, 1, 0, 0, 2, -1, 3, 1.35f, 420, 90, false},
    {"sin-theta-beyond-1", 1, 0, 0, 0, 1, 0, 0, 3, 4, 5, 3.0f, 420, 20, false},
    {"null-reflection", 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1.35f, 420, 20, false},
};

// Half the length of the reciprocal vector, sin θ/λ, in a fixed monoclinic cell. For (1 2 0): a* =
// 0.1972 and b* = 0.1587, so q = 0.0389 + 0.1008 = 0.1397 and the result is 0.187.
double stl_of(int h, int k, int l) {
  const double a = 5.1, b = 6.3, c = 7.4, be = 96.0 * M_PI / 180.0;
  const double as = 1 / (a * std::sin(be)), bs = 1 / b, cs = 1 / (c * std::sin(be));
  // The minus sign stands because cos β* = -cos β. With β = 96° the cosine is negative, so h and l
  // of equal sign lengthen the vector.
  const double q = std::pow(h * as, 2) + std::pow(k * bs, 2) + std::pow(l * cs, 2) - 2 * h * l * as * cs * std::cos(be);
  return 0.5 * std::sqrt(q);
}

// For a case the pair holds CORR and a map from parameter number to its logarithmic derivative. A
// number missing from the map means that the parameter must leave DERIV alone.
struct Reference {
  std::vector<std::array<double, 3>> series;  // lambda, S, exp(-S)
  std::vector<std::array<double, 2>> interp;  // lambda, f
  std::map<std::string, std::pair<double, std::map<int, double>>> cases;
};

Reference read_reference() {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/laue_corrections.txt");
  Reference r;
  std::string line;
  // The first word of a line selects its kind, and lines with another first word are passed over.
  // An unopened file gives empty lists, which the size assertions in the tests catch.
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "series") {
      std::array<double, 3> v;
      in >> v[0] >> v[1] >> v[2];
      r.series.push_back(v);
    } else if (key == "interp") {
      std::array<double, 2> v;
      in >> v[0] >> v[1];
      r.interp.push_back(v);
    } else if (key == "case") {
      std::string name;
      double corr;
      int n;
      in >> name >> corr >> n;
      std::map<int, double> d;
      for (int i = 0; i < n; ++i) {
        int k;
        double v;
        in >> k >> v;
        d[k] = v;
      }
      r.cases[name] = {corr, d};
    }
  }
  return r;
}

// Number 0 makes the slot fixed, with Code 0; otherwise Code is 1, so a parameter shift reaches
// the slot unscaled. move relies on this and adds its step without a multiplier.
void set_global(int slot, float v, int number) {
  tables::Global_Parameters.Value(slot, 1) = v;
  tables::Global_Parameters.Number(slot, 1) = number;
  tables::Global_Parameters.Code(slot, 1) = number != 0 ? 1.0f : 0.0f;
}
void set_phase(int slot, float v, int number) {
  tables::Phase_Parameters.Value(1, slot, 1) = v;
  tables::Phase_Parameters.Number(1, slot, 1) = number;
  tables::Phase_Parameters.Code(1, slot, 1) = number != 0 ? 1.0f : 0.0f;
}

// The pattern, phase and row of case s.
void load(const Spec& s) {
  // Start from new arrays, so that switches and numbers of the previous case cannot leak into this
  // one.
  ii_test::Fresh(MaxR, NPar);
  ii_test::Phase(1);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Inc_Spect = s.inc;
  P.Abs_Model = s.abs;
  P.Det_Eff = s.det;
  P.Lambda_min = 0.8f;
  P.Lambda_max = 3.2f;
  P.Lambda_norm = 1.7f;
  const float cheb[2][6] = {{0.3f, -0.2f, 0.15f, 0.05f, -0.04f, 0.02f}, {0.5f, 0.0f, 0.2f, 0, 0, 0}};
  if (s.inc == 1)
    for (int k = 0; k < 6; ++k) set_global(41 + k, cheb[s.cheb][k], k + 1);
  const float eff[12] = {0.12f, -0.05f, 0.03f, 0.02f, -0.01f, 0.008f, 0.0f, 0.004f, 0.0f, 0.0f, 0.002f, 0.001f};
  // The first four efficiency coefficients are refined as 7 to 10. The others are fixed but mostly
  // nonzero, so they contribute to the value while no derivative may appear for them.
  for (int k = 0; k < 12; ++k) set_global(1 + k, eff[k], k < 4 ? 7 + k : 0);
  auto& W = tables::Histogram_Wavelengths[1];
  if (s.inc == 5) {
    const float w[5] = {0.8f, 1.3f, 1.9f, 2.6f, 3.2f}, f[5] = {1.0f, 2.2f, 2.9f, 1.8f, 0.7f};
    // The third point is fixed on purpose: wavelengths between 1.3 and 2.6 then have a neighbour
    // without a parameter.
    const int num[5] = {17, 18, 0, 20, 21};
    // The leading zero fills index 0, since the points are counted from 1.
    W = {0.0f, w[0], w[1], w[2], w[3], w[4]};
    for (int i = 0; i < 5; ++i) set_global(41 + i, f[i], num[i]);
  } else if (s.inc == 2) {
    const float w[4] = {0.9f, 1.4f, 2.0f, 3.0f}, b[4] = {0.5f, 1.6f, 2.4f, 1.1f};
    W = {0.0f, w[0], w[1], w[2], w[3]};
    P.Histogram_Count = 4;
    // The histogram intensities come from the background array, not from parameters, so this model
    // brings no derivatives of its own.
    for (int i = 0; i < 4; ++i) dimensions::Refinement_Arrays.BK(i + 1, 1) = b[i];
  } else {
    W.clear();
  }
  tables::Phase_Line_Tables(1).Ext_Model = s.ext;
  tables::Phase_Pattern_Tables(1, 1).Jtyp = s.jtyp;
  // One isotropic coefficient, parameter 11. The value -0.3 exercises the reset to a small
  // positive number.
  if (s.ext == 1) set_phase(13, s.ext_set == 0 ? 0.05f : -0.3f, 11);
  const float ani[6] = {0.02f, 0.015f, 0.01f, 0.004f, -0.003f, 0.002f};
  if (s.ext == 4)
    for (int k = 0; k < 6; ++k) set_phase(13 + k, ani[k], 11 + k);
  auto& ph = tables::Phase_Tables(1);
  ph.EFF_MOMENT = s.sat;
  ph.Nvk = s.sat ? 4 : 0;
  ph.Nvk_Opposites = s.sat ? "Y" : "N";
  auto& R = dimensions::Refinement_Arrays;
  const double st = stl_of(s.h, s.k, s.l);
  // This is 1/sin²θ, the factor that the list check in the main test multiplies back in. (1 2 0)
  // at 1.75 gives sin θ = 0.327 and 9.35. The null reflection has st = 0 and would divide by zero,
  // so it takes an arbitrary finite value.
  R.REFS(Row, 3, 1) = st > 0 ? static_cast<float>(1.0 / std::pow(st * s.lambda, 2)) : 2.5f;
  R.BETI(Row, 1) = s.nu;
  R.IHKL(Row, 1) = s.sat ? 1 : 0;
  auto& L = tables::Laue_Tables;
  // The lists have room for exactly one reflection and start at 1 with indices (0 0 0), so a test
  // can see whether an entry was written.
  L.N_Laue_Refl = 1;
  L.Laue_Lambda.assign(1, 1.0f);
  L.Laue_Flux.assign(1, 1.0f);
  L.Laue_Absorption.assign(1, 1.0f);
  L.Laue_Efficiency.assign(1, 1.0f);
  L.Laue_Extinction.assign(1, 1.0f);
  L.Laue_Refl_Hkl.assign(1, {0, 0, 0});
}

// The tests call this repeatedly on one loaded case, so they count on CORR depending on the
// current parameters alone and not on its previous value. Each call also overwrites DERIV.
double corr_of(const Spec& s) {
  auto& R = dimensions::Refinement_Arrays;
  const float h[3] = {float(s.h), float(s.k), float(s.l)};
  integrated_intensities::Apply_Laue_Corrections(1, Row, 1, h, static_cast<float>(stl_of(s.h, s.k, s.l)), s.lambda,
                                                 s.f2, 1);
  return R.CORR(Row, 1);
}

// The value every slot driven by parameter k holds, moved by d.
void move(int k, float d) {
  // All slots with the same number move together, as they would in a refinement. Extinction lives
  // in phase slots 13 to 18, hence the second loop.
  for (int slot = 1; slot <= 100; ++slot)
    if (tables::Global_Parameters.Number(slot, 1) == k) tables::Global_Parameters.Value(slot, 1) += d;
  for (int slot = 13; slot <= 18; ++slot)
    if (tables::Phase_Parameters.Number(1, slot, 1) == k) tables::Phase_Parameters.Value(1, slot, 1) += d;
}

}  // namespace

TEST(LaueSpectrum, SeriesAndInterpolationEqualNumpy) {
  const auto ref = read_reference();
  ASSERT_EQ(ref.series.size(), 5u);
  load(specs[0]);
  const float c[6] = {0.3f, -0.2f, 0.15f, 0.05f, -0.04f, 0.02f};
  for (const auto& v : ref.series) {
    float S = 0, E = 0, dS[6], dE[6];
    integrated_intensities::Chebyshev_Series(1, static_cast<float>(v[0]), 6, c, S, dS);
    integrated_intensities::Chebyshev_Spectrum(1, static_cast<float>(v[0]), 6, c, E, dE);
    EXPECT_NEAR(S, v[1], 1e-5 + 1e-5 * std::fabs(v[1])) << v[0];
    EXPECT_NEAR(E, v[2], 1e-5 * v[2]) << v[0];
    // E = exp(-S), so the chain rule gives dE/dc = -E dS/dc.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(dE[i], -dS[i] * E);
  }
  // Without coefficients the sum is 0 and its exponential 1. f enters the first call as 0 and the
  // second as 1, so both results must really be written.
  float f = 0;
  integrated_intensities::Chebyshev_Spectrum(1, 2.0f, 0, c, f);
  EXPECT_EQ(f, 1.0f);
  integrated_intensities::Chebyshev_Series(1, 2.0f, 0, c, f);
  EXPECT_EQ(f, 0.0f);
  // Chosen by position: index 12 is table-inside, and inserting a case before it would load
  // another model.
  load(specs[12]);  // the tabulated spectrum
  for (const auto& v : ref.interp) {
    int p1 = -1, p2 = -1;
    float w1 = -1, w2 = -1;
    bool found = false;
    integrated_intensities::Incident_Spectrum_Interpolate(1, static_cast<float>(v[0]), f, p1, w1, p2, w2, found);
    EXPECT_TRUE(found) << v[0];
    EXPECT_NEAR(f, v[1], 1e-5 * v[1]) << v[0];
    // Two refined neighbours share a total weight of 1. A fixed neighbour reports weight 0, and
    // the sum is then just the weight of the other one.
    EXPECT_NEAR(w1 + w2, (p1 != 0 && p2 != 0) ? 1.0f : std::max(w1, w2), 1e-6);
  }
  // The fixed third point: number 0 and weight 0; outside: 1 and not found.
  int p1, p2;
  float w1, w2;
  bool found = true;
  // 2.2 lies between the fixed point at 1.9 and the point at 2.6, which is parameter 20.
  integrated_intensities::Incident_Spectrum_Interpolate(1, 2.2f, f, p1, w1, p2, w2, found);
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(w1, 0.0f);
  EXPECT_EQ(p2, 20);
  integrated_intensities::Incident_Spectrum_Interpolate(1, 0.7f, f, p1, w1, p2, w2, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(f, 1.0f);
  ii_test::Release();
}

TEST(LaueCorrections, FactorsAndLogDerivativesEqualNumpyAndCentralDifferences) {
  const auto ref = read_reference();
  // Names key the map, so a duplicated name in the reference file would also show up here as a
  // wrong count.
  ASSERT_EQ(ref.cases.size(), std::size(specs));
  auto& R = dimensions::Refinement_Arrays;
  for (const auto& s : specs) {
    load(s);
    const auto& [want, derivs] = ref.cases.at(s.name);
    for (int k = 1; k <= NPar; ++k) R.DERIV(k) = Sentinel;
    integrated_intensities::Reset_Spectrum_Misses();
    tables::Extinction_Warning = {};
    const double corr = corr_of(s);
    EXPECT_NEAR(corr, want, 1e-4 * std::fabs(want)) << s.name;
    for (int k = 1; k <= NPar; ++k) {
      const auto it = derivs.find(k);
      if (it == derivs.end()) {
        EXPECT_EQ(R.DERIV(k), Sentinel) << s.name << " parameter " << k << " moved";
        continue;
      }
      // The absolute term keeps the tolerance above zero when the expected derivative is 0.
      EXPECT_NEAR(R.DERIV(k), it->second, 1e-4 * std::fabs(it->second) + 1e-6) << s.name << " parameter " << k;
    }
    // Central differences of ln CORR.
    std::vector<float> got(NPar + 1);
    // Copied now, because every corr_of below assigns DERIV again at moved parameters.
    for (int k = 1; k <= NPar; ++k) got[k] = R.DERIV(k);
    const float g_before = tables::Phase_Parameters.Value(1, 13, 1);
    for (const auto& [k, v] : derivs) {
      if (s.ext_set == 1 && k == 11) continue;  // the parameter reset to 1e-5 moves no further below it
      // A step that moves ln CORR by about 4e-3: far above the rounding of
      // single precision, small against the curvature.
      const float h = got[k] != 0.0f ? std::clamp(4e-3f / std::fabs(got[k]), 1e-5f, 2e-2f) : 2e-3f;
      // Examples of the step: a derivative of 0.4 gives 0.01, 0.1 would give 0.04 and is cut to
      // 0.02, and 1000 is raised to 1e-5. A zero derivative uses 2e-3.
      move(k, h);
      const double up = std::log(corr_of(s));
      move(k, -2 * h);
      const double down = std::log(corr_of(s));
      // Back to the starting value, to within single-precision rounding, before the next parameter
      // moves.
      move(k, h);
      EXPECT_NEAR(got[k], (up - down) / (2 * h), 1e-4 * std::fabs(got[k]) + 3e-5) << s.name << " parameter " << k;
    }
    (void)g_before;
    // The lists still hold the last displaced evaluation, so they are rebuilt at the restored
    // parameters before being compared with corr.
    corr_of(s);
    // The Laue lists.
    const auto& L = tables::Laue_Tables;
    // The null reflection stores nothing, and cases with the spectrum, absorption and efficiency
    // models all off are not held to the lists.
    if (std::string(s.name) != "null-reflection" && s.inc + s.abs + s.det != 0) {
      EXPECT_EQ(L.Laue_Refl_Hkl[0], (std::array<int, 3>{s.h, s.k, s.l})) << s.name;
      EXPECT_NEAR(L.Laue_Flux[0] * L.Laue_Efficiency[0] * L.Laue_Extinction[0] * R.REFS(Row, 3, 1) * (s.sat ? 4 : 1),
                  corr, 1e-5 * corr)
          << s.name;
    }
    EXPECT_EQ(L.Laue_Absorption[0], 1.0f);
    ii_test::Release();
  }
}

// The edge cases the table cannot show: the reset of a negative g, the
// warning beyond sin θ = 1, the count outside the table (the end flux
// taken), nothing kept for
// the null reflection or outside the lists.
TEST(LaueCorrections, EdgeEffects) {
  // Returns a copy of the named case. A name that matches nothing yields the first case, so the
  // names below must agree exactly with the table.
  auto find = [](const char* name) {
    for (const auto& s : specs)
      if (std::string(s.name) == name) return s;
    return specs[0];
  };
  const auto neg = find("negative-g");
  load(neg);
  corr_of(neg);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 13, 1), 1.0e-5f);
  const auto far = find("sin-theta-beyond-1");
  load(far);
  tables::Extinction_Warning = {};
  // (3 4 5) has sin θ/λ = 0.570, so at λ = 3.0 sin θ would be 1.71. The extinction factor then
  // stays 1 and the warning is raised.
  corr_of(far);
  EXPECT_TRUE(tables::Extinction_Warning.flag);
  EXPECT_EQ(std::string(tables::Extinction_Warning.text.trimmed()),
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     3.00    4.00    5.00  Check cell "
            "parameters !!!");
  EXPECT_EQ(tables::Laue_Tables.Laue_Extinction[0], 1.0f);
  const auto out = find("table-outside");
  load(out);
  integrated_intensities::Reset_Spectrum_Misses();
  corr_of(out);
  corr_of(out);
  // The counter runs over calls, not distinct reflections: the same row evaluated twice counts
  // twice until it is reset.
  EXPECT_EQ(integrated_intensities::Spectrum_Misses(), 2);
  EXPECT_EQ(tables::Laue_Tables.Laue_Flux[0], 0.7f);  // the last point's flux
  const auto null = find("null-reflection");
  load(null);
  // A marker different from the initial 1, so that even a write of 1 would be noticed.
  tables::Laue_Tables.Laue_Flux[0] = 7.0f;
  corr_of(null);
  EXPECT_EQ(tables::Laue_Tables.Laue_Flux[0], 7.0f);
  // A position beyond the lists writes nothing.
  load(find("chebyshev-both-iso"));
  const float h[3] = {2, -1, 3};
  // Position 2 lies past the one-entry lists. CORR must still be computed, while the entry at
  // position 1 keeps its initial 1.
  integrated_intensities::Apply_Laue_Corrections(1, Row, 1, h, 0.3f, 1.35f, 420.0f, 2);
  EXPECT_EQ(tables::Laue_Tables.Laue_Flux[0], 1.0f);
  EXPECT_TRUE(std::isfinite(dimensions::Refinement_Arrays.CORR(Row, 1)));
  ii_test::Release();
}
