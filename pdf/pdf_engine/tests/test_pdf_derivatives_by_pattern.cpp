// The reduced model's G(r) pattern by pattern with its derivative columns:
// the columns against central differences of its own curve (rutile with
// tied coordinates and tensors, two patterns one after the other, two
// phases sharing a Qbroad and a Biso code), the curve and the columns
// against the full calculation, and the columns the caller did not clear.
#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <sstream>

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

int pat(int k, int e) { return Pattern_Param_Index(k, e); }
int phs(int p, int e) { return Phase_Param_Index(p, e); }

void scatter() {
  std::string out;
  ASSERT_EQ(run_caught([] { Set_Pdf_Scattering(); }, out), -1) << out;
}

void rutile_job(float qmax, float qdamp = 0.03f) {
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {4.594f, 4.594f, 2.959f, 90, 90, 90};
  Atom_In ti{"Ti1", "Ti", 0, 0, 0, 1, 0.4f, true, {0.0066f, 0.0066f, 0.0042f, 0.0003f, 0, 0}};
  Atom_In o{"O1", "O", 0.3048f, 0.3048f, 0, 1, 0.5f, true, {0.0053f, 0.0053f, 0.0035f, -0.0017f, 0, 0}};
  ph.atoms = {ti, o};
  ph.delta2 = 1.5f;
  ph.rcut = 2.2f;
  ph.sratio = 0.9f;
  Pattern_In p = grid(qmax);
  p.qdamp = qdamp;
  p.qbroad = 0.02f;
  p.scale = 0.9f;
  setup_job(p, {ph});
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

TEST(PdfDerivativesByPattern, RutileColumnsMatchCentralDifferences) {
  for (float qmax : {0.0f, 20.0f}) {
    rutile_job(qmax);
    expect_columns(check_columns(3, Compute_Pdf_Derivatives_By_Pattern), "rutile qmax " + std::to_string(qmax));
  }
}

// The curve and its columns against the same reduced model written again in
// numpy (tests/data/gen_by_pattern_reference.py: cctbx expands the cell,
// five-point differences in double precision inside the windows of the
// starting model), column by column in the order of the refinable vector.
TEST(PdfDerivativesByPattern, RutileAgainstTheReferenceScriptsModel) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/by_pattern_reference.txt");
  ASSERT_TRUE(in) << "by_pattern_reference.txt";
  for (float qmax : {0.0f, 20.0f}) {
    SCOPED_TRACE(qmax);
    std::string line, word;
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream head(line);
    int n = 0;
    head >> word >> word >> n;
    std::vector<std::string> names;
    while (head >> word) names.push_back(word);
    std::vector<double> r(n), g(n);
    std::vector<std::vector<double>> want(names.size(), std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
      in >> r[i] >> g[i];
      for (auto& c : want) in >> c[i];
    }
    std::getline(in, line);
    rutile_job(qmax);
    const int m = total_points(), np = rc::Refinable_Vector.Vector_Count;
    ASSERT_EQ(m, n);
    ASSERT_EQ(np, static_cast<int>(names.size()));
    Vector_To_Pdf_Model("v");
    std::vector<float> d(static_cast<std::size_t>(m) * np, 0.0f);
    Compute_Pdf_Derivatives_By_Pattern(lib::Matrix_View<float>(d.data(), m, np));
    const std::vector<double> mine = all_gcalc();
    double big = 0, worst = 0;
    for (int i = 0; i < m; ++i) {
      big = std::max(big, std::fabs(g[i]));
      worst = std::max(worst, std::fabs(g[i] - mine[static_cast<std::size_t>(i)]));
    }
    EXPECT_LE(worst, 1e-5 * big) << "curve";
    for (int c = 0; c < np; ++c) {
      double cbig = 0, cworst = 0;
      for (int i = 0; i < m; ++i) {
        cbig = std::max(cbig, std::fabs(want[c][i]));
        cworst = std::max(cworst, std::fabs(want[c][i] - d[static_cast<std::size_t>(c) * m + i]));
      }
      EXPECT_GT(cbig, 0.0) << names[c];
      EXPECT_LE(cworst, 1e-3 * cbig) << names[c] << " (" << rc::Refinable_Vector.Vector_Names[c].trimmed() << ")";
    }
  }
}

// One pattern and one phase without sharpening or envelope: the curve and
// the columns of the full calculation, apart from the narrower windows and
// the margin.
TEST(PdfDerivativesByPattern, AgreesWithTheFullCalculation) {
  for (float qmax : {0.0f, 20.0f}) {
    rutile_job(qmax);
    Vector_To_Pdf_Model("v");
    const int m = total_points(), np = rc::Refinable_Vector.Vector_Count;
    std::vector<float> full(static_cast<std::size_t>(m) * np, 0.0f), mine(full);
    Compute_Pdf_Derivatives(lib::Matrix_View<float>(full.data(), m, np));
    const std::vector<double> gfull = all_gcalc();
    Compute_Pdf_Derivatives_By_Pattern(lib::Matrix_View<float>(mine.data(), m, np));
    const std::vector<double> gmine = all_gcalc();
    // The first point and the last 0.1 angstrom aside: there the full
    // calculation piles the values of the peaks whose windows lie beyond the
    // grid, and the widest peaks beyond the 0.5-angstrom margin (2.12 FWHM
    // of 0.55 angstrom here) still reach the last points.
    const int last = m - 11;
    double big = 0, worst = 0;
    for (int i = 1; i < last; ++i) {
      big = std::max(big, std::fabs(gfull[static_cast<std::size_t>(i)]));
      worst = std::max(worst, std::fabs(gfull[static_cast<std::size_t>(i)] - gmine[static_cast<std::size_t>(i)]));
    }
    EXPECT_LE(worst, 1e-5 * big) << qmax;
    for (int c = 0; c < np; ++c) {
      double cbig = 0, cworst = 0;
      for (int i = 1; i < last; ++i) {
        const std::size_t u = static_cast<std::size_t>(c) * m + i;
        cbig = std::max(cbig, static_cast<double>(std::fabs(full[u])));
        cworst = std::max(cworst, static_cast<double>(std::fabs(full[u] - mine[u])));
      }
      EXPECT_GT(cbig, 0.0) << c;
      EXPECT_LE(cworst, 1e-4 * cbig) << "qmax " << qmax << " column " << c + 1;
    }
  }
}

// Two patterns: the rows one after the other, each pattern's Qbroad, scale
// and Qdamp in its own rows.
TEST(PdfDerivativesByPattern, TwoPatternsOneAfterTheOther) {
  for (float qmax : {0.0f, 20.0f}) {
    Phase_In nacl;
    nacl.group = "F m -3 m";
    nacl.cell = {5.64f, 5.64f, 5.64f, 90, 90, 90};
    nacl.atoms = {{"Na1", "Na", 0, 0, 0, 1, 0.9f}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 1, 0.7f}};
    Pattern_In p1 = grid(qmax);
    p1.qdamp = 0.04f;
    p1.qbroad = 0.02f;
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
      free_global(pat(k, Pt_Qbroad));
    }
    free_global(phs(1, Ph_A));
    free_atom(1, 1, 1);
    free_atom(1, 2, 0);
    expect_columns(check_columns(3, Compute_Pdf_Derivatives_By_Pattern), "two patterns qmax " + std::to_string(qmax));
  }
}

// Two phases: the fraction of the first, one Qbroad over both phases and
// one code on the Biso of both, each phase closing its own share.
TEST(PdfDerivativesByPattern, TwoPhasesWithSharedCodes) {
  for (float qmax : {0.0f, 20.0f}) {
    Phase_In ni;
    ni.group = "F m -3 m";
    ni.cell = {3.524f, 3.524f, 3.524f, 90, 90, 90};
    ni.atoms = {{"Ni1", "Ni", 0, 0, 0, 1, 0.4f}};
    ni.fraction = 0.6f;
    Phase_In fe;
    fe.group = "I m -3 m";
    fe.cell = {2.866f, 2.866f, 2.866f, 90, 90, 90};
    fe.atoms = {{"Fe1", "Fe", 0, 0, 0, 1, 0.5f}};
    fe.fraction = 0.4f;
    Pattern_In p = grid(qmax);
    p.qbroad = 0.03f;
    p.qdamp = 0.02f;
    setup_job(p, {ni, fe});
    scatter();
    start_codes();
    free_global(pat(1, Pt_Qbroad));
    free_global(phs(1, Ph_Fraction));
    free_global(phs(1, Ph_A));
    free_global(phs(2, Ph_A));
    const int b = free_atom(1, 1, 1);
    free_atom(2, 1, 1, b);
    expect_columns(check_columns(1, Compute_Pdf_Derivatives_By_Pattern), "two phases qmax " + std::to_string(qmax));
  }
}

// Columns the caller did not clear: a pair-sum column closes its old values
// with its sums, the scale and Qdamp columns are assigned, a column this
// model has no parameter for keeps its values (and is filtered with the
// pattern, as the full calculation does); Qdamp = 0 gives a zero Qdamp
// column and a scale column of Gcalc / scale.
TEST(PdfDerivativesByPattern, ColumnsTheCallerDidNotClear) {
  for (float qmax : {0.0f, 20.0f})
    for (float qdamp : {0.0f, 0.03f}) {
      rutile_job(qmax, qdamp);
      const int size_code = free_global(phs(1, Ph_Size));
      Vector_To_Pdf_Model("v");
      const int m = total_points(), np = rc::Refinable_Vector.Vector_Count;
      std::vector<float> clean(static_cast<std::size_t>(m) * np, 0.0f), dirty(clean.size(), 0.5f);
      Compute_Pdf_Derivatives_By_Pattern(lib::Matrix_View<float>(clean.data(), m, np));
      Compute_Pdf_Derivatives_By_Pattern(lib::Matrix_View<float>(dirty.data(), m, np));
      const auto& pt = prd::Pdf_Run_Data.patterns[0];
      auto col = [&](std::vector<float>& v, int c) { return v.data() + static_cast<std::size_t>(c - 1) * m; };
      const int scale = Pdf_Global_Params.Params[static_cast<std::size_t>(pat(1, Pt_Scale) - 1)].Code;
      const int qd = Pdf_Global_Params.Params[static_cast<std::size_t>(pat(1, Pt_Qdamp) - 1)].Code;
      const int d2 = Pdf_Global_Params.Params[static_cast<std::size_t>(phs(1, Ph_Delta2) - 1)].Code;
      for (int i = 0; i < m; ++i) {
        ASSERT_EQ(col(dirty, scale)[i], col(clean, scale)[i]) << i;
        ASSERT_EQ(col(dirty, qd)[i], col(clean, qd)[i]) << i;
        if (qdamp == 0.0f) {
          ASSERT_EQ(col(clean, qd)[i], 0.0f) << i;
          ASSERT_NEAR(col(clean, scale)[i], pt.gcalc[static_cast<std::size_t>(i)] / 0.9f,
                      1e-6f * (1.0f + std::fabs(pt.gcalc[static_cast<std::size_t>(i)])));
        }
        if (qmax == 0.0f) {
          EXPECT_EQ(col(dirty, size_code)[i], 0.5f) << i;
          // 0.5 through the closing: scale 0.9, six atoms in the cell.
          const float r = pt.r[static_cast<std::size_t>(i)];
          const float damp = std::exp(-0.5f * (qdamp * r) * (qdamp * r));
          ASSERT_NEAR(col(dirty, d2)[i] - col(clean, d2)[i], 0.9f * damp * 0.5f / 6.0f / r, 2e-5f) << i;
        }
      }
      if (qmax > 0.0f) {
        // The constant column through the termination on the pattern's own
        // points, by a direct transform in double: the points followed by
        // zeros to the length of the filter (the smallest 2^a 3^b 5^c of at
        // least 4N), every component above Qmax removed.
        const int n = m;
        int mm = 4 * n;
        for (;; ++mm) {
          int v = mm;
          for (int p : {2, 3, 5})
            while (v % p == 0) v /= p;
          if (v == 1) break;
        }
        const double two_pi = 6.283185307179586;
        const double keep = std::floor(static_cast<double>(pt.qmax) * mm * static_cast<double>(pt.step) / two_pi);
        std::vector<std::complex<double>> f(static_cast<std::size_t>(mm));
        for (int q = 0; q < mm; ++q) {
          if (std::min(q, mm - q) > keep) continue;
          std::complex<double> sum = 0;
          for (int k = 0; k < n; ++k) sum += 0.5 * std::polar(1.0, -two_pi * q * k / mm);
          f[static_cast<std::size_t>(q)] = sum;
        }
        for (int k = 0; k < n; k += 25) {
          std::complex<double> sum = 0;
          for (int q = 0; q < mm; ++q) sum += f[static_cast<std::size_t>(q)] * std::polar(1.0, two_pi * q * k / mm);
          ASSERT_NEAR(col(dirty, size_code)[k], sum.real() / mm, 2e-5) << k;
        }
      }
    }
}

}  // namespace
}  // namespace qv::pdf_engine::testing
