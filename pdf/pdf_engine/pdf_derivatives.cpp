#include "pdf/pdf_engine/pdf_derivatives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/lane_math.h"
#include "library/refinement_codes/refinable_vector.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/pair_geometry.h"
#include "pdf/pdf_engine/pair_histogram.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/pdf_model_vector.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_engine/termination.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace {

using math::lanes::v8f;

constexpr double Four_Pi = 12.566370614359172;
constexpr float Gauss_Norm = 0.93943727f;
constexpr float Gauss_Width = 2.7725887f;
constexpr float Biso_To_Sigma2 = 0.012665148f;
constexpr float Per_Degree = 0.017453292519943295f;

std::string num(int v) { return std::to_string(v); }

int clamp_index(float x, int n) {
  if (!(x >= 1.0f)) return 1;
  if (x >= static_cast<float>(n)) return n;
  return static_cast<int>(std::lround(x));
}

// The Gaussian of FWHM h centred at d over points lo..hi (0-based): g, g T1
// and g T2, with T1 = 2 c x^2 - 1 (the relative change of g with ln h) and
// T2 = 2 c x (its change with d), x = r - d, c = 4 ln 2 / h^2; g with the
// arithmetic of the peak sum.
[[gnu::always_inline]] inline void window_body(const float* r, int lo, int hi, float d, float h, float* g0,
                                               float* g1, float* g2) {
  const float c = Gauss_Width / (h * h), a = Gauss_Norm / h;
  const float c2 = 2.0f * c;
  for (int k = lo; k <= hi; k += 8) {
    const int m = std::min(8, hi + 1 - k);
    v8f v{};
    for (int l = 0; l < m; ++l) v[l] = r[k + l];
    v = v - d;
    v8f e = -((c * v) * v);
    math::lanes::exp8(e);
    const v8f g = a * e;
    const v8f t2 = c2 * v;
    const v8f t1 = t2 * v - 1.0f;
    for (int l = 0; l < m; ++l) {
      g0[k + l] = g[l];
      g1[k + l] = g[l] * t1[l];
      g2[k + l] = g[l] * t2[l];
    }
  }
}

// One column's share of a pair: where a parameter moves the pair sum.
struct Feed {
  int code = 0;
  float factor = 0;
};

// The coefficients of one pair, gathered by column before they are spread
// over the window: alpha g T1 + beta g T2 + gamma g.
struct Pair_Coefficients {
  std::vector<float> alpha, beta, gamma;
  std::vector<char> mark;
  std::vector<int> touched;  // the columns with a coefficient: the first n_touched
  int n_touched = 0;
  int ncol = 0;
  void reset(int n) {
    ncol = n;
    alpha.assign(static_cast<std::size_t>(n + 1), 0.0f);
    beta = alpha;
    gamma = alpha;
    mark.assign(static_cast<std::size_t>(n + 1), 0);
    touched.assign(static_cast<std::size_t>(n + 1), 0);
    n_touched = 0;
  }
  [[gnu::always_inline]] void add(int c, float a, float b, float g) {
    if (c < 1 || c > ncol) return;
    const auto k = static_cast<std::size_t>(c);
    if (!mark[k]) {
      mark[k] = 1;
      touched[static_cast<std::size_t>(n_touched++)] = c;
    }
    alpha[k] += a;
    beta[k] += b;
    gamma[k] += g;
  }
  void clear() {
    for (int t = 0; t < n_touched; ++t) {
      const int c = touched[static_cast<std::size_t>(t)];
      const auto k = static_cast<std::size_t>(c);
      mark[k] = 0;
      alpha[k] = beta[k] = gamma[k] = 0.0f;
    }
    n_touched = 0;
  }
};

// The refined fields of one atom of the asymmetric unit.
struct Atom_Feeds {
  Feed x[3], occ, biso, u[6];
  bool any = false;
};

Atom_Feeds atom_feeds(const atoms::Atom_Site_Type& a) {
  Atom_Feeds f;
  for (int c = 0; c < 3; ++c) f.x[c] = {a.X_Code[static_cast<std::size_t>(c)], a.X_Mult[static_cast<std::size_t>(c)]};
  f.occ = {a.Occ_Code, a.Occ_Mult};
  f.biso = {a.Biso_Code, a.Biso_Mult};
  for (int c = 0; c < 6; ++c) f.u[c] = {a.U_Code[static_cast<std::size_t>(c)], a.U_Mult[static_cast<std::size_t>(c)]};
  f.any = a.Occ_Code != 0 || a.Biso_Code != 0;
  for (int c = 0; c < 3; ++c) f.any = f.any || f.x[c].code != 0;
  for (int c = 0; c < 6; ++c) f.any = f.any || f.u[c].code != 0;
  return f;
}

const refinement_codes::Global_Param_Type* global_entry(int i) {
  const auto& list = Pdf_Global_Params;
  if (i < 1 || i > refinement_codes::global_count(list)) return nullptr;
  return &list.Params[static_cast<std::size_t>(i - 1)];
}

Feed global_feed(int i, bool absolute = false) {
  const auto* g = global_entry(i);
  if (!g || g->Code == 0) return {};
  float f = g->Multiplier;
  if (absolute && g->Value < 0.0f) f = -f;
  return {g->Code, f};
}

// z^T X_k z for the unit tensor of component k (11, 22, 33, 12, 13, 23).
inline float unit_form(const float z[3], int k) {
  switch (k) {
    case 0: return z[0] * z[0];
    case 1: return z[1] * z[1];
    case 2: return z[2] * z[2];
    case 3: return 2.0f * z[0] * z[1];
    case 4: return 2.0f * z[0] * z[2];
    default: return 2.0f * z[1] * z[2];
  }
}

void check_multiplicities(const atoms::Atom_Site_List_Type& asym, int nasym, const std::string& where) {
  for (int i = 1; i <= nasym; ++i)
    if (asym.Atoms[static_cast<std::size_t>(i - 1)].Mult < 1)
      prd::Stop_With_Message("The atom " + std::string(asym.Atoms[static_cast<std::size_t>(i - 1)].Label.trimmed()) +
                             " has no multiplicity" + where);
}

// The cell parameters of phase p that the pairs feed (through the ties of
// its crystal system, angles per degree), with the changes of GD and of
// N = diag(a*, b*, c*) per cell parameter (angles per radian; the feeds
// carry the degree).
struct Cell_Feeds {
  std::array<Feed, 6> f{};
  bool any = false;
  double dgd[6][3][3] = {}, dn[6][3] = {};
};

template <class Carry>
void set_cell_feeds(int p, const cell::Cell_Type& cell, const float astar[3], bool with, Carry&& carry, Cell_Feeds& cf) {
  if (with) {
    bool coded = false;
    for (int e = Ph_A; e <= Ph_Gamma; ++e) {
      const auto* g = global_entry(Phase_Param_Index(p, e));
      coded = coded || (g && g->Code != 0);
    }
    if (coded) {
      const Cell_Ties t = Cell_Constraints_Of(p);
      cf.f[0] = global_feed(Phase_Param_Index(p, Ph_A));
      cf.f[1] = t.b_follows ? cf.f[0] : global_feed(Phase_Param_Index(p, Ph_B));
      cf.f[2] = t.c_follows ? cf.f[0] : global_feed(Phase_Param_Index(p, Ph_C));
      for (int k = 0; k < 3; ++k) {
        if (t.fixed_angle[k]) continue;
        Feed f = global_feed(Phase_Param_Index(p, Ph_Alpha + k));
        f.factor *= Per_Degree;
        cf.f[static_cast<std::size_t>(3 + k)] = f;
      }
      for (const Feed& f : cf.f) {
        carry(f);
        cf.any = cf.any || f.code != 0;
      }
    }
  }
  if (!cf.any) return;
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double al = cell.Angles[0] * 0.017453292519943295, be = cell.Angles[1] * 0.017453292519943295,
               ga = cell.Angles[2] * 0.017453292519943295;
  const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga);
  const double sa = std::sin(al), sb = std::sin(be), sg = std::sin(ga);
  auto sym = [&](int t, int i, int j, double v) {
    cf.dgd[t][i][j] = v;
    cf.dgd[t][j][i] = v;
  };
  sym(0, 0, 0, 2 * a), sym(0, 0, 1, b * cg), sym(0, 0, 2, c * cb);
  sym(1, 1, 1, 2 * b), sym(1, 0, 1, a * cg), sym(1, 1, 2, c * ca);
  sym(2, 2, 2, 2 * c), sym(2, 0, 2, a * cb), sym(2, 1, 2, b * ca);
  sym(3, 1, 2, -b * c * sa);
  sym(4, 0, 2, -a * c * sb);
  sym(5, 0, 1, -a * b * sg);
  double gr[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gr[i][j] = cell.GR(i + 1, j + 1);
  for (int t = 0; t < 6; ++t)
    for (int k = 0; k < 3; ++k) {
      // d(GR_kk) = -(GR dGD GR)_kk; d a*_k = d(GR_kk) / (2 a*_k).
      double s = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += gr[k][i] * cf.dgd[t][i][j] * gr[j][k];
      cf.dn[t][k] = -s / (2.0 * astar[k]);
    }
}

// The refined fields of every atom of the asymmetric unit; true when any
// atom has one.
template <class Carry>
bool set_atom_feeds(const atoms::Atom_Site_List_Type& asym, int nasym, bool with, Carry&& carry,
                    std::vector<Atom_Feeds>& af) {
  af.assign(static_cast<std::size_t>(nasym), Atom_Feeds{});
  bool atoms_refined = false;
  if (with)
    for (int i = 0; i < nasym; ++i) {
      af[static_cast<std::size_t>(i)] = atom_feeds(asym.Atoms[static_cast<std::size_t>(i)]);
      const Atom_Feeds& a = af[static_cast<std::size_t>(i)];
      atoms_refined = atoms_refined || a.any;
      for (const Feed& f : a.x) carry(f);
      carry(a.occ);
      carry(a.biso);
      for (const Feed& f : a.u) carry(f);
    }
  return atoms_refined;
}

// The rotation of the operator that generated cell atom j of phase p from
// its parent jj, and d o_j / d Occ_jj.
void parent_operator(const prd::Pdf_Run_Data_Type& run, const symmetry::SpaceGroup_Type& group,
                     const atoms::Atom_Site_List_Type& asym, int j, int p, int jj, int mgp, float rot[3][3],
                     float& occ_j_per_occ) {
  const int op = run.op_index.rows >= j && run.op_index.cols >= p ? run.op_index(j, p) : 1;
  if (op >= 1 && op <= static_cast<int>(group.Ops.size()))
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        rot[a][b] = static_cast<float>(group.Ops[static_cast<std::size_t>(op - 1)].Rotation(a + 1, b + 1));
  const int mjj = asym.Atoms[static_cast<std::size_t>(jj - 1)].Mult;
  occ_j_per_occ = mjj > 0 ? 1.0f / (static_cast<float>(mjj) / static_cast<float>(mgp)) : 1.0f;
}

// What the columns of the cell and of the atoms take from one pair.
struct Pair_Inputs {
  // The phase: its metric and supercell.
  const float (*gd)[3];
  const float* astar;
  const float* fsc;
  const Cell_Feeds* cell;
  // The atoms of the pair: i of the asymmetric unit, cell atom j.
  const Atom_Feeds *fi, *fj;
  const float (*rot)[3];
  const float (*uu)[3];
  bool iso;
  float w, mult_i, v, ei, occ_j, amp, occ_j_per_occ;
  // The pair: its fractional vector, distance, width and the relative
  // change of the width with d.
  const float* dl;
  float d, d2, sigma2, e_d;
};

[[gnu::always_inline]] inline void add_pair_geometry(Pair_Coefficients& pc, const Pair_Inputs& in) {
  const float (*gd)[3] = in.gd;
  const float* astar = in.astar;
  const float* dl = in.dl;
  const float d = in.d, d2 = in.d2, sigma2 = in.sigma2, e_d = in.e_d, w = in.w;
  // Geometry of the pair: y = GD Delta, z = N y, U z.
  float y[3], z[3] = {}, uz[3] = {};
  for (int a = 0; a < 3; ++a) y[a] = gd[a][0] * dl[0] + gd[a][1] * dl[1] + gd[a][2] * dl[2];
  const bool width_geometry = !in.iso && sigma2 > 0.0f;
  if (width_geometry) {
    for (int a = 0; a < 3; ++a) z[a] = astar[a] * y[a];
    for (int a = 0; a < 3; ++a) uz[a] = in.uu[a][0] * z[0] + in.uu[a][1] * z[1] + in.uu[a][2] * z[2];
  }
  const float inv_2s2 = sigma2 > 0.0f ? 0.5f / sigma2 : 0.0f;
  // A change dDelta of the pair vector: dd and dsigma2.
  auto move = [&](const float dd_frac[3], const Feed& f) __attribute__((always_inline)) {
    const float dd = (y[0] * dd_frac[0] + y[1] * dd_frac[1] + y[2] * dd_frac[2]) / d;
    float e = e_d * dd;
    if (width_geometry) {
      float dz[3];
      for (int a = 0; a < 3; ++a)
        dz[a] = astar[a] * (gd[a][0] * dd_frac[0] + gd[a][1] * dd_frac[1] + gd[a][2] * dd_frac[2]);
      const float ds2 = (2.0f * (uz[0] * dz[0] + uz[1] * dz[1] + uz[2] * dz[2]) - sigma2 * 2.0f * d * dd) / d2;
      e += ds2 * inv_2s2;
    }
    pc.add(f.code, w * f.factor * e, w * f.factor * dd, 0);
  };
  const Cell_Feeds& cf = *in.cell;
  if (cf.any)
    for (int th = 0; th < 6; ++th) {
      const Feed& f = cf.f[static_cast<std::size_t>(th)];
      if (!f.code) continue;
      double gdd[3];
      for (int a = 0; a < 3; ++a) gdd[a] = cf.dgd[th][a][0] * dl[0] + cf.dgd[th][a][1] * dl[1] + cf.dgd[th][a][2] * dl[2];
      const double dd2 = dl[0] * gdd[0] + dl[1] * gdd[1] + dl[2] * gdd[2];
      const float dd = static_cast<float>(dd2 / (2.0 * d));
      float e = e_d * dd;
      if (width_geometry) {
        double dz[3];
        for (int a = 0; a < 3; ++a) dz[a] = cf.dn[th][a] * y[a] + astar[a] * gdd[a];
        const double ds2 = (2.0 * (uz[0] * dz[0] + uz[1] * dz[1] + uz[2] * dz[2]) - sigma2 * dd2) / d2;
        e += static_cast<float>(ds2) * inv_2s2;
      }
      pc.add(f.code, w * f.factor * e, w * f.factor * dd, 0);
    }
  const Atom_Feeds* fi = in.fi;
  const Atom_Feeds* fj = in.fj;
  if (!fi) return;
  const float (*rot)[3] = in.rot;
  const float* fsc = in.fsc;
  for (int c = 0; c < 3; ++c) {
    if (fi->x[c].code) {
      float v3[3] = {0, 0, 0};
      v3[c] = -1.0f / fsc[c];
      move(v3, fi->x[c]);
    }
    if (fj->x[c].code) {
      const float v3[3] = {rot[0][c] / fsc[0], rot[1][c] / fsc[1], rot[2][c] / fsc[2]};
      move(v3, fj->x[c]);
    }
  }
  if (fi->occ.code) pc.add(fi->occ.code, 0, 0, fi->occ.factor * (in.mult_i / in.v) * in.occ_j * in.amp);
  if (fj->occ.code) pc.add(fj->occ.code, 0, 0, fj->occ.factor * in.mult_i * in.ei * in.amp * in.occ_j_per_occ);
  if (in.iso) {
    if (fi->biso.code) pc.add(fi->biso.code, w * fi->biso.factor * Biso_To_Sigma2 * inv_2s2, 0, 0);
    if (fj->biso.code) pc.add(fj->biso.code, w * fj->biso.factor * Biso_To_Sigma2 * inv_2s2, 0, 0);
  } else if (width_geometry) {
    // z' = R^T z carries the parent's tensor through R U R^T.
    const float zr[3] = {rot[0][0] * z[0] + rot[1][0] * z[1] + rot[2][0] * z[2],
                         rot[0][1] * z[0] + rot[1][1] * z[1] + rot[2][1] * z[2],
                         rot[0][2] * z[0] + rot[1][2] * z[1] + rot[2][2] * z[2]};
    for (int c = 0; c < 6; ++c) {
      if (fi->u[c].code) pc.add(fi->u[c].code, w * fi->u[c].factor * unit_form(z, c) / d2 * inv_2s2, 0, 0);
      if (fj->u[c].code) pc.add(fj->u[c].code, w * fj->u[c].factor * unit_form(zr, c) / d2 * inv_2s2, 0, 0);
    }
  }
}

// The pair's coefficients spread over its window q0..q1: column c of S
// (stride rows a column, from row o) takes alpha g T1 + beta g T2 + gamma g.
[[gnu::always_inline]] inline void spread_pair(Pair_Coefficients& pc, float* S, std::size_t stride, int o, int q0,
                                               int q1, const float* g0, const float* g1, const float* g2) {
  for (int t = 0; t < pc.n_touched; ++t) {
    const int c = pc.touched[static_cast<std::size_t>(t)];
    const auto uc = static_cast<std::size_t>(c);
    const float al = pc.alpha[uc], be = pc.beta[uc], gm = pc.gamma[uc];
    float* col = S + (uc - 1) * stride + static_cast<std::size_t>(o);
    for (int q = q0; q <= q1; ++q) col[q] += al * g1[q] + be * g2[q] + gm * g0[q];
  }
  pc.clear();
}

// A phase as its pairs use it: its atoms, group, supercell and metric, and
// the sharpening of its nearest pairs (the whole calculation only).
struct Phase_Pairs {
  int p = 0;
  const prd::PDF_Phase_Type* phase = nullptr;
  const atoms::Atom_Site_List_Type* asym = nullptr;
  const atoms::Atom_Site_List_Type* cellat = nullptr;
  const cell::Cell_Type* cell = nullptr;
  const symmetry::SpaceGroup_Type* group = nullptr;
  int nasym = 0, ncell = 0, mgp = 0;
  std::vector<int> parent;
  float fsc[3] = {}, fn = 1, am[3][3] = {}, gd[3][3] = {}, astar[3] = {};
  bool any_sharp = false, exponent = false;
  float f_sharp = 0;
};

// Phase p of the run; stops when it is not set up.
Phase_Pairs phase_of(const prd::Pdf_Run_Data_Type& run, int p) {
  if (p > static_cast<int>(run.phases.size()) || p > static_cast<int>(run.asym_atoms.size()) ||
      p > static_cast<int>(run.cell_atoms.size()) || p > static_cast<int>(run.cells.size()) ||
      p > static_cast<int>(run.groups.size()))
    prd::Stop_With_Message("Phase " + num(p) + " is not set up: no G(r) can be calculated");
  const auto ip = static_cast<std::size_t>(p - 1);
  Phase_Pairs ph;
  ph.p = p;
  ph.phase = &run.phases[ip];
  ph.asym = &run.asym_atoms[ip];
  ph.cellat = &run.cell_atoms[ip];
  ph.cell = &run.cells[ip];
  ph.group = &run.groups[ip];
  ph.nasym = std::min(ph.asym->N_Atoms, static_cast<int>(ph.asym->Atoms.size()));
  ph.ncell = std::min(ph.cellat->N_Atoms, static_cast<int>(ph.cellat->Atoms.size()));
  ph.mgp = ph.group->Multiplicity;
  return ph;
}

void check_group(const Phase_Pairs& ph, const std::string& where) {
  if (ph.mgp < 1) prd::Stop_With_Message("The space group has no general multiplicity" + where);
}

// The parents of the cell atoms (after the check of the multiplicities),
// the supercell, the cells it holds and the metric of the phase.
void set_phase_metric(Phase_Pairs& ph, const std::string& where) {
  ph.parent = Cell_Atom_Parents(*ph.asym, ph.nasym, *ph.cellat, ph.ncell);
  check_multiplicities(*ph.asym, ph.nasym, where);
  const prd::PDF_Phase_Type& phase = *ph.phase;
  const std::array<int, 3> sc{std::max(phase.supcel[0], 1), std::max(phase.supcel[1], 1), std::max(phase.supcel[2], 1)};
  for (int a = 0; a < 3; ++a) ph.fsc[a] = static_cast<float>(sc[static_cast<std::size_t>(a)]);
  ph.fn = static_cast<float>(std::max(ph.ncell / (sc[0] * sc[1] * sc[2]), 1));
  const cell::Cell_Type& cell = *ph.cell;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      ph.am[a][b] = cell.Cr_Orth_cel(a + 1, b + 1);
      ph.gd[a][b] = cell.GD(a + 1, b + 1);
    }
  for (int a = 0; a < 3; ++a) ph.astar[a] = cell.Recip_Lengths[static_cast<std::size_t>(a)];
}

// What the pairs of a phase feed: delta1, delta2, the sharpening factor
// (when the model sharpens), the cell (through the ties), the atoms.
struct Phase_Feeds {
  Feed d1, d2, sh;
  Cell_Feeds cell;
  std::vector<Atom_Feeds> atoms;
  bool atoms_refined = false;
};

template <class Carry>
void set_phase_feeds(const Phase_Pairs& ph, bool with, bool sharpening, Carry&& carry, Phase_Feeds& pf) {
  pf.d1 = with ? global_feed(Phase_Param_Index(ph.p, Ph_Delta1)) : Feed{};
  pf.d2 = with ? global_feed(Phase_Param_Index(ph.p, Ph_Delta2)) : Feed{};
  pf.sh = with && sharpening ? global_feed(Phase_Param_Index(ph.p, Ph_Sharpf)) : Feed{};
  carry(pf.d1);
  carry(pf.d2);
  carry(pf.sh);
  set_cell_feeds(ph.p, *ph.cell, ph.astar, with, carry, pf.cell);
  pf.atoms_refined = set_atom_feeds(*ph.asym, ph.nasym, with, carry, pf.atoms);
}

// One pattern as the pairs of a phase meet it: the grid, the squared limits
// of the pair distances, Qbroad, the translations, the pair sum and the
// pair-sum columns (stride rows a column, the grid's rows from row o).
struct Pattern_Pairs {
  const Pair_Scattering_Type* kinds = nullptr;
  const float* r = nullptr;
  int nk = 0;
  float dr = 0, rmin = 0, l2 = 0, r2 = 0, qb = 0;
  Feed f_qb;
  const prd::Lattice_Translation* trans = nullptr;
  int nt = 0;
  float* acc = nullptr;
  float* S = nullptr;
  std::size_t stride = 0;
  int o = 0;
  bool with = false;
};

// The windows of the pairs: the whole calculation takes +-2.15 FWHM clamped
// to the grid (the whole grid for a NaN) and counts every pair; the reduced
// model takes +-2.12 FWHM and drops a pair whose window misses the grid.
enum class Windows { Whole_Job, By_Pattern };

template <Windows W>
[[gnu::always_inline]] inline bool pair_window(float d, float fwhm, float rmin, float dr, int nk, int& lo, int& hi) {
  if constexpr (W == Windows::Whole_Job) {
    lo = clamp_index((d - rmin - 2.15f * fwhm) / dr + 1.0f, nk);
    hi = clamp_index((d - rmin + 2.15f * fwhm) / dr + 1.0f, nk);
    if (std::isnan(fwhm) || std::isnan(d)) hi = nk;
    ++Gaussian_Count;
    return true;
  } else {
    const float down = (d - rmin - 2.12f * fwhm) / dr + 1.0f, up = (d - rmin + 2.12f * fwhm) / dr + 1.0f;
    lo = 1;
    hi = nk;
    if (std::isnan(down) || std::isnan(up)) return true;
    // NINT(up) < 1 or NINT(down) > N: the window misses the grid.
    if (up < 0.5f || down >= static_cast<float>(nk) + 0.5f) return false;
    lo = clamp_index(down, nk);
    hi = clamp_index(up, nk);
    return hi >= lo;
  }
}

// The pairs of a phase over one pattern's grid: each adds its Gaussian to
// the pair sum and, with derivatives, its coefficients to the pair-sum
// columns. The whole calculation without derivatives sums the peaks in
// groups of eight.
template <Windows W>
void sum_phase_pairs(const prd::Pdf_Run_Data_Type& run, const Phase_Pairs& ph, const Phase_Feeds& pf,
                     const Pattern_Pairs& pk, Pair_Coefficients& pc, float* g0, float* g1, float* g2) {
  const prd::PDF_Phase_Type& phase = *ph.phase;
  const atoms::Atom_Site_List_Type& asym = *ph.asym;
  const atoms::Atom_Site_List_Type& cellat = *ph.cellat;
  const Pair_Scattering_Type& kinds = *pk.kinds;
  // Everything the loops read, in locals: the stores into the sums then
  // leave them in registers.
  float am[3][3], gd[3][3], astar[3], fsc[3];
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      am[a][b] = ph.am[a][b];
      gd[a][b] = ph.gd[a][b];
    }
    astar[a] = ph.astar[a];
    fsc[a] = ph.fsc[a];
  }
  const Cell_Feeds cf = pf.cell;
  const int* const parent = ph.parent.data();
  const Atom_Feeds* const afeeds = pf.atoms.data();
  const float* const rp = pk.r;
  float* const acc = pk.acc;
  float* const S = pk.S;
  const prd::Lattice_Translation* const trans = pk.trans;
  const std::size_t stride = pk.stride;
  const float qb = pk.qb, l2 = pk.l2, r2 = pk.r2, rmin = pk.rmin, dr = pk.dr;
  const int nk = pk.nk, nt = pk.nt, o = pk.o;
  const Feed f_qb = pk.f_qb, f_d1 = pf.d1, f_d2 = pf.d2, f_sh = pf.sh;
  const bool with = pk.with, any_sharp = ph.any_sharp, exponent = ph.exponent;
  const float f_sharp = ph.f_sharp;
  const int p = ph.p, mgp = ph.mgp;
  Peak_Sum peaks(rp, acc);
  for (int i = 1; i <= ph.nasym; ++i) {
    const atoms::Atom_Site_Type& ai = asym.Atoms[static_cast<std::size_t>(i - 1)];
    const float v = static_cast<float>(ai.Mult) / static_cast<float>(mgp);
    const float ei = ai.Occ / v;
    const float xi[3] = {ai.X[0] / fsc[0], ai.X[1] / fsc[1], ai.X[2] / fsc[2]};
    const bool iso_i = runtime::Text_Equal(ai.Thermal_Type.view(), "isotr");
    const Atom_Feeds* fi = with && pf.atoms_refined ? &afeeds[i - 1] : nullptr;
    for (int j = 1; j <= ph.ncell; ++j) {
      const atoms::Atom_Site_Type& aj = cellat.Atoms[static_cast<std::size_t>(j - 1)];
      const int jj = parent[j - 1];
      const int kind = kinds.kind(jj, i);
      const float amp = kinds.amp[static_cast<std::size_t>(kind - 1)];
      const float w = static_cast<float>(ai.Mult) * ei * aj.Occ * amp;
      const bool iso = iso_i && runtime::Text_Equal(aj.Thermal_Type.view(), "isotr");
      float qm[3][3] = {}, uu[3][3] = {};
      if (!iso) Pair_Width_Tensor(ai.U, aj.U, astar, gd, qm, uu);
      const float biso2 = (ai.Biso + aj.Biso) * Biso_To_Sigma2;
      const bool sharp_candidate = any_sharp && run.op_index.rows >= j && run.op_index.cols >= p &&
                                   run.op_index(j, p) == 1 && Sharpened_Pair_Table(j, i, p);
      // The atom jj that generated j, and the rotation of its operator.
      const Atom_Feeds* fj = fi ? &afeeds[jj - 1] : nullptr;
      float rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      float occ_j_per_occ = 0;  // d o_j / d Occ_jj
      if (fj) parent_operator(run, *ph.group, asym, j, p, jj, mgp, rot, occ_j_per_occ);
      const float xj[3] = {aj.X[0], aj.X[1], aj.X[2]};
      for (int t = 1; t <= nt; ++t) {
        const prd::Lattice_Translation& tt = trans[t - 1];
        const float dl[3] = {tt[0] - xi[0] + xj[0], tt[1] - xi[1] + xj[1], tt[2] - xi[2] + xj[2]};
        const float cx = am[0][0] * dl[0] + am[0][1] * dl[1] + am[0][2] * dl[2];
        const float cy = am[1][0] * dl[0] + am[1][1] * dl[1] + am[1][2] * dl[2];
        const float cz = am[2][0] * dl[0] + am[2][1] * dl[1] + am[2][2] * dl[2];
        const float d2 = cx * cx + cy * cy + cz * cz;
        if (d2 < l2 || d2 > r2) continue;
        const float d = std::sqrt(d2);
        const bool sharpened = sharp_candidate && t == 1;
        float s = 1.0f, esh = 0.0f;
        if (sharpened) {
          if (exponent) {
            esh = std::exp(-f_sharp * d);
            s = 1.0f - esh;
          } else {
            s = f_sharp;
          }
        }
        const float sigma2 = Pair_Sigma2(iso, biso2, qm, dl, d);
        if (sigma2 < 0.0f) continue;
        const float qd = qb * d;
        const float cfac = 1.0f + qd * qd - phase.delta1 / d - phase.delta2 / (d * d);
        if (cfac < 0.0f) continue;
        float fwhm = 2.35482f * std::sqrt(s * s * sigma2 * cfac);
        if (phase.rcut > d) fwhm = fwhm * phase.sratio;
        int lo, hi;
        if (!pair_window<W>(d, fwhm, rmin, dr, nk, lo, hi)) continue;
        if constexpr (W == Windows::Whole_Job)
          if (!with) {
            peaks.add(lo - 1, hi - 1, d, fwhm, w);
            continue;
          }
        const int q0 = lo - 1, q1 = hi - 1;
        window_body(rp, q0, q1, d, fwhm, g0, g1, g2);
        for (int q = q0; q <= q1; ++q) acc[q] += w * g0[q];
        if (!with) continue;
        // The coefficients of this pair by column.
        const float e_d = (2.0f * qb * qb * d + phase.delta1 / d2 + 2.0f * phase.delta2 / (d2 * d)) / (2.0f * cfac) +
                          (sharpened && exponent && s != 0.0f ? f_sharp * esh / s : 0.0f);
        if (f_qb.code) pc.add(f_qb.code, w * f_qb.factor * (qb * d2 / cfac), 0, 0);
        if (f_d1.code) pc.add(f_d1.code, w * f_d1.factor * (-1.0f / (2.0f * d * cfac)), 0, 0);
        if (f_d2.code) pc.add(f_d2.code, w * f_d2.factor * (-1.0f / (2.0f * d2 * cfac)), 0, 0);
        if (f_sh.code && sharpened) {
          const float e = exponent ? (s != 0.0f ? d * esh / s : 0.0f) : (s != 0.0f ? 1.0f / s : 0.0f);
          pc.add(f_sh.code, w * f_sh.factor * e, 0, 0);
        }
        add_pair_geometry(pc, {gd, astar, fsc, &cf, fi, fj, rot, uu, iso, w, static_cast<float>(ai.Mult),
                               v, ei, aj.Occ, amp, occ_j_per_occ, dl, d, d2, sigma2, e_d});
        spread_pair(pc, S, stride, o, q0, q1, g0, g1, g2);
      }
    }
  }
  peaks.flush();
}

// The kinds of the pairs of phase p over pattern k; stops when they are not
// set up for the phase's atoms.
const Pair_Scattering_Type& pair_kinds(int k, int p, int nasym, const std::string& where) {
  if (!Pair_Scattering_Table.holds(k, p)) prd::Stop_With_Message("The pair kinds are not set up" + where);
  const Pair_Scattering_Type& kinds = Pair_Scattering_Table(k, p);
  if (kinds.nat != nasym)
    prd::Stop_With_Message("The pair kinds were set up for " + num(kinds.nat) + " atoms, the phase has " + num(nasym) +
                           where);
  return kinds;
}

// ---- The whole calculation ----

// The work of the whole calculation: every pattern's rows and grid, the
// curves, the derivative columns, and what each phase leaves for the
// columns of the patterns.
struct Whole_Job {
  int npat = 0, nph = 0, mtot = 0, ncol = 0;
  bool with = false, any_points = false;
  // Rows of pattern k in the caller's array from offset[k - 1]; its points.
  std::vector<int> offset, npts;
  float rmin_all = 0, rmax_all = 0;
  // The grid each pattern is calculated on: its own, or a wider one when
  // its curve is terminated at Qmax. Every work array runs over these grids
  // one after the other (rows coff(k) + 1 ..); the pattern's own points are
  // cut out at the end.
  std::vector<Calculation_Grid> grids;
  std::vector<int> coff;
  std::size_t um = 0;
  // The curves; D: the derivative columns by code (column-major, um rows);
  // S: the pair sums of the current phase.
  std::vector<float> gsum, D, S, damp, gacc, g0, g1, g2;
  std::vector<char> carried;
  // Per phase: its curve G_pk, its envelope and the envelope's derivative.
  std::vector<std::vector<float>> gphase, envs, denvs;
  Pair_Coefficients pc;

  void carry(const Feed& f) {
    if (f.code >= 1 && f.code <= ncol) carried[static_cast<std::size_t>(f.code)] = 1;
  }
  float* column(int c) { return D.data() + static_cast<std::size_t>(c - 1) * um; }
};

// The rows, the grids, the damping and the work arrays; the curves cleared.
void set_up_whole_job(prd::Pdf_Run_Data_Type& run, bool deriv_given, int deriv_cols, Whole_Job& job) {
  const int npat = job.npat;
  job.offset.assign(static_cast<std::size_t>(npat) + 1, 0);
  job.npts.assign(static_cast<std::size_t>(npat), 0);
  for (int k = 1; k <= npat; ++k) {
    prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const auto uk = static_cast<std::size_t>(k - 1);
    const int nk = std::max(pt.npts, 0);
    job.offset[uk + 1] = job.offset[uk] + nk;
    job.npts[uk] = std::min(nk, static_cast<int>(pt.r.size()));
    pt.gcalc.assign(static_cast<std::size_t>(nk), 0.0f);
    if (job.npts[uk] < 1) continue;
    if (!(pt.step > 0.0f) || !std::isfinite(pt.step))
      prd::Stop_With_Message("The pattern has no r step: no G(r) can be calculated (pattern " + num(k) + ")");
    job.rmin_all = job.any_points ? std::min(job.rmin_all, pt.rmin) : pt.rmin;
    job.rmax_all = job.any_points ? std::max(job.rmax_all, pt.rmax) : pt.rmax;
    job.any_points = true;
  }
  job.mtot = job.offset[static_cast<std::size_t>(npat)];
  const int np_vec = refinement_codes::Refinable_Vector.Vector_Count;
  job.with = deriv_given && np_vec > 0 && job.mtot > 0;
  job.ncol = job.with ? std::min(np_vec, deriv_cols) : 0;
  job.grids.assign(static_cast<std::size_t>(npat), Calculation_Grid{});
  job.coff.assign(static_cast<std::size_t>(npat) + 1, 0);
  for (int k = 1; k <= npat; ++k) {
    const auto uk = static_cast<std::size_t>(k - 1);
    job.grids[uk] = Pattern_Calculation_Grid(run.patterns[uk], job.npts[uk]);
    job.coff[uk + 1] = job.coff[uk] + job.grids[uk].size();
  }
  const auto um = static_cast<std::size_t>(job.coff[static_cast<std::size_t>(npat)]);
  job.um = um;
  job.gsum.assign(um, 0.0f);
  if (job.with) {
    job.D.assign(um * static_cast<std::size_t>(job.ncol), 0.0f);
    job.S.assign(job.D.size(), 0.0f);
  }
  job.carried.assign(static_cast<std::size_t>(job.ncol) + 1, 0);
  job.damp.assign(um, 1.0f);
  for (int k = 1; k <= npat; ++k) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    if (!(pt.qdamp > 0.0f)) continue;
    const Calculation_Grid& cg = job.grids[static_cast<std::size_t>(k - 1)];
    for (int q = 0; q < cg.size(); ++q) {
      const float x = pt.qdamp * cg.r[static_cast<std::size_t>(q)];
      job.damp[static_cast<std::size_t>(job.coff[static_cast<std::size_t>(k - 1)] + q)] = std::exp(-0.5f * (x * x));
    }
  }
}

// The size envelope of phase p on every grid, with its derivative when the
// size is refined.
void phase_envelopes(const Whole_Job& job, const prd::PDF_Phase_Type& phase, int p, std::vector<float>& env,
                     std::vector<float>& denv) {
  env.assign(job.um, 1.0f);
  denv.assign(job.um, 0.0f);
  const Feed size_feed = global_feed(Phase_Param_Index(p, Ph_Size));
  if (!(phase.size > 0.001f)) return;
  for (int k = 1; k <= job.npat; ++k) {
    const Calculation_Grid& cg = job.grids[static_cast<std::size_t>(k - 1)];
    const int nk = cg.size();
    if (nk < 1) continue;
    const int o = job.coff[static_cast<std::size_t>(k - 1)];
    if (job.with && size_feed.code != 0)
      Calc_Size_Envelope(lib::Vector_View<const float>(cg.r.data(), nk), phase.size, phase.size_order,
                         lib::Vector_View<float>(env.data() + o, nk), lib::Vector_View<float>(denv.data() + o, nk));
    else
      Calc_Size_Envelope(lib::Vector_View<const float>(cg.r.data(), nk), phase.size, phase.size_order,
                         lib::Vector_View<float>(env.data() + o, nk));
  }
}

// The pair range of every pattern (wider on the grids of terminated
// curves), and the translations over the job's whole range; dmax as
// Get_Lattice_Translations gives it.
void whole_job_translations(const prd::Pdf_Run_Data_Type& run, const Whole_Job& job, const cell::Cell_Type& cell,
                            std::vector<float>& pair_lo, std::vector<float>& pair_hi, float& dmax) {
  pair_lo.assign(static_cast<std::size_t>(job.npat), 0.0f);
  pair_hi = pair_lo;
  float lo_all = job.rmin_all, hi_all = job.rmax_all;
  for (int k = 1; k <= job.npat; ++k) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const auto uk = static_cast<std::size_t>(k - 1);
    Pair_Range_For(job.grids[uk], pt.rmin, pt.rmax, pair_lo[uk], pair_hi[uk]);
    if (job.npts[uk] < 1) continue;
    lo_all = std::min(lo_all, pair_lo[uk]);
    hi_all = std::max(hi_all, pair_hi[uk]);
  }
  dmax = 0;
  prd::Get_Lattice_Translations(cell, lo_all, hi_all, N_Translations, Lattice_Translations, &dmax);
}

// Closing of phase p on pattern k: G_pk, its share of the curve and the
// pair-sum columns.
void close_whole_job_phase(const prd::PDF_Pattern_Type& pt, const Phase_Pairs& ph, int k, Whole_Job& job) {
  const auto ip = static_cast<std::size_t>(ph.p - 1);
  const Calculation_Grid& cg = job.grids[static_cast<std::size_t>(k - 1)];
  const int nk = cg.size();
  const int o = job.coff[static_cast<std::size_t>(k - 1)];
  const float* rp = cg.r.data();
  const prd::PDF_Phase_Type& phase = *ph.phase;
  const std::vector<float>& env = job.envs[ip];
  std::vector<float>& gp = job.gphase[ip];
  gp.resize(job.um, 0.0f);
  const float xf = phase.xfract, fn = ph.fn;
  for (int q = 0; q < nk; ++q) {
    const auto uq = static_cast<std::size_t>(o + q);
    const float rq = rp[q];
    float gk = 0.0f;
    if (rq != 0.0f) {
      const float first = job.gacc[uq] / fn / rq;
      gk = static_cast<float>(static_cast<double>(first) - Four_Pi * static_cast<double>(phase.number_density) * rq);
    }
    gp[uq] = gk;
    job.gsum[uq] += xf * job.damp[uq] * gk * env[uq];
  }
  if (!job.with) return;
  for (int c = 1; c <= job.ncol; ++c) {
    if (!job.carried[static_cast<std::size_t>(c)]) continue;
    const float* sc_col = job.S.data() + static_cast<std::size_t>(c - 1) * job.um;
    float* dc = job.column(c);
    const float sk = pt.scalef * xf;
    for (int q = 0; q < nk; ++q) {
      const auto uq = static_cast<std::size_t>(o + q);
      const float rq = rp[q];
      if (rq != 0.0f) dc[uq] += sk * job.damp[uq] * env[uq] * (sc_col[uq] / fn / rq);
    }
  }
}

// Phase p over every pattern: its envelopes, translations, feeds and pairs.
void whole_job_phase(const prd::Pdf_Run_Data_Type& run, int p, bool any_sharp, Whole_Job& job) {
  const auto ip = static_cast<std::size_t>(p - 1);
  const std::string where = " (phase " + num(p) + ")";
  Phase_Pairs ph = phase_of(run, p);
  check_group(ph, where);
  const prd::PDF_Phase_Type& phase = *ph.phase;
  phase_envelopes(job, phase, p, job.envs[ip], job.denvs[ip]);
  std::vector<float> pair_lo, pair_hi;
  float dmax = 0;
  whole_job_translations(run, job, *ph.cell, pair_lo, pair_hi, dmax);
  set_phase_metric(ph, where);
  ph.any_sharp = any_sharp;
  ph.exponent = ip < run.model_sharpf.size() && runtime::Text_Equal(run.model_sharpf[ip].view(), "EXPONENT");
  ph.f_sharp = phase.sharpf;
  auto carry = [&](const Feed& f) { job.carry(f); };
  Phase_Feeds pf;
  set_phase_feeds(ph, job.with, true, carry, pf);
  if (job.with) std::fill(job.S.begin(), job.S.end(), 0.0f);
  std::fill(job.gacc.begin(), job.gacc.end(), 0.0f);

  for (int k = 1; k <= job.npat; ++k) {
    const auto uk = static_cast<std::size_t>(k - 1);
    const Calculation_Grid& cg = job.grids[uk];
    if (job.npts[uk] < 1) continue;
    const std::string at = " (pattern " + num(k) + ", phase " + num(p) + ")";
    const prd::PDF_Pattern_Type& pt = run.patterns[uk];
    Pattern_Pairs pk;
    pk.kinds = &pair_kinds(k, p, ph.nasym, at);
    pk.r = cg.r.data();
    pk.nk = cg.size();
    pk.dr = pt.step;
    pk.rmin = cg.first > 0 ? cg.rmin() : pt.rmin;
    const float big_r = pair_hi[uk] + dmax;
    float small_l = pair_lo[uk] - dmax;
    if (small_l <= 0.1f) small_l = 0.1f;
    pk.r2 = big_r * big_r;
    pk.l2 = small_l * small_l;
    pk.qb = pt.qbroad;
    pk.f_qb = job.with ? global_feed(Pattern_Param_Index(k, Pt_Qbroad), true) : Feed{};
    job.carry(pk.f_qb);
    pk.trans = Lattice_Translations.data();
    pk.nt = std::min(N_Translations, static_cast<int>(Lattice_Translations.size()));
    pk.o = job.coff[uk];
    pk.acc = job.gacc.data() + pk.o;
    pk.S = job.S.data();
    pk.stride = job.um;
    pk.with = job.with;
    sum_phase_pairs<Windows::Whole_Job>(run, ph, pf, pk, job.pc, job.g0.data(), job.g1.data(), job.g2.data());
    close_whole_job_phase(pt, ph, k, job);
  }
}

// The columns of pattern k that come after the pairs: scale, Qdamp, the
// fractions and the sizes (the curve scaled, unscaled kept for the scale).
void whole_job_pattern_columns(const prd::Pdf_Run_Data_Type& run, int k, const std::vector<float>& unscaled,
                               Whole_Job& job) {
  const auto uk = static_cast<std::size_t>(k - 1);
  const Calculation_Grid& cg = job.grids[uk];
  const int nk = cg.size();
  const prd::PDF_Pattern_Type& pt = run.patterns[uk];
  const int o = job.coff[uk];
  const float* gk = job.gsum.data() + o;
  const int ncol = job.ncol, nph = job.nph;
  auto col = [&](int c) { return job.column(c) + static_cast<std::size_t>(o); };
  const Feed fs = global_feed(Pattern_Param_Index(k, Pt_Scale));
  if (fs.code >= 1 && fs.code <= ncol) {
    job.carry(fs);
    float* dc = col(fs.code);
    for (int q = 0; q < nk; ++q) dc[q] += fs.factor * unscaled[static_cast<std::size_t>(q)];
  }
  const Feed fd = global_feed(Pattern_Param_Index(k, Pt_Qdamp), true);
  if (fd.code >= 1 && fd.code <= ncol) {
    job.carry(fd);
    if (pt.qdamp > 0.0f) {
      float* dc = col(fd.code);
      for (int q = 0; q < nk; ++q) {
        const float rq = cg.r[static_cast<std::size_t>(q)];
        dc[q] += fd.factor * (-(gk[q] * pt.qdamp * rq * rq));
      }
    }
  }
  const auto last = static_cast<std::size_t>(nph - 1);
  for (int p = 1; p <= nph; ++p) {
    const auto ip = static_cast<std::size_t>(p - 1);
    if (p < nph) {
      const Feed ff = global_feed(Phase_Param_Index(p, Ph_Fraction));
      if (ff.code >= 1 && ff.code <= ncol) {
        job.carry(ff);
        float* dc = col(ff.code);
        for (int q = 0; q < nk; ++q) {
          const auto uq = static_cast<std::size_t>(o + q);
          dc[q] += ff.factor * pt.scalef * job.damp[uq] *
                   (job.envs[ip][uq] * job.gphase[ip][uq] - job.envs[last][uq] * job.gphase[last][uq]);
        }
      }
    }
    const Feed fz = global_feed(Phase_Param_Index(p, Ph_Size));
    if (fz.code >= 1 && fz.code <= ncol) {
      job.carry(fz);
      if (run.phases[ip].size > 0.001f) {
        float* dc = col(fz.code);
        const float sx = pt.scalef * run.phases[ip].xfract;
        for (int q = 0; q < nk; ++q) {
          const auto uq = static_cast<std::size_t>(o + q);
          dc[q] += fz.factor * sx * job.damp[uq] * job.denvs[ip][uq] * job.gphase[ip][uq];
        }
      }
    }
  }
}

// Per pattern: the scale, the columns after the pairs, the Qmax
// termination, and the pattern's own points into its Gcalc.
void finish_whole_job_patterns(prd::Pdf_Run_Data_Type& run, Whole_Job& job, Termination_Work& termination) {
  std::vector<float> unscaled;
  for (int k = 1; k <= job.npat; ++k) {
    const auto uk = static_cast<std::size_t>(k - 1);
    const Calculation_Grid& cg = job.grids[uk];
    const int nk = cg.size();
    if (job.npts[uk] < 1) continue;
    prd::PDF_Pattern_Type& pt = run.patterns[uk];
    const int o = job.coff[uk];
    float* gk = job.gsum.data() + o;
    unscaled.assign(gk, gk + nk);
    for (int q = 0; q < nk; ++q) gk[q] = pt.scalef * gk[q];
    if (job.with) whole_job_pattern_columns(run, k, unscaled, job);
    if (cg.terminated) {
      Terminate_At_Qmax(cg, pt.qmax, gk, termination);
      if (job.with)
        for (int c = 1; c <= job.ncol; ++c)
          if (job.carried[static_cast<std::size_t>(c)])
            Terminate_At_Qmax(cg, pt.qmax, job.column(c) + static_cast<std::size_t>(o), termination);
    }
    std::copy(gk + cg.first, gk + cg.first + cg.npts, pt.gcalc.begin());
  }
}

// Into the caller's array: the columns that carry a parameter; in the rows
// of a filtered pattern every other column is filtered in place.
void whole_job_into(const prd::Pdf_Run_Data_Type& run, Whole_Job& job, lib::Matrix_View<float>& out,
                    Termination_Work& termination) {
  const int rows = std::min(out.rows(), job.mtot);
  for (int c = 1; c <= job.ncol; ++c) {
    if (!job.carried[static_cast<std::size_t>(c)]) continue;
    const float* dc = job.column(c);
    for (int k = 1; k <= job.npat; ++k) {
      const Calculation_Grid& cg = job.grids[static_cast<std::size_t>(k - 1)];
      const int o = job.offset[static_cast<std::size_t>(k - 1)];
      const int from = job.coff[static_cast<std::size_t>(k - 1)] + cg.first;
      for (int q = 0; q < cg.npts && o + q < rows; ++q) out(o + q + 1, c) = dc[static_cast<std::size_t>(from + q)];
    }
  }
  std::vector<float> tmp;
  for (int k = 1; k <= job.npat; ++k) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const int nk = job.npts[static_cast<std::size_t>(k - 1)];
    const int o = job.offset[static_cast<std::size_t>(k - 1)];
    if (!pt.use_qmax || nk < 1 || o + nk > out.rows()) continue;
    // The caller's own columns are known on the pattern's points only.
    Calculation_Grid own;
    own.r.assign(pt.r.begin(), pt.r.begin() + nk);
    own.npts = nk;
    own.step = pt.step;
    own.terminated = true;
    for (int c = 1; c <= out.cols(); ++c) {
      if (c <= job.ncol && job.carried[static_cast<std::size_t>(c)]) continue;
      tmp.resize(static_cast<std::size_t>(nk));
      for (int q = 0; q < nk; ++q) tmp[static_cast<std::size_t>(q)] = out(o + q + 1, c);
      Terminate_At_Qmax(own, pt.qmax, tmp.data(), termination);
      for (int q = 0; q < nk; ++q) out(o + q + 1, c) = tmp[static_cast<std::size_t>(q)];
    }
  }
}

// ---- The reduced model, pattern by pattern ----

// The work of one pattern: its grid of calculation, the curve and the
// derivative columns on it (the caller's rows of the pattern go in first and
// come back at the end), the damping and the pair range.
struct Pattern_Job {
  int k = 0, njob = 0, nk = 0, o = 0, held = 0, nrow = 0;
  std::size_t un = 0;
  Calculation_Grid cg;
  std::vector<float> gc, dl, damp, gacc, g0, g1, g2, S;
  float grid_lo = 0, grid_hi = 0, l2 = 0, r2 = 0;
  std::vector<std::vector<float>> gphase;
  float& D(int row, int c) { return dl[static_cast<std::size_t>(c - 1) * un + static_cast<std::size_t>(row - 1)]; }
};

void set_up_pattern_job(const prd::PDF_Pattern_Type& pt, int k, int o, bool with, int ncol,
                        const std::optional<lib::Matrix_View<float>>& deriv, int nph, Pattern_Job& pj) {
  const int drows = with ? deriv->rows() : 0;
  pj.k = k;
  pj.o = o;
  pj.cg = Pattern_Calculation_Grid(pt, pj.njob);
  pj.nk = pj.cg.size();
  pj.un = static_cast<std::size_t>(pj.nk);
  const std::size_t un = pj.un;
  // Rows of this pattern that the caller's array holds.
  pj.held = with ? std::max(0, std::min(pj.njob, drows - o)) : 0;
  pj.nrow = with ? pj.nk : 0;
  pj.gc.assign(un, 0.0f);
  pj.dl.assign(with ? un * static_cast<std::size_t>(ncol) : 0, 0.0f);
  for (int c = 1; c <= ncol; ++c)
    for (int q = 0; q < pj.held; ++q) pj.D(pj.cg.first + q + 1, c) = (*deriv)(o + q + 1, c);
  const float* rp = pj.cg.r.data();
  pj.damp.assign(un, 1.0f);
  pj.gacc.assign(un, 0.0f);
  pj.g0.assign(un + 8, 0.0f);
  pj.g1 = pj.g0;
  pj.g2 = pj.g0;
  if (pt.qdamp > 0.0f)
    for (std::size_t q = 0; q < un; ++q) {
      const float x = pt.qdamp * rp[q];
      pj.damp[q] = std::exp(-x * (x * 0.5f));
    }
  // The pairs: the pattern's range with the fixed margin, or, on a wider
  // grid, its range with the same margin, over which they are complete.
  pj.grid_lo = pt.rmin;
  pj.grid_hi = pt.rmax;
  Pair_Range_For(pj.cg, pt.rmin, pt.rmax, pj.grid_lo, pj.grid_hi);
  float lo_r = pj.cg.extended() ? pj.grid_lo : pj.grid_lo - 0.5f;
  if (lo_r < 0.1f) lo_r = 0.1f;
  const float hi_r = pj.cg.extended() ? pj.grid_hi : pj.grid_hi + 0.5f;
  pj.l2 = lo_r * lo_r;
  pj.r2 = hi_r * hi_r;
  pj.gphase.assign(static_cast<std::size_t>(nph), {});
}

// Phase p on the pattern: its pairs, its G(r), its share of the curve and
// its pair-sum columns. The first phase that closes a column closes what the
// column held with its own sums; later phases add their own closed sums.
void pattern_job_phase(const prd::Pdf_Run_Data_Type& run, const prd::PDF_Pattern_Type& pt, int p, bool with, int ncol,
                       Pair_Coefficients& pc, std::vector<char>& closed, Pattern_Job& pj) {
  const auto ip = static_cast<std::size_t>(p - 1);
  const int k = pj.k;
  const std::string where = " (pattern " + num(k) + ", phase " + num(p) + ")";
  Phase_Pairs ph = phase_of(run, p);
  Pattern_Pairs pk;
  pk.kinds = &pair_kinds(k, p, ph.nasym, where);
  check_group(ph, where);
  std::fill(pj.gacc.begin(), pj.gacc.end(), 0.0f);
  prd::Get_Lattice_Translations(*ph.cell, pj.grid_lo, pj.grid_hi, N_Translations, Lattice_Translations);
  set_phase_metric(ph, where);
  // The columns this phase's pairs feed.
  std::vector<char> carried(static_cast<std::size_t>(ncol) + 1, 0);
  auto carry = [&](const Feed& f) {
    if (f.code >= 1 && f.code <= ncol) carried[static_cast<std::size_t>(f.code)] = 1;
  };
  pk.f_qb = with ? global_feed(Pattern_Param_Index(k, Pt_Qbroad), true) : Feed{};
  carry(pk.f_qb);
  Phase_Feeds pf;
  set_phase_feeds(ph, with, false, carry, pf);
  if (with) pj.S.assign(pj.un * static_cast<std::size_t>(ncol), 0.0f);
  pk.r = pj.cg.r.data();
  pk.nk = pj.nk;
  pk.dr = pt.step;
  pk.rmin = pj.cg.first > 0 ? pj.cg.rmin() : pt.rmin;
  pk.l2 = pj.l2;
  pk.r2 = pj.r2;
  pk.qb = pt.qbroad;
  pk.trans = Lattice_Translations.data();
  pk.nt = std::min(N_Translations, static_cast<int>(Lattice_Translations.size()));
  pk.acc = pj.gacc.data();
  pk.S = pj.S.data();
  pk.stride = pj.un;
  pk.o = 0;
  pk.with = with;
  sum_phase_pairs<Windows::By_Pattern>(run, ph, pf, pk, pc, pj.g0.data(), pj.g1.data(), pj.g2.data());

  const prd::PDF_Phase_Type& phase = *ph.phase;
  const float* rp = pk.r;
  const float fn = ph.fn;
  std::vector<float>& gp = pj.gphase[ip];
  gp.assign(pj.un, 0.0f);
  for (std::size_t q = 0; q < pj.un; ++q) {
    const float rq = rp[q];
    if (rq == 0.0f) continue;
    const float first = pj.gacc[q] / fn / rq;
    gp[q] = static_cast<float>(static_cast<double>(first) - Four_Pi * static_cast<double>(phase.number_density) * rq);
    pj.gc[q] += phase.xfract * gp[q];
  }
  if (!with) return;
  for (int c = 1; c <= ncol; ++c) {
    if (!carried[static_cast<std::size_t>(c)]) continue;
    const bool first_close = !closed[static_cast<std::size_t>(c)];
    closed[static_cast<std::size_t>(c)] = 1;
    const float* sc_col = pj.S.data() + static_cast<std::size_t>(c - 1) * pj.un;
    const float sk = pt.scalef * phase.xfract;
    for (int q = 0; q < pj.nrow; ++q) {
      const float rq = rp[q];
      float& out = pj.D(q + 1, c);
      const float sum = first_close ? out + sc_col[q] : sc_col[q];
      const float v = rq != 0.0f ? sk * pj.damp[static_cast<std::size_t>(q)] * (sum / fn / rq) : 0.0f;
      out = first_close ? v : out + v;
    }
  }
}

// The scale column, the curve, the fractions and Qdamp of the pattern.
void pattern_job_columns(const prd::PDF_Pattern_Type& pt, bool with, int ncol, int nph, Pattern_Job& pj) {
  const int k = pj.k;
  if (with) {
    const Feed fs = global_feed(Pattern_Param_Index(k, Pt_Scale));
    if (fs.code >= 1 && fs.code <= ncol)
      for (int q = 0; q < pj.nrow; ++q)
        pj.D(q + 1, fs.code) = fs.factor * pj.damp[static_cast<std::size_t>(q)] * pj.gc[static_cast<std::size_t>(q)];
  }
  for (std::size_t q = 0; q < pj.un; ++q) pj.gc[q] = pt.scalef * pj.damp[q] * pj.gc[q];
  if (!with) return;
  const float* rp = pj.cg.r.data();
  for (int p = 1; p < nph; ++p) {
    const Feed ff = global_feed(Phase_Param_Index(p, Ph_Fraction));
    if (ff.code < 1 || ff.code > ncol) continue;
    const std::vector<float>& gpp = pj.gphase[static_cast<std::size_t>(p - 1)];
    const std::vector<float>& gl = pj.gphase[static_cast<std::size_t>(nph - 1)];
    for (int q = 0; q < pj.nrow; ++q) {
      const auto uq = static_cast<std::size_t>(q);
      pj.D(q + 1, ff.code) = ff.factor * pt.scalef * pj.damp[uq] * (gpp[uq] - gl[uq]);
    }
  }
  const Feed fd = global_feed(Pattern_Param_Index(k, Pt_Qdamp), true);
  if (fd.code >= 1 && fd.code <= ncol)
    for (int q = 0; q < pj.nrow; ++q) {
      const float rq = rp[q];
      pj.D(q + 1, fd.code) =
          pt.qdamp > 0.0f ? fd.factor * (-(pj.gc[static_cast<std::size_t>(q)] * pt.qdamp * rq * rq)) : 0.0f;
    }
}

// The Qmax termination of the pattern, then its points into its Gcalc and
// the caller's rows. The columns this routine wrote are filtered on the grid
// of the calculation; the others hold the caller's values, known on the
// pattern's points only, and are filtered there (as the whole calculation
// does).
void finish_pattern_job(prd::PDF_Pattern_Type& pt, bool with, int ncol, int nph, const std::vector<char>& closed,
                        std::optional<lib::Matrix_View<float>>& deriv, Termination_Work& termination,
                        Pattern_Job& pj) {
  const int k = pj.k;
  std::vector<char> written(static_cast<std::size_t>(ncol) + 1, 0);
  for (int c = 1; c <= ncol; ++c) written[static_cast<std::size_t>(c)] = closed[static_cast<std::size_t>(c)];
  if (with) {
    for (const Feed& w : {global_feed(Pattern_Param_Index(k, Pt_Scale)), global_feed(Pattern_Param_Index(k, Pt_Qdamp), true)})
      if (w.code >= 1 && w.code <= ncol) written[static_cast<std::size_t>(w.code)] = 1;
    for (int p = 1; p < nph; ++p) {
      const Feed ff = global_feed(Phase_Param_Index(p, Ph_Fraction));
      if (ff.code >= 1 && ff.code <= ncol) written[static_cast<std::size_t>(ff.code)] = 1;
    }
  }
  const Calculation_Grid& cg = pj.cg;
  Calculation_Grid own;
  own.r.assign(pt.r.begin(), pt.r.begin() + pj.njob);
  own.npts = pj.njob;
  own.step = pt.step;
  own.terminated = true;
  if (cg.terminated) {
    Terminate_At_Qmax(cg, pt.qmax, pj.gc.data(), termination);
    for (int c = 1; c <= ncol; ++c)
      if (written[static_cast<std::size_t>(c)])
        Terminate_At_Qmax(cg, pt.qmax, pj.dl.data() + static_cast<std::size_t>(c - 1) * pj.un, termination);
      else
        Terminate_At_Qmax(own, pt.qmax, pj.dl.data() + static_cast<std::size_t>(c - 1) * pj.un + cg.first, termination);
  }
  std::copy(pj.gc.begin() + cg.first, pj.gc.begin() + cg.first + pj.njob, pt.gcalc.begin());
  for (int c = 1; c <= ncol; ++c)
    for (int q = 0; q < pj.held; ++q) (*deriv)(pj.o + q + 1, c) = pj.D(cg.first + q + 1, c);
}

}  // namespace

void Compute_Pdf_Derivatives(std::optional<lib::Matrix_View<float>> deriv) {
  auto& run = prd::Pdf_Run_Data;
  Whole_Job job;
  job.npat = std::max(std::min(run.npatt, static_cast<int>(run.patterns.size())), 0);
  job.nph = std::max(run.nphase, 0);
  Gaussian_Count = 0;
  set_up_whole_job(run, deriv.has_value(), deriv ? deriv->cols() : 0, job);
  if (!job.any_points) return;
  job.gphase.assign(static_cast<std::size_t>(job.nph), {});
  job.envs = job.gphase;
  job.denvs = job.gphase;
  bool any_sharp = false;
  for (bool g : run.sharpf_given) any_sharp = any_sharp || g;
  job.pc.reset(job.ncol);
  int nmax = 0;
  for (const Calculation_Grid& cg : job.grids) nmax = std::max(nmax, cg.size());
  job.g0.assign(static_cast<std::size_t>(nmax) + 8, 0.0f);
  job.g1 = job.g0;
  job.g2 = job.g0;
  job.gacc.assign(job.um, 0.0f);
  for (int p = 1; p <= job.nph; ++p) whole_job_phase(run, p, any_sharp, job);
  Termination_Work termination;
  finish_whole_job_patterns(run, job, termination);
  if (deriv) whole_job_into(run, job, *deriv, termination);
}

void Compute_Pdf_Derivatives_By_Pattern(std::optional<lib::Matrix_View<float>> deriv) {
  auto& run = prd::Pdf_Run_Data;
  const int npat = std::max(std::min(run.npatt, static_cast<int>(run.patterns.size())), 0);
  const int nph = std::max(run.nphase, 0);
  if (npat < 1) return;
  std::vector<int> offset(static_cast<std::size_t>(npat) + 1, 0);
  for (int k = 1; k <= npat; ++k)
    offset[static_cast<std::size_t>(k)] =
        offset[static_cast<std::size_t>(k - 1)] + std::max(run.patterns[static_cast<std::size_t>(k - 1)].npts, 0);
  const int np_vec = refinement_codes::Refinable_Vector.Vector_Count;
  const bool with = deriv.has_value() && np_vec > 0;
  const int ncol = with ? std::min(np_vec, deriv->cols()) : 0;
  // Whether a column has been closed once: its old values went in with the
  // first phase's sums.
  std::vector<char> closed(static_cast<std::size_t>(ncol) + 1, 0);
  Pair_Coefficients pc;
  pc.reset(ncol);
  Termination_Work termination;
  for (int k = 1; k <= npat; ++k) {
    prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    Pattern_Job pj;
    pj.njob = std::min(std::max(pt.npts, 0), static_cast<int>(pt.r.size()));
    pt.gcalc.assign(static_cast<std::size_t>(std::max(pt.npts, 0)), 0.0f);
    if (pj.njob < 1) continue;
    if (!(pt.step > 0.0f) || !std::isfinite(pt.step))
      prd::Stop_With_Message("The pattern has no r step: no G(r) can be calculated (pattern " + num(k) + ")");
    set_up_pattern_job(pt, k, offset[static_cast<std::size_t>(k - 1)], with, ncol, deriv, nph, pj);
    for (int p = 1; p <= nph; ++p) pattern_job_phase(run, pt, p, with, ncol, pc, closed, pj);
    pattern_job_columns(pt, with, ncol, nph, pj);
    finish_pattern_job(pt, with, ncol, nph, closed, deriv, termination, pj);
  }
}

}  // namespace qv::pdf_engine
