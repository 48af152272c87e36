// Reading XRDML files (the counts of a scan on one line), Socabim UXD files
// and GSAS ESD files of 10^3 to 10^5 points (GSAS: 500 to 50000). The files
// are written once into the folder named by QV_BENCH_DIR (default
// /tmp/qv_bench_patterns), where compare_xylib_readers.py times xyconv on
// the XRDML and UXD files:
//   scan_<n>.xrdml  one scan of n counts
//   scan_<n>.uxd    _COUNTS, eight counts a line
//   esd_<n>.gsa     one ESD bank, five pairs a line
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/diffraction_patterns/pattern_file.h"

using namespace qv;
using namespace qv::diffraction_patterns;

namespace {

std::string folder() {
  const char* d = std::getenv("QV_BENCH_DIR");
  return d && *d ? d : "/tmp/qv_bench_patterns";
}

// Repeatable counts from 300 to 4299: i = 0 gives 300, i = 1 gives 300 + 3919 = 4219. The product
// fits a 32-bit int up to i = 271181, and the largest size used here needs 99999.
int count(int i) { return 300 + (i * 7919) % 4000; }

std::string file_of(const char* ext, int n) {
  return folder() + "/" + (std::string(ext) == "gsa" ? "esd_" : "scan_") + std::to_string(n) + "." + ext;
}

// Writes all three formats for n, whichever one is being measured, and keeps files that already
// exist. After a change to the contents below, delete the old files so that they are written
// again.
void write_files(int n) {
  std::filesystem::create_directories(folder());
  if (!std::filesystem::exists(file_of("xrdml", n))) {
    std::ofstream f(file_of("xrdml", n));
    // No step is written: it follows from the two end positions and the number of counts. For n =
    // 1000 the end is 14.99, a spacing of 0.01.
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.0\">\n"
         "  <xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\n"
         "    <usedWavelength intended=\"K-Alpha 1\">\n"
         "      <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "      <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "      <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n"
         "      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "    </usedWavelength>\n"
         "    <scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" status=\"Completed\">\n"
         "      <dataPoints>\n"
         "        <positions axis=\"2Theta\" unit=\"deg\">\n"
         "          <startPosition>5.00</startPosition>\n"
         "          <endPosition>"
      << 5.0 + 0.01 * (n - 1)
      << "</endPosition>\n"
         "        </positions>\n"
         "        <intensities unit=\"counts\">";
    for (int i = 0; i < n; ++i) f << (i ? " " : "") << count(i);
    f << "</intensities>\n      </dataPoints>\n    </scan>\n  </xrdMeasurement>\n</xrdMeasurements>\n";
  }
  if (!std::filesystem::exists(file_of("uxd", n))) {
    std::ofstream f(file_of("uxd", n));
    f << "; benchmark\n_FILEVERSION=1\n_DRIVE=COUPLED\n_START=5.00\n_STEPSIZE=0.01\n_STEPTIME=1.0\n_COUNTS\n";
    // A line break follows every eighth count, so when n is a multiple of 8 the line break after
    // the loop leaves an empty last line.
    for (int i = 0; i < n; ++i) f << count(i) << (i % 8 == 7 ? "\n" : " ");
    f << "\n";
  }
  if (!std::filesystem::exists(file_of("gsa", n))) {
    std::ofstream f(file_of("gsa", n));
    // (n + 4) / 5 rounds up to the number of lines at five pairs each: 500 points need 100, 501
    // would need 101.
    f << "GSAS benchmark\nBANK 1 " << n << " " << (n + 4) / 5 << " CONST 1000.0 5.0 0 0 ESD\n";
    char field[24];
    for (int i = 0; i < n; ++i) {
      // Count and esd take 8 characters each, so five pairs fill a line of 80 without separators.
      // The 16 characters and the terminating null fit in field.
      std::snprintf(field, sizeof field, "%8d%8.2f", count(i), 10.0 + (i % 50) * 0.1);
      // The test for the last point ends a line of fewer than five pairs; when n is a multiple of
      // 5 both tests meet there and still give one line break.
      f << field << (i % 5 == 4 || i == n - 1 ? "\n" : "");
    }
  }
}

// ext selects the file and mode is handed to Read_Pattern_File, so the two must name the same
// format. The files are written before the loop, outside the measured time.
void read(benchmark::State& state, const char* ext, const char* mode) {
  const int n = static_cast<int>(state.range(0));
  write_files(n);
  const std::string name = file_of(ext, n);
  for (auto _ : state) {
    Diffraction_Pattern_Type p;
    Read_Pattern_File(name, p, mode);
    // An incomplete read must not pass as a fast one, hence the check on the number of points.
    if (Pattern_Error_State.flag || p.npts != n) state.SkipWithError("read");
    benchmark::DoNotOptimize(p.y.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Read_XRDML(benchmark::State& state) { read(state, "xrdml", "PANALYTICAL"); }
void BM_Read_UXD(benchmark::State& state) { read(state, "uxd", "SOCABIM"); }
void BM_Read_GSAS_ESD(benchmark::State& state) { read(state, "gsa", "GSASTOF"); }

}  // namespace

// Sizes grow tenfold, so a reader whose cost is linear shows about ten times the time at each step
// and a steady rate of points per second.
BENCHMARK(BM_Read_XRDML)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_UXD)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_GSAS_ESD)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
