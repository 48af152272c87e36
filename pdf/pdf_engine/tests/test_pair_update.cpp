// G(r) rebuilt from the pair histogram: against the main calculation
// (isotropic and anisotropic atoms, super-cells, rotated tensors, the
// termination), the displacement tensors against numpy, the windows, the
// factors, the termination's limits, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_engine/standalone_gr.h"
#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {
namespace {

float largest(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

std::string update() {
  std::string out;
  run_caught([] { Update_Pdf_From_Pairs(); }, out);
  return out;
}

// The main calculation of one phase with its histogram, and the work
// records filled from the same job; the main curve.
std::vector<float> main_then_work(const Pattern_In& pin, Phase_In ph) {
  ph.pairs_file = true;
  setup_job(pin, {ph});
  std::string out;
  EXPECT_EQ(run_caught(
                [] {
                  Set_Pdf_Scattering();
                  Compute_Pdf_Phases(1, 1, prd::Pdf_Run_Data.patterns[0]);
                },
                out),
            -1)
      << out;
  const auto& run = prd::Pdf_Run_Data;
  Work_Pattern = run.patterns[0];
  Work_Phase = run.phases[0];
  Work_Pair_Scattering = Pair_Scattering_Table(1, 1);
  Work_Cell_Atoms = run.cell_atoms[0];
  Work_Asym_Atoms = run.asym_atoms[0];
  Work_Cell = run.cells[0];
  Work_Pattern.gcalc.assign(Work_Pattern.gcalc.size(), 0.0f);
  return run.patterns[0].gcalc;
}

Phase_In nickel(bool aniso, std::array<int, 3> supcel = {1, 1, 1}) {
  Phase_In ph;
  ph.group = "F m -3 m";
  ph.cell = {3.524f, 3.524f, 3.524f, 90, 90, 90};
  Atom_In ni{"Ni1", "Ni", 0, 0, 0, 1, 0.5f};
  ni.aniso = aniso;
  if (aniso) ni.u = {0.0063f, 0.0063f, 0.0063f, 0, 0, 0};
  ph.atoms = {ni};
  ph.supcel = supcel;
  ph.delta2 = 1.5f;
  ph.rcut = 3.0f;
  ph.sratio = 0.8f;
  return ph;
}

// Rutile with anisotropic atoms, whose images in the cell carry rotated
// tensors, with a phase fraction and a size envelope.
Phase_In rutile() {
  Phase_In ph;
  ph.group = "P 42/m n m";
  ph.cell = {4.594f, 4.594f, 2.959f, 90, 90, 90};
  ph.atoms = {{"Ti1", "Ti", 0, 0, 0, 1, 0.4f, true, {0.0066f, 0.0066f, 0.0042f, 0.0003f, 0, 0}},
              {"O1", "O", 0.3048f, 0.3048f, 0, 1, 0.5f, true, {0.0053f, 0.0053f, 0.0035f, -0.0017f, 0, 0}}};
  ph.fraction = 0.7f;
  ph.size = 30.0f;
  ph.order = 4;
  return ph;
}

// The update from the histogram gives the main curve again, within 1e-4 of
// its largest value: isotropic and anisotropic atoms, a 2x2x2 super-cell of
// nickel (whose G(8.98) the update once gave as -6.75 for 18.24), rutile's
// rotated tensors, with and without the termination at Qmax.
TEST(PairUpdate, EqualsTheMainCalculation) {
  Pattern_In pin;
  pin.scale = 0.9f;
  pin.qdamp = 0.03f;
  pin.qbroad = 0.01f;
  pin.rmin = 1.0f;
  pin.npts = 901;
  const struct {
    const char* name;
    Phase_In phase;
  } cases[] = {{"nickel isotropic", nickel(false)},
               {"nickel anisotropic", nickel(true)},
               {"nickel 2x2x2 isotropic", nickel(false, {2, 2, 2})},
               {"nickel 2x2x2 anisotropic", nickel(true, {2, 2, 2})},
               {"rutile", rutile()}};
  for (const auto& c : cases)
    for (float qmax : {0.0f, 25.0f}) {
      pin.qmax = qmax;
      const std::vector<float> want = main_then_work(pin, c.phase);
      ASSERT_GT(Pairs_PDF.kinds.at(0).ngroups, 5) << c.name;
      const std::string out = update();
      EXPECT_EQ(out.find(" => CPU-time used to update PDF: "), 0u) << out;
      const std::vector<float>& g = Work_Pattern.gcalc;
      ASSERT_EQ(g.size(), want.size());
      float worst = 0;
      std::size_t at = 0;
      for (std::size_t k = 0; k < g.size(); ++k)
        if (std::fabs(g[k] - want[k]) > worst) {
          worst = std::fabs(g[k] - want[k]);
          at = k;
        }
      EXPECT_LE(worst, 1e-4f * largest(want))
          << c.name << " qmax " << qmax << ": r = " << Work_Pattern.r[at] << ", " << g[at] << " for " << want[at];
    }
}

TEST(PairUpdate, DisplacementTensorsMatchNumpy) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/transforms_reference.txt");
  std::string line;
  while (std::getline(in, line) && line.rfind("tensor", 0) != 0) {
  }
  std::istringstream head(line.substr(6));
  float c[6];
  for (float& v : c) head >> v;
  std::vector<std::vector<float>> rows;
  for (int k = 0; k < 3 && std::getline(in, line); ++k) {
    std::istringstream s(line);
    rows.emplace_back();
    float v;
    while (s >> v) rows.back().push_back(v);
  }
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[2].size(), 18u);
  cell::Cell_Type cl;
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cl);
  atoms::Atom_Site_List_Type at;
  atoms::Allocate_Atom_List(2, at);
  for (int a = 0; a < 2; ++a)
    for (int q = 0; q < 6; ++q) at.Atoms[static_cast<std::size_t>(a)].U[static_cast<std::size_t>(q)] = rows[a][q];
  Pair_Scattering_Type kinds;
  kinds.nat = 2;
  kinds.kind_table = {1, 2, 2, 3};
  kinds.amp.assign(3, 1.0f);
  kinds.tensor.assign(3, {});
  Set_Pair_Displacement_Tensors(at, cl, 0, kinds);
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 6; ++q)
      EXPECT_NEAR(kinds.tensor[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)], rows[2][6 * p + q],
                  2e-6f * 2.0f)
          << p << " " << q;
}

// A hand-made histogram: a cubic cell of 10 angstroms, one atom at the
// origin, translations along a; the two atoms' U give s2 = 0.005 along a.
void small_job(const std::vector<std::pair<float, int>>& groups, int npts = 951, float rmin = 0.5f) {
  Work_Pattern = {};
  Work_Phase = {};
  prd::Allocate_PDF_Pattern(Work_Pattern, npts);
  for (int k = 0; k < npts; ++k) Work_Pattern.r[static_cast<std::size_t>(k)] = rmin + 0.01f * static_cast<float>(k);
  Work_Pattern.rmin = rmin;
  Work_Pattern.rmax = Work_Pattern.r.back();
  Work_Pattern.step = 0.01f;
  Work_Phase.npair_kinds = 1;
  cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, Work_Cell);
  atoms::Allocate_Atom_List(1, Work_Asym_Atoms);
  atoms::Allocate_Atom_List(1, Work_Cell_Atoms);
  for (atoms::Atom_Site_List_Type* list : {&Work_Asym_Atoms, &Work_Cell_Atoms}) {
    atoms::Atom_Site_Type& a = list->Atoms[0];
    a.Occ = 1;
    a.Occ_Mult = 1;
    a.Thermal_Type = "aniso";
    a.U = {0.0025f, 0.0025f, 0.0025f, 0, 0, 0};
  }
  Work_Pair_Scattering = {};
  Work_Pair_Scattering.nat = 1;
  Work_Pair_Scattering.kind_table = {1};
  Work_Pair_Scattering.amp = {1.5f};
  Work_Pair_Scattering.tensor = {{0.5f, 0.5f, 0.5f, 0, 0, 0}};
  Lattice_Translations.clear();
  Pairs_PDF = {};
  Pairs_PDF.npk = 1;
  Pairs_PDF.kinds.resize(1);
  Pair_Keys_Exact = true;
  for (const auto& [d, m] : groups) {
    Lattice_Translations.push_back({d / 10.0f, 0.0f, 0.0f});
    const int t = static_cast<int>(Lattice_Translations.size());
    Pairs_PDF.kinds[0].key.push_back(1 + (1LL << 10) + (static_cast<long long>(t) << 20) +
                                     (static_cast<long long>(m) << 40));
  }
  N_Translations = static_cast<int>(Lattice_Translations.size());
  Pairs_PDF.kinds[0].ngroups = static_cast<int>(groups.size());
}

// The peak of weight m * 1.5 at d with s2 = 0.005, divided by r (one cell
// atom), on the points of its window and nothing elsewhere.
void expect_peak(float d, int m, int first, int last) {
  const double h = 2.35482 * std::sqrt(0.005);
  for (int k = 1; k <= Work_Pattern.npts; ++k) {
    const double r = Work_Pattern.r[static_cast<std::size_t>(k - 1)];
    const double want = k < first || k > last
                            ? 0.0
                            : m * 1.5 * 0.93943727 / h * std::exp(-2.7725887 * (r - d) * (r - d) / (h * h)) / r;
    ASSERT_NEAR(Work_Pattern.gcalc[static_cast<std::size_t>(k - 1)], want, 2e-5 + 2e-6 * want) << d << " " << k;
  }
}

TEST(PairUpdate, WindowsAndWeights) {
  const float h = 2.35482f * std::sqrt(0.005f);
  struct Case {
    float d;
    int mult, first, last;
  };
  const Case cases[] = {
      {2.5f, 1, static_cast<int>(std::lround((2.0f - 2.12f * h) / 0.01f + 1)),
       static_cast<int>(std::lround((2.0f + 2.12f * h) / 0.01f + 1))},
      {2.5f, 3, static_cast<int>(std::lround((2.0f - 2.12f * h) / 0.01f + 1)),
       static_cast<int>(std::lround((2.0f + 2.12f * h) / 0.01f + 1))},
      {0.55f, 1, 1, static_cast<int>(std::lround((0.05f + 2.12f * h) / 0.01f + 1))},  // cut at 1
      {9.9f, 2, static_cast<int>(std::lround((9.4f - 2.12f * h) / 0.01f + 1)), 951},  // cut at N
      {0.05f, 1, 2, 1},                                                               // wholly below
      {12.0f, 1, 2, 1},                                                               // wholly above
  };
  for (const Case& c : cases) {
    small_job({{c.d, c.mult}});
    update();
    expect_peak(c.d, c.mult, c.first, c.last);
  }
}

// The normalisation with the density and the scale, then the damping:
// Qdamp 0.05 at r = 20 gives exp(-0.5).
TEST(PairUpdate, DensityScaleAndDamping) {
  small_job({}, 1951);
  Work_Phase.number_density = 0.1f;
  Work_Pattern.scalef = 2.0f;
  update();
  const std::vector<float> plain = Work_Pattern.gcalc;
  EXPECT_NEAR(plain.back(), -2.0 * 12.566370614359172 * 0.1 * 20.0, 1e-4);
  Work_Pattern.qdamp = 0.05f;
  update();
  EXPECT_NEAR(Work_Pattern.gcalc.back() / plain.back(), std::exp(-0.5), 1e-6);
}

// The termination on the wider grid leaves a curve with nothing above the
// grid's highest frequency as it was (extension, tapers and odd reflection
// undone at the pattern's points), and a Qmax below the lowest frequency
// leaves nothing of an odd curve.
TEST(PairUpdate, TerminationKeepsWhatItMustAndRemovesTheRest) {
  small_job({{2.5f, 1}, {3.2f, 2}, {7.0f, 4}}, 1000, 0.01f);
  update();
  const std::vector<float> raw = Work_Pattern.gcalc;
  Work_Pattern.use_qmax = true;
  Work_Pattern.qmax = 400.0f;  // above pi / dr
  update();
  for (std::size_t k = 0; k < raw.size(); ++k) ASSERT_NEAR(Work_Pattern.gcalc[k], raw[k], 2e-5f * largest(raw)) << k;
  Work_Pattern.qmax = 1e-3f;
  update();
  for (float v : Work_Pattern.gcalc) ASSERT_NEAR(v, 0.0f, 1e-5f);
}

TEST(PairUpdate, RefusesHistogramsItCannotRead) {
  struct Case {
    const char* reason;
    void (*spoil)();
  };
  const Case cases[] = {
      {"its keys did not hold the values packed into them", [] { Pair_Keys_Exact = false; }},
      {"it holds fewer pair kinds than the phase has", [] { Work_Phase.npair_kinds = 2; }},
      {"fewer pair kinds are set up than the phase has", [] { Work_Pair_Scattering.amp.clear(); }},
      {"a group names an atom or a translation that the work records do not hold",
       [] { Pairs_PDF.kinds[0].key[0] += 1; }},
      {"a group names an atom or a translation that the work records do not hold", [] { N_Translations = 0; }},
      {"the work cell holds no atoms", [] { Work_Cell_Atoms = {}; }},
  };
  for (const Case& c : cases) {
    small_job({{2.5f, 1}});
    Work_Pattern.gcalc.assign(951, 3.0f);
    c.spoil();
    EXPECT_EQ(update(), std::string(" => The pair histogram cannot be used: ") + c.reason + "\n");
    EXPECT_EQ(Work_Pattern.gcalc, std::vector<float>(951, 3.0f));
  }
  // Atoms without displacement give no width: the group adds nothing.
  small_job({{2.5f, 1}});
  Work_Asym_Atoms.Atoms[0].U = {};
  Work_Cell_Atoms.Atoms[0].U = {};
  update();
  EXPECT_EQ(Work_Pattern.gcalc, std::vector<float>(951, 0.0f));
}

}  // namespace
}  // namespace qv::pdf_engine::testing
