#include "pdf/pdf_run_data/supercell.h"

#include <cmath>
#include <string>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include "library/spacegroups/orbits.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/edit_format.h"

namespace qv::pdf_run_data {
namespace {

int nint(float x) { return static_cast<int>(std::lround(x)); }  // halves away from zero

}  // namespace

void Get_Lattice_Translations(const cell::Cell_Type& cell, float rmin, float rmax, int& n,
                              std::vector<Lattice_Translation>& trans, float* dmax) {
  trans.clear();
  const cell::Matrix3& m = cell.Cr_Orth_cel;
  auto length2 = [&m](float i, float j, float k) {
    float s = 0;
    for (int r = 1; r <= 3; ++r) {
      const float v = m(r, 1) * i + m(r, 2) * j + m(r, 3) * k;
      s += v * v;
    }
    return s;
  };
  float d = 0;
  const float diag[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
  for (const auto& g : diag) d = std::max(d, std::sqrt(length2(g[0], g[1], g[2])));
  if (dmax) *dmax = d;
  const float big_r = rmax + d;
  float small_l = rmin - d;
  if (small_l <= 0.1f) small_l = 0.1f;
  const float r2 = big_r * big_r, l2 = small_l * small_l;
  const int na = nint(big_r / cell.Lengths[0]) + 2;
  const int nb = nint(big_r / cell.Lengths[1]) + 2;
  const int nc = nint(big_r / cell.Lengths[2]) + 2;
  std::vector<Lattice_Translation> work;
  std::vector<float> s2;
  work.push_back({0, 0, 0});
  s2.push_back(0);
  // v = i a + j b + k c, built from the columns of Cr_Orth_cel row by row.
  for (int i = -na; i <= na; ++i) {
    const float fi = static_cast<float>(i);
    for (int j = -nb; j <= nb; ++j) {
      const float fj = static_cast<float>(j);
      const float vi[3] = {m(1, 1) * fi + m(1, 2) * fj, m(2, 1) * fi + m(2, 2) * fj, m(3, 1) * fi + m(3, 2) * fj};
      for (int k = -nc; k <= nc; ++k) {
        const float fk = static_cast<float>(k);
        const float x = vi[0] + m(1, 3) * fk, y = vi[1] + m(2, 3) * fk, z = vi[2] + m(3, 3) * fk;
        const float s = x * x + y * y + z * z;
        if (s >= l2 && s < r2) {
          work.push_back({fi, fj, fk});
          s2.push_back(s);
        }
      }
    }
  }
  // Ascending squared length, equal lengths in the order of the box scan:
  // a stable radix sort on the bits of the squared lengths, which order as
  // unsigned integers since none is negative (the origin, 0, stays first).
  n = static_cast<int>(work.size());
  const std::size_t count = work.size();
  std::vector<std::uint32_t> key(count), key2(count);
  std::vector<int> idx(count), idx2(count);
  for (std::size_t q = 0; q < count; ++q) {
    std::memcpy(&key[q], &s2[q], sizeof(float));
    idx[q] = static_cast<int>(q);
  }
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<std::size_t, 2049> start{};
    for (std::size_t q = 0; q < count; ++q) ++start[((key[q] >> shift) & 2047u) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (std::size_t q = 0; q < count; ++q) {
      const std::size_t to = start[(key[q] >> shift) & 2047u]++;
      key2[to] = key[q];
      idx2[to] = idx[q];
    }
    key.swap(key2);
    idx.swap(idx2);
  }
  trans.resize(count);
  for (std::size_t q = 0; q < count; ++q) trans[q] = work[static_cast<std::size_t>(idx[q])];
}

void Generate_Supercell_Atoms(int iphase, const atoms::Atom_Site_List_Type& asym_atoms,
                              const symmetry::SpaceGroup_Type& group, const PDF_Phase_Type& phase,
                              atoms::Atom_Site_List_Type& cell_atoms) {
  // The list keeps its storage from one call to the next: the engine calls
  // this after every change of the model.
  cell_atoms.N_Atoms = 0;
  cell_atoms.Atoms.clear();
  struct Cell_Atom {
    atoms::Vector3 x;
    int op;
    std::string label;
    const atoms::Atom_Site_Type* from;
    atoms::Tensor6 u;
    float occ;
  };
  std::vector<Cell_Atom> unit_cell;
  const float mgp = static_cast<float>(group.Multiplicity);
  symmetry::Orbit_Switches sw;
  sw.no_reduction = true;
  for (int a = 0; a < asym_atoms.N_Atoms && a < static_cast<int>(asym_atoms.Atoms.size()); ++a) {
    const atoms::Atom_Site_Type& at = asym_atoms.Atoms[static_cast<std::size_t>(a)];
    const float q = (at.Mult > 0 && mgp > 0) ? at.Occ / (static_cast<float>(at.Mult) / mgp) : at.Occ;
    const atoms::Tensor6& u6 = at.U;
    const float u[3][3] = {{u6[0], u6[3], u6[4]}, {u6[3], u6[1], u6[5]}, {u6[4], u6[5], u6[2]}};
    int mult = 0;
    std::vector<symmetry::Point> orbit;
    std::vector<int> ops;
    symmetry::Build_Orbit(at.X, group, mult, orbit, &ops, sw);
    std::string base(runtime::Trim_Right(at.Label.view()));
    if (base.size() > static_cast<std::size_t>(Max_Asym_Label)) base.resize(Max_Asym_Label);
    for (int j = 0; j < mult; ++j) {
      const int op = ops[static_cast<std::size_t>(j)];
      const auto& rot = group.Ops[static_cast<std::size_t>(op - 1)].Rotation;
      float ru[3][3] = {}, up[3][3] = {};
      for (int i1 = 0; i1 < 3; ++i1)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) ru[i1][k] += static_cast<float>(rot(i1 + 1, l + 1)) * u[l][k];
      for (int i1 = 0; i1 < 3; ++i1)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) up[i1][k] += ru[i1][l] * static_cast<float>(rot(k + 1, l + 1));
      Cell_Atom c;
      c.x = orbit[static_cast<std::size_t>(j)];
      c.op = op;
      c.label = base + "_" + runtime::Format_Text("(i3.3)", {j + 1});
      c.from = &at;
      c.u = {up[0][0], up[1][1], up[2][2], up[0][1], up[0][2], up[1][2]};
      c.occ = q;
      unit_cell.push_back(c);
    }
  }
  const int na = std::max(phase.supcel[0], 1), nb = std::max(phase.supcel[1], 1), nc = std::max(phase.supcel[2], 1);
  const long long total = static_cast<long long>(unit_cell.size()) * na * nb * nc;
  if (total > 100000000)
    Stop_With_Message("The super-cell of phase " + std::to_string(iphase) + " would hold " + std::to_string(total) +
                      " atoms: too many");
  const int n = static_cast<int>(total);
  Pdf_Run_Data.op_index.grow(n, iphase);
  if (n == 0) return;
  // One finished atom per unit-cell atom, from the initial values an atom
  // list is allocated with; each super-cell atom is a copy of it with its
  // own label and position (the state Allocate_Atom_List(N) and the field
  // settings give, without initialising every record twice).
  atoms::Atom_Site_List_Type initial;
  atoms::Allocate_Atom_List(1, initial);
  std::vector<atoms::Atom_Site_Type> proto(unit_cell.size(), initial.Atoms[0]);
  std::vector<std::string> stem(unit_cell.size());
  for (std::size_t k = 0; k < unit_cell.size(); ++k) {
    const Cell_Atom& c = unit_cell[k];
    atoms::Atom_Site_Type& t = proto[k];
    t.Chem_Symbol = c.from->Chem_Symbol;
    t.Species = c.from->Species;
    t.Biso = c.from->Biso;
    t.U = c.u;
    t.U_Type = c.from->U_Type;
    t.Thermal_Type = c.from->Thermal_Type;
    t.Occ = c.occ;
    t.Mult = 1;
    stem[k] = c.label + "_";
  }
  cell_atoms.Atoms.reserve(static_cast<std::size_t>(n));
  // [i2.2]: two digits, asterisks past 99.
  auto put2 = [](std::string& s, int v) {
    if (v > 99) {
      s += "**";
      return;
    }
    s += static_cast<char>('0' + v / 10);
    s += static_cast<char>('0' + v % 10);
  };
  const float fa = static_cast<float>(na), fb = static_cast<float>(nb), fc = static_cast<float>(nc);
  int m = 0;
  std::string label;
  for (int i1 = 0; i1 < na; ++i1)
    for (int i2 = 0; i2 < nb; ++i2)
      for (int i3 = 0; i3 < nc; ++i3)
        for (std::size_t k = 0; k < unit_cell.size(); ++k) {
          const Cell_Atom& c = unit_cell[k];
          cell_atoms.Atoms.push_back(proto[k]);
          atoms::Atom_Site_Type& t = cell_atoms.Atoms.back();
          ++m;
          label = stem[k];
          put2(label, i1);
          put2(label, i2);
          put2(label, i3);
          t.Label = label;
          t.X = {(c.x[0] + static_cast<float>(i1)) / fa, (c.x[1] + static_cast<float>(i2)) / fb,
                 (c.x[2] + static_cast<float>(i3)) / fc};
          Pdf_Run_Data.op_index(m, iphase) = c.op;
        }
  cell_atoms.N_Atoms = n;
}

}  // namespace qv::pdf_run_data
