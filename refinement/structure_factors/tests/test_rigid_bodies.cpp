// Rigid-body phases: labels and masses, the expansion of groups against an
// independent numpy placement, the kernel against cctbx direct summation
// over the expanded atoms (TLS atoms' U from mmtbx), and every analytic
// derivative against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
using namespace qv::structure_factors;

namespace {

// Thrown by the exit handler of the fixture, so that a stop deep in the expansion unwinds into the
// test instead of ending the process.
struct Exit_Called {
  int status;
};

// The parsed reference file. Matrices are nine numbers row by row, tls is six of T, six of L and
// nine of S, and u is in the order 11, 22, 33, 12, 13, 23. Fp and Fm belong to h and to -h; their
// mean square is the Friedel average.
struct Reference {
  std::vector<double> cell, crorth, orthcr, tls;
  std::string group;
  struct In {
    std::string label, type;
    int kind;
    std::vector<double> P;  // 1..18
    double fp, fdp;
    std::vector<double> coeff;
  };
  std::vector<In> atoms;
  struct Out {
    std::string label;
    double x[3], u[6];
  };
  std::vector<Out> expanded;
  struct Refl {
    int h[3];
    double s2;
    std::complex<double> Fp, Fm;
  };
  std::vector<Refl> refl;
};

// Reads up to the end of the line or the first token that is not a number.
std::vector<double> numbers(std::istringstream& is) {
  std::vector<double> v;
  double d;
  while (is >> d) v.push_back(d);
  return v;
}

// Reads the file by keywords. The blocks atoms, expanded and refl give a count and then take that
// many lines from the same stream, so their records do not pass the keyword tests. If the file
// cannot be opened the result is empty, which SetUp catches by its check of the atoms.
Reference load_reference() {
  Reference R;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/rigid_body_reference.txt");
  std::string line, key;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> key;
    if (key == "cell") R.cell = numbers(is);
    if (key == "crorth") R.crorth = numbers(is);
    if (key == "orthcr") R.orthcr = numbers(is);
    if (key == "tls") R.tls = numbers(is);
    // Cuts off "group" and one separator, five characters and one, and keeps the rest of the line
    // whole, since a space group symbol may contain blanks that reading by tokens would split.
    if (key == "group") R.group = line.substr(6);
    if (key == "atoms") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream a(line);
        Reference::In at;
        a >> at.label >> at.type >> at.kind;
        auto v = numbers(a);
        // Nineteen places for eighteen values: place 0 stays unused so that the slot numbers 1 to
        // 18 are those of the atom table.
        at.P.assign(19, 0.0);
        for (int k = 0; k < 18; ++k) at.P[static_cast<std::size_t>(k + 1)] = v[static_cast<std::size_t>(k)];
        // After the eighteen slots come f' and f'', and what is left are the form factor
        // coefficients, of which load_phase takes nine.
        at.fp = v[18];
        at.fdp = v[19];
        at.coeff.assign(v.begin() + 20, v.end());
        R.atoms.push_back(at);
      }
    }
    if (key == "expanded") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream a(line);
        Reference::Out o;
        a >> o.label;
        for (double& x : o.x) a >> x;
        for (double& u : o.u) a >> u;
        R.expanded.push_back(o);
      }
    }
    if (key == "refl") {
      int n;
      is >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        std::istringstream a(line);
        Reference::Refl r;
        double ar, ai, br, bi;
        a >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> ar >> ai >> br >> bi;
        r.Fp = {ar, ai};
        r.Fm = {br, bi};
        R.refl.push_back(r);
      }
    }
  }
  return R;
}

// Phase 1 of pattern 1 from the reference: a rigid-body phase with nothing refined.
void load_phase(const Reference& R) {
  // Whole entries are replaced by fresh ones, not patched, because the tests of the stops call
  // this again after each damaged model and rely on nothing being left from the last one.
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = 4;
  symmetry::Set_SpaceGroup(R.group, ph.Space_Group);
  ph.Nat = static_cast<int>(R.atoms.size());
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  // The real multiplicity is Cen times the lattice points and the integer one is its square: a
  // centric phase with two lattice points has 4 and 16. A Centrosymmetry other than 2 gives Cen 1.
  sym.Multiplicity_Real = static_cast<float>(sym.Cen * ph.Space_Group.Num_Lattice_Points);
  sym.Multiplicity_Int = sym.Cen * ph.Space_Group.Num_Lattice_Points * sym.Cen * ph.Space_Group.Num_Lattice_Points;
  tables::Phase_Pattern_Tables(1, 1) = tables::Phase_Pattern_Entry{};
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Pattern_Tables(1).Fou = 1;
  auto& jc = tables::Job_Controls;
  jc.Number_Of_Refined_Parameters = 0;
  jc.Cry = 0;
  jc.Rpa = 0;
  jc.Current_Cycle = 1;
  auto& pm = tables::Phase_Matrix_Tables[1];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      pm.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = float(R.crorth[static_cast<std::size_t>(3 * i + j)]);
      pm.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = float(R.orthcr[static_cast<std::size_t>(3 * i + j)]);
    }
  // The 21 TLS values fill the phase parameters 98 to 118: T in 98 to 103, L in 104 to 109, S in
  // 110 to 118. Number 0 leaves them unrefined.
  for (int t = 0; t < 21; ++t) {
    tables::Phase_Parameters.Value(1, 98 + t, 1) = float(R.tls[static_cast<std::size_t>(t)]);
    tables::Phase_Parameters.Number(1, 98 + t, 1) = 0;
    tables::Phase_Parameters.Code(1, 98 + t, 1) = 0;
  }
  auto& st = tables::Scattering_Tables;
  std::map<std::string, int> species;
  for (int k = 1; k <= ph.Nat; ++k) {
    const auto& a = R.atoms[static_cast<std::size_t>(k - 1)];
    // Species are numbered in the order in which their types first appear, and the first atom of a
    // type supplies the coefficients for all of that type. Coeff counts from 1, hence the shift.
    if (!species.count(a.type)) {
      const int j = int(species.size()) + 1;
      species[a.type] = j;
      auto& e = st(j, 1);
      e = tables::Scattering_Entry{};
      for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = float(a.coeff[static_cast<std::size_t>(i)]);
      e.Real1 = float(a.fp);
      e.Real2 = float(a.fdp);
    }
    st.Atom_Species(k, 1) = species[a.type];
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    at.Label = a.label;
    at.Typ = a.type;
    at.Mag = a.kind;
    for (int s = 1; s <= 18; ++s) at.Value[static_cast<std::size_t>(s)] = float(a.P[static_cast<std::size_t>(s)]);
    // N_t 2 goes to the atom CU alone, the free atom whose slots 13 to 18 hold anisotropic betas.
    at.N_t = a.label == "CU" ? 2 : 0;
  }
  st.Species_Count[1] = int(species.size());
  // The groups of an earlier load are dropped here, since the cycle number has gone back to 1 as
  // well.
  Reset_Rigid_Body_Tables();
  auto& ra = dimensions::Refinement_Arrays;
  ra.ASFA.allocate({int(R.refl.size()) + 1, 1});
  ra.BSFA.allocate({int(R.refl.size()) + 1, 1});
  ra.FHASEN.allocate({int(R.refl.size()) + 1, 1});
  ra.DERIV.allocate({400});
}

// Common ground of the rigid-body tests: the reference phase loaded into the global tables, with
// messages and stops caught. The phase has 18 atoms: 1 and 2 free, 3 to 8 the ring of group 1, 9
// to 11 group 2, 12 to 14 the TLS group 3, and the satellites 15, 16 and 17, 18 as groups 4 and 5.
class RigidBody : public ::testing::Test {
 public:
  void SetUp() override {
    // Running text is collected in window and the text of each message box in boxes, so tests can
    // compare what a stop told the user. Both functions hold this fixture's pointer.
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      boxes.emplace_back(t);
                                    }});
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
    R = load_reference();
    ASSERT_FALSE(R.atoms.empty());
    load_phase(R);
  }
  // The sink points into this fixture and the handler throws, so both must be gone before the next
  // test: a stop outside a try block would otherwise end in an uncaught exception.
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
  }
  // Runs the expansion, true when it stopped the run.
  bool expand_stops() {
    // The last argument is the number of atoms that come before the phase in the atom table, 0 for
    // phase 1.
    try {
      Expand_Rigid_Body_Groups(1, 1, tables::Phase_Tables(1).Nat, 0);
    } catch (const Exit_Called&) {
      return true;
    }
    return false;
  }
  // The kernels expand a phase once per cycle, so a changed group parameter reaches the atom
  // positions through them only after this step.
  void next_cycle() { ++tables::Job_Controls.Current_Cycle; }
  // F2 from the double kernel. Derivatives go to d by parameter number, with place 0 unused;
  // without d they fall into a local scratch vector. The vector must be longer than the highest
  // parameter number in use, here 400.
  double F2_double(const Reference::Refl& r, int icent, std::vector<double>* d = nullptr) {
    std::vector<double> scratch(400, 0.0);
    double f2 = 0, A = 0, B = 0;
    const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
    Calc_SF_Jbt4_Double({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, tables::Phase_Tables(1).Nat, 0, icent, h,
                         r.s2}, f2, A, B, d ? *d : scratch);
    return f2;
  }
  Reference R;
  std::string window;
  std::vector<std::string> boxes;
};

TEST(RigidBodyLabels, SplitAndMasses) {
  // A label is letters followed by digits. Letters beyond two are dropped (ABC2 gives AB and 2), a
  // label without digits has number 0, and one without letters is still accepted. Letters after a
  // digit are refused: C1A returns false with number 0 but keeps its element.
  struct Case {
    const char* label;
    const char* element;
    int number;
    bool ok;
  } cases[] = {{"O1    ", "O ", 1, true}, {"C12   ", "C ", 12, true}, {"Fe3", "Fe", 3, true},
               {"CU    ", "CU", 0, true}, {"1A    ", "  ", 0, false}, {"C1A   ", "C ", 0, false},
               {"1     ", "  ", 1, true}, {"ABC2  ", "AB", 2, true}};
  for (const auto& c : cases) {
    runtime::Fixed_Text<2> e;
    // Starts at -1 so that an expected 0 shows the function wrote it.
    int n = -1;
    EXPECT_EQ(Split_Atom_Label(c.label, e, n), c.ok) << c.label;
    EXPECT_EQ(e.str(), c.element) << c.label;
    EXPECT_EQ(n, c.number) << c.label;
  }
  // The lookup turns its argument into capitals in place, which is why fe reads FE afterwards. For
  // an unknown species it sets missing and leaves the mass untouched, as the -1 put in below
  // shows.
  runtime::Fixed_Text<2> fe("fe"), he("He");
  float m = 0;
  bool missing = true;
  Atomic_Mass_Of_Species(fe, m, missing);
  EXPECT_FALSE(missing);
  EXPECT_FLOAT_EQ(m, 55.85f);
  EXPECT_EQ(fe.str(), "FE");
  m = -1;
  Atomic_Mass_Of_Species(he, m, missing);
  EXPECT_TRUE(missing);
  EXPECT_EQ(m, -1);
}

TEST_F(RigidBody, ExpansionEqualsNumpyPlacement) {
  ASSERT_FALSE(expand_stops());
  // The reference lists the atoms in table order from 0, while the table counts from 1.
  for (std::size_t k = 0; k < R.expanded.size(); ++k) {
    const auto& P = tables::Atom_Tables(int(k) + 1).Value;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(P[static_cast<std::size_t>(i + 1)], R.expanded[k].x[i], 2e-6) << R.expanded[k].label;
  }
  const auto& RB = Rigid_Body_Tables;
  // The two arrays hold running counts over the phases: the groups of a phase are those from
  // Groups_Before + 1 to Groups_After, here 1 to 5.
  EXPECT_EQ(RB.Groups_Before[1], 0);
  EXPECT_EQ(RB.Groups_After[1], 5);
  EXPECT_EQ(RB.Group[4].Main_Group, 1);
  // Both reference atoms come from one number in slot 16 of the satellite's first atom: the whole
  // part is the first atom, the hundredths the second, so 3.06 means the bond from atom 3 to atom
  // 6. A number without a fraction leaves the second at 0, as for group 5.
  EXPECT_EQ(RB.Group[4].Ref_Atom1, 3);
  EXPECT_EQ(RB.Group[4].Ref_Atom2, 6);
  EXPECT_EQ(RB.Group[5].Ref_Atom2, 0);
  // The satellite's centre and angles are written into its first atom.
  EXPECT_NEAR(tables::Atom_Tables(15).Value[12], R.expanded[2].x[0], 1e-6);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(17).Value[7], RB.Group[2].Theta);
  // The trace of S is zero, written back into the block.
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 111, 1), -float(R.tls[12] + R.tls[14]));
  // Group 3 takes its tensors from the block of phase parameters that starts at 98.
  EXPECT_EQ(RB.Group[3].TLS_First_Param, 98);
  // Sulphur weighs 32.06: the centre of mass of three equal atoms is their mean offset.
  EXPECT_NEAR(RB.Group[3].Mass_Sum, 3 * 32.06f, 1e-3);
  for (int i = 0; i < 3; ++i) {
    const float mean = (RB.Rgb_Cart[12][static_cast<std::size_t>(i)] + RB.Rgb_Cart[13][static_cast<std::size_t>(i)] +
                        RB.Rgb_Cart[14][static_cast<std::size_t>(i)]) / 3;
    EXPECT_NEAR(RB.Group[3].Mass_Centre[static_cast<std::size_t>(i)], mean, 1e-5);
  }
}

TEST_F(RigidBody, SixMatricesAndOrientationDerivatives) {
  // A free-standing group is enough here: Set_Group_Matrices gets just the three angles in it, and
  // the tables play no part.
  Rigid_Body_Group g;
  g.Theta = 0.83f;
  g.Phi = -1.27f;
  g.Chi = 2.05f;
  Set_Group_Matrices(g);
  // Rotations about z and y in double precision, written out here so that the check does not lean
  // on the code under test.
  auto rz = [](double a) { return std::array<std::array<double, 3>, 3>{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; };
  auto ry = [](double b) { return std::array<std::array<double, 3>, 3>{{{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}}; };
  auto mm = [](auto a, auto b) {
    std::array<std::array<double, 3>, 3> c{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
  };
  // The convention that the group matrices must follow: R = Rz(phi) Ry(theta) Rz(chi). Chi acts
  // first, in the body's own frame. Rot_ThetaPhi is the product of the first two factors and
  // Rot_Chi the last one. Note the argument order theta, phi, chi.
  auto R = [&](double t, double p, double c) { return mm(mm(rz(p), ry(t)), rz(c)); };
  const auto full = R(g.Theta, g.Phi, g.Chi);
  // In double precision a step of 1e-5 leaves a truncation error near 1e-10, so the tolerances
  // below have to cover just the float rounding of the matrices.
  const double e = 1e-5;
  const auto dt = R(g.Theta + e, g.Phi, g.Chi), dt2 = R(g.Theta - e, g.Phi, g.Chi);
  const auto dp = R(g.Theta, g.Phi + e, g.Chi), dp2 = R(g.Theta, g.Phi - e, g.Chi);
  const auto dc = R(g.Theta, g.Phi, g.Chi + e), dc2 = R(g.Theta, g.Phi, g.Chi - e);
  const auto tp = mm(rz(g.Phi), ry(g.Theta));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(g.Rot_Full(i + 1, j + 1), full[i][j], 1e-6);
      EXPECT_NEAR(g.Rot_ThetaPhi(i + 1, j + 1), tp[i][j], 1e-6);
      EXPECT_NEAR(g.Rot_Chi(i + 1, j + 1), rz(g.Chi)[i][j], 1e-6);
      EXPECT_NEAR(g.dRot_dTheta(i + 1, j + 1), (dt[i][j] - dt2[i][j]) / (2 * e), 1e-5);
      EXPECT_NEAR(g.dRot_dPhi(i + 1, j + 1), (dp[i][j] - dp2[i][j]) / (2 * e), 1e-5);
      EXPECT_NEAR(g.dRot_dChi(i + 1, j + 1), (dc[i][j] - dc2[i][j]) / (2 * e), 1e-5);
    }
  // Calc_Orientation_Derivatives against central differences of its X.
  const float rho = 1.3f, vt = 0.9f, psi = -0.4f;
  std::array<Vec3f, 6> D;
  Calc_Orientation_Derivatives(g.Theta, g.Phi, g.Chi, rho, vt, psi, D);
  // A point at distance r, polar angle v and azimuth s in the body. The turn by chi about z is the
  // same as adding chi to the azimuth, so it is folded into s + c, and the derivatives by chi and
  // by psi must come out equal.
  auto X = [&](double t, double p, double c, double r, double v, double s) {
    const auto m = mm(rz(p), ry(t));
    const double u[3] = {r * std::sin(v) * std::cos(s + c), r * std::sin(v) * std::sin(s + c), r * std::cos(v)};
    std::array<double, 3> x{};
    for (int i = 0; i < 3; ++i) x[i] = m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2];
    return x;
  };
  // The order theta, phi, chi, rho, vt, psi is that of the six vectors in D.
  double q[6] = {g.Theta, g.Phi, g.Chi, rho, vt, psi};
  for (int k = 0; k < 6; ++k) {
    double a[6], b[6];
    for (int i = 0; i < 6; ++i) a[i] = b[i] = q[i];
    a[k] += e;
    b[k] -= e;
    const auto xa = X(a[0], a[1], a[2], a[3], a[4], a[5]), xb = X(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(D[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], (xa[i] - xb[i]) / (2 * e), 2e-5) << k;
  }
}

TEST_F(RigidBody, StructureFactorsEqualCctbxDirectSummation) {
  double fmax = 0;
  // Tolerances below are fractions of the strongest |F|^2, because the rounding error of a weak
  // reflection follows the size of its terms and not that of their small sum.
  for (const auto& r : R.refl) fmax = std::max(fmax, std::norm(r.Fp));
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  const int cen = tables::Phase_Symmetry_Tables(1).Cen;
  for (int form = 0; form < 2; ++form) {
    // Irf 0 makes the kernel return the mean of |F(h)|^2 and |F(-h)|^2, which differ through f'';
    // Irf 4 returns |F(h)|^2 by itself.
    pp.Irf = form == 0 ? 0 : 4;
    pp.iPow = 0;
    for (std::size_t i = 0; i < R.refl.size(); ++i) {
      const auto& r = R.refl[i];
      const double expect = form == 0 ? 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)) : std::norm(r.Fp);
      EXPECT_NEAR(F2_double(r, cen), expect, 2e-5 * fmax) << r.h[0] << " " << r.h[1] << " " << r.h[2];
      const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
      float f2 = 0;
      // The single-precision kernel also stores the real part, the imaginary part and the phase at
      // the reflection's index, which counts from 1. They belong to h itself in both forms, not to
      // the Friedel average.
      Calc_SF_Jbt4({1, int(i) + 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, tables::Phase_Tables(1).Nat, 0, cen, h,
                    float(r.s2)}, f2);
      EXPECT_NEAR(f2, expect, 2e-5 * fmax);
      auto& ra = dimensions::Refinement_Arrays;
      EXPECT_NEAR(ra.ASFA(int(i) + 1, 1), r.Fp.real(), 2e-3 * std::sqrt(fmax));
      EXPECT_NEAR(ra.BSFA(int(i) + 1, 1), r.Fp.imag(), 2e-3 * std::sqrt(fmax));
      // std::arg gives -pi to pi and is moved to 0 to 2 pi. The remainder below still treats
      // 0.0001 and 6.2831 as neighbours. Weak reflections are left out, since a small error in F
      // turns their phase freely.
      double phase = std::arg(r.Fp);
      if (phase < 0) phase += 2 * M_PI;
      if (std::abs(r.Fp) > 1e-2 * std::sqrt(fmax)) {
        EXPECT_NEAR(std::remainder(ra.FHASEN(int(i) + 1, 1) - phase, 2 * M_PI), 0.0, 1e-3);
      }
    }
  }
}

TEST_F(RigidBody, TlsTensorsEqualMmtbx) {
  // The kernel's U of each TLS atom, recovered from its exponent along three
  // axes and their sums, equals mmtbx's.
  ASSERT_FALSE(expand_stops());
  // Group 3 with its atoms 12 to 14. The tensors act about the centre of mass, so r is the
  // Cartesian distance from there and not from the group's origin.
  const auto& RB = Rigid_Body_Tables;
  const auto& G = RB.Group[3];
  for (int J = 12; J <= 14; ++J) {
    Vec3f r{};
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = RB.Rgb_Cart[static_cast<std::size_t>(J)][static_cast<std::size_t>(i)] - G.Mass_Centre[static_cast<std::size_t>(i)];
    // -w/(2 pi^2) for the T values are the coefficients; U follows from the
    // linear form U = sum_t t dU/dt evaluated with Calc_TLS_Exponent_Derivatives
    // at unit Cartesian q (M = identity, h' = e_i + e_j).
    const Mat3f I = Mat3f::identity();
    // The weights w times the 21 tensor values add up to -2 pi^2 q U q, so dividing by -19.739
    // leaves q U q. The index t runs through T (0 to 5), L (6 to 11) and S (12 to 20): t = 14
    // reads S[2].
    auto quad = [&](const float hp[3]) {
      float w[21];
      Calc_TLS_Exponent_Derivatives(hp, I, r, w);
      double s = 0;
      const float* tv[3] = {G.T.data(), G.L.data(), G.S.data()};
      for (int t = 0; t < 21; ++t) s += double(w[t]) * (t < 6 ? tv[0][t] : t < 12 ? tv[1][t - 6] : tv[2][t - 12]);
      return -s / 19.739208802178716;
    };
    const auto& ref = R.expanded[static_cast<std::size_t>(J - 1)].u;
    const float e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0}, e3[3] = {0, 0, 1};
    const float e12[3] = {1, 1, 0}, e13[3] = {1, 0, 1}, e23[3] = {0, 1, 1};
    // Along one axis q U q is a diagonal element. For a sum of two axes it is both diagonals plus
    // twice the mixed element: with U11 0.02, U22 0.03 and U12 0.005 the value is 0.06, and (0.06
    // - 0.05) / 2 gives 0.005 back.
    const double u11 = quad(e1), u22 = quad(e2), u33 = quad(e3);
    EXPECT_NEAR(u11, ref[0], 1e-6);
    EXPECT_NEAR(u22, ref[1], 1e-6);
    EXPECT_NEAR(u33, ref[2], 1e-6);
    EXPECT_NEAR((quad(e12) - u11 - u22) / 2, ref[3], 1e-6);
    EXPECT_NEAR((quad(e13) - u11 - u33) / 2, ref[4], 1e-6);
    EXPECT_NEAR((quad(e23) - u22 - u33) / 2, ref[5], 1e-6);
  }
}

// Every analytic derivative against central differences of the kernel with
// the phase expanded again, in double precision, for the Friedel form, the
// single-crystal form and an acentric sum.
// Every refined slot of the reference phase, in three forms and at three
// reflections, against central differences of the double kernel.
void check_all_derivatives(RigidBody& t) {
  auto& R = t.R;
  struct Slot {
    int atom, slot;  // atom 0: TLS phase parameter `slot`
    double step;
  };
  // The steps follow the size of each slot's effect, from 1e-5 to 1e-2. In the first atom of a
  // group, slots 7, 8 and 15 are the orientation angles and 12 to 14 the centre; slots 9 to 11
  // place a member within its body. In the free atom 1, slots 13 to 18 are its betas.
  std::vector<Slot> slots = {
      {1, 1, 1e-4},  {1, 2, 1e-4},  {1, 3, 1e-4},  {1, 4, 1e-2},  {1, 5, 1e-3},  {1, 13, 1e-4}, {1, 14, 1e-4},
      {1, 15, 1e-4}, {1, 16, 1e-4}, {1, 17, 1e-4}, {1, 18, 1e-5}, {2, 1, 1e-4},  {2, 4, 1e-2},  {2, 5, 1e-3},
      {3, 7, 1e-3},  {3, 8, 1e-3},  {3, 15, 1e-3}, {3, 12, 1e-4}, {3, 13, 1e-4}, {3, 14, 1e-4}, {4, 9, 1e-3},
      {4, 10, 1e-3}, {4, 11, 1e-3}, {9, 7, 1e-3},  {9, 8, 1e-3},  {9, 15, 1e-3}, {9, 12, 1e-4}, {11, 9, 1e-3},
      {11, 10, 1e-3}, {11, 11, 1e-3}, {12, 7, 1e-3}, {12, 8, 1e-3}, {12, 15, 1e-3}, {12, 13, 1e-4}, {13, 9, 1e-3},
      {13, 10, 1e-3}, {13, 11, 1e-3}, {14, 5, 1e-3}, {15, 15, 1e-3}, {16, 9, 1e-3}, {16, 10, 1e-3}, {16, 11, 1e-3},
      {17, 15, 1e-2}, {18, 9, 1e-3}, {18, 10, 1e-3}, {6, 10, 1e-3}, {10, 9, 1e-3}};
  // Index 13, parameter 111, is left out: the expansion overwrites it with minus the sum of 110
  // and 112 to keep the trace of S at zero, so a step there would be lost. Its effect is part of
  // the derivatives by 110 and 112.
  for (int t = 0; t < 21; ++t)
    if (t != 13) slots.push_back({0, 98 + t, 1e-4});
  // Parameter numbers; C2's theta also moves C3's theta with multiplier 2.
  for (std::size_t k = 0; k < slots.size(); ++k) {
    // Parameters are numbered from 1, as number 0 stands for a slot that is not refined. Code is
    // the multiplier between the parameter's shift and the slot's.
    const auto& s = slots[k];
    if (s.atom == 0) {
      tables::Phase_Parameters.Number(1, s.slot, 1) = int(k) + 1;
      tables::Phase_Parameters.Code(1, s.slot, 1) = 1;
    } else {
      tables::Atom_Tables(s.atom).Number[static_cast<std::size_t>(s.slot)] = int(k) + 1;
      tables::Atom_Tables(s.atom).Code[static_cast<std::size_t>(s.slot)] = 1;
    }
  }
  // One more parameter moves slot 10 of atoms 5 and 7 with multipliers 2 and 1. Its derivative
  // must then be twice that of the first slot plus that of the second, which shows that
  // contributions are added up and not overwritten.
  const int shared = int(slots.size()) + 1;
  tables::Atom_Tables(5).Number[10] = shared;
  tables::Atom_Tables(5).Code[10] = 2;
  tables::Atom_Tables(7).Number[10] = shared;
  tables::Atom_Tables(7).Code[10] = 1;
  tables::Job_Controls.Number_Of_Refined_Parameters = shared;
  auto value = [&](int atom, int slot) -> float& {
    return atom == 0 ? tables::Phase_Parameters.Value(1, slot, 1) : tables::Atom_Tables(atom).Value[static_cast<std::size_t>(slot)];
  };
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  // Three reflections spread over the list, which must hold at least 78.
  const Reference::Refl* picks[3] = {&R.refl[5], &R.refl[40], &R.refl[77]};
  for (int form = 0; form < 3; ++form) {
    // 0 centric, Friedel average; 1 acentric, single crystal; 2 acentric, Friedel average.
    pp.Irf = form == 1 ? 4 : 0;
    const int icent = form == 0 ? 2 : 1;
    for (const auto* r : picks) {
      // The original values: each evaluation starts from them.
      std::vector<float> saved;
      // Slots 1 to 18 of all 18 atoms are kept, not just the stepped one, because an expansion
      // writes into the table itself: positions of members, and centre and angles of satellites.
      for (int J = 1; J <= 18; ++J)
        for (int s = 1; s <= 18; ++s) saved.push_back(tables::Atom_Tables(J).Value[static_cast<std::size_t>(s)]);
      auto restore = [&] {
        std::size_t i = 0;
        for (int J = 1; J <= 18; ++J)
          for (int s = 1; s <= 18; ++s) tables::Atom_Tables(J).Value[static_cast<std::size_t>(s)] = saved[i++];
      };
      // Forces a new expansion, so that value and derivatives belong to the numbers and values now
      // in the tables.
      t.next_cycle();
      std::vector<double> d(400, 0.0);
      const double f0 = t.F2_double(*r, icent, &d);
      // The step as the float values hold it: x + h rounds to a float, which
      // near 0.3 moves h = 1e-4 by up to 3e-4 of itself.
      auto fd = [&](const std::vector<std::pair<float*, double>>& moves, double step) {
        // Central difference with all slots of one parameter moved together, each by step times
        // its multiplier. The entries of moves are the slot's address and that multiplier.
        double f[2], x[2];
        for (int side = 0; side < 2; ++side) {
          restore();
          const float x0 = *moves[0].first;
          for (const auto& m : moves) *m.first += float((side == 0 ? 1 : -1) * step * m.second);
          // The shift that the float really took, turned back into a shift of the parameter by its
          // multiplier: a slot with multiplier 2 that moved by 0.002 means a parameter shift of
          // 0.001. The quotient uses this instead of the nominal step.
          x[side] = (double(*moves[0].first) - double(x0)) / moves[0].second;
          t.next_cycle();
          f[side] = t.F2_double(*r, icent);
          // Takes the step back by hand. For atom slots the next restore would do, but a TLS value
          // is not among the saved ones and would otherwise keep its shift.
          for (const auto& m : moves) *m.first -= float((side == 0 ? 1 : -1) * step * m.second);
        }
        restore();
        return (f[0] - f[1]) / (x[0] - x[1]);
      };
      // Derivatives are compared as changes of F2 per step, which puts angles, lengths and tensor
      // values on one scale. The tolerance is a share of the largest such change, or of F2 / 1000
      // if that is greater, so a derivative near zero needs no relative accuracy.
      double scale = 0;
      for (std::size_t k = 0; k < slots.size(); ++k) scale = std::max(scale, std::abs(d[k + 1]) * slots[k].step);
      for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto& s = slots[k];
        // TLS values live in the phase parameters, untouched by restore().
        const double num = fd({{&value(s.atom, s.slot), 1.0}}, s.step);
        EXPECT_NEAR(d[k + 1] * s.step, num * s.step, 2e-4 * std::max(scale, 1e-3 * f0))
            << "form " << form << " atom " << s.atom << " slot " << s.slot << " h " << r->h[0] << r->h[1] << r->h[2];
      }
      // Both slots move in the proportion 2 to 1, as their codes say.
      const double num = fd({{&value(5, 10), 2.0}, {&value(7, 10), 1.0}}, 1e-3);
      EXPECT_NEAR(d[static_cast<std::size_t>(shared)] * 1e-3, num * 1e-3, 2e-4 * std::max(scale, 1e-3 * f0)) << "shared";
    }
  }
}

TEST_F(RigidBody, DerivativesEqualCentralDifferences) { check_all_derivatives(*this); }

// The satellite H1 takes its bond from C1 of group 1 to N1, the first atom
// of group 2: the orientation of the bond, and with it H1's atoms, moves with
// both groups.
TEST_F(RigidBody, SatelliteBondToAnotherGroupDerivativesEqualCentralDifferences) {
  // 3.09 reads as atom 3 for the start of the bond and atom 9 for its end.
  tables::Atom_Tables(15).Value[16] = 3.09f;
  check_all_derivatives(*this);
}

TEST_F(RigidBody, CostKernelEqualsFullKernelWithoutTls) {
  // Without TLS tensors and anomalous terms both kernels agree; a phase is
  // expanded once per cycle whichever kernel comes first.
  for (int t = 0; t < 21; ++t) tables::Phase_Parameters.Value(1, 98 + t, 1) = 0;
  // With f'' at zero F(-h) is the conjugate of F(h), so there is no difference between Friedel
  // mates left for the two kernels to treat in their own ways.
  for (int j = 1; j <= tables::Scattering_Tables.Species_Count[1]; ++j) tables::Scattering_Tables(j, 1).Real2 = 0;
  const int cen = tables::Phase_Symmetry_Tables(1).Cen;
  for (std::size_t i = 0; i < R.refl.size(); i += 7) {
    const auto& r = R.refl[i];
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float a = 0, b = 0;
    // Both calls fall in the same cycle: for the first reflection the cost kernel expands the
    // phase and the full kernel uses the positions it finds.
    Calc_SF_Jbt4_Cost({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, 18, 0, cen, h, float(r.s2)}, a);
    Calc_SF_Jbt4({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, 18, 0, cen, h, float(r.s2)}, b);
    EXPECT_NEAR(a, b, 1e-5f * std::max(1.0f, b));
  }
  // Moving an atom between calls of one cycle changes nothing in the groups.
  const float x = tables::Atom_Tables(3).Value[1];
  // Slot 12 is the x of the ring's centre. Within the cycle the position in slot 1 must stay as it
  // was; after the next cycle number it follows by the same 0.1, since both are fractional, and
  // this time through the cost kernel.
  tables::Atom_Tables(3).Value[12] += 0.1f;
  float f = 0;
  const float h[3] = {1, 2, 3};
  Calc_SF_Jbt4({1, 1, 1, 2, 18, 0, cen, h, 0.05f}, f);
  EXPECT_EQ(tables::Atom_Tables(3).Value[1], x);
  next_cycle();
  Calc_SF_Jbt4_Cost({1, 1, 1, 2, 18, 0, cen, h, 0.05f}, f);
  EXPECT_NEAR(tables::Atom_Tables(3).Value[1], x + 0.1f, 1e-6);
}

// A rigid body keeps its molecule: a benzene ring's bonds and angles under
// any orientation and centre.
TEST_F(RigidBody, RingGeometryKeptUnderRotation) {
  const auto& cr = tables::Phase_Matrix_Tables[1].Cr_Orth;
  // Fractional coordinates to Cartesian ones, in which bonds and angles can be measured in an
  // oblique cell.
  auto cart = [&](int J) {
    const auto& P = tables::Atom_Tables(J).Value;
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] = cr[static_cast<std::size_t>(i)][0] * P[1] + cr[static_cast<std::size_t>(i)][1] * P[2] + cr[static_cast<std::size_t>(i)][2] * P[3];
    return v;
  };
  for (double ang : {0.0, 0.37, 1.9, -2.6, 3.1}) {
    // The three angles and the x of the centre change together. The members keep their own slots 9
    // to 11, so the shape must not change.
    tables::Atom_Tables(3).Value[7] = float(ang);
    tables::Atom_Tables(3).Value[8] = float(-0.5 * ang);
    tables::Atom_Tables(3).Value[15] = float(1.3 * ang);
    tables::Atom_Tables(3).Value[12] = float(0.1 * ang);
    next_cycle();
    ASSERT_FALSE(expand_stops());
    for (int k = 0; k < 6; ++k) {
      // Three neighbours around the ring, with the indices wrapping at six: k = 5 takes atoms 8, 3
      // and 4. The angle is the one at b.
      const auto a = cart(3 + k), b = cart(3 + (k + 1) % 6), c = cart(3 + (k + 2) % 6);
      double ab[3], cb[3];
      for (int i = 0; i < 3; ++i) {
        ab[i] = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
        cb[i] = c[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
      }
      const double lab = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
      const double lcb = std::sqrt(cb[0] * cb[0] + cb[1] * cb[1] + cb[2] * cb[2]);
      EXPECT_NEAR(lab, 1.39, 2e-5);
      EXPECT_NEAR(std::acos((ab[0] * cb[0] + ab[1] * cb[1] + ab[2] * cb[2]) / (lab * lcb)) * 180 / M_PI, 120.0, 2e-3);
    }
  }
}

TEST_F(RigidBody, StopsOfTheGroupModel) {
  // A p6 or p16 of 0 leaves the loaded value in place. In the last case 2.05 asks for option 2
  // with group 5 as main group, but atom 15 opens group 4, so its main group would come after it.
  struct Case {
    int atom;
    const char* label;
    float p6, p16;
    const char* box;
  } cases[] = {
      {5, "C3A", 0.0f, 0.0f, " Unreadable group label: C3A"},
      {5, "O3", 0.0f, 0.0f, "  Atoms in a group must have the same label"},
      {3, "C1", 7.0f, 0.0f, " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {15, "H1", 2.05f, 17.0f, "Put Main Group before its satellites"},  // on D1 of group 5
  };
  for (const auto& c : cases) {
    // Reloads the phase, as the case before has damaged it and may have stopped halfway through
    // the expansion.
    load_phase(R);
    boxes.clear();
    tables::Atom_Tables(c.atom).Label = c.label;
    if (c.p6 != 0) tables::Atom_Tables(c.atom).Value[6] = c.p6;
    if (c.p16 != 0) tables::Atom_Tables(c.atom).Value[16] = c.p16;
    EXPECT_TRUE(expand_stops()) << c.label;
    // Exactly one box: the run stops at the first error and reports no others.
    ASSERT_EQ(boxes.size(), 1u) << c.label;
    EXPECT_EQ(boxes[0], c.box);
  }
  // He has no mass: a centre-of-mass group stops.
  load_phase(R);
  boxes.clear();
  // Atom 13 is a member of group 3, whose centre is its centre of mass, so the mass of each of its
  // atoms is needed.
  tables::Atom_Tables(13).Typ = "He";
  EXPECT_TRUE(expand_stops());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], " Problem with IPG=1 option");
  // A satellite whose reference atom is outside its main group.
  load_phase(R);
  boxes.clear();
  // Slot 6 still names group 1 as the main group, while atom 9 belongs to group 2.
  tables::Atom_Tables(15).Value[16] = 9.0f;  // N1, in group 2
  EXPECT_TRUE(expand_stops());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], " Satellite group without ref. group");
  // A member with no group of its own phase open: phase 2 starting with C2.
  load_phase(R);
  boxes.clear();
  // Phase 1 has to be expanded first, so that phase 2 starts its count after five groups.
  ASSERT_FALSE(expand_stops());
  // Phase 2 is a single atom at table place 19, a copy of the ring's second atom. The 18 in the
  // call below is the number of atoms before it.
  tables::Phase_Tables(2) = tables::Phase_Tables(1);
  tables::Phase_Tables(2).Nat = 1;
  tables::Atom_Tables(19) = tables::Atom_Tables(4);
  try {
    Expand_Rigid_Body_Groups(1, 2, 1, 18);
    // Reached when the expansion returns normally, which is the failure here.
    ADD_FAILURE() << "no stop";
  } catch (const Exit_Called&) {
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "  Atoms in a group must have the same label");
  EXPECT_EQ(Rigid_Body_Tables.Groups_Before[2], 5);
}

TEST_F(RigidBody, FreeAtomUijBecomeBetasOnce) {
  // A cubic cell of edge a: U = u I gives beta_ii = 2 pi^2 u / a^2.
  auto& pm = tables::Phase_Matrix_Tables[1];
  // In numbers: 19.7392 * 0.012 / 25 = 0.009475, with 1 / a = 0.2 on the diagonal of Orth_Cr.
  const float a = 5.0f, u = 0.012f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      pm.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? a : 0;
      pm.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 1 / a : 0;
    }
  auto& P = tables::Atom_Tables(2).Value;
  // Equal diagonal terms and no mixed ones. Slot 7 at 1 marks the six values as Uij; the expansion
  // sets it back to 0 once they are betas.
  P[13] = P[14] = P[15] = u;
  P[16] = P[17] = P[18] = 0;
  P[7] = 1;
  P[6] = -1;
  P[8] = -1;
  tables::Job_Controls.Dum = 0;
  ASSERT_FALSE(expand_stops());
  for (int i = 13; i <= 15; ++i) EXPECT_NEAR(P[static_cast<std::size_t>(i)], 19.7392088f * u / (a * a), 1e-7);
  EXPECT_EQ(P[16], 0);
  EXPECT_EQ(P[7], 0);
  EXPECT_EQ(tables::Job_Controls.Dum, 1);
  EXPECT_NE(window.find("==> Converting Uij factors into Betaij factors"), std::string::npos);
  // A second expansion must list the values as betas and leave them alone. Converting again would
  // multiply them by 19.7392 / 25, about 0.79, in each cycle.
  window.clear();
  next_cycle();
  ASSERT_FALSE(expand_stops());
  EXPECT_EQ(window.find("Converting"), std::string::npos);
  EXPECT_NE(window.find(" Betaij: "), std::string::npos);
  for (int i = 13; i <= 15; ++i) EXPECT_NEAR(P[static_cast<std::size_t>(i)], 19.7392088f * u / (a * a), 1e-7);
  // Type 2 stops.
  P[7] = 2;
  next_cycle();
  EXPECT_TRUE(expand_stops());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Parameter xl(iat,15) is 1 (Uij)");
}

}  // namespace

namespace {

TEST_F(RigidBody, ThreePointGroupBecomesStandardAndKeepsItsAtoms) {
  // Group 2 (N1..N3) given by three points: A = N1, B = N3, C = N2 (the centre).
  const auto& e = R.expanded;
  // The members become KIND 0 and get their reference positions in slots 1 to 3, from which the
  // expansion has to work out their places in the body.
  for (int J = 9; J <= 11; ++J) {
    auto& a = tables::Atom_Tables(J);
    a.Mag = 0;
    for (int i = 0; i < 3; ++i) a.Value[static_cast<std::size_t>(1 + i)] = float(e[static_cast<std::size_t>(J - 1)].x[i]);
  }
  auto& P = tables::Atom_Tables(9).Value;
  // Option -3 announces the three points. Atom 9 itself is A, slots 9 to 11 carry B and slots 12
  // to 14 carry C, all fractional.
  P[6] = -3.0f;
  for (int i = 0; i < 3; ++i) {
    P[static_cast<std::size_t>(9 + i)] = float(e[10].x[i]);
    P[static_cast<std::size_t>(12 + i)] = float(e[9].x[i]);
  }
  ASSERT_FALSE(expand_stops());
  // The expansion rewrites the option to -1, so later cycles see an ordinary group and do not
  // derive the frame again.
  EXPECT_EQ(P[6], -1.0f);
  const auto& cr = tables::Phase_Matrix_Tables[1].Cr_Orth;
  double d[3];
  // The distance from N2 to N1 is formed in fractional coordinates and made Cartesian by Cr_Orth.
  // It must equal slot 9, the radius, while slot 10, the polar angle, is 0 because A lies on the
  // body's z axis.
  for (int i = 0; i < 3; ++i) d[i] = e[8].x[i] - e[9].x[i];
  double r2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double c = cr[static_cast<std::size_t>(i)][0] * d[0] + cr[static_cast<std::size_t>(i)][1] * d[1] + cr[static_cast<std::size_t>(i)][2] * d[2];
    r2 += c * c;
  }
  EXPECT_NEAR(P[9], std::sqrt(r2), 1e-5);  // r = |C A|, along z
  EXPECT_NEAR(P[10], 0.0f, 1e-3);
  // The first pass looks at the positions after the conversion, the second after a further cycle
  // in which they are built from the new slots. Any error in the derived angles would show as a
  // shift.
  for (int pass = 0; pass < 2; ++pass) {
    for (int J = 9; J <= 11; ++J)
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tables::Atom_Tables(J).Value[static_cast<std::size_t>(1 + i)], e[static_cast<std::size_t>(J - 1)].x[i], 3e-6)
            << "pass " << pass << " atom " << J;
    next_cycle();
    ASSERT_FALSE(expand_stops());  // now a standard group of KIND 0
  }
}

TEST_F(RigidBody, StandardGroupWithZeroAnglesAndCartesianOffsets) {
  auto& P = tables::Atom_Tables(9).Value;
  // With all three angles zero the rotation is the identity, so a member sits at the centre plus
  // its Cartesian offset of slots 9 to 11 carried to fractional axes by Orth_Cr.
  P[7] = P[8] = P[15] = 0;
  ASSERT_FALSE(expand_stops());
  const auto& oc = tables::Phase_Matrix_Tables[1].Orth_Cr;
  for (int J = 9; J <= 11; ++J) {
    const auto& Q = tables::Atom_Tables(J).Value;
    for (int i = 0; i < 3; ++i) {
      const float x = P[static_cast<std::size_t>(12 + i)] + oc[static_cast<std::size_t>(i)][0] * Q[9] +
                      oc[static_cast<std::size_t>(i)][1] * Q[10] + oc[static_cast<std::size_t>(i)][2] * Q[11];
      EXPECT_NEAR(Q[static_cast<std::size_t>(1 + i)], x, 1e-6);
    }
  }
}

// A molecule group from its Z-matrix: its bonds and angles in the crystal
// and its first atom on the centre, whatever its orientation.
TEST_F(RigidBody, MoleculeGroupPlacedFromItsZmatrix) {
  auto& ph = tables::Phase_Tables(1);
  // load_phase fills the phase's matrices but not its cell, which the helper cart below reads.
  cell::Set_Cell_Params({float(R.cell[0]), float(R.cell[1]), float(R.cell[2])},
                        {float(R.cell[3]), float(R.cell[4]), float(R.cell[5])}, tables::Phase_Cell[1]);
  // Atoms 19..23: M1..M5 after the phase's atoms.
  const double z[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {1.4, 110, 0}, {1.3, 120, 60}, {1.2, 100, -150}};
  // References count from 1 within the molecule, and 0 means none. Row 4 reads: M4 is 1.3 from M3,
  // with an angle of 120 degrees at M3 towards M2 and a torsion of 60 degrees about that bond
  // towards M1.
  const int conn[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
  for (int i = 0; i < 5; ++i) {
    auto& a = tables::Atom_Tables(19 + i);
    a = tables::Atom_Entry{};
    a.Label = "M" + std::to_string(i + 1);
    a.Typ = "C";
    a.Mag = 3;
    a.Value[5] = 1;
    // Distance, angle and torsion go to slots 9 to 11, the angles in radians. Slots 6 to 8 take
    // the references, except in the first atom, where they hold the group option and two of the
    // angles.
    a.Value[9] = float(z[i][0]);
    a.Value[10] = float(z[i][1] * M_PI / 180);
    a.Value[11] = float(z[i][2] * M_PI / 180);
    if (i > 0)
      for (int k = 0; k < 3; ++k) a.Value[static_cast<std::size_t>(6 + k)] = float(conn[i][k]);
    tables::Scattering_Tables.Atom_Species(19 + i, 1) = 1;
  }
  auto& F = tables::Atom_Tables(19).Value;
  // Option 4 makes the atoms from here on a molecule. Slots 7, 8 and 15 are its orientation and
  // slots 12 to 14 its origin.
  F[6] = 4;
  F[7] = 0.8f;
  F[8] = -1.3f;
  F[15] = 2.1f;
  F[12] = 0.4f;
  F[13] = 0.3f;
  F[14] = 0.6f;
  ph.Nat = 23;
  float f2 = 0;
  const float h[3] = {1, 1, 1};
  // The listing checked below belongs to the first cycle, so this must hold before the kernel is
  // called.
  ASSERT_EQ(tables::Job_Controls.Current_Cycle, 1);
  // Sends the listing to memory, from which it is read back before the unit is closed.
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  Calc_SF_Jbt4({1, 1, 1, 2, 23, 0, 2, h, 0.05f}, f2);
  // The first cycle lists the molecule as a Z-matrix, then in Cartesian and
  // in fractional coordinates.
  const std::string listing = runtime::Memory_Unit_Output(Listing_Unit);
  const auto lz = listing.find("Type of Molecular description: Z-MATRIX");
  const auto lc = listing.find("Type of Molecular description: CARTESIAN COORDINATES");
  const auto lf = listing.find("Type of Molecular description: FRACTIONAL COORDINATES");
  EXPECT_TRUE(lz != std::string::npos && lc != std::string::npos && lf != std::string::npos && lz < lc && lc < lf);
  EXPECT_NE(listing.find(" =>  MOLECULE of name :  RGB_M"), std::string::npos);
  runtime::Close_Unit(Listing_Unit);
  EXPECT_EQ(Rigid_Body_Tables.Phase_N_Molecules[1], 1);
  EXPECT_EQ(Rigid_Body_Tables.Mol_N_Atoms[1], 5);
  // The name is RGB_ followed by the letters of the atom labels, without their numbers.
  EXPECT_EQ(Phase_Molecules[1].Name.trimmed(), "RGB_M");
  const auto& cell = tables::Phase_Cell[1];
  auto cart = [&](int J) {
    const auto& P = tables::Atom_Tables(J).Value;
    std::array<double, 3> v{};
    for (int i = 1; i <= 3; ++i)
      v[static_cast<std::size_t>(i - 1)] = cell.Cr_Orth_cel(i, 1) * P[1] + cell.Cr_Orth_cel(i, 2) * P[2] + cell.Cr_Orth_cel(i, 3) * P[3];
    return v;
  };
  auto dist = [&](int a, int b) {
    const auto p = cart(a), q = cart(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
  };
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tables::Atom_Tables(19).Value[static_cast<std::size_t>(1 + i)], F[static_cast<std::size_t>(12 + i)], 1e-6);
  // Molecule atom n is table atom 18 + n, hence 19 + conn - 1.
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(dist(19 + i, 19 + conn[i][0] - 1), z[i][0], 2e-5) << i;
  // The angle at the bonded atom comes from the three distances by the law of cosines, so it does
  // not depend on the orientation.
  for (int i = 2; i < 5; ++i) {
    const double a = dist(19 + i, 19 + conn[i][0] - 1), b = dist(19 + conn[i][0] - 1, 19 + conn[i][1] - 1),
                 c = dist(19 + i, 19 + conn[i][1] - 1);
    EXPECT_NEAR(std::acos((a * a + b * b - c * c) / (2 * a * b)) * 180 / M_PI, z[i][1], 2e-3) << i;
  }
  // Its atoms enter the structure factor like free atoms at those places.
  std::vector<double> d(400, 0.0);
  double F2 = 0, A = 0, B = 0;
  const double hd[3] = {1, 1, 1};
  Calc_SF_Jbt4_Double({1, 1, 1, 2, 23, 0, 2, hd, 0.05}, F2, A, B, d);
  for (int J = 19; J <= 23; ++J) {
    auto& a = tables::Atom_Tables(J);
    a.Label = "MX";  // no group any more, no betas
    for (int s = 6; s <= 18; ++s) a.Value[static_cast<std::size_t>(s)] = 0;
  }
  // Another cycle makes the kernel go through the relabelled atoms again. They stand at the
  // positions that the molecule's expansion left in slots 1 to 3, and F2 must come out the same.
  next_cycle();
  double F2b = 0;
  Calc_SF_Jbt4_Double({1, 1, 1, 2, 23, 0, 2, hd, 0.05}, F2b, A, B, d);
  EXPECT_NEAR(F2, F2b, 1e-9 * std::max(1.0, F2));
}

// Molecule groups: the origin, the three angles of the first atom and the
// internal coordinates of every atom (through the atoms placed after it,
// also past an atom whose zero reference makes its values Cartesian)
// against central differences, centric and acentric, Friedel average and
// single-crystal form, with a Cu f'' in the phase.
TEST_F(RigidBody, MoleculeGroupDerivativesEqualCentralDifferences) {
  auto& ph = tables::Phase_Tables(1);
  cell::Set_Cell_Params({float(R.cell[0]), float(R.cell[1]), float(R.cell[2])},
                        {float(R.cell[3]), float(R.cell[4]), float(R.cell[5])}, tables::Phase_Cell[1]);
  const double z[7][3] = {{0, 0, 0},       {1.5, 0, 0},      {1.4, 110, 0},  {1.3, 120, 60},
                          {1.2, 100, -150}, {0.8, 1.1, -0.6}, {1.1, 115, 170}};
  // M6 has references 5, 4 and 0. Being past the third atom with a zero among them, it is read as
  // Cartesian. M7 refers to it, so derivatives of earlier atoms have to pass through M6.
  const int conn[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}, {4, 3, 1}, {5, 4, 0}, {6, 5, 4}};
  for (int i = 0; i < 7; ++i) {
    auto& a = tables::Atom_Tables(19 + i);
    a = tables::Atom_Entry{};
    a.Label = "M" + std::to_string(i + 1);
    a.Typ = "C";
    a.Mag = 3;
    a.Value[4] = 0.5f;
    a.Value[5] = 1;
    // The conversion from degrees runs over all rows, also the Cartesian one of M6: its slots 10
    // and 11 hold about 0.0192 and -0.0105. The steps of 2e-5 for atom 24 below are small against
    // these.
    a.Value[9] = float(z[i][0]);
    a.Value[10] = float(z[i][1] * M_PI / 180);
    a.Value[11] = float(z[i][2] * M_PI / 180);
    if (i > 0)
      for (int k = 0; k < 3; ++k) a.Value[static_cast<std::size_t>(6 + k)] = float(conn[i][k]);
    tables::Scattering_Tables.Atom_Species(19 + i, 1) = 1;
  }
  auto& F = tables::Atom_Tables(19).Value;
  F[6] = 4;
  F[7] = 0.8f;
  F[8] = -1.3f;
  F[15] = 2.1f;
  F[12] = 0.4f;
  F[13] = 0.3f;
  F[14] = 0.6f;
  ph.Nat = 25;
  // The run keeps the phase's matrices as copies of its cell's.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      tables::Phase_Matrix_Tables[1].Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          tables::Phase_Cell[1].Cr_Orth_cel(i + 1, j + 1);
      tables::Phase_Matrix_Tables[1].Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          tables::Phase_Cell[1].Orth_Cr_cel(i + 1, j + 1);
    }
  struct Slot {
    int atom, slot;
    double step;
  };
  // The orientation and origin of the first atom, then internal coordinates of the later ones, and
  // last slot 4 of atom 22, which is not a coordinate.
  const std::vector<Slot> slots = {{19, 7, 1e-3},  {19, 8, 1e-3},  {19, 15, 1e-3}, {19, 12, 1e-4}, {19, 13, 1e-4},
                                   {19, 14, 1e-4}, {20, 9, 1e-3},  {21, 9, 1e-3},  {21, 10, 1e-3}, {22, 9, 1e-3},
                                   {22, 10, 1e-3}, {22, 11, 1e-3}, {23, 10, 1e-3}, {23, 11, 1e-3}, {24, 9, 1e-3},
                                   {24, 10, 2e-5}, {24, 11, 2e-5}, {25, 10, 1e-3}, {25, 11, 1e-3}, {22, 4, 1e-2}};
  for (std::size_t k = 0; k < slots.size(); ++k) {
    tables::Atom_Tables(slots[k].atom).Number[static_cast<std::size_t>(slots[k].slot)] = int(k) + 1;
    // Entries 1, 4, 7 and so on get the multiplier -1, so the sign of the code must reach the
    // derivative. The difference quotient below is turned round for the same entries.
    tables::Atom_Tables(slots[k].atom).Code[static_cast<std::size_t>(slots[k].slot)] = k % 3 == 1 ? -1.0f : 1.0f;
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = int(slots.size());
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  for (int form = 0; form < 3; ++form) {
    pp.Irf = form == 1 ? 4 : 0;
    const int icent = form == 0 ? 2 : 1;
    for (const auto* r : {&R.refl[3], &R.refl[31], &R.refl[64]}) {
      // The last step of the loop below leaves positions from a shifted slot, so a new cycle is
      // needed to place the molecule from the restored values.
      next_cycle();
      std::vector<double> d(400, 0.0);
      const double f0 = F2_double(*r, icent, &d);
      double scale = 0;
      for (std::size_t k = 0; k < slots.size(); ++k) scale = std::max(scale, std::abs(d[k + 1]) * slots[k].step);
      // Were all derivatives zero, the comparisons would say little; this makes sure that at least
      // one parameter acts.
      ASSERT_GT(scale, 0);
      // The single-precision kernel's DERIV agrees with the double one.
      {
        // Cleared first, so that nothing left from another reflection can enter the comparison.
        // The kernel then runs in the same cycle and uses the positions already expanded.
        auto& D = dimensions::Refinement_Arrays.DERIV;
        for (int k = 1; k <= 399; ++k) D(k) = 0;
        float f2 = 0;
        const float hf[3] = {float(r->h[0]), float(r->h[1]), float(r->h[2])};
        Calc_SF_Jbt4({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, 25, 0, icent, hf, float(r->s2)}, f2);
        for (std::size_t k = 0; k < slots.size(); ++k)
          EXPECT_NEAR(double(D(int(k) + 1)) * slots[k].step, d[k + 1] * slots[k].step, 2e-3 * std::max(scale, 1e-3 * f0))
              << "single precision, slot " << k;
      }
      for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto& s = slots[k];
        float& v = tables::Atom_Tables(s.atom).Value[static_cast<std::size_t>(s.slot)];
        const float v0 = v;
        double f[2];
        for (int side = 0; side < 2; ++side) {
          v = float(v0 + (side == 0 ? 1 : -1) * s.step);
          next_cycle();
          f[side] = F2_double(*r, icent);
        }
        // Putting back the stepped slot is enough, because the positions of the molecule's atoms
        // are worked out afresh in the next cycle.
        v = v0;
        const double num = (f[0] - f[1]) / (2 * s.step) * (k % 3 == 1 ? -1 : 1);
        EXPECT_NEAR(d[k + 1] * s.step, num * s.step, 2e-4 * std::max(scale, 1e-3 * f0))
            << "form " << form << " atom " << s.atom << " slot " << s.slot;
      }
    }
  }
  // A parameter no molecule atom depends on gets nothing.
  tables::Atom_Tables(19).Number[9] = 40;
  next_cycle();
  std::vector<double> d(400, 0.0);
  F2_double(R.refl[3], 1, &d);
  EXPECT_EQ(d[40], 0.0);
}

// The orientation records: written at the first structure factor of the
// program's life into the phase's .ort file, then never again: free atoms
// with their betas, TLS atoms with 2 pi^2 U* (mmtbx's U carried to crystal
// axes), other group atoms not at all.
TEST_F(RigidBody, OrientationRecordsOnceInTheProgramsLife) {
  // The process number keeps runs that go on at the same time in one directory from sharing a
  // file.
  const std::string code = ::testing::TempDir() + "qv_ort_" + std::to_string(::getpid());
  tables::Run_File_Names.File_Code() = code;
  EXPECT_EQ(Orientation_File_Name(3), code + "3.ort");
  EXPECT_EQ(Orientation_File_Name(12), code + "12.ort");
  // The flag outlives Reset_Rigid_Body_Tables, as the end of this test shows, and an earlier test
  // in this process may have set it. It is therefore cleared by hand.
  Rigid_Body_Tables.Orientation_Written = false;
  {
    // An older file of the same name is replaced.
    std::ofstream old(code + "1.ort");
    // Thirty lines against the ten expected: if the file were overwritten without being cut, or
    // appended to, the count below would show it.
    for (int i = 0; i < 30; ++i) old << "an older record\n";
  }
  float f2 = 0;
  const float h[3] = {1, 2, 3};
  Calc_SF_Jbt4({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, 18, 0, 2, h, 0.05f}, f2);
  EXPECT_TRUE(Rigid_Body_Tables.Orientation_Written);
  // The phase number is added to the base unit; the file must be closed after the write so that it
  // can be read here.
  EXPECT_FALSE(runtime::Unit_Is_Open(Orientation_Unit + 1));
  std::vector<std::string> lines;
  {
    std::ifstream in(code + "1.ort");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Cu, OW (free), S1, S2, S3 (TLS group); two lines each.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "ATOM      Cu 1 0.13700 0.22100 0.31400");
  EXPECT_EQ(lines[1], "BETA      Cu 1  0.00410 0.00280 0.00190 0.00030 0.00060-0.00020");
  EXPECT_EQ(lines[2], "ATOM      O  2 0.40200 0.11800 0.56700");
  EXPECT_EQ(lines[3], "BETA      O  2  0.00000 0.00000 0.00000 0.00000 0.00000 0.00000");
  const auto& Mo = tables::Phase_Matrix_Tables[1].Orth_Cr;
  for (int J = 12; J <= 14; ++J) {
    const std::string& a = lines[static_cast<std::size_t>(4 + 2 * (J - 12))];
    const std::string& b = lines[static_cast<std::size_t>(5 + 2 * (J - 12))];
    EXPECT_EQ(a.substr(0, 14), "ATOM      S " + std::to_string(J));
    const auto& P = tables::Atom_Tables(J).Value;
    EXPECT_EQ(a.substr(14), runtime::Format_Text("(3F8.5)", {P[1], P[2], P[3]}));
    const auto& u = R.expanded[static_cast<std::size_t>(J - 1)].u;
    // The full symmetric matrix from the order 11, 22, 33, 12, 13, 23. The loops below form M U
    // M^T with M = Orth_Cr and multiply it by 2 pi^2.
    const double U[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
    double Us[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double t = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) t += Mo[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * U[k][l] * Mo[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
        Us[i][j] = 19.739208802178716 * t;
      }
    const double want[6] = {Us[0][0], Us[1][1], Us[2][2], Us[0][1], Us[0][2], Us[1][2]};
    EXPECT_EQ(b.substr(0, 15), "BETA      S " + std::to_string(J) + " ");
    // Fields are cut by columns, eight wide from column 15, because a negative number can touch
    // the one before it, as in 0.00060-0.00020. The tolerance covers rounding to five decimals, up
    // to 5e-6.
    for (int q = 0; q < 6; ++q)
      EXPECT_NEAR(std::stod(b.substr(static_cast<std::size_t>(15 + 8 * q), 8)), want[q], 6e-6) << b;
  }
  // The next call, and a new job in the same process, write nothing.
  std::remove((code + "1.ort").c_str());
  // Stands for a new job: the reset must not bring the file back, which was removed just before.
  Reset_Rigid_Body_Tables();
  next_cycle();
  Calc_SF_Jbt4({1, 1, 1, tables::Phase_Symmetry_Tables(1).Nsym, 18, 0, 2, h, 0.05f}, f2);
  EXPECT_FALSE(runtime::File_Exists(code + "1.ort"));
  // The file code is shared by the whole process, so it is emptied for the tests that follow.
  tables::Run_File_Names.File_Code() = "";
}

// The reduced expansion of the searches places standard groups as the full
// one does, satellites with chi 0, leaves TLS-group atoms where they are,
// and shares the per-cycle flags with the full kernel.
TEST_F(RigidBody, ReducedExpansionOfTheSearches) {
  // Positions before any expansion, the ones that the atoms of the TLS group must still have
  // afterwards.
  std::vector<std::array<float, 3>> stored;
  for (int J = 1; J <= 18; ++J) stored.push_back({tables::Atom_Tables(J).Value[1], tables::Atom_Tables(J).Value[2], tables::Atom_Tables(J).Value[3]});
  Expand_Atom_Groups(1, 18, 0);
  std::vector<std::array<float, 3>> reduced;
  for (int J = 1; J <= 18; ++J) reduced.push_back({tables::Atom_Tables(J).Value[1], tables::Atom_Tables(J).Value[2], tables::Atom_Tables(J).Value[3]});
  EXPECT_EQ(Rigid_Body_Tables.Groups_After[1], 5);
  // The full expansion with the satellites' chi set to 0.
  tables::Atom_Tables(15).Value[15] = 0;
  // Atoms 15 and 17 open the two satellites, and slot 15 is chi. The reduced positions were copied
  // above because the full expansion writes over the same slots.
  tables::Atom_Tables(17).Value[15] = 0;
  ASSERT_FALSE(expand_stops());
  for (int J = 1; J <= 18; ++J) {
    const auto& P = tables::Atom_Tables(J).Value;
    const bool tls = J >= 12 && J <= 14;
    const auto& want = tls ? stored[static_cast<std::size_t>(J - 1)] : std::array<float, 3>{P[1], P[2], P[3]};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(reduced[static_cast<std::size_t>(J - 1)][static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 2e-6)
          << R.atoms[static_cast<std::size_t>(J - 1)].label;
  }
  // A group option 2.3 names group 30, which does not exist.
  load_phase(R);
  // The hundredths name the main group: 2.3 is option 2 with 30 hundredths, thus group 30, while
  // group 3 would be written 2.03.
  tables::Atom_Tables(15).Value[6] = 2.3f;
  try {
    Expand_Atom_Groups(1, 18, 0);
    ADD_FAILURE() << "no stop";
  } catch (const Exit_Called&) {
  }
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), " Satellite group without ref. group");
}

}  // namespace

// The TLS atoms' sums in blocks of eight (no derivatives) equal the sums atom
// by atom of a derivative run, centric and acentric, before and after the
// tensors change in a new cycle.
TEST_F(RigidBody, TlsBlocksEqualAtomByAtomSums) {
  auto& ra = dimensions::Refinement_Arrays;
  if (!ra.DERIV.allocated()) ra.DERIV.allocate({400});
  const int ns = tables::Phase_Symmetry_Tables(1).Nsym, nat = tables::Phase_Tables(1).Nat;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Scales T and L and leaves S as it is. Without the new cycle number after it the kernels
      // would go on with the old tensors.
      for (int t = 0; t < 12; ++t) tables::Phase_Parameters.Value(1, 98 + t, 1) *= 1.7f;
      next_cycle();
    }
    double worst = 0;
    for (int icent : {tables::Phase_Symmetry_Tables(1).Cen, 1}) {
      for (std::size_t i = 0; i < R.refl.size(); ++i) {
        const auto& r = R.refl[i];
        const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
        float blocks = 0, atoms = 0;
        // The count of refined parameters selects the path: 0 takes the blocks, 1 the sums atom by
        // atom. No slot carries a parameter number, so F2 is all that is compared. It goes back to
        // 0 before the double kernel is called.
        tables::Job_Controls.Number_Of_Refined_Parameters = 0;
        Calc_SF_Jbt4({1, int(i) + 1, 1, ns, nat, 0, icent, h, float(r.s2)}, blocks);
        tables::Job_Controls.Number_Of_Refined_Parameters = 1;
        Calc_SF_Jbt4({1, int(i) + 1, 1, ns, nat, 0, icent, h, float(r.s2)}, atoms);
        tables::Job_Controls.Number_Of_Refined_Parameters = 0;
        // Relative to F2 but with a floor of 1, so that nearly extinct reflections do not decide
        // the result.
        worst = std::max(worst, std::fabs(double(blocks) - atoms) / std::max(1.0, double(atoms)));
        // The blocks follow the new tensors: F2 away from the double sums
        // would show a stale cache.
        EXPECT_NEAR(blocks, F2_double(r, icent), 2e-5 * std::max(1.0, F2_double(r, icent)));
      }
    }
    EXPECT_LT(worst, 1e-5) << "pass " << pass;
  }
}
