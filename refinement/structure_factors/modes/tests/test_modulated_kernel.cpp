// The modulated-structure kernel against an explicit supercell summed by
// cctbx (gen_supercell_reference.py): k = (1/2, 0, 0), (1/2, 0, 1/4) and
// (0, 0, 1/3), one and two waves per atom, acentric and centric; the
// supercell factors; the derivatives against central differences; object
// species with their form factor at each operator; the stored structure
// factor of Irf -4.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/set_spacegroup.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/modes/modulated_kernel.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// One modulation wave of an atom: load copies v into seven consecutive Value slots and puts dep
// and dvek into the atom's 1-based Dep and Dvek lists.
struct Wave {
  double v[7];
  int dep, dvek;
};
// The text file gives occ before biso, while the atom table wants Biso in slot 4 and Occ in slot
// 5, so load stores them crosswise.
struct Atom {
  std::string label;
  double x, y, z, occ, biso, fp, fdp, coeff[9];
  std::vector<Wave> waves;
};
// Fp and Fm are the reference factors whose squared moduli are averaged for Irf 0, while Irf 4 is
// held to Fp alone. Indices and s2 stay double for the double kernel and are narrowed only for the
// float one.
struct Refl {
  double h[3], s2;
  std::complex<double> Fp, Fm;
};
// N holds the supercell multiples the kernel has to find from the vectors by itself. It is
// compared with the kernel's result and never given to it.
struct Case {
  std::string name, group;
  double cell[6];
  int cen, N[3];
  std::vector<std::array<double, 3>> vectors;
  std::vector<Atom> atoms;
  std::vector<Refl> refl;
};

// Reads tagged records strictly in order. The tag words are consumed into word without being
// compared, so the data file must keep the sequence of name, cell, group, cen, N, vectors, atoms,
// reflections. A file that cannot be opened gives an empty list, which the count of five in
// MatchesTheExplicitSupercell reports.
std::vector<Case> load_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/supercell_reference.txt");
  std::vector<Case> out;
  std::string word;
  while (in >> word) {
    if (word != "case") continue;
    Case c;
    in >> c.name >> word;
    for (double& v : c.cell) in >> v;
    in >> word;
    // The group symbol contains blanks, so the rest of the line is taken whole. The blank left
    // after the tag comes with it and is dropped by substr(1).
    std::getline(in, c.group);
    c.group = c.group.substr(1);
    int n = 0;
    in >> word >> c.cen >> word >> c.N[0] >> c.N[1] >> c.N[2] >> word >> n;
    c.vectors.resize(std::size_t(n));
    for (auto& k : c.vectors) in >> k[0] >> k[1] >> k[2];
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
      Atom a;
      int nw = 0;
      in >> a.label >> a.x >> a.y >> a.z >> a.occ >> a.biso >> a.fp >> a.fdp;
      for (double& q : a.coeff) in >> q;
      in >> nw;
      for (int w = 0; w < nw; ++w) {
        Wave wv;
        for (double& q : wv.v) in >> q;
        in >> wv.dep >> wv.dvek;
        a.waves.push_back(wv);
      }
      c.atoms.push_back(a);
    }
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
      Refl r;
      double a, b, p, q;
      in >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> a >> b >> p >> q;
      r.Fp = {a, b};
      r.Fm = {p, q};
      c.refl.push_back(r);
    }
    out.push_back(c);
  }
  return out;
}

const std::vector<Case>& cases() {
  // Parsed once, on first use. The tests share the list, so they change the tables that load fills
  // and not the cases.
  static const auto c = load_cases();
  return c;
}

// Rebuilds everything the kernels read for phase 1 and pattern 1 from one case. Each entry is
// replaced by a fresh one, so a test must apply its own changes (species, waves, codes) after this
// call.
void load(const Case& c) {
  auto& ra = dimensions::Refinement_Arrays;
  const int nr = int(c.refl.size());
  // One row per reflection and one phase column. The second argument of the kernel calls selects
  // the row.
  ra.ASFA.allocate({nr, 1});
  ra.BSFA.allocate({nr, 1});
  ra.FHASEN.allocate({nr, 1});
  ra.DERIV.allocate({50});
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = 15;
  ph.Nat = int(c.atoms.size());
  ph.Nvk = int(c.vectors.size());
  symmetry::Set_SpaceGroup(c.group, ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  // The operator count exists only once Set_SpaceGroup has filled the group, and the loop below
  // needs it to look up each operator's rotation.
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = c.cen;
  sym.DepMat = 1;
  for (int o = 1; o <= sym.Nsym; ++o) {
    int idx = 0;
    symmetry::Find_Rotation_Index(ph.Space_Group.Ops[std::size_t(o - 1)].Rotation, 1, symmetry::Num_Rotation_Entries, idx);
    sym.Dep_Index[std::size_t(o)][1] = idx;
    sym.Dep_Phase[std::size_t(o)][1] = 0.0f;
  }
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vectors_Doubled = false;
  for (std::size_t v = 0; v < c.vectors.size(); ++v)
    for (int i = 0; i < 3; ++i) pl.Vk[v + 1][std::size_t(i)] = float(c.vectors[v][std::size_t(i)]);
  // The cell the cycle keeps; slots 6 to 8 get metric values, not lengths,
  // as a run leaves them (the kernel must not read them as the cell).
  for (int i = 0; i < 6; ++i) tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[std::size_t(i)] = float(c.cell[i]);
  for (int i = 0; i < 3; ++i) tables::Phase_Parameters.Value(1, 6 + i, 1) = float(1.0 / (c.cell[i] * c.cell[i]));
  tables::Phase_Pattern_Tables(1, 1) = tables::Phase_Pattern_Entry{};
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Pattern_Tables(1).Fou = 1;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  auto& st = tables::Scattering_Tables;
  st.Species_Count[1] = ph.Nat;
  for (int k = 1; k <= ph.Nat; ++k) {
    const Atom& a = c.atoms[std::size_t(k - 1)];
    auto& e = st(k, 1);
    e = tables::Scattering_Entry{};
    for (int i = 0; i < 9; ++i) e.Coeff[std::size_t(i + 1)] = float(a.coeff[i]);
    e.Real1 = float(a.fp);
    e.Real2 = float(a.fdp);
    // Every atom is a species of its own, so that the coefficients and both anomalous terms can
    // differ from atom to atom.
    st.Atom_Species(k, 1) = k;
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    at.Label = a.label;
    at.Value[1] = float(a.x), at.Value[2] = float(a.y), at.Value[3] = float(a.z);
    at.Value[4] = float(a.biso), at.Value[5] = float(a.occ);
    at.Nki = int(a.waves.size());
    for (std::size_t w = 0; w < a.waves.size(); ++w) {
      // Waves sit one after the other from slot 19: the first takes 19 to 25, the second 26 to 32.
      // The third parameter of the second wave is therefore 19 + 7 + 2 = 28, the slot used in the
      // derivative test.
      for (int q = 0; q < 7; ++q) at.Value[19 + 7 * w + std::size_t(q)] = float(a.waves[w].v[q]);
      at.Dep[w + 1] = a.waves[w].dep;
      at.Dvek[w + 1] = a.waves[w].dvek;
    }
  }
  // Comes last, once the tables are complete, so that nothing the kernel prepared for phase 1 from
  // an earlier case or parameter shift is used again.
  modes::Clear_Modulated_Prepared(1);
}

// The strongest squared modulus in the case sets the scale of the tolerances. A weak or extinct
// reflection would otherwise be held to a relative error that rounding alone exceeds.
double top_f2(const Case& c) {
  double m = 0;
  for (const auto& r : c.refl) m = std::max(m, std::max(std::norm(r.Fp), std::norm(r.Fm)));
  return m;
}

TEST(ModulatedKernel, MatchesTheExplicitSupercell) {
  ASSERT_EQ(cases().size(), 5u);
  for (const auto& c : cases()) {
    load(c);
    EXPECT_EQ(modes::Get_Supercell_Factors(1, 2), (std::array<int, 3>{c.N[0], c.N[1], c.N[2]})) << c.name;
    const auto& sym = tables::Phase_Symmetry_Tables(1);
    const double top = top_f2(c);
    auto& ra = dimensions::Refinement_Arrays;
    // Counts reflections for which the wrong choice between Fp and Fm would be noticed.
    int off_reference = 0;
    for (int form = 0; form < 2; ++form) {
      tables::Phase_Pattern_Tables(1, 1).Irf = form == 0 ? 0 : 4;
      for (std::size_t i = 0; i < c.refl.size(); ++i) {
        const auto& r = c.refl[i];
        const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
        float F2 = 0;
        modes::Calc_SF_Jbt15({1, int(i) + 1, 1, sym.Nsym, 2, 0, sym.Cen, h, float(r.s2)}, F2);
        // With squared moduli of 100 for Fp and 80 for Fm, Irf 0 must give 90 and Irf 4 must give
        // 100.
        const double want = form == 0 ? 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)) : std::norm(r.Fp);
        EXPECT_NEAR(F2, want, 2e-5 * top) << c.name << " form " << form << " h " << r.h[0] << " " << r.h[1] << " " << r.h[2];
        // The other form would not do: the comparison can fail.
        if (std::fabs(std::norm(form == 0 ? r.Fp : r.Fm) - want) > 2e-5 * top) ++off_reference;
        if (form == 0) {
          // Amplitudes go with the square root of the intensity, hence sqrt(top) in the tolerance.
          // The stored parts are those of Fp alone, even though F2 is the average of both.
          EXPECT_NEAR(ra.ASFA(int(i) + 1, 1), r.Fp.real(), 1e-4 * std::sqrt(top)) << c.name;
          EXPECT_NEAR(ra.BSFA(int(i) + 1, 1), r.Fp.imag(), 1e-4 * std::sqrt(top)) << c.name;
        }
      }
    }
    // In a centric structure F(-h) equals F(h) even with anomalous terms, so both forms agree
    // there and the count proves nothing. Only the acentric cases have to tell them apart.
    if (c.cen == 1) {
      EXPECT_GT(off_reference, 10) << c.name;
    }
  }
}

// Checks the denominator of single components first, then how several vectors combine axis by
// axis. 0.3183 gives 22 since 7/22 = 0.31818, while 1/3 is 0.015 away. 0.0004 gives 715 and not 1:
// 1/715 = 0.0013986 lies within 0.001 of it, 1/714 = 0.0014006 does not.
TEST(ModulatedKernel, SupercellFactors) {
  const struct {
    float k;
    int den;
  } comps[] = {{0.5f, 2}, {0.25f, 4}, {0.3183f, 22}, {0.0004f, 715}, {1.25f, 4}, {-0.5f, 2}, {2.0f, 1}, {0.0f, 1}};
  for (const auto& c : comps) EXPECT_EQ(modes::Component_Denominator(c.k), c.den) << c.k;
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vectors_Doubled = false;
  pl.Vk[1] = {0.5f, 0.0f, 0.25f};
  pl.Vk[2] = {0.0f, 1.0f / 3.0f, 0.0f};
  EXPECT_EQ(modes::Get_Supercell_Factors(1, 1), (std::array<int, 3>{2, 1, 4}));
  // On y the first vector asks for 1 and the second for 3, so the cell is tripled there. The other
  // axes keep what the first vector needs.
  EXPECT_EQ(modes::Get_Supercell_Factors(1, 2), (std::array<int, 3>{2, 3, 4}));
  // Vectors marked as in use do not enlarge the cell. With both marked, all three factors fall
  // back to 1.
  ph.Vector_In_Use[1] = ph.Vector_In_Use[2] = 1;  // magnetic vectors
  EXPECT_EQ(modes::Get_Supercell_Factors(1, 2), (std::array<int, 3>{1, 1, 1}));
}

// x, Biso, Occ (at 0), the seven wave parameters of Fe1's wave, the second
// wave's R3 of O1, and betas of an N_t 2 atom (slots 13-18 only: the wave
// parameters of that atom take no exponent term).
TEST(ModulatedKernel, DerivativesEqualCentralDifferences) {
  for (const auto& cc : {cases()[1], cases()[4]}) {
    struct P {
      int atom, slot;
      double step;
    };
    // The position in this list plus one is the parameter number. The shift is added to a float,
    // so it cannot be much smaller: near 0.3 floats are 3e-8 apart, which already puts a step of
    // 1e-5 off by up to 0.15 percent.
    const std::vector<P> ps = {{1, 1, 1e-5}, {1, 19, 1e-4}, {1, 20, 1e-4}, {1, 21, 1e-4}, {1, 22, 1e-4},
                               {1, 23, 1e-4}, {1, 24, 1e-4}, {1, 25, 1e-5}, {2, 4, 1e-4}, {2, 5, 1e-4},
                               {2, 28, 1e-4}, {1, 13, 1e-5}, {1, 16, 1e-5}, {2, 3, 1e-5}};
    // Loads the case afresh and shifts parameter number moved by d; moved = 0 leaves all at their
    // start. Reloading each time keeps shifts from adding up and drops the kernel's prepared data.
    auto setup = [&](int moved, double d) {
      load(cc);
      tables::Atom_Tables(1).N_t = 2;
      tables::Atom_Tables(1).Value[13] = 0.002f;
      tables::Atom_Tables(1).Value[16] = 0.0005f;
      // At zero Occ its derivative cannot be had by dividing the atom's contribution by Occ, so
      // the kernel must form it another way.
      tables::Atom_Tables(2).Value[5] = 0.0f;
      for (std::size_t q = 0; q < ps.size(); ++q) {
        auto& a = tables::Atom_Tables(ps[q].atom);
        a.Number[std::size_t(ps[q].slot)] = int(q) + 1;
        // A code of 1 makes the parameter's derivative equal to that of the slot itself, which is
        // what the differences measure.
        a.Code[std::size_t(ps[q].slot)] = 1.0f;
        if (int(q) + 1 == moved) a.Value[std::size_t(ps[q].slot)] += float(d);
      }
      tables::Job_Controls.Number_Of_Refined_Parameters = int(ps.size());
    };
    // Only a reference: load refills the entry in place, so Nsym and Cen are read anew at each
    // call.
    const auto& sym = tables::Phase_Symmetry_Tables(1);
    auto f2 = [&](const Refl& r, std::vector<double>& dd) {
      double F2 = 0, A = 0, B = 0;
      modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, F2, A, B, dd);
      return F2;
    };
    int done = 0;
    const double top = top_f2(cc);
    for (std::size_t i = 0; i < cc.refl.size() && done < 8; i += 7) {
      const auto& r = cc.refl[i];
      setup(0, 0);
      // Parameters count from 1, so element 0 is unused and the vector is one longer than the
      // list.
      std::vector<double> dd(ps.size() + 1);
      // The call also fills dd at the unshifted point. Weak reflections are passed over, since
      // their differences would vanish in the tolerance.
      if (f2(r, dd) < 1e-3 * top) continue;
      ++done;
      std::vector<double> fl(ps.size() + 1);
      {
        setup(0, 0);
        auto& D = dimensions::Refinement_Arrays.DERIV;
        // Cleared by hand, so that no derivative of an earlier reflection can enter fl.
        for (std::size_t q = 1; q <= ps.size(); ++q) D(int(q)) = 0;
        float F2 = 0;
        const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
        modes::Calc_SF_Jbt15({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, h, float(r.s2)}, F2);
        // Copied out now, because the next setup allocates DERIV again.
        for (std::size_t q = 1; q <= ps.size(); ++q) fl[q] = D(int(q));
      }
      for (std::size_t q = 0; q < ps.size(); ++q) {
        // The derivatives at the shifted points are not wanted; the kernel just needs somewhere to
        // put them.
        std::vector<double> scratch(ps.size() + 1);
        const double h = ps[q].step;
        setup(int(q) + 1, h);
        const double up = f2(r, scratch);
        setup(int(q) + 1, -h);
        const double down = f2(r, scratch);
        const double fd = (up - down) / (2 * h);
        // A derivative near zero is judged on an absolute scale. With top = 1000 the floor is 0.1,
        // and the double kernel may then be off by 2e-4.
        const double floor = std::max(std::fabs(fd), 1e-4 * top);
        EXPECT_NEAR(dd[q + 1], fd, 2e-3 * floor) << cc.name << " parameter " << q + 1;
        EXPECT_NEAR(fl[q + 1], fd, 5e-3 * floor) << cc.name << " float parameter " << q + 1;
      }
    }
    // Guards against passing with nearly every reflection skipped as too weak.
    EXPECT_GE(done, 4) << cc.name;
  }
}

// A stand-in object: a complex factor that changes with the operator's h'.
void test_object(bool, int, int, int, int, float, const float* hp, float& fr, float& fi, float*, float*) {
  // For h' = (1, 1, 2) this gives 0.8 + 0.05 - 0.06 = 0.79 and 0.22. A kernel that evaluated the
  // factor once per reflection, not per operator, would give a different sum. The last two outputs
  // stay unwritten.
  fr = 0.8f + 0.05f * hp[0] - 0.03f * hp[1] * hp[2];
  fi = 0.2f + 0.01f * hp[2];
}

// Atom 1 as an object (species -1): without waves the kernel is the
// ordinary sum, which the nuclear kernel computes with the same object
// factor; with them every derivative still follows the differences.
TEST(ModulatedKernel, ObjectSpeciesTakeTheirFormFactorAtEachOperator) {
  // The hook is global and is put back at the end. The checks in between are EXPECT, not ASSERT,
  // because a fatal one would return early and leave test_object installed.
  const auto saved = structure_factors::Object_Form_Factor;
  structure_factors::Object_Form_Factor = test_object;
  for (const auto& cc : {cases()[0], cases()[1]}) {
    load(cc);
    tables::Scattering_Tables.Atom_Species(1, 1) = -1;
    const auto& sym = tables::Phase_Symmetry_Tables(1);
    const float hs[][3] = {{1, 0, 0}, {1, 1, 0}, {2, 1, 1}, {0, 1, 2}, {1, 2, 3}};
    // Removing the waves must come after load, which sets Nki from the case, and before the first
    // kernel call.
    for (int a = 1; a <= 2; ++a) tables::Atom_Tables(a).Nki = 0;
    for (int irf : {0, 4}) {
      tables::Phase_Pattern_Tables(1, 1).Irf = irf;
      for (const auto& h : hs) {
        // Need not belong to the cell: both kernels get the same value, and only their agreement
        // counts.
        const float s2 = 0.02f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        float mod = 0, plain = 0;
        modes::Calc_SF_Jbt15({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, h, s2}, mod);
        structure_factors::Calc_SF_Jbt0({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, h, s2}, plain);
        EXPECT_NEAR(mod, plain, 1e-5f * std::max(plain, 1.0f)) << cc.name << " irf " << irf << " h " << h[0] << h[1] << h[2];
      }
    }
    tables::Phase_Pattern_Tables(1, 1).Irf = 0;
    // With the waves: x, Biso, Occ and two wave parameters of the object.
    const std::vector<std::pair<int, double>> ps = {{1, 1e-5}, {4, 1e-4}, {5, 1e-4}, {19, 1e-4}, {25, 1e-5}};
    auto setup = [&](int moved, double d) {
      load(cc);
      // load gives atom 1 its ordinary species back, so the object species has to be set again for
      // every shift.
      tables::Scattering_Tables.Atom_Species(1, 1) = -1;
      auto& a = tables::Atom_Tables(1);
      for (std::size_t q = 0; q < ps.size(); ++q) {
        a.Number[std::size_t(ps[q].first)] = int(q) + 1;
        a.Code[std::size_t(ps[q].first)] = 1.0f;
        if (int(q) + 1 == moved) a.Value[std::size_t(ps[q].first)] += float(d);
      }
      tables::Job_Controls.Number_Of_Refined_Parameters = int(ps.size());
    };
    const double top = top_f2(cc);
    int done = 0;
    for (std::size_t i = 0; i < cc.refl.size() && done < 6; i += 5) {
      const auto& r = cc.refl[i];
      std::vector<double> dd(ps.size() + 1), scratch(ps.size() + 1);
      double F2 = 0, A = 0, B = 0;
      setup(0, 0);
      modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, F2, A, B, dd);
      // F2 and dd both come from the unshifted call just above; scratch takes the derivatives of
      // the shifted ones.
      if (F2 < 1e-3 * top) continue;
      ++done;
      for (std::size_t q = 0; q < ps.size(); ++q) {
        const double h = ps[q].second;
        double up = 0, down = 0;
        setup(int(q) + 1, h);
        modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, up, A, B, scratch);
        setup(int(q) + 1, -h);
        modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, down, A, B, scratch);
        const double fd = (up - down) / (2 * h);
        EXPECT_NEAR(dd[q + 1], fd, 2e-3 * std::max(std::fabs(fd), 1e-4 * top)) << cc.name << " slot " << ps[q].first;
      }
    }
    EXPECT_GE(done, 3) << cc.name;
  }
  structure_factors::Object_Form_Factor = saved;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
}

TEST(ModulatedKernel, StoredStructureFactorIsAddedAndKept) {
  const auto& c = cases()[0];
  load(c);
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  const auto& r = c.refl[5];
  // No parameter is refined after load, so dd is just a placeholder here.
  std::vector<double> dd(2);
  double F0 = 0, A0 = 0, B0 = 0, F1 = 0, A1 = 0, B1 = 0;
  // The reference sum without a stored part, taken before Irf is changed.
  modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, F0, A0, B0, dd);
  auto& ra = dimensions::Refinement_Arrays;
  for (int irf : {-4, 3}) {
    tables::Phase_Pattern_Tables(1, 1).Irf = irf;
    // Row 1 is the one the calls below address, and it is set again for each Irf so that both
    // start from the same stored part.
    ra.ASFA(1, 1) = 1.5f;
    ra.BSFA(1, 1) = -2.0f;
    modes::Calc_SF_Jbt15_Double({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, r.h, r.s2}, F1, A1, B1, dd);
    EXPECT_NEAR(A1 - A0, 1.5, 1e-6) << irf;
    EXPECT_NEAR(B1 - B0, -2.0, 1e-6) << irf;
    const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
    float F2 = 0;
    modes::Calc_SF_Jbt15({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, h, float(r.s2)}, F2);
    // The stored part must survive the call; were the total written back, the next cycle would add
    // the atoms a second time. 1.5 is exact in a float, so equality can be asked for.
    EXPECT_EQ(ra.ASFA(1, 1), 1.5f) << irf;
  }
  tables::Phase_Pattern_Tables(1, 1).Irf = -3;  // not a stored part
  ra.ASFA(1, 1) = 1.5f;
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  float F2 = 0;
  modes::Calc_SF_Jbt15({1, 1, 1, sym.Nsym, 2, 0, sym.Cen, h, float(r.s2)}, F2);
  // Here the 1.5 is neither added nor kept: the calculated A0 replaces it.
  EXPECT_NEAR(ra.ASFA(1, 1), A0, 1e-4);
}

}  // namespace
