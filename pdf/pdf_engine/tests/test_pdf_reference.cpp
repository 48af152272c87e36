// G(r) of whole phases against the textbook sum of data/gen_pdf_reference.py
// (numpy, with cctbx only to expand the cell), and the textbook facts of
// fcc nickel that hold whatever the code: the first peak at a / sqrt 2, the
// coordination numbers 12 and 6, and G = -4 pi rho0 r below the first shell.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {
namespace {

struct Ref_Case {
  std::string name;
  Pattern_In pattern;
  Phase_In phase;
  std::vector<double> g;
};

std::vector<Ref_Case> read_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/pdf_reference.txt");
  std::vector<Ref_Case> out;
  std::string line;
  Ref_Case c;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      c = {};
      s >> c.name;
    } else if (key == "group") {
      std::getline(s >> std::ws, c.phase.group);
    } else if (key == "cell") {
      for (float& v : c.phase.cell) s >> v;
    } else if (key == "supcel") {
      s >> c.phase.supcel[0] >> c.phase.supcel[1] >> c.phase.supcel[2];
    } else if (key == "radiation") {
      s >> c.pattern.radiation;
    } else if (key == "pattern") {
      s >> c.pattern.scale >> c.pattern.qdamp >> c.pattern.qbroad >> c.pattern.qmax;
    } else if (key == "phase") {
      s >> c.phase.fraction >> c.phase.delta1 >> c.phase.delta2 >> c.phase.rcut >> c.phase.sratio >>
          c.phase.size >> c.phase.order >> c.phase.sharpf >> c.phase.model >> c.phase.mode;
    } else if (key == "density") {
      s >> c.phase.bmean >> c.phase.rho0;
      // The script weighs by Z; its neutron cases hold one element, whose
      // amplitude is 1 with the scattering length of the table as well.
      if (c.pattern.radiation == 1) c.phase.bmean = 0;
    } else if (key == "atom") {
      Atom_In a;
      std::string u;
      s >> a.label >> a.element >> a.x >> a.y >> a.z >> a.occ >> a.biso >> u;
      if (u != "isotr") {
        a.aniso = true;
        a.u[0] = std::stof(u);
        for (int k = 1; k < 6; ++k) s >> a.u[static_cast<std::size_t>(k)];
      }
      c.phase.atoms.push_back(a);
    } else if (key == "grid") {
      s >> c.pattern.rmin >> c.pattern.step >> c.pattern.npts;
    } else if (key == "end") {
      out.push_back(c);
    } else if (!key.empty()) {
      float r = std::stof(key);
      double g = 0;
      s >> g;
      c.pattern.r.push_back(r);
      c.g.push_back(g);
    }
  }
  return out;
}

std::vector<float> calculate(const Ref_Case& c) {
  setup_job(c.pattern, {c.phase});
  std::string out;
  const int status = run_caught(
      [&] {
        Set_Pdf_Scattering();
        if (c.phase.mode != 4) Write_Sharpened_Distances({c.phase.mode}, "unused", false);
        Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]);
      },
      out);
  EXPECT_EQ(status, -1) << c.name << "\n" << out;
  return prd::Pdf_Run_Data.patterns[0].gcalc;
}

TEST(PdfReference, EveryCaseMatchesTheTextbookSum) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 14u);
  for (const Ref_Case& c : cases) {
    const std::vector<float> g = calculate(c);
    ASSERT_EQ(g.size(), c.g.size()) << c.name;
    double gmax = 0;
    for (double v : c.g) gmax = std::max(gmax, std::fabs(v));
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < g.size(); ++k) {
      const double e = std::fabs(g[k] - c.g[k]);
      if (e > worst) {
        worst = e;
        at = k;
      }
    }
    EXPECT_LE(worst, 1e-5 * gmax) << c.name << ": worst at r = " << c.pattern.r[at] << ", " << g[at] << " against "
                                  << c.g[at] << " (max |G| " << gmax << ")";
  }
}

TEST(PdfReference, NickelHasItsTextbookShells) {
  const auto cases = read_cases();
  const Ref_Case& ni = cases.at(0);
  ASSERT_EQ(ni.name, "ni_xray");
  const std::vector<float> g = calculate(ni);
  const std::vector<float>& r = ni.pattern.r;
  const double a = 3.524, rho0 = 4.0 / (a * a * a);
  std::size_t peak = 1;
  while (peak + 1 < g.size() && !(g[peak] > g[peak - 1] && g[peak] >= g[peak + 1])) ++peak;
  EXPECT_NEAR(r[peak], a / std::sqrt(2.0), 0.01);
  // Coordination numbers: the integral of r (G + 4 pi rho0 r) over a shell,
  // which is the number of neighbours times the share of their Gaussian of
  // sigma^2 = 2 B / 8 pi^2 inside the range.
  auto shell = [&](double lo, double hi) {
    double s = 0;
    for (std::size_t k = 0; k + 1 < g.size(); ++k) {
      if (r[k] < lo - 1e-4 || r[k + 1] > hi + 1e-4) continue;
      const auto f = [&](std::size_t m) { return r[m] * (g[m] + 4 * M_PI * rho0 * r[m]); };
      s += 0.5 * (f(k) + f(k + 1)) * (r[k + 1] - r[k]);
    }
    return s;
  };
  const double sigma = std::sqrt(0.8 / (8 * M_PI * M_PI));
  auto inside = [&](double d, double lo, double hi) {
    return 0.5 * (std::erf((hi - d) / (sigma * M_SQRT2)) - std::erf((lo - d) / (sigma * M_SQRT2)));
  };
  EXPECT_NEAR(shell(2.0, 3.0), 12.0, 0.01);
  EXPECT_NEAR(shell(3.1, 3.95), 6.0, 0.01);
  // 3.2 - 3.8 leaves 0.4 % of the second shell outside.
  EXPECT_NEAR(shell(3.2, 3.8), 6.0 * inside(a, 3.2, 3.8), 1e-3);
  for (std::size_t k = 0; k < g.size() && r[k] < 1.9f; ++k)
    EXPECT_NEAR(g[k], -4 * M_PI * rho0 * r[k], 1e-4) << r[k];
  // r = 0 holds the limit 0, not a division by zero.
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_EQ(g[0], 0.0f);
}

}  // namespace
}  // namespace qv::pdf_engine::testing
