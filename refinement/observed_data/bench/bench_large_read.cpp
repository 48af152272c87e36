// A read of 1,000,001 points, the values of Ins 0 (ten a line, free format)
// and of Ins 8 (counts and standard deviations ten a line in F8.0), and the
// refusal of a bad count at the end of the Ins 8 file, through
// Read_Pattern_Data; beside them the value reads alone: this reader's
// (list_read_file, format_read_file), dc5a64e2's (the same reads from a
// record source that keeps nothing) and the one between them that kept
// every record of a read to name a bad value's line. Each reports the peak
// of the storage it asked for beyond what was held before it (peak_MB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/observed_data/fuzz/reader_harness.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

// The storage the program holds, and its peak since the last reset.
namespace {
std::atomic<long long> held{0}, peak{0};
void* counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const long long now = held.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                        static_cast<long long>(malloc_usable_size(p));
  for (long long was = peak.load(); now > was && !peak.compare_exchange_weak(was, now);) {
  }
  return p;
}
void released(void* p) {
  if (p == nullptr) return;
  held.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }

using namespace qv;

namespace {

constexpr int Points = 1000001;

std::string f8(float v) { return runtime::Format_Text("(f8.0)", {v}); }

void write_scan(const std::string& name, int ins, bool bad) {
  std::ofstream out(name);
  if (ins == 8) out << "DMC title\nsecond title\n";
  out << runtime::Format_Text("(3f12.4)", {10.0f, 0.0001f, 10.0f + 0.0001f * static_cast<float>(Points - 1)}) << "\n";
  std::string line;
  for (int block = 0; block < (ins == 8 ? 2 : 1); ++block) {
    for (int i = 1; i <= Points; ++i) {
      std::string v = f8(block == 0 ? static_cast<float>(100 + i % 37) : 10.0f);
      if (bad && block == 0 && i == Points) v = "    12x4";
      line += ins == 8 ? v : " " + v;
      if (i % 10 == 0 || i == Points) {
        out << line << "\n";
        line.clear();
      }
    }
  }
}

void prepare() {
  static const bool done = [] {
    reader_harness::Enter_Scratch_Folder("qv_bench_large_read");
    reader_harness::Allocate_One_Pattern(Points + 10);
    runtime::Connect_Unit_To_Memory(7, "");
    reader_harness::Catch_Message_Boxes(nullptr);
    reader_harness::Stop_By_Throwing();
    write_scan("scan0.dat", 0, false);
    write_scan("scan8.dat", 8, false);
    write_scan("bad8.dat", 8, true);
    return true;
  }();
  (void)done;
}

void use(const char* name, int ins) {
  tables::Run_File_Names.Data_File_Name[1] = name;
  tables::Run_File_Names.Data_File_Ext[1] = ".dat";
  tables::Pattern_Tables(1).Ins = ins;
}

void report_peak(benchmark::State& state, long long before) {
  state.counters["peak_MB"] = static_cast<double>(peak.load() - before) / 1.0e6;
}

// Read_Pattern_Data on the file; a refusal is caught.
void read_pattern(benchmark::State& state, const char* name, int ins) {
  prepare();
  use(name, ins);
  long long before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    runtime::Connect_Unit_To_Memory(7, "");
    observed_data::Reset_Pattern_Reader();
    before = held.load();
    peak.store(before);
    state.ResumeTiming();
    try {
      observed_data::Read_Pattern_Data(1);
    } catch (const reader_harness::Stopped&) {
    }
    benchmark::DoNotOptimize(observed_data::Pattern_Data(1).NPTS);
  }
  report_peak(state, before);
}

// The three sources of a value read: dc5a64e2's, which keeps nothing; the
// one after it, which kept every record with its line; this reader's own
// read (list_read_file, format_read_file).
enum class Source { Dc5a64e2, Records_Kept, Now };

std::vector<std::pair<int, std::string>> kept_records;
int line_number = 0;

int plain_source(std::string& record) {
  const int st = runtime::Read_Record(observed_data::Data_Unit, record);
  if (st == runtime::Io_Ok) ++line_number;
  return st;
}

int keeping_source(std::string& record) {
  const int st = runtime::Read_Record(observed_data::Data_Unit, record);
  if (st == runtime::Io_Ok) kept_records.emplace_back(++line_number, record);
  return st;
}

// The values of the file after its header (one line in Ins 0, three in
// Ins 8: the two blocks), read as its reader reads them.
void read_values(benchmark::State& state, const char* name, int ins, Source source) {
  prepare();
  use(name, ins);
  std::vector<float> y(Points), s(Points);
  const runtime::Edit_Format fmt = runtime::Parsed_Format("(10f8.0)");
  long long before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    observed_data::Reset_Pattern_Reader();
    runtime::Open_Options o;
    o.status = runtime::File_Status::Old;
    o.action = runtime::File_Action::Read;
    runtime::Open_Unit(observed_data::Data_Unit, std::string(name) + ".dat", o);
    std::string head;
    for (int k = 0; k < (ins == 8 ? 3 : 1); ++k) runtime::Read_Record(observed_data::Data_Unit, head);
    observed_data::detail::state.line = ins == 8 ? 3 : 1;
    line_number = observed_data::detail::state.line;
    kept_records.clear();
    kept_records.shrink_to_fit();
    before = held.load();
    peak.store(before);
    state.ResumeTiming();
    bool ok = true;
    for (std::vector<float>* v : {&y, &s}) {
      if (ins == 0 && v == &s) break;
      if (source == Source::Now) {
        const observed_data::detail::Record_Layout layout{.fmt = "(10f8.0)", .names = {"value"}};
        ok = ok && (ins == 0 ? observed_data::detail::list_read_file(*v) : observed_data::detail::format_read_file(layout, *v));
        continue;
      }
      std::vector<runtime::In_Item> items(v->begin(), v->end());
      const runtime::Record_Source from = source == Source::Dc5a64e2 ? runtime::Record_Source(plain_source)
                                                                     : runtime::Record_Source(keeping_source);
      if (source == Source::Records_Kept) kept_records.clear();
      ok = ok && (ins == 0 ? runtime::List_Read(from, items) : runtime::Format_Read(fmt, from, items)) == runtime::Io_Ok;
    }
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(y.data());
    state.PauseTiming();
    runtime::Close_Unit(observed_data::Data_Unit);
    state.ResumeTiming();
  }
  report_peak(state, before);
}

void BM_Read_Pattern_Ins0(benchmark::State& s) { read_pattern(s, "scan0", 0); }
void BM_Read_Pattern_Ins8(benchmark::State& s) { read_pattern(s, "scan8", 8); }
void BM_Refuse_Bad_Last_Count_Ins8(benchmark::State& s) { read_pattern(s, "bad8", 8); }
void BM_Values_Ins0_Now(benchmark::State& s) { read_values(s, "scan0", 0, Source::Now); }
void BM_Values_Ins0_dc5a64e2(benchmark::State& s) { read_values(s, "scan0", 0, Source::Dc5a64e2); }
void BM_Values_Ins0_Records_Kept(benchmark::State& s) { read_values(s, "scan0", 0, Source::Records_Kept); }
void BM_Values_Ins8_Now(benchmark::State& s) { read_values(s, "scan8", 8, Source::Now); }
void BM_Values_Ins8_dc5a64e2(benchmark::State& s) { read_values(s, "scan8", 8, Source::Dc5a64e2); }
void BM_Values_Ins8_Records_Kept(benchmark::State& s) { read_values(s, "scan8", 8, Source::Records_Kept); }

BENCHMARK(BM_Read_Pattern_Ins0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Pattern_Ins8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refuse_Bad_Last_Count_Ins8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins0_Now)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins0_dc5a64e2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins0_Records_Kept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins8_Now)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins8_dc5a64e2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values_Ins8_Records_Kept)->Unit(benchmark::kMillisecond);

}  // namespace
