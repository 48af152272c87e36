// The combined nuclear and magnetic kernel of magnetic-space-group phases
// against an independent numpy computation in Cartesian axes
// (data/gen_jbt10_reference.py; its nuclear part checked there against
// cctbx direct summation), the rules of the reflection marks, and every
// analytic derivative against central differences of the double form.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using magnetic_sf::Call_Options;

namespace {

// Offsets in v: position 0-2, B 3, occupancy 4, moment 5-7, betas 8-13, nuclear form factor 14-22,
// fp 23, fpp 24, magnetic form factor 25-31.
struct Atom {
  int nt = 0;
  std::array<double, 32> v{};  // x y z B occ m3 beta6 fn9 fp fpp fm7
};
// One reflection with its call settings and expected results. F holds real and imaginary parts in
// turn, so component c sits at 2c and 2c + 1.
struct Refl {
  std::array<double, 3> h{};
  int ihkl = 0, hasP = 0, hasT = 0;
  char mode = 'N';
  std::array<int, 9> P{};  // row-major
  std::array<double, 3> t{};
  double s2 = 0, In = 0, Im = 0, A = 0, B = 0;
  std::array<double, 6> F{};
};
// M acts on the moments and is kept apart from R, which acts on the positions.
struct Op {
  std::array<int, 9> R{}, M{};  // row-major
  std::array<double, 3> t{};
};
struct Fixture {
  std::string name;
  std::array<double, 6> cell{};
  int jbt = 10, cen = 1, irf = 0;
  double mult = 1;
  std::vector<Op> ops;
  std::vector<Atom> atoms;
  std::vector<Refl> refls;
};

// Reads a keyword-driven text file. A file that cannot be opened gives an empty vector, which the
// size check of the first test catches.
std::vector<Fixture> load() {
  std::ifstream in(QV_TEST_DATA_DIR "/jbt10_reference.txt");
  std::vector<Fixture> out;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> word;
    if (word == "fixture") {
      out.emplace_back();
      is >> out.back().name;
      continue;
    }
    // Every keyword other than "fixture" fills the latest fixture, so a "fixture" line has to come
    // first in the file.
    auto& f = out.back();
    int count = 0;
    if (word == "cell") {
      for (auto& c : f.cell) is >> c;
    } else if (word == "phase") {
      is >> f.jbt >> f.cen >> f.mult >> f.irf;
    } else if (word == "ops" && (is >> count)) {
      // The block's lines are taken from the same stream, so the outer loop resumes at the next
      // keyword. A file that ends early ends the block too.
      for (int i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream os(line);
        Op op;
        for (auto& r : op.R) os >> r;
        for (auto& t : op.t) os >> t;
        for (auto& m : op.M) os >> m;
        f.ops.push_back(op);
      }
    } else if (word == "atoms" && (is >> count)) {
      for (int i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream as(line);
        Atom a;
        as >> a.nt;
        for (auto& v : a.v) as >> v;
        f.atoms.push_back(a);
      }
    } else if (word == "refls" && (is >> count)) {
      for (int i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream rs(line);
        Refl r;
        for (auto& h : r.h) rs >> h;
        // The nine numbers of P and the three of t are present on every line, even when hasP or
        // hasT is 0; the flags only decide whether options_of uses them.
        rs >> r.ihkl >> r.hasP >> r.mode;
        for (auto& p : r.P) rs >> p;
        rs >> r.hasT;
        for (auto& t : r.t) rs >> t;
        rs >> r.s2 >> r.In >> r.Im;
        for (auto& F : r.F) rs >> F;
        rs >> r.A >> r.B;
        f.refls.push_back(r);
      }
    }
  }
  return out;
}

// The file is parsed once, at the first call, and the references handed out stay valid for the
// whole run.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> f = load();
  return f;
}

// An unknown name returns a fixture without atoms or reflections, so a caller that takes refls[0]
// depends on the name being in the data file.
const Fixture& fixture(const std::string& name) {
  for (const auto& f : fixtures())
    if (f.name == name) return f;
  static const Fixture none;
  return none;
}

// Phase 1 of pattern 1 from the fixture; nothing refined.
void install(const Fixture& fx) {
  auto& ph = tables::Phase_Tables(1);
  // Starting from a fresh entry drops switches an earlier test may have set, such as MAG_ONLY or
  // Fixed_Structure.
  ph = tables::Phase_Entry{};
  ph.Jbt = fx.jbt;
  // Isy 2 together with |Jbt| 10 is what makes Magnetic_Phase_Kernel choose the combined kernel.
  ph.Isy = 2;
  ph.Nat = static_cast<int>(fx.atoms.size());
  magnetic::Magnetic_Space_Group_Type g;
  g.Multiplicity = static_cast<int>(fx.ops.size());
  for (const auto& o : fx.ops) {
    symmetry::Symmetry_Operator_Type op{};
    magnetic::Magnetic_Operator_Type mo{};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        // Turns the 1-based row and column into the row-major position: i = 2, j = 3 reads element
        // 5.
        op.Rotation(i, j) = o.R[static_cast<std::size_t>((i - 1) * 3 + j - 1)];
        mo.Rotation(i, j) = o.M[static_cast<std::size_t>((i - 1) * 3 + j - 1)];
      }
      op.Translation[static_cast<std::size_t>(i - 1)] = static_cast<float>(o.t[static_cast<std::size_t>(i - 1)]);
    }
    g.Operators.push_back(op);
    g.Magnetic_Operators.push_back(mo);
  }
  tables::Phase_Magnetic_Groups[1] = g;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Cen = fx.cen;
  sym.Multiplicity_Real = static_cast<float>(fx.mult);
  tables::Phase_Pattern_Tables(1, 1).Irf = fx.irf;
  tables::Phase_Pattern_Tables(1, 1).iPow = 0;
  // The cell goes in twice, as parameters here and as the orthogonalisation matrix below. Both
  // have to describe the same cell, or the parts of the kernel would work in different axes.
  auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(1, 1);
  for (int i = 0; i < 6; ++i) cell[static_cast<std::size_t>(i)] = static_cast<float>(fx.cell[static_cast<std::size_t>(i)]);
  cell::Cell_Type c;
  cell::Set_Cell_Params({float(fx.cell[0]), float(fx.cell[1]), float(fx.cell[2])},
                        {float(fx.cell[3]), float(fx.cell[4]), float(fx.cell[5])}, c);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Pattern_Tables(1).Fou = 1;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  for (std::size_t k = 0; k < fx.atoms.size(); ++k) {
    const auto& ra = fx.atoms[k];
    const int atom = static_cast<int>(k) + 1;
    auto& a = tables::Atom_Tables(atom);
    a = tables::Atom_Entry{};
    a.N_t = ra.nt;
    // Value is 1-based: slots 1-5 take position, B and occupancy, 6-8 the moment, 13-18 the betas.
    // Slots 9-12 keep the defaults of a new entry.
    for (int i = 0; i < 5; ++i) a.Value[static_cast<std::size_t>(i + 1)] = static_cast<float>(ra.v[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i) a.Value[static_cast<std::size_t>(6 + i)] = static_cast<float>(ra.v[static_cast<std::size_t>(5 + i)]);
    for (int i = 0; i < 6; ++i) a.Value[static_cast<std::size_t>(13 + i)] = static_cast<float>(ra.v[static_cast<std::size_t>(8 + i)]);
    auto& e = tables::Scattering_Tables(atom, 1);
    e = tables::Scattering_Entry{};
    for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = static_cast<float>(ra.v[static_cast<std::size_t>(14 + i)]);
    e.Real1 = static_cast<float>(ra.v[23]);
    e.Real2 = static_cast<float>(ra.v[24]);
    // Magnetic species sit 10 above the nuclear ones, atom 1 at 11. This holds for up to 10 atoms;
    // atom 11 would share its entry with the magnetic species of atom 1.
    auto& m = tables::Scattering_Tables(atom + 10, 1);
    m = tables::Scattering_Entry{};
    for (int i = 0; i < 7; ++i) m.Coeff[static_cast<std::size_t>(i + 1)] = static_cast<float>(ra.v[static_cast<std::size_t>(25 + i)]);
    tables::Scattering_Tables.Atom_Species(atom, 1) = atom;
    tables::Scattering_Tables.Atom_Mag_Species(atom, 1) = atom + 10;
  }
  // Both kernels keep converted moments between calls. Without these two calls they could go on
  // with the moments of the fixture installed before.
  magnetic_sf::Clear_Magnetic_Prepared(1);
  magnetic_sf::Clear_Magnetic_Cost_Prepared(1);
}

// The tests use reflection 1 of pattern 1 only. nparam must reach the highest parameter number a
// test gives out, as DERIV is indexed by it.
void allocate(int nparam = 80) {
  auto& ra = dimensions::Refinement_Arrays;
  ra.IHKL.allocate({4, 1});
  ra.Mhv.allocate({3, 4});
  ra.ASFA.allocate({4, 1});
  ra.BSFA.allocate({4, 1});
  ra.FHASEN.allocate({4, 1});
  ra.DERIV.allocate({nparam});
}

// Holds what Call_Options points to, so it has to outlive every kernel call made with those
// options.
struct Domain {
  std::array<int, 9> P{};  // column order
  std::array<float, 3> t{};
};

// The fixture's P is row-major and the kernel's column-major: row 1, column 2 moves from element 1
// to element 3. Without hasP the default options are returned, and a translation is passed only
// along with a P.
Call_Options options_of(const Refl& r, Domain& d) {
  Call_Options o;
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

// Relative for values above 1 and absolute below: with rel 1e-5, a value of 250 allows 2.5e-3 and
// a value of 0.01 allows 1e-5.
double tol(double v, double rel) { return rel * std::max(1.0, std::fabs(v)); }

}  // namespace

TEST(Jbt10Kernel, AgreesWithNumpyReference) {
  // An assertion and not an expectation, because with no fixtures the loops below would run zero
  // times and the test would pass unchecked.
  ASSERT_EQ(fixtures().size(), 3u);
  allocate();
  auto& ra = dimensions::Refinement_Arrays;
  for (const auto& fx : fixtures()) {
    install(fx);
    const int nat = static_cast<int>(fx.atoms.size());
    for (std::size_t i = 0; i < fx.refls.size(); ++i) {
      const auto& r = fx.refls[i];
      Domain d;
      const Call_Options o = options_of(r, d);
      ra.IHKL(1, 1) = r.ihkl;
      // The marker -7 shows afterwards whether the kernel wrote the nuclear stores or left them
      // alone.
      ra.ASFA(1, 1) = ra.BSFA(1, 1) = -7.0f;
      const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
      float In = 0, Im = 0;
      magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, fx.cen, h, float(r.s2)}, In, Im, o);
      EXPECT_NEAR(In, r.In, tol(r.In, 1e-5)) << fx.name << " reflection " << i;
      EXPECT_NEAR(Im, r.Im, tol(r.Im, 1e-5)) << fx.name << " reflection " << i;
      // Mhv carries the multiplicity while the reference is per unit of it, hence the division by
      // fx.mult.
      for (int c = 0; c < 3; ++c) {
        const auto m = ra.Mhv(c + 1, 1);
        EXPECT_NEAR(m.real() / fx.mult, r.F[static_cast<std::size_t>(2 * c)], 2e-6) << fx.name << " " << i << " Mhv " << c;
        // The imaginary part is compared for Cen 1 only.
        if (fx.cen == 1) {
          EXPECT_NEAR(m.imag() / fx.mult, r.F[static_cast<std::size_t>(2 * c + 1)], 2e-6) << fx.name << " " << i;
        }
      }
      // Marks 0 and 2 have a nuclear part; any other mark is treated as magnetic only.
      if (r.ihkl == 0 || r.ihkl == 2) {
        EXPECT_NEAR(ra.ASFA(1, 1), r.A, tol(r.A, 1e-5)) << fx.name << " " << i;
        EXPECT_NEAR(ra.BSFA(1, 1), r.B, tol(r.B, 1e-5)) << fx.name << " " << i;
        const double phi = std::atan2(r.B, r.A);
        // The phase of a near-zero structure factor is dominated by rounding, so it is skipped.
        // The remainder makes angles a full turn apart agree: 6.2 and -0.0832 differ by about 2 pi
        // and count as equal.
        if (r.A * r.A + r.B * r.B > 1e-3) {
          EXPECT_NEAR(std::remainder(ra.FHASEN(1, 1) - phi, 2 * M_PI), 0.0, 1e-4) << fx.name << " " << i;
        }
      } else {
        EXPECT_EQ(ra.ASFA(1, 1), -7.0f);  // a magnetic-only reflection leaves the nuclear stores
        EXPECT_EQ(ra.BSFA(1, 1), -7.0f);
      }
      // The double form and the search instance.
      double Ind = 0, Imd = 0;
      magnetic_sf::Jbt10_Double_Result res;
      // One element is enough, since nothing is refined and no derivative is stored.
      std::vector<double> none(1);
      const double hd[3] = {r.h[0], r.h[1], r.h[2]};
      magnetic_sf::Calc_SF_Jbt10_Double({1, 1, 1, nat, 0, fx.cen, hd, r.s2}, Ind, Imd, res, none, o);
      EXPECT_NEAR(Ind, r.In, tol(r.In, 1e-5)) << fx.name << " " << i;
      EXPECT_NEAR(Imd, r.Im, tol(r.Im, 1e-5)) << fx.name << " " << i;
      float Inc = 0, Imc = 0;
      magnetic_sf::Calc_SF_Jbt10_Cost({1, 1, 1, nat, 0, fx.cen, h, float(r.s2)}, Inc, Imc, o);
      // Exact equality is meant: the search instance has to return the same floats as the full
      // kernel, not just close ones.
      EXPECT_EQ(Inc, In);
      EXPECT_EQ(Imc, Im);
    }
  }
}

TEST(Jbt10Kernel, MarksAndSwitches) {
  allocate();
  auto& ra = dimensions::Refinement_Arrays;
  const auto& fx = fixture("c2m_jbt10");
  install(fx);
  const auto& r = fx.refls[0];
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  const int nat = 3;
  float In = 0, Im = 0;
  // IHKL 0: nuclear only, Mhv cleared.
  ra.Mhv(1, 1) = {5.0f, 5.0f};
  // Mhv was filled with 5 + 5i just before, so the zero checked below must have been written by
  // this call.
  ra.IHKL(1, 1) = 0;
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_NEAR(In, r.In, tol(r.In, 1e-5));
  EXPECT_EQ(Im, 0.0f);
  EXPECT_EQ(ra.Mhv(1, 1), std::complex<float>(0.0f, 0.0f));
  // MAG_ONLY: no nuclear part, the magnetic one stands.
  ra.IHKL(1, 1) = 2;
  tables::Phase_Tables(1).MAG_ONLY = true;
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_EQ(In, 0.0f);
  EXPECT_NEAR(Im, r.Im, tol(r.Im, 1e-5));
  tables::Phase_Tables(1).MAG_ONLY = false;
  // Without a group nothing is computed.
  tables::Phase_Magnetic_Groups[1].reset();
  // Im still holds the nonzero value of the last call, so reading 0 proves that the kernel clears
  // its results before giving up.
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_EQ(In, 0.0f);
  EXPECT_EQ(Im, 0.0f);
  // Puts back the group removed above; the mark is still 2, so both parts are computed again.
  install(fx);
  // The phase kernel of the per-reflection routines returns both parts.
  float F2 = 0, magnetic = 0;
  magnetic_sf::Magnetic_Phase_Kernel(1, 1, 1, h, float(r.s2), F2, magnetic);
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_FLOAT_EQ(F2, In + Im);
  EXPECT_FLOAT_EQ(magnetic, Im);  // kept apart for the reflection
  EXPECT_GT(Im, 0.0f);
  // A phase of no derivatives: nothing refined, |Cry| 2, a fixed structure.
  for (int k = 1; k <= nat; ++k) {
    // Parameter k is the x coordinate of atom k, with a multiplier of 1.
    tables::Atom_Tables(k).Number[1] = k;
    tables::Atom_Tables(k).Code[1] = 1.0f;
  }
  // Each of the first three cases has one reason to skip derivatives; the last has none and must
  // change DERIV.
  const struct {
    int npar, cry;
    bool fixed;
    bool touched;
  } cases[] = {{0, 0, false, false}, {3, 2, false, false}, {3, 0, true, false}, {3, 0, false, true}};
  for (const auto& c : cases) {
    tables::Job_Controls.Number_Of_Refined_Parameters = c.npar;
    tables::Job_Controls.Cry = c.cry;
    tables::Phase_Tables(1).Fixed_Structure = c.fixed;
    // Cleared before each case, as a value left by another case would look like a fresh
    // derivative.
    for (int q = 1; q <= 3; ++q) ra.DERIV(q) = 0.0f;
    magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, 1, h, float(r.s2)}, In, Im);
    EXPECT_EQ(ra.DERIV(1) != 0.0f, c.touched) << c.npar << " " << c.cry << " " << c.fixed;
  }
  // The tables are global to the test program, so the switches go back to their neutral values for
  // the tests that follow.
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  tables::Phase_Tables(1).Fixed_Structure = false;
}

// Jbt -10, Rm 2, Rphi 0, Rtheta 90 on an orthogonal cell: the moment lies
// along a, so it scatters fully at h = (0, 0, 1) and not at all at (1, 0, 0).
TEST(Jbt10Kernel, SphericalMomentAlongA) {
  allocate();
  Fixture fx;
  fx.name = "one";
  fx.cell = {4, 5, 6, 90, 90, 90};
  fx.jbt = -10;
  Op e;
  // The identity is the only operator, so the expected values are those of a single atom.
  e.R = e.M = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  fx.ops.push_back(e);
  Atom a;
  a.nt = 1;
  a.v[4] = 1;     // occ
  a.v[5] = 2;     // Rm
  a.v[7] = 90;    // Rtheta
  // This term does not depend on the angle, so the form factor is 1 at both reflections and only
  // the geometry of the moment differs.
  a.v[31] = 1;    // D of the form factor
  fx.atoms.push_back(a);
  install(fx);
  // Mark 1 leaves out the nuclear part, which this atom has no scattering for anyway.
  dimensions::Refinement_Arrays.IHKL(1, 1) = 1;
  float In = 0, Im = 0;
  const float across[3] = {0, 0, 1};
  // s2 = 1/(4 d^2): d is 6 for (0,0,1), hence 0.25/36, and 4 for (1,0,0) below. Q is at right
  // angles to the moment here, so the whole moment counts: (0.269542 * 2)^2 is about 0.2906.
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 1, 0, 1, across, 0.25f / 36}, In, Im);
  EXPECT_NEAR(Im, std::pow(0.269542f * 2, 2), 1e-6f);
  EXPECT_NEAR(dimensions::Refinement_Arrays.Mhv(1, 1).real(), 0.269542f * 2, 1e-6f);
  const float along[3] = {1, 0, 0};
  // Q now runs along the moment, and the part of a moment along Q does not scatter.
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 1, 0, 1, along, 0.25f / 16}, In, Im);
  EXPECT_NEAR(Im, 0.0f, 1e-9f);
}

// The moments are converted once per cycle: a changed moment is seen only
// after the prepared flag is cleared; the search instance prepares its own.
TEST(Jbt10Kernel, MomentsPreparedOncePerCycle) {
  allocate();
  const auto& fx = fixture("c2m_jbt10");
  install(fx);
  const auto& r = fx.refls[0];
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  dimensions::Refinement_Arrays.IHKL(1, 1) = 2;
  float In = 0, Im = 0, before = 0, Inc = 0, Imc = 0;
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 3, 0, 1, h, float(r.s2)}, In, before);
  // Changed without clearing the prepared state, so the next full call must still return the old
  // intensity.
  tables::Atom_Tables(1).Value[6] = 4.0f;
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 3, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_EQ(Im, before);
  // Clears the search instance alone. It then sees the new moment, while the full kernel called
  // after it must still give the old value: neither may refresh the other's state.
  magnetic_sf::Clear_Magnetic_Cost_Prepared(1);
  magnetic_sf::Calc_SF_Jbt10_Cost({1, 1, 1, 3, 0, 1, h, float(r.s2)}, Inc, Imc);
  EXPECT_NE(Imc, before);
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 3, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_EQ(Im, before);
  // Once its own state is cleared, the full kernel reaches exactly the value the search instance
  // found.
  magnetic_sf::Clear_Magnetic_Prepared(1);
  magnetic_sf::Calc_SF_Jbt10({1, 1, 1, 3, 0, 1, h, float(r.s2)}, In, Im);
  EXPECT_EQ(Im, Imc);
}

// Every refined slot (positions, Biso, Occ, moment, betas) of every atom
// of every fixture: the analytic derivatives of the double form against a
// central difference of each part, and the single-precision DERIV against
// the double one. Occ refined at 0 keeps its derivative; the positions of
// the C-centred group sum over all its operators.
TEST(Jbt10Kernel, DerivativesAgainstCentralDifferences) {
  // Numbers run up to 18 per atom, so the default size would be too small from the fifth atom on.
  allocate(200);
  auto& ra = dimensions::Refinement_Arrays;
  for (const auto& fx0 : fixtures()) {
    // A copy, because the loaded fixtures are shared by all tests and the occupancy is changed
    // next.
    Fixture fx = fx0;
    // With occupancy 0 the atom adds nothing to the intensity, yet the slope against occupancy
    // need not vanish. A kernel that skipped such atoms, or divided by the occupancy, would fail
    // here.
    if (fx.name == "c2m_jbt10") fx.atoms[0].v[4] = 0.0;  // Occ 0
    install(fx);
    const int nat = static_cast<int>(fx.atoms.size());
    const int slots[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18};
    // Gives every slot of every atom a number of its own: atom 2, slot 4 becomes 22.
    auto number = [](int k, int l) { return (k - 1) * 18 + l; };
    for (int k = 1; k <= nat; ++k)
      for (int l : slots) {
        auto& a = tables::Atom_Tables(k);
        a.Number[static_cast<std::size_t>(l)] = number(k, l);
        // A negative multiplier and one other than 1 show that the kernel applies the code with
        // both its sign and its size.
        a.Code[static_cast<std::size_t>(l)] = l == 2 ? -1.0f : l == 7 ? 2.0f : 1.0f;  // sign and full value
      }
    // Serves as the switch for derivatives; the parameter numbers in use go well beyond 1.
    tables::Job_Controls.Number_Of_Refined_Parameters = 1;
    for (std::size_t i = 0; i < fx.refls.size(); ++i) {
      const auto& r = fx.refls[i];
      Domain d;
      const Call_Options o = options_of(r, d);
      ra.IHKL(1, 1) = r.ihkl;
      const double h[3] = {r.h[0], r.h[1], r.h[2]};
      // Intensities at the current atom values. The prepared state is cleared first because a
      // moment may have changed, and derivatives are switched off for the call, which is why a
      // one-element vector will do.
      auto value = [&](double& In, double& Im) {
        magnetic_sf::Clear_Magnetic_Prepared(1);
        magnetic_sf::Jbt10_Double_Result res;
        std::vector<double> none(1);
        tables::Job_Controls.Number_Of_Refined_Parameters = 0;
        magnetic_sf::Calc_SF_Jbt10_Double({1, 1, 1, nat, 0, fx.cen, h, r.s2}, In, Im, res, none, o);
        tables::Job_Controls.Number_Of_Refined_Parameters = 1;
      };
      magnetic_sf::Clear_Magnetic_Prepared(1);
      std::vector<double> deriv(200, 0.0), dn(200, 0.0), dm(200, 0.0);
      double In0 = 0, Im0 = 0;
      magnetic_sf::Jbt10_Double_Result res;
      // deriv takes the derivatives of the total, dn and dm those of the nuclear and the magnetic
      // part.
      magnetic_sf::Calc_SF_Jbt10_Double({1, 1, 1, nat, 0, fx.cen, h, r.s2}, In0, Im0, res, deriv, o, &dn, &dm);
      // Zeroed so that DERIV holds the contribution of this reflection alone.
      for (int q = 1; q <= 200; ++q) ra.DERIV(q) = 0.0f;
      magnetic_sf::Clear_Magnetic_Prepared(1);
      float Inf = 0, Imf = 0;
      const float hf[3] = {float(h[0]), float(h[1]), float(h[2])};
      magnetic_sf::Calc_SF_Jbt10({1, 1, 1, nat, 0, fx.cen, hf, float(r.s2)}, Inf, Imf, o);
      for (int k = 1; k <= nat; ++k)
        for (int l : slots) {
          auto& a = tables::Atom_Tables(k);
          const auto q = static_cast<std::size_t>(number(k, l));
          float& v = a.Value[static_cast<std::size_t>(l)];
          const float keep = v;
          // For negative Jbt, slots 7 and 8 are angles in degrees, where 1e-4 would change the
          // intensity too little; 1e-2 degrees is about 1.7e-4 radians.
          const double step = (l == 7 || l == 8) && fx.jbt < 0 ? 1e-2 : 1e-4;
          v = static_cast<float>(keep + step);
          double nu = 0, mu = 0, nd = 0, md = 0;
          value(nu, mu);
          // Read back after rounding to float, so the quotient uses the step really taken. Near 30
          // floats lie 1.9e-6 apart, which is 2 percent of a step of 1e-4.
          const double xu = v;
          v = static_cast<float>(keep - step);
          value(nd, md);
          const double xd = v;
          // Restores the saved float itself; adding the step back could leave a rounding error for
          // the slots tested after it.
          v = keep;
          const double m = a.Code[static_cast<std::size_t>(l)];
          // The kernel's derivatives include the code, so the numerical slope is multiplied by it
          // as well.
          const double num_n = (nu - nd) / (xu - xd) * m, num_m = (mu - md) / (xu - xd) * m;
          EXPECT_NEAR(dn[q], num_n, 2e-4 * std::max(1.0, std::fabs(num_n)))
              << fx.name << " refl " << i << " atom " << k << " slot " << l << " nuclear";
          EXPECT_NEAR(dm[q], num_m, 2e-4 * std::max(1.0, std::fabs(num_m)))
              << fx.name << " refl " << i << " atom " << k << " slot " << l << " magnetic";
          EXPECT_NEAR(ra.DERIV(static_cast<int>(q)), deriv[q], 3e-4 * std::max(1.0, std::fabs(deriv[q])))
              << fx.name << " single refl " << i << " atom " << k << " slot " << l;
        }
    }
    // Later tests reuse these atoms, and a number left here would make them refined again as soon
    // as the parameter count is nonzero.
    for (int k = 1; k <= nat; ++k) tables::Atom_Tables(k).Number.fill(0);
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
}
