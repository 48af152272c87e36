// Reading a 100 000-count XRDML file and a 20 000-channel GSAS bank (STD,
// constant wavelength) through Read_Pattern_Data. compare_numpy.py writes the
// same files and times numpy parsing the same numbers.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/runtime/units.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// The counts of point i, as compare_numpy.py makes them.
int count_of(int i) { return 1000 + (i * 7919) % 9000; }

// The work sits in the initialiser of a function-local static, so it runs once per process, at the
// first benchmark that calls it, and both files exist before either format is read.
void prepare() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_bench_formats");
    // Ten points more than the longer file, the XRDML scan, holds.
    reader_harness::Allocate_One_Pattern(100010);
    runtime::Connect_Unit_To_Memory(7, "");
    reader_harness::Catch_Message_Boxes(nullptr);
    std::string counts;
    for (int i = 0; i < 100000; ++i) counts += (i ? " " : "") + std::to_string(count_of(i));
    std::ofstream("bench.xrdml") << "<xrdMeasurement>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                                    "<startPosition>5.0</startPosition>\n<endPosition>125.0</endPosition>\n"
                                    "<intensities unit=\"counts\">"
                                 << counts << "</intensities>\n</xrdMeasurement>\n";
    std::ofstream g("bench.gsa");
    g << "bench bank\nBANK 1 20000 2000 CONST 500 1 0 0 STD\n";
    // 2000 records of ten channels give the 20000 channels in 2000 records that the BANK line
    // announces.
    for (int r = 0; r < 2000; ++r) {
      for (int k = 0; k < 10; ++k) {
        char field[16];
        // Two and six digits make eight columns, ten fields to an 80-column record; count_of stays
        // below 10000, so the width holds. Channel 1 (r = 0, k = 1) gets 2 and then 8919.
        std::snprintf(field, sizeof field, "%2d%6d", 1 + (r + k) % 3, count_of(10 * r + k));
        g << field;
      }
      g << "\n";
    }
    return true;
  }();
  (void)done;
}

void read(benchmark::State& state, const char* name, const char* ext, int ins) {
  prepare();
  tables::Run_File_Names.Data_File_Name[1] = name;
  tables::Run_File_Names.Data_File_Ext[1] = ext;
  tables::Pattern_Tables(1).Ins = ins;
  for (auto _ : state) {
    // The timer is not paused here, so reconnecting unit 7 and resetting the reader count in each
    // measured time.
    runtime::Connect_Unit_To_Memory(7, "");
    observed_data::Reset_Pattern_Reader();
    observed_data::Read_Pattern_Data(1);
    benchmark::DoNotOptimize(observed_data::Pattern_Data(1).NPTS);
  }
}

void BM_Read_XRDML_100000(benchmark::State& s) { read(s, "bench", ".xrdml", 13); }
void BM_Read_GSAS_20000(benchmark::State& s) { read(s, "bench", ".gsa", 12); }
BENCHMARK(BM_Read_XRDML_100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_GSAS_20000)->Unit(benchmark::kMillisecond);

}  // namespace
