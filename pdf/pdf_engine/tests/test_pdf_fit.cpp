// The fit end to end: synthetic G(r) of rutile (and of two phases with a
// refined fraction) refined by the Levenberg-Marquardt driver through the
// cost function, against scipy's fit of the same model on the same data
// from the same start (data/gen_fit_reference.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "library/least_squares/least_squares.h"
#include "pdf/pdf_engine/tests/lsq_job.h"

namespace qv::pdf_engine::testing {
namespace {

// One reference case as read from the file. The entries of truth, start, fit and sd share one
// order, which must be the order in which the test frees its codes, because compare() pairs them
// with the refinable vector by index.
struct Fit_Case {
  std::string name;
  double sigma = 0, chi2 = 0;
  std::vector<double> truth, start, fit, sd;
  std::vector<float> r, g;
};

// Takes the numbers left on the line after its keyword, stopping at the first word that is not a
// number; a bare keyword gives an empty vector.
std::vector<double> numbers(std::istringstream& s) {
  std::vector<double> v;
  double x;
  while (s >> x) v.push_back(x);
  return v;
}

// Keyword-driven reader: a case reaches the result only at its "end" line, so a truncated last
// case is dropped. A file that cannot be opened gives an empty list, which the tests catch by
// their check for two cases.
std::vector<Fit_Case> read_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/fit_reference.txt");
  std::vector<Fit_Case> out;
  Fit_Case c;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      // Clears the points too; r and g are appended to, so they would otherwise run on from the
      // previous case.
      c = {};
      s >> c.name;
      data = false;
    } else if (key == "sigma") {
      s >> c.sigma;
    } else if (key == "true") {
      c.truth = numbers(s);
    } else if (key == "start") {
      c.start = numbers(s);
    } else if (key == "fit") {
      c.fit = numbers(s);
    } else if (key == "sd") {
      c.sd = numbers(s);
    } else if (key == "chi2") {
      s >> c.chi2;
    } else if (key == "data") {
      data = true;
    } else if (key == "end") {
      out.push_back(c);
    } else if (data && !key.empty()) {
      // The first word of a data row was already consumed as the key, so it is r, and only g is
      // left in the stream.
      c.r.push_back(std::stof(key));
      float g;
      s >> g;
      c.g.push_back(g);
    }
  }
  return out;
}

// Puts the reference curve into the first pattern, with one sigma for all points. Call it after
// setup_job, which has to have made the pattern.
void observe(const Fit_Case& c) {
  prd::PDF_Pattern_Type& p = prd::Pdf_Run_Data.patterns[0];
  p.gobs = c.g;
  p.sigma.assign(c.g.size(), static_cast<float>(c.sigma));
  p.gobs_abs_sum = 0;
  for (float g : c.g) p.gobs_abs_sum += std::fabs(g);
  p.weight = 1;
}

// Runs the fit from the vector as it stands; returns chi2.
float fit(std::string& console) {
  auto& vec = rc::Refinable_Vector;
  const int n = vec.Vector_Count, m = total_points();
  auto& c = Pdf_Lsq_Control;
  c = {};
  c.free_params = n;
  c.tolerance = 1.0e-6f;
  c.cycles = 2000;
  // Best_Chi2 outlives a single fit, so it starts again from a huge value instead of the best of
  // an earlier test.
  Best_Chi2 = 1.0e35f;
  float chi2 = 0;
  least_squares::LSQ_Message message;
  const least_squares::LSQ_Model_Function model = [](int mm, int nn, lib::Vector_View<const float> x,
                                                     lib::Vector_View<float> fvec, lib::Matrix_View<float> fjac,
                                                     int& iflag) { Pdf_Cost_Function(mm, nn, x, fvec, fjac, iflag); };
  // Unit 6 is captured in memory for the duration of the fit; its text has to be fetched before
  // the unit is closed.
  runtime::Connect_Unit_To_Memory(6);
  // Values and sigmas are passed as views of the refinable vector, so the driver's results land
  // where compare() reads them.
  least_squares::LM_Der_Arrays(model, m, c, lib::Vector_View<float>(vec.Vector_Values.data(), n),
                               lib::Vector_View<float>(vec.Vector_Sigmas.data(), n), chi2, true, message.ref());
  console = runtime::Memory_Unit_Output(6);
  runtime::Close_Unit(6);
  // Brings cells, atoms and fractions in line with the final vector, since the tests inspect the
  // model after the fit.
  Vector_To_Pdf_Model("v");
  return chi2;
}

// Tolerances scale with scipy's standard deviation: for sd 0.01 a value may differ from scipy's by
// 0.001 and its sigma must lie between 0.0095 and 0.0105. The distance from the truth is measured
// in the fit's own sigmas.
void compare(const Fit_Case& c, float chi2) {
  const auto& vec = rc::Refinable_Vector;
  ASSERT_EQ(vec.Vector_Count, static_cast<int>(c.fit.size()));
  for (int k = 0; k < vec.Vector_Count; ++k) {
    const auto uk = static_cast<std::size_t>(k);
    const double v = vec.Vector_Values[uk], s = vec.Vector_Sigmas[uk];
    EXPECT_LE(std::fabs(v - c.fit[uk]), 0.1 * c.sd[uk]) << c.name << " parameter " << k + 1 << ": " << v
                                                          << " against scipy's " << c.fit[uk];
    EXPECT_NEAR(s, c.sd[uk], 0.05 * c.sd[uk]) << c.name << " sigma of parameter " << k + 1;
    EXPECT_LE(std::fabs(v - c.truth[uk]), 3 * s) << c.name << " parameter " << k + 1 << " from the truth";
  }
  EXPECT_NEAR(chi2, c.chi2, 1e-3 * c.chi2) << c.name;
}

TEST(PdfFit, RutileAgainstScipy) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 2u);
  const Fit_Case& c = cases[0];
  ASSERT_EQ(c.name, "rutile");
  const auto& s = c.start;
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {static_cast<float>(s[3]), static_cast<float>(s[3]), static_cast<float>(s[4]), 90, 90, 90};
  ph.atoms = {{"Ti1", "Ti", 0, 0, 0, 1, static_cast<float>(s[6])},
              {"O1", "O", static_cast<float>(s[5]), static_cast<float>(s[5]), 0, 1, static_cast<float>(s[7])}};
  ph.delta2 = static_cast<float>(s[2]);
  // Six atoms over a cell volume of about 62.45, so 0.0961; it uses fixed lengths, not the start
  // values.
  ph.rho0 = static_cast<float>(6 / (4.594 * 4.594 * 2.959));
  Pattern_In p;
  p.r = c.r;
  p.scale = static_cast<float>(s[0]);
  p.qdamp = static_cast<float>(s[1]);
  setup_job(p, {ph});
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
  observe(c);
  start_codes();
  // Codes are freed in the order of c.start: scale, Qdamp, delta2, a, c, x of O, then the two
  // Biso.
  free_global(Pattern_Param_Index(1, Pt_Scale));
  free_global(Pattern_Param_Index(1, Pt_Qdamp));
  free_global(Phase_Param_Index(1, Ph_Delta2));
  free_global(Phase_Param_Index(1, Ph_A));
  free_global(Phase_Param_Index(1, Ph_C));
  const int x = free_atom(1, 2, 2);
  // Reusing the code of x ties y to it without lengthening the vector.
  free_atom(1, 2, 3, x);
  free_atom(1, 1, 1);
  free_atom(1, 2, 1);
  const float chi2 = fit(out);
  compare(c, chi2);
  // The constrained cell and the tied coordinate follow the fit.
  const auto& cl = prd::Pdf_Run_Data.cells[0];
  EXPECT_EQ(cl.Lengths[1], cl.Lengths[0]);
  const auto& o = prd::Pdf_Run_Data.asym_atoms[0].Atoms[1];
  EXPECT_EQ(o.X[1], o.X[0]);
  EXPECT_NE(out.find("    Iteration:   1  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|): "), std::string::npos) << out;
}

TEST(PdfFit, TwoPhasesWithARefinedFraction) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 2u);
  const Fit_Case& c = cases[1];
  ASSERT_EQ(c.name, "two_phases");
  const auto& s = c.start;
  Phase_In ni;
  ni.group = "F m -3 m";
  ni.cell = {static_cast<float>(s[2]), static_cast<float>(s[2]), static_cast<float>(s[2]), 90, 90, 90};
  ni.atoms = {{"Ni1", "Ni", 0, 0, 0, 1, static_cast<float>(s[4])}};
  ni.fraction = static_cast<float>(s[1]);
  ni.rho0 = static_cast<float>(4 / (3.524 * 3.524 * 3.524));
  Phase_In fe;
  fe.group = "I m -3 m";
  fe.cell = {static_cast<float>(s[3]), static_cast<float>(s[3]), static_cast<float>(s[3]), 90, 90, 90};
  fe.atoms = {{"Fe1", "Fe", 0, 0, 0, 1, static_cast<float>(s[5])}};
  // The start fractions add up to one, and only the first gets a code below.
  fe.fraction = static_cast<float>(1 - s[1]);
  fe.rho0 = static_cast<float>(2 / (2.866 * 2.866 * 2.866));
  Pattern_In p;
  p.r = c.r;
  p.scale = static_cast<float>(s[0]);
  setup_job(p, {ni, fe});
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
  observe(c);
  start_codes();
  free_global(Pattern_Param_Index(1, Pt_Scale));
  free_global(Phase_Param_Index(1, Ph_Fraction));
  free_global(Phase_Param_Index(1, Ph_A));
  free_global(Phase_Param_Index(2, Ph_A));
  free_atom(1, 1, 1);
  free_atom(2, 1, 1);
  const float chi2 = fit(out);
  compare(c, chi2);
  // The second fraction was never freed, so this holds only if it is updated as the remainder of
  // the first.
  EXPECT_FLOAT_EQ(prd::Pdf_Run_Data.phases[1].xfract, 1.0f - prd::Pdf_Run_Data.phases[0].xfract);
}

}  // namespace
}  // namespace qv::pdf_engine::testing
