// The P 21/c flipping-ratio fixture (tests/data/flipping_reference.txt from
// gen_flipping_reference.py) read and installed as phase 1 of pattern 1:
// a QUAD, a DISP and an MPOL atom and two oxygen atoms, 120 reflections with
// their q, scale codes, observed ratios and the script's values.
#pragma once
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/magnetic_factors/tests/model_atom.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace magnetic_factors_test {

// One ATOM line of the file. When the line ends after occ the atom carries no density model: model
// stays false, ints, slots and frame keep their empty defaults, and code is installed as the plain
// Typ.
struct Fixture_Atom {
  std::string label, code;
  float b = 0, x[3]{}, B = 0, occ = 0;
  bool model = false;
  std::array<int, 6> ints{};
  std::vector<float> slots;
  std::array<float, 9> frame{};  // rows
};

// One REFL line. The measured inputs are float like the run arrays, while the script's results are
// double. R[m] is the ratio under extinction model m. FN and FM are (real, imaginary) for the
// acentric sums; FMc, Rc and the values after them belong to the centric sums over two operators.
struct Fixture_Refl {
  float h[3]{}, s2 = 0, q = 0, fobs = 0, sigm = 0;
  int icod = 0;
  double FN[2]{}, FM[2]{}, R[5]{}, FMc[2]{}, Rc = 0, alfi = 0, beti = 0, aux1 = 0, aux2 = 0;
};

struct Flipping_Fixture {
  std::array<float, 6> cell{};
  std::array<float, 9> cr_orth{};
  float lambda = 0, polarp = 0, polarm = 0;
  std::array<float, 6> scales{}, geom3{};
  // Indexed by extinction model; each list is as long as that model has parameters.
  std::array<std::vector<float>, 5> ext;
  std::vector<std::array<float, 12>> ops;
  std::vector<Fixture_Atom> atoms;
  std::array<float, 28> mpol{};
  std::vector<Fixture_Refl> refl;
};

// Dispatches on the first word of each line, so keyed lines may come in any order, but operators,
// atoms and reflections keep their file order, which later becomes their numbering. Unknown keys
// are skipped. A file that cannot be opened gives an empty fixture without an error; the
// reflection count then shows it.
inline Flipping_Fixture Read_Flipping_Fixture(const char* file = "flipping_reference.txt") {
  Flipping_Fixture f;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "CELL") {
      for (auto& x : f.cell) s >> x;
    } else if (key == "CRORTH") {
      for (auto& x : f.cr_orth) s >> x;
    } else if (key == "RUN") {
      s >> f.lambda >> f.polarp >> f.polarm;
    } else if (key == "SCALES") {
      for (auto& x : f.scales) s >> x;
    } else if (key == "GEOM") {
      // Only the first three elements are read; the other three stay 0.
      for (int i = 0; i < 3; ++i) s >> f.geom3[static_cast<std::size_t>(i)];
    } else if (key == "EXT") {
      int m;
      s >> m;
      // Reads to the end of the line, so the parameter count needs no entry in the file.
      for (float x; s >> x;) f.ext[static_cast<std::size_t>(m)].push_back(x);
    } else if (key == "OP") {
      std::array<float, 12> o{};
      for (auto& x : o) s >> x;
      f.ops.push_back(o);
    } else if (key == "ATOM") {
      Fixture_Atom a;
      s >> a.label >> a.code >> a.b >> a.x[0] >> a.x[1] >> a.x[2] >> a.B >> a.occ;
      std::string w;
      // For an atom without a model this extraction fails at the end of the line and the block is
      // skipped.
      if (s >> w && w == "INTS") {
        a.model = true;
        for (auto& i : a.ints) s >> i;
        int n;
        // w swallows the word in front of the count, and again the one in front of the frame.
        s >> w >> n;
        a.slots.resize(static_cast<std::size_t>(n));
        for (auto& x : a.slots) s >> x;
        s >> w;
        for (auto& x : a.frame) s >> x;
      }
      f.atoms.push_back(a);
    } else if (key == "MPOL") {
      for (auto& x : f.mpol) s >> x;
    } else if (key == "REFL") {
      Fixture_Refl r;
      std::string w;
      s >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> r.q >> r.icod >> r.fobs >> r.sigm >> r.FN[0] >> r.FN[1] >> r.FM[0] >>
          r.FM[1];
      for (auto& x : r.R) s >> x;
      s >> w >> r.FMc[0] >> r.FMc[1] >> r.Rc >> r.alfi >> r.beti >> r.aux1 >> r.aux2;
      f.refl.push_back(r);
    }
  }
  return f;
}

// Phase 1 of pattern 1 with `nops` of the operators; extinction model `ext`;
// every model slot, the six scales and Ext1..Ext6 refined when `refine`.
inline void Install_Flipping_Fixture(const Flipping_Fixture& f, int ext, bool refine, int nops = 4) {
  namespace t = qv::tables;
  auto& ph = t::Phase_Tables(1);
  // Starting from a fresh entry keeps the settings of an earlier installation out of this one.
  ph = t::Phase_Entry{};
  ph.Nat = static_cast<int>(f.atoms.size());
  ph.Space_Group.Ops.clear();
  ph.Space_Group.Num_Lattice_Points = 1;
  for (int o = 0; o < nops; ++o) {
    const auto& v = f.ops[static_cast<std::size_t>(o)];
    qv::symmetry::Symmetry_Operator_Type op{};
    for (int i = 1; i <= 3; ++i) {
      // The operator is stored as nine rotation elements by rows, then three translations: element
      // (2,3) is v[5], and the translations are v[9] to v[11].
      for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = static_cast<int>(v[static_cast<std::size_t>((i - 1) * 3 + j - 1)]);
      op.Translation[static_cast<std::size_t>(i - 1)] = v[static_cast<std::size_t>(8 + i)];
    }
    ph.Space_Group.Ops.push_back(op);
  }
  auto& cell = t::Phase_Cell[1];
  qv::cell::Set_Cell_Params({f.cell[0], f.cell[1], f.cell[2]}, {f.cell[3], f.cell[4], f.cell[5]}, cell);
  qv::magnetic_factors::Occupancy_Factor[1] = 1.0f;
  auto& it = t::Integrated_Intensity_Tables(1, 1);
  it = t::Integrated_Intensity_Entry{};
  it.Lambda = f.lambda;
  it.Itypdata = 2;
  t::Integrated_Intensity_Tables.Nuclear_SF_Flag = false;
  auto& J = t::Job_Controls;
  J.Polarp = f.polarp;
  J.Polarm = f.polarm;
  J.Cry = 0;
  // This is not the highest parameter number: the slots of a model atom in position 3 start at
  // 120.
  J.Number_Of_Refined_Parameters = refine ? 100 : 0;
  // With 6 the magnetic amplitude is solved from the observed ratio, which the centric test
  // compares; with 4 ALFI merely repeats ASFA.
  t::Pattern_Tables(1).Fou = 6;
  t::Phase_Line_Tables(1).Ext_Model = ext;
  auto& pp = t::Phase_Parameters;
  // The sixth scale lives in slot 12, not 6, so scale code 6 must be looked up there.
  const int scale_slots[6] = {1, 2, 3, 4, 5, 12};
  for (int i = 0; i < 6; ++i) {
    pp.Value(1, scale_slots[i], 1) = f.scales[static_cast<std::size_t>(i)];
    pp.Number(1, scale_slots[i], 1) = refine ? 1 + i : 0;
    pp.Code(1, scale_slots[i], 1) = 1.0f;
  }
  // All six extinction slots are written, with zeros past the model's own parameters, so values of
  // a previously installed model cannot linger. A one-parameter model gets number 7 in slot 13 and
  // 0, not refined, in slots 14 to 18.
  for (int m = 0; m < 6; ++m) {
    const auto& e = f.ext[static_cast<std::size_t>(ext)];
    pp.Value(1, 13 + m, 1) = m < static_cast<int>(e.size()) ? e[static_cast<std::size_t>(m)] : 0.0f;
    pp.Number(1, 13 + m, 1) = refine && m < static_cast<int>(e.size()) ? 7 + m : 0;
    pp.Code(1, 13 + m, 1) = 1.0f;
  }
  auto& st = t::Scattering_Tables;
  for (std::size_t k = 0; k < f.atoms.size(); ++k) {
    const auto& fa = f.atoms[k];
    const int a = static_cast<int>(k) + 1;
    if (fa.model) {
      // This resets both the atom entry and its record, so the frame, numbers and multipliers must
      // be set after it.
      Set_Model_Atom(a, fa.code, fa.ints, fa.slots, false);
      auto& rec = t::Orbital_Model_Records(a);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          rec.Local_Frame_Matrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = fa.frame[static_cast<std::size_t>(3 * i + j)];
      // Refined-parameter numbers 20 + 50 (atom - 1) + slot - 19, multiplier 1.
      auto& at = t::Atom_Tables(a);
      // Slot 22 of atom 2 gets 20 + 50 + 3 = 73. At most 46 slots (19 to 64) fit below the stride
      // of 50, so atoms never share a number.
      for (int s = 19; s < 19 + static_cast<int>(fa.slots.size()); ++s) {
        at.Number[static_cast<std::size_t>(s)] = refine ? 20 + 50 * (a - 1) + s - 19 : 0;
        at.Code[static_cast<std::size_t>(s)] = 1.0f;
      }
    } else {
      auto& at = t::Atom_Tables(a);
      at = t::Atom_Entry{};
      at.Typ = fa.code;
    }
    // Common to both branches, and placed after them because each replaces the whole entry.
    auto& at = t::Atom_Tables(a);
    for (int i = 0; i < 3; ++i) at.Value[static_cast<std::size_t>(1 + i)] = fa.x[i];
    at.Value[4] = fa.B;
    at.Value[5] = fa.occ;
    auto& e = st(a, 1);
    e = t::Scattering_Entry{};
    e.Real1 = fa.b;
    // The negative sign marks an atom with a density model; a positive species makes it purely
    // nuclear.
    st.Atom_Species(a, 1) = fa.model ? -a : a;
    // -10 refers to scattering entry 10, filled after the loop; it lies beyond the entries of the
    // five atoms.
    st.Atom_Mag_Species(a, 1) = fa.code == "MPOL" ? -10 : 0;
  }
  auto& m = st(10, 1);
  m = t::Scattering_Entry{};
  // Coefficients are stored from index 1, so the 28 values fill 1 to 28.
  for (int i = 0; i < 28; ++i) m.Coeff[static_cast<std::size_t>(i + 1)] = f.mpol[static_cast<std::size_t>(i)];

  auto& D = t::Run_Dimensions;
  const int nr = static_cast<int>(f.refl.size());
  // The tests read BK at MaxPOINT - MaxREFLX + r. With 120 reflections that is 260 - 130 + r, at
  // most 250, inside the allocation.
  D.MaxREFLX = nr + 10;
  D.MaxPOINT = 2 * D.MaxREFLX;
  auto& ra = qv::dimensions::Refinement_Arrays;
  for (auto* a : {&ra.GAM, &ra.FOBS, &ra.SIGM, &ra.GGI, &ra.CCI, &ra.ASFA, &ra.BSFA, &ra.FHASEN, &ra.ALFI, &ra.BETI})
    a->allocate({nr, 1});
  ra.ICOD.allocate({nr, 1});
  ra.REFS.allocate({nr, 6, 1});
  ra.Aux_Arr.allocate({4, nr});
  ra.BK.allocate({D.MaxPOINT, 1});
  // Covers every parameter number in use, including those up to 224 that the derivative test adds
  // for structural parameters.
  ra.DERIV.allocate({300});
  for (int r = 1; r <= nr; ++r) {
    const auto& x = f.refl[static_cast<std::size_t>(r - 1)];
    ra.GAM(r, 1) = x.q;
    ra.FOBS(r, 1) = x.fobs;
    ra.SIGM(r, 1) = x.sigm;
    ra.ICOD(r, 1) = x.icod;
    // Columns 1 to 3 hold the same geometry for each reflection; columns 5 and 6 are where a test
    // puts given nuclear structure factors.
    for (int c = 1; c <= 3; ++c) ra.REFS(r, c, 1) = f.geom3[static_cast<std::size_t>(c - 1)];
  }
}

}  // namespace magnetic_factors_test
