#include "pdf/pdf_run_data/supercell.h"

#include <cmath>
#include <string>

#include "library/math/sorting.h"
#include "library/spacegroups/orbits.h"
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
  n = static_cast<int>(work.size());
  std::vector<int> index(work.size());
  math::SORT(lib::Vector_View<const float>(s2), n, lib::Vector_View<int>(index));
  trans.resize(work.size());
  for (std::size_t q = 0; q < work.size(); ++q) trans[q] = work[static_cast<std::size_t>(index[q] - 1)];
}

void Generate_Supercell_Atoms(int iphase, const atoms::Atom_Site_List_Type& asym_atoms,
                              const symmetry::SpaceGroup_Type& group, const PDF_Phase_Type& phase,
                              atoms::Atom_Site_List_Type& cell_atoms) {
  cell_atoms = atoms::Atom_Site_List_Type{};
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
  const int k_atoms = static_cast<int>(unit_cell.size());
  const int n = k_atoms * na * nb * nc;
  if (n > 0) atoms::Allocate_Atom_List(n, cell_atoms);
  cell_atoms.N_Atoms = n;
  Pdf_Run_Data.op_index.grow(n, iphase);
  int m = 0;
  for (int i1 = 0; i1 < na; ++i1)
    for (int i2 = 0; i2 < nb; ++i2)
      for (int i3 = 0; i3 < nc; ++i3)
        for (const Cell_Atom& c : unit_cell) {
          atoms::Atom_Site_Type& t = cell_atoms.Atoms[static_cast<std::size_t>(m)];
          ++m;
          t.Label = c.label + "_" + runtime::Format_Text("(3i2.2)", {i1, i2, i3});
          t.Chem_Symbol = c.from->Chem_Symbol;
          t.Species = c.from->Species;
          t.X = {(c.x[0] + static_cast<float>(i1)) / static_cast<float>(na),
                 (c.x[1] + static_cast<float>(i2)) / static_cast<float>(nb),
                 (c.x[2] + static_cast<float>(i3)) / static_cast<float>(nc)};
          t.Biso = c.from->Biso;
          t.U = c.u;
          t.U_Type = c.from->U_Type;
          t.Thermal_Type = c.from->Thermal_Type;
          t.Occ = c.occ;
          t.Mult = 1;
          Pdf_Run_Data.op_index(m, iphase) = c.op;
        }
}

}  // namespace qv::pdf_run_data
