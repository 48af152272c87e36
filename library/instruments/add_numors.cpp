/*
 * Sums the counts of several powder numors onto one regular two-theta grid and turns the sums into
 * normalised intensities with variances. Each active numor is checked alone and then against the
 * first, which leads the rest. The cells of a frame are laid out once, as offsets, efficiencies
 * and live flags, and that layout serves every frame of every numor. From it come the grid step
 * and origin; one pass over the live cells finds the range of grid points and a second adds the
 * counts to them. The order matters: later steps index and divide without testing again what the
 * checks have established.
 */
#include "library/instruments/add_numors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

namespace dp = diffraction_patterns;

void fail(const std::string& message) { lib::Set_Error(Numor_Error_State, message); }

bool refuse(const std::string& what) {
  fail("Add_Numors_To_Pattern: " + what);
  return false;
}

bool refuse_adding(const std::string& what) {
  fail("Impossible to add the numors selected. " + what);
  return false;
}

std::string code_of(const Numor_Powder_Type& r) {
  return text::Upper_Case(runtime::Trim_Right(runtime::Adjust_Left(r.instrument.view())));
}

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// A count as the numor gives it: a whole number, or the real it is.
std::string count_text(double c) {
  return c == std::floor(c) && std::fabs(c) < 1e15 ? std::to_string(static_cast<long long>(c)) : fixed(c, 3);
}

enum class Scale { Raw, Monitor, Time };

// What each count index of a frame is: its angle from the frame's angle,
// its efficiency, and whether it counts.
struct Cell {
  double offset = 0;
  double efficiency = 1;
  bool live = true;
};

// The frames hold what the adder reads: sizes, angles, counts, and the
// monitor or time the normalisation needs.
bool check_numor(const Numor_Powder_Type& r, Scale scale) {
  const std::string who = "numor " + std::to_string(r.numor);
  // The sizes are tested before anything is read, since frame_value and count are used below for
  // all frames and cells. Four values are needed because the angle is value 4. The products are
  // taken in size_t so that they do not overflow an int.
  if (r.n_frames < 1 || r.n_values < 4 || r.n_counts < 1 ||
      r.frames.size() < static_cast<std::size_t>(r.n_frames) * static_cast<std::size_t>(r.n_values) ||
      r.counts.size() < static_cast<std::size_t>(r.n_frames) * static_cast<std::size_t>(r.n_counts))
    return refuse(who + " holds no frame to add");
  for (int f = 1; f <= r.n_frames; ++f) {
    const std::string where = who + ", frame " + std::to_string(f);
    if (!std::isfinite(r.frame_value(4, f))) return refuse(where + ": the angle is not a number");
    // The exposure ends up in a divisor, so it must be positive and finite; a NaN fails the > 0
    // test and is refused too. When the counts are added raw, a zero monitor passes.
    if (scale == Scale::Monitor && !(r.frame_value(2, f) > 0 && std::isfinite(r.frame_value(2, f))))
      return refuse(where + ": no monitor to normalise to (" + fixed(r.frame_value(2, f), 3) + ")");
    if (scale == Scale::Time && !(r.frame_value(3, f) > 0 && std::isfinite(r.frame_value(3, f))))
      return refuse(where + ": no counting time to normalise to (" + fixed(r.frame_value(3, f), 3) + ")");
    for (int i = 1; i <= r.n_counts; ++i) {
      // The calibration has not been applied yet, so a bad count is refused even in a cell that
      // will turn out dead.
      const float c = r.count(i, f);
      if (!std::isfinite(c)) return refuse(where + ", cell " + std::to_string(i) + ": the count is not a number");
      if (c < 0)
        return refuse(where + ", cell " + std::to_string(i) + ": the count " + count_text(c) + " is negative");
    }
  }
  return true;
}

// The numors of the list agree with the first in what adding needs.
bool check_agreement(const std::vector<const Numor_Powder_Type*>& used, bool banana) {
  const Numor_Powder_Type& lead = *used.front();
  const std::string code = code_of(lead);
  for (const Numor_Powder_Type* p : used) {
    const Numor_Powder_Type& r = *p;
    const std::string them = "Numor " + std::to_string(r.numor), us = "numor " + std::to_string(lead.numor);
    if (code_of(r) != code) return refuse_adding(them + " is of instrument " + code_of(r) + "; " + us + " of " + code);
    // Written as !(difference <= tolerance) so that a NaN refuses the numor. The list includes the
    // lead itself, so a NaN wavelength in the lead is caught as well, even with one numor.
    if (!(std::fabs(r.wave - lead.wave) <= Same_Wavelength_Tolerance))
      return refuse_adding("Not all Numors have the same Wavelength!");
    if (r.n_counts != lead.n_counts)
      return refuse_adding(them + " has " + std::to_string(r.n_counts) + " cells a frame; " + us + " has " +
                           std::to_string(lead.n_counts));
    if (!(std::fabs(r.scan_values[1] - lead.scan_values[1]) <= Same_Angle_Tolerance))
      return refuse_adding(them + " steps by " + fixed(r.scan_values[1], 4) + " degrees; " + us + " by " +
                           fixed(lead.scan_values[1], 4));
    // The numors of a bank may start at different angles; only Y5R and Y83 have to begin at one
    // angle.
    if (banana && !(std::fabs(r.frame_value(4, 1) - lead.frame_value(4, 1)) <= Same_Angle_Tolerance))
      return refuse_adding("Not all Numors have the same initial Angle!");
  }
  return true;
}

// The cells of a frame: their offsets and efficiencies. False after a
// message when the calibration does not fit the numors.
bool lay_out_cells(const Numor_Powder_Type& lead, bool banana, const Detector_Calibration_Type* cal, bool angles,
                   bool permute, std::optional<int> detector, std::vector<Cell>& cells, double& spacing) {
  const int n = lead.n_counts;
  cells.assign(static_cast<std::size_t>(n), Cell{});
  spacing = banana ? Banana_Cell_Spacing : Bank_Detector_Spacing;
  int nc = 1, nd = n;
  if (cal != nullptr) {
    nc = cal->n_cells;
    nd = cal->n_detectors;
    const long long held = static_cast<long long>(nc) * nd;
    if (nc < 1 || nd < 1 || held != n)
      return refuse("the calibration holds " + std::to_string(held) + " cells (" + std::to_string(nd) +
                    " detectors of " + std::to_string(nc) + "); numor " + std::to_string(lead.numor) + " has " +
                    std::to_string(n) + " cells a frame");
    if (cal->efficiency.size() != static_cast<std::size_t>(held) || cal->active.size() != static_cast<std::size_t>(held) ||
        cal->angles.size() < static_cast<std::size_t>(nd))
      return refuse("the calibration's tables do not hold its " + std::to_string(nd) + " detectors of " +
                    std::to_string(nc) + " cells");
    if (banana && angles && nc != 1)
      return refuse("the angle flag needs one cell a detector; the calibration has " + std::to_string(nd) +
                    " detectors of " + std::to_string(nc));
    for (int d = 1; d <= nd; ++d)
      if (!std::isfinite(cal->angles[static_cast<std::size_t>(d - 1)]))
        return refuse("the calibration's angle of detector " + std::to_string(d) + " is not a number");
  }
  if (!banana && detector && (*detector < 1 || *detector > nd))
    return refuse("detector " + std::to_string(*detector) + " asked; the numors hold " + std::to_string(nd) +
                  " detectors");
  // Detectors in the order of their angles, for the permutation.
  std::vector<int> rank(static_cast<std::size_t>(nd));
  std::iota(rank.begin(), rank.end(), 0);
  if (banana && cal != nullptr && permute && !angles) {
    std::vector<int> order(rank);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return cal->angles[static_cast<std::size_t>(a)] < cal->angles[static_cast<std::size_t>(b)];
    });
    // Inverts the sort: order lists the detectors by rank, rank gives the rank of a detector.
    // Angles 5, 1, 3 give order 1, 2, 0 and rank 2, 0, 1. Detectors of equal angle keep their
    // order, the sort being stable.
    for (int r = 0; r < nd; ++r) rank[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] = r;
  }
  for (int i = 1; i <= n; ++i) {
    // Counts run cell fastest, with even detectors reversed. With 3 cells a detector, count 4 is d
    // = 2, p = 1 and c = 3; unpermuted it stands at k = 1 * 3 + 3 = 6, an offset of 0.5 degrees at
    // a spacing of 0.1.
    const int d = (i - 1) / nc + 1, p = (i - 1) % nc + 1;
    const int c = d % 2 == 1 ? p : nc + 1 - p;  // the cell in the calibration's corrected order
    Cell& cell = cells[static_cast<std::size_t>(i - 1)];
    if (cal != nullptr) {
      cell.efficiency = cal->cell_efficiency(c, d);
      // The efficiency becomes a weight that intensities are divided by, so one that is zero,
      // negative or not finite makes the cell dead.
      cell.live = cal->cell_active(c, d) && cell.efficiency > 0 && std::isfinite(cell.efficiency);
    }
    if (banana) {
      const int k = rank[static_cast<std::size_t>(d - 1)] * nc + c;  // position along the detector
      cell.offset = cal != nullptr && angles ? cal->angles[static_cast<std::size_t>(d - 1)] : (k - 1) * spacing;
    } else {
      cell.offset = cal != nullptr ? cal->angles[static_cast<std::size_t>(d - 1)] : (d - 1) * spacing;
      // Asking for one detector just makes the others dead, so the layout and the adding need no
      // separate path.
      if (detector && d != *detector) cell.live = false;
    }
  }
  // The mean spacing over the angular range, n - 1 gaps for n cells: 5 cells over 0.4 degrees give
  // 0.1. If all angles coincide the default spacing stays, so that the step does not become 0.
  if (banana && cal != nullptr && angles && n > 1) {
    const auto [lo, hi] =
        std::minmax_element(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.offset < b.offset; });
    const double span = (hi->offset - lo->offset) / (n - 1);
    if (span > 0) spacing = span;
  }
  // The caller relies on this test: it dereferences the first live cell without looking for the
  // end.
  if (std::none_of(cells.begin(), cells.end(), [](const Cell& c) { return c.live; }))
    return refuse("every cell is dead: no count to add");
  return true;
}

// The step of a bank's grid: the header's scan step, else the frames' mean
// step, else the detector spacing.
double bank_step(const Numor_Powder_Type& lead, double spacing) {
  const double header = std::fabs(static_cast<double>(lead.scan_values[1]));
  if (header > 0 && std::isfinite(header)) return header;
  if (lead.n_frames >= 2) {
    const double mean = std::fabs(static_cast<double>(lead.frame_value(4, lead.n_frames)) - lead.frame_value(4, 1)) /
                        (lead.n_frames - 1);
    if (mean > 0) return mean;
  }
  return spacing;
}

// The step of a banana's grid: the cell spacing over the subdivision that
// every frame position falls on.
double banana_step(const std::vector<const Numor_Powder_Type*>& used, double spacing) {
  const double a0 = used.front()->frame_value(4, 1);
  for (int m = 1; m <= Max_Grid_Subdivisions; ++m) {
    bool all = true;
    for (const Numor_Powder_Type* r : used)
      for (int f = 1; f <= r->n_frames && all; ++f) {
        // The frame's shift in trial steps of spacing / m. Frames at 10.00 and 10.05 with a
        // spacing of 0.1 give 0.5 at m = 1, which fails, and 1 at m = 2, so the step becomes 0.05.
        const double u = (r->frame_value(4, f) - a0) / spacing * m;
        all = std::fabs(u - std::round(u)) <= On_Node_Tolerance;
      }
    if (all) return spacing / m;
  }
  return spacing;
}

struct Node {
  // Sums over the contributions to a grid point: f c, f^2 c and f w, with f the fraction and w the
  // weight; f2max is the largest f^2, which stands in for f2c when all the counts are 0.
  double fc = 0, f2c = 0, f2max = 0, fw = 0;
  int contributions = 0;
};

}  // namespace

void Add_Numors_To_Pattern(lib::Vector_View<const Numor_Powder_Type> numors, int n, lib::Vector_View<const bool> active,
                           dp::Diffraction_Pattern_Type& pattern, std::optional<float> norm,
                           std::optional<int> detector, const Detector_Calibration_Type* calibration,
                           std::optional<bool> angles, std::optional<bool> permute) {
  pattern = dp::Diffraction_Pattern_Type{};
  Reset_Numor_Error();
  if (n < 1) {
    fail(" Number of Numors in the List was zero!");
    return;
  }
  const int count = std::min({n, numors.size(), active.size()});
  std::vector<const Numor_Powder_Type*> used;
  for (int i = 1; i <= count; ++i)
    if (active(i)) used.push_back(&numors(i));
  if (used.empty()) {
    fail(" Number of active Numors in the List was zero!");
    return;
  }
  const Numor_Powder_Type& lead = *used.front();
  if (lead.instrument.is_blank()) {
    fail(" The Instrument name for the first active numor was empty!");
    return;
  }
  // The title is written before the instrument is looked at, so that an instrument outside the
  // four returns below with a title, no points and no error.
  pattern.title = std::string(lead.title.trimmed()) + " Numors added from " +
                  runtime::Format_Text("(i7,a,i7)", {lead.numor, " to ", used.back()->numor});
  const std::string code = code_of(lead);
  const bool banana = code == "Y5R" || code == "Y83";
  if (!banana && code != "Y5K" && code != "Y1K") return;

  Scale scale = Scale::Raw;
  double target = static_cast<double>(used.size());
  // A norm of 0 means no normalisation. NaN differs from 0, so it gets past this test and is
  // refused by the next.
  if (norm && *norm != 0) {
    if (!std::isfinite(*norm)) {
      refuse("the normalisation value is not a number");
      return;
    }
    scale = *norm > 0 ? Scale::Monitor : Scale::Time;
    target = std::fabs(static_cast<double>(*norm));
  }
  for (const Numor_Powder_Type* r : used)
    if (!check_numor(*r, scale)) return;
  if (!check_agreement(used, banana)) return;

  std::vector<Cell> cells;
  double spacing = 0;
  if (!lay_out_cells(lead, banana, calibration, angles.value_or(false), permute.value_or(false),
                     banana ? std::nullopt : detector, cells, spacing))
    return;
  const double step = banana ? banana_step(used, spacing) : bank_step(lead, spacing);
  const Cell& first_live = *std::find_if(cells.begin(), cells.end(), [](const Cell& c) { return c.live; });
  const double origin = static_cast<double>(lead.frame_value(4, 1)) + first_live.offset;

  // The grid points the live cells reach, from the lowest to the highest.
  double umin = 0, umax = 0;
  bool any = false;
  for (const Numor_Powder_Type* r : used)
    for (int f = 1; f <= r->n_frames; ++f)
      for (const Cell& c : cells) {
        if (!c.live) continue;
        const double u = (r->frame_value(4, f) + c.offset - origin) / step;
        umin = any ? std::min(umin, u) : u;
        umax = any ? std::max(umax, u) : u;
        any = true;
      }
  // The tolerance keeps rounding from adding an empty point at either end: umin = -0.004 gives 0,
  // umax = 20.004 gives 20. The adding pass below uses the same tolerance, and the two must stay
  // matched or a count could fall outside nodes.
  const double kmin = std::floor(umin + On_Node_Tolerance), kmax = std::ceil(umax - On_Node_Tolerance);
  if (!(step > 0) || !std::isfinite(kmax - kmin) || kmax - kmin + 1 > Max_Pattern_Points) {
    refuse("the numors span " + fixed(origin + umin * step, 3) + " to " + fixed(origin + umax * step, 3) +
           " degrees in steps of " + fixed(step, 6) + ": more than " + std::to_string(Max_Pattern_Points) +
           " points");
    return;
  }
  const long long k0 = static_cast<long long>(kmin);
  std::vector<Node> nodes(static_cast<std::size_t>(kmax - kmin + 1));
  // k counts grid steps from the origin and is negative when a cell lies below it; subtracting k0
  // makes it an index.
  auto add = [&](long long k, double f, double c, double w) {
    Node& nd = nodes[static_cast<std::size_t>(k - k0)];
    nd.fc += f * c;
    nd.f2c += f * f * c;
    nd.f2max = std::max(nd.f2max, f * f);
    nd.fw += f * w;
    ++nd.contributions;
  };
  for (const Numor_Powder_Type* r : used)
    for (int f = 1; f <= r->n_frames; ++f) {
      const double exposure = scale == Scale::Monitor ? r->frame_value(2, f)
                              : scale == Scale::Time  ? r->frame_value(3, f)
                                                      : 1.0;
      for (int i = 1; i <= r->n_counts; ++i) {
        const Cell& cell = cells[static_cast<std::size_t>(i - 1)];
        if (!cell.live) continue;
        const double c = r->count(i, f), w = cell.efficiency * exposure;
        const double u = (r->frame_value(4, f) + cell.offset - origin) / step;
        const long long k = static_cast<long long>(std::floor(u));
        const double d = u - static_cast<double>(k);
        if (d <= On_Node_Tolerance) {
          add(k, 1.0, c, w);
        } else if (d >= 1.0 - On_Node_Tolerance) {
          add(k + 1, 1.0, c, w);
        } else {
          // A count of 100 at u = 7.25 gives 75 to point 7 and 25 to point 8, and its weight is
          // split in the same way, so c / w is the same at both.
          add(k, 1.0 - d, c, w);
          add(k + 1, d, c, w);
        }
      }
    }

  // Points that no live cell reached have fw = 0 and are dropped. xmin and xmax below need at
  // least one point to be left.
  const int npts = static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const Node& nd) { return nd.fw > 0; }));
  // The allocation reports its own failure only: an error left by an
  // earlier routine of the pattern module must not refuse these numors.
  dp::Reset_Pattern_Error();
  dp::Allocate_Pattern_Arrays(pattern, npts);
  if (dp::Pattern_Error_State.flag) {
    fail(std::string(dp::Pattern_Error_State.message.trimmed()));
    pattern.npts = 0;
    return;
  }
  int j = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const Node& nd = nodes[k];
    if (!(nd.fw > 0)) continue;
    // Raw counts of 30 and 50 from two numors at efficiency 1: target = 2, fc = 80, fw = 2, so y =
    // 80 and the variance is 80. A count of 200 at monitor 1000 with norm 500 gives y = 100, s =
    // 0.5 and a variance of 0.25 * 200 = 50.
    const double y = target * nd.fc / nd.fw;
    const double s = target / nd.fw;
    // k0 goes to double before k is added: k is unsigned, and an integer sum with a negative k0
    // could wrap.
    pattern.x[static_cast<std::size_t>(j)] = static_cast<float>(origin + (static_cast<double>(k0) + k) * step);
    pattern.y[static_cast<std::size_t>(j)] = static_cast<float>(y);
    pattern.sigma[static_cast<std::size_t>(j)] = static_cast<float>(s * s * (nd.f2c > 0 ? nd.f2c : nd.f2max));
    pattern.n_contrib[static_cast<std::size_t>(j)] = nd.contributions;
    ++j;
  }
  pattern.kind = "neutrons_cw";
  pattern.scat_var = "2theta";
  pattern.x_legend = "2theta(degrees)";
  pattern.y_legend = "Intensity (arb. units)";
  pattern.instrument = code;
  pattern.step = static_cast<float>(step);
  // True when no grid point was dropped.
  pattern.constant_step = npts == static_cast<int>(nodes.size());
  pattern.sigma_is_variance = true;
  pattern.xmin = pattern.x.front();
  pattern.xmax = pattern.x[static_cast<std::size_t>(npts - 1)];
  const auto [lo, hi] = std::minmax_element(pattern.y.begin(), pattern.y.begin() + npts);
  pattern.ymin = *lo;
  pattern.ymax = *hi;
  pattern.wave[0] = pattern.wave[1] = lead.wave;
  pattern.wave[2] = 0;
  double monitor = 0, time = 0, t_sample = 0, t_setting = 0;
  for (const Numor_Powder_Type* r : used) {
    monitor += r->frame_value(2, 1);
    time += r->frame_value(3, 1);
    t_sample += r->temperatures[2];
    t_setting += r->temperatures[0];
  }
  pattern.monitor = static_cast<float>(monitor);
  pattern.count_time = static_cast<float>(time);
  // For time normalisation, the monitor that would go with the target time: 6000 monitor counts in
  // 300 s and a norm of -100 give 6000 * 100 / 300 = 2000.
  pattern.norm_monitor = static_cast<float>(scale == Scale::Monitor ? target
                                            : scale == Scale::Time && time > 0 ? monitor * target / time
                                                                                : monitor);
  pattern.t_sample = static_cast<float>(t_sample / static_cast<double>(used.size()));
  pattern.t_setting = static_cast<float>(t_setting / static_cast<double>(used.size()));
}

}  // namespace qv::instruments
