// Times the composition of the records of a large job by the editor's
// writer and by the refinement's writer (Compose_Control_File), the job read
// by each program's reader from the same file: 7 patterns, 16 phases, each
// contributing to every pattern, and 8 to 830 atoms in all (nuclear atoms,
// half of them with their anisotropic lines). The file is made once from the
// example job: its phase widened to the atoms, its pattern and phase copied
// by the editor's model, written by the editor's writer. The counter
// "records" gives the file's records, so that the time per record can be
// compared between sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;
namespace em = qv::editor_model;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "editor_writer_bench_XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    if (made == nullptr) std::abort();
    dir = made;
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr", dir / "rutile.pcr");
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat", dir / "rutile.dat");
    fs::current_path(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
};
const Scratch& scratch() {
  static const Scratch s;
  return s;
}

bool editor_read(const std::string& file) {
  em::Job_Controls.File_Code = "rutile";
  qv::editor_reader::Read_Head_Only = false;
  qv::editor_reader::Install_Reader_Services({[](int) {}, [](bool) {}});
  qv::runtime::Open_Options opt;
  opt.status = qv::runtime::File_Status::Old;
  opt.action = qv::runtime::File_Action::Read;
  if (qv::runtime::Open_Unit(1, file, opt) != qv::runtime::Io_Ok) return false;
  em::Editor_Reset_Job_Data();
  qv::editor_reader::Editor_Read_Control_File();
  qv::runtime::Close_Unit(1);
  return qv::text::FindFMT_Error_Code == 0 && !em::Editor_Error_State.Flag;
}

bool refinement_read(const std::string& file) {
  qv::tables::Run_File_Names.File_Code() = "rutile";
  qv::control_file::Read_Head_Only = false;
  qv::control_file::Set_IRF_Reader([](int) {});
  qv::runtime::Open_Options opt;
  opt.status = qv::runtime::File_Status::Old;
  opt.action = qv::runtime::File_Action::Read;
  if (qv::runtime::Open_Unit(1, file, opt) != qv::runtime::Io_Ok) return false;
  qv::control_file::Read_Control_File();
  qv::runtime::Close_Unit(1);
  return qv::text::FindFMT_Error_Code == 0;
}

// The job file of `atoms` atoms (16 phases share them), made once.
std::string job_file(int atoms) {
  static std::map<int, std::string> made;
  if (auto it = made.find(atoms); it != made.end()) return it->second;
  scratch();
  if (!editor_read("rutile.pcr")) std::abort();
  // Every phase gets atoms / 16 of them, the last phase the rest too.
  const int per_phase = atoms / 16;
  auto& at = em::Atom_Tables;
  const int ti[2] = {1, 2};
  float base[2][em::N_Atom_Slots + 1], codes[2][em::N_Atom_Slots + 1];
  for (int a = 0; a < 2; ++a)
    for (int s = 1; s <= em::N_Atom_Slots; ++s) {
      base[a][s] = at.Atom_Param_Value(s, ti[a]);
      codes[a][s] = at.Atom_Param_Code(s, ti[a]);
    }
  const auto fill = [&](int k, int label) {
    const int a = label % 2 == 1 ? 0 : 1;
    for (int s = 1; s <= em::N_Atom_Slots; ++s) {
      at.Atom_Param_Value(s, k) = base[a][s];
      at.Atom_Param_Code(s, k) = codes[a][s];
    }
    at.Atom_Label(k) = (a == 0 ? "Ti" : "O") + std::to_string(label);
    at.Typ(k) = a == 0 ? "TI" : "O";
    at.N_type(k) = label % 2 == 0 ? 2 : 0;
    for (int s = 13; s <= 15; ++s) at.Atom_Param_Value(s, k) = 0.001f * static_cast<float>(s - 12);
  };
  em::Phase_Tables.Nat(1) = per_phase;
  for (int k = 1; k <= per_phase; ++k) {
    fill(k, k);
  }
  for (int n = 2; n <= em::Max_Patterns; ++n) {
    if (!em::Editor_Copy_Pattern(1)) std::abort();
    ++em::Run_Dimensions.NPATT;
  }
  for (int i = 2; i <= em::Max_Phases; ++i) {
    if (!em::Editor_Copy_Phase(1)) std::abort();
    ++em::Job_Controls.Nph;
  }
  const int rest = atoms - 16 * per_phase;
  for (int k = 16 * per_phase + 1; k <= atoms; ++k) fill(k, k - 15 * per_phase);
  em::Phase_Tables.Nat(16) += rest;
  qv::editor_writer::Editor_Lines out;
  qv::editor_writer::Editor_Compose_Control_File(out);
  const std::string file = "job_" + std::to_string(atoms) + ".pcr";
  if (!out.refusal.empty() || !qv::editor_writer::Editor_Write_Lines(out, file, "open").empty()) std::abort();
  made[atoms] = file;
  return file;
}

void BM_Editor_Writer(benchmark::State& state) {
  const std::string file = job_file(static_cast<int>(state.range(0)));
  if (!editor_read(file)) {
    state.SkipWithError("the editor cannot read the job");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    qv::editor_writer::Editor_Lines out;
    qv::editor_writer::Editor_Compose_Control_File(out);
    records = out.records.size();
    benchmark::DoNotOptimize(out.records.data());
  }
  state.counters["records"] = static_cast<double>(records);
}

void BM_Refinement_Writer(benchmark::State& state) {
  const std::string file = job_file(static_cast<int>(state.range(0)));
  if (!refinement_read(file)) {
    state.SkipWithError("the refinement cannot read the job");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    qv::control_file::Control_File_Lines out;
    qv::control_file::Compose_Control_File(out);
    records = out.records.size();
    benchmark::DoNotOptimize(out.records.data());
  }
  state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_Editor_Writer)->Arg(8)->Arg(128)->Arg(830)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refinement_Writer)->Arg(8)->Arg(128)->Arg(830)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
