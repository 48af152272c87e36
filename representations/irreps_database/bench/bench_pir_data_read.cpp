// Loading generated databases of 1 000, 3 000 and 10 294 records at the
// scale of the real pools (about 5·10^6 matrix values and 1.6·10^6 operator
// bytes in the largest). The files are written into QV_PIR_BENCH_DIR (the
// current directory when unset) unless they are there already, so that
// bench_python_tokeniser.py can time its tokeniser on the same files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "representations/irreps_database/irreps_database.h"

namespace {

using namespace qv::irreps_database;

std::string bench_dir() {
  const char* d = std::getenv("QV_PIR_BENCH_DIR");
  return d && *d ? d : ".";
}

std::string file_of(int records) { return bench_dir() + "/pir_bench_" + std::to_string(records) + ".txt"; }

// Records cycle through five (dimension, operators) shapes; matrix values
// are drawn from the seventeen constants as a file of the tables writes them.
void write_file(int records) {
  const std::string name = file_of(records);
  if (std::filesystem::exists(name)) return;
  static const char* tokens[] = {"0", "1", "-1", "0.50000", "-0.50000", "0.25000", "-0.25000", "0.86603",
                                 "-0.86603", "0.70711", "-0.70711", "0.43301", "-0.43301", "0.68301",
                                 "-0.68301", "0.18301", "-0.18301"};
  const int shapes[5][2] = {{6, 12}, {8, 8}, {4, 16}, {12, 6}, {9, 8}};
  std::mt19937 rng(12345);
  std::ofstream out(name);
  out << "generated database\nfor the loader benchmark\n(values drawn at random)\n";
  for (int n = 1; n <= records; ++n) {
    const int dim = shapes[n % 5][0], nops = shapes[n % 5][1];
    out << n << " 1 \"P1\" \"R" << n << "\" " << dim << " 1 1 1 " << nops << "\n";
    out << "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
    for (int op = 1; op <= nops; ++op) {
      out << "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
      for (int i = 0; i < dim * dim; ++i) {
        const unsigned r = rng() % 100;
        out << (r < 60 ? tokens[0] : r < 75 ? tokens[1] : r < 85 ? tokens[2] : tokens[3 + r % 14]);
        out << ((i + 1) % 20 == 0 || i + 1 == dim * dim ? "\n" : " ");
      }
    }
  }
}

void BM_pir_data_read(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  write_file(records);
  const std::string name = file_of(records);
  for (auto _ : state) {
    if (!pir_data_read_file(name)) {
      state.SkipWithError(std::string(Irreps_Database_Error_State().message.trimmed()).c_str());
      return;
    }
  }
  std::size_t values = pir_tables().pir_matcodes.size() - 1;
  state.counters["values"] = static_cast<double>(values);
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(values) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_pir_data_read)->Arg(1000)->Arg(3000)->Arg(10294)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
