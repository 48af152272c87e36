#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "library/peaks/cw_peak_shapes.h"
#include "library/peaks/peak_shapes_state.h"
#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::peak_fitting {

namespace ps = plot_state;

namespace {

constexpr float deg = static_cast<float>(std::numbers::pi / 180.0);
constexpr float half_deg = static_cast<float>(std::numbers::pi / 360.0);  // dθ/d(2θ), 2θ in degrees

// One width law H(θ) = Z/cos θ + sqrt((U t + V) t + W) + ΔH with its
// derivatives by U, V, W, Z and by 2θ (degrees).
struct Width {
  float h = 0, du = 0, dv = 0, dw = 0, dz = 0, dpos = 0;
};
Width width_at(float theta, float U, float V, float W, float Z, float dH) {
  Width w;
  const float t = std::tan(theta), c = std::cos(theta);
  const float rad = (U * t + V) * t + W;
  // A negative radicand gives no Caglioti part and no derivatives.
  const float s = rad > 0 ? std::sqrt(rad) : 0.0f;
  w.h = Z / c + s + dH;
  const float dt = (1 + t * t) * half_deg;
  if (s > 1e-4f) {
    w.du = t * t / (2 * s);
    w.dv = t / (2 * s);
    w.dw = 1 / (2 * s);
    w.dpos = (2 * U * t + V) / (2 * s) * dt;
  }
  if (Z > 1e-6f) w.dz = 1 / c;
  w.dpos += Z * std::sin(theta) / (c * c) * half_deg;
  return w;
}

struct Peak_Work {
  float P, I, I1, eta, I2, pos2, eta2, slope;
  float eta_raw, eta_slope, eta2_slope, eta_u_slope;
  Width w1, w2;
  peaks::PV_Peak_Constants pv1, pv2;  // the plain shapes' constants of the line and its K-alpha2
};

// The peaks whose width and mixing the minimiser moves directly (by active
// rank), set by CW_Direct_Start for the length of a fit.
struct Direct_Peak {
  bool width = false, eta = false;
  // The FWHM and dη/du where the derivatives were last taken: the
  // minimiser's deviations are those of its last Jacobian, which its last
  // step may have left behind.
  float h_derived = 0, eta_slope_derived = 0;
  // A refined position is moved as its shift from where the fit started:
  // the minimiser measures its steps against the size of its variables,
  // and absolute angles would make every other variable's step look small.
  bool offset = false;
  float origin = 0;
};
std::array<Direct_Peak, ps::Max_Table_Points> direct{};
std::array<Peak_Work, ps::Max_Table_Points> work;
int n_work = 0;

// The values of the lines of the peaks whose derivatives a fit does not ask
// (those it holds, while it holds every global entry), kept from one
// evaluation to the next at each point: such a peak's lines do not change
// while what they are worked out from stays as it was, and most of a step of
// the automatic fit's growth holds most of its peaks. A value is taken from
// here only where the same inputs (bit for bit) gave it at the same abscissa,
// so every sum over the peaks is that of a full evaluation.
struct Held_Lines {
  // What a peak's lines are worked out from, bit for bit (the values are
  // those of unit area: the areas multiply them where they are summed).
  using Key = std::array<std::uint32_t, 9>;
  struct Entry {
    float x = 0, p1 = 0, p2 = 0;
    std::uint32_t stamp = 0;  // the stamp of the key the values were worked out for; 0 none
  };
  std::array<Key, ps::Max_Table_Points> key{};
  std::array<std::uint32_t, ps::Max_Table_Points> stamp{};
  std::uint32_t last_stamp = 0;
  int peaks = 0;               // entries a point (the most peaks seen)
  std::vector<Entry> entries;  // by point, then by peak: (i - 1) * peaks + (k - 1)

  // A peak's key set; a new stamp when it changed.
  void set_key(int k, const Key& now) {
    const auto at = static_cast<std::size_t>(k - 1);
    if (stamp[at] != 0 && key[at] == now) return;
    if (last_stamp == UINT32_MAX) {  // every stamp taken: start again from none
      entries.assign(entries.size(), Entry{});
      stamp.fill(0);
      last_stamp = 0;
    }
    key[at] = now;
    stamp[at] = ++last_stamp;
  }
  // Room for the entries of the points 1..i, as many of them as 64 MB of
  // entries hold (all forgotten when a point must hold more peaks than it
  // had room for).
  static constexpr std::size_t most = std::size_t(1) << 22;
  void make_room(int i, int n_act) {
    if (n_act > peaks) {
      peaks = n_act;
      entries.clear();
    }
    if (peaks < 1 || i < 1) return;
    const auto row = static_cast<std::size_t>(peaks);
    const std::size_t need = std::min(static_cast<std::size_t>(i), most / row) * row;
    if (entries.size() < need) entries.resize(need);
  }
  // The entry of peak k at point i; none past the room of 64 MB (the values
  // are then worked out every time).
  Entry* entry(int i, int k, int n_act) {
    make_room(i, n_act);
    const auto row = static_cast<std::size_t>(peaks);
    if (static_cast<std::size_t>(i) * row > entries.size()) return nullptr;
    return &entries[static_cast<std::size_t>(i - 1) * row + static_cast<std::size_t>(k - 1)];
  }
};
Held_Lines held_lines;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace

float CW_Width_Law(float pos, float U, float V, float W, float Z) {
  return width_at(pos * 0.5f * deg, U, V, W, Z, 0.0f).h;
}

CW_Peak_Values CW_Peak(int k) {
  const Peak_Work& p = work[static_cast<std::size_t>(k - 1)];
  return {p.I1, p.w1.h, p.eta, p.pos2, p.I2, p.w2.h, p.eta2, p.P};
}

namespace {

// The mixing used: the law's value kept in [0, 1], with the slope 1 inside
// and 0 where the bound holds it, so that the derivative is that of the
// value used.
float bounded_eta(float raw, float& slope) {
  slope = raw >= 0.0f && raw <= 1.0f ? 1.0f : 0.0f;
  return std::clamp(raw, 0.0f, 1.0f);
}

// The width law alone at 2θ (degrees): H - ΔH with its derivatives.
Width law_at(float pos, const float* v) { return width_at(pos * 0.5f * deg, v[4], v[5], v[6], v[7], 0.0f); }

// The plain pseudo-Voigt beyond the reach of the full shape: the Gaussian
// is 0 there, the Lorentzian tail is kept. Value and derivatives with
// respect to the position, the width and eta.
void lorentz_tail(const peaks::PV_Peak_Constants& pk, float x, float pos, float eta, float& gp, float& gh, float& ge,
                  float& p) {
  float dl_dx0 = 0, dl_dh = 0, l = 0;
  peaks::Lorentz_Peak_Point(pk, x, pos, dl_dx0, dl_dh, l);
  gp = eta * dl_dx0;
  gh = eta * dl_dh;
  ge = l;
  p = eta * l;
}

// The asymmetric shape's set-up of each line (peak k's line at 2k - 2, its
// K-alpha2's at 2k - 1): a sweep meets every peak at each point, and one
// set-up shared by all would be remade at every call.
std::vector<peaks::Asym_Setup> line_setups;

// A line's asymmetric shape, kept out of the sweep's own code (the plain
// shape is the common case there).
[[gnu::noinline]] void asym_line_at(std::size_t line, float eta, float h, float S_L, float D_L, float x, float pos,
                                    bool use_asym, bool sum_diff, float& gp, float& gh, float& ge, float& gs,
                                    float& gd, float& p) {
  if (line_setups.size() <= line) line_setups.resize(line + 1);
  peaks::Asym_PV_Peak_Point(line_setups[line], eta, h, S_L, D_L, x, pos, gp, gh, ge, gs, gd, p, use_asym, sum_diff);
}

// One line of a peak at x within the reach of its full shape: the plain
// pseudo-Voigt from the constants worked out once an evaluation where the
// asymmetry is off (or the line within 0.4° of 90°, where it has none),
// else the asymmetric shape with the line's own set-up.
void line_at(const peaks::PV_Peak_Constants& pk, float eta, float h, float S_L, float D_L, float x, float pos,
             bool use_asym, bool sum_diff, bool plain_ok, std::size_t line, float& gp, float& gh, float& ge,
             float& gs, float& gd, float& p) {
  if (plain_ok && (!use_asym || std::fabs(pos - 90.0f) < 0.4f)) {
    peaks::PV_Peak_Point(pk, x, pos, gp, gh, ge, p);
    gs = gd = 0;
  } else {
    asym_line_at(line, eta, h, S_L, D_L, x, pos, use_asym, sum_diff, gp, gh, ge, gs, gd, p);
  }
}

constexpr float reach = 40.0f;  // FWHM within which the full (asymmetric) shape is evaluated

}  // namespace

void CW_Direct_Start(least_squares::LSQ_Parameters_Type& vec) {
  const int nb = std::clamp(ps::Peak_Mark_Table.N_Background, 0, ps::Max_Table_Points);
  const int n_act = std::clamp((vec.np - CW_Globals - nb) / 4, 0, ps::Max_Table_Points);
  float* v = vec.values.data() - 1;
  direct.fill(Direct_Peak{});
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    auto& d = direct[static_cast<std::size_t>(k - 1)];
    const float P = v[b + 1];
    if (vec.codes[static_cast<std::size_t>(b + 2)] != 0) {
      const float h = law_at(P, v).h + v[b + 3];
      if (h > 0 && std::isfinite(h)) {
        d.width = true;
        v[b + 3] = std::log(h);
      }
    }
    if (vec.codes[static_cast<std::size_t>(b + 3)] != 0) {
      // A start on a bound would have no slope there: it starts just inside.
      const float eta = std::clamp(v[8] + v[9] * P + v[b + 4], 0.01f, 0.99f);
      d.eta = true;
      v[b + 4] = std::asin(2 * eta - 1);
    }
    if (vec.codes[static_cast<std::size_t>(b)] != 0) {
      d.offset = true;
      d.origin = P;
      v[b + 1] = 0;
    }
  }
}

void CW_Direct_End(least_squares::LSQ_Parameters_Type& vec) {
  const int nb = std::clamp(ps::Peak_Mark_Table.N_Background, 0, ps::Max_Table_Points);
  const int n_act = std::clamp((vec.np - CW_Globals - nb) / 4, 0, ps::Max_Table_Points);
  float* v = vec.values.data() - 1;
  float* s = vec.sigmas.data() - 1;
  for (int k = 1; k <= n_act; ++k) {
    const int b = CW_Globals + nb + 4 * (k - 1);
    auto& d = direct[static_cast<std::size_t>(k - 1)];
    if (d.offset) v[b + 1] = d.origin + v[b + 1];
    const float P = v[b + 1];
    // The deviations of ln H and u go to those of H and η through the
    // slopes at the point of the derivatives they were told by (near a
    // bound of η, dη/du changes fast over a step that hardly moves η).
    if (d.width) {
      const float h = std::exp(v[b + 3]);
      s[b + 3] *= d.h_derived > 0 ? d.h_derived : h;
      v[b + 3] = h - law_at(P, v).h;
    }
    if (d.eta) {
      const float u = v[b + 4];
      s[b + 4] *= d.eta_slope_derived > 0 ? d.eta_slope_derived : 0.5f * std::fabs(std::cos(u));
      v[b + 4] = 0.5f * (1 + std::sin(u)) - (v[8] + v[9] * P);
    }
    d = Direct_Peak{};
  }
}

bool CW_Points_Shareable(int m, const least_squares::LSQ_Parameters_Type& vec) {
  // The asymmetric shape keeps a set-up of each line that an evaluation
  // remakes when it is stale: only the plain shape leaves the lines as they
  // are.
  const float S_L = vec.values[1], D_L = vec.values[2];
  if (ps::Peak_Mark_Table.Asym_On || !std::isfinite(S_L) || !std::isfinite(D_L)) return false;
  // The held values of every point made room for now: the points then
  // only read and write their own entries.
  if (n_work > 0) held_lines.make_room(m, n_work);
  return true;
}

float CW_Profile_Kernel(int i, float x, least_squares::LSQ_Parameters_Type& vec, bool derivs, float* peaks_only,
                        const std::int16_t* wanted) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const float* v = vec.values.data() - 1;  // v[1..np]
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  const int np = std::clamp(vec.np, 0, least_squares::Max_Free_Par);
  const int n_act = std::clamp((np - CW_Globals - nb) / 4, 0, ps::Max_Table_Points);
  const float r = v[1], S_L = v[2], D_L = v[3], U = v[4], V = v[5], W = v[6], Z = v[7], Eta0 = v[8], X = v[9];
  const bool ka2 = T.Pik_Inst == 1 || T.Pik_Inst == 3;
  const bool use_asym = T.Asym_On;
  const bool sum_diff = T.No_DL;
  // The plain shape asks finite asymmetry parameters, as the full one does
  // (which gives 0 without them).
  const bool plain_ok = std::isfinite(S_L) && std::isfinite(D_L);
  // Whether the caller asks the derivative slot j (1-based).
  auto asked = [&](int j) { return derivs && (wanted == nullptr || wanted[j - 1] != 0); };
  bool global_asked = false;
  for (int j = 1; j <= CW_Globals; ++j) global_asked = global_asked || asked(j);

  if (i == 1 || n_work != n_act) {
    n_work = n_act;
    for (int k = 1; k <= n_act; ++k) {
      Peak_Work& p = work[static_cast<std::size_t>(k - 1)];
      const Direct_Peak& dk = direct[static_cast<std::size_t>(k - 1)];
      const int b = CW_Globals + nb + 4 * (k - 1);
      p.P = dk.offset ? dk.origin + v[b + 1] : v[b + 1];
      p.I = v[b + 2];
      const float theta = p.P * 0.5f * deg;
      p.I1 = p.I / (1 + r);
      // With the width or the mixing moved directly, slot b + 3 holds ln H
      // and slot b + 4 the angle u of η = (1 + sin u)/2; the companion keeps
      // the law's difference between its angle and the peak's.
      const Width law1 = width_at(theta, U, V, W, Z, 0.0f);
      const float dH = dk.width ? std::exp(v[b + 3]) - law1.h : v[b + 3];
      p.w1 = law1;
      p.w1.h += dH;
      p.eta_raw = dk.eta ? 0.5f * (1 + std::sin(v[b + 4])) : X * p.P + Eta0 + v[b + 4];
      p.eta_u_slope = dk.eta ? 0.5f * std::cos(v[b + 4]) : 1.0f;
      p.eta = bounded_eta(p.eta_raw, p.eta_slope);
      if (derivs) {
        Direct_Peak& dd = direct[static_cast<std::size_t>(k - 1)];
        dd.h_derived = p.w1.h;
        dd.eta_slope_derived = std::fabs(p.eta_u_slope);
      }
      if (ka2) {
        const float s2 = std::clamp(T.Lambda_Ratio * std::sin(theta), -1.0f, 1.0f);
        const float theta2 = std::asin(s2);
        p.pos2 = 2 * theta2 / deg;
        const float c2 = std::cos(theta2);
        p.slope = c2 > 0 ? T.Lambda_Ratio * std::cos(theta) / c2 : 0.0f;
        p.eta2 = bounded_eta(p.eta_raw + X * (p.pos2 - p.P), p.eta2_slope);
        p.I2 = p.I1 * r;
        p.w2 = width_at(theta2, U, V, W, Z, dH);
        p.pv2 = peaks::Make_PV_Peak(p.eta2, p.w2.h);
      } else {
        p.pos2 = p.P;
        p.I2 = 0;
        p.w2 = Width{};
        p.eta2 = 0;
        p.eta2_slope = 0;
        p.slope = 1;
        p.pv2 = peaks::PV_Peak_Constants{};
      }
      p.pv1 = peaks::Make_PV_Peak(p.eta, p.w1.h);
      held_lines.set_key(k, {bits(p.P), bits(p.w1.h), bits(p.eta), bits(p.pos2), bits(p.w2.h), bits(p.eta2),
                             bits(S_L), bits(D_L),
                             (ka2 ? 1u : 0u) | (use_asym ? 2u : 0u) | (sum_diff ? 4u : 0u) | (plain_ok ? 8u : 0u)});
    }
  }
  float* d = vec.derivatives.data() - 1;
  if (derivs) std::fill(vec.derivatives.begin(), vec.derivatives.begin() + np, 0.0f);

  // Background: the first segment that holds x (the dialogs sort the points).
  float f = 0, bkg = 0;
  int j = 0;
  if (nb >= 2) {
    for (int q = 1; q < nb; ++q) {
      const float x1 = B.point[static_cast<std::size_t>(q - 1)].x, x2 = B.point[static_cast<std::size_t>(q)].x;
      if (x1 <= x && x <= x2) {
        j = q;
        f = x2 > x1 ? (x - x1) / (x2 - x1) : 0.0f;
        break;
      }
    }
    if (j == 0) {  // outside every segment: the end segment nearest to x
      j = x < B.point[0].x ? 1 : nb - 1;
      const float x1 = B.point[static_cast<std::size_t>(j - 1)].x, x2 = B.point[static_cast<std::size_t>(j)].x;
      f = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0f;
    }
    bkg = v[CW_Globals + j] + f * (v[CW_Globals + j + 1] - v[CW_Globals + j]);
    if (derivs) {
      d[CW_Globals + j] = 1 - f;
      d[CW_Globals + j + 1] = f;
    }
  }
  if (i >= 1 && i <= static_cast<int>(Fit_Points.Fit_Background.size()))
    Fit_Points.Fit_Background[static_cast<std::size_t>(i - 1)] = bkg;

  float S = 0;
  // The globals' derivatives, summed here and stored once (only when one of
  // them is asked).
  std::array<float, CW_Globals + 1> g{};
  // One line's share of them: its asymmetry derivatives, its width and
  // mixing derivatives wc and ec through the width law w and the mixing law
  // at its position.
  auto add_to_globals = [&](float ds, float dd, float wc, float ec, const Width& w, float pos) {
    g[2] += ds;
    g[3] += dd;
    g[4] += wc * w.du;
    g[5] += wc * w.dv;
    g[6] += wc * w.dw;
    g[7] += wc * w.dz;
    g[8] += ec;
    g[9] += ec * pos;
  };
  for (int k = 1; k <= n_act; ++k) {
    const Peak_Work& p = work[static_cast<std::size_t>(k - 1)];
    const Direct_Peak& dk = direct[static_cast<std::size_t>(k - 1)];
    const int b = CW_Globals + nb + 4 * (k - 1);
    // A peak whose derivatives are not asked: its lines' values as an
    // earlier evaluation worked them out here, when it did.
    const bool held = !(global_asked || asked(b + 1) || asked(b + 2) || asked(b + 3) || asked(b + 4));
    Held_Lines::Entry* kept = held && i >= 1 ? held_lines.entry(i, k, n_act) : nullptr;
    if (kept) {
      if (kept->stamp == held_lines.stamp[static_cast<std::size_t>(k - 1)] && bits(kept->x) == bits(x)) {
        if (p.w1.h > 0) S += kept->p1 * p.I1;
        if (ka2 && p.w2.h > 0) S += kept->p2 * p.I2;
        continue;
      }
    }
    const bool peak_derivs = derivs && !held;
    float p1 = 0, p2 = 0;
    float gp = 0, gh = 0, ge = 0, gs = 0, gd = 0;
    // This peak's derivatives by its width shift and by its raw mixing, for
    // the change of variables below.
    float dw_k = 0, de_k = 0;
    if (p.w1.h > 0) {
      if (std::fabs(x - p.P) < reach * p.w1.h) {
        line_at(p.pv1, p.eta, p.w1.h, S_L, D_L, x, p.P, use_asym, sum_diff, plain_ok, 2 * std::size_t(k - 1), gp,
                gh, ge, gs, gd, p1);
      } else {
        lorentz_tail(p.pv1, x, p.P, p.eta, gp, gh, ge, p1);
        gs = gd = 0;
      }
      S += p1 * p.I1;
      if (peak_derivs) {
        const float wc = gh * p.I1, ec = ge * p.I1 * p.eta_slope;
        d[b + 1] += gp * p.I1 + wc * p.w1.dpos + ec * X;
        dw_k += wc;
        de_k += ec;
        if (global_asked) add_to_globals(gs * p.I1, gd * p.I1, wc, ec, p.w1, p.P);
      }
    }
    if (ka2 && p.w2.h > 0) {
      if (std::fabs(x - p.pos2) <= reach * p.w2.h) {
        line_at(p.pv2, p.eta2, p.w2.h, S_L, D_L, x, p.pos2, use_asym, sum_diff, plain_ok, 2 * std::size_t(k - 1) + 1,
                gp, gh, ge, gs, gd, p2);
      } else {
        lorentz_tail(p.pv2, x, p.pos2, p.eta2, gp, gh, ge, p2);
        gs = gd = 0;
      }
      S += p2 * p.I2;
      if (peak_derivs) {
        const float wc = gh * p.I2, ec = ge * p.I2 * p.eta2_slope;
        d[b + 1] += (gp * p.I2 + wc * p.w2.dpos + ec * X) * p.slope;
        dw_k += wc;
        de_k += ec;
        if (global_asked) add_to_globals(gs * p.I2, gd * p.I2, wc, ec, p.w2, p.pos2);
      }
    }
    if (peak_derivs) {
      d[b + 2] += (p1 + r * p2) / (1 + r);
      if (global_asked) g[1] += p.I * (p2 - p1) / ((1 + r) * (1 + r));
      d[b + 3] += dw_k;
      d[b + 4] += de_k;
      // A width moved directly (H fixed while the law's inputs move, ΔH =
      // H - law) takes the law's share back from U, V, W, Z and the
      // position, and the derivative by ln H is H times that by ΔH.
      if (dk.width) {
        const Width law1 = p.w1;
        if (global_asked) {
          g[4] -= dw_k * law1.du;
          g[5] -= dw_k * law1.dv;
          g[6] -= dw_k * law1.dw;
          g[7] -= dw_k * law1.dz;
        }
        d[b + 1] -= dw_k * law1.dpos;
        d[b + 3] = dw_k * p.w1.h;
      }
      // Likewise a mixing moved directly: Δη = η - Eta0 - X·2θ; the
      // derivative by u is dη/du times that by Δη.
      if (dk.eta) {
        if (global_asked) {
          g[8] -= de_k;
          g[9] -= de_k * p.P;
        }
        d[b + 1] -= de_k * X;
        d[b + 4] = de_k * p.eta_u_slope;
      }
    }
    if (kept) *kept = {x, p1, p2, held_lines.stamp[static_cast<std::size_t>(k - 1)]};
  }
  if (derivs && global_asked) std::copy(g.begin() + 1, g.end(), d + 1);
  if (peaks_only) *peaks_only = S;
  return bkg + S;
}

}  // namespace qv::peak_fitting
