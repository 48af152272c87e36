// The dispatch on the real magnetic kernel: a Jbt 1 phase with a set of two
// domains (the identity and -x,y,-z) gives F² equal to the
// population-weighted sum of the per-domain values that numpy computed for
// the magnetic kernel's own tests (structure_factors/magnetic_sf/tests/data,
// gen_magnetic_reference.py: the fixture "afm" without a domain matrix, the
// fixture "domains", the same phase, with the matrix), for a plain set
// (matrix on the magnetic matrices) and a twin set (on the scattering
// vector). A sum with the populations exchanged is caught.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"
#include "refinement/tables/cycle_results_tables.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

// The numpy fixture file of the magnetic kernel: the phase lines of one
// fixture, and its reflections as (h, mode, has matrix) -> intensity.
struct Numpy_Fixture {
  std::array<double, 6> cell{};
  // sets is the number of magnetic matrix sets per operator; it fixes how many codes and shifts
  // each Op holds, so it must be known before the operators are read.
  int jbt = 1, nvk = 1, hel = 0, equiv = 0, cen = 1, anti = 0, sets = 1;
  double mult = 1;
  struct Op {
    // Row-major: element (i, j), counted from 1, sits at (i-1)*3 + j-1, so (2, 3) is R[5].
    std::array<int, 9> R{};
    std::array<double, 3> t{};
    std::vector<int> codes;
    std::vector<double> shifts;
  };
  std::vector<Op> ops;
  // install copies indices 0 to 17 into the atom values and 18 to 24 into the scattering
  // coefficients.
  std::vector<std::array<double, 27>> atoms;  // x y z B occ magph R3 I3 beta6 ff7
  std::vector<int> mags;
  struct Refl {
    std::array<double, 3> h{};
    int has_p = 0, has_t = 0;
    // Only meaningful when has_p is not 0; find ignores it for a reflection without a matrix.
    char mode = 'N';
    double s2 = 0, I = 0;
  };
  std::vector<Refl> refls;
};

// Reads line by line: the first word selects the branch, and block words give a count of lines
// that follow. A file that cannot be opened yields an empty map, which the test's first assertion
// reports.
std::map<std::string, Numpy_Fixture> load() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/structure_factors/magnetic_sf/tests/data/magnetic_reference.txt");
  std::map<std::string, Numpy_Fixture> out;
  Numpy_Fixture* f = nullptr;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> word;
    if (word == "fixture") {
      std::string name;
      is >> name;
      // Map nodes keep their address when others are inserted, so f stays valid until the next
      // fixture line replaces it.
      f = &out[name];
    } else if (f == nullptr) {
      continue;
    } else if (word == "cell") {
      for (auto& c : f->cell) is >> c;
    } else if (word == "phase") {
      is >> f->jbt >> f->nvk >> f->hel >> f->equiv >> f->cen >> f->mult >> f->anti >> f->sets;
    } else if (word == "ops") {
      int n = 0;
      is >> n;
      // The count is tested before getline; the other way round, the end of the block would
      // swallow the next keyword line.
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream os(line);
        Numpy_Fixture::Op op;
        for (auto& r : op.R) os >> r;
        for (auto& t : op.t) os >> t;
        // The resize decides how many numbers the two loops below take, so the phase line has to
        // precede the ops block. With sets = 2 a line holds 9 + 3 + 2 + 2 = 16 numbers, all codes
        // before all shifts.
        op.codes.resize(static_cast<std::size_t>(f->sets));
        op.shifts.resize(static_cast<std::size_t>(f->sets));
        for (auto& c : op.codes) os >> c;
        for (auto& s : op.shifts) os >> s;
        f->ops.push_back(op);
      }
    } else if (word == "atoms") {
      int n = 0;
      is >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream as(line);
        // sph is read only to move the stream on to the 27 values.
        int mag = 0, sph = 0;
        std::array<double, 27> v{};
        as >> mag >> sph;
        for (auto& x : v) as >> x;
        f->mags.push_back(mag);
        f->atoms.push_back(v);
      }
    } else if (word == "refls") {
      int n = 0;
      is >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream rs(line);
        Numpy_Fixture::Refl r;
        int k = 0, chiral = 0, p = 0;
        double t = 0;
        for (auto& h : r.h) rs >> h;
        rs >> k >> chiral >> r.has_p >> r.has_t >> r.mode;
        for (int q = 0; q < 9; ++q) rs >> p;
        for (int q = 0; q < 3; ++q) rs >> t;
        rs >> r.s2 >> r.I;
        f->refls.push_back(r);
      }
    }
  }
  return out;
}

// Phase 1 of pattern 1 as the magnetic kernel's tests install the fixture.
void install(const Numpy_Fixture& fx) {
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = fx.jbt;
  ph.Nvk = fx.nvk;
  ph.Hel = fx.hel;
  ph.Isy = 0;
  ph.Nat = static_cast<int>(fx.atoms.size());
  ph.Space_Group.Ops.clear();
  for (const auto& o : fx.ops) {
    symmetry::Symmetry_Operator_Type op{};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = o.R[static_cast<std::size_t>((i - 1) * 3 + j - 1)];
      op.Translation[static_cast<std::size_t>(i - 1)] = static_cast<float>(o.t[static_cast<std::size_t>(i - 1)]);
    }
    ph.Space_Group.Ops.push_back(op);
  }
  auto& sym = tables::Phase_Symmetry_Tables(1);
  // Starting from a default entry keeps operators of an earlier, larger fixture from surviving
  // beyond Nsym.
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = static_cast<int>(fx.ops.size());
  sym.Cen = fx.cen;
  sym.MagMat = fx.sets;
  for (int j = 1; j <= sym.Nsym; ++j)
    for (int m = 1; m <= fx.sets; ++m) {
      const auto& op = fx.ops[static_cast<std::size_t>(j - 1)];
      // The symmetry tables count operators and sets from 1, the fixture's vectors from 0.
      sym.Mag_Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] = op.codes[static_cast<std::size_t>(m - 1)];
      sym.Mag_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] =
          static_cast<float>(op.shifts[static_cast<std::size_t>(m - 1)]);
    }
  sym.Multiplicity_Real = static_cast<float>(fx.mult);
  // The integer holds the square of the real multiplicity. Rounding matters when that is an
  // irrational root: 1.41421 squared is 1.99999, which truncation would turn into 1 instead of 2.
  sym.Multiplicity_Int = static_cast<int>(std::lround(fx.mult * fx.mult));
  for (int i = 0; i < 6; ++i)
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = static_cast<float>(fx.cell[static_cast<std::size_t>(i)]);
  cell::Cell_Type c;
  cell::Set_Cell_Params({float(fx.cell[0]), float(fx.cell[1]), float(fx.cell[2])},
                        {float(fx.cell[3]), float(fx.cell[4]), float(fx.cell[5])}, c);
  auto& pp = tables::Phase_Parameters;
  pp.Value(1, 6, 1) = c.GR(1, 1), pp.Value(1, 7, 1) = c.GR(2, 2), pp.Value(1, 8, 1) = c.GR(3, 3);
  // The off-diagonal terms are doubled because the quadratic form of a symmetric matrix meets each
  // of them twice; the six values are thus its coefficients of h², k², l², kl, hl and hk.
  pp.Value(1, 9, 1) = 2 * c.GR(2, 3), pp.Value(1, 10, 1) = 2 * c.GR(1, 3), pp.Value(1, 11, 1) = 2 * c.GR(1, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  tables::Vector_Equivalence[1].fill(0);
  tables::Vector_Equivalence[1][1] = fx.equiv;
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  for (std::size_t k = 0; k < fx.atoms.size(); ++k) {
    const auto& v = fx.atoms[k];
    auto& a = tables::Atom_Tables(static_cast<int>(k) + 1);
    a = tables::Atom_Entry{};
    a.N_t = 1;
    a.Mag = fx.mags[k];
    // Destination in Value of each of the first 18 file columns. The orders differ at the magnetic
    // phase: column 5 goes to slot 12, columns 6 to 11 keep their numbers, and the six betas from
    // column 12 on go to slots 13 to 18.
    const int slots[] = {1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
    for (int i = 0; i < 18; ++i) a.Value[static_cast<std::size_t>(slots[i])] = static_cast<float>(v[static_cast<std::size_t>(i)]);
    auto& e = tables::Scattering_Tables(static_cast<int>(k) + 1, 1);
    e = tables::Scattering_Entry{};
    for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = static_cast<float>(v[static_cast<std::size_t>(18 + i)]);
    // Each atom gets a species of its own, numbered like the atom, so its form factor coefficients
    // are not shared.
    tables::Scattering_Tables.Atom_Mag_Species(static_cast<int>(k) + 1, 1) = static_cast<int>(k) + 1;
  }
  // Done once the tables are filled: the test installs the same phase twice, and nothing prepared
  // from earlier contents may be used again.
  magnetic_sf::Clear_Magnetic_Prepared(1);
  magnetic_sf::Clear_Magnetic_Cost_Prepared(1);
}

// Comparing h exactly works because indices such as 0.5 and 1.0 have exact binary values. Without
// a match the failure is recorded but the test runs on, so a valid reference is still returned;
// this needs a fixture with at least one reflection. The reference lives as long as the fixture.
const Numpy_Fixture::Refl& find(const Numpy_Fixture& f, const std::array<double, 3>& h, int has_p, char mode) {
  for (const auto& r : f.refls)
    if (r.h == h && r.has_p == has_p && r.has_t == 0 && (has_p == 0 || r.mode == mode)) return r;
  ADD_FAILURE() << "no numpy reflection";
  return f.refls.front();
}

}  // namespace

TEST(DispatchRealKernel, DomainSumEqualsNumpysWeightedSum) {
  const auto fixtures = load();
  ASSERT_TRUE(fixtures.count("afm") && fixtures.count("domains"));
  const auto& afm = fixtures.at("afm");
  const auto& dom = fixtures.at("domains");
  constexpr int Row = 5;
  const std::array<double, 3> h = {0.5, 1.0, 0.0};
  for (bool twin : {false, true}) {
    SCOPED_TRACE(twin ? "twin set" : "plain set");
    ii_test::Fresh(10, 8);
    ii::Reset_Intensity_Kernels();
    install(afm);
    auto& set = tables::Magnetic_Domain_Sets[1];
    set = {};
    set.nd = 2;
    set.Twin = twin;
    const int P[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Domains count from 1, matrix elements from 0. Domain 1 is the identity, which is why the
        // fixture without a matrix can supply its expected value.
        set.Rotation[1][static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 1 : 0;
        set.Rotation[2][static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = P[i][j];
      }
    set.Population[1] = {0.7f, 0.0f};
    set.Population[2] = {0.3f, 0.0f};
    tables::Phase_Tables(1).Domain_Set_Index = 1;
    dimensions::Refinement_Arrays.IHKL(Row, 1) = 1;
    const auto& r1 = find(afm, h, 0, 'N');
    const auto& r2 = find(dom, h, 1, twin ? 'T' : 'N');
    // The integer part of the reflection: h minus hi is (0.5, 0, 0), the fractional part that only
    // hf carries.
    const int hi[3] = {0, 1, 0};
    const float hf[3] = {float(h[0]), float(h[1]), float(h[2])};
    // A negative start value cannot pass for an intensity, so a call that never sets F2 fails.
    float F2 = -1.0f;
    ii::Calc_Intensity_StrFactor(1, Row, 1, static_cast<int>(afm.ops.size()), static_cast<int>(afm.atoms.size()), 0,
                                 afm.cen, hi, hf, float(r1.s2), F2);
    const double want = 0.7 * r1.I + 0.3 * r2.I;
    // The tolerance is relative and leaves room for single-precision rounding accumulated in the
    // kernel.
    EXPECT_NEAR(F2, want, 1e-5 * want);
    ASSERT_GT(std::fabs(r1.I - r2.I), 1e-2);  // the domains differ, so the weights matter
    // Exchanging the populations shifts the sum by 0.4 |r1.I - r2.I|. The distance demanded here
    // is 100 times the tolerance above, so the two sums cannot be confused.
    EXPECT_GT(std::fabs(F2 - (0.3 * r1.I + 0.7 * r2.I)), 1e-3 * want);
    // The domain sets are global and outlive the test, so the entry is emptied for whatever runs
    // next.
    tables::Magnetic_Domain_Sets[1] = {};
    ii_test::Release();
  }
}
