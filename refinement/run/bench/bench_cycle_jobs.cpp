// The time of one least-squares cycle of a whole job through the engine,
// against the arithmetic the cycle cannot avoid. The jobs are committed in
// data/ (gen_cycle_jobs.py): a neutron pattern of 3,000 points with
// 221 reflections and 50 refined parameters, and a Cu Ka1/Ka2 pattern of
// 6,000 points with 836 reflections and 34 parameters. The scaled
// forms keep the range and the reflections and divide the step by 10 or
// 100 (the counts interpolated linearly), so that every point still sees
// the same reflections.
//
// Each iteration runs the job (NCY 8) afresh in a scratch folder (with a
// dimensions file that admits 300,000 points); its time is the
// mean of cycles 2 to the last in processor time of the thread, taken
// between the ends of the cycles' results (the shifts, the listing and the Bragg R-factors included; the
// set-up, cycle 1 with its first ordering of the reflections and the final
// output left out). Counters: points, mean reflections per point,
// reflections, parameters, the multiply-add count of a cycle,
//   points x (reflections per point x parameters + parameters^2 / 2)
// (each reflection's derivatives into the point's, then the normal-matrix
// triangle), the time of a cycle and its ratio to 1 ns per multiply-add.
// The label carries the last cycle's chi-square: a change in the cycle's
// results shows there.
//   cycle_jobs_bench [--benchmark_filter=...]   (run from any folder)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/run/bench/bench_files.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;
using run_bench::read_file;
using run_bench::write_file;

namespace {

// The thread's processor time, not the wall clock: the machine is shared,
// and one cycle runs on one core.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
std::vector<double> cycle_ends;
void (*results_stage)(int, int) = nullptr;

// The results stage of the engine, timed at its end (not the final pass).
void timed_results(int cycle, int code) {
  results_stage(cycle, code);
  if (code != 123) cycle_ends.push_back(thread_seconds());
}

struct Exit_Called {
  int status;
};

// The job `code` with its step divided by `factor`: the control file's step
// field (columns 45 to 55 of the line after "!NCY") rewritten, the counts
// interpolated between the committed points.
bool scaled_job(const fs::path& from, const std::string& code, int factor, const fs::path& to) {
  std::istringstream pcr(read_file(from / (code + ".pcr")));
  std::string out, line;
  bool step_next = false;
  double step = 0;
  while (std::getline(pcr, line)) {
    if (step_next && factor != 1) {
      step = std::atof(line.substr(44, 11).c_str()) / factor;
      line = line.substr(0, 44) + runtime::Format_Text("(F11.7)", {step}) + line.substr(55);
    }
    step_next = line.rfind("!NCY", 0) == 0;
    out += line + "\n";
  }
  if (!write_file(to / (code + ".pcr"), out)) return false;
  // 300,000 points pass the standard 70,000 of the dimensions file.
  if (!write_file(to / "quorvane.dim",
                  "MaxPOINT = 400000 ! points\nMaxREFLX =  20000 ! reflections\n"
                  "MaxPARAM =    500 ! refined parameters\nMaxOVERL =   2024 ! reflections a point\n"))
    return false;
  if (factor == 1) return write_file(to / (code + ".dat"), read_file(from / (code + ".dat")));
  std::istringstream dat(read_file(from / (code + ".dat")));
  std::string head;
  std::vector<double> x, y;
  while (std::getline(dat, line)) {
    double a, b, c;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &a, &b, &c) == 3) {
      x.push_back(a);
      y.push_back(b);
    } else {
      head += line + "\n";
    }
  }
  std::string text = head;
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    for (int k = 0; k < factor; ++k) {
      const double t = static_cast<double>(k) / factor, v = y[i] + t * (y[i + 1] - y[i]);
      text += runtime::Format_Text("(F12.6,F12.3,F10.3)", {x[0] + (i * factor + k) * step, v,
                                                          std::sqrt(std::max(v, 1.0))}) + "\n";
    }
  text += runtime::Format_Text("(F12.6,F12.3,F10.3)", {x[0] + (x.size() - 1) * factor * step, y.back(),
                                                      std::sqrt(std::max(y.back(), 1.0))}) + "\n";
  return write_file(to / (code + ".dat"), text);
}

struct Figures {
  int points = 0, reflections = 0, npar = 0;
  double overlap = 0, seconds = 0, chi2 = 0;
  int cycles = 0;
};

// Runs the job once in `dir`; false with `why` when it did not run through.
bool run_job(const fs::path& dir, const std::string& code, Figures& fig, std::string& why) {
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  run::Install_Engine_Stages();
  results_stage = cycle::Stages.Write_Cycle_Results;
  cycle::Stages.Write_Cycle_Results = timed_results;
  tables::Platform_Tag = "UNIX";
  tables::OS_Tag = "LIN";
  tables::Directory_Separator = "/";
  run_services::Stop_Request_Check_On = false;
  std::string boxes;
  std::string window;
  run_services::Set_Message_Sink({[&](std::string_view text) { window.append(text).append("\n"); }, [&](run_services::Box_Kind, std::string_view,
                                                               std::string_view text) { boxes += text; }});
  runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  run::Job_Directory = dir.string() + "/";
  cycle_ends.clear();
  bool ok = true;
  try {
    if (run::Job_From_Arguments(code, code + ".dat") == run::Job_Outcome::Refused) {
      ok = false;
      why = "job refused: " + boxes;
    } else {
      run::Run_Refinement(1);
      if (run::Last_LSQ_Error != 0) {
        ok = false;
        why = "cycles failed: " + boxes;
      }
    }
  } catch (const Exit_Called& e) {
    ok = false;
    why = "the run stopped (" + std::to_string(e.status) + "): " + boxes;
  }
  runtime::Set_Exit_Handler({});
  run_services::Set_Message_Sink({});
  runtime::Reset_All_Units();
  fs::current_path(home);
  if (!ok) return false;
  if (cycle_ends.size() < 3) {
    // The end of the run's messages says why (convergence, a stop).
    why = "only " + std::to_string(cycle_ends.size()) + " cycles ran: " + boxes +
          window.substr(window.size() > 600 ? window.size() - 600 : 0);
    return false;
  }
  fig.cycles = static_cast<int>(cycle_ends.size());
  fig.seconds = (cycle_ends.back() - cycle_ends.front()) / (fig.cycles - 1);
  const auto& P = tables::Pattern_Tables(1);
  fig.points = P.Npts;
  fig.reflections = 0;
  for (int p = 1; p <= tables::Job_Controls.Nph; ++p) fig.reflections += tables::Phase_Pattern_Tables(p, 1).Nref;
  fig.npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  double sum = 0;
  int counted = 0;
  for (int i = 1; i <= P.Npts; ++i) {
    const cycle::Point_Range r = cycle::point_range(i, 1);
    if (r.kind != cycle::Point_Range::Kind::Range) continue;
    sum += r.last - r.first + 1;
    ++counted;
  }
  fig.overlap = counted > 0 ? sum / P.Npts : 0.0;
  fig.chi2 = tables::Job_Controls.Chi2_Current;
  return true;
}

fs::path data_folder() {
  const fs::path here = fs::path(__FILE__).parent_path() / "data";
  return here;
}

// range(0): 0 the neutron job, 1 the X-ray job; range(1): the step divisor.
void BM_Cycle_Job(benchmark::State& state) {
  const std::string code = state.range(0) == 0 ? "cycneutron" : "cycxray";
  const int factor = static_cast<int>(state.range(1));
  char tmpl[] = "/tmp/cycle_jobs_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path dir = tmpl, job = dir / "job";
  fs::create_directory(job);
  if (!scaled_job(data_folder(), code, factor, job)) {
    state.SkipWithError(("cannot write the job into " + job.string()).c_str());
    return;
  }
  Figures fig;
  std::string why;
  double total = 0;
  for (auto _ : state) {
    // Every run from the committed starting values: the run rewrites its
    // control file (Pcr 1).
    const fs::path run = dir / "run";
    fs::remove_all(run);
    fs::copy(job, run);
    if (!run_job(run, code, fig, why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    state.SetIterationTime(fig.seconds);
    total += fig.seconds;
  }
  fs::remove_all(dir);
  if (!why.empty()) return;
  const double mean = total / static_cast<double>(state.iterations());
  const double madds = fig.points * (fig.overlap * fig.npar + 0.5 * fig.npar * fig.npar);
  state.counters["points"] = fig.points;
  state.counters["refl_per_point"] = fig.overlap;
  state.counters["reflections"] = fig.reflections;
  state.counters["params"] = fig.npar;
  state.counters["madds"] = madds;
  state.counters["ms_per_cycle"] = 1e3 * mean;
  state.counters["ratio_1ns"] = mean / (madds * 1e-9);
  state.counters["cycles"] = fig.cycles;
  char label[64];
  std::snprintf(label, sizeof label, "chi2 %.6g", fig.chi2);
  state.SetLabel(label);
}

}  // namespace

BENCHMARK(BM_Cycle_Job)->Name("cycle_job")->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Job)->Name("cycle_scaling")->Args({0, 10})->Args({0, 100})->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
