#include "pdf/pdf_run_data/supercell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "library/spacegroups/orbits.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/edit_format.h"

namespace qv::pdf_run_data {
namespace {

int nint(float x) { return static_cast<int>(std::lround(x)); }  // halves away from zero

// The two edits of the super-cell labels, parsed once.
const runtime::Edit_Format& edit_i3_3() {
  static const runtime::Edit_Format f = runtime::Parsed_Format("(i3.3)");
  return f;
}
const runtime::Edit_Format& edit_i2_2() {
  static const runtime::Edit_Format f = runtime::Parsed_Format("(i2.2)");
  return f;
}

}  // namespace

long long Lattice_Translation_Box(const cell::Cell_Type& cell, float rmax) {
  const cell::Matrix3& m = cell.Cr_Orth_cel;
  float d = 0;
  const float diag[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
  for (const auto& g : diag) {
    float s = 0;
    for (int r = 1; r <= 3; ++r) {
      const float v = m(r, 1) * g[0] + m(r, 2) * g[1] + m(r, 3) * g[2];
      s += v * v;
    }
    d = std::max(d, std::sqrt(s));
  }
  const double big_r = static_cast<double>(rmax) + d;
  long long box = 1;
  for (int i = 0; i < 3; ++i) {
    const double q = big_r / static_cast<double>(cell.Lengths[static_cast<std::size_t>(i)]);
    if (!(q >= 0.0) || !std::isfinite(q) || q > 1.0e6) return std::numeric_limits<long long>::max();
    box *= 2 * (static_cast<long long>(std::floor(q + 0.5)) + 2) + 1;
  }
  return box;
}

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
  const long long box = Lattice_Translation_Box(cell, rmax);
  if (box > Max_Translation_Box)
    Stop_With_Message("The lattice translations up to " + runtime::Format_Text("(f0.2)", {rmax + d}) +
                      " angstrom would fill a box of " + std::to_string(box) + " points: at most " +
                      std::to_string(Max_Translation_Box) + " are allowed");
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
  // Digits of 11 bits (three passes), or of 8 (four passes over fewer
  // buckets) for the short lists, where the buckets would cost the most.
  const int bits = count < 2560 ? 8 : 11;
  const std::uint32_t mask = (1u << bits) - 1u;
  const std::size_t buckets = std::size_t{mask} + 2;
  std::array<std::size_t, 2049> start;
  for (int shift = 0; shift < 32; shift += bits) {
    std::fill_n(start.begin(), buckets, std::size_t{0});
    for (std::size_t q = 0; q < count; ++q) ++start[((key[q] >> shift) & mask) + 1];
    for (std::size_t b = 1; b < buckets; ++b) start[b] += start[b - 1];
    for (std::size_t q = 0; q < count; ++q) {
      const std::size_t to = start[(key[q] >> shift) & mask]++;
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
  // One finished record per unit-cell atom, from the initial values of an
  // atom record, labelled up to the "_" before the cell indices; each image
  // of the super-cell is a block copy of these with only its positions and
  // the six index characters of its labels written over.
  atoms::Atom_Site_Type initial;
  atoms::Init_Atom_Record(initial);
  std::vector<atoms::Atom_Site_Type> proto;
  std::vector<atoms::Vector3> xcell;  // unit-cell positions, before the super-cell scaling
  std::vector<int> opcell;            // the operator of each
  std::vector<int> stem_length;       // where each label's cell indices start
  const float mgp = static_cast<float>(group.Multiplicity);
  symmetry::Orbit_Switches sw;
  sw.no_reduction = true;
  std::vector<symmetry::Point> orbit;
  std::vector<int> ops;
  std::vector<std::string> jjj;  // [i3.3] of 1, 2, ... as the edit layer writes them
  std::vector<runtime::Out_Item> numbers;
  const std::size_t most = static_cast<std::size_t>(std::max(asym_atoms.N_Atoms, 0)) *
                           static_cast<std::size_t>(std::max(group.Multiplicity, 1));
  if (most <= asym_atoms.Atoms.size() * 192) {  // no group has more operators
    proto.reserve(most);
    xcell.reserve(most);
    opcell.reserve(most);
    stem_length.reserve(most);
  }
  for (int a = 0; a < asym_atoms.N_Atoms && a < static_cast<int>(asym_atoms.Atoms.size()); ++a) {
    const atoms::Atom_Site_Type& at = asym_atoms.Atoms[static_cast<std::size_t>(a)];
    const float q = (at.Mult > 0 && mgp > 0) ? at.Occ / (static_cast<float>(at.Mult) / mgp) : at.Occ;
    const atoms::Tensor6& u6 = at.U;
    const float u[3][3] = {{u6[0], u6[3], u6[4]}, {u6[3], u6[1], u6[5]}, {u6[4], u6[5], u6[2]}};
    int mult = 0;
    symmetry::Build_Orbit(at.X, group, mult, orbit, &ops, sw);
    if (static_cast<int>(jjj.size()) < mult) {
      numbers.clear();
      for (int j = static_cast<int>(jjj.size()) + 1; j <= mult; ++j) numbers.emplace_back(j);
      runtime::Format_Records(edit_i3_3(), numbers, jjj);  // one record per number
      jjj.resize(static_cast<std::size_t>(mult), "***");  // the layer refuses nothing here
    }
    std::string stem(runtime::Trim_Right(at.Label.view()));
    if (stem.size() > static_cast<std::size_t>(Max_Asym_Label)) stem.resize(Max_Asym_Label);
    stem += '_';
    const std::size_t base = stem.size();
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
      stem.resize(base);
      stem += jjj[static_cast<std::size_t>(j)];
      stem += '_';
      atoms::Atom_Site_Type& t = proto.emplace_back(initial);
      t.Label = stem;
      t.Chem_Symbol = at.Chem_Symbol;
      t.Species = at.Species;
      t.Biso = at.Biso;
      t.U = {up[0][0], up[1][1], up[2][2], up[0][1], up[0][2], up[1][2]};
      t.U_Type = at.U_Type;
      t.Thermal_Type = at.Thermal_Type;
      t.Occ = q;
      t.Mult = 1;
      xcell.push_back(orbit[static_cast<std::size_t>(j)]);
      opcell.push_back(op);
      // At most 8 + 5 characters, so the six of the cell indices always fit.
      static_assert(Max_Asym_Label + 5 + 6 <= decltype(t.Label)::capacity());
      stem_length.push_back(static_cast<int>(stem.size()));
    }
  }
  const int na = std::max(phase.supcel[0], 1), nb = std::max(phase.supcel[1], 1), nc = std::max(phase.supcel[2], 1);
  const std::size_t kcell = proto.size();
  const long long total = static_cast<long long>(kcell) * na * nb * nc;
  if (total > 100000000)
    Stop_With_Message("The super-cell of phase " + std::to_string(iphase) + " would hold " + std::to_string(total) +
                      " atoms: too many");
  const int n = static_cast<int>(total);
  Op_Index_Table& op_index = Pdf_Run_Data.op_index;
  op_index.grow(n, iphase);
  std::vector<atoms::Atom_Site_Type>& list = cell_atoms.Atoms;
  if (n == 0) {
    list.clear();
    return;
  }
  // [i2.2] of the cell indices 0, 1, ... (asterisks from 100 on, so the
  // table stops there).
  std::vector<std::string> ii;
  numbers.clear();
  const int top = std::min(std::max({na, nb, nc}) - 1, 100);
  for (int i = 0; i <= top; ++i) numbers.emplace_back(i);
  runtime::Format_Records(edit_i2_2(), numbers, ii);
  ii.resize(static_cast<std::size_t>(top + 1), "**");
  auto index_text = [&ii](int i) -> const std::string& { return ii[static_cast<std::size_t>(std::min(i, 100))]; };
  // The records already held are written over, those beyond are appended.
  const std::size_t held = std::min(list.size(), static_cast<std::size_t>(n));
  list.resize(held);
  list.reserve(static_cast<std::size_t>(n));
  int* op_column = &op_index(1, iphase);
  // (x + i) / n per axis, cell index and unit-cell atom: each is shared by
  // a whole plane of cells.
  std::vector<float> xs[3];
  const int nn[3] = {na, nb, nc};
  for (int c = 0; c < 3; ++c) {
    const float f = static_cast<float>(nn[c]);
    xs[c].resize(static_cast<std::size_t>(nn[c]) * kcell);
    for (int i = 0; i < nn[c]; ++i)
      for (std::size_t k = 0; k < kcell; ++k)
        xs[c][static_cast<std::size_t>(i) * kcell + k] = (xcell[k][static_cast<std::size_t>(c)] + static_cast<float>(i)) / f;
  }
  // The operators repeat cell by cell.
  for (std::size_t at = 0; at < static_cast<std::size_t>(n); at += kcell)
    std::copy(opcell.begin(), opcell.end(), op_column + at);
  char suffix[6];
  std::size_t first = 0;
  for (int i1 = 0; i1 < na; ++i1) {
    std::memcpy(suffix, index_text(i1).data(), 2);
    for (int i2 = 0; i2 < nb; ++i2) {
      std::memcpy(suffix + 2, index_text(i2).data(), 2);
      for (int i3 = 0; i3 < nc; ++i3) {
        std::memcpy(suffix + 4, index_text(i3).data(), 2);
        // The block of this cell, finished in place of the last one.
        const float* x1 = xs[0].data() + static_cast<std::size_t>(i1) * kcell;
        const float* x2 = xs[1].data() + static_cast<std::size_t>(i2) * kcell;
        const float* x3 = xs[2].data() + static_cast<std::size_t>(i3) * kcell;
        for (std::size_t k = 0; k < kcell; ++k) {
          atoms::Atom_Site_Type& t = proto[k];
          std::memcpy(t.Label.data() + stem_length[k], suffix, sizeof suffix);
          t.X = {x1[k], x2[k], x3[k]};
        }
        const std::size_t over = first < held ? std::min(kcell, held - first) : 0;
        if (over > 0) std::copy_n(proto.data(), over, list.data() + first);
        if (over < kcell) list.insert(list.end(), proto.begin() + static_cast<std::ptrdiff_t>(over), proto.end());
        first += kcell;
      }
    }
  }
  cell_atoms.N_Atoms = n;
}

}  // namespace qv::pdf_run_data
