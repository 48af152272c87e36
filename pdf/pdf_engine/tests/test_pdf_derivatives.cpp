// G(r) of all patterns with its derivative columns: every kind of column
// against central differences of the computed G(r) (rutile anisotropic with
// its tied coordinates and tensors, a monoclinic and a triclinic phase for
// the angle columns, two phases with fractions, sizes and a shared Qbroad,
// an X-ray and a neutron pattern, sharpening by factor and by exponent),
// each without and with the Qmax termination; and the curves alone against
// the G(r) of one phase.
#include <gtest/gtest.h>

#include "pdf/pdf_engine/tests/lsq_job.h"

namespace qv::pdf_engine::testing {
namespace {

Pattern_In grid(float qmax, float rmax = 8.0f) {
  Pattern_In p;
  p.rmin = 0.5f;
  p.step = 0.01f;
  p.npts = static_cast<int>(std::lround((rmax - p.rmin) / p.step)) + 1;
  p.qmax = qmax;
  return p;
}

Phase_In rutile() {
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {4.594f, 4.594f, 2.959f, 90, 90, 90};
  Atom_In ti{"Ti1", "Ti", 0, 0, 0, 1, 0.4f, true, {0.0066f, 0.0066f, 0.0042f, 0.0003f, 0, 0}};
  Atom_In o{"O1", "O", 0.3048f, 0.3048f, 0, 1, 0.5f, true, {0.0053f, 0.0053f, 0.0035f, -0.0017f, 0, 0}};
  ph.atoms = {ti, o};
  ph.delta2 = 1.5f;
  return ph;
}

// Index of entry e of pattern k or phase p in the non-atomic list.
int pat(int k, int e) { return Pattern_Param_Index(k, e); }
int phs(int p, int e) { return Phase_Param_Index(p, e); }

void scatter() {
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
}

// Rutile: scale, Qdamp, Qbroad, delta2, a (b tied by the tetragonal
// system), c, x = y of O, the occupancy of O, the tensors with U11 = U22.
void rutile_job(float qmax) {
  Pattern_In p = grid(qmax);
  p.qdamp = 0.03f;
  p.qbroad = 0.02f;
  setup_job(p, {rutile()});
  scatter();
  start_codes();
  free_global(pat(1, Pt_Scale));
  free_global(pat(1, Pt_Qdamp));
  free_global(pat(1, Pt_Qbroad));
  free_global(phs(1, Ph_Delta2));
  free_global(phs(1, Ph_A));
  free_global(phs(1, Ph_C));
  const int x = free_atom(1, 2, 2);
  free_atom(1, 2, 3, x);
  free_atom(1, 2, 0);
  for (int at : {1, 2}) {
    const int u11 = free_atom(1, at, 5);
    free_atom(1, at, 6, u11);
    free_atom(1, at, 7);
    free_atom(1, at, 8);
  }
}

TEST(PdfDerivatives, RutileColumnsMatchCentralDifferences) {
  for (float qmax : {0.0f, 20.0f}) {
    rutile_job(qmax);
    expect_columns(check_columns(3), "rutile qmax " + std::to_string(qmax));
  }
}

TEST(PdfDerivatives, AngleColumnsOfMonoclinicAndTriclinicPhases) {
  for (float qmax : {0.0f, 20.0f}) {
    Phase_In mono;
    mono.group = "P 1 21/c 1";
    mono.cell = {5.1f, 6.2f, 7.3f, 90, 101.5f, 90};
    mono.atoms = {{"Fe1", "Fe", 0.12f, 0.23f, 0.34f, 1, 0.6f}, {"O1", "O", 0.31f, 0.07f, 0.18f, 1, 0.9f}};
    mono.delta1 = 0.3f;
    setup_job(grid(qmax), {mono});
    scatter();
    start_codes();
    for (int e : {Ph_Delta1, Ph_A, Ph_B, Ph_C, Ph_Beta}) free_global(phs(1, e));
    for (int at : {1, 2})
      for (int f : {1, 2, 3, 4}) free_atom(1, at, f);
    free_atom(1, 1, 0);
    expect_columns(check_columns(), "monoclinic qmax " + std::to_string(qmax));

    Phase_In tri;
    tri.group = "P -1";
    tri.cell = {5.0f, 5.5f, 6.0f, 85, 95, 100};
    tri.atoms = {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f, 1, 0.5f, true, {0.008f, 0.01f, 0.012f, 0.001f, -0.002f, 0.0015f}},
                 {"O1", "O", 0.35f, 0.6f, 0.15f, 1, 0.5f, true, {0.01f, 0.009f, 0.011f, -0.001f, 0.002f, 0.001f}}};
    setup_job(grid(qmax), {tri});
    scatter();
    start_codes();
    for (int e = Ph_A; e <= Ph_Gamma; ++e) free_global(phs(1, e));
    for (int f = 5; f <= 10; ++f) free_atom(1, 1, f);
    free_atom(1, 2, 2);
    free_atom(1, 2, 9);
    expect_columns(check_columns(), "triclinic qmax " + std::to_string(qmax));
  }
}

TEST(PdfDerivatives, TwoPhasesWithFractionSizesAndASharedQbroad) {
  for (float qmax : {0.0f, 20.0f}) {
    Phase_In ni;
    ni.group = "F m -3 m";
    ni.cell = {3.524f, 3.524f, 3.524f, 90, 90, 90};
    ni.atoms = {{"Ni1", "Ni", 0, 0, 0, 1, 0.4f}};
    ni.fraction = 0.6f;
    ni.size = 40;
    ni.order = 5;
    Phase_In fe;
    fe.group = "I m -3 m";
    fe.cell = {2.866f, 2.866f, 2.866f, 90, 90, 90};
    fe.atoms = {{"Fe1", "Fe", 0, 0, 0, 1, 0.5f}};
    fe.fraction = 0.4f;
    fe.size = 25;
    fe.order = 4;
    Pattern_In p = grid(qmax);
    p.qbroad = 0.03f;
    setup_job(p, {ni, fe});
    scatter();
    start_codes();
    free_global(pat(1, Pt_Qbroad));
    free_global(phs(1, Ph_Fraction));
    free_global(phs(1, Ph_Size));
    free_global(phs(2, Ph_Size));
    free_global(phs(1, Ph_A));
    free_global(phs(2, Ph_A));
    // One code on the Biso of both phases: the sum of both phases' parts.
    const int b = free_atom(1, 1, 1);
    free_atom(2, 1, 1, b);
    expect_columns(check_columns(), "two phases qmax " + std::to_string(qmax));
  }
}

TEST(PdfDerivatives, XrayAndNeutronPatterns) {
  for (float qmax : {0.0f, 20.0f}) {
    Phase_In nacl;
    nacl.group = "F m -3 m";
    nacl.cell = {5.64f, 5.64f, 5.64f, 90, 90, 90};
    nacl.atoms = {{"Na1", "Na", 0, 0, 0, 1, 0.9f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 1, 0.7f}};
    Pattern_In p1 = grid(qmax);
    p1.qdamp = 0.04f;
    setup_job(p1, {nacl});
    Pattern_In p2 = grid(qmax, 9.0f);
    p2.rmin = 1.0f;
    p2.step = 0.02f;
    p2.npts = 401;
    p2.radiation = 1;
    p2.qdamp = 0.02f;
    p2.qbroad = 0.01f;
    p2.scale = 0.8f;
    add_pattern(p2);
    scatter();
    start_codes();
    for (int k : {1, 2}) {
      free_global(pat(k, Pt_Scale));
      free_global(pat(k, Pt_Qdamp));
    }
    free_global(pat(2, Pt_Qbroad));
    free_global(phs(1, Ph_A));
    free_atom(1, 1, 1);
    free_atom(1, 2, 1);
    free_atom(1, 2, 0);
    expect_columns(check_columns(), "two patterns qmax " + std::to_string(qmax));
  }
}

TEST(PdfDerivatives, SharpeningFactorByFactorAndByExponent) {
  for (const char* model : {"Factor", "EXPONENT"})
    for (float qmax : {0.0f, 20.0f}) {
      Phase_In ph;
      ph.cell = {6, 6, 6, 90, 90, 90};
      ph.atoms = {{"C1", "C", 0, 0, 0, 1, 0.5f}, {"C2", "C", 0.25f, 0.02f, 0, 1, 0.6f}};
      ph.sharpf = std::string(model) == "Factor" ? 0.7f : 0.8f;
      ph.model = model;
      ph.mode = 3;
      setup_job(grid(qmax), {ph});
      scatter();
      std::string out;
      ASSERT_EQ(run_caught([] { Write_Sharpened_Distances({3}, "unused", false); }, out), -1) << out;
      start_codes();
      free_global(phs(1, Ph_Sharpf));
      free_atom(1, 2, 2);
      free_atom(1, 2, 3);
      expect_columns(check_columns(), std::string(model) + " qmax " + std::to_string(qmax));
    }
}

TEST(PdfDerivatives, CurvesAloneEqualTheGOfOnePhase) {
  for (float qmax : {0.0f, 20.0f}) {
    rutile_job(qmax);
    std::string out;
    ASSERT_EQ(run_caught([] { Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]); }, out), -1);
    const std::vector<double> one = all_gcalc();
    Compute_Pdf_Derivatives();
    const std::vector<double> all = all_gcalc();
    ASSERT_EQ(one.size(), all.size());
    double big = 0, worst = 0;
    for (std::size_t q = 0; q < one.size(); ++q) {
      big = std::max(big, std::fabs(one[q]));
      worst = std::max(worst, std::fabs(one[q] - all[q]));
    }
    EXPECT_LE(worst, 1e-6 * big) << qmax;
    // The same with a derivative array, whose unrefined column stays as it
    // was without the termination.
    const int m = total_points(), np = rc::Refinable_Vector.Vector_Count + 1;
    std::vector<float> d(static_cast<std::size_t>(m) * static_cast<std::size_t>(np), 7.0f);
    Compute_Pdf_Derivatives(lib::Matrix_View<float>(d.data(), m, np));
    const std::vector<double> again = all_gcalc();
    for (std::size_t q = 0; q < one.size(); ++q) ASSERT_NEAR(again[q], all[q], 1e-6 * big);
    if (qmax == 0.0f) {
      EXPECT_EQ(d.back(), 7.0f);
    }
  }
}

}  // namespace
}  // namespace qv::pdf_engine::testing
