/*
 * Expands a phase with its magnetic moments into all atoms of the magnetic cell and writes them as
 * a magnetic CIF in P1. Write_MCIF_P1 derives the cell multipliers from the propagation vectors,
 * makes the images of each atom with their moments, reduces the positions into the magnetic cell
 * and lets Remove_Duplicate_Images mark the ones to keep. The images, positions, marks, labels and
 * types are parallel lists under one index, so none of them may be reordered or shortened alone.
 * Problems with the file are reported through say and the routine returns; they do not stop the
 * run.
 */
#include "refinement/structure_exports/mcif_p1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/math/system_utilities.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/restraints.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/cif_common.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/structure_exports/vector_operations.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::structure_exports {
namespace {

// Compared with the sum of the three coordinate differences, in fractions of the magnetic cell as
// called here.
constexpr float Duplicate_Tolerance = 0.001f;
// Phases are kept in cycles and turned into radians with this.
constexpr double Two_Pi = 6.283185307179586;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
// Removes inner blanks as well as outer ones, which closes the gap a number format leaves: "Kv_ 1"
// becomes "Kv_1".
std::string no_blanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// x is in units of the parent cell and may lie outside [0, 1) until the positions are reduced. m
// is the moment along the crystal axes, with the phase of its translation already applied.
struct Image {
  std::array<float, 3> x;
  std::array<float, 3> m;
  int atom;  // the atom it came from
};

// The text goes to the main listing when that is open, and to the run's messages in either case.
void say(const std::string& text) {
  if (runtime::Unit_Is_Open(7)) runtime::Write_Formatted(7, "(A)", {text});
  run_services::Write_Message(text);
}

// The type symbol of a species: MFE3 gives Fe, FE3+ gives Fe3+.
std::string type_symbol(std::string_view typ) {
  std::string s = trim(typ);
  const std::size_t L = s.size();
  // Takes off the leading letter and the closing digit together, so a name ending in a sign, such
  // as MN3+, keeps its M. A two-character name like "M3" ends up empty, hence the tests below.
  if (L >= 2 && (s[0] == 'M' || s[0] == 'J') && s[L - 1] >= '0' && s[L - 1] <= '9') s = s.substr(1, L - 2);
  // The cast matters: toupper is undefined for a negative char.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() > 1) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

// The null vector is left out, because the caller adds the plain lattice translation itself.
// Letters not listed, P among them, give an empty list.
std::vector<std::array<float, 3>> centring_vectors(char letter) {
  switch (letter) {
    case 'A': return {{0.0f, 0.5f, 0.5f}};
    case 'B': return {{0.5f, 0.0f, 0.5f}};
    case 'C': return {{0.5f, 0.5f, 0.0f}};
    case 'I': return {{0.5f, 0.5f, 0.5f}};
    case 'R': return {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}};
    case 'F': return {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}};
    default: return {};
  }
}

}  // namespace

// The first image of a group stays and later ones are compared with kept images only. Along one
// axis, 0, 0.0008 and 0.0016 keep the first and the third: the second is dropped, and the third is
// 0.0016 from the first. The order of positions thus decides which image survives. active is
// resized here and holds 1 for kept and 0 for dropped.
void Remove_Duplicate_Images(const std::vector<std::array<float, 3>>& positions, std::vector<char>& active) {
  const std::size_t n = positions.size();
  active.assign(n, 0);
  // Cells twice the tolerance wide: an image that the test can join to x
  // lies, along every axis, in the cell of x or in the neighbour on the side
  // of x's nearer cell face, so eight cells are searched. The kept images of
  // a cell are chained from its slot of an open-addressed table at least
  // twice as large as the images; cells next to each other along c take
  // slots next to each other.
  constexpr float Width = 2.0f * Duplicate_Tolerance;
  // Each cell index gets 21 bits. Coordinates are limited to 1000 below, so an index stays near
  // 500000 in size, under 2^20, and two different cells cannot share a key even with negative
  // indices.
  auto key = [](std::int64_t i, std::int64_t j, std::int64_t k) {
    return static_cast<std::uint64_t>(((i & 0x1fffff) << 42) | ((j & 0x1fffff) << 21) | (k & 0x1fffff));
  };
  // A power of two, so that mask can replace a division. At most half of the slots fill, which
  // guarantees that probing meets an empty one: 100 images give 256 slots.
  std::size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  const std::size_t mask = capacity - 1;
  // Ends a chain and also marks an empty slot, so it can never be an image number.
  constexpr std::uint32_t None = 0xffffffffu;
  struct Slot {
    std::uint64_t key;
    std::uint32_t head;
  };
  // Emptiness is judged by head and not by key, because key 0 is the real cell (0, 0, 0).
  std::vector<Slot> table(capacity, Slot{0, None});
  std::vector<std::uint32_t> next(n, None);
  auto slot = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
    const std::uint64_t kk = key(i, j, k);
    const std::uint64_t ij = static_cast<std::uint64_t>(((i & 0x1fffff) << 21) | (j & 0x1fffff));
    // k is added after the hash of i and j, which puts neighbours along c into adjacent slots. A
    // negative k wraps as unsigned, and the mask still brings it into the table.
    std::size_t h = static_cast<std::size_t>(((ij * 0x9E3779B97F4A7C15ull) >> 24) + static_cast<std::uint64_t>(k)) & mask;
    while (table[h].head != None && table[h].key != kk) h = (h + 1) & mask;
    // Either the slot of this cell or the empty slot where it would be entered; the callers tell
    // them apart by head.
    return h;
  };
  for (std::size_t j = 0; j < n; ++j) {
    const auto& x = positions[j];
    // The test must come before the conversion to integers, which is undefined for NaN and huge
    // values, and it keeps the indices within the 21 bits of the key.
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2]) || std::fabs(x[0]) > 1000.0f ||
        std::fabs(x[1]) > 1000.0f || std::fabs(x[2]) > 1000.0f) {
      active[j] = 1;  // outside any cell: never joined to another
      continue;
    }
    std::array<std::int64_t, 3> c{}, side{};
    for (int a = 0; a < 3; ++a) {
      // Example: 0.0031 / 0.002 = 1.55 gives cell 1 and side +1, while 0.0025 gives 1.25, cell 1
      // and side -1. The tolerance is half a cell, so a match cannot lie beyond the farther face.
      const float f = x[a] / Width;
      const float fl = std::floor(f);
      c[a] = static_cast<std::int64_t>(fl);
      side[a] = f - fl < 0.5f ? -1 : 1;
    }
    bool duplicate = false;
    // The bits of m choose the axes on which to step to the neighbour: m = 0 is the own cell, m =
    // 5 steps along a and c.
    for (int m = 0; m < 8 && !duplicate; ++m) {
      const std::size_t h = slot(c[0] + ((m & 4) ? side[0] : 0), c[1] + ((m & 2) ? side[1] : 0),
                                 c[2] + ((m & 1) ? side[2] : 0));
      // An empty slot has head None, so a cell without images costs no comparison.
      for (std::uint32_t i = table[h].head; i != None; i = next[i]) {
        const auto& y = positions[i];
        if (std::fabs(x[0] - y[0]) + std::fabs(x[1] - y[1]) + std::fabs(x[2] - y[2]) <= Duplicate_Tolerance) {
          duplicate = true;
          break;
        }
      }
    }
    if (duplicate) continue;
    active[j] = 1;
    // Looked up again because the search ended on a neighbour cell's slot.
    const std::size_t h = slot(c[0], c[1], c[2]);
    // Repeats the same key when the cell already has images, and claims the slot when it is empty.
    table[h].key = key(c[0], c[1], c[2]);
    // The new image goes to the front of the chain; its link has to be set before head is
    // overwritten.
    next[j] = table[h].head;
    table[h].head = static_cast<std::uint32_t>(j);
  }
}

// p is the phase number and first the number of atoms that stand before this phase in the common
// atom table. Arguments out of range return without a message.
void Write_MCIF_P1(int p, int first) {
  if (p < 1 || p > tables::Max_Phases || first < 0) return;
  // A text that is not empty is the reason why no file can be made, and it is passed on to the
  // user.
  if (const std::string why = Scene_File_Refusal(p); !why.empty()) {
    say(why);
    return;
  }
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const auto& pl = tables::Phase_Line_Tables(p);
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  const auto& G = ph.Space_Group;

  // Propagation vectors and multipliers.
  std::vector<std::array<float, 3>> k;
  std::vector<std::string> labels;
  // Without a propagation vector the zero vector is used, which leaves the multipliers at 1.
  if (ph.Nvk == 0) {
    k.push_back({0.0f, 0.0f, 0.0f});
    labels.emplace_back("GM");
  } else {
    int nk = std::clamp(std::abs(ph.Nvk), 0, tables::Max_Vectors_Per_Phase);
    // When the list was doubled with the opposite vectors, only its first half is taken: 4 entries
    // give 2.
    if (ph.Nvk_Opposites == "Y" && pl.Vectors_Doubled) nk /= 2;
    for (int v = 1; v <= nk; ++v) {
      k.push_back(pl.Vk[static_cast<std::size_t>(v)]);
      labels.push_back(no_blanks(runtime::Format_Text("(a,i2)", {"Kv_", v})));
    }
  }
  // For each axis, the number of parent cells in the magnetic cell. The smallest m up to 8 that
  // makes m times the component an integer is taken, and the largest over the vectors is kept:
  // (0.5, 0, 0.25) gives 2, 1, 4. A component with no such m leaves its axis unchanged.
  std::array<int, 3> mult{1, 1, 1};
  for (const auto& v : k)
    for (int c = 0; c < 3; ++c)
      for (int m = 1; m <= 8; ++m)
        if (math::Is_Integer_Value(static_cast<float>(m) * v[c])) {
          mult[c] = std::max(mult[c], m);
          break;
        }
  // The phase of a translated moment is computed with this first vector. The list can be empty
  // after the halving, and the zero vector then stands in.
  const std::array<float, 3> k1 = k.empty() ? std::array<float, 3>{} : k[0];

  // Translations of the magnetic cell with the centrings.
  const std::string symbol(ph.Spg_Symbol.view());
  // The first letter of the space group symbol names the lattice; an empty symbol counts as
  // primitive.
  const auto centring = centring_vectors(symbol.empty() ? 'P' : symbol[0]);
  std::vector<std::array<float, 3>> L;
  // Runs over the parent cells in the magnetic cell, each with its centring points: multipliers 2,
  // 1, 1 and a C lattice give 4 translations.
  for (int i = 0; i < mult[0]; ++i)
    for (int j = 0; j < mult[1]; ++j)
      for (int l = 0; l < mult[2]; ++l) {
        const std::array<float, 3> t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(l)};
        L.push_back(t);
        for (const auto& c : centring) L.push_back({t[0] + c[0], t[1] + c[1], t[2] + c[2]});
      }

  // The images.
  const int nsym = std::min(sym.Nsym, std::min(static_cast<int>(G.Ops.size()), tables::Max_Phase_Operators));
  const bool centric = sym.Cen == 2;
  // Keeps first + i within the atom table.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, tables::Max_Atoms - first));
  std::vector<Image> images;
  // Room for the largest possible number of images. A negative nsym must become 0 first, or its
  // conversion to size_t would ask for an enormous amount.
  images.reserve(static_cast<std::size_t>(nat) * static_cast<std::size_t>(std::max(nsym, 0)) * (centric ? 2u : 1u) *
                 L.size());
  // Adds the images of one atom under one operator for all translations. re and im are the Fourier
  // components of the moment and phase is in cycles; the moment at t is re cos + im sin of 2 pi
  // (k1.t + phase). With k1 = (0.5, 0, 0), t = (1, 0, 0) and phase 0 the cosine is -1 and the
  // moment is reversed. In a centric group each image is followed by its inverse, whose moment is
  // multiplied by inverted_sign.
  auto expand = [&](int atom, const std::array<float, 3>& r, const std::array<float, 3>& re,
                    const std::array<float, 3>& im, float phase, float inverted_sign) {
    for (const auto& t : L) {
      const double th = Two_Pi * (static_cast<double>(k1[0]) * t[0] + static_cast<double>(k1[1]) * t[1] +
                                  static_cast<double>(k1[2]) * t[2] + phase);
      const float c = static_cast<float>(std::cos(th)), s = static_cast<float>(std::sin(th));
      const std::array<float, 3> m{re[0] * c + im[0] * s, re[1] * c + im[1] * s, re[2] * c + im[2] * s};
      images.push_back({{r[0] + t[0], r[1] + t[1], r[2] + t[2]}, m, atom});
      if (centric)
        images.push_back({{-r[0] + t[0], -r[1] + t[1], -r[2] + t[2]},
                          {inverted_sign * m[0], inverted_sign * m[1], inverted_sign * m[2]},
                          atom});
    }
  };
  Matrix3f orth{};
  Vector3f lengths{};
  for (int i = 0; i < 3; ++i) {
    lengths[i] = cell.Lengths[i];
    // The cell's matrix counts from 1, the local one from 0.
    for (int j = 0; j < 3; ++j) orth[i][j] = cell.Orth_Cr_cel(i + 1, j + 1);
  }
  const auto& rot = cycle::Point_Rotation_Table();
  auto tr = [&](int s) {
    // An operator number outside the list counts as +1, no time reversal.
    return s >= 1 && s < static_cast<int>(sym.Time_Reversal.size()) ? sym.Time_Reversal[static_cast<std::size_t>(s)]
                                                                     : 1;
  };
  // The basis functions of all phases stand in one list. o adds up the sets of the earlier phases
  // that have any, so a.Mag can count within its own phase: with 2 and 3 sets before it, Mag 1 is
  // element 6. The conditions have to agree with the way that list was filled.
  int o = 0;
  for (int q = 1; q < p; ++q) {
    const int jb = std::abs(tables::Phase_Tables(q).Jbt);
    if (tables::Phase_Tables(q).Isy == -2 && jb != 0 && jb != 2 && jb != 3 && jb != 4)
      o += std::abs(tables::Phase_Symmetry_Tables(q).MagMat);
  }
  for (int i = 1; i <= nat; ++i) {
    const int j = first + i;
    const auto& a = tables::Atom_Tables(j);
    const std::array<float, 3> x{a.Value[1], a.Value[2], a.Value[3]};
    // With Isy -2 the moments are sums of basis functions; otherwise they come from rotation
    // matrices applied to the atom's own components.
    if (ph.Isy == -2) {
      // An N_t of 0 or 2 has no bit set beside the one worth 2; such an atom is left out in this
      // branch.
      if ((a.N_t & ~2) == 0) continue;
      const int rep = o + a.Mag;
      // An atom whose set is not in the list is passed over.
      if (rep < 1 || rep >= static_cast<int>(tables::Phase_Symmetry_Tables.Basis.size())) continue;
      auto& basis = tables::Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(rep)];
      std::array<float, 10> C{};
      // The nine coefficients are not contiguous: Value[6] to Value[11] are the first six and
      // Value[13] to Value[15] the last three. Value[12] between them is the atom's phase, used in
      // the call of expand.
      for (int b = 1; b <= 6; ++b) C[static_cast<std::size_t>(b)] = a.Value[static_cast<std::size_t>(5 + b)];
      for (int b = 7; b <= 9; ++b) C[static_cast<std::size_t>(b)] = a.Value[static_cast<std::size_t>(6 + b)];
      // C has coefficients for 9 functions at most.
      const int nbas = std::clamp(sym.N_Bas, 0, 9);
      for (int s = 1; s <= nsym; ++s) {
        const auto& op = G.Ops[static_cast<std::size_t>(s - 1)];
        std::array<float, 3> r{}, re{}, im{};
        for (int row = 1; row <= 3; ++row)
          r[row - 1] = static_cast<float>(op.Rotation(row, 1)) * x[0] + static_cast<float>(op.Rotation(row, 2)) * x[1] +
                       static_cast<float>(op.Rotation(row, 3)) * x[2] + op.Translation[row - 1];
        // Sums coefficient times basis function over the functions for operator s, with real and
        // imaginary parts kept apart. An indicator of 1 multiplies the coefficient by i, which
        // swaps the parts and changes one sign.
        for (int b = 1; b <= nbas; ++b) {
          const float c = C[static_cast<std::size_t>(b)];
          const bool imaginary = sym.Bas_Indicator[static_cast<std::size_t>(b)] == 1;
          const auto& br = basis.real(s, b);
          const auto& bi = basis.imag(s, b);
          for (int q = 0; q < 3; ++q) {
            if (imaginary) {  // i c (BR + i BI)
              re[q] -= c * bi[q];
              im[q] += c * br[q];
            } else {
              re[q] += c * br[q];
              im[q] += c * bi[q];
            }
          }
        }
        // The inverse image takes the moment unchanged in this branch, hence the factor 1.
        expand(j, r, re, im, a.Value[12], 1.0f);
      }
    } else {
      Vector3f R{a.Value[6], a.Value[7], a.Value[8]}, I{a.Value[9], a.Value[10], a.Value[11]};
      if (ph.Jbt == -1 || ph.Jbt == -10) {
        Spherical_To_Crystal(a.Value[6], a.Value[7], a.Value[8], orth, lengths, R);
        Spherical_To_Crystal(a.Value[9], a.Value[10], a.Value[11], orth, lengths, I);
      }
      // The inverse image has its moment reversed only in a centric group where operator 1 has no
      // time reversal and operator nsym + 1, the first after the reduced set, has it.
      const float inverted = centric && tr(1) == 1 && tr(nsym + 1) == -1 ? -1.0f : 1.0f;
      for (int s = 1; s <= nsym; ++s) {
        const auto& op = G.Ops[static_cast<std::size_t>(s - 1)];
        std::array<float, 3> r{};
        for (int row = 1; row <= 3; ++row)
          r[row - 1] = static_cast<float>(op.Rotation(row, 1)) * x[0] + static_cast<float>(op.Rotation(row, 2)) * x[1] +
                       static_cast<float>(op.Rotation(row, 3)) * x[2] + op.Translation[row - 1];
        // These defaults serve an atom with Mag 0: matrix 1, factor +1 and no added phase for each
        // operator.
        int code = 1;
        float eps = 1.0f, extra_phase = 0.0f;
        // Guards both indices of the magnetic operator tables; a Mag outside them gives index 0
        // and phase 0.
        const bool known = a.Mag >= 1 && a.Mag <= tables::Max_Operator_Matrices && s <= tables::Max_Phase_Operators;
        if (a.Mag != 0) {
          const int v = known ? sym.Mag_Index[static_cast<std::size_t>(s)][static_cast<std::size_t>(a.Mag)] : 0;
          extra_phase = known ? sym.Mag_Phase[static_cast<std::size_t>(s)][static_cast<std::size_t>(a.Mag)] : 0.0f;
          // The size of v selects the matrix and its sign the factor: v = -5 is matrix 5 with the
          // moment reversed. v = 0 gives a zero moment, and the matrix number falls back to 1 only
          // to keep the lookup below in range.
          code = std::abs(v) >= 1 && std::abs(v) <= 36 ? std::abs(v) : 1;
          eps = v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
        }
        const auto& M = rot[static_cast<std::size_t>(code)];
        std::array<float, 3> re{}, im{};
        for (int row = 0; row < 3; ++row) {
          re[row] = eps * (static_cast<float>(M[row][0]) * R[0] + static_cast<float>(M[row][1]) * R[1] +
                           static_cast<float>(M[row][2]) * R[2]);
          im[row] = eps * (static_cast<float>(M[row][0]) * I[0] + static_cast<float>(M[row][1]) * I[1] +
                           static_cast<float>(M[row][2]) * I[2]);
        }
        // The atom's phase and the operator's phase add up, both in cycles.
        expand(j, r, re, im, a.Value[12] + extra_phase, inverted);
      }
    }
  }

  // Magnetic-cell coordinates in [0, 1).
  std::vector<std::array<float, 3>> positions(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    std::array<float, 3> v{};
    // With a multiplier of 2, x = 1.25 becomes 0.625, and x = -0.25 becomes -0.125 and then 0.875
    // after the reduction. This has to come before the duplicate search, which compares plain
    // differences.
    for (int c = 0; c < 3; ++c) v[c] = images[i].x[c] / static_cast<float>(mult[c]);
    math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(v.data(), 3), lib::Vector_View<float>(v.data(), 3));
    positions[i] = v;
  }
  // Duplicates.
  std::vector<char> active;
  Remove_Duplicate_Images(positions, active);

  // The file.
  const std::string name =
      no_blanks(runtime::Format_Text("(a,i2,a)", {trim(tables::Run_File_Names.File_Code().view()), p, ".mcif"}));
  // Stays negative when no free unit is found, which the test before the open relies on.
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Replace;
  opt.action = runtime::File_Action::Write;
  if (unit < 0 || runtime::Open_Unit(unit, name, opt) != runtime::Io_Ok) {
    say(" => The magnetic CIF file " + name + " could not be opened: it is skipped");
    return;
  }
  // After the first failed write nothing more is written; the result is reported once, after the
  // close.
  bool ok = true;
  auto put = [&](std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    if (ok) ok = runtime::Write_Formatted(unit, fmt, items) == runtime::Io_Ok;
  };
  auto line = [&](std::string_view s) { put("(a)", {s}); };
  line("#  ---------------------------------------------");
  line("#  Magnetic CIF file generated by Quorvane in P1");
  line("#  ---------------------------------------------");
  line("# This is a simple mCIF in P1 in the magnetic unit cell");
  line("# This is valid only for simple commensurate structures");
  line("# (waiting for a more appropriate tool in the future...)");
  line("# MagCIF file for: " + trim(ph.Name.view()));
  // The time stamp is written into a fixed-length text, so the room must exist beforehand.
  std::string stamp(40, ' ');
  math::Write_Time_Stamp(runtime::Text_Ref(stamp));
  line(trim(stamp));
  line(" ");
  line("data_");
  // In CIF a question mark means an unknown value; these items are left for the user to fill in.
  for (const char* s : {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
                        "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?",
                        "loop_", "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
                        "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?",
                        "_magn_diffrn_temperature  ?", "_exptl_crystal_magnetic_properties_details", ";", ";", " ",
                        "_magnetic_space_group_standard_setting  'no'"})
    line(s);
  line("_parent_space_group.name_H-M  \"" + trim(ph.Spg_Symbol.view()) + "\"");
  for (const char* s : {"", "_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?",
                        "_space_group.magn_number_OG   ?", "_space_group.magn_name_OG     ?", "", ""})
    line(s);
  const char* cell_names[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                               "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (int c = 0; c < 6; ++c) {
    // Lengths and their standard deviations grow with the multiplier, while the angles stay: a =
    // 5.0 with multiplier 2 is written as 10.0.
    const float v = c < 3 ? cell.Lengths[c] * static_cast<float>(mult[c]) : cell.Angles[c - 3];
    const float e = c < 3 ? cell.Length_Std[c] * static_cast<float>(mult[c]) : cell.Angle_Std[c - 3];
    std::string t(40, ' ');
    text::Value_Sigma_Text(v, e, runtime::Text_Ref(t));
    // The value is moved to the left; a text of blanks only gives npos, which substr would refuse
    // with an exception.
    const auto b = t.find_first_not_of(' ');
    line(cell_names[c] + trim(b == std::string::npos ? std::string() : t.substr(b)));
  }
  line("");
  line("loop_");
  line("_magnetic_propagation_vector_seq_id");
  line("_magnetic_propagation_vector_kxkykz");
  for (std::size_t v = 0; v < k.size(); ++v) {
    std::string t(80, ' ');
    text::Compact_Fraction_Vector_Text(k[v], runtime::Text_Ref(t));
    std::string f = trim(t);
    const auto b = f.find_first_not_of(' ');
    f = b == std::string::npos ? std::string() : f.substr(b);
    // The outer parentheses are taken off because the vector goes between quotes.
    if (!f.empty() && f.front() == '(') f.erase(0, 1);
    if (!f.empty() && f.back() == ')') f.pop_back();
    line(trim(labels[v]) + "  '" + f + "'");
  }
  // The identity is the only operator listed: in P1 all atoms of the cell are written out, and a
  // further operator would generate them twice.
  for (const char* s : {"", "loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                        "1   x,y,z,+1", "", "loop_", "_atom_site_label", "_atom_site_type_symbol",
                        "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"})
    line(s);
  // Labels and type symbols of the kept images.
  std::vector<std::string> image_labels(images.size()), types(images.size());
  // Kept images are numbered per atom label: Fe1 gives Fe1_1, Fe1_2 and so on. This relies on the
  // images of an atom following one another. Consecutive atoms with the same label go on counting,
  // so their image labels differ.
  std::string previous;
  bool first_active = true;
  int counter = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!active[i]) continue;
    const auto& a = tables::Atom_Tables(images[i].atom);
    const std::string inherited = trim(a.Label.view());
    counter = first_active || inherited != previous ? 1 : counter + 1;
    first_active = false;
    previous = inherited;
    image_labels[i] = cif::Pad(no_blanks(runtime::Format_Text("(a,i5)", {inherited + "_", counter})), 10);
    types[i] = "  " + cif::Pad(type_symbol(a.Typ.view()), 4);
  }
  // The occupancy is written as 1 for each kept image, not taken from the atom.
  for (std::size_t i = 0; i < images.size(); ++i)
    if (active[i])
      put("(a8,a6,3f14.5,f8.4)", {image_labels[i], types[i], positions[i][0], positions[i][1], positions[i][2], 1.0f});
  // The moment loop refers to the atom loop by label, so both must print the label in the same way
  // and pass over the same images.
  for (const char* s : {"", "loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                        "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z"})
    line(s);
  for (std::size_t i = 0; i < images.size(); ++i)
    if (active[i]) put("(a8,3f14.5)", {image_labels[i], images[i].m[0], images[i].m[1], images[i].m[2]});
  line("");
  // The unit is closed even after a failed write, so that it is released; the close can itself
  // reveal an error.
  const bool closed = runtime::Close_Unit(unit) == runtime::Io_Ok;
  if (!ok || !closed) say(" => The magnetic CIF file " + name + " could not be written");
}

}  // namespace qv::structure_exports
