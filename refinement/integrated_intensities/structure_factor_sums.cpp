/*
 * Sums the structure factor of one reflection over the atoms and symmetry operators of a phase and
 * returns its intensity times the multiplicity. Check_Atoms_Reflections_Size has to run first: it
 * fills a shared table with one row of scattering factors per atom and reflection, which sum finds
 * again from ilast, i and nat, so both need the same values. Sum_Atom_StrFactors and
 * Sum_Mode_StrFactors differ only in where the atom positions come from. The sums take eight atoms
 * at a time in buffers shared by all calls, so two calls must not overlap.
 */
#include "refinement/integrated_intensities/structure_factor_sums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/math/lane_math.h"
#include "platform/runtime/cpu_features.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

float species_factor(int n, int j, float s2, bool electrons) {
  const auto& pat = tables::Pattern_Tables(n);
  if (j < 1 || j > tables::Max_Scattering_Entries) return 0.0f;
  const auto& e = tables::Scattering_Tables(j, n);
  // A negative Nsc lets the first -Nsc entries come from tables, read at 2000 s: s2 = 0.04 looks
  // up 400. A tabulated value returns before the electron conversion below.
  if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
    float f = 0.0f;
    structure_factors::Interpolate_Scat_Factor(n, 2000.0f * std::sqrt(s2), j, f);
    return f + e.Real1;
  }
  const auto& q = e.Coeff;
  const float f = q[1] * std::exp(-q[2] * s2) + q[3] * std::exp(-q[4] * s2) + q[5] * std::exp(-q[6] * s2) +
                  q[7] * std::exp(-q[8] * s2) + q[9] + e.Real1;
  // The electron branch is the Mott-Bethe form, with q[11] in the place of the atomic number. It
  // divides by s2, so the caller handles s2 = 0 itself.
  return electrons ? (q[11] - f) * 0.023934f / s2 : f;
}

// Same choice between table and Gaussians as species_factor, but with three Gaussians and a
// constant, and without adding Real1.
float magnetic_factor(int n, int u, float s2) {
  const auto& pat = tables::Pattern_Tables(n);
  if (u < 1 || u > tables::Max_Scattering_Entries) return 0.0f;
  const auto& e = tables::Scattering_Tables(u, n);
  if (pat.Nsc < 0 && u <= -pat.Nsc && e.N_Points > 0) {
    float g = 0.0f;
    structure_factors::Interpolate_Scat_Factor(n, 2000.0f * std::sqrt(s2), u, g);
    return g;
  }
  const auto& c = e.Coeff;
  return c[1] * std::exp(-c[2] * s2) + c[3] * std::exp(-c[4] * s2) + c[5] * std::exp(-c[6] * s2) + c[7];
}

// The operators' images of H and H·t, formed once per reflection, and the
// atoms of the call in blocks of eight lanes (positions, the anisotropic
// flag of each block); the buffers only grow, so that a call allocates
// nothing once they have the phase's size.
// Eight lanes as a vector element (a vector-extension type loses its size
// as a template argument).
struct alignas(32) Lanes {
  math::lanes::v8f v;
  // A lane is set through the vector itself: a reference to one element of
  // a vector-extension value is not portable C++ (clang refuses it).
  void set(std::size_t l, float x) { v[l] = x; }
};
// h and ht have one entry per operator; the vectors have one element per block of eight atoms,
// while aniso has one flag per atom. C and S collect each atom's cosine and sine sums over the
// operators.
struct Work {
  std::array<std::array<float, 3>, tables::Max_Phase_Operators> h;
  std::array<float, tables::Max_Phase_Operators> ht;
  std::vector<Lanes> X, Y, Z, C, S, B, Occ, F, Fpp;
  std::vector<unsigned char> aniso;
};
Work work;

using math::lanes::v8f;

// cos and sin of 2 pi `turns`: the turns reduced to [-1/2, 1/2] by rounding
// (exact below 2^22), then the series of the half angle.
[[gnu::always_inline]] inline void sincos_turns(v8f turns, v8f& s, v8f& c) {
  constexpr float magic = 12582912.0f;  // 1.5 x 2^23: x + magic - magic rounds x
  // Adding magic pushes the fraction out of the mantissa, so the two steps must not be
  // reassociated. For 2.75 turns k is 3 and t is -0.25 pi, half of the angle -pi/2, which gives
  // sine -1 and cosine 0.
  const v8f k = (turns + magic) - magic;
  const v8f t = (turns - k) * 3.14159265358979f;
  math::lanes::sincos_of_half(t, s, c);
}

// The sums of one reflection over the blocks of atoms (body built twice:
// the base set and AVX2).
[[gnu::always_inline]] inline void block_sums(int nsym, int blocks, bool acentric) {
  for (int b = 0; b < blocks; ++b) {
    work.C[static_cast<std::size_t>(b)].v = v8f{};
    work.S[static_cast<std::size_t>(b)].v = v8f{};
  }
  for (int m = 0; m < nsym; ++m) {
    const auto& hp = work.h[static_cast<std::size_t>(m)];
    const float h0 = hp[0], h1 = hp[1], h2 = hp[2], ht = work.ht[static_cast<std::size_t>(m)];
    for (int b = 0; b < blocks; ++b) {
      const auto q = static_cast<std::size_t>(b);
      const v8f turns = work.X[q].v * h0 + work.Y[q].v * h1 + work.Z[q].v * h2 + ht;
      v8f sn, cs;
      sincos_turns(turns, sn, cs);
      work.C[q].v += cs;
      if (acentric) work.S[q].v += sn;
    }
  }
}
// Inlining the shared body here lets it be built with AVX2 instructions; the function may run only
// after the processor check in sum.
[[gnu::target("avx2")]] void block_sums_avx2(int nsym, int blocks, bool acentric) {
  block_sums(nsym, blocks, acentric);
}
void block_sums_base(int nsym, int blocks, bool acentric) { block_sums(nsym, blocks, acentric); }

// position maps an atom number to its coordinates. ilast and nat must be those the scattering
// table was filled with; cen = 1 means that the sine sums are needed too.
template <class Position>
void sum(int n, int ilast, int i, int iph, int nsym, int nat, int natoff, int cen, const float H[3], float s2,
         float& out, Position position) {
  out = 0.0f;
  auto& R = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(iph);
  const auto& ops = ph.Space_Group.Ops;
  nsym = std::clamp(nsym, 0, std::min(static_cast<int>(ops.size()), tables::Max_Phase_Operators));
  nat = std::max(nat, 0);
  const bool acentric = cen == 1;
  for (int m = 0; m < nsym; ++m) {
    const auto& op = ops[static_cast<std::size_t>(m)];
    // The indices multiply the rotation from the left, so H (R x + t) becomes hp x + ht and the
    // atoms need not be transformed.
    auto& hp = work.h[static_cast<std::size_t>(m)];
    for (int c = 1; c <= 3; ++c)
      hp[static_cast<std::size_t>(c - 1)] = H[0] * static_cast<float>(op.Rotation(1, c)) +
                                            H[1] * static_cast<float>(op.Rotation(2, c)) +
                                            H[2] * static_cast<float>(op.Rotation(3, c));
    work.ht[static_cast<std::size_t>(m)] =
        H[0] * op.Translation[0] + H[1] * op.Translation[1] + H[2] * op.Translation[2];
  }
  const auto& table = magnetic_sf::Annealing_Scattering_Table;
  float CA = 0, CB = 0, SA = 0, SB = 0;
  if (s2 > 0.0f && nat > 0) {
    // The atoms in blocks of eight; a block with an anisotropic atom is
    // summed atom by atom below, with its Debye-Waller factor per operator.
    const int blocks = (nat + 7) / 8;
    if (work.X.size() < static_cast<std::size_t>(blocks))
      for (auto* v : {&work.X, &work.Y, &work.Z, &work.C, &work.S, &work.B, &work.Occ, &work.F, &work.Fpp})
        v->resize(static_cast<std::size_t>(blocks));
    if (work.aniso.size() < static_cast<std::size_t>(blocks * 8)) work.aniso.resize(static_cast<std::size_t>(blocks * 8));
    bool any_aniso = false;
    // Rows were filled from ilast downwards: with ilast = 100, i = 98 and nat = 5, row0 is 10 and
    // the atoms take rows 11 to 15.
    const int row0 = (ilast - i) * nat;
    for (int j = 0; j < blocks * 8; ++j) {
      const auto q = static_cast<std::size_t>(j / 8), l = static_cast<std::size_t>(j % 8);
      std::array<float, 3> x{};
      float b = 0, occ = 0, f = 0, fpp = 0;
      bool an = false;
      // Lanes past the last atom keep occupancy 0 and so add nothing, whatever their cosine.
      if (j < nat) {
        const int a = natoff + j + 1;
        const auto& v = tables::Atom_Tables(a).Value;
        x = position(a);
        an = v[13] != 0.0f || v[14] != 0.0f || v[15] != 0.0f || v[16] != 0.0f || v[17] != 0.0f || v[18] != 0.0f;
        b = v[4], occ = v[5];
        f = table.value(row0 + j + 1, 1);
        const int sp = std::abs(tables::Scattering_Tables.Atom_Species(a, n));
        fpp = sp >= 1 && sp <= tables::Max_Scattering_Entries ? tables::Scattering_Tables(sp, n).Real2 : 0.0f;
      }
      work.aniso[static_cast<std::size_t>(j)] = an;
      any_aniso = any_aniso || an;
      work.X[q].set(l, x[0]);
      work.Y[q].set(l, x[1]);
      work.Z[q].set(l, x[2]);
      work.B[q].set(l, b);
      work.Occ[q].set(l, occ);
      work.F[q].set(l, f);
      work.Fpp[q].set(l, fpp);
    }
    if (runtime::Cpu_Has_AVX2())
      block_sums_avx2(nsym, blocks, acentric);
    else
      block_sums_base(nsym, blocks, acentric);
    // Anisotropic atoms again, atom by atom, with the Debye-Waller factor
    // of each operator's image.
    if (any_aniso)
      for (int j = 0; j < nat; ++j) {
        if (!work.aniso[static_cast<std::size_t>(j)]) continue;
        const int a = natoff + j + 1;
        const auto& v = tables::Atom_Tables(a).Value;
        const std::array<float, 3> x = position(a);
        float Cj = 0, Sj = 0;
        for (int m = 0; m < nsym; ++m) {
          // hp holds the rotated indices, so each operator has its own factor, which cannot be
          // taken out of the operator sum as the isotropic one is.
          const auto& hp = work.h[static_cast<std::size_t>(m)];
          const float T =
              std::exp(-(v[13] * hp[0] * hp[0] + v[14] * hp[1] * hp[1] + v[15] * hp[2] * hp[2] +
                         2.0f * v[16] * hp[0] * hp[1] + 2.0f * v[17] * hp[0] * hp[2] + 2.0f * v[18] * hp[1] * hp[2]));
          v8f turns{};
          turns[0] = hp[0] * x[0] + hp[1] * x[1] + hp[2] * x[2] + work.ht[static_cast<std::size_t>(m)];
          v8f sn, cs;
          sincos_turns(turns, sn, cs);
          Cj += T * cs[0];
          if (acentric) Sj += T * sn[0];
        }
        // The weighted sums replace the lane's unweighted ones; the isotropic factor from B still
        // multiplies them below.
        work.C[static_cast<std::size_t>(j / 8)].set(static_cast<std::size_t>(j % 8), Cj);
        work.S[static_cast<std::size_t>(j / 8)].set(static_cast<std::size_t>(j % 8), Sj);
      }
    // w = occ exp(-s² B), lane by lane; the sums over the atoms.
    v8f ca{}, cb{}, sa{}, sb{};
    for (int q = 0; q < blocks; ++q) {
      const auto u = static_cast<std::size_t>(q);
      v8f w = work.B[u].v * (-s2);
      math::lanes::exp8(w);
      w *= work.Occ[u].v;
      const v8f fw = work.F[u].v * w, gw = work.Fpp[u].v * w;
      ca += fw * work.C[u].v;
      cb += gw * work.C[u].v;
      if (acentric) {
        sa += fw * work.S[u].v;
        sb += gw * work.S[u].v;
      }
    }
    for (int l = 0; l < 8; ++l) CA += ca[l], CB += cb[l], SA += sa[l], SB += sb[l];
  }
  const int irf = tables::Phase_Pattern_Tables(iph, n).Irf;
  // Irf 3 and -4 read ASFA and BSFA as a given contribution instead of storing the result; writing
  // them here would feed each sum into the next call.
  if (irf != 3 && irf != -4) {
    // Real and imaginary parts of the summed (f + i f'')(C + i S).
    R.ASFA(i, n) = CA - SB;
    R.BSFA(i, n) = CB + SA;
  } else {
    CA += R.ASFA(i, n);
    SA += R.BSFA(i, n);
  }
  // The plain squares are the mean over H and -H, since the cross term changes sign with S. With
  // CA = 3, SA = 4, CB = 1, SB = 0 they give 26, and the cross term 8 makes 34 = 3² + 5², the
  // square of the full amplitude.
  float I = CA * CA + SA * SA + CB * CB + SB * SB;
  if (std::abs(irf) == 4 && std::abs(tables::Phase_Pattern_Tables(iph, n).iPow) < 2) I += 2.0f * (CB * SA - SB * CA);
  out = static_cast<float>(tables::Phase_Symmetry_Tables(iph).Multiplicity_Int) * I;
}

}  // namespace

// Refuses a table above MaxPOINT; otherwise sizes it and fills it from reflection ilast down to
// ifirst, the order that row0 in sum assumes.
void Check_Atoms_Reflections_Size(int n, int iph, int natoff, int ilast, int ifirst, const float M[3][3]) {
  const auto& ph = tables::Phase_Tables(iph);
  const int nat = std::max(ph.Nat, 0);
  const long long nref = static_cast<long long>(ilast) - ifirst + 1;
  // The product is formed in 64 bits because two int counts can overflow: 3000 atoms by 1000000
  // reflections is 3000000000.
  const long long product = static_cast<long long>(nat) * std::max(nref, 0LL);
  if (product > tables::Run_Dimensions.MaxPOINT) {
    run_services::Write_Message_Int("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =",
                                    static_cast<int>(std::min<long long>(product, 2147483647LL)), 0.0f, 1);
    run_services::Stop_Warning_Box(" To overcome this problem increase MaxPOINT above NATM x NREF in quorvane.dim", 1);
    return;
  }
  auto& table = magnetic_sf::Annealing_Scattering_Table;
  table.resize(static_cast<int>(product));
  if (ilast < ifirst) return;
  const auto& R = dimensions::Refinement_Arrays;
  const auto& pn = tables::Phase_Pattern_Tables(iph, n);
  const bool electrons = std::abs(pn.Jtyp) == 4;
  const float lambda_phase = tables::Integrated_Intensity_Tables(iph, n).Lambda;
  int row = 0;
  for (int i = ilast; i >= ifirst; --i) {
    const auto code = reflections::Decode_Reflection_Code(R.IREFS(i, n));
    std::array<float, 3> H{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const int v = R.IHKL(i, n);
    if (v >= 1 && v <= tables::Max_Vectors_Per_Phase && ph.Nvk != 0)
      for (int q = 0; q < 3; ++q) H[q] += tables::Phase_Line_Tables(iph).Vk[static_cast<std::size_t>(v)][q];
    // The mixed terms enter once, so M has to hold them already doubled. With M[0][0] = 0.01 and H
    // = (2, 0, 0), s2 is 0.25 x 0.04 = 0.01.
    const float s2 = 0.25f * (M[0][0] * H[0] * H[0] + M[1][1] * H[1] * H[1] + M[2][2] * H[2] * H[2] +
                              M[1][2] * H[1] * H[2] + M[0][2] * H[0] * H[2] + M[0][1] * H[0] * H[1]);
    // Jtyp -1 has a wavelength for each reflection, kept in REFS; the other types use the phase's.
    const float lambda = pn.Jtyp == -1 ? R.REFS(i, 5, n) : lambda_phase;
    Calc_Extinction(n, i, iph, H, s2, lambda);
    for (int j = 1; j <= nat; ++j) {
      ++row;
      auto& e = table.rows[static_cast<std::size_t>(row - 1)];
      const int a = natoff + j;
      // The row is counted even when it is zeroed, so later reflections keep their place; this
      // also keeps s2 = 0 from the division in species_factor.
      if (!(s2 > 0.0f)) {
        e = {0.0f, 0.0f};
        continue;
      }
      e[0] = species_factor(n, std::abs(tables::Scattering_Tables.Atom_Species(a, n)), s2, electrons);
      const int u = tables::Scattering_Tables.Atom_Mag_Species(a, n);
      if (u != 0) e[1] = magnetic_factor(n, u, s2);
    }
  }
}

void Sum_Atom_StrFactors(int n, int ilast, int i, int iph, int nsym, int nat, int natoff, int cen, const float H[3],
                         float s2, float& out) {
  sum(n, ilast, i, iph, nsym, nat, natoff, cen, H, s2, out, [](int a) {
    const auto& v = tables::Atom_Tables(a).Value;
    return std::array<float, 3>{v[1], v[2], v[3]};
  });
}

void Sum_Mode_StrFactors(int n, int ilast, int i, int iph, int nsym, int nat, int natoff, int cen, const float H[3],
                         float s2, float& out) {
  // The callback asks for positions atom by atom, so they are prepared before sum starts.
  modes::Prepare_Mode_Positions(iph, nat, natoff);
  sum(n, ilast, i, iph, nsym, nat, natoff, cen, H, s2, out, [](int a) { return modes::Mode_Position(a); });
}

}  // namespace qv::integrated_intensities
