// The direct structure factor of one reflection against cctbx's direct
// summation (both modes, the three radiations), its derivatives against
// central differences of cctbx's |F|^2, the symmetry multiplier and the
// other edge cases, the refusals, the table variant against the direct one,
// and no heap allocation per call.

// This program replaces operator new and delete (malloc and free underneath)
// to count allocations; GCC takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/direct_fixture.h"
#include "library/optimisation_sf/tests/strf_fixture.h"
#include "library/structure/chem_tables.h"

using namespace qv;
using namespace qv::optimisation_sf;
using strf_test::Fixture;

// The replaced operator new serves the whole program, the test framework included, so this switch
// limits the count to the stretch a test wants to measure. Both variables are atomic because
// operator new may be entered from any thread.
static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  // operator new must return a non-null pointer even for size 0, whereas malloc(0) may return
  // null, which would be taken for exhausted memory and throw. Size 0 therefore asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both forms of delete hand the block to free, the counterpart of the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}
// The second reference set holds F(-h) by fixture name and the derivative cases with their
// expected values. It is parsed once, like the first.
const direct_test::Reference& direct() {
  static const direct_test::Reference r =
      direct_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/direct_reference.txt");
  return r;
}

// "XRA" -> "X", "NUC" -> "N", "ELE" -> "E".
std::string letter_of(const std::string& code) { return code.substr(0, 1); }

// The structure factor calls take s squared, not s. Taking it from one place gives the direct and
// the table call bit-identical input.
float s2_of(const reflections::Hkl_Reflection_Type& r) { return r.S * r.S; }

// Moduli against reference moduli: the worst relative error where the
// reference is >= 10 % of its largest, the rms over >= 1 %.
struct Moduli {
  double worst = 0, rms = 0;
};
// The relative error divides by the reference modulus, so weak reflections are left out. With a
// largest modulus of 200, one of 15 counts for the rms (2 or more) but not for the worst error (20
// or more), and one of 1 counts for neither.
Moduli compare_moduli(const std::vector<double>& got, const std::vector<double>& want) {
  double max_f = 0;
  for (double w : want) max_f = std::max(max_f, w);
  Moduli m;
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] < 0.01 * max_f) continue;
    const double rel = std::fabs(got[i] - want[i]) / want[i];
    sum += rel * rel;
    ++n;
    // std::max keeps its first argument when the second is NaN, so a NaN in `got` does not show in
    // `worst`. It does reach `sum`, makes the rms NaN, and fails the comparison there.
    if (want[i] >= 0.1 * max_f) m.worst = std::max(m.worst, rel);
  }
  // With no reflection counted, the divisor 1 gives an rms of 0 and not 0/0.
  m.rms = std::sqrt(sum / std::max(n, 1));
  return m;
}

TEST(CalcStrfHkl, MatchesCctbxInBothModes) {
  for (const Fixture& f : reference().fixtures) {
    // rfind with position 0 tests for a prefix: fixtures whose names start with "scale_" are
    // passed over.
    if (f.name.rfind("scale_", 0) == 0) continue;
    SCOPED_TRACE(f.name);
    const auto g = strf_test::group_of(f.group);
    Set_Scattering_Tables(f.atoms, std::string_view(f.radiation), f.wavelength);
    ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
    const std::string rad = letter_of(f.radiation);
    const auto minus = direct().f_minus.find(f.name);
    std::vector<double> got_s, want_s, got_p, want_p;
    double max_f = 0, worst_ab = 0;
    for (const auto& F : f.F) max_f = std::max(max_f, std::abs(F));
    for (std::size_t i = 0; i < f.F.size(); ++i) {
      const auto& r = f.refl.Ref[i];
      // A squared modulus cannot be negative, so -1 shows up if a call leaves its result unset:
      // the square root taken below would be NaN.
      float sf2 = -1, sf2_p = -1;
      std::complex<float> fc;
      Calc_Strf_Hkl("S", rad, r.H, s2_of(r), f.atoms, g, sf2, std::nullopt, &fc);
      Calc_Strf_Hkl("P", rad, r.H, s2_of(r), f.atoms, g, sf2_p);
      ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
      // In single-crystal mode sf2 is the squared modulus of the complex factor returned by the
      // same call. The 1e-30 leaves room where that norm is zero or close to it.
      EXPECT_NEAR(sf2, std::norm(fc), 1e-5 * std::norm(fc) + 1e-30);
      // The real and imaginary parts are measured against the largest modulus of the list and not
      // against themselves, since either part can be near zero by its phase alone. This is the
      // check that sees a wrong phase; the moduli do not.
      worst_ab = std::max({worst_ab, std::fabs(fc.real() - f.F[i].real()) / max_f,
                           std::fabs(fc.imag() - f.F[i].imag()) / max_f});
      got_s.push_back(std::sqrt(double(sf2)));
      want_s.push_back(std::abs(f.F[i]));
      // Without f'' F(-h) is the conjugate of F(h).
      const double fm = minus == direct().f_minus.end() ? std::abs(f.F[i]) : std::abs(minus->second[i]);
      got_p.push_back(std::sqrt(double(sf2_p)));
      // The powder value is the mean of the two squared moduli, not of the moduli. With 3 for h
      // and 5 for -h it is (9 + 25) / 2 = 17, a modulus of about 4.12 and not 4.
      want_p.push_back(std::sqrt((std::norm(f.F[i]) + fm * fm) / 2));
    }
    const Moduli s = compare_moduli(got_s, want_s), p = compare_moduli(got_p, want_p);
    EXPECT_LT(s.worst, 1e-5);
    EXPECT_LT(s.rms, 1e-5);
    EXPECT_LT(p.worst, 1e-5);
    EXPECT_LT(p.rms, 1e-5);
    EXPECT_LT(worst_ab, 1e-5);
  }
}

// The anomalous fixtures do tell the two modes apart.
TEST(CalcStrfHkl, PowderModeIsTheFriedelMeanWithFpp) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto& minus = direct().f_minus.at(f.name);
  // Only reference data is read here; no structure factor is calculated. If F(h) and F(-h) had
  // nearly equal moduli, the powder check of the test above would also pass for a routine that
  // ignored -h. A gap above 1 % is far beyond its tolerance of 1e-5.
  double largest_gap = 0;
  for (std::size_t i = 0; i < f.F.size(); ++i)
    largest_gap = std::max(largest_gap, std::fabs(std::norm(f.F[i]) - std::norm(minus[i])) / std::norm(f.F[i]));
  EXPECT_GT(largest_gap, 0.01);
}

atoms::Atom_Site_List_Type one_atom(const char* species, float occ = 1.0f, float biso = 0.0f) {
  atoms::Atom_Site_List_Type a;
  atoms::Allocate_Atom_List(1, a);
  auto& x = a.Atoms[0];
  x.Label = "A1";
  x.Species = species;
  x.Chem_Symbol = std::string(species).substr(0, 2);
  // For h = 0 0 0 the phase is zero at any position, so the F(000) test does not depend on these
  // coordinates. With Biso 0 there is no damping of the form factor either.
  x.X = {0.1f, 0.2f, 0.3f};
  x.Occ = occ;
  x.Biso = biso;
  return a;
}

// At s = 0 each exponential is 1, so the form factor is the sum of the four A and C. The species
// must be in the table, because the row pointer is dereferenced without a check.
float f0_at_zero(const char* species) {
  chem_tables::Set_Xray_FF_Table();
  const auto& r = *chem_tables::Xray_FF_Table.row(chem_tables::find_xray_ff_entry(species));
  return r.A[0] + r.A[1] + r.A[2] + r.A[3] + r.C;
}

// F(000) of one atom is m times the operators summed times f0(0): the
// symmetry multiplier 2 for a centre at the origin times the lattice points
// (n_lat 0 and 1 count as 1), the inverted images summed for a centre away
// from the origin.
TEST(CalcStrfHkl, SymmetryMultiplier) {
  // The totals are centre times lattice points times operators. C 1 2/m 1: 2 x 2 x 2 = 8. F m -3
  // m: 2 x 4 x 24 = 192. F -4 3 m has no centre: 4 x 24 = 96. P n n n :1 has its centre away from
  // the origin, so no factor 2 applies: 4 operators and their 4 inverted images give 8.
  const struct {
    const char* group;
    int n_lat;  // -1: the group's own
    float total;
  } cases[] = {{"P 1", -1, 1}, {"P 1", 0, 1}, {"P -1", -1, 2}, {"C 1 2/m 1", -1, 8}, {"F m -3 m", -1, 192},
               {"F -4 3 m", -1, 96}, {"P n n n :1", -1, 8}};
  const auto atoms = one_atom("C");
  Set_Scattering_Tables(atoms, "XRA");
  for (const auto& c : cases) {
    auto g = strf_test::group_of(c.group);
    // The group is built anew for each row, so the changed lattice count does not reach the next
    // one.
    if (c.n_lat >= 0) g.Num_Lattice_Points = c.n_lat;
    float sf2;
    std::complex<float> fc;
    Calc_Strf_Hkl("S", "X", {0, 0, 0}, 0.0f, atoms, g, sf2, std::nullopt, &fc);
    EXPECT_NEAR(fc.real(), c.total * f0_at_zero("C"), 1e-4 * c.total) << c.group << " n_lat " << c.n_lat;
    // Without a wavelength there is no f'', and each phase is zero at h = 0 0 0, so the imaginary
    // part must be exactly 0 even for the groups without a centre.
    EXPECT_EQ(fc.imag(), 0.0f) << c.group;
  }
}

TEST(CalcStrfHkl, EdgeCases) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto g = strf_test::group_of(f.group);
  Set_Scattering_Tables(f.atoms, "XRA", f.wavelength);
  // A reflection whose Friedel mate differs (f'' of an acentric group).
  std::size_t i = 0;
  float sf2_s = 0, sf2_p = 0;
  for (; i < f.refl.Ref.size(); ++i) {
    const auto& r = f.refl.Ref[i];
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), f.atoms, g, sf2_s);
    Calc_Strf_Hkl("P", "X", r.H, s2_of(r), f.atoms, g, sf2_p);
    // The search stops at the first reflection where the modes differ by more than 1 %. With equal
    // values the mode table below could not tell a powder result from a single-crystal one.
    if (std::fabs(sf2_s - sf2_p) > 0.01f * sf2_s) break;
  }
  // i equals the size when the search found nothing, and Ref[i] would then lie past the end.
  ASSERT_LT(i, f.refl.Ref.size());
  const auto& r = f.refl.Ref[i];

  // The mode letter in either case; only the first character counts.
  const struct {
    const char* mode;
    bool powder;
  } modes[] = {{"p", true}, {"Powder", true}, {"s", false}, {"x", false}, {"", false}, {" P", false}};
  for (const auto& m : modes) {
    float sf2;
    Calc_Strf_Hkl(m.mode, "X", r.H, s2_of(r), f.atoms, g, sf2);
    // Exact equality is meant: the same input in the same mode has to repeat the same bits. The
    // blank in " P" is not skipped, so that string selects single-crystal mode, as the empty one
    // does.
    EXPECT_EQ(sf2, m.powder ? sf2_p : sf2_s) << "'" << m.mode << "'";
  }

  // An empty list: zeros, deriv unchanged, no error.
  {
    atoms::Atom_Site_List_Type none;
    // The outputs start at values other than zero, so the checks can tell a result that was
    // written as zero from one that was never touched.
    std::vector<float> d(3, 5.0f);
    float sf2 = 1;
    std::complex<float> fc{1, 1};
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), none, g, sf2, lib::Vector_View<float>(d), &fc);
    EXPECT_EQ(sf2, 0.0f);
    EXPECT_EQ(fc, std::complex<float>());
    EXPECT_EQ(d, std::vector<float>(3, 5.0f));
    EXPECT_FALSE(Strf_Error_State.flag);
  }

  // "ANISO" and "isotr" carry no anisotropic factor: the betas do not count.
  {
    // In `a` the betas stay and only the spelling of the type changes; in `b` they are cleared as
    // well. Equal results show that the betas left in `a` are ignored, and the difference from
    // sf2_s shows that they do matter under "aniso". The scattering tables need no new set-up,
    // since the species are unchanged.
    auto a = f.atoms, b = f.atoms;
    for (auto& x : a.Atoms)
      if (x.Thermal_Type.view() == "aniso") x.Thermal_Type = "ANISO";
    for (auto& x : b.Atoms) {
      x.Thermal_Type = "isotr";
      x.U = {};
    }
    float sa, sb;
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), a, g, sa);
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), b, g, sb);
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sf2_s);
  }
}

// A centre at the origin: S3 = S4 = 0, so both modes give A^2 + B^2; B = 0
// without f''.
TEST(CalcStrfHkl, CentreAtTheOrigin) {
  for (const char* name : {"centric_fpp", "centric"}) {
    const auto& d = direct().deriv(name);
    const auto g = strf_test::group_of(d.group);
    // What follows holds for a centre at the origin only, which is code 2. A group with its centre
    // elsewhere, such as P n n n :1, has its inverted images summed instead.
    ASSERT_EQ(g.Centrosymmetry, 2);
    Set_Scattering_Tables(d.atoms, "XRA", d.wavelength);
    for (const auto& row : d.rows) {
      float sf2_s, sf2_p;
      std::complex<float> fc;
      // s is squared in double and narrowed once, so the argument carries a single rounding to
      // float.
      Calc_Strf_Hkl("S", "X", row.h, float(row.s * row.s), d.atoms, g, sf2_s, std::nullopt, &fc);
      Calc_Strf_Hkl("P", "X", row.h, float(row.s * row.s), d.atoms, g, sf2_p);
      EXPECT_EQ(sf2_s, sf2_p) << name;
      // With a wavelength f'' gives an imaginary part even in a centric group, so exact zero is
      // expected only without one.
      if (!d.wavelength) {
        EXPECT_EQ(fc.imag(), 0.0f);
      }
      EXPECT_NEAR(sf2_s, row.sf_single, 1e-5 * row.sf_single + 1e-3) << name;
    }
  }
}

// The kind of a parameter, for the scale of the tolerance.
int kind_of(const std::string& name) {
  // Derivatives by coordinate, B, occupancy and beta differ widely in size. One common threshold
  // would drop whole kinds from the check, so each kind has its own largest value.
  if (name[0] == 'x') return 0;
  if (name == "B") return 1;
  if (name == "occ") return 2;
  return 3;
}

// The code is the 1-based element of the derivative array that the field contributes to, and the
// multiplier scales the contribution. The order of `betas` has to match that of U_Code: the three
// diagonal terms, then 12, 13, 23. A name that fits nothing sets no code.
void set_code(atoms::Atom_Site_Type& a, const std::string& name, int code, float mult) {
  static const char* const betas[] = {"b11", "b22", "b33", "b12", "b13", "b23"};
  if (name[0] == 'x') {
    // The digit of the name becomes a 0-based index: "x2" gives '2' - '1' = 1.
    const auto n = static_cast<std::size_t>(name[1] - '1');
    a.X_Code[n] = code;
    a.X_Mult[n] = mult;
  } else if (name == "B") {
    a.Biso_Code = code;
    a.Biso_Mult = mult;
  } else if (name == "occ") {
    a.Occ_Code = code;
    a.Occ_Mult = mult;
  } else {
    for (std::size_t n = 0; n < 6; ++n)
      if (name == betas[n]) {
        a.U_Code[n] = code;
        a.U_Mult[n] = mult;
      }
  }
}

// Every analytic derivative against central differences of cctbx's |F|^2,
// in both modes: within 1e-3 relative where it exceeds 1e-3 of the largest
// of its kind.
TEST(CalcStrfHkl, DerivativesMatchCentralDifferences) {
  for (const auto& d : direct().derivs) {
    SCOPED_TRACE(d.name);
    const auto g = strf_test::group_of(d.group);
    auto atoms = d.atoms;
    const int n_par = static_cast<int>(d.params.size());
    // Parameter p gets code p and multiplier 1, so der[p - 1] is the derivative by that parameter
    // alone. Atom numbers in the reference are 1-based as well.
    for (int p = 1; p <= n_par; ++p) {
      const auto& [atom, name] = d.params[static_cast<std::size_t>(p - 1)];
      set_code(atoms.Atoms[static_cast<std::size_t>(atom - 1)], name, p, 1.0f);
    }
    Set_Scattering_Tables(atoms, "XRA", d.wavelength);
    for (const bool powder : {false, true}) {
      std::vector<std::vector<double>> got;
      double largest[4] = {};
      for (const auto& row : d.rows) {
        // Calc_Strf_Hkl adds to the array it is given, so each reflection needs one that starts at
        // zero.
        std::vector<float> der(static_cast<std::size_t>(n_par), 0.0f);
        float sf2;
        Calc_Strf_Hkl(powder ? "P" : "S", "X", row.h, float(row.s * row.s), atoms, g, sf2,
                      lib::Vector_View<float>(der));
        ASSERT_FALSE(Strf_Error_State.flag);
        const double want_sf = powder ? row.sf_powder : row.sf_single;
        EXPECT_NEAR(sf2, want_sf, 2e-5 * want_sf + 1e-3);
        got.emplace_back(der.begin(), der.end());
        const auto& want = powder ? row.d_powder : row.d_single;
        for (int p = 0; p < n_par; ++p) {
          const int k = kind_of(d.params[static_cast<std::size_t>(p)].second);
          // The largest value of a kind is known only after all reflections, which is why the
          // results are collected first and compared in a second pass.
          largest[k] = std::max(largest[k], std::fabs(want[static_cast<std::size_t>(p)]));
        }
      }
      int checked = 0;
      for (std::size_t r = 0; r < d.rows.size(); ++r) {
        const auto& want = powder ? d.rows[r].d_powder : d.rows[r].d_single;
        for (int p = 0; p < n_par; ++p) {
          const auto pp = static_cast<std::size_t>(p);
          const auto& [atom, name] = d.params[pp];
          const double w = want[pp];
          // A central difference of a very small derivative is mostly rounding, so a relative
          // check would mean little. If the largest coordinate derivative is 500, those of 0.5 or
          // less are skipped.
          if (std::fabs(w) <= 1e-3 * largest[kind_of(name)]) continue;
          ++checked;
          EXPECT_NEAR(got[r][pp], w, 1e-3 * std::fabs(w))
              << (powder ? "P" : "S") << " atom " << atom << " " << name << " h " << d.rows[r].h[0] << " "
              << d.rows[r].h[1] << " " << d.rows[r].h[2];
        }
      }
      // This keeps the skipping above from emptying the test: with 12 parameters, more than 120
      // comparisons must have been made in each mode.
      EXPECT_GT(checked, n_par * 10);
    }
  }
}

// One code shared by fields with multipliers 1, -1 and 0.5 gets the sum of
// m dsf2/dfield; a zero multiplier adds nothing; the occupancy derivative of
// an atom of occupancy 0 is finite and right; contributions are added to
// what deriv holds; a code beyond the array is reported and skipped.
TEST(CalcStrfHkl, DerivativesOfSharedCodesAndZeroOccupancy) {
  const auto& d = direct().deriv("acentric_fpp");
  const auto g = strf_test::group_of(d.group);
  // Finds the column of an atom's parameter in the reference rows. A missing one throws, since any
  // index returned instead would compare the wrong numbers.
  const auto column = [&](int atom, const std::string& name) {
    for (std::size_t p = 0; p < d.params.size(); ++p)
      if (d.params[p].first == atom && d.params[p].second == name) return p;
    throw std::runtime_error("no parameter");
  };
  // The zero-occupancy check below relies on atom 5 of this case being empty.
  ASSERT_EQ(d.atoms.Atoms[4].Occ, 0.0f);
  auto atoms = d.atoms;
  set_code(atoms.Atoms[0], "x1", 1, 1.0f);
  set_code(atoms.Atoms[2], "x1", 1, -1.0f);
  set_code(atoms.Atoms[3], "x2", 1, 0.5f);
  set_code(atoms.Atoms[4], "occ", 2, 1.0f);
  set_code(atoms.Atoms[1], "B", 3, 0.0f);
  // 9 lies beyond the four elements of `der`, so each call of this test raises the error state.
  set_code(atoms.Atoms[1], "x3", 9, 1.0f);
  Set_Scattering_Tables(atoms, "XRA", d.wavelength);
  for (const bool powder : {false, true}) {
    for (const auto& row : d.rows) {
      const auto& want = powder ? row.d_powder : row.d_single;
      // No field has code 4, so the 7 must still be there after the call, which shows that the
      // array is not cleared.
      std::vector<float> der = {0.0f, 0.0f, 0.0f, 7.0f};
      float sf2;
      Calc_Strf_Hkl(powder ? "P" : "S", "X", row.h, float(row.s * row.s), atoms, g, sf2, lib::Vector_View<float>(der));
      // Unlike a refusal, this error does not stop the sum: the derivatives with valid codes are
      // still filled in and are checked below.
      EXPECT_TRUE(Strf_Error_State.flag);
      EXPECT_EQ(Strf_Error_State.message.trimmed(), "Refinement code outside the derivative array: 9");
      // With reference derivatives 2, 3 and 4 the shared element should hold 2 - 3 + 0.5 x 4 = 1.
      const double shared = want[column(1, "x1")] - want[column(3, "x1")] + 0.5 * want[column(4, "x2")];
      EXPECT_NEAR(der[0], shared, 1e-3 * std::fabs(shared) + 1e-3);
      const double occ = want[column(5, "occ")];
      // A derivative obtained by dividing the atom's contribution by its occupancy would be 0/0
      // here, hence the explicit test for a finite value.
      EXPECT_TRUE(std::isfinite(der[1]));
      EXPECT_NEAR(der[1], occ, 1e-3 * std::fabs(occ) + 1e-3);
      EXPECT_EQ(der[2], 0.0f);
      EXPECT_EQ(der[3], 7.0f);
    }
  }
}

TEST(CalcStrfHkl, RefusesWhatLeavesTheFactorsUndefined) {
  const Fixture& f = reference().fixture("electron_P21c");
  const auto g = strf_test::group_of(f.group);
  const reflections::Hkl h = f.refl.Ref[3].H;
  const float s2 = s2_of(f.refl.Ref[3]);
  // This list has one atom more than the set-up, with N_Atoms raised in step with the vector, so
  // only the mismatch with the scattering data is left to refuse.
  auto four = f.atoms;
  four.Atoms.push_back(four.Atoms[0]);
  four.N_Atoms = f.atoms.N_Atoms + 1;
  const struct {
    const char* what;
    const char* radiation;
    float s2;
    const atoms::Atom_Site_List_Type* atoms;
    // Runs after the set-up and before the call, to disturb the global scattering data. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    void (*before)();
    const char* message;
  } cases[] = {
      {"lower-case n", "n", s2, &f.atoms, nullptr, "Unknown radiation letter: n"},
      {"blank", "", s2, &f.atoms, nullptr, "Unknown radiation letter:"},
      {"neutrons word", "Q", s2, &f.atoms, nullptr, "Unknown radiation letter: Q"},
      {"another atom list", "E", s2, &four, nullptr, "Scattering data not set up for this atom list"},
      {"species outside", "E", s2, &f.atoms, [] { Atom_Species[1] = Num_Species + 1; },
       "Scattering data not set up for this atom list"},
      // The per-atom terms are those of the set-up's radiation.
      {"X-rays after electrons", "X", s2, &f.atoms, nullptr, "Scattering data set up for electrons, not for X-rays"},
      {"neutrons after electrons", "N", s2, &f.atoms, nullptr, "Scattering data set up for electrons, not for neutrons"},
      {"after a failed set-up", "E", s2, &f.atoms, [] { Set_Scattering_Tables(atoms::Atom_Site_List_Type{}, "XYZ"); },
       "Scattering data set up for no radiation, not for electrons"},
      {"no species", "E", s2, &f.atoms, [] { Num_Species = 0; }, "Scattering data not set up for this atom list"},
      {"electrons at s = 0", "E", 0.0f, &f.atoms, nullptr,
       "Electron scattering factor undefined at s = 0 for reflection 1 0 0"},
      {"electrons below 0", "E", -1.0f, &f.atoms, nullptr,
       "Electron scattering factor undefined at s = 0 for reflection 1 0 0"},
      {"electrons NaN", "E", std::numeric_limits<float>::quiet_NaN(), &f.atoms, nullptr,
       "Electron scattering factor undefined at s = 0 for reflection 1 0 0"},
  };
  for (const auto& c : cases) {
    // The set-up is repeated for each row because a `before` may have changed Atom_Species,
    // Num_Species or the radiation.
    Set_Scattering_Tables(f.atoms, "ELE");
    if (c.before) c.before();
    // The row text also selects the reflection: rows that start with "electrons" use 1 0 0, the
    // indices quoted in their message. Rewording such a row changes what is tested.
    const reflections::Hkl hh = std::string(c.what).rfind("electrons", 0) == 0 ? reflections::Hkl{1, 0, 0} : h;
    auto atoms = *c.atoms;
    // The first atom gets refinement codes, so that a call which went on after its refusal would
    // add to `der` and be noticed.
    atoms.Atoms[0].X_Code = {1, 2, 3};
    atoms.Atoms[0].X_Mult = {1, 1, 1};
    std::vector<float> der(3, 2.0f);
    float sf2 = 1;
    std::complex<float> fc{1, 1};
    Calc_Strf_Hkl("S", c.radiation, hh, c.s2, atoms, g, sf2, lib::Vector_View<float>(der), &fc);
    EXPECT_TRUE(Strf_Error_State.flag) << c.what;
    EXPECT_EQ(Strf_Error_State.message.trimmed(), c.message) << c.what;
    EXPECT_EQ(sf2, 0.0f) << c.what;
    EXPECT_EQ(fc, std::complex<float>()) << c.what;
    EXPECT_EQ(der, std::vector<float>(3, 2.0f)) << c.what;
  }
  // Non-finite coordinates and displacements: no trap, no read outside.
  Set_Scattering_Tables(f.atoms, "XRA");
  auto bad = f.atoms;
  // NaN, infinity and 1e30 have no integer equivalent, which matters wherever a phase is reduced
  // or turned into an index. The value of sf2 is not checked, only that the call returns and
  // leaves the error state clear.
  bad.Atoms[0].X = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f};
  bad.Atoms[1].Biso = std::numeric_limits<float>::infinity();
  float sf2;
  Calc_Strf_Hkl("S", "X", h, s2, bad, g, sf2);
  EXPECT_FALSE(Strf_Error_State.flag);
}

// Calc_Strf_Reflection on the tables of a list equals Calc_Strf_Hkl on each
// of its reflections, sf2 and the derivatives, within 1e-6 relative.
TEST(CalcStrfReflection, EqualsTheDirectStructureFactor) {
  for (const char* name : {"aniso_P212121_Cu", "GaAs_F-43m_Cu", "origin1_Pnnn", "neutron_P21c", "electron_NaCl",
                           "bench_Fm-3m_50"}) {
    SCOPED_TRACE(name);
    const Fixture& f = reference().fixture(name);
    const auto g = strf_test::group_of(f.group);
    auto atoms = f.atoms;
    int code = 0;
    for (auto& a : atoms.Atoms) {
      // Five consecutive codes go to each atom: 1 to 5 for the first, 6 to 10 for the second.
      // After the loop `code` is the number of parameters and so the length of the derivative
      // arrays.
      a.X_Code = {code + 1, code + 2, code + 3};
      a.X_Mult = {1, 1, 1};
      a.Occ_Code = code + 4;
      a.Occ_Mult = 1;
      a.Biso_Code = code + 5;
      a.Biso_Mult = 1;
      code += 5;
    }
    // The list is copied because Calc_Strf_List takes it as an argument it may change, while the
    // fixture is shared and const.
    auto refl = f.refl;
    const std::string_view radiation(f.radiation);
    Alloc_Strf_Tables(refl, atoms, g, radiation, f.wavelength);
    Calc_Strf_List(atoms, g, refl, radiation, f.wavelength);
    ASSERT_FALSE(Strf_Error_State.flag);
    // Calc_Strf_Hkl takes its scattering data from this set-up, so radiation and wavelength must
    // be the ones used to build the tables.
    Set_Scattering_Tables(atoms, radiation, f.wavelength);
    const std::string rad = letter_of(f.radiation);
    // Per mode: sf2 and the derivatives of every reflection, both ways.
    for (const char* mode : {"S", "P"}) {
      std::vector<std::vector<float>> d_direct, d_tables;
      double max_sf = 0, worst_sf = 0;
      std::vector<double> max_d(static_cast<std::size_t>(code), 0.0);
      for (int r = 1; r <= refl.NRef; ++r) {
        const auto& ref = refl.Ref[static_cast<std::size_t>(r - 1)];
        std::vector<float> d1(static_cast<std::size_t>(code), 0.0f), d2 = d1;
        float a, b;
        Calc_Strf_Hkl(mode, rad, ref.H, s2_of(ref), atoms, g, a, lib::Vector_View<float>(d1));
        // The table variant is given the 1-based position r in the list in place of the indices h,
        // so r and `ref` must denote the same reflection.
        Calc_Strf_Reflection(mode, rad, r, s2_of(ref), atoms, g, b, lib::Vector_View<float>(d2));
        ASSERT_FALSE(Strf_Error_State.flag);
        max_sf = std::max(max_sf, double(a));
        worst_sf = std::max(worst_sf, std::fabs(double(b) - double(a)));
        // Each parameter is judged against its own largest derivative over the list. One that is
        // zero throughout offers nothing to divide by and is skipped below.
        for (std::size_t p = 0; p < d1.size(); ++p) max_d[p] = std::max(max_d[p], double(std::fabs(d1[p])));
        d_direct.push_back(d1);
        d_tables.push_back(d2);
      }
      double worst_d = 0;
      for (std::size_t r = 0; r < d_direct.size(); ++r)
        for (std::size_t p = 0; p < max_d.size(); ++p)
          if (max_d[p] > 0) worst_d = std::max(worst_d, std::fabs(double(d_tables[r][p]) - d_direct[r][p]) / max_d[p]);
      EXPECT_LT(worst_sf, 1e-6 * max_sf) << mode;
      EXPECT_LT(worst_d, 1e-6) << mode;
    }
  }
}

TEST(CalcStrfReflection, RefusesTablesThatDoNotFit) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  // The tables built here serve all the rows. Each row then asks for something that does not agree
  // with them in one respect.
  Calc_Strf_List(f.atoms, g, refl, "XRA", f.wavelength);
  auto fewer = f.atoms;
  // Vector and N_Atoms shrink together, so the shorter list is consistent in itself and only
  // disagrees with the tables.
  fewer.Atoms.pop_back();
  fewer.N_Atoms -= 1;
  const struct {
    const char* what;
    const char* radiation;
    // Positions run from 1 to NRef; 0 and NRef + 1 are the nearest values outside.
    int r;
    const atoms::Atom_Site_List_Type* atoms;
    const char* group;
    const char* message;
  } cases[] = {
      {"r 0", "X", 0, &f.atoms, "P 21 21 21", "Structure-factor tables do not match the lists"},
      {"r past the list", "X", refl.NRef + 1, &f.atoms, "P 21 21 21", "Structure-factor tables do not match the lists"},
      {"another atom count", "X", 1, &fewer, "P 21 21 21", "Structure-factor tables do not match the lists"},
      {"another group", "X", 1, &f.atoms, "P 1 21 1", "Structure-factor tables do not match the lists"},
      {"tables of X-rays read for neutrons", "N", 1, &f.atoms, "P 21 21 21",
       "Structure-factor tables do not match the lists"},
      {"unknown letter", "x", 1, &f.atoms, "P 21 21 21", "Unknown radiation letter: x"},
  };
  for (const auto& c : cases) {
    std::vector<float> der(2, 3.0f);
    float sf2 = 1;
    std::complex<float> fc{1, 1};
    Calc_Strf_Reflection("S", c.radiation, c.r, 0.01f, *c.atoms, strf_test::group_of(c.group), sf2,
                         lib::Vector_View<float>(der), &fc);
    // A refusal zeroes sf2 and the complex factor but leaves the derivatives alone, as they may
    // already hold sums from other reflections.
    EXPECT_EQ(Strf_Error_State.message.trimmed(), c.message) << c.what;
    EXPECT_TRUE(Strf_Error_State.flag) << c.what;
    EXPECT_EQ(sf2, 0.0f) << c.what;
    EXPECT_EQ(fc, std::complex<float>()) << c.what;
    EXPECT_EQ(der, std::vector<float>(2, 3.0f)) << c.what;
  }
}

// A call reflects its own inputs whatever the calls before it were given:
// an atom moved, given another occupancy or other displacements, another
// group with as many operators, other species coefficients. Each result
// equals the one a call gives after a list of another length (which
// converts everything anew).
TEST(CalcStrfHkl, FollowsChangesOfItsInputs) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto p212121 = strf_test::group_of("P 21 21 21"), p222 = strf_test::group_of("P 2 2 2");
  // Because the operator counts agree, a routine that compared only counts to decide whether its
  // kept data still apply would miss the change of group.
  ASSERT_EQ(p212121.Num_Reduced_Ops, p222.Num_Reduced_Ops);
  atoms::Atom_Site_List_Type one;
  atoms::Allocate_Atom_List(1, one);
  one.Atoms[0] = f.atoms.Atoms[0];
  // A general reflection whose phases tell the two groups apart: h and l
  // odd, k even and not zero.
  std::size_t i = 0;
  // 1 2 3 passes; 1 0 3 fails on k = 0 and 2 2 1 on its even h.
  while (i < f.refl.Ref.size() && (f.refl.Ref[i].H[0] % 2 == 0 || f.refl.Ref[i].H[1] % 2 != 0 ||
                                   f.refl.Ref[i].H[1] == 0 || f.refl.Ref[i].H[2] % 2 == 0))
    ++i;
  ASSERT_LT(i, f.refl.Ref.size());
  const auto& r = f.refl.Ref[i];
  // The result of the first call is thrown away. It is made only for its effect on what the
  // routine keeps between calls.
  const auto fresh = [&](const atoms::Atom_Site_List_Type& a, const symmetry::SpaceGroup_Type& g) {
    float sf2;
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), one, g, sf2);
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), a, g, sf2);
    return sf2;
  };
  // Each field the sums read, the last beta too.
  auto moved = f.atoms, hotter = f.atoms, iso = f.atoms, lighter = f.atoms, tilted = f.atoms;
  moved.Atoms[2].X[1] += 0.01f;
  hotter.Atoms[1].Biso += 0.5f;
  iso.Atoms[0].Thermal_Type = "isotr";
  lighter.Atoms[2].Occ *= 0.5f;
  tilted.Atoms[0].U[5] += 0.002f;
  Set_Scattering_Tables(f.atoms, "XRA", f.wavelength);
  Set_Scattering_Tables(one, "XRA", f.wavelength);
  Set_Scattering_Tables(f.atoms, "XRA", f.wavelength);  // the species of the first atom first either way
  const float base = fresh(f.atoms, p212121);
  for (const auto* a : {&moved, &hotter, &iso, &lighter, &tilted}) {
    const float want = fresh(*a, p212121);
    float sf2;
    // The unchanged list goes first and the variant follows directly, with the same length and
    // group. Values kept from the first call would give `base` again, and the last check of the
    // loop would fail.
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), f.atoms, p212121, sf2);
    EXPECT_EQ(sf2, base);
    Calc_Strf_Hkl("S", "X", r.H, s2_of(r), *a, p212121, sf2);
    EXPECT_EQ(sf2, want);
    EXPECT_NE(sf2, base);
  }
  float sf2;
  Calc_Strf_Hkl("S", "X", r.H, s2_of(r), f.atoms, p222, sf2);
  EXPECT_EQ(sf2, fresh(f.atoms, p222));
  EXPECT_NE(sf2, base);
  // The coefficient is changed in the global table without a new set-up, so the next call has to
  // notice it by itself.
  Species_A[0][0] += 1.0f;
  Calc_Strf_Hkl("S", "X", r.H, s2_of(r), f.atoms, p212121, sf2);
  EXPECT_NE(sf2, base);
  Species_A[0][0] -= 1.0f;
  Calc_Strf_Hkl("S", "X", r.H, s2_of(r), f.atoms, p212121, sf2);
  EXPECT_EQ(sf2, base);
}

// After one call has grown the scratch, no call allocates, with or without
// derivatives, and the two builds of the loops give the same bits.
TEST(CalcStrfHkl, NoAllocationPerCallAndOneResultPerBuild) {
  const Fixture& f = reference().fixture("bench_Fm-3m_50");
  const auto g = strf_test::group_of(f.group);
  auto atoms = f.atoms;
  for (auto& a : atoms.Atoms) {
    a.X_Code = {1, 2, 3};
    a.X_Mult = {1, 1, 1};
  }
  Set_Scattering_Tables(atoms, "XRA");
  auto refl = f.refl;
  Calc_Strf_List(atoms, g, refl, "XRA");
  std::vector<float> der(3, 0.0f);
  float sf2;
  std::complex<float> fc;
  // The warm-up calls both routines with derivatives and the complex factor requested, so the
  // scratch of each has its full size before counting starts.
  Calc_Strf_Hkl("S", "X", f.refl.Ref[0].H, s2_of(f.refl.Ref[0]), atoms, g, sf2, lib::Vector_View<float>(der), &fc);
  Calc_Strf_Reflection("S", "X", 1, s2_of(f.refl.Ref[0]), atoms, g, sf2, lib::Vector_View<float>(der), &fc);
  allocations = 0;
  counting = true;
  // The loop contains nothing but the calls under test. Test macros are kept out because they may
  // allocate themselves.
  for (int r = 0; r < 40; ++r) {
    const auto& ref = f.refl.Ref[static_cast<std::size_t>(r)];
    Calc_Strf_Hkl("S", "X", ref.H, s2_of(ref), atoms, g, sf2);
    Calc_Strf_Hkl("P", "X", ref.H, s2_of(ref), atoms, g, sf2, lib::Vector_View<float>(der), &fc);
    Calc_Strf_Reflection("P", "X", r + 1, s2_of(ref), atoms, g, sf2, lib::Vector_View<float>(der), &fc);
  }
  // Counting ends before the check, so that allocations made by the framework are not included.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);

  // The returned setting is kept and put back at the end, so this test does not change which loops
  // later tests run.
  const bool had = Use_AVX2_Sums(true);
  for (int r = 0; r < 20; ++r) {
    const auto& ref = f.refl.Ref[static_cast<std::size_t>(r)];
    std::vector<float> d1(3, 0.0f), d2(3, 0.0f);
    float a, b;
    Use_AVX2_Sums(true);
    Calc_Strf_Hkl("S", "X", ref.H, s2_of(ref), atoms, g, a, lib::Vector_View<float>(d1));
    Use_AVX2_Sums(false);
    Calc_Strf_Hkl("S", "X", ref.H, s2_of(ref), atoms, g, b, lib::Vector_View<float>(d2));
    // The comparison is exact and not within a tolerance: both builds have to add the same terms
    // with the same rounding.
    EXPECT_EQ(a, b);
    EXPECT_EQ(d1, d2);
  }
  Use_AVX2_Sums(had);
}

}  // namespace
