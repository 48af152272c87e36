// The processor time of a sequential series, per file: the rutile example
// job refined against numbered copies of its pattern (each count moved by
// -3 to +3 in a fixed cycle, so that every file is a new fit), one whole run
// per file as the series makes it (sequential mode, the control file
// rewritten by each run and read by the next), on the standard dimensions.
//
// Each iteration refines the same files twice, in turn: with the run arrays
// kept from file to file (what the control-file reader does), and with them
// freed after every file, so that the next file's reader allocates them
// again, as it did before it kept them. The iteration's time is the kept
// series'; the counters give both per file, in processor time of the
// process (user and system: the cost of a fresh allocation is the system's
// page faults) and the page faults, and their ratio, paired iteration by
// iteration. The label carries the last file's chi-square of both: the two
// series must refine to the same numbers.
//   series_bench [--benchmark_filter=...]   (run from any folder)
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/run/bench/bench_files.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;
using run_bench::read_file;
using run_bench::write_file;

namespace {

constexpr int Files = 20;

struct Usage {
  double seconds = 0;
  long faults = 0;
};

// User and system time of the process, and its page faults.
Usage usage_now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return {s(u.ru_utime) + s(u.ru_stime), u.ru_minflt + u.ru_majflt};
}

// The series' files scan1.dat ... scanN.dat: the example's counts, each
// moved by ((line + k) mod 7) - 3.
bool write_scans(const fs::path& dir) {
  const std::string dat = read_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat");
  const std::regex point("^( +[0-9.]+ +)([0-9]+)( .*)$");
  for (int k = 1; k <= Files; ++k) {
    std::istringstream in(dat);
    std::string out, line;
    int step = 0;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_match(line, m, point)) {
        step = (step + k + 1) % 7;
        out += m[1].str() + std::to_string(std::stol(m[2].str()) + step - 3) + m[3].str() + "\n";
      } else {
        out += line + "\n";
      }
    }
    if (!write_file(dir / ("scan" + std::to_string(k) + ".dat"), out)) return false;
  }
  return write_file(dir / "rutile_start.pcr", read_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr"));
}

struct Exit_Called {
  int status;
};

// The series over every file from the example's starting control file;
// `free_between` frees the run arrays after each file. Returns false with
// `why` when a run did not end normally.
bool run_series(const fs::path& dir, bool free_between, Usage& used, float& chi2, std::string& why) {
  fs::copy_file(dir / "rutile_start.pcr", dir / "rutile.pcr", fs::copy_options::overwrite_existing);
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  auto& names = tables::Run_File_Names;
  std::string boxes;
  run_services::Set_Message_Sink({[](std::string_view) {}, [&](run_services::Box_Kind, std::string_view,
                                                              std::string_view text) { boxes += text; }});
  runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  tables::Sequential_Mode = 1;
  bool ok = true;
  const Usage start = usage_now();
  try {
    for (int k = 1; k <= Files && ok; ++k) {
      names.File_Code() = "rutile";
      names.Data_File_Name[1] = "scan" + std::to_string(k);
      names.Data_File_Ext[1] = ".dat";
      run::Run_Refinement(std::nullopt);
      if (run::Last_LSQ_Error != 0) {
        ok = false;
        why = "file " + std::to_string(k) + ": the cycles failed: " + boxes;
      }
      ++tables::Job_Controls.Sequential_Count;
      if (free_between) dimensions::Free_Refinement_Arrays();
    }
  } catch (const Exit_Called& e) {
    ok = false;
    why = "the run stopped (" + std::to_string(e.status) + "): " + boxes;
  }
  const Usage end = usage_now();
  used = {end.seconds - start.seconds, end.faults - start.faults};
  chi2 = tables::Job_Controls.Chi2_Current;
  tables::Sequential_Mode = 0;
  runtime::Set_Exit_Handler({});
  run_services::Set_Message_Sink({});
  runtime::Reset_All_Units();
  fs::current_path(home);
  return ok;
}

void BM_Series_Per_File(benchmark::State& state) {
  char tmpl[] = "/tmp/series_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path dir = tmpl;
  if (!write_scans(dir)) {
    state.SkipWithError(("cannot write the series into " + dir.string()).c_str());
    return;
  }
  run::Install_Engine_Stages();
  run_services::Stop_Request_Check_On = false;
  tables::Platform_Tag = "UNIX";
  tables::OS_Tag = "LIN";
  tables::Directory_Separator = "/";
  run::Job_Directory = dir.string() + "/";
  Usage kept_total, freed_total;
  double ratio_sum = 0;
  float chi2_kept = 0, chi2_freed = 0;
  std::string why;
  int n = 0;
  for (auto _ : state) {
    Usage kept, freed;
    // In turn, the first of each pair alternating, so that neither series
    // always starts on the heap the other left.
    const bool kept_first = n % 2 == 0;
    bool ok = true;
    for (int pass = 0; pass < 2 && ok; ++pass) {
      const bool free_between = (pass == 0) != kept_first;
      ok = run_series(dir, free_between, free_between ? freed : kept, free_between ? chi2_freed : chi2_kept, why);
    }
    if (!ok) {
      state.SkipWithError(why.c_str());
      break;
    }
    state.SetIterationTime(kept.seconds);
    kept_total.seconds += kept.seconds;
    kept_total.faults += kept.faults;
    freed_total.seconds += freed.seconds;
    freed_total.faults += freed.faults;
    ratio_sum += kept.seconds / freed.seconds;
    ++n;
  }
  fs::remove_all(dir);
  if (!why.empty() || n == 0) return;
  const double per = 1.0 / (static_cast<double>(n) * Files);
  state.counters["files"] = Files;
  state.counters["kept_ms_per_file"] = 1e3 * kept_total.seconds * per;
  state.counters["freed_ms_per_file"] = 1e3 * freed_total.seconds * per;
  state.counters["kept_faults_per_file"] = static_cast<double>(kept_total.faults) * per;
  state.counters["freed_faults_per_file"] = static_cast<double>(freed_total.faults) * per;
  state.counters["kept_over_freed"] = ratio_sum / n;
  char label[96];
  std::snprintf(label, sizeof label, "chi2 kept %.6g, freed %.6g", chi2_kept, chi2_freed);
  state.SetLabel(label);
}

}  // namespace

BENCHMARK(BM_Series_Per_File)->Name("series_per_file")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
