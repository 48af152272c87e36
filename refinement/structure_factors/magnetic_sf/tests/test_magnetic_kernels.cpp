// The magnetic kernel against an independent numpy computation
// (data/gen_magnetic_reference.py: Cartesian structure-factor vector and
// interaction vector), hand-derived cases (moment perpendicular or parallel
// to the scattering vector, the f and s rules), the once-per-cycle MagPh
// reduction, and every analytic derivative against central differences of
// the double-precision form.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using magnetic_sf::Call_Options;

namespace {

struct Ref_Atom {
  int mag = 1, sph = 0;
  std::array<double, 27> v{};  // x y z B occ magph R3 I3 beta6 ff7
};
struct Ref_Refl {
  std::array<double, 3> h{};
  int k = 1, chiral = 0, hasP = 0, hasT = 0;
  char mode = 'N';
  std::array<int, 9> P{};  // row-major
  std::array<double, 3> t{};
  double s2 = 0, I = 0;
  std::array<double, 6> F{};
};
struct Ref_Fixture {
  std::string name;
  std::array<double, 6> cell{};
  int jbt = 1, nvk = 1, hel = 0, equiv = 0, cen = 1, anti = 0, sets = 1;
  double mult = 1;
  struct Op {
    std::array<int, 9> R{};
    std::array<double, 3> t{};
    std::vector<int> codes;
    std::vector<double> shifts;
  };
  std::vector<Op> ops;
  std::vector<Ref_Atom> atoms;
  std::vector<Ref_Refl> refls;
  std::vector<int> icomp;  // basis-function fixtures: indicators, then per operator and function BASR, BASI
  std::vector<std::array<double, 6>> basis;
};

std::vector<Ref_Fixture> load(const std::string& path) {
  std::ifstream in(path);
  std::vector<Ref_Fixture> out;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> word;
    if (word == "fixture") {
      out.emplace_back();
      is >> out.back().name;
      continue;
    }
    auto& f = out.back();
    if (word == "cell") {
      for (auto& c : f.cell) is >> c;
    } else if (word == "phase") {
      is >> f.jbt >> f.nvk >> f.hel >> f.equiv >> f.cen >> f.mult >> f.anti >> f.sets;
    } else if (word == "ops") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream os(line);
        Ref_Fixture::Op op;
        for (auto& r : op.R) os >> r;
        for (auto& t : op.t) os >> t;
        op.codes.resize(static_cast<std::size_t>(f.sets));
        op.shifts.resize(static_cast<std::size_t>(f.sets));
        for (auto& c : op.codes) os >> c;
        for (auto& s : op.shifts) os >> s;
        f.ops.push_back(op);
      }
    } else if (word == "isy") {
      int nb;
      is >> nb;
      f.icomp.resize(static_cast<std::size_t>(nb));
      for (auto& c : f.icomp) is >> c;
      for (std::size_t i = 0; i < f.ops.size() * f.icomp.size(); ++i) {
        std::getline(in, line);
        std::istringstream bs(line);
        std::array<double, 6> b{};
        for (auto& v : b) bs >> v;
        f.basis.push_back(b);
      }
    } else if (word == "atoms") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream as(line);
        Ref_Atom a;
        as >> a.mag >> a.sph;
        for (auto& v : a.v) as >> v;
        f.atoms.push_back(a);
      }
    } else if (word == "refls") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream rs(line);
        Ref_Refl r;
        for (auto& h : r.h) rs >> h;
        rs >> r.k >> r.chiral >> r.hasP >> r.hasT >> r.mode;
        for (auto& p : r.P) rs >> p;
        for (auto& t : r.t) rs >> t;
        rs >> r.s2 >> r.I;
        for (auto& F : r.F) rs >> F;
        f.refls.push_back(r);
      }
    }
  }
  return out;
}

// Phase 1 of pattern 1 from the fixture; nothing refined.
void install(const Ref_Fixture& fx) {
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = fx.jbt;
  ph.Nvk = fx.nvk;
  ph.Hel = fx.hel;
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
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = static_cast<int>(fx.ops.size());
  sym.Cen = fx.cen;
  sym.MagMat = fx.sets;
  for (int j = 1; j <= sym.Nsym; ++j)
    for (int m = 1; m <= fx.sets; ++m) {
      sym.Mag_Index[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] = fx.ops[static_cast<std::size_t>(j - 1)].codes[static_cast<std::size_t>(m - 1)];
      sym.Mag_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] =
          static_cast<float>(fx.ops[static_cast<std::size_t>(j - 1)].shifts[static_cast<std::size_t>(m - 1)]);
    }
  if (!fx.icomp.empty()) {
    ph.Isy = -2;
    sym.N_Bas = static_cast<int>(fx.icomp.size());
    for (std::size_t b = 0; b < fx.icomp.size(); ++b) sym.Bas_Indicator[b + 1] = fx.icomp[b];
    auto& rep = tables::Phase_Symmetry_Tables.Basis[1];
    for (std::size_t j = 0; j < fx.ops.size(); ++j)
      for (std::size_t b = 0; b < fx.icomp.size(); ++b) {
        const auto& v = fx.basis[j * fx.icomp.size() + b];
        for (int i = 0; i < 3; ++i) {
          rep.real(int(j) + 1, int(b) + 1)[static_cast<std::size_t>(i)] = float(v[static_cast<std::size_t>(i)]);
          rep.imag(int(j) + 1, int(b) + 1)[static_cast<std::size_t>(i)] = float(v[static_cast<std::size_t>(3 + i)]);
        }
      }
  }
  if (fx.anti) sym.Time_Reversal[static_cast<std::size_t>(sym.Nsym + 1)] = -1;
  sym.Multiplicity_Real = static_cast<float>(fx.mult);
  sym.Multiplicity_Int = static_cast<int>(std::lround(fx.mult * fx.mult));
  // The cell of the phase in the pattern as the cycle keeps it; slots 6 to 11
  // hold the reciprocal metric, as the control-file reader leaves them.
  for (int i = 0; i < 6; ++i)
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = static_cast<float>(fx.cell[static_cast<std::size_t>(i)]);
  cell::Cell_Type c;
  cell::Set_Cell_Params({float(fx.cell[0]), float(fx.cell[1]), float(fx.cell[2])},
                        {float(fx.cell[3]), float(fx.cell[4]), float(fx.cell[5])}, c);
  {
    auto& pp = tables::Phase_Parameters;
    pp.Value(1, 6, 1) = c.GR(1, 1), pp.Value(1, 7, 1) = c.GR(2, 2), pp.Value(1, 8, 1) = c.GR(3, 3);
    pp.Value(1, 9, 1) = 2 * c.GR(2, 3), pp.Value(1, 10, 1) = 2 * c.GR(1, 3), pp.Value(1, 11, 1) = 2 * c.GR(1, 2);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  tables::Vector_Equivalence[1].fill(0);
  tables::Vector_Equivalence[1][1] = fx.equiv;
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  for (std::size_t k = 0; k < fx.atoms.size(); ++k) {
    const auto& ra = fx.atoms[k];
    auto& a = tables::Atom_Tables(static_cast<int>(k) + 1);
    a = tables::Atom_Entry{};
    a.N_t = 1;
    a.Mag = ra.mag;
    const int slots[] = {1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
    for (int i = 0; i < 18; ++i) a.Value[static_cast<std::size_t>(slots[i])] = static_cast<float>(ra.v[static_cast<std::size_t>(i)]);
    auto& e = tables::Scattering_Tables(static_cast<int>(k) + 1, 1);
    e = tables::Scattering_Entry{};
    for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = static_cast<float>(ra.v[static_cast<std::size_t>(18 + i)]);
    tables::Scattering_Tables.Atom_Mag_Species(static_cast<int>(k) + 1, 1) = static_cast<int>(k) + 1;
  }
  magnetic_sf::Clear_Magnetic_Prepared(1);
  magnetic_sf::Clear_Magnetic_Cost_Prepared(1);
}

void allocate(int nrefl, int nparam = 80) {
  auto& ra = dimensions::Refinement_Arrays;
  ra.IHKL.allocate({nrefl, 1});
  ra.Mhv.allocate({3, nrefl});
  ra.DERIV.allocate({nparam});
}

struct Domain {
  std::array<int, 9> P{};  // column order
  std::array<float, 3> t{};
};

Call_Options options_of(const Ref_Refl& r, Domain& d) {
  Call_Options o;
  o.chirality = r.chiral != 0;
  if (r.hasP) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) d.P[static_cast<std::size_t>(j * 3 + i)] = r.P[static_cast<std::size_t>(i * 3 + j)];
    o.domain = &d.P;
    o.mode = r.mode;
    if (r.hasT) {
      for (int i = 0; i < 3; ++i) d.t[static_cast<std::size_t>(i)] = static_cast<float>(r.t[static_cast<std::size_t>(i)]);
      o.translation = &d.t;
    }
  }
  return o;
}

// The kernel the per-reflection routines choose for the fixture's phase.
void full_kernel(const Ref_Fixture& fx, const float h[3], float s2, float& I, const Call_Options& o) {
  const int nsym = static_cast<int>(fx.ops.size()), nat = static_cast<int>(fx.atoms.size());
  if (fx.hel == 2)
    magnetic_sf::Calc_SF_Jbt1_Hel({1, 1, 1, nsym, nat, 0, fx.cen, h, s2}, I, o);
  else if (!fx.icomp.empty())
    magnetic_sf::Calc_SF_Jbt1_Isy({1, 1, 1, nsym, nat, 0, fx.cen, h, s2}, I, o);
  else
    magnetic_sf::Calc_SF_Jbt1({1, 1, 1, nsym, nat, 0, fx.cen, h, s2}, I, o);
}

const std::vector<Ref_Fixture>& fixtures() {
  static const std::vector<Ref_Fixture> f = load(QV_TEST_DATA_DIR "/magnetic_reference.txt");
  return f;
}

}  // namespace

TEST(MagneticKernel, AgreesWithNumpyReference) {
  ASSERT_EQ(fixtures().size(), 8u);
  allocate(10);
  for (const auto& fx : fixtures()) {
    install(fx);
    for (std::size_t i = 0; i < fx.refls.size(); ++i) {
      const auto& r = fx.refls[i];
      Domain d;
      const Call_Options o = options_of(r, d);
      dimensions::Refinement_Arrays.IHKL(1, 1) = r.k;
      const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
      float I = 0;
      full_kernel(fx, h, float(r.s2), I, o);
      EXPECT_NEAR(I, r.I, 1e-5 * std::max(1.0, r.I)) << fx.name << " reflection " << i;
      for (int c = 0; c < 3; ++c) {
        const auto m = dimensions::Refinement_Arrays.Mhv(c + 1, 1);
        EXPECT_NEAR(m.real(), r.F[static_cast<std::size_t>(2 * c)], 2e-6) << fx.name << " " << i << " Mhv " << c;
        EXPECT_NEAR(m.imag(), r.F[static_cast<std::size_t>(2 * c + 1)], 2e-6) << fx.name << " " << i << " Mhv " << c;
      }
      // The double form and the cost variant with the same form factors.
      double Id = 0;
      std::array<std::array<double, 2>, 3> mhv{};
      std::vector<double> deriv(8);
      const double hd[3] = {r.h[0], r.h[1], r.h[2]};
      magnetic_sf::Calc_SF_Jbt1_Double({1, 1, 1, static_cast<int>(fx.ops.size()), static_cast<int>(fx.atoms.size()), 0,
                                       fx.cen, hd, r.s2}, Id, mhv, deriv, o);
      EXPECT_NEAR(Id, r.I, 2e-6 * std::max(1.0, r.I)) << fx.name << " " << i;
      if (fx.hel == 2) continue;  // the helical kernel is its own cost form
      // The table of three reflections filled from the highest row k0 = 3
      // down, as the set-up of the table fills it: reflection row rr reads
      // block k0 - rr; only that block holds this reflection's factors.
      auto& table = magnetic_sf::Annealing_Scattering_Table;
      const int nat = static_cast<int>(fx.atoms.size());
      for (int rr = 3; rr >= 1; --rr) {
        table.resize(3 * nat);
        for (std::size_t k = 0; k < fx.atoms.size(); ++k) {
          const auto& v = fx.atoms[k].v;
          table.rows[static_cast<std::size_t>((3 - rr) * nat) + k][1] =
              float(v[18] * std::exp(-v[19] * r.s2) + v[20] * std::exp(-v[21] * r.s2) + v[22] * std::exp(-v[23] * r.s2) +
                    v[24]);
        }
        dimensions::Refinement_Arrays.IHKL(rr, 1) = r.k;
        float Ic = 0;
        if (!fx.icomp.empty())
          magnetic_sf::Calc_SF_Jbt1_Isy_Cost({1, rr, 1, static_cast<int>(fx.ops.size()), nat, 0, fx.cen, h,
                                             float(r.s2)}, 3, Ic, o);
        else
          magnetic_sf::Calc_SF_Jbt1_Cost({1, rr, 1, static_cast<int>(fx.ops.size()), nat, 0, fx.cen, h, float(r.s2)}, 3, Ic, o);
        EXPECT_NEAR(Ic, I, 1e-6 * std::max(1.0f, I)) << fx.name << " cost " << i << " row " << rr;
      }
    }
  }
}

TEST(MagneticKernel, HandCasesAndRules) {
  allocate(4);
  // One atom at the origin, P 1, moment 2 along a of a cubic cell, form
  // factor 1, no Debye-Waller factor, k = (1/2, 0, 0) equivalent to -k.
  Ref_Fixture fx;
  fx.cell = {4, 4, 4, 90, 90, 90};
  fx.ops.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1}, {0}});
  Ref_Atom a;
  a.v = {};
  a.v[4] = 1;            // occ
  a.v[6] = 2;            // Rx
  a.v[24] = 1;           // D of the form factor
  fx.atoms.push_back(a);
  fx.equiv = 1;
  install(fx);
  dimensions::Refinement_Arrays.IHKL(1, 1) = 1;
  float I = 0;
  const float perp[3] = {0.5f, 1, 0};  // not along a: partly perpendicular
  const float along[3] = {0.5f, 0, 0};
  const float s2 = 0.25f * (0.25f + 0) / 16;
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 1, along, s2}, I);
  EXPECT_NEAR(I, 0.0f, 1e-9f);  // moment parallel to the scattering vector
  const float across[3] = {0, 0, 1.5f};
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 1, across, 2.25f / 64}, I);
  EXPECT_NEAR(I, std::pow(0.269542f * 2, 2), 1e-7f);  // perpendicular: all of |F|^2, f = 1
  // k not equivalent to -k: f = 1/2, s = +1.
  tables::Vector_Equivalence[1][1] = 0;
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 1, across, 2.25f / 64}, I);
  EXPECT_NEAR(I, std::pow(0.269542f, 2), 1e-7f);
  (void)perp;
  // A centric phase gives no imaginary part.
  tables::Atom_Tables(1).Value[9] = 1;  // Ix
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 2, across, 2.25f / 64}, I);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(dimensions::Refinement_Arrays.Mhv(c, 1).imag(), 0.0f);
  // N_t 0 and 2 atoms are not magnetic.
  tables::Atom_Tables(1).N_t = 2;
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 1, across, 2.25f / 64}, I);
  EXPECT_EQ(I, 0.0f);
  tables::Atom_Tables(1).N_t = 1;
}

TEST(MagneticKernel, VectorSignsAndPartners) {
  allocate(4);
  Ref_Fixture fx;
  fx.cell = {4, 4, 4, 90, 90, 90};
  fx.ops.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1}, {0}});
  Ref_Atom a;
  a.v[0] = 0.1;   // x
  a.v[4] = 1;     // occ
  a.v[8] = 2;     // Rz
  a.v[10] = 1;    // Iy
  a.v[24] = 1;
  fx.atoms.push_back(a);
  install(fx);
  auto& ph = tables::Phase_Tables(1);
  const float h[3] = {1.2f, 0, 0};
  const float s2 = 1.44f / 64;
  auto run = [&](int kidx) {
    dimensions::Refinement_Arrays.IHKL(1, 1) = kidx;
    float I = 0;
    magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 1, 1, 0, 1, h, s2}, I);
    return dimensions::Refinement_Arrays.Mhv(2, 1);
  };
  // Nvk 2 given negative ("Y"): vector 2 is -k of vector 1. s = -1 for
  // vector 1 and +1 for vector 2 flips the sign of the I term.
  ph.Nvk = 2;
  ph.Nvk_Opposites = "Y";
  const struct {
    int vek, kidx;
    bool counts;
  } cases[] = {{-1, 1, true}, {-1, 2, true}, {1, 2, false}, {1, 1, true}, {2, 1, false}};
  for (const auto& c : cases) {
    tables::Atom_Tables(1).Vek = c.vek;
    const auto m = run(c.kidx);
    EXPECT_EQ(std::abs(m) > 0, c.counts) << c.vek << " " << c.kidx;
  }
  tables::Atom_Tables(1).Vek = -1;
  const auto m1 = run(1), m2 = run(2);
  // Iy only: F_y = -i sigma w I e^{i phi}; the sign of s reverses sigma and
  // the phase of the MagPh term (0 here).
  EXPECT_NEAR(m1.real(), -m2.real(), 1e-7f);
  EXPECT_NEAR(m1.imag(), -m2.imag(), 1e-7f);
  // Nvk 2 given positive ("N"): the partner of Vek -2 is vector 3.
  ph.Nvk = 4;
  ph.Nvk_Opposites = "N";
  tables::Atom_Tables(1).Vek = -2;
  EXPECT_GT(std::abs(run(3)), 0.0f);
  EXPECT_EQ(std::abs(run(4)), 0.0f);
}

TEST(MagneticKernel, RefinedMagPhReducedOncePerCycle) {
  allocate(4);
  Ref_Fixture fx = fixtures()[0];
  install(fx);
  tables::Atom_Tables(1).Value[12] = 1.3f;
  tables::Atom_Tables(1).Number[12] = 5;
  tables::Atom_Tables(2).Value[12] = -1.3f;  // not refined: kept
  dimensions::Refinement_Arrays.IHKL(1, 1) = 1;
  const float h[3] = {0.5f, 1, 0};
  float I = 0;
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 4, 2, 0, 1, h, 0.0095f}, I);
  EXPECT_NEAR(tables::Atom_Tables(1).Value[12], 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(2).Value[12], -1.3f);
  // Within the cycle the phase is not prepared again: a new value of Rx is
  // not seen until the flag is cleared.
  const float before = I;
  tables::Atom_Tables(1).Value[6] = 5.0f;
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 4, 2, 0, 1, h, 0.0095f}, I);
  EXPECT_FLOAT_EQ(I, before);
  // The cost variant prepares its own components: it sees the new value
  // without disturbing those of the full kernel.
  magnetic_sf::Annealing_Scattering_Table.resize(2);
  magnetic_sf::Annealing_Scattering_Table.rows[0][1] = 1.0f;
  magnetic_sf::Annealing_Scattering_Table.rows[1][1] = 1.0f;
  float Ic = 0;
  magnetic_sf::Calc_SF_Jbt1_Cost({1, 1, 1, 4, 2, 0, 1, h, 0.0095f}, 1, Ic);
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 4, 2, 0, 1, h, 0.0095f}, I);
  EXPECT_FLOAT_EQ(I, before);
  magnetic_sf::Clear_Magnetic_Prepared(1);
  magnetic_sf::Calc_SF_Jbt1({1, 1, 1, 4, 2, 0, 1, h, 0.0095f}, I);
  EXPECT_NE(I, before);
}

// Every refined slot of every fixture: the analytic derivative of the
// double form against a central difference of its intensity, and the
// single-precision derivatives against the double ones. Occ and Rm refined
// at exactly 0 still get their derivative.
TEST(MagneticKernel, DerivativesAgainstCentralDifferences) {
  allocate(4, 200);
  for (const auto& fx0 : fixtures()) {
    Ref_Fixture fx = fx0;
    if (fx.name == "afm") fx.atoms[0].v[4] = 0.0;  // Occ 0 refined
    if (fx.name == "spherical") fx.atoms[0].v[6] = 0.0;  // Rm 0 refined
    if (fx.name == "hel2") fx.atoms[0].v[7] = 0.0;       // Mi 0 refined
    if (fx.name == "basis") fx.atoms[1].v[4] = 0.0;      // Occ 0 refined
    install(fx);
    tables::Job_Controls.Number_Of_Refined_Parameters = 1;
    const int nat = static_cast<int>(fx.atoms.size());
    for (int k = 1; k <= nat; ++k)
      for (int l = 1; l <= 18; ++l) {
        auto& a = tables::Atom_Tables(k);
        a.Number[static_cast<std::size_t>(l)] = (k - 1) * 18 + l;
        a.Code[static_cast<std::size_t>(l)] = l == 7 ? -1.0f : 1.0f;  // a negative multiplier too
      }
    for (std::size_t i = 0; i < fx.refls.size(); ++i) {
      const auto& r = fx.refls[i];
      Domain d;
      const Call_Options o = options_of(r, d);
      dimensions::Refinement_Arrays.IHKL(1, 1) = r.k;
      const double h[3] = {r.h[0], r.h[1], r.h[2]};
      auto value = [&]() {
        magnetic_sf::Clear_Magnetic_Prepared(1);
        double I = 0;
        std::array<std::array<double, 2>, 3> mhv{};
        std::vector<double> none(1);
        tables::Job_Controls.Number_Of_Refined_Parameters = 0;
        magnetic_sf::Calc_SF_Jbt1_Double({1, 1, 1, static_cast<int>(fx.ops.size()), nat, 0, fx.cen, h, r.s2}, I, mhv, none, o);
        tables::Job_Controls.Number_Of_Refined_Parameters = 1;
        return I;
      };
      magnetic_sf::Clear_Magnetic_Prepared(1);
      std::vector<double> deriv(200, 0.0);
      double I0 = 0;
      std::array<std::array<double, 2>, 3> mhv{};
      magnetic_sf::Calc_SF_Jbt1_Double({1, 1, 1, static_cast<int>(fx.ops.size()), nat, 0, fx.cen, h, r.s2}, I0, mhv, deriv, o);
      auto& D = dimensions::Refinement_Arrays.DERIV;
      for (int q = 1; q <= 180; ++q) D(q) = 0.0f;
      magnetic_sf::Clear_Magnetic_Prepared(1);
      float If = 0;
      const float hf[3] = {float(h[0]), float(h[1]), float(h[2])};
      full_kernel(fx, hf, float(r.s2), If, o);
      for (int k = 1; k <= nat; ++k)
        for (int l = 1; l <= 18; ++l) {
          auto& a = tables::Atom_Tables(k);
          const int q = (k - 1) * 18 + l;
          float& v = a.Value[static_cast<std::size_t>(l)];
          const float keep = v;
          const double step = (l == 7 || l == 8 || l == 10 || l == 11) && fx.jbt < 0 ? 1e-2 : 1e-4;
          // Slots are single precision: difference over the steps actually taken.
          v = static_cast<float>(keep + step);
          const double up = value(), xu = v;
          v = static_cast<float>(keep - step);
          const double dn = value(), xd = v;
          v = keep;
          const double numeric = (up - dn) / (xu - xd) * a.Code[static_cast<std::size_t>(l)];
          const double analytic = deriv[static_cast<std::size_t>(q)];
          EXPECT_NEAR(analytic, numeric, 2e-4 * std::max(1.0, std::fabs(numeric)))
              << fx.name << " refl " << i << " atom " << k << " slot " << l;
          EXPECT_NEAR(D(q), analytic, 2e-4 * std::max(1.0, std::fabs(analytic)))
              << fx.name << " single refl " << i << " atom " << k << " slot " << l;
        }
    }
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
}

// The phase kernel chooses by Hel and Isy: the same values as the kernels
// called directly, for every fixture of the reference.
TEST(MagneticKernel, PhaseKernelChoosesByHelAndIsy) {
  allocate(4);
  for (const auto& fx : fixtures()) {
    if (fx.jbt != 1 && fx.jbt != -1) continue;
    install(fx);
    const auto& r = fx.refls[0];
    dimensions::Refinement_Arrays.IHKL(1, 1) = r.k;
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float direct = 0, chosen = 0, magnetic = -1;
    full_kernel(fx, h, float(r.s2), direct, {});
    magnetic_sf::Magnetic_Phase_Kernel(1, 1, 1, h, float(r.s2), chosen, magnetic);
    EXPECT_FLOAT_EQ(chosen, direct) << fx.name;
    EXPECT_EQ(magnetic, 0.0f) << fx.name;  // a purely magnetic phase keeps nothing apart
  }
}
