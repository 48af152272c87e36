#include "plotter/peak_detection/counting_noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace qv::peak_detection {

float Upper_Median(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

bool Variances_Are_Counts(const std::vector<float>& y, const std::vector<float>& variances) {
  if (y.empty() || y.size() != variances.size()) return false;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (!(std::fabs(variances[i] - std::fabs(y[i])) <= 1e-5f * std::fabs(y[i]))) return false;
  return true;
}

namespace {

// Values |z| cut at 3.5 robust deviations: the deviation from the median of
// |z| without the values beyond 3.5 of it, until it stays; the mean square
// of those within it, over 0.99389 (a normal variable so cut keeps 0.99389
// of its variance); how many; and which. Three times as many values tell
// the mean square as tell the median to the same precision.
struct Trimmed {
  float s = 0;
  double mean_square = 0;
  int n = 0;
  std::vector<char> kept;
};
Trimmed trimmed(const std::vector<float>& z) {
  Trimmed t;
  t.s = 1.4826f * Upper_Median(z);
  std::vector<float> kept;
  for (int round = 0; round < 20 && t.s > 0.0f; ++round) {
    kept.clear();
    for (float a : z)
      if (a <= 3.5f * t.s) kept.push_back(a);
    const float u = 1.4826f * Upper_Median(kept);
    if (std::fabs(u - t.s) <= 1e-4f * t.s) break;
    t.s = u;
  }
  if (!(t.s > 0.0f)) return t;
  double sum = 0;
  t.kept.assign(z.size(), 0);
  for (std::size_t i = 0; i < z.size(); ++i)
    if (z[i] <= 3.5f * t.s) {
      sum += double(z[i]) * z[i];
      ++t.n;
      t.kept[i] = 1;
    }
  t.mean_square = t.n > 0 ? sum / t.n / 0.99389 : 0.0;
  return t;
}

// The second differences D = Y(j) - (Y(j-1) + Y(j+1))/2 of the means Y of
// B points of the values, the means taken every `every` points from
// `phase` on (every = B: side by side), each of points all flagged in `use`
// (or any when it is empty) and finite; with the mean level m of the y of
// the three means and the index of the middle mean's first point.
struct Difference {
  float m = 0, d = 0;
  std::size_t at = 0;
};
std::vector<Difference> differences(const std::vector<float>& y, const std::vector<float>& v,
                                    const std::vector<char>& use, int B, int every, int phase) {
  const std::size_t N = y.size();
  const bool all = use.size() < N;
  struct Mean {
    float y = 0, v = 0;
    bool ok = false;
  };
  std::vector<Mean> means;
  for (std::size_t at = static_cast<std::size_t>(phase); at + static_cast<std::size_t>(B) <= N;
       at += static_cast<std::size_t>(every)) {
    Mean mean;
    mean.ok = true;
    double sy = 0, sv = 0;
    for (std::size_t i = at; i < at + static_cast<std::size_t>(B) && mean.ok; ++i) {
      mean.ok = (all || use[i]) && std::isfinite(y[i]) && std::isfinite(v[i]);
      sy += y[i];
      sv += v[i];
    }
    mean.y = static_cast<float>(sy / B);
    mean.v = static_cast<float>(sv / B);
    means.push_back(mean);
  }
  std::vector<Difference> out;
  for (std::size_t j = 1; j + 1 < means.size(); ++j) {
    if (!(means[j - 1].ok && means[j].ok && means[j + 1].ok)) continue;
    const float m = (means[j - 1].y + means[j].y + means[j + 1].y) / 3.0f;
    const float d = means[j].v - 0.5f * (means[j - 1].v + means[j + 1].v);
    const std::size_t at = static_cast<std::size_t>(phase) + j * static_cast<std::size_t>(every);
    if (std::isfinite(m) && std::isfinite(d)) out.push_back({m, d, at});
  }
  return out;
}

// The gain of the counting form, variance g m, from differences of single
// points: the mean square of z = d / sqrt(1.5 m) over the positive levels,
// cut at 3.5 robust deviations. 0 when fewer than 10 tell it.
float gain_of(const std::vector<Difference>& ds, int* triples) {
  if (triples) *triples = 0;
  std::vector<float> z;
  for (const Difference& t : ds)
    if (t.m > 0.0f) z.push_back(std::fabs(t.d) / std::sqrt(1.5f * t.m));
  if (z.size() < 10) return 0.0f;
  const Trimmed t = trimmed(z);
  if (!(t.s > 0.0f)) return 0.0f;
  if (triples) *triples = t.n;
  if (t.n < 10) return t.s * t.s;
  return static_cast<float>(t.mean_square);
}

// a and g of the variance a + g max(m, 0) of single points from their
// differences (variance 1.5 (a + g m)): the weighted least squares of d^2
// / 1.5 on 1 and max(m, 0), the weights those of a chi-square variable of
// that variance, without the differences beyond 3.5 robust deviations of
// the model, until they stay; a or g held at 0 when it comes out negative.
// Started from the variances of the levels' lower three quarters (the
// highest hold the peaks' tops): those of the lowest and the third
// quarter, by their median |d|.
void offset_and_gain(const std::vector<Difference>& ds, float& a, float& g, int& triples) {
  a = g = 0.0f;
  triples = 0;
  if (ds.size() < 40) return;
  std::vector<Difference> by_level = ds;
  std::sort(by_level.begin(), by_level.end(), [](const Difference& p, const Difference& q) { return p.m < q.m; });
  const std::size_t q = by_level.size() / 4;
  auto quarter = [&](std::size_t k, float& level, float& var) {
    std::vector<float> m, d;
    for (std::size_t i = k * q; i < (k + 1) * q; ++i) {
      m.push_back(std::max(by_level[i].m, 0.0f));
      d.push_back(std::fabs(by_level[i].d));
    }
    level = Upper_Median(m);
    const float s = 1.4826f * Upper_Median(d);
    var = s * s / 1.5f;
  };
  float l0 = 0, v0 = 0, l2 = 0, v2 = 0;
  quarter(0, l0, v0);
  quarter(2, l2, v2);
  double A = v0, G = 0;
  if (l2 > l0) {
    G = std::max(0.0, double(v2 - v0) / (l2 - l0));
    A = std::max(0.0, v0 - G * l0);
  }
  if (!(A + G > 0)) return;
  std::vector<float> z(ds.size());
  for (int round = 0; round < 30; ++round) {
    for (std::size_t i = 0; i < ds.size(); ++i) {
      const double V = std::max(A + G * std::max(ds[i].m, 0.0f), 1e-30);
      z[i] = static_cast<float>(std::fabs(ds[i].d) / std::sqrt(1.5 * V));
    }
    const Trimmed t = trimmed(z);
    if (t.n < 10) return;
    double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0;
    for (std::size_t i = 0; i < ds.size(); ++i) {
      if (!t.kept[i]) continue;
      const double m = std::max(ds[i].m, 0.0f), V = std::max(A + G * m, 1e-30), w = 1.0 / (V * V);
      const double target = double(ds[i].d) * ds[i].d / 1.5;
      s11 += w, s12 += w * m, s22 += w * m * m, r1 += w * target, r2 += w * m * target;
    }
    const double det = s11 * s22 - s12 * s12;
    double nA = det > 0 ? (r1 * s22 - r2 * s12) / det : r1 / s11;
    double nG = det > 0 ? (s11 * r2 - s12 * r1) / det : 0.0;
    if (nA < 0) {
      nA = 0;
      nG = s22 > 0 ? r2 / s22 : 0.0;
    }
    if (nG < 0) {
      nG = 0;
      nA = r1 / s11;
    }
    nA /= 0.99389;
    nG /= 0.99389;
    const bool stays = std::fabs(nA - A) <= 1e-4 * (A + G) && std::fabs(nG - G) <= 1e-4 * (G + 1e-30);
    A = nA;
    G = nG;
    triples = t.n;
    if (stays) break;
  }
  a = static_cast<float>(A);
  g = static_cast<float>(G);
}

// The differences' scale of a set: 1.4826 times the median |d|.
float spread_of(const std::vector<Difference>& ds) {
  std::vector<float> d;
  for (const Difference& t : ds) d.push_back(std::fabs(t.d));
  return 1.4826f * Upper_Median(d);
}

}  // namespace

float Counting_Gain(const std::vector<float>& y, const std::vector<char>& use, int* triples,
                    const std::vector<float>* values) {
  const std::vector<float>& v = values && values->size() == y.size() ? *values : y;
  return gain_of(differences(y, v, use, 1, 1, 0), triples);
}

float Noise_Model::variance(float y) const {
  const float base = offset + gain * std::max(y, 0.0f);
  return correlation * std::max(base, gain * gain);
}

Noise_Model Measure_Noise(const std::vector<float>& y, const std::vector<char>& use,
                          const std::vector<float>* values) {
  Noise_Model model;
  const std::vector<float>& v = values && values->size() == y.size() ? *values : y;
  // Single points side by side, or, where every other difference is nil
  // (the points between two of the pattern's own are their means), single
  // points two apart from the phase of the pattern's own.
  int every = 1, phase = 0;
  std::vector<Difference> ds = differences(y, v, use, 1, 1, 0);
  {
    // The differences at the points of even and of odd index (by the
    // point's own index: the points `use` leaves out do not shift the
    // alternation).
    std::vector<Difference> at[2];
    for (const Difference& t : ds) at[t.at % 2].push_back(t);
    const float se = spread_of(at[0]), so = spread_of(at[1]);
    if (at[0].size() >= 10 && at[1].size() >= 10 && !(std::min(se, so) > 0.2f * std::max(se, so))) {
      every = 2;
      phase = se >= so ? 0 : 1;  // the phase of the points whose differences are not nil
      ds = differences(y, v, use, 1, 2, phase);
    }
  }
  if (ds.size() < 10) return model;
  // Counts, scaled or not, never go below zero: their variance is the
  // counting one, g m. Values about 0 scatter about a subtracted background
  // as its counts did: an offset a beside g m (taken when it is worth a
  // quarter of the counting variance at the median level).
  if (!Values_About_Zero(y))
    model.gain = gain_of(ds, &model.triples);
  else
    offset_and_gain(ds, model.offset, model.gain, model.triples);
  if (!(model.gain > 0.0f || model.offset > 0.0f)) return Noise_Model{};
  // Points between two of the pattern's own, their means, carry no counts
  // of their own: each of the pattern's counts is spread over two points,
  // and a peak's height over its width varies as twice as much as the
  // points' number says.
  if (every == 2) model.correlation = 2.0f;
  // The correlation: the variance that the means of B points show, B = 1,
  // 2, 4, 8 and 16, against the one their points' scatter gives; the median
  // of the three largest scales told by a hundred differences at least
  // (thirty when fewer are), where the means no longer share counts, taken
  // when it stands three deviations of the least told of them above 1. Only where
  // the peaks' curvature is out of the differences: on the points a
  // background kept, or on a fit's residuals; over a whole pattern of
  // narrow peaks the means' differences are the peaks'.
  if (use.size() < y.size() && v.data() == y.data()) return model;
  Noise_Model shape = model;
  shape.correlation = 1.0f;
  struct Scale {
    double kappa;
    int n;
  };
  std::vector<Scale> scales;
  for (int B = every == 1 ? 1 : 2; B <= 16; B *= 2) {
    const std::vector<Difference> blocks = differences(y, v, use, B, 2 * B, every == 1 ? 0 : phase);
    std::vector<float> z;
    for (const Difference& t : blocks) {
      const float V = shape.variance(t.m) / static_cast<float>(B);
      if (V > 0.0f) z.push_back(std::fabs(t.d) / std::sqrt(1.5f * V));
    }
    if (z.size() < 30) break;
    const Trimmed t = trimmed(z);
    if (t.n < 30) break;
    scales.push_back({t.mean_square, t.n});
  }
  const int told = static_cast<int>(std::count_if(scales.begin(), scales.end(), [](const Scale& c) { return c.n >= 100; }));
  std::vector<Scale> last;
  for (const Scale& c : scales)
    if (c.n >= (told >= 3 ? 100 : 30)) last.push_back(c);
  if (last.size() > 3) last.erase(last.begin(), last.end() - 3);
  float kappa = model.correlation;
  if (!last.empty()) {
    std::vector<float> k;
    int n = last.front().n;
    for (const Scale& c : last) {
      k.push_back(static_cast<float>(c.kappa));
      n = std::min(n, c.n);
    }
    std::sort(k.begin(), k.end());
    const float median = k[k.size() / 2];
    if (median > kappa * (1.0 + 3.0 * std::sqrt(2.0 / n))) kappa = median;
  }
  model.correlation = kappa;
  return model;
}

bool Noise_Rescales(const Noise_Model& model, const std::vector<float>& y) {
  if (!(model.gain > 0.0f || model.offset > 0.0f)) return false;
  if (Gain_Rescales(model.gain, model.triples) || model.gain == 0.0f || model.correlation > 1.5f) return true;
  std::vector<float> level;
  for (float v : y) level.push_back(std::fabs(v));
  return model.offset > 0.25f * model.gain * Upper_Median(level);
}

float Gain_Deviation(int triples) { return 2.0f / std::sqrt(static_cast<float>(triples)); }

bool Gain_Rescales(float gain, int triples) {
  if (!(gain > 0.0f)) return false;
  if (gain < 0.5f || gain > 2.0f) return true;
  if ((gain >= 0.8f && gain <= 1.25f) || triples < 1) return false;
  return std::fabs(std::log(gain)) > 3.0f * Gain_Deviation(triples);
}

bool Values_About_Zero(const std::vector<float>& y) {
  const auto below = std::count_if(y.begin(), y.end(), [](float v) { return v < 0.0f; });
  return !y.empty() && below * 50 >= static_cast<std::ptrdiff_t>(y.size());
}

std::vector<char> Dropout_Points(const std::vector<float>& y, const std::vector<float>& variances) {
  constexpr int longest = 3, around = 20;
  constexpr float deviations = 8.0f;
  const int n = static_cast<int>(y.size());
  const bool given = variances.size() == y.size();
  // The runs so far below both points that bound them: dropouts, or the
  // valleys between sharp peaks.
  struct Run {
    int at, len;
    float top;
    bool nothing;  // every point of it reads 0, and both points that bound it more
  };
  // The runs counted by the point before which they start: element i the
  // number starting before point i.
  auto starts_of = [&](const std::vector<Run>& list) {
    std::vector<int> starts(y.size() + 1, 0);
    for (const Run& r : list) ++starts[static_cast<std::size_t>(r.at) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    return starts;
  };
  // The variance of point j: the given one, or its counts (at least 1).
  auto variance_at = [&](int j) {
    const auto k = static_cast<std::size_t>(j);
    return given ? variances[k] : std::max(std::fabs(y[k]), 1.0f);
  };
  // Whether point j stands more than 8 of its own deviations above `top`.
  auto above = [&](int j, float top) {
    const float v = variance_at(j);
    return v > 0.0f && std::isfinite(v) && y[static_cast<std::size_t>(j)] > top + deviations * std::sqrt(v);
  };
  // How many runs other than r start within 20 points of it (or two before
  // that), from `starts`, the runs starting before each point.
  auto others_about = [&](const std::vector<int>& starts, const Run& r) {
    const int lo = std::max(0, r.at - around), hi = std::min(n, r.at + r.len + around);
    return starts[static_cast<std::size_t>(hi)] - starts[static_cast<std::size_t>(std::max(0, lo - 2))] - 1;
  };
  std::vector<Run> runs, empty;
  std::vector<char> low(y.size(), 0), low_or_empty(y.size(), 0);
  for (int len = 1; len <= longest; ++len)
    for (int i = 1; i + len < n; ++i) {
      float top = y[static_cast<std::size_t>(i)], bottom = top;
      for (int j = i + 1; j < i + len; ++j) {
        top = std::max(top, y[static_cast<std::size_t>(j)]);
        bottom = std::min(bottom, y[static_cast<std::size_t>(j)]);
      }
      if (!std::isfinite(top)) continue;
      const bool nothing = top == 0.0f && bottom == 0.0f && y[static_cast<std::size_t>(i - 1)] > 0.0f &&
                           y[static_cast<std::size_t>(i + len)] > 0.0f;
      const bool deep = above(i - 1, top) && above(i + len, top);
      if (deep) runs.push_back({i, len, top, nothing});
      if (nothing) empty.push_back({i, len, top, nothing});
      for (int j = i; j < i + len; ++j) {
        if (deep) low[static_cast<std::size_t>(j)] = 1;
        if (deep || nothing) low_or_empty[static_cast<std::size_t>(j)] = 1;
      }
    }
  // Those below every other point within 20 either side: a valley stands
  // no lower than the background beside its peaks. Other such runs there
  // are dead channels near this one, while they are few; where three or
  // more lie about it, they are the valleys of a row of sharp lines whose
  // background shows nowhere else.
  const std::vector<int> starts = starts_of(runs);
  std::vector<char> out(y.size(), 0);
  for (const Run& r : runs) {
    const int lo = std::max(0, r.at - around), hi = std::min(n, r.at + r.len + around);
    bool below_all = others_about(starts, r) < 3;
    for (int j = lo; j < hi && below_all; ++j)
      if (!low[static_cast<std::size_t>(j)]) below_all = above(j, r.top);
    if (below_all)
      for (int j = r.at; j < r.at + r.len; ++j) out[static_cast<std::size_t>(j)] = 1;
  }
  // Runs that read nothing at all, where the points about them are so few
  // counts that 8 deviations is more than they hold: a channel that counts
  // is expected there at least the background beside it, the lowest mean
  // of five neighbouring points within 20 either side (in counts: y^2 over
  // its variance), and reads nothing with a chance of e^(-len m). Under one
  // in 10^9 it counts no more. Every point about it stands above nothing,
  // and three other runs or more about one are the valleys of sharp lines
  // on a background of next to nothing, as above.
  // Runs of either kind, each once (one that reads nothing is in `empty`).
  std::vector<Run> either = empty;
  for (const Run& r : runs)
    if (!r.nothing) either.push_back(r);
  const std::vector<int> starts_any = starts_of(either);
  auto counts_at = [&](int j) {
    const float v = variance_at(j), q = y[static_cast<std::size_t>(j)];
    return v > 0.0f && std::isfinite(v) ? double(q) * q / v : 0.0;
  };
  constexpr double never = 20.723266;  // -ln 1e-9
  const bool about_zero = Values_About_Zero(y);
  for (const Run& r : about_zero ? std::vector<Run>{} : empty) {
    const int lo = std::max(0, r.at - around), hi = std::min(n, r.at + r.len + around);
    if (others_about(starts_any, r) >= 3) continue;
    bool counted = true;
    for (int j = lo; j < hi && counted; ++j)
      if (!low_or_empty[static_cast<std::size_t>(j)]) counted = y[static_cast<std::size_t>(j)] > 0.0f;
    // The lowest mean of five points in a row that are no run's, on either side.
    double least[2] = {INFINITY, INFINITY};
    for (int j = lo; j + 5 <= hi && counted; ++j) {
      if (j < r.at + r.len && j + 5 > r.at) continue;
      double sum = 0;
      bool free = true;
      for (int q = j; q < j + 5 && free; ++q) {
        free = !low_or_empty[static_cast<std::size_t>(q)];
        sum += counts_at(q);
      }
      if (free) least[j >= r.at] = std::min(least[j >= r.at], sum / 5);
    }
    const double m = std::min(least[0], least[1]);
    if (counted && std::isfinite(least[0]) && std::isfinite(least[1]) && r.len * m >= never)
      for (int j = r.at; j < r.at + r.len; ++j) out[static_cast<std::size_t>(j)] = 1;
  }
  if (about_zero) return out;
  // Whether each point from `first` on in the direction `step`, 20 of
  // them or to the pattern's end (and at least one), stands more than
  // tenfold above `top` and more than 8 of its deviations; or, after a
  // stretch that reads nothing (`nothing`), above nothing, at so many
  // counts that no five of them in a row average fewer than make one point
  // read nothing once in 10^9.
  auto rises_from = [&](int first, int step, float top, bool nothing) {
    int seen = 0;
    bool deep = true, counted = nothing;
    double least = INFINITY, c[around];
    for (int j = first; j >= 0 && j < n && seen < around && (deep || counted); j += step, ++seen) {
      const float v = y[static_cast<std::size_t>(j)];
      deep = deep && v > 10 * top && above(j, top);
      counted = counted && v > 0.0f;
      c[seen] = counts_at(j);
      if (seen >= 4) least = std::min(least, (c[seen] + c[seen - 1] + c[seen - 2] + c[seen - 3] + c[seen - 4]) / 5);
    }
    return seen > 0 && (deep || (counted && seen >= 5 && least >= never));
  };
  // Stretches of three points or more under a tenth of each of the 20
  // points either side of them and more than 8 of their deviations below
  // each, up to a quarter of the pattern inside it and half of it at an
  // end: nothing measured there (the gap between a detector's modules, the
  // end of a detector, a range padded with zeros). Counts rise so, in one
  // step and tenfold to stay, from nothing alone: a peak's flank rises
  // over several points, a narrow peak falls again within 20, the valleys
  // of a row of sharp lines fall to a few times the background, and the
  // last points a smoothing program leaves as they were stand at the level
  // of the points after them. Values of which some go below 0 (2 % or
  // more: a background taken off) have their background at 0, where a
  // tenth of the points either side tells nothing: none is taken there.
  auto end_stretch = [&](int from, int step) {
    float top = -std::numeric_limits<float>::infinity(), bottom = -top;
    for (int k = 1; k <= n / 2; ++k) {
      const float v = y[static_cast<std::size_t>(from + step * (k - 1))];
      top = std::max(top, v);
      bottom = std::min(bottom, v);
      if (!std::isfinite(top)) return;
      if (k < longest || !rises_from(from + step * k, step, top, top == 0.0f && bottom == 0.0f)) continue;
      for (int j = 0; j < k; ++j) out[static_cast<std::size_t>(from + step * j)] = 1;
      return;
    }
  };
  end_stretch(0, 1);
  end_stretch(n - 1, -1);
  for (int i = 1; i < n; ++i) {
    if (out[static_cast<std::size_t>(i)] || !(y[static_cast<std::size_t>(i - 1)] > 10 * y[static_cast<std::size_t>(i)]))
      continue;
    float top = -std::numeric_limits<float>::infinity(), bottom = -top;
    for (int e = i; e < n && e - i < n / 4; ++e) {
      top = std::max(top, y[static_cast<std::size_t>(e)]);
      bottom = std::min(bottom, y[static_cast<std::size_t>(e)]);
      if (!std::isfinite(top) || !(y[static_cast<std::size_t>(i - 1)] > 10 * top)) break;
      const bool nothing = top == 0.0f && bottom == 0.0f;
      if (e + 1 - i < longest || !rises_from(e + 1, 1, top, nothing) || !rises_from(i - 1, -1, top, nothing)) continue;
      for (int j = i; j <= e; ++j) out[static_cast<std::size_t>(j)] = 1;
      i = e;
      break;
    }
  }
  return out;
}

float Counting_Variance(float y, float gain) { return gain * std::max(std::fabs(y), gain); }

}  // namespace qv::peak_detection
