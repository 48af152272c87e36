// The simulated-annealing search of a starting configuration (Cry 3): for
// every integrated-intensity phase of pattern 1, Metropolis moves of the
// limited parameters under a geometric cooling, the steps adapted to the
// acceptance of each parameter, the successive best configurations kept,
// the model left at the best one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/run_services/sinks.h"
#include "refinement/searches/anneal_frames.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/listing_io.h"
#include "refinement/searches/model_walk.h"
#include "refinement/searches/parameter_places.h"
#include "refinement/searches/search_phases.h"
#include "refinement/searches/solution_files.h"
#include "refinement/searches/start_config.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/structure_factors/moment_fourier_coeffs.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::searches {

namespace {

// Anl gets a line per temperature, Cfg a line per cycle, Snl the appended frames, and Scene is
// opened anew for every scene.
constexpr int Anl = 99, Cfg = 98, Snl = 97, Scene = 30;
// Placeholder cost for a solution slot not yet filled, far above any cost expected from a
// configuration, so that a real one ranks before it.
constexpr float No_Solution = 9.9999e34f;

using Items = std::vector<runtime::Out_Item>;

auto& arrays() { return dimensions::Refinement_Arrays; }

// Sets the width exactly: a shorter string is filled with blanks and a longer one is cut.
std::string padded(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

std::string file_code() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }

// A failed open is only reported; it does not stop the search.
void open_log(int unit, const std::string& name) {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Unknown;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(unit, name, o) != runtime::Io_Ok)
    run_services::Write_Message(" => The annealing file " + name + " cannot be written; the search goes on without it");
}

void put(int unit, std::string_view fmt, const Items& items) {
  detail::Put(unit, fmt, std::span<const runtime::Out_Item>(items));
}

// A line to the message window and to both listings.
void say(const std::string& line) {
  run_services::Write_Message(line);
  detail::Put_Listings("(a)", {line});
}

// Names are cut to eight characters to fit the a8 columns of the logs; a number outside NAMPAR
// gives an empty name, so the columns still line up.
std::vector<std::string> names_of_parameters(int upto) {
  std::vector<std::string> v;
  const auto& R = arrays();
  for (int k = 1; k <= upto; ++k) {
    const int p = R.ILI(k);
    v.emplace_back(p >= 1 && p <= R.NAMPAR.extent(1) ? std::string(R.NAMPAR(p).view().substr(0, 8)) : "");
  }
  return v;
}

bool anneal_searched(int n, int iph) { return detail::Searched_Phase(n, iph); }

// VX(k) marks the parameters that random_start normalises as domain fractions and that do not
// start from the full limit width as step.
bool fraction(int k) { return arrays().VX(k) > 0.01f; }

// The state of one phase's search.
struct Search {
  // The vectors have Nre + 1 entries and are used from 1. `current` is the last accepted
  // configuration and `trial` the proposed one. ilast is the highest row and ifirst the lowest row
  // of the searched window, and sobs is the observed sum of that same window, so the two must
  // change together.
  int n = 1, iph = 0, natoff = 0, nat = 0, ilast = 0, ifirst = 0;
  float sobs = 0.0f;
  std::vector<float> current, trial, step, factor, sum_value, sum_square;
  std::vector<int> accept_count;
  float cost = 0.0f, best = 0.0f;
  int evaluations = 0;
  Move_Record undo;
};

// The call passes no configuration: the cost is that of the values standing in the model, so a
// move has to be applied before this is called and undone if it is rejected.
float evaluate(Search& s) {
  float c = 0.0f;
  Calc_Config_Cost(s.n, s.iph, s.natoff, s.ilast, s.ifirst, s.sobs, c);
  return c;
}

// The temperature's accumulators.
struct Temperature_Sums {
  // The sums cover accepted moves of the counted cycles. last_delta is set by the caller for each
  // trial, rejected ones included, and stands in when nothing was accepted.
  int accepted = 0, switches = 0;
  double d = 0, abs_d = 0, d2 = 0, cost = 0;
  float last_delta = 0.0f;
  void add(float delta, float cost_now) {
    ++accepted;
    d += delta, abs_d += std::fabs(delta), d2 += double(delta) * delta, cost += cost_now;
  }
};

// The Metropolis rule: a rise of the cost is accepted with exp(-Δ/T); a
// random number is drawn only for a rise.
bool metropolis(float delta, float T) {
  // A fall or no change is always accepted. With a rise of 0.5 at T = 0.25, x is 2 and the move
  // passes with probability exp(-2), about 0.135. At T = 0 the value 89 lies above the cut-off, so
  // q is 0 and no rise passes.
  if (delta <= 0.0f) return true;
  const float x = T > 0.0f ? delta / T : 89.0f;
  const float q = x > 88.7228f ? 0.0f : std::exp(-x);
  return runtime::Random_Uniform() < q;
}

// Only a strictly lower cost is written, so moves that leave the cost equal to the best do not
// fill the kept solutions with repeats.
void keep_if_best(Search& s) {
  if (s.cost < s.best) {
    s.best = s.cost;
    Write_Config_Params(s.n, 1, s.evaluations, s.iph, s.natoff, s.nat, s.cost, false);
  }
}

// The phase type selects the kind of picture and Ls2 the output: 4 or 5 rewrites the scene file, 6
// adds a frame to the Snl log. Other values of Ls2 draw nothing.
void frame(const Search& s) {
  const int ls2 = tables::Pattern_Tables(1).Ls2;
  const int jb = std::abs(tables::Phase_Tables(s.iph).Jbt);
  auto scene = [&](int kind) {
    runtime::Open_Options o;
    // Replace leaves just the newest frame in the file; closing after each write frees the unit
    // for the next one.
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (runtime::Open_Unit(Scene, "simann.kvs", o) != runtime::Io_Ok) return;
    if (kind == 6)
      Write_Anneal_Scene(s.iph);
    else
      structure_exports::Write_Phase_Scene_File(1, 0, Scene, kind);
    runtime::Flush_Unit(Scene);
    runtime::Close_Unit(Scene);
  };
  if (jb == 0 || jb == 4) {
    if (ls2 == 4 || ls2 == 5) scene(0);
    if (ls2 == 6) Write_Snl_Frame(s.iph, s.natoff, Snl);
  } else if (jb == 1 || jb == 5 || jb == 10) {
    if (ls2 == 4 || ls2 == 5) scene(jb == 10 ? -10 : -1);
    if (ls2 == 6) Write_Snl_Magnetic_Frame(s.iph, s.natoff, Snl);
  } else if (jb == 6) {
    if (ls2 == 4 || ls2 == 5) scene(6);
  }
}

void snl_header(int iph) {
  const auto& ph = tables::Phase_Tables(iph);
  const auto& J = tables::Job_Controls;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(iph)];
  put(Snl, "(a)", {"   Quorvane Simulated Annealing for: " + std::string(tables::Control_File_Head.Title.trimmed())});
  // The count is an upper bound, since the loop may stop at an earlier temperature. It is capped
  // to fit i4: 60 temperatures of 200 cycles would be 12000 and are written as 9999.
  put(Snl, "(a,i4)", {"NFRAMES ", std::min(J.NumTemps * J.NCyclM, 9999)});
  put(Snl, "(a,6f12.7)", {"CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]});
  put(Snl, "(a,a)", {"LATT ", std::string(ph.Space_Group.Lattice_Symbol.view())});
  const int jb = std::abs(ph.Jbt);
  if (ph.Jbt == 0 || ph.Jbt == 4) {
    put(Snl, "(a)", {"Crystal Structure "});
  } else if (jb == 1 || jb == 5) {
    put(Snl, "(a)", {"Magnetic Structure "});
    // When the opposite vectors are included in Nvk, only half are listed: Nvk = -4 gives 2.
    const int nv = ph.Nvk_Opposites.view() == "Y" ? std::abs(ph.Nvk) / 2 : std::abs(ph.Nvk);
    put(Snl, "(a,i3)", {"VECK ", nv});
    for (int v = 1; v <= std::min(nv, tables::Max_Vectors_Per_Phase); ++v) {
      const auto& k = tables::Phase_Line_Tables(iph).Vk[static_cast<std::size_t>(v)];
      put(Snl, "(a,i1,a,3f9.5)", {"Vk_", v, " ", k[0], k[1], k[2]});
    }
  }
}

// The random start: the fraction parameters normalised over the domains.
void random_start(Search& s) {
  // Leaves s.trial and the model holding the same configuration. Fractions are drawn and scaled
  // first, then every parameter is written through Set_Parameter_Value, which also carries its
  // tied places along.
  auto& R = arrays();
  const int nre = tables::Job_Controls.Nre;
  auto draw = [&](int p) { return runtime::Random_Uniform() * (R.VLIM2(p) - R.VLIM1(p)) + R.VLIM1(p); };
  auto* set = detail::Domain_Set_Of(s.iph);
  std::vector<bool> drawn(static_cast<std::size_t>(nre + 1), false);
  int last_fraction = 0;
  for (int k = 1; k <= nre; ++k)
    if (fraction(k)) last_fraction = k;
  if (set && last_fraction > 0) {
    double sum = 0.0;
    for (int k = 1; k <= nre; ++k)
      if (fraction(k)) sum += (s.trial[static_cast<std::size_t>(k)] = draw(R.ILI(k)));
    // One extra draw, within the limits of the last fraction parameter, supplies the last domain's
    // population, the one that later compensates domain moves. Draws of 0.6 and 0.9 with an extra
    // 0.5 sum to 2.0 and become 0.30, 0.45 and 0.25.
    const float extra = draw(R.ILI(last_fraction));
    sum += extra;
    const int N = detail::Domain_Count(*set);
    for (int k = 1; k <= nre; ++k) {
      if (!fraction(k)) continue;
      float& f = s.trial[static_cast<std::size_t>(k)];
      // A sum that is not positive cannot scale the draws, so they are then kept as drawn.
      if (sum > 0.0) f = static_cast<float>(f / sum);
      // Protects the scaled value from being drawn again in the loop over all parameters below.
      drawn[static_cast<std::size_t>(k)] = true;
      for (int d = 1; d <= N; ++d)
        for (std::size_t c = 0; c < 2; ++c)
          if (set->Population_Number[static_cast<std::size_t>(d)][c] == R.ILI(k))
            set->Population[static_cast<std::size_t>(d)][c] = f;
    }
    if (N >= 1)
      set->Population[static_cast<std::size_t>(N)][set->Chirality ? 1 : 0] =
          sum > 0.0 ? static_cast<float>(extra / sum) : extra;
  }
  // Everything else, a fraction parameter of a phase without domains among
  // it, between its own limits.
  for (int k = 1; k <= nre; ++k) {
    const int p = R.ILI(k);
    if (!drawn[static_cast<std::size_t>(k)]) s.trial[static_cast<std::size_t>(k)] = draw(p);
    Set_Parameter_Value(s.n, s.iph, s.natoff, s.nat, p, s.trial[static_cast<std::size_t>(k)]);
  }
}

void list_best(const Search& s, const std::string& label) {
  const auto& J = tables::Job_Controls;
  run_services::Write_Message("");
  run_services::Write_Message_Int("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", s.iph, 0.0f, 1);
  detail::Put_Listings("(/5x,a,i3/)", {"BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", s.iph});
  std::string line = " -> Configuration parameters (       reflections):";
  // Overwrites six of the seven blanks after the parenthesis with the reflection count; the
  // seventh still separates it from the word.
  line.replace(30, 6, detail::Line("(i6)", {J.Num_Ref}));
  run_services::Write_Message(line);
  detail::Put_Listings("(a/)", {line});
  const std::string cl(runtime::Trim_Right(label));
  // Solution costs and solution columns are both numbered from 1, and the same m must be used for
  // the two.
  for (int m = 1; m <= Kept_Solution_Count(); ++m) {
    const float c = dimensions::Solution_Costs[static_cast<std::size_t>(m)];
    run_services::Write_Message("   ");
    run_services::Write_Message(detail::Line("(a,i2,a,f8.3,a)", {" Sol#:", m, " " + cl + ": ", c, " :: "}));
    detail::Put_Listings("(/a,i2,a,f8.3,a)", {" Sol#:", m, " " + cl + ": ", c, " :: "});
    const auto v = detail::Solution_Values(m);
    detail::List_Parameter_Groups(true, {&v}, true, true);
  }
}

// The temperature loop of one phase.
void anneal_phase(Search& s, const std::string& label, bool& switch_stop) {
  // Each temperature runs NCyclM cycles, each a sweep over all parameters with an optional round
  // of switch moves. Then come the statistics, the log lines, the stop tests and the step
  // adaptation. On return the model holds the last accepted configuration, not the best one, which
  // the caller has to restore.
  auto& J = tables::Job_Controls;
  auto& R = arrays();
  const int nre = J.Nre;
  // The first NumThCyc cycles only settle the system at the new temperature; N cycles enter the
  // statistics. N and Nre are divisors below, so both must be positive.
  const int N = J.NCyclM - J.NumThCyc;
  // The formats allow 51 reals: a temperature line has five fixed ones, which leaves room for 46
  // parameters.
  const int nlog = std::min(nre, 46);
  const auto& ph = tables::Phase_Tables(s.iph);
  // The switch moves flip the real or imaginary indicator of basis functions.
  auto& indicator = tables::Phase_Symmetry_Tables(s.iph).Bas_Indicator;
  const int nswitch = ph.Isy == -2 ? std::clamp(J.Var_Real_Imag, 0, 12) : 0;
  // Divided in advance because the loop multiplies before use: with T_ini = 10 and Anneal = 0.9
  // the temperatures are 10, 9, 8.1. The test avoids a division by zero.
  float T = J.Anneal != 0.0f ? J.T_ini / J.Anneal : J.T_ini;
  // Needs the code lists of this phase, as they determine how many values one move can change.
  s.undo.reserve(Code_Lists.Max_Move_Places);
  std::vector<float> average(static_cast<std::size_t>(nre + 1)), sigma(static_cast<std::size_t>(nre + 1));
  for (int NT = 1; NT <= J.NumTemps; ++NT) {
    T *= J.Anneal;
    Temperature_Sums t;
    std::fill(s.accept_count.begin(), s.accept_count.end(), 0);
    std::fill(s.sum_value.begin(), s.sum_value.end(), 0.0f);
    std::fill(s.sum_square.begin(), s.sum_square.end(), 0.0f);
    for (int c = 1; c <= J.NCyclM; ++c) {
      const bool counted = c > J.NumThCyc;
      // Further places start at entry Nre + 1, so the index restarts with every sweep. Skipping a
      // parameter or changing the order would give later ones the wrong places.
      int jlink = nre;
      for (int k = 1; k <= nre; ++k) {
        const auto K = static_cast<std::size_t>(k);
        const int p = R.ILI(k);
        const float L = R.VLIM1(p), H = R.VLIM2(p);
        // Uniform within one step on either side: a current value of 0.4 with step 0.2 proposes
        // between 0.2 and 0.6.
        float x = s.current[K] + (2.0f * runtime::Random_Uniform() - 1.0f) * s.step[K];
        // JPOUT 0 stops the value at the limit; otherwise it wraps round as a periodic parameter
        // would. With limits 0 and 1, a proposal of 1.2 becomes 1 in the first case and 0.2 in the
        // second. A single wrap suffices while the step is no wider than the limits.
        if (R.JPOUT(k) == 0) {
          x = std::min(H, std::max(L, x));
        } else {
          if (x < L) x += H - L;
          if (x > H) x -= H - L;
        }
        s.trial[K] = x;
        float delta = x - s.current[K];
        bool halved = false;
        Apply_Config_Shift(s.n, s.iph, k, jlink, Code_Lists.Code_Count[K], Code_Lists, delta, halved, &s.undo);
        // The trial value is what the first place now holds (current + δ,
        // the halved δ of a domain move), so that the model and
        // Config_Current agree bit for bit.
        s.trial[K] = s.current[K] + delta;
        (void)halved;
        // Counts every trial, accepted or not.
        ++J.Current_Cycle;
        const float now = evaluate(s);
        ++s.evaluations;
        const float d = now - s.cost;
        t.last_delta = d;
        if (!metropolis(d, T)) {
          // s.current and s.cost have not been touched yet, so restoring the model is all a
          // rejection needs.
          Undo_Config_Shift(s.undo);
          continue;
        }
        s.cost = now;
        s.current[K] = s.trial[K];
        // Runs during the settling cycles too: a good configuration is kept even when its move
        // does not enter the statistics.
        keep_if_best(s);
        if (counted) {
          t.add(d, now);
          ++s.accept_count[K];
        }
      }
      {
        // Written once per cycle with the configuration reached, whether or not any move was
        // accepted.
        Items it{NT, T, s.cost};
        for (int k = 1; k <= nlog; ++k) it.emplace_back(s.current[static_cast<std::size_t>(k)]);
        put(Cfg, "(i4,51f10.4)", it);
      }
      frame(s);
      // Samples the configuration once at the end of each counted cycle, which is why the averages
      // below are divided by N and not by the accepted moves.
      if (counted)
        for (int k = 1; k <= nre; ++k) {
          const auto K = static_cast<std::size_t>(k);
          s.sum_value[K] += s.current[K];
          s.sum_square[K] += s.current[K] * s.current[K];
        }
      if (nswitch > 0 && !switch_stop)
        for (int j = 1; j <= nswitch; ++j) {
          const int b = J.Real_Imag_Switch[static_cast<std::size_t>(j - 1)];
          // Entries that do not point into the indicator table are passed over without a trial.
          if (b < 1 || b >= static_cast<int>(indicator.size())) continue;
          int& sw = indicator[static_cast<std::size_t>(b)];
          const int old = sw;
          // Rounding a uniform number gives 0 or 1 with about equal chance, so the draw may repeat
          // the present value and change nothing.
          sw = static_cast<int>(std::lround(runtime::Random_Uniform()));
          ++J.Current_Cycle;
          const float now = evaluate(s);
          ++s.evaluations;
          const float d = now - s.cost;
          t.last_delta = d;
          if (!metropolis(d, T)) {
            sw = old;
            continue;
          }
          s.cost = now;
          keep_if_best(s);
          if (counted) {
            // An accepted switch is counted here and again in `accepted` through add, so it also
            // raises the acceptance percentage.
            ++t.switches;
            t.add(d, now);
          }
        }
    }
    // The statistics of the temperature (N > 0 and Nre > 0 were checked).
    const double M = double(nre) * N;
    // With 5 parameters, 20 counted cycles and 40 accepted moves, M is 100 and acc is 40 percent.
    const float acc = static_cast<float>(100.0 * t.accepted / M);
    // switch_stop belongs to the caller and is never reset, so switch moves stay off for the
    // remaining temperatures and for the phases that follow.
    if (nswitch > 0 && 100.0 * t.switches / M < 5.0) switch_stop = true;
    double n = t.accepted;
    // With nothing accepted, the last trial's change and the present cost serve as a single
    // sample, which avoids a division by zero.
    if (t.accepted == 0) {
      n = 1;
      t.d = t.last_delta, t.abs_d = std::fabs(t.last_delta), t.d2 = double(t.last_delta) * t.last_delta, t.cost = s.cost;
    }
    const auto mean_cost = static_cast<float>(t.cost / n), abs_rf = static_cast<float>(t.abs_d / n);
    // Variance of the cost changes, mean square minus squared mean; divided by T squared it gives
    // the heat-capacity figure listed as Cp.
    const double var = t.d2 / n - (t.d / n) * (t.d / n);
    const float cp = T != 0.0f ? static_cast<float>(var / (double(T) * T)) : 0.0f;
    double step_sum = 0.0;
    for (int k = 1; k <= nre; ++k) {
      const auto K = static_cast<std::size_t>(k);
      average[K] = s.sum_value[K] / static_cast<float>(N);
      // The absolute value guards the root: when a parameter hardly moved, rounding can make mean
      // square minus squared mean slightly negative.
      sigma[K] = std::sqrt(std::fabs(s.sum_square[K] / static_cast<float>(N) - average[K] * average[K]));
      step_sum += s.step[K];
      const int p = R.ILI(k);
      // VALX and SVALX are indexed by refined-parameter number and not by k, hence the separate
      // range tests.
      if (p >= R.VALX.lower() && p < R.VALX.lower() + R.VALX.extent(1)) R.VALX(p) = average[K];
      if (p >= R.SVALX.lower() && p < R.SVALX.lower() + R.SVALX.extent(1)) R.SVALX(p) = sigma[K];
    }
    const auto mean_step = static_cast<float>(step_sum / nre);
    const std::string cost_head = "  " + label + ":";
    const Items l1{" => NT:", NT, " Temp:", T, " (%Acc):", acc, "  <Step>:", mean_step, cost_head, mean_cost};
    const Items l2{"   Abs|R-F|:", abs_rf, "     Cp:", cp, "     Num-RF-Evaluations: ", s.evaluations};
    const std::string t1 = detail::Line("(a,i4,4(a,f8.4))", l1), t2 = detail::Line("(a,f10.4,a,g14.5,a,i10)", l2);
    run_services::Write_Message(t1);
    run_services::Write_Message(t2);
    detail::Put_Listings("(/a)", {t1});
    detail::Put_Listings("(a)", {t2});
    detail::Put_Listings("(a)", {" => Average value of parameters, sigmas and steps:"});
    detail::List_Parameter_Groups(true, {&average, &sigma, &s.step}, false, true);
    {
      Items it{NT, T, mean_cost, acc, mean_step, cp};
      for (int k = 1; k <= nlog; ++k) it.emplace_back(average[static_cast<std::size_t>(k)]);
      put(Anl, "(i4,51f10.4)", it);
    }
    // The temperature's block is on disk before the next one starts.
    detail::Flush_Listings({Anl, Cfg, Snl});
    // Evaluates once more just for the plot: the cost is dropped, and neither s.cost nor the
    // evaluation count changes.
    if (tables::Pattern_Tables(1).Ls2 == 4) {
      float unused = 0.0f;
      Calc_Config_Cost(s.n, s.iph, s.natoff, s.ilast, s.ifirst, s.sobs, unused, true);
      run_services::Update_Plot(NT);
    }
    // Tested after the output, so the temperature that ends the search is still listed. Accept
    // serves as a limit twice: for the acceptance in percent and, with variable steps, for the
    // mean step.
    if (acc - J.Accept <= 0.0f) break;
    const bool variable = J.NAlgor == 0 || J.NAlgor == 1;
    if (variable && J.Accept > mean_step) break;
    if (variable)
      for (int k = 1; k <= nre; ++k) {
        const auto K = static_cast<std::size_t>(k);
        // Acceptance between 0.4 and 0.6 leaves the step alone. With factor 2, rho = 0.8
        // multiplies it by 1 + 2 * 0.2 / 0.4 = 2 and rho = 0.2 divides it by 2; the extremes 1 and
        // 0 give a factor of 3.
        const float rho = static_cast<float>(s.accept_count[K]) / static_cast<float>(N);
        float st = s.step[K];
        if (rho > 0.6f)
          st *= 1.0f + s.factor[K] * (rho - 0.6f) / 0.4f;
        else if (rho < 0.4f)
          st /= 1.0f + s.factor[K] * (0.4f - rho) / 0.4f;
        const int p = R.ILI(k);
        // The cap at the width of the limits also keeps the single wrap in the move loop
        // sufficient.
        s.step[K] = std::min(st, R.VLIM2(p) - R.VLIM1(p));
      }
    // Scales all populations of both columns so that they sum to 1 before the next temperature; a
    // sum that is not positive leaves them as they are.
    if (auto* set = detail::Domain_Set_Of(s.iph)) {
      double sum = 0.0;
      const int nd = detail::Domain_Count(*set);
      for (int d = 1; d <= nd; ++d) sum += set->Population[static_cast<std::size_t>(d)][0] + set->Population[static_cast<std::size_t>(d)][1];
      if (sum > 0.0)
        for (int d = 1; d <= nd; ++d)
          for (auto& v : set->Population[static_cast<std::size_t>(d)]) v = static_cast<float>(v / sum);
    }
  }
}

// Lists s.trial, which at this point equals s.current, together with the cost already evaluated
// for it.
void list_start(const Search& s) {
  const std::string head = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
  run_services::Write_Message("");
  run_services::Write_Message(head);
  run_services::Write_Message("");
  detail::Put_Listings("(/a/)", {head});
  say(detail::Line("(a,f8.2)", {" => Initial configuration cost: ", s.cost}));
  say(" => Initial configuration state vector: ");
  detail::List_Parameter_Groups(true, {&s.trial}, true, true);
}

// Does nothing unless the output unit is open. V4 is added to both V1 and V3 before printing and
// is also given alone in the last column.
void list_profile() {
  if (!runtime::Unit_Is_Open(detail::Out_Unit)) return;
  const int o = detail::Out_Unit;
  const std::string dashes(92, '-');
  runtime::Write_Formatted(o, "(/a/a/a/a//)", {"", dashes,
                                               "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---",
                                               dashes});
  const auto& pts = control_file::Profile_Intensity_Entries;
  const int npoi = std::clamp(control_file::Profile_Intensity_Count, 0, static_cast<int>(pts.size()));
  for (int p = 0; p < npoi; ++p) {
    const auto& e = pts[static_cast<std::size_t>(p)];
    runtime::Write_Formatted(o, "(4f14.5)", {e.V5, e.V1 + e.V4, e.V3 + e.V4, e.V4});
  }
}

}  // namespace

void Anneal_Start_Config(int pattern, int nre) {
  // Runs the whole search: checks the job, opens the logs, then takes the phases one after
  // another. For each it fixes the reflection window, sets a start, builds the code lists,
  // anneals, restores the best solution and rates it on all rows. Steps of the last searched phase
  // go back to DVX, and the model is written out at the end.
  auto& J = tables::Job_Controls;
  auto& R = arrays();
  const int n = pattern;
  J.Nre = nre;
  // Seeding comes before any draw, so the random start and the moves both follow from the seed
  // table.
  run_services::Set_Random_Seed(J.Seed_Table);
  const int ipr = tables::Pattern_Tables(1).Ipr;
  std::string label = ipr == -1 || ipr == -2 ? "<Rp-Factor(y)>" : "<R-factor(F2)>";
  detail::Check_Search_Job(n, anneal_searched);
  const int N = J.NCyclM - J.NumThCyc;
  // The statistics divide by N, so a job with parameters and temperatures but no counted cycle is
  // stopped here.
  if (nre > 0 && J.NumTemps >= 1 && N <= 0)
    run_services::Stop_Warning_Box(detail::Line("(a,i0,a,i0,a)", {" => NCyclM = ", J.NCyclM, " and NumThCyc = ", J.NumThCyc,
                                                                  ": no Monte Carlo cycle of a temperature enters its statistics"}),
                                   1);
  if (nre <= 0) say(" => No parameter is limited (Nre = 0): the annealing makes no move");
  const int ls2 = tables::Pattern_Tables(1).Ls2;
  if (ls2 == 6) {
    open_log(Snl, file_code() + ".snl");
    Reset_Frame_File();
  }
  const std::string title = "! Simulated Anneling Run from Quorvane 2000";
  open_log(Anl, file_code() + ".anl");
  open_log(Cfg, file_code() + ".cfg");
  put(Anl, "(a)", {title});
  put(Cfg, "(a)", {title});
  bool switch_stop = false, any = false;
  std::vector<float> last_steps;
  const int nph = std::clamp(J.Nph, 0, tables::Max_Phases);
  Clear_Config_Cost_Cache();
  for (int iph = 1; iph <= nph; ++iph) {
    if (tables::Integrated_Intensity_Tables(iph, n).Itypdata == 2) label = "<R-factor(Flip)>";
    if (J.Accept_Was_Negative) label = "<Chi-squared>";
    if (!detail::Searched_Phase(n, iph)) continue;
    const std::string lab = padded(label, 16);
    auto& ph = tables::Phase_Tables(iph);
    const int nlog = std::min(nre, 46);
    const auto names = names_of_parameters(nlog);
    put(Anl, "(a,a30)", {"! ", std::string(ph.Name.view())});
    Items h{"! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   "};
    for (const auto& x : names) h.emplace_back(x);
    put(Anl, "(a,46(2x,a8))", h);
    // The Cfg log reuses the parameter names and changes only the fixed head, because its lines
    // carry just the temperature and the cost before the parameters.
    h[0] = runtime::Out_Item("! NT    Temp   R-optimum");
    put(Cfg, "(a,46(2x,a8))", h);
    if (ls2 == 6) snl_header(iph);
    Search s;
    s.n = n, s.iph = iph;
    const auto rows = detail::Rows_Of_Search_Phase(n, iph);
    s.natoff = rows.natoff, s.nat = std::max(ph.Nat, 0), s.ilast = rows.top;
    float M[3][3] = {};
    auto& P = tables::Phase_Parameters;
    // Slots 6 to 8 fill the diagonal and 9 to 11 the elements (1,2), (0,2) and (0,1); the lower
    // triangle stays 0.
    M[0][0] = P.Value(iph, 6, n), M[1][1] = P.Value(iph, 7, n), M[2][2] = P.Value(iph, 8, n);
    M[1][2] = P.Value(iph, 9, n), M[0][2] = P.Value(iph, 10, n), M[0][1] = P.Value(iph, 11, n);
    integrated_intensities::Check_Atoms_Reflections_Size(n, iph, s.natoff, rows.top, rows.bottom, M);
    // Zero, or a number above what the phase has, selects all its reflections.
    if (J.Num_Ref == 0 || J.Num_Ref > rows.count) J.Num_Ref = rows.count;
    // The window is counted down from the top row: ilast = 1000 with 300 reflections gives ifirst
    // = 701.
    s.ifirst = s.ilast - J.Num_Ref + 1;
    J.Current_Cycle = 0;
    s.sobs = detail::Window_Observed_Sum(n, iph, s.ilast, s.ifirst);
    // Such a phase keeps its model unchanged, and since `any` is set only afterwards, it does not
    // cause DVX to be rewritten.
    if (s.sobs <= 0.0f) {
      say(" => Phase " + std::to_string(iph) +
          " is not searched: no reflection of its searched range is observed (sum of observations 0)");
      continue;
    }
    any = true;
    detail::Note_Codes_Without_Scale(n, iph, rows.top, rows.bottom);
    const int ns = Kept_Solution_Count();
    // Without this, costs left from the previous phase would compete with the configurations of
    // this one.
    for (int k = 1; k <= ns; ++k) dimensions::Solution_Costs[static_cast<std::size_t>(k)] = No_Solution;
    const auto size = static_cast<std::size_t>(std::max(nre, 0) + 1);
    s.current.assign(size, 0.0f), s.trial.assign(size, 0.0f), s.step.assign(size, 0.0f);
    s.factor.assign(size, 2.0f), s.sum_value.assign(size, 0.0f), s.sum_square.assign(size, 0.0f);
    s.accept_count.assign(size, 0);
    for (int k = 1; k <= nre; ++k) {
      const int p = R.ILI(k);
      // NAlgor 0 starts ordinary parameters with the full width of their limits, while fractions
      // and the other algorithms start from the step given in DVX.
      s.step[static_cast<std::size_t>(k)] = J.NAlgor == 0 && !fraction(k) ? R.VLIM2(p) - R.VLIM1(p) : R.DVX(k);
    }
    // Either way the model and s.trial agree afterwards: Take_Model_Values reads the model as it
    // is, random_start writes it.
    if (J.InitConf == 1)
      Take_Model_Values(n, iph, s.natoff, s.nat, s.trial);
    else
      random_start(s);
    s.current = s.trial;
    Build_Code_Lists(n, iph, s.natoff, s.nat);
    J.Current_Cycle = 1;
    s.cost = evaluate(s);
    s.best = s.cost;
    // Storing the start guarantees a solution for Apply_Best_Solution even when no move improves
    // on it or Nre is 0.
    Write_Config_Params(n, 1, 1, iph, s.natoff, s.nat, s.cost, false);
    list_start(s);
    if (nre > 0) anneal_phase(s, lab, switch_stop);
    // The walk may have ended on a worse configuration, since rises are accepted.
    Apply_Best_Solution(n, iph, s.natoff, s.nat);
    ++J.Current_Cycle;
    // The final figure covers all rows of the phase, so the divisor changes with it from the
    // window's sum to the sum of the whole phase.
    s.ifirst = rows.bottom;
    float all = 0.0f;
    Calc_Config_Cost(n, iph, s.natoff, s.ilast, s.ifirst, detail::Phase_Observed_Sum(n, iph), all);
    tables::Phase_Pattern_Tables(iph, n).R_Bragg = all;
    list_best(s, lab);
    if (ph.Jbt < 0) structure_factors::Write_Moment_Fourier_Coeffs(n, iph, s.natoff);
    last_steps = s.step;
  }
  // With several searched phases the steps of the last one remain. If none was searched, DVX keeps
  // its input values.
  if (any)
    for (int k = 1; k <= nre && static_cast<std::size_t>(k) < last_steps.size(); ++k)
      R.DVX(k) = last_steps[static_cast<std::size_t>(k)];
  runtime::Close_Unit(Anl);
  runtime::Close_Unit(Cfg);
  // Opened only for Ls2 = 6, and that open may have failed.
  if (runtime::Unit_Is_Open(Snl)) runtime::Close_Unit(Snl);
  Write_Config_Phase_Pcr(pattern);
  if (ipr == -1 || ipr == -2) list_profile();
}

}  // namespace qv::searches
