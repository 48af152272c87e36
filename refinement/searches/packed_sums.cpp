/*
 * Computes structure factors and intensities of a phase's atoms eight at a time in vector lanes.
 * Pack_Nuclear_Atoms copies the operators and atoms into the shared pk, and Packed_Atom_StrFactors
 * then evaluates one reflection after another from it, with scattering factors from the annealing
 * table. As pk holds a copy of a single phase, it must be packed again when the atoms move or
 * another phase is taken.
 */
#include "refinement/searches/packed_sums.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "library/math/lane_math.h"
#include "platform/runtime/cpu_features.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::searches {

namespace {

using math::lanes::v8f;

struct alignas(32) Lanes {
  v8f v;
};

// The packed phase; the buffers only grow, so that packing allocates
// nothing once they have the phase's size.
struct Packed {
  // blocks is nat divided by 8, rounded up; acentric tells whether sine sums are needed, and
  // friedel_single whether the intensity is that of one reflection and not the mean of a Friedel
  // pair.
  int nsym = 0, nat = 0, blocks = 0, iph = 0, multiplicity = 1;
  bool acentric = true, friedel_single = false;
  std::array<std::array<float, 9>, tables::Max_Phase_Operators> R{};
  std::array<std::array<float, 3>, tables::Max_Phase_Operators> t{};
  std::vector<Lanes> X, Y, Z, B, Occ, Fpp, F, C, S;
} pk;

// cos and sin of 2 pi `turns`, as the integrated intensities' sums take them.
[[gnu::always_inline]] inline void sincos_turns(v8f turns, v8f& s, v8f& c) {
  constexpr float magic = 12582912.0f;
  // At this magnitude floats are spaced by 1, so adding and subtracting magic rounds to the
  // nearest integer; reordering the arithmetic would lose that. For 2.75 turns k is 3 and t is
  // -pi/4, half of the reduced angle -pi/2.
  const v8f k = (turns + magic) - magic;
  const v8f t = (turns - k) * 3.14159265358979f;
  math::lanes::sincos_of_half(t, s, c);
}

// Sums cos and sin over the operators for each atom first, so that the temperature factor,
// occupancy and scattering factors are applied once per atom. The four results are added to, so
// the caller has to start them at zero.
[[gnu::always_inline]] inline void sums(const float H[3], float s2, float& CA, float& CB, float& SA, float& SB) {
  for (int b = 0; b < pk.blocks; ++b) {
    pk.C[static_cast<std::size_t>(b)].v = v8f{};
    pk.S[static_cast<std::size_t>(b)].v = v8f{};
  }
  for (int m = 0; m < pk.nsym; ++m) {
    const auto& r = pk.R[static_cast<std::size_t>(m)];
    const auto& t = pk.t[static_cast<std::size_t>(m)];
    // h' = H R (column c: H1 R(1,c) + H2 R(2,c) + H3 R(3,c)), R row by row.
    const float h0 = H[0] * r[0] + H[1] * r[3] + H[2] * r[6];
    const float h1 = H[0] * r[1] + H[1] * r[4] + H[2] * r[7];
    const float h2 = H[0] * r[2] + H[1] * r[5] + H[2] * r[8];
    const float ht = H[0] * t[0] + H[1] * t[1] + H[2] * t[2];
    for (int b = 0; b < pk.blocks; ++b) {
      const auto q = static_cast<std::size_t>(b);
      const v8f turns = pk.X[q].v * h0 + pk.Y[q].v * h1 + pk.Z[q].v * h2 + ht;
      v8f sn, cs;
      sincos_turns(turns, sn, cs);
      pk.C[q].v += cs;
      // With a centre of symmetry the sine terms of x and -x cancel, so S stays zero and is left
      // out.
      if (pk.acentric) pk.S[q].v += sn;
    }
  }
  v8f ca{}, cb{}, sa{}, sb{};
  for (int q = 0; q < pk.blocks; ++q) {
    const auto u = static_cast<std::size_t>(q);
    v8f w = pk.B[u].v * (-s2);
    math::lanes::exp8(w);
    w *= pk.Occ[u].v;
    const v8f fw = pk.F[u].v * w, gw = pk.Fpp[u].v * w;
    ca += fw * pk.C[u].v;
    cb += gw * pk.C[u].v;
    if (pk.acentric) {
      sa += fw * pk.S[u].v;
      sb += gw * pk.S[u].v;
    }
  }
  for (int l = 0; l < 8; ++l) CA += ca[l], CB += cb[l], SA += sa[l], SB += sb[l];
}
// Inlining compiles the body of sums a second time here with AVX2 instructions; it may be called
// only after the processor check.
[[gnu::target("avx2")]] void sums_avx2(const float H[3], float s2, float& CA, float& CB, float& SA, float& SB) {
  sums(H, s2, CA, CB, SA, SB);
}
void sums_base(const float H[3], float s2, float& CA, float& CB, float& SA, float& SB) { sums(H, s2, CA, CB, SA, SB); }

}  // namespace

// Each refusal returns before pk is touched, so after false pk still describes the phase packed
// earlier and must not be used for this one.
bool Pack_Nuclear_Atoms(int n, int iph, int nsym, int nat, int natoff, int cen) {
  const auto& ph = tables::Phase_Tables(iph);
  const int irf = tables::Phase_Pattern_Tables(iph, n).Irf;
  if (irf == 3 || irf == -4) return false;
  nat = std::max(nat, 0);
  if (natoff + nat > tables::Max_Atoms) return false;
  for (int a = natoff + 1; a <= natoff + nat; ++a) {
    const auto& v = tables::Atom_Tables(a).Value;
    // The sums know only the single exponent from slot 4, so an atom with a value in slots 13 to
    // 18 refuses the whole phase.
    if (v[13] != 0.0f || v[14] != 0.0f || v[15] != 0.0f || v[16] != 0.0f || v[17] != 0.0f || v[18] != 0.0f) return false;
  }
  const auto& ops = ph.Space_Group.Ops;
  pk.nsym = std::clamp(nsym, 0, std::min(static_cast<int>(ops.size()), tables::Max_Phase_Operators));
  for (int m = 0; m < pk.nsym; ++m) {
    const auto& op = ops[static_cast<std::size_t>(m)];
    auto& r = pk.R[static_cast<std::size_t>(m)];
    for (int i = 1; i <= 3; ++i)
      for (int c = 1; c <= 3; ++c) r[static_cast<std::size_t>((i - 1) * 3 + c - 1)] = static_cast<float>(op.Rotation(i, c));
    pk.t[static_cast<std::size_t>(m)] = {op.Translation[0], op.Translation[1], op.Translation[2]};
  }
  pk.nat = nat;
  pk.iph = iph;
  pk.acentric = cen == 1;
  pk.friedel_single = std::abs(irf) == 4 && std::abs(tables::Phase_Pattern_Tables(iph, n).iPow) < 2;
  pk.multiplicity = tables::Phase_Symmetry_Tables(iph).Multiplicity_Int;
  pk.blocks = (nat + 7) / 8;
  const auto size = static_cast<std::size_t>(pk.blocks);
  for (auto* v : {&pk.X, &pk.Y, &pk.Z, &pk.B, &pk.Occ, &pk.Fpp, &pk.F, &pk.C, &pk.S})
    if (v->size() < size) v->resize(size);
  // Runs over whole blocks, so padding lanes overwrite leftovers of a larger phase with zeros: 10
  // atoms take 2 blocks, and the last 6 lanes have occupancy 0 and add nothing.
  for (int j = 0; j < pk.blocks * 8; ++j) {
    const auto q = static_cast<std::size_t>(j / 8), l = static_cast<std::size_t>(j % 8);
    float x = 0, y = 0, z = 0, b = 0, occ = 0, fpp = 0;
    if (j < nat) {
      const int a = natoff + j + 1;
      const auto& v = tables::Atom_Tables(a).Value;
      x = v[1], y = v[2], z = v[3], b = v[4], occ = v[5];
      const int sp = std::abs(tables::Scattering_Tables.Atom_Species(a, n));
      fpp = sp >= 1 && sp <= tables::Max_Scattering_Entries ? tables::Scattering_Tables(sp, n).Real2 : 0.0f;
    }
    pk.X[q].v[l] = x, pk.Y[q].v[l] = y, pk.Z[q].v[l] = z;
    pk.B[q].v[l] = b, pk.Occ[q].v[l] = occ, pk.Fpp[q].v[l] = fpp, pk.F[q].v[l] = 0.0f;
  }
  return true;
}

void Packed_Atom_StrFactors(int n, int ilast, int i, const float H[3], float s2, float& out) {
  out = 0.0f;
  float CA = 0, CB = 0, SA = 0, SB = 0;
  if (s2 > 0.0f && pk.nat > 0) {
    const auto& table = magnetic_sf::Annealing_Scattering_Table;
    // The table holds nat entries per reflection, counted down from ilast: ilast 100, i 98 and nat
    // 10 read entries 21 to 30. ilast must be the row the table was filled from.
    const int row0 = (ilast - i) * pk.nat;
    for (int j = 0; j < pk.nat; ++j)
      pk.F[static_cast<std::size_t>(j / 8)].v[static_cast<std::size_t>(j % 8)] = table.value(row0 + j + 1, 1);
    if (runtime::Cpu_Has_AVX2())
      sums_avx2(H, s2, CA, CB, SA, SB);
    else
      sums_base(H, s2, CA, CB, SA, SB);
  }
  auto& R = dimensions::Refinement_Arrays;
  // Real and imaginary parts of the sum of (f + i f'')(cos + i sin).
  R.ASFA(i, n) = CA - SB;
  R.BSFA(i, n) = CB + SA;
  float I = CA * CA + SA * SA + CB * CB + SB * SB;
  // The cross term turns the mean of the Friedel pair into the square for this reflection: CA = 3,
  // SA = 4, CB = 1, SB = 0 give 26 + 8 = 34, which is 3² + 5².
  if (pk.friedel_single) I += 2.0f * (CB * SA - SB * CA);
  out = static_cast<float>(pk.multiplicity) * I;
}

}  // namespace qv::searches
