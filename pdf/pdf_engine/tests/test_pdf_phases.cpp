// The pair enumeration, the peak rule and the pair histogram of one phase:
// the acceptance window, the widths, the keys and the distance groups, and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "pdf/pdf_engine/tests/pdf_job.h"
#include "pdf/pdf_run_data/program_stop.h"

namespace qv::pdf_engine::testing {
namespace {

// One atom at the origin of a cubic P 1 cell.
Phase_In cubic(float a, float biso = 0.5f) {
  Phase_In ph;
  ph.cell = {a, a, a, 90, 90, 90};
  ph.atoms = {{"C1", "C", 0, 0, 0, 1, biso}};
  return ph;
}

std::string calculate(const Pattern_In& pin, const std::vector<Phase_In>& phases, int* status = nullptr) {
  setup_job(pin, phases);
  std::string out;
  const int s = run_caught(
      [&] {
        Set_Pdf_Scattering();
        bool sharp = false;
        for (const auto& p : phases) sharp = sharp || p.mode != 4;
        if (sharp) Write_Sharpened_Distances(prd::Pdf_Run_Data.dist_kind, "unused", false);
        Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]);
      },
      out);
  if (status)
    *status = s;
  else
    EXPECT_EQ(s, -1) << out;
  return out;
}

const Pair_Distances_Type& kind1() { return Pairs_PDF.kinds.at(0); }

// The group of kind 1 nearest to d.
std::size_t group_at(float d) {
  std::size_t best = 0;
  for (std::size_t g = 0; g < kind1().Rij.size(); ++g)
    if (std::fabs(kind1().Rij[g] - d) < std::fabs(kind1().Rij[best] - d)) best = g;
  return best;
}

TEST(PdfPhases, TranslationsAndTheAcceptedEnds) {
  // a = 4: Dmax = 4 sqrt 3, and with rmax = 10 - Dmax exactly R = 10; a
  // second atom at x = 0.5 puts a pair at 10 (translation (2, 0, 0)) and
  // one at 2.5 x 4 = 10 the other way; x = 0.025 puts one at rlow = 0.1.
  Phase_In ph = cubic(4);
  ph.atoms.push_back({"C2", "C", 0.5f, 0, 0, 1, 0.5f});
  ph.atoms.push_back({"C3", "C", 0.025f, 0, 0, 1, 0.5f});
  ph.pairs_file = true;
  Pattern_In pin;
  const float dmax = 4.0f * std::sqrt(3.0f);
  pin.rmin = 0.0f;
  pin.step = 0.01f;
  pin.r = {0.0f, 0.01f, 0.02f};
  // The grid's last point is rmax.
  const float rmax = 10.0f - dmax;
  pin.r.push_back(rmax);
  pin.step = 0.01f;
  calculate(pin, {ph});
  EXPECT_EQ(Lattice_Translations.at(0), (prd::Lattice_Translation{0, 0, 0}));
  EXPECT_EQ(N_Translations, static_cast<int>(Lattice_Translations.size()));
  double longest = 0;
  for (const auto& t : Lattice_Translations) longest = std::max(longest, 4.0 * std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]));
  EXPECT_LE(longest, 10.0 + 1e-4);
  EXPECT_GT(longest, 9.0);
  // Kind 2 is C1-C2 (pairs at 2, 6, 10 along a), kind 3 C1-C3 (0.1 ...).
  const Pair_Distances_Type& k12 = Pairs_PDF.kinds.at(1);
  const Pair_Distances_Type& k13 = Pairs_PDF.kinds.at(2);
  EXPECT_FLOAT_EQ(k12.Rij.back(), 10.0f);
  EXPECT_FLOAT_EQ(k13.Rij.front(), 0.1f);
}

TEST(PdfPhases, GroupsKeysAndTheKeptHistogram) {
  // One atom in a cell of edges 2.0000, 2.0049 and 2.0051: the pairs along
  // the three edges form the groups {2.0000, 2.0049} and {2.0051}.
  Phase_In ph;
  ph.cell = {2.0f, 2.0049f, 2.0051f, 90, 90, 90};
  ph.atoms = {{"C1", "C", 0, 0, 0, 1, 0.5f}};
  ph.pairs_file = true;
  Pattern_In pin;
  pin.rmin = 1.5f;
  pin.npts = 100;
  calculate(pin, {ph});
  ASSERT_EQ(Pairs_PDF.npk, 1);
  ASSERT_GE(kind1().ngroups, 2);
  EXPECT_EQ(kind1().kind_no, 1);
  EXPECT_FLOAT_EQ(kind1().Rij[0], 2.0f);
  EXPECT_EQ(kind1().mult[0], 4);  // +-a and +-b, multiplicity 1 each
  EXPECT_FLOAT_EQ(kind1().Rij[1], 2.0051f);
  EXPECT_EQ(kind1().mult[1], 2);
  // Every key decodes to its pair, in order of distance.
  const auto& run = prd::Pdf_Run_Data;
  ASSERT_EQ(static_cast<long long>(Pairs_PDF.keys.size()), Gaussian_Count);
  EXPECT_TRUE(Pair_Keys_Exact);
  double last = 0;
  for (std::int64_t key : Pairs_PDF.keys) {
    const auto f = prd::Unpack_Code(key);
    ASSERT_GE(f[2], 1);
    ASSERT_LE(f[2], N_Translations);
    EXPECT_EQ(f[3], 1);
    const auto& t = Lattice_Translations[static_cast<std::size_t>(f[2] - 1)];
    const auto& xj = run.cell_atoms[0].Atoms[static_cast<std::size_t>(f[0] - 1)].X;
    const auto& xi = run.asym_atoms[0].Atoms[static_cast<std::size_t>(f[1] - 1)].X;
    const double e[3] = {2.0, 2.0049, 2.0051};
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double v = (t[static_cast<std::size_t>(k)] - xi[static_cast<std::size_t>(k)] + xj[static_cast<std::size_t>(k)]) * e[k];
      d2 += v * v;
    }
    EXPECT_GE(std::sqrt(d2), last - 1e-5);
    last = std::sqrt(d2);
  }
  const auto g0 = prd::Unpack_Code(kind1().key[0]);
  EXPECT_EQ(g0[3], 4);  // the group's multiplicity in the top field
  // Without a pairs file the keys are rebuilt, npk and the groups kept.
  const Pairs_PDF_Type before = Pairs_PDF;
  Phase_In other = cubic(3.0f);
  Pattern_In p2;
  p2.npts = 50;
  calculate(p2, {other});
  EXPECT_EQ(Pairs_PDF.npk, before.npk);
  EXPECT_EQ(Pairs_PDF.kinds[0].Rij, before.kinds[0].Rij);
  EXPECT_NE(Pairs_PDF.keys, before.keys);
  EXPECT_EQ(static_cast<long long>(Pairs_PDF.keys.size()), Gaussian_Count);
}

TEST(PdfPhases, KeysBeyondTheirFieldsAreFlagged) {
  // 1100 cell atoms: indices above 1023 do not fit the key.
  Phase_In ph = cubic(3.0f);
  ph.supcel = {11, 10, 10};
  Pattern_In pin;
  pin.rmin = 2.5f;
  pin.npts = 20;
  calculate(pin, {ph});
  EXPECT_FALSE(Pair_Keys_Exact);
  EXPECT_GT(Gaussian_Count, 0);
  calculate(pin, {cubic(3.0f)});
  EXPECT_TRUE(Pair_Keys_Exact);
}

TEST(PdfPhases, PeakRule) {
  Pattern_In pin;
  pin.rmin = 0.5f;
  pin.npts = 1200;
  // Biso 1 + 1, s = 1: FWHM = 2.35482 sqrt(2 / 8 pi^2) = 0.37478.
  Phase_In base = cubic(4.0f, 1.0f);
  base.pairs_file = true;
  calculate(pin, {base});
  EXPECT_NEAR(kind1().fwhm[group_at(4.0f)], 0.37478f, 2e-5);
  const long long all = Gaussian_Count;
  // A negative width factor drops the pair: delta1 = 6 below d = 6 (the
  // shells at 4 and 5.657 go, 6.928 and beyond stay).
  Phase_In neg = base;
  neg.delta1 = 6.0f;
  calculate(pin, {neg});
  EXPECT_EQ(Gaussian_Count, all - 18);
  EXPECT_GT(kind1().Rij.front(), 6.5f);
  // rcut: the FWHM below it takes sratio, at it not.
  const struct {
    float rcut;
    float factor;
  } cuts[] = {{4.0001f, 0.7f}, {4.0f, 1.0f}};
  for (const auto& c : cuts) {
    Phase_In p = base;
    p.rcut = c.rcut;
    p.sratio = 0.7f;
    calculate(pin, {p});
    EXPECT_NEAR(kind1().fwhm[group_at(4.0f)], 0.37478f * c.factor, 2e-5) << c.rcut;
    EXPECT_NEAR(kind1().fwhm[group_at(5.657f)], 0.37478f, 2e-5);
  }
  // The exponential sharpening of a pair within the cell: two atoms 1 apart,
  // f = 1 gives s = 1 - e^-1 = 0.632.
  Phase_In sh;
  sh.cell = {20, 20, 20, 90, 90, 90};
  sh.atoms = {{"C1", "C", 0, 0, 0, 1, 1.0f}, {"C2", "C", 0.05f, 0, 0, 1, 1.0f}};
  sh.model = "EXPONENT";
  sh.sharpf = 1.0f;
  sh.mode = 3;
  sh.pairs_file = true;
  calculate(pin, {sh});
  const Pair_Distances_Type& k12 = Pairs_PDF.kinds.at(1);
  EXPECT_FLOAT_EQ(k12.Rij.front(), 1.0f);
  EXPECT_NEAR(k12.fwhm.front(), 0.37478f * 0.63212f, 2e-5);
}

TEST(PdfPhases, DampingEnvelopeAndFactors) {
  Pattern_In pin;
  pin.rmin = 0.5f;
  pin.npts = 1200;  // r = 10.0 at point 951
  const Phase_In base = cubic(4.0f);
  calculate(pin, {base});
  const std::vector<float> g = prd::Pdf_Run_Data.patterns[0].gcalc;
  const std::size_t k10 = 950;
  ASSERT_NEAR(prd::Pdf_Run_Data.patterns[0].r[k10], 10.0f, 1e-5);
  // Qdamp 0.1 at r = 10: exp(-0.5).
  Pattern_In damped = pin;
  damped.qdamp = 0.1f;
  calculate(damped, {base});
  EXPECT_NEAR(prd::Pdf_Run_Data.patterns[0].gcalc[k10] / g[k10], 0.60653f, 1e-5);
  // D = 0.001 leaves the envelope at 1.
  Phase_In tiny = base;
  tiny.size = 0.001f;
  tiny.order = 3;
  calculate(pin, {tiny});
  EXPECT_EQ(prd::Pdf_Run_Data.patterns[0].gcalc, g);
  // Without the Qmax termination the curve is exactly
  // scale * fraction * damp * G * env.
  Pattern_In all = damped;
  all.scale = 1.7f;
  Phase_In sized = base;
  sized.fraction = 0.6f;
  sized.size = 25.0f;
  sized.order = 4;
  calculate(all, {sized});
  const std::vector<float>& r = prd::Pdf_Run_Data.patterns[0].r;
  std::vector<float> env(r.size());
  Calc_Size_Envelope(r, 25.0f, 4, env);
  const std::vector<float>& got = prd::Pdf_Run_Data.patterns[0].gcalc;
  for (std::size_t k = 0; k < r.size(); ++k) {
    const float q = 0.1f * r[k];
    const float damp = std::exp(-0.5f * (q * q));
    ASSERT_EQ(got[k], (1.7f * 0.6f) * damp * g[k] * env[k]) << r[k];
  }
}

// The termination at Qmax against the G(r) of fcc nickel terminated in
// numpy with the ripples of the structure out to 250 angstrom
// (tests/data/gen_termination_reference.py): the whole range within 1e-3 of
// the largest |G|, the ends included (the filter on the pattern's own points
// alone was off by a fifth of it there).
TEST(PdfPhases, QmaxTerminationAgainstTheRipplesOfTheWholeStructure) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/termination_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string key, name;
    float qmax = 0, qdamp = 0, biso = 0;
    int n = 0;
    head >> key >> name >> qmax >> qdamp >> biso >> n;
    ASSERT_EQ(key, "case");
    std::vector<double> want(static_cast<std::size_t>(n));
    for (double& v : want) {
      float r = 0;
      in >> r >> v;
    }
    std::getline(in, line);
    Phase_In ph;
    ph.group = "F m -3 m";
    ph.cell = {3.524f, 3.524f, 3.524f, 90, 90, 90};
    ph.atoms = {{"Ni1", "Ni", 0, 0, 0, 1, biso}};
    Pattern_In pin;
    pin.rmin = 1.5f;
    pin.npts = n;
    pin.qmax = qmax;
    pin.qdamp = qdamp;
    calculate(pin, {ph});
    const std::vector<float>& g = prd::Pdf_Run_Data.patterns[0].gcalc;
    ASSERT_EQ(g.size(), want.size());
    double big = 0, worst = 0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      big = std::max(big, std::fabs(want[k]));
      if (std::fabs(g[k] - want[k]) > worst) {
        worst = std::fabs(g[k] - want[k]);
        at = k;
      }
    }
    EXPECT_LE(worst, 1e-3 * big) << name << ": worst at r = " << prd::Pdf_Run_Data.patterns[0].r[at] << ", " << g[at]
                                 << " for " << want[at];
    ++cases;
  }
  EXPECT_EQ(cases, 2);
}

// A Qmax above the highest frequency of the grid (pi / dr) keeps the curve
// as it was, whatever the wider grid, its tapers and its odd reflection
// about r = 0; a very low one leaves finite values and overruns nothing.
TEST(PdfPhases, QmaxTerminationLimits) {
  Pattern_In pin;
  pin.rmin = 0.5f;
  pin.npts = 400;
  calculate(pin, {cubic(4.0f)});
  const std::vector<float> raw = prd::Pdf_Run_Data.patterns[0].gcalc;
  float big = 0;
  for (float v : raw) big = std::max(big, std::fabs(v));
  for (float rmin : {0.5f, 0.505f, 0.503f}) {  // odd about r = 0 a whole or half step below, or neither
    pin.rmin = rmin;
    pin.qmax = 0;
    calculate(pin, {cubic(4.0f)});
    const std::vector<float> plain = prd::Pdf_Run_Data.patterns[0].gcalc;
    pin.qmax = 400.0f;
    calculate(pin, {cubic(4.0f)});
    const std::vector<float>& kept = prd::Pdf_Run_Data.patterns[0].gcalc;
    for (std::size_t k = 0; k < plain.size(); ++k) ASSERT_NEAR(kept[k], plain[k], 2e-5f * big) << rmin << " " << k;
  }
  pin.rmin = 0.5f;
  pin.step = 0.001f;
  pin.qmax = 3.5f;
  calculate(pin, {cubic(4.0f)});
  for (float v : prd::Pdf_Run_Data.patterns[0].gcalc) EXPECT_TRUE(std::isfinite(v));
}

TEST(PdfPhases, ProcessorTimeLines) {
  double now = 10.0;
  runtime::Set_Cpu_Source([&] {
    const double t = now;
    now += 45.0;
    return t;
  });
  Phase_In ph = cubic(4.0f);
  ph.pairs_file = true;
  Pattern_In pin;
  pin.npts = 100;
  const std::string out = calculate(pin, {ph});
  runtime::Set_Cpu_Source({});
  EXPECT_NE(out.find(" => CPU-time used to calculate PDF:    45.0000000      seconds\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => CPU-time used to construct Pairs_PDF histogram:    1.50000012      minutes\n"),
            std::string::npos)
      << out;
}

TEST(PdfPhases, RefusalsAndNotANumber) {
  // A cell atom whose label names no atom of the asymmetric unit.
  Pattern_In pin;
  pin.npts = 50;
  setup_job(pin, {cubic(4.0f)});
  std::string out;
  prd::Pdf_Run_Data.cell_atoms[0].Atoms[0].Label = "Zz9_001_000000";
  const int s = run_caught(
      [] {
        Set_Pdf_Scattering();
        Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]);
      },
      out);
  EXPECT_EQ(s, 1);
  EXPECT_NE(out.find(" =>  The cell atom Zz9_001_000000 has no parent in the asymmetric unit\n"), std::string::npos)
      << out;
  // Pair kinds not set up for the pattern.
  setup_job(pin, {cubic(4.0f)});
  Pair_Scattering_Table = {};
  EXPECT_EQ(run_caught([] { Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]); }, out), 1);
  EXPECT_NE(out.find("The pair kinds are not set up (pattern 1, phase 1)"), std::string::npos) << out;
  // A NaN coordinate gives NaN points, bounded windows and an end.
  Phase_In nan = cubic(4.0f);
  nan.atoms.push_back({"C2", "C", std::nanf(""), 0, 0, 1, 0.5f});
  calculate(pin, {nan});
  bool any_nan = false;
  for (float v : prd::Pdf_Run_Data.patterns[0].gcalc) any_nan = any_nan || std::isnan(v);
  EXPECT_TRUE(any_nan);
}

}  // namespace
}  // namespace qv::pdf_engine::testing
