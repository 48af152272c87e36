// The Jbt -6 kernel on the monoclinic mode structure with a magnetic group
// built here (the four operators of P 1 21/c 1, time inversion on the last
// two): the nuclear part against cctbx on the shifted positions, the
// magnetic part against a second summation in Cartesian axes on the
// mode-built moments, the domain forms, the cost variant and the
// derivatives against central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/tests/sf_fixture.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using sf_test::Ref_Reflection;
using sf_test::Ref_Structure;
using C = std::complex<double>;

namespace {

// The file is parsed once per process and the reference stays valid for the whole run. Entry 0
// holds the positions load() gives to the kernel, entry 1 the shifted ones that the kernel must
// reach by itself.
const std::vector<Ref_Structure>& structures() {
  static const auto s = sf_test::load_structures(std::string(QV_TEST_DATA_DIR) + "/mode_reference.txt");
  return s;
}

// load() refills this group in place and passes its address on, so static lifetime keeps that
// address valid after load() returns. magnetic_reference() reads the same operators, which ties
// the expected values to the group of the last load.
magnetic::Magnetic_Space_Group_Type group;

// Fe1 and Ga1 magnetic; structural modes as in the reference file; one
// magnetic mode on Fe1 (amplitude 4 = magnetic 1).
void load() {
  const auto& ref = structures()[0];
  sf_test::allocate_arrays(int(ref.refl.size()));
  sf_test::load_phase(ref);
  auto& ra = dimensions::Refinement_Arrays;
  ra.IHKL.allocate({int(ref.refl.size()), 1});
  ra.Mhv.allocate({3, int(ref.refl.size())});
  // With 2 a reflection has both a nuclear and a magnetic part. The first test later sets 0 for
  // nuclear only and 1 for magnetic only on a single reflection.
  for (int i = 1; i <= int(ref.refl.size()); ++i) ra.IHKL(i, 1) = 2;
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = -6;
  const float cell[6] = {6.5f, 7.8f, 9.1f, 90.0f, 103.2f, 90.0f};
  // The kernel reads the cell the cycle keeps; the phase parameters 6 to 11
  // hold the reciprocal metric in a run, here something else again.
  for (int i = 0; i < 6; ++i) {
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = cell[i];
    tables::Phase_Parameters.Value(1, 6 + i, 1) = 0.0f;
  }
  // The group: every operator of the space group, time inversion on 3 and 4.
  group = {};
  group.Multiplicity = ph.Space_Group.Multiplicity;
  group.Operators = ph.Space_Group.Ops;
  for (int s = 0; s < group.Multiplicity; ++s) {
    magnetic::Magnetic_Operator_Type m;
    const auto& R = group.Operators[std::size_t(s)].Rotation;
    int det = 0;
    det = R(1, 1) * (R(2, 2) * R(3, 3) - R(2, 3) * R(3, 2)) - R(1, 2) * (R(2, 1) * R(3, 3) - R(2, 3) * R(3, 1)) +
          R(1, 3) * (R(2, 1) * R(3, 2) - R(2, 2) * R(3, 1));
    // A moment is an axial vector, so its matrix is theta det(R) R. For the inversion R = -1 and
    // det = -1, which gives +1 and leaves the moment unchanged while theta is 1. The index s
    // counts from 0 here: 0 and 1 keep theta = 1, 2 and 3 get -1.
    const int theta = s < 2 ? 1 : -1;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m.Rotation(i, j) = theta * det * R(i, j);
    m.Phase = float(theta);
    group.Magnetic_Operators.push_back(m);
  }
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, &group));
  // Modes: the reference file's structural vectors and amplitudes.
  tables::Reset_Mode_Tables();
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/mode_reference.txt");
  std::string word;
  int nv = 0;
  in >> word >> nv;
  tables::Mode_Tables.Allocate_Vectors(nv, 1);
  tables::Mode_Tables.Allocate_Magnetic_Vectors(1, 1);
  auto& m = tables::Mode_Tables(1);
  m.N_vector_modes = nv;
  for (int i = 1; i <= nv; ++i) {
    auto& v = tables::Mode_Tables.Polarisation_Vectors(i, 1);
    // The irrep label is read to keep the stream in step with the columns and is then dropped.
    std::string atm, irrep;
    in >> v.Nm >> atm >> irrep >> v.Coeff >> v.V[0] >> v.V[1] >> v.V[2];
    v.Atm = atm;
  }
  int na = 0;
  in >> word >> na;
  // Amplitude j sits in phase parameter 97 + j, and the magnetic amplitudes follow the structural
  // ones. With na = 3 the structural ones fill 98 to 100 and the magnetic one is 101, a number the
  // derivative test writes out.
  for (int j = 1; j <= na; ++j) in >> tables::Phase_Parameters.Value(1, 97 + j, 1);
  m.Mode_Count = na;
  m.N_magnetic_vector_modes = 1;
  m.N_Magnetic_Amplitudes = 1;
  ph.Furth = na + 1;
  // The components are in lattice units, so with the amplitude 1.5 the mode adds 1.5 * 0.1 * 6.5 =
  // 0.975 along a and 1.5 * 0.05 * 9.1 = 0.6825 along c to the moment of Fe1.
  tables::Mode_Tables.Magnetic_Polarisation_Vectors(1, 1) = {1, "Fe1", "mGM1", 1.0f, {0.1f, 0.0f, 0.05f}};
  tables::Phase_Parameters.Value(1, 97 + na + 1, 1) = 1.5f;
  // Slot number 0 means not refined. The derivative tests set their own slots after this load.
  for (int j = 1; j <= na + 1; ++j) tables::Phase_Parameters.Number(1, 97 + j, 1) = 0;
  // Magnetic atoms and their <j0>.
  auto& st = tables::Scattering_Tables;
  st(20, 1) = tables::Scattering_Entry{};
  // These are A, a, B, b, C, c, D of A exp(-a s2) + B exp(-b s2) + C exp(-c s2) + D, stored from
  // Coeff[1] on. magnetic_reference() repeats the numbers by hand, so both places must change
  // together.
  const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int i = 0; i < 7; ++i) st(20, 1).Coeff[std::size_t(i + 1)] = j0[i];
  for (int k : {1, 4}) {
    tables::Atom_Tables(k).N_t = 1;
    st.Atom_Mag_Species(k, 1) = 20;
  }
  tables::Atom_Tables(1).Value[6] = 1.0f, tables::Atom_Tables(1).Value[7] = 0.5f, tables::Atom_Tables(1).Value[8] = -0.3f;
  tables::Atom_Tables(4).Value[6] = -0.4f, tables::Atom_Tables(4).Value[7] = 2.0f, tables::Atom_Tables(4).Value[8] = 0.7f;
  // Many loads run within one cycle, in which the kernel would otherwise keep the positions built
  // from earlier amplitudes. A test may still change values after load(), because the rebuild
  // waits for the next kernel call.
  modes::Clear_Phase_Modes_Ready(1);
  modes::Clear_Mode_Moments_Prepared(1);
}

// The second method: Cartesian moments of every image, the perpendicular part.
double magnetic_reference(const Ref_Reflection& r, const std::array<double, 9>* Pm = nullptr,
                          const std::array<double, 3>* t = nullptr) {
  const auto& s = structures()[1];  // shifted positions
  const double a = 6.5, b = 7.8, c = 9.1, be = 103.2 * 0.017453292519943295;
  // Columns a, b, c in Cartesian axes (alpha = gamma = 90).
  const double Ac[3][3] = {{a, 0, c * std::cos(be)}, {0, b, 0}, {0, 0, c * std::sin(be)}};
  const double abc[3] = {a, b, c};
  const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
  // h* in Cartesian axes: inverse-transpose of Ac times h.
  const double det = Ac[0][0] * Ac[1][1] * Ac[2][2];
  const double Binv[3][3] = {{Ac[1][1] * Ac[2][2] / det, 0, 0},
                             {0, Ac[0][0] * Ac[2][2] / det, 0},
                             {-Ac[0][2] * Ac[1][1] / det, 0, Ac[0][0] * Ac[1][1] / det}};
  double hc[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) hc[i] += Binv[i][j] * h[j];
  // Only the direction of hc enters the result, through hc / hn, so h must not be 0 0 0.
  const double hn = std::sqrt(hc[0] * hc[0] + hc[1] * hc[1] + hc[2] * hc[2]);
  C F[3] = {0, 0, 0};
  for (int k : {1, 4}) {
    const auto& at = tables::Atom_Tables(k);
    double m[3] = {at.Value[6], at.Value[7], at.Value[8]};
    if (at.Value[12] > 1.0f) {  // Rm, Rphi, Rtheta in the frame of Ac (x along a)
      // Angles are in degrees. For Rm = 2, Rphi = 30, Rtheta = 60, the values of the
      // SphericalMoments test, cart is (1.5, 0.866, 1.0).
      const double d = 0.017453292, rm = at.Value[6], f = at.Value[7] * d, th = at.Value[8] * d;
      const double cart[3] = {rm * std::sin(th) * std::cos(f), rm * std::sin(th) * std::sin(f), rm * std::cos(th)};
      // lattice components: Ac^-1 cart (Ac upper triangular here)
      const double l3 = cart[2] / Ac[2][2], l2 = cart[1] / Ac[1][1], l1 = (cart[0] - Ac[0][2] * l3) / Ac[0][0];
      // The tables hold moments as components along axes of unit length, hence the factor of the
      // axis length here and the division by abc before the operators act.
      m[0] = l1 * abc[0], m[1] = l2 * abc[1], m[2] = l3 * abc[2];
    }
    if (k == 1) {
      const double v[3] = {0.1, 0.0, 0.05};
      for (int q = 0; q < 3; ++q) m[q] += 1.5 * v[q] * abc[q];
    }
    double x[3] = {s.atoms[std::size_t(k - 1)].x, s.atoms[std::size_t(k - 1)].y, s.atoms[std::size_t(k - 1)].z};
    if (Pm != nullptr) {
      double y[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        // Pm is stored by columns, so row i, column j is element 3 * j + i. With the matrix and
        // shift of the domain test, x = 0.237, y = 0.221 becomes -0.237, 0.721. The sum goes to y
        // because every row still needs the old x.
        for (int j = 0; j < 3; ++j) y[i] += (*Pm)[std::size_t(3 * j + i)] * x[j];
        y[i] += (*t)[std::size_t(i)];
      }
      for (int i = 0; i < 3; ++i) x[i] = y[i];
    }
    const double s2 = r.s2;
    double j0 = 0.3972 * std::exp(-13.2442 * s2) + 0.6295 * std::exp(-4.9034 * s2) - 0.0314 * std::exp(-0.3496 * s2) + 0.0044;
    const double p = at.Value[5] * 0.269542 * std::exp(-double(at.Value[4]) * s2) * j0;
    for (int o = 0; o < group.Multiplicity; ++o) {
      const auto& op = group.Operators[std::size_t(o)];
      const auto& M = group.Magnetic_Operators[std::size_t(o)].Rotation;
      // The phase in turns is (h R) x + h t: h multiplies the rotation from the left, and the
      // translation enters with the unrotated h.
      double arg = 0;
      for (int cc = 0; cc < 3; ++cc) {
        double hp = 0;
        for (int rr = 0; rr < 3; ++rr) hp += h[rr] * op.Rotation(rr + 1, cc + 1);
        arg += hp * x[cc] + h[cc] * op.Translation[std::size_t(cc)];
      }
      const C e = std::exp(C(0, 6.283185307179586 * arg));
      double lat[3], img[3] = {0, 0, 0};
      for (int q = 0; q < 3; ++q) lat[q] = m[q] / abc[q];
      // The domain matrix turns the moment before the magnetic operator does, and the shift t acts
      // on positions alone. No determinant is applied, which fits the proper rotation used in the
      // domain test.
      double lp[3] = {lat[0], lat[1], lat[2]};
      if (Pm != nullptr) {  // M P acting on the moment
        for (int i = 0; i < 3; ++i) {
          lp[i] = 0;
          for (int j = 0; j < 3; ++j) lp[i] += (*Pm)[std::size_t(3 * j + i)] * lat[j];
        }
      }
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) img[i] += M(i + 1, j + 1) * lp[j];
      for (int i = 0; i < 3; ++i) {
        double cart = 0;
        for (int j = 0; j < 3; ++j) cart += Ac[i][j] * img[j];
        F[i] += p * e * cart;
      }
    }
  }
  // Neutrons see only the moment perpendicular to h, so a moment parallel to h has to cancel to 0.
  // The projection is summed as a complex number first and squared once, which keeps the
  // interference between atoms.
  C along = 0;
  for (int i = 0; i < 3; ++i) along += F[i] * hc[i] / hn;
  return std::norm(F[0]) + std::norm(F[1]) + std::norm(F[2]) - std::norm(along);
}

// The index counts from 1 and selects the row of IHKL and the column of Mhv, so it must belong to
// r. With refined slots the kernel adds to DERIV, which callers therefore clear beforehand.
void run(const Ref_Reflection& r, int index, float& nuc, float& mag, const modes::Mode_Domain& d = {}, bool cost = false) {
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  if (cost)
    modes::Calc_SF_Jbt6_Magnetic_Cost({1, index, 1, 5, 0, 1, h, float(r.s2)}, nuc, mag, d);
  else
    modes::Calc_SF_Jbt6_Magnetic({1, index, 1, 5, 0, 1, h, float(r.s2)}, nuc, mag, d);
}

TEST(MagneticModeKernel, NuclearAgainstCctbxMagneticAgainstCartesianSums) {
  load();
  const auto& s = structures()[1];
  // Deviations are measured against the strongest reflection of each kind, since weak ones lose
  // their relative accuracy to cancellation in single precision.
  double top = 0, topm = 0;
  for (const auto& r : s.refl) {
    top = std::max(top, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)));
    topm = std::max(topm, magnetic_reference(r));
  }
  ASSERT_GT(topm, 0.0);
  for (std::size_t i = 0; i < s.refl.size(); ++i) {
    const auto& r = s.refl[i];
    float nuc = 0, mag = 0, nuc_c = 0, mag_c = 0;
    run(r, int(i) + 1, nuc, mag);
    EXPECT_NEAR(nuc, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)), 2e-5 * top) << i;
    EXPECT_NEAR(mag, magnetic_reference(r), 2e-5 * topm) << i;
    // The cost variant has to reproduce the full one bit for bit, hence EXPECT_EQ and no
    // tolerance.
    run(r, int(i) + 1, nuc_c, mag_c, {}, true);
    EXPECT_EQ(nuc_c, nuc);
    EXPECT_EQ(mag_c, mag);
  }
  // A fundamental reflection has no magnetic part and a zero Mhv column; a
  // magnetic one no nuclear part.
  auto& ra = dimensions::Refinement_Arrays;
  float nuc = 0, mag = 0;
  ra.IHKL(3, 1) = 0;
  run(s.refl[2], 3, nuc, mag);
  EXPECT_EQ(mag, 0.0f);
  EXPECT_EQ(ra.Mhv(1, 3), std::complex<float>(0, 0));
  EXPECT_GT(nuc, 0.0f);
  ra.IHKL(3, 1) = 1;
  run(s.refl[2], 3, nuc, mag);
  EXPECT_EQ(nuc, 0.0f);
  EXPECT_GT(mag, 0.0f);
}

TEST(MagneticModeKernel, DomainsWithAndWithoutT) {
  load();
  const auto& s = structures()[1];
  const std::array<int, 9> P = {-1, 0, 0, 0, 1, 0, 0, 0, -1};  // columns: a 2-fold along b
  const std::array<float, 3> t = {0.0f, 0.5f, 0.0f};
  // These repeat P and t in double precision for magnetic_reference(); the two pairs must stay
  // equal.
  const std::array<double, 9> Pd = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  const std::array<double, 3> td = {0.0, 0.5, 0.0};
  for (std::size_t i = 0; i < 20; ++i) {
    const auto& r = s.refl[i];
    float nT = 0, mT = 0, nh = 0, mh = 0, nm = 0, mm = 0, nmc = 0, mmc = 0;
    run(r, int(i) + 1, nT, mT, {&P, nullptr, 'T'});
    Ref_Reflection rt = r;
    // Without a translation, turning the domain equals turning the indices: 1 2 3 becomes -1 2 -3.
    // P is diagonal, so its diagonal elements suffice, and a 2-fold along b leaves the length of h
    // alone, so r.s2 still holds.
    for (int j = 0; j < 3; ++j) rt.h[std::size_t(j)] = P[std::size_t(3 * j + j)] * r.h[std::size_t(j)];
    run(rt, int(i) + 1, nh, mh);
    EXPECT_NEAR(mT, mh, 1e-5 * std::max(1.0f, mh));
    EXPECT_NEAR(nT, nh, 1e-5 * std::max(1.0f, nh));
    run(r, int(i) + 1, nm, mm, {&P, &t, 'N'});
    EXPECT_NEAR(mm, magnetic_reference(r, &Pd, &td), 1e-4 * std::max(1.0, magnetic_reference(r, &Pd, &td)));
    run(r, int(i) + 1, nmc, mmc, {&P, &t, 'N'}, true);
    EXPECT_EQ(mmc, mm);
    EXPECT_EQ(nmc, nm);
  }
}

// The magnetic amplitude (L 1, through Fe1's unrefined moment), Ga1's mx
// (L 2, multiplier 2), Fe1's Biso (L 3), Ga1's Occ at 0 (L 4), the
// structural amplitude 2 (L 5, through O1) and Fe1's my refined directly
// (L 6).
TEST(MagneticModeKernel, DerivativesEqualCentralDifferences) {
  const auto& s = structures()[1];
  // Every call starts again from load(), so a step never builds on the previous one. The value of
  // slot `moved` is shifted by d times its multiplier; 0 shifts nothing.
  auto setup = [&](int moved, double d) {
    load();
    auto& PP = tables::Phase_Parameters;
    PP.Number(1, 101, 1) = 1, PP.Code(1, 101, 1) = 1.0f;
    PP.Number(1, 99, 1) = 5, PP.Code(1, 99, 1) = 1.0f;
    auto& fe = tables::Atom_Tables(1);
    auto& ga = tables::Atom_Tables(4);
    ga.Number[6] = 2, ga.Code[6] = 2.0f;
    fe.Number[4] = 3, fe.Code[4] = 1.0f;
    ga.Number[5] = 4, ga.Code[5] = 1.0f;
    // At zero occupancy a derivative obtained by dividing the atom's contribution by Occ would
    // break down, so this checks that it is formed without that division.
    ga.Value[5] = 0.0f;
    // The magnetic mode has no component along b, so refining my itself takes nothing away from
    // slot 1, which acts through mx and mz.
    fe.Number[7] = 6, fe.Code[7] = 1.0f;
    tables::Job_Controls.Number_Of_Refined_Parameters = 6;
    if (moved == 1) PP.Value(1, 101, 1) += float(d);
    // The multiplier is 2, so a slot shift of 0.01 moves mx by 0.02 and the slot derivative is
    // twice that of mx.
    if (moved == 2) ga.Value[6] += float(2 * d);
    if (moved == 3) fe.Value[4] += float(d);
    if (moved == 4) ga.Value[5] += float(d);
    if (moved == 5) PP.Value(1, 99, 1) += float(d);
    if (moved == 6) fe.Value[7] += float(d);
  };
  const double step[7] = {0, 1e-2, 1e-2, 1e-2, 1e-2, 2e-3, 1e-2};
  int done = 0;
  for (std::size_t i = 0; i < s.refl.size() && done < 10; i += 3) {
    const auto& r = s.refl[i];
    setup(0, 0);
    float nuc = 0, mag = 0;
    auto& D = dimensions::Refinement_Arrays.DERIV;
    for (int L = 1; L <= 6; ++L) D(L) = 0;
    run(r, int(i) + 1, nuc, mag);
    if (mag < 1e-3f) continue;
    ++done;
    std::vector<double> an(7);
    // The values are copied because each setup() below loads anew and clears the array D refers
    // to.
    for (int L = 1; L <= 6; ++L) an[std::size_t(L)] = D(L);
    for (int L = 1; L <= 6; ++L) {
      float n1, m1, n2, m2;
      setup(L, step[L]);
      run(r, int(i) + 1, n1, m1);
      setup(L, -step[L]);
      run(r, int(i) + 1, n2, m2);
      const double fd = ((double(n1) + m1) - (double(n2) + m2)) / (2 * step[L]);
      // The floor keeps a nearly vanishing derivative from being held to a relative error: below a
      // thousandth of the intensity the allowed deviation stays at 5e-6 of it.
      const double floor = std::max(std::fabs(fd), 1e-3 * (double(nuc) + mag));
      EXPECT_NEAR(an[std::size_t(L)], fd, 5e-3 * floor) << "L " << L << " refl " << i;
    }
  }
  EXPECT_GE(done, 5);
}

// Ga1 with a spherical moment (item 12 above 1): its value against the
// Cartesian sums, the derivatives of Rm, Rphi and Rtheta against differences.
TEST(MagneticModeKernel, SphericalMoments) {
  const auto& s = structures()[1];
  auto setup = [&](int moved, double d) {
    load();
    auto& ga = tables::Atom_Tables(4);
    ga.Value[12] = 2.0f;
    ga.Value[6] = 2.0f, ga.Value[7] = 30.0f, ga.Value[8] = 60.0f;
    // The Cartesian-to-crystal matrix of the cell, x along a.
    const double a = 6.5, b = 7.8, c = 9.1, be = 103.2 * 0.017453292519943295;
    // This is the inverse of the matrix Ac in magnetic_reference(), with the same choice of x
    // along a. A different frame would give the angles another meaning and the two moments would
    // disagree.
    auto& oc = tables::Phase_Matrix_Tables[1].Orth_Cr_Copy;
    oc = {};
    oc[0][0] = float(1 / a), oc[0][2] = float(-std::cos(be) / (a * std::sin(be)));
    oc[1][1] = float(1 / b);
    oc[2][2] = float(1 / (c * std::sin(be)));
    for (int q = 0; q < 3; ++q) {
      ga.Number[std::size_t(6 + q)] = q + 1;
      ga.Code[std::size_t(6 + q)] = 1.0f;
    }
    tables::Job_Controls.Number_Of_Refined_Parameters = 3;
    if (moved >= 1) ga.Value[std::size_t(5 + moved)] += float(d);
  };
  // Rphi and Rtheta are in degrees, so their steps are 0.05 degrees and the derivatives are per
  // degree.
  const double step[4] = {0, 1e-2, 0.05, 0.05};
  double topm = 0;
  // The spherical values must be in the atom tables before the maximum is taken, because
  // magnetic_reference() reads them from there.
  setup(0, 0);
  for (const auto& r : s.refl) topm = std::max(topm, magnetic_reference(r));
  int done = 0;
  for (std::size_t i = 0; i < s.refl.size(); i += 4) {
    const auto& r = s.refl[i];
    setup(0, 0);
    auto& D = dimensions::Refinement_Arrays.DERIV;
    for (int L = 1; L <= 3; ++L) D(L) = 0;
    float nuc = 0, mag = 0;
    run(r, int(i) + 1, nuc, mag);
    EXPECT_NEAR(mag, magnetic_reference(r), 2e-5 * topm) << i;
    // After eight reflections the loop goes on without the costly derivatives, so the moment
    // values are still compared for every fourth reflection.
    if (mag < 1e-2f * float(topm) || done >= 8) continue;
    ++done;
    double an[4] = {0, D(1), D(2), D(3)};
    for (int L = 1; L <= 3; ++L) {
      float n1, m1, n2, m2;
      setup(L, step[L]);
      run(r, int(i) + 1, n1, m1);
      setup(L, -step[L]);
      run(r, int(i) + 1, n2, m2);
      const double fd = ((double(n1) + m1) - (double(n2) + m2)) / (2 * step[L]);
      EXPECT_NEAR(an[L], fd, 5e-3 * std::max(std::fabs(fd), 1e-3 * double(mag))) << "L " << L << " refl " << i;
    }
  }
  EXPECT_GE(done, 4);
}

TEST(MagneticModeKernel, GroupsAbove384OperatorsAreRefused) {
  // Only the operator count is set and no operators are added, so the refusal has to come from
  // Multiplicity, one above the limit.
  magnetic::Magnetic_Space_Group_Type big;
  big.Multiplicity = 385;
  EXPECT_FALSE(modes::Set_Phase_Magnetic_Group(1, &big));
  // Starting from 1 shows that the kernel itself writes the zeros after a refusal, even if an
  // earlier test had set a valid group for the phase.
  float nuc = 1, mag = 1;
  const float h[3] = {1, 0, 0};
  modes::Calc_SF_Jbt6_Magnetic({1, 1, 1, 5, 0, 1, h, 0.01f}, nuc, mag);
  EXPECT_EQ(nuc, 0.0f);
  EXPECT_EQ(mag, 0.0f);
}

}  // namespace
