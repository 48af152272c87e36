// Test fixtures of the structure-factor tests: the cctbx reference
// structures of tests/data/sf_reference.txt (gen_sf_reference.py) loaded into
// the run tables as phase 1 of pattern 1, one species per atom.
#pragma once
#include <array>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace sf_test {

// Values stay in double as read from the text and are narrowed to float only when load_phase
// copies them into the run tables.
struct Ref_Atom {
  std::string label;
  double x, y, z, occ, biso;
  std::array<double, 6> beta;
  double fp, fdp;
  std::array<double, 9> coeff;
};
struct Ref_Reflection {
  std::array<int, 3> h;
  double s2;
  std::complex<double> Fp, Fm;  // F(h), F(-h)
};
struct Ref_Structure {
  std::string name, group;
  std::vector<Ref_Atom> atoms;
  std::vector<Ref_Reflection> refl;
};

// Reads each block strictly by line order, with the counts in the text deciding how many atom and
// reflection lines follow. A file that cannot be opened gives an empty vector, and a count that is
// not a number makes std::stoi throw.
inline std::vector<Ref_Structure> load_structures(const std::string& path) {
  std::ifstream in(path);
  std::vector<Ref_Structure> out;
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 matches only at the start of the line, so anything between blocks is
    // skipped.
    if (line.rfind("fixture ", 0) != 0) continue;
    Ref_Structure s;
    s.name = line.substr(8);
    // The cell is read past and not kept, since each reflection line carries its own s2.
    std::getline(in, line);  // cell
    std::getline(in, line);
    s.group = line.substr(6);
    std::getline(in, line);
    int na = std::stoi(line.substr(6));
    for (int i = 0; i < na; ++i) {
      std::getline(in, line);
      std::istringstream is(line);
      Ref_Atom a;
      is >> a.label >> a.x >> a.y >> a.z >> a.occ >> a.biso;
      for (auto& b : a.beta) is >> b;
      is >> a.fp >> a.fdp;
      for (auto& c : a.coeff) is >> c;
      s.atoms.push_back(a);
    }
    std::getline(in, line);
    int nr = std::stoi(line.substr(5));
    for (int i = 0; i < nr; ++i) {
      std::getline(in, line);
      std::istringstream is(line);
      Ref_Reflection r;
      double a, b, c, d;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s2 >> a >> b >> c >> d;
      r.Fp = {a, b};
      r.Fm = {c, d};
      s.refl.push_back(r);
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Room for the reflections and 64 refined parameters.
inline void allocate_arrays(int n_refl) {
  auto& ra = qv::dimensions::Refinement_Arrays;
  ra.ASFA.allocate({n_refl, 1});
  ra.BSFA.allocate({n_refl, 1});
  ra.FHASEN.allocate({n_refl, 1});
  ra.DERIV.allocate({200});
}

// Phase 1 of pattern 1 from `s`: its group, one species per distinct set of
// the file's it1992 coefficients, f' and f'', the atoms with nothing refined.
inline void load_phase(const Ref_Structure& s) {
  using namespace qv;
  // Whole entries are replaced by default ones, so nothing of a structure loaded earlier remains.
  // The reset comes before Set_SpaceGroup, which fills the new entry. While Keep_Nuclear_Atoms is
  // on, call Clear_Nuclear_Prepared after loading, or the kernel may go on using the previous
  // atoms.
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  symmetry::Set_SpaceGroup(s.group, ph.Space_Group);
  ph.Nat = static_cast<int>(s.atoms.size());
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  sym.Multiplicity_Real = static_cast<float>(sym.Cen * ph.Space_Group.Num_Lattice_Points);
  // The square of Multiplicity_Real: a centrosymmetric group with 2 lattice points has Cen = 2, so
  // 4 above and 16 here.
  sym.Multiplicity_Int = sym.Cen * ph.Space_Group.Num_Lattice_Points * sym.Cen * ph.Space_Group.Num_Lattice_Points;
  tables::Phase_Pattern_Tables(1, 1) = tables::Phase_Pattern_Entry{};
  tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Pattern_Tables(1).Fou = 1;
  // With 0 here the kernel adds nothing to DERIV; a test of derivatives sets its parameters after
  // this call.
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  tables::Job_Controls.Cry = 0;
  tables::Job_Controls.Rpa = 0;
  auto& st = tables::Scattering_Tables;
  // Points into s.atoms, which stays unchanged during the call.
  std::vector<const Ref_Atom*> species;
  for (int k = 1; k <= ph.Nat; ++k) {
    const auto& a = s.atoms[static_cast<std::size_t>(k - 1)];
    // Species numbers start at 1, so 0 means no match yet and also ends the search at the first
    // match. Atoms with coefficients P, Q, P get species 1, 2, 1.
    int j = 0;
    for (std::size_t i = 0; i < species.size() && j == 0; ++i)
      if (species[i]->coeff == a.coeff && species[i]->fp == a.fp && species[i]->fdp == a.fdp) j = int(i) + 1;
    if (j == 0) {
      species.push_back(&a);
      j = int(species.size());
      auto& e = st(j, 1);
      e = tables::Scattering_Entry{};
      // Shifts the 0-based file values to slots 1 to 9; slot 0 keeps its default.
      for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = static_cast<float>(a.coeff[static_cast<std::size_t>(i)]);
      e.Real1 = static_cast<float>(a.fp);
      e.Real2 = static_cast<float>(a.fdp);
    }
    st.Species_Count[1] = int(species.size());
    st.Atom_Species(k, 1) = j;
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    at.Label = a.label;
    at.Typ = a.label.substr(0, 2);
    at.Value[1] = static_cast<float>(a.x);
    at.Value[2] = static_cast<float>(a.y);
    at.Value[3] = static_cast<float>(a.z);
    // Slot 4 takes biso and slot 5 occ, the reverse of their order in the file.
    at.Value[4] = static_cast<float>(a.biso);
    at.Value[5] = static_cast<float>(a.occ);
    bool aniso = false;
    for (int i = 0; i < 6; ++i) {
      at.Value[static_cast<std::size_t>(13 + i)] = static_cast<float>(a.beta[static_cast<std::size_t>(i)]);
      aniso = aniso || a.beta[static_cast<std::size_t>(i)] != 0;
    }
    // One nonzero beta is enough for 2; the betas fill slots 13 to 18 in either case.
    at.N_t = aniso ? 2 : 0;
  }
}

}  // namespace sf_test
