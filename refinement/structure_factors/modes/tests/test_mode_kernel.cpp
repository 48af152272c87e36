// The symmetry-mode kernel against cctbx on the reference and the shifted
// positions (gen_mode_reference.py), its amplitude derivatives against
// central differences, and when the shifted positions are rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/structure_factors/tests/sf_fixture.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using sf_test::Ref_Reflection;
using sf_test::Ref_Structure;

namespace {

// The parsed content of the reference file: the mode vectors and amplitudes from its head, and the
// structure before and after the modes are applied.
struct Mode_Reference {
  std::vector<tables::Mode_Vector_Record> vectors;
  std::vector<float> amplitudes;
  Ref_Structure reference, shifted;
};

// The head is read here, each block as a word, a count and its entries; load_structures() then
// opens the same file anew for the two structures. The static result is built on first use and
// shared by all tests, so it must stay constant.
const Mode_Reference& reference() {
  static const Mode_Reference m = [] {
    Mode_Reference r;
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/mode_reference.txt";
    std::ifstream in(path);
    std::string word;
    int n = 0;
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
      tables::Mode_Vector_Record v;
      std::string atm, irrep;
      in >> v.Nm >> atm >> irrep >> v.Coeff >> v.V[0] >> v.V[1] >> v.V[2];
      v.Atm = atm;
      v.Irrep = irrep;
      r.vectors.push_back(v);
    }
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
      float a = 0;
      in >> a;
      r.amplitudes.push_back(a);
    }
    const auto s = sf_test::load_structures(path);
    r.reference = s.at(0);
    r.shifted = s.at(1);
    return r;
  }();
  return m;
}

// Phase 1 at the reference positions with the file's modes, amplitudes
// times `scale`; nothing refined.
void load(float scale) {
  const auto& m = reference();
  sf_test::allocate_arrays(int(m.reference.refl.size()));
  sf_test::load_phase(m.reference);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 6;
  tables::Job_Controls.Nph = 1;
  tables::Reset_Mode_Tables();
  tables::Mode_Tables.Allocate_Vectors(int(m.vectors.size()), 1);
  auto& modes = tables::Mode_Tables(1);
  modes.N_vector_modes = int(m.vectors.size());
  for (std::size_t i = 0; i < m.vectors.size(); ++i) tables::Mode_Tables.Polarisation_Vectors(int(i) + 1, 1) = m.vectors[i];
  modes.Mode_Count = ph.Furth = int(m.amplitudes.size());
  for (int j = 1; j <= ph.Furth; ++j) {
    tables::Phase_Parameters.Value(1, 97 + j, 1) = scale * m.amplitudes[std::size_t(j - 1)];
    tables::Phase_Parameters.Number(1, 97 + j, 1) = 0;
    tables::Phase_Parameters.Code(1, 97 + j, 1) = 0;
  }
  // The tests reload within one cycle, and without this the kernel would go on using the positions
  // of the previous load.
  modes::Clear_Phase_Modes_Ready(1);
}

// The single-precision kernel adds derivatives to DERIV when slots are refined, and index counts
// reflections from 1.
float jbt6(const Ref_Reflection& r, int index) {
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  float F2 = 0;
  modes::Calc_SF_Jbt6({1, index, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, float(r.s2)}, F2);
  return F2;
}

// Derivatives go to the caller's vector, indexed directly by slot, so it must be longer than the
// highest slot in use; element 0 has no slot. Without a vector they land in a local one and are
// dropped.
double jbt6_double(const Ref_Reflection& r, std::vector<double>* deriv = nullptr) {
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
  double F2 = 0;
  std::vector<double> none(201);
  modes::Calc_SF_Jbt6_Double({1, 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, r.s2}, F2, deriv != nullptr ? *deriv : none);
  return F2;
}

double max_f2(const Ref_Structure& s) {
  double m = 0;
  for (const auto& r : s.refl) m = std::max(m, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)));
  return m;
}

TEST(ModeKernel, ZeroAmplitudesGiveTheNuclearKernel) {
  load(0.0f);
  const auto& s = reference().reference;
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const double top = max_f2(s);
  for (std::size_t i = 0; i < s.refl.size(); ++i) {
    const auto& r = s.refl[i];
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float F0 = 0;
    structure_factors::Calc_SF_Jbt0({1, int(i) + 1, 1, sy.Nsym, 5, 0, sy.Cen, h, float(r.s2)}, F0);
    const float F6 = jbt6(r, int(i) + 1);
    // Zero displacement must not change a single bit, so the kernel is compared exactly with the
    // plain one and with a tolerance against cctbx.
    EXPECT_EQ(F6, F0);
    EXPECT_NEAR(F6, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)), 2e-5 * top);
  }
}

TEST(ModeKernel, ShiftedPositionsMatchCctbx) {
  load(1.0f);
  const auto& ref = reference();
  const auto& s = ref.shifted;
  const double top = max_f2(s);
  int far = 0;
  for (std::size_t i = 0; i < s.refl.size(); ++i) {
    const auto& r = s.refl[i];
    const double want = 0.5 * (std::norm(r.Fp) + std::norm(r.Fm));
    EXPECT_NEAR(jbt6(r, int(i) + 1), want, 2e-5 * top) << r.h[0] << r.h[1] << r.h[2];
    EXPECT_NEAR(jbt6_double(r), want, 1e-6 * top);
    // The reference positions would not do: the comparison can fail.
    if (std::fabs(0.5 * (std::norm(ref.reference.refl[i].Fp) + std::norm(ref.reference.refl[i].Fm)) - want) > 2e-5 * top)
      ++far;
  }
  // The positions checked next exist because the loop above has run the kernel, which builds them
  // on its first call after a load.
  EXPECT_GT(far, 50);
  // Vector 1 (Coeff 0.5, V = (0.1, 0, 0), A = 2) moves Fe1's x by +0.1; the
  // two vectors of O1 add; the vector labelled "ga1" names no atom.
  EXPECT_NEAR(modes::Mode_Position(1)[0], 0.237f, 1e-6f);
  EXPECT_NEAR(modes::Mode_Position(1)[1], 0.221f, 1e-6f);
  // The vectors add amplitude times Coeff times V: 0.4 * 0.5 * 0.01 = 0.002 moves x from 0.402 to
  // 0.404, and 0.4 * 0.05 = 0.02 moves y from 0.118 to 0.138.
  EXPECT_NEAR(modes::Mode_Position(2)[0], 0.402f + 0.4f * 0.5f * 0.01f, 1e-6f);
  EXPECT_NEAR(modes::Mode_Position(2)[1], 0.118f + 0.4f * 0.05f, 1e-6f);
  EXPECT_NEAR(modes::Mode_Position(4)[0], 0.603f - 0.7f * 0.02f, 1e-6f);
  EXPECT_NEAR(modes::Mode_Position(3)[2], 0.452f, 1e-6f);
}

// Amplitude 1 (L 1) moves only Fe1, whose x is refined itself (L 4): it gets
// nothing. Amplitudes 2 and 3 share L 2 with multipliers 1 and 2; O2's Biso
// (L 3) and Ga1's Occ (L 5, at 0) are refined too.
TEST(ModeKernel, DerivativesEqualCentralDifferences) {
  const auto& s = reference().shifted;
  auto setup = [](double shift) {
    load(1.0f);
    const int L[3] = {1, 2, 2};
    const float m[3] = {1.0f, 1.0f, 2.0f};
    for (int j = 1; j <= 3; ++j) {
      tables::Phase_Parameters.Number(1, 97 + j, 1) = L[j - 1];
      tables::Phase_Parameters.Code(1, 97 + j, 1) = m[j - 1];
    }
    // A coordinate with a slot of its own passes no derivative on to the amplitude that moves it.
    // F2 still depends on amplitude 1, so a difference quotient would not give the expected 0, and
    // slot 1 is compared with 0 instead.
    tables::Atom_Tables(1).Number[1] = 4;
    tables::Atom_Tables(1).Code[1] = 1.0f;
    tables::Atom_Tables(3).Number[4] = 3;
    tables::Atom_Tables(3).Code[4] = 1.0f;
    tables::Atom_Tables(4).Number[5] = 5;
    tables::Atom_Tables(4).Code[5] = 1.0f;
    tables::Atom_Tables(4).Value[5] = 0.0f;
    tables::Job_Controls.Number_Of_Refined_Parameters = 5;
    (void)shift;
  };
  // The differences use the double-precision kernel, as single precision would lose too many
  // digits for such small steps. For slot 2 a shift of 0.003 moves amplitude 2 by 0.003 and
  // amplitude 3 by 0.006, according to their multipliers. The tables stay shifted until the next
  // setup.
  auto moved = [&](int L, double d, const Ref_Reflection& r) {
    setup(0);
    if (L == 1) tables::Phase_Parameters.Value(1, 98, 1) += float(d);
    if (L == 2) {
      tables::Phase_Parameters.Value(1, 99, 1) += float(d);
      tables::Phase_Parameters.Value(1, 100, 1) += float(2 * d);
    }
    if (L == 3) tables::Atom_Tables(3).Value[4] += float(d);
    if (L == 4) tables::Atom_Tables(1).Value[1] += float(d);
    if (L == 5) tables::Atom_Tables(4).Value[5] += float(d);
    return jbt6_double(r);
  };
  const double step[6] = {0, 3e-3, 3e-3, 1e-3, 1e-4, 1e-3};
  const double top = max_f2(s);
  int done = 0;
  for (std::size_t i = 0; i < s.refl.size() && done < 12; ++i) {
    const auto& r = s.refl[i];
    // Reflections below one hundredth of the strongest are passed over. The final count of 12
    // makes sure that enough strong ones were compared.
    if (0.5 * (std::norm(r.Fp) + std::norm(r.Fm)) < 0.01 * top) continue;
    ++done;
    setup(0);
    std::vector<double> dd(201);
    jbt6_double(r, &dd);
    auto& D = dimensions::Refinement_Arrays.DERIV;
    for (int L = 1; L <= 5; ++L) D(L) = 0;
    setup(0);
    jbt6(r, int(i) + 1);
    std::vector<float> df(6);
    for (int L = 1; L <= 5; ++L) df[std::size_t(L)] = D(L);  // the next loads clear DERIV
    EXPECT_EQ(dd[1], 0.0);
    EXPECT_EQ(df[1], 0.0f);
    for (int L = 2; L <= 5; ++L) {
      const double h = step[L];
      const double fd = (moved(L, h, r) - moved(L, -h, r)) / (2 * h);
      // Where the slope nearly vanishes, the tolerance refers to a thousandth of the strongest
      // intensity instead of the slope itself.
      const double floor = std::max(std::fabs(fd), 1e-3 * top);
      EXPECT_NEAR(dd[std::size_t(L)], fd, 2e-3 * floor) << "L " << L << " hkl " << r.h[0] << r.h[1] << r.h[2];
      EXPECT_NEAR(df[std::size_t(L)], fd, 3e-3 * floor) << "float L " << L << " hkl " << r.h[0] << r.h[1] << r.h[2];
    }
  }
  EXPECT_EQ(done, 12);
}

TEST(ModeKernel, PositionsAreRebuiltOncePerCycle) {
  load(1.0f);
  const auto& r = reference().shifted.refl[3];
  // The cycle number is what triggers a rebuild: a changed amplitude goes unnoticed in cycle 7 and
  // takes effect in cycle 8, where amplitude 0 brings the x of Fe1 back to 0.137.
  tables::Job_Controls.Current_Cycle = 7;
  const float before = jbt6(r, 4);
  EXPECT_TRUE(modes::Phase_Modes_Ready(1));
  tables::Phase_Parameters.Value(1, 98, 1) = 0.0f;
  EXPECT_EQ(jbt6(r, 4), before);  // same cycle: Fe1 stays shifted
  EXPECT_NEAR(modes::Mode_Position(1)[0], 0.237f, 1e-6f);
  tables::Job_Controls.Current_Cycle = 8;
  EXPECT_NE(jbt6(r, 4), before);
  EXPECT_NEAR(modes::Mode_Position(1)[0], 0.137f, 1e-6f);
  tables::Phase_Parameters.Value(1, 98, 1) = 2.0f;
  // Clearing the flag forces a rebuild within the same cycle. The old amplitude must then return
  // exactly the old value, which shows that displacements start from the stored positions and do
  // not pile up.
  modes::Clear_Phase_Modes_Ready(1);
  EXPECT_EQ(jbt6(r, 4), before);
}

}  // namespace
