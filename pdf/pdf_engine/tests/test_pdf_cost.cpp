// The cost function of the fit. The jobs take their points below the first
// peak, where G = -4 pi rho0 r exactly, with rho0 = 1 / 4 pi: G = -r, so
// that residuals, chi2, R-F and the progress lines are hand values.
#include <gtest/gtest.h>

#include "library/refinement_codes/restraints.h"
#include "pdf/pdf_engine/tests/lsq_job.h"

namespace qv::pdf_engine::testing {
namespace {

constexpr float Rho = 0.07957747f;  // 1 / 4 pi

// A, B 2.0 apart along a and C 3.0 along b of a P 1 cell of 10.
Phase_In triangle(float cell = 10) {
  Phase_In ph;
  ph.cell = {cell, cell, cell, 90, 90, 90};
  ph.atoms = {{"A1", "C", 0, 0, 0, 1, 0.5f}, {"B1", "C", 0.2f, 0, 0, 1, 0.5f}, {"C1", "C", 0, 0.3f, 0, 1, 0.5f}};
  ph.rho0 = Rho;
  return ph;
}

Pattern_In two_points() {
  Pattern_In p;
  p.rmin = 0.5f;
  p.step = 0.5f;
  p.npts = 2;
  return p;
}

void observe(int k, std::vector<float> gobs, float sigma, float weight) {
  prd::PDF_Pattern_Type& p = prd::Pdf_Run_Data.patterns[static_cast<std::size_t>(k - 1)];
  p.gobs = gobs;
  p.sigma.assign(gobs.size(), sigma);
  p.weight = weight;
  p.gobs_abs_sum = 0;
  for (float g : gobs) p.gobs_abs_sum += std::fabs(g);
}

// The job with one code, the scale of pattern 1 (value 1); restraint lists
// empty; the progress lines go to memory units 6 and 31.
void job(const std::vector<Phase_In>& phases, int npatt = 1) {
  setup_job(two_points(), phases);
  if (npatt == 2) add_pattern(two_points());
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
  auto& run = prd::Pdf_Run_Data;
  run.restr_given.assign(phases.size(), false);
  run.dist_restraint_counts.assign(phases.size(), 0);
  run.angle_restraint_counts.assign(phases.size(), 0);
  Dist_Restraints_Stored.assign(phases.size(), 0);
  Angle_Restraints_Stored.assign(phases.size(), 0);
  rc::Dist_Restraints.clear();
  rc::Angle_Restraints.clear();
  rc::Num_Dist_Restraints = rc::Num_Angle_Restraints = 0;
  start_codes();
  free_global(Pattern_Param_Index(1, Pt_Scale));
  Vector_To_Pdf_Model("v");
  Best_Chi2 = 1.0e35f;
  Pdf_Lsq_Control = {};
  Pdf_Log_Unit = 31;
  observe(1, {-0.4f, -1.2f}, 0.1f, 1.0f);
}

struct Call {
  std::vector<float> fvec;
  std::string console, log;
};

Call residuals(float scale, int m) {
  Call c;
  c.fvec.assign(static_cast<std::size_t>(m), -9.0f);
  std::vector<float> jac(1);
  const float x = scale;
  int iflag = 1;
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(31);
  Pdf_Cost_Function(m, 1, lib::Vector_View<const float>(&x, 1), lib::Vector_View<float>(c.fvec),
                    lib::Matrix_View<float>(jac.data(), 0, 1), iflag);
  c.console = runtime::Memory_Unit_Output(6);
  c.log = runtime::Memory_Unit_Output(31);
  runtime::Close_Unit(6);
  runtime::Close_Unit(31);
  return c;
}

std::vector<float> jacobian(int m) {
  std::vector<float> jac(static_cast<std::size_t>(m), 9.0f);
  std::vector<float> f(static_cast<std::size_t>(m));
  const float x = 0;
  int iflag = 2;
  Pdf_Cost_Function(m, 1, lib::Vector_View<const float>(&x, 1), lib::Vector_View<float>(f),
                    lib::Matrix_View<float>(jac.data(), m, 1), iflag);
  return jac;
}

const std::string RF = "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|):";

TEST(PdfCost, OnePatternImprovementsWorseTrialsAndTheJacobian) {
  job({triangle()});
  // (Gobs - Gcalc) / sigma = (1, -2); chi2 = 5 / (2 - 1); R-F = 100 * 0.3 / 1.6.
  Call c = residuals(1.0f, 3);
  EXPECT_NEAR(c.fvec[0], 1.0f, 1e-5f);
  EXPECT_NEAR(c.fvec[1], -2.0f, 1e-5f);
  EXPECT_EQ(c.fvec[2], 0.0f);  // a row beyond the layout (a torsion of m)
  EXPECT_EQ(c.console, "    Iteration:   1" + RF + "   18.750  Chi2=  5.000    \n");
  EXPECT_EQ(c.log, " => Iteration:   1" + RF + "   18.750  Chi2=  5.000    \n");
  EXPECT_NEAR(Best_Chi2, 5.0f, 1e-4f);
  // The same point again is no improvement: nothing written.
  c = residuals(1.0f, 2);
  EXPECT_EQ(c.console, "");
  // Scale 1.1: (1.5, -1), chi2 3.25.
  c = residuals(1.1f, 2);
  EXPECT_EQ(c.console, "    Iteration:   2" + RF + "   15.625  Chi2=  3.250    \n");
  EXPECT_NEAR(rc::Refinable_Vector.Vector_Shifts[0], 0.1f, 1e-6f);
  // A worse trial keeps its residuals, puts back V and the model and zeroes
  // the shifts.
  c = residuals(2.0f, 2);
  EXPECT_EQ(c.console, "");
  EXPECT_NEAR(c.fvec[0], 6.0f, 1e-4f);
  EXPECT_NEAR(rc::Refinable_Vector.Vector_Values[0], 1.1f, 1e-6f);
  EXPECT_EQ(rc::Refinable_Vector.Vector_Shifts[0], 0.0f);
  EXPECT_NEAR(prd::Pdf_Run_Data.patterns[0].scalef, 1.1f, 1e-6f);
  EXPECT_EQ(Pdf_Lsq_Control.model_calls, 2);
  // Jacobian: -w (dG/dscale) / sigma = (5, 10); the whole array cleared.
  const std::vector<float> j = jacobian(3);
  EXPECT_NEAR(j[0], 5.0f, 1e-4f);
  EXPECT_NEAR(j[1], 10.0f, 1e-4f);
  EXPECT_EQ(j[2], 0.0f);
  EXPECT_EQ(Pdf_Lsq_Control.jacobian_calls, 1);
  // Any other flag does nothing.
  std::vector<float> f(2, 4.0f), jj(2, 4.0f);
  const float x = 3;
  for (int flag : {0, 3, -1}) {
    Pdf_Cost_Function(2, 1, lib::Vector_View<const float>(&x, 1), lib::Vector_View<float>(f),
                      lib::Matrix_View<float>(jj.data(), 2, 1), flag);
    EXPECT_EQ(f, (std::vector<float>{4, 4}));
    EXPECT_EQ(jj, (std::vector<float>{4, 4}));
  }
  EXPECT_NEAR(rc::Refinable_Vector.Vector_Values[0], 1.1f, 1e-6f);
  // A cell the model refuses is a worse trial that returns the best point's
  // residuals and writes nothing.
  const int a = free_global(Phase_Param_Index(1, Ph_A));
  std::vector<float> fv(2);
  std::vector<float> xs{1.1f, -3.0f};
  int flag = 1;
  runtime::Connect_Unit_To_Memory(6);
  Pdf_Cost_Function(2, 2, lib::Vector_View<const float>(xs), lib::Vector_View<float>(fv),
                    lib::Matrix_View<float>(jj.data(), 0, 2), flag);
  EXPECT_EQ(runtime::Memory_Unit_Output(6), "");
  runtime::Close_Unit(6);
  EXPECT_NEAR(fv[0], 1.5f, 1e-4f);
  EXPECT_NEAR(fv[1], -1.0f, 1e-4f);
  EXPECT_EQ(rc::Refinable_Vector.Vector_Values[static_cast<std::size_t>(a - 1)], 10.0f);
  EXPECT_EQ(prd::Pdf_Run_Data.cells[0].Lengths[0], 10.0f);
}

TEST(PdfCost, WeightedAndInactivePatterns) {
  job({triangle()}, 2);
  observe(1, {-0.4f, -1.2f}, 0.1f, 0.25f);
  observe(2, {-0.5f, -0.9f}, 0.1f, 0.75f);
  // Pattern 1: (0.25, -0.5); pattern 2: (0, 0.75); chi2 = 0.875 / 3; R-F =
  // 0.25 * 18.75 + 0.75 * 100 * 0.1 / 1.4.
  Call c = residuals(1.0f, 4);
  EXPECT_NEAR(c.fvec[0], 0.25f, 1e-5f);
  EXPECT_NEAR(c.fvec[1], -0.5f, 1e-5f);
  EXPECT_NEAR(c.fvec[2], 0.0f, 1e-5f);
  EXPECT_NEAR(c.fvec[3], 0.75f, 1e-5f);
  EXPECT_EQ(c.console, "    Iteration:   1" + RF + "   10.045  Chi2= 0.2917    \n");
  const std::vector<float> j = jacobian(4);
  EXPECT_NEAR(j[0], 0.25f * 5, 1e-4f);
  EXPECT_NEAR(j[1], 0.25f * 10, 1e-4f);
  EXPECT_EQ(j[2], 0.0f);  // the scale of pattern 1 does not move pattern 2
  // Pattern 1 switched off (its points set to 0 by the driver): no rows, no
  // R-F, no points in chi2.
  prd::Pdf_Run_Data.pattern_active[0] = false;
  prd::Pdf_Run_Data.patterns[0].npts = 0;
  Best_Chi2 = 1.0e35f;
  c = residuals(1.0f, 2);
  EXPECT_NEAR(c.fvec[0], 0.0f, 1e-5f);
  EXPECT_NEAR(c.fvec[1], 0.75f, 1e-5f);
  EXPECT_EQ(c.console, "    Iteration:   2" + RF + "    5.357  Chi2= 0.5625    \n");
  // Switched off but still holding its points: its rows are not the fit's.
  prd::Pdf_Run_Data.patterns[0].npts = 2;
  const std::vector<float> j2 = jacobian(2);
  EXPECT_NEAR(j2[0], 0.0f, 1e-5f);
  EXPECT_NEAR(j2[1], 0.0f, 1e-5f);
}

// The restraints of phase p: DFIX and AFIX entries appended to the lists,
// p's stored and applied counts.
void restraints(int p, const std::vector<rc::Restraint_Dist_Type>& d, const std::vector<rc::Restraint_Angle_Type>& a) {
  auto& run = prd::Pdf_Run_Data;
  const auto ip = static_cast<std::size_t>(p - 1);
  run.restr_given[ip] = true;
  for (const auto& r : d) rc::Dist_Restraints.push_back(r);
  for (const auto& r : a) rc::Angle_Restraints.push_back(r);
  rc::Num_Dist_Restraints = static_cast<int>(rc::Dist_Restraints.size());
  rc::Num_Angle_Restraints = static_cast<int>(rc::Angle_Restraints.size());
  run.dist_restraint_counts[ip] = Dist_Restraints_Stored[ip] = static_cast<int>(d.size());
  run.angle_restraint_counts[ip] = Angle_Restraints_Stored[ip] = static_cast<int>(a.size());
}

rc::Restraint_Dist_Type dfix(float t, float s, int a1, int a2) {
  rc::Restraint_Dist_Type r;
  r.Dobs = t;
  r.Sigma = s;
  r.Atoms = {a1, a2};
  return r;
}
rc::Restraint_Angle_Type afix(float t, float s, int a1, int a2, int a3) {
  rc::Restraint_Angle_Type r;
  r.Ang_obs = t;
  r.Sigma = s;
  r.Atoms = {a1, a2, a3};
  return r;
}

TEST(PdfCost, RestraintRowsAndTheirProgressLines) {
  // Three phases, restraints in the second: rows 3-4 distances, 5-7 angles.
  job({triangle(), triangle(), triangle()});
  restraints(2, {dfix(2.1f, 0.01f, 1, 2), dfix(2.9f, 0.1f, 1, 3)},
             {afix(91, 0.5f, 2, 1, 3), afix(90, 1, 2, 1, 3), afix(80, 2, 2, 1, 3)});
  Call c = residuals(1.0f, 7);
  const std::vector<float> want{1, -2, 10, -1, 2, 0, -5};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(c.fvec[i], want[i], 2e-3f) << i;
  // chi2 = (5 + 101 + 29) / (2 + 2 + 3 - 1).
  EXPECT_EQ(c.console, "    Iteration:  1" + RF + "  18.750  Chi2=  22.50      Rest_dist:  101.0      Rest_ang:  29.00    \n");
  EXPECT_EQ(c.log, "    Iteration:   1" + RF + "  18.750  Chi2=  22.50      Rest_dist:  101.0      Rest_ang:  29.00    \n");
  // Only distances, then only angles, then files without restraints.
  job({triangle()});
  restraints(1, {dfix(2.1f, 0.01f, 1, 2)}, {});
  c = residuals(1.0f, 3);
  EXPECT_EQ(c.console, "    Iteration:   1" + RF + "  18.750  Chi2=  52.50      Rest_dist:  100.0    \n");
  EXPECT_EQ(c.log, c.console);
  job({triangle()});
  restraints(1, {}, {afix(91, 0.5f, 2, 1, 3)});
  c = residuals(1.0f, 3);
  EXPECT_EQ(c.console, "    Iteration:   1" + RF + "  18.750  Chi2=  4.500      Rest_ang:  4.000    \n");
  job({triangle()});
  restraints(1, {}, {});
  c = residuals(1.0f, 2);
  EXPECT_EQ(c.console, "");
  EXPECT_EQ(c.log, "");
  EXPECT_NEAR(Best_Chi2, 5.0f, 1e-4f);
}

TEST(PdfCost, EachPhaseWalksItsOwnStoredRestraints) {
  // Two phases whose DFIX lines hold two pairs each; phase 2 is larger.
  job({triangle(10), triangle(11)});
  restraints(1, {dfix(2.1f, 0.01f, 1, 2), dfix(2.9f, 0.1f, 1, 3)}, {});
  restraints(2, {dfix(2.1f, 0.01f, 1, 2), dfix(3.2f, 0.1f, 1, 3)}, {});
  Call c = residuals(1.0f, 6);
  const std::vector<float> all{10, -1, -10, -1.0f};
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(c.fvec[2 + i], all[i], 2e-3f) << i;
  // NOREST_DIST on phase 1: its rows go, phase 2's rows keep their own
  // restraints (list entries 3 and 4, with phase 2's cell).
  prd::Pdf_Run_Data.dist_restraint_counts[0] = 0;
  Best_Chi2 = 1.0e35f;
  c = residuals(1.0f, 4);
  EXPECT_NEAR(c.fvec[2], -10.0f, 2e-3f);
  EXPECT_NEAR(c.fvec[3], -1.0f, 2e-3f);
  // The Jacobian rows of phase 2's restraints against x of its atom B1.
  free_atom(2, 2, 2);
  const int m = 4, n = 2;
  std::vector<float> jac(static_cast<std::size_t>(m * n), 9.0f), f(4);
  std::vector<float> x{1.0f, 0.2f};
  int flag = 2;
  Pdf_Cost_Function(m, n, lib::Vector_View<const float>(x), lib::Vector_View<float>(f),
                    lib::Matrix_View<float>(jac.data(), m, n), flag);
  // d(residual)/dx = -(d d / dx) / sigma = -11 / 0.01.
  EXPECT_NEAR(jac[static_cast<std::size_t>(m + 2)], -1100.0f, 0.5f);
  EXPECT_EQ(jac[static_cast<std::size_t>(m + 3)], 0.0f);
}

}  // namespace
}  // namespace qv::pdf_engine::testing
