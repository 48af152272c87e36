// Times the editor's reader and the refinement's reader on the same files,
// read from a memory unit. The maximal model: 16 phases (nuclear, magnetic
// and Jbt 10 atoms, 830 atoms in all), 7 patterns, every phase contributing
// to every pattern with its strain and size lines, read whole by both (the
// phase symmetry set-up left out of both); and one phase in one pattern
// with 8, 83 and 830 atoms, for the time per atom line.
//
// Then both readers (up to the phases) on generated control files of up to 7 patterns with up to 277
// background points, 30 excluded regions and 16 tabulated scattering
// entries each, read from a memory unit in a scratch directory
// that holds the data files. The counter "lines" gives the file's lines, so
// that the time per line can be compared between file sizes.
//
// The phases: 16 phase headers, each with a symmetry block of the 192
// operators of F m -3 m in SYMM lines, read by the editor's and the
// refinement's phase-header readers phase after phase from a memory unit;
// and the refinement's Read_Control_File on the whole file of these 16
// phases (Nat 0, the profile and cell lines of each), which the editor
// reads only as far as its first atom lines until those readers land.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;

namespace {

// `npatt` patterns of `points` background points each; with `tab` above 0
// also 30 excluded regions and 16 tabulated scattering entries of `tab`
// points each.
std::string head_file(int npatt, int points, int tab) {
  const int nex = tab > 0 ? 30 : 0, nsc = tab > 0 ? -16 : 0;
  std::string flags, weights;
  for (int n = 1; n <= npatt; ++n) {
    flags += " 1";
    weights += " 1";
  }
  std::string s = "Head-heavy file\nNPATT    " + std::to_string(npatt) + "   " + flags + "\nW_PAT" + weights +
                  "\n   1   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n)
    s += "   0   7   " + std::to_string(points) + "  " + std::to_string(nex) + "  " + std::to_string(nsc) +
         "   0   0   0   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "data" + std::to_string(n) + ".dat\n";
  s += "   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "   0   0   1   0   4   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n";
  s += "  5 0.2 1 1 1 1\n";
  for (int n = 1; n <= npatt; ++n) s += " 5.0 0.02 150.0 0.0 0.0\n";
  for (int n = 1; n <= npatt; ++n) {
    for (int k = 1; k <= points; ++k) s += "  " + std::to_string(5.0 + 0.5 * k) + "  100.0  0.0\n";
    for (int k = 1; k <= nex; ++k) s += "  " + std::to_string(150.0 + k) + "  " + std::to_string(150.2 + k) + "\n";
  }
  for (int n = 1; n <= npatt; ++n)
    for (int e = 1; e <= -nsc; ++e) {
      s += "X" + std::to_string(e) + " 0.1 0.2 1\n";
      for (int k = 1; k <= tab; ++k) s += " " + std::to_string(0.01 * k) + " 1.0\n";
      s += " -100 0\n";
    }
  s += "   0   !Number of refined parameters\n";
  for (int n = 1; n <= npatt; ++n) s += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n";
  return s;
}

int line_count(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// The scratch directory of the run, removed at the end.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "editor_reader_bench_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    dir = t;
    for (int n = 1; n <= 7; ++n) std::ofstream(dir / ("data" + std::to_string(n) + ".dat"));
    std::ofstream(dir / "bench.dat");
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
};

void enter_scratch() {
  static const Scratch scratch;
  fs::current_path(scratch.dir);
}

void BM_Editor_Reader(benchmark::State& state) {
  enter_scratch();
  const std::string file = head_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  qv::editor_reader::Read_Head_Only = true;
  qv::editor_model::Job_Controls.File_Code = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::editor_model::Editor_Reset_Job_Data();
    qv::editor_reader::Editor_Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the editor refused the file");
  }
  state.counters["lines"] = line_count(file);
}

void BM_Refinement_Reader(benchmark::State& state) {
  enter_scratch();
  const std::string file = head_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  qv::control_file::Read_Head_Only = true;
  qv::tables::Run_File_Names.File_Code() = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::control_file::Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the refinement refused the file");
  }
  state.counters["lines"] = line_count(file);
}

// The header of one phase with the 192 operators of F m -3 m; with `lines`
// also the profile and cell lines that the refinement reads after the
// (absent) atoms.
std::string phase_headers(bool with_phase_lines) {
  qv::sg_tables::Fill_Setting_Table();
  qv::symmetry::SpaceGroup_Type g;
  qv::symmetry::Set_SpaceGroup("F m -3 m", g);
  std::string block = " 192   1  14   0\n";
  for (const auto& t : g.Op_Texts) block += "SYMM " + std::string(t.trimmed()) + "\n";
  std::string s;
  for (int i = 1; i <= 16; ++i) {
    s += "Phase " + std::to_string(i) + "\n   0   0   0 0.0 0.0 1.0   0   0  -1   0   0   0.0   0   0   0\nF m -3 m\n" + block;
    if (with_phase_lines)
      s += " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.01 -0.01 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
           " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
  }
  return s;
}

// A one-pattern job with the 16 phases.
std::string phase_file() {
  return "Sixteen phases\n 0 7 16 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 0 0\n"
         " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\n 5 0.1 1 1 1 1 10 0.02 150 0 0\n"
         "   0   !Number of refined parameters\n 0 0 0 0 0 0 0 0 0\n 100 0 0 0 0 0\n 0 0 0 0 0 0\n" +
         phase_headers(true);
}

void BM_Editor_Phase_Headers(benchmark::State& state) {
  enter_scratch();
  const std::string file = phase_headers(false);
  namespace em = qv::editor_model;
  em::Editor_Reset_Job_Data();
  em::Run_Dimensions.NPATT = 1;
  em::Job_Controls.Single_Pattern_Layout = true;
  em::Job_Controls.Debug_Unit = 0;
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::text::Reset_FindFMT();
    for (int i = 1; i <= 16; ++i) {
      int nat = 0;
      qv::editor_reader::Editor_Read_Phase_Header(i, nat);
      if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the editor refused a phase");
    }
    qv::runtime::Close_Unit(1);
  }
  state.counters["lines"] = line_count(file);
}

void BM_Refinement_Phase_Headers(benchmark::State& state) {
  enter_scratch();
  const std::string file = phase_headers(false);
  qv::tables::Run_Dimensions.NPATT = 1;
  qv::tables::Control_File_Head.Single_Pattern_Form = true;
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::text::Reset_FindFMT();
    for (int i = 1; i <= 16; ++i) {
      qv::control_file::Read_Phase_Header(i);
      if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the refinement refused a phase");
    }
    qv::runtime::Close_Unit(1);
  }
  state.counters["lines"] = line_count(file);
}

void BM_Refinement_Reader_Phases(benchmark::State& state) {
  enter_scratch();
  const std::string file = phase_file();
  qv::control_file::Read_Head_Only = false;
  qv::control_file::Set_IRF_Reader([](int) {});
  qv::tables::Run_File_Names.File_Code() = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::control_file::Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) {
      static std::string why;
      why = "the refinement refused the file: " + std::string(qv::text::FindFMT_Message_Lines.line(1).trimmed());
      state.SkipWithError(why.c_str());
      break;
    }
  }
  qv::control_file::Read_Head_Only = true;
  state.counters["lines"] = line_count(file);
}
// Where the fixed cost of a reading goes: the model's reset with its arrays
// allocated, and the arrays freed, sized from the dimensions file and
// allocated again.
void BM_Editor_Model_Reset(benchmark::State& state) {
  enter_scratch();
  namespace em = qv::editor_model;
  em::Run_Dimensions.NPATT = 1;
  em::Editor_Free_Refinement_Arrays();
  em::Editor_Read_Dimension_File();
  em::Editor_Allocate_Refinement_Arrays();
  for (auto _ : state) em::Editor_Reset_Job_Data();
}
void BM_Editor_Model_Reallocation(benchmark::State& state) {
  enter_scratch();
  namespace em = qv::editor_model;
  em::Run_Dimensions.NPATT = 1;
  const std::int64_t before = em::Allocated_Memory;
  for (auto _ : state) {
    em::Editor_Free_Refinement_Arrays();
    em::Editor_Read_Dimension_File();
    em::Editor_Allocate_Refinement_Arrays();
  }
  state.counters["MB"] = static_cast<double>(em::Allocated_Memory - before) / static_cast<double>(state.iterations()) / 1.0e6;
}
BENCHMARK(BM_Editor_Model_Reset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Editor_Model_Reallocation)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Editor_Phase_Headers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refinement_Phase_Headers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refinement_Reader_Phases)->Unit(benchmark::kMillisecond);

// ---- The maximal model ---------------------------------------------------------
//
// `nph` phases contributing to every one of `npatt` patterns (constant
// wavelength, Npr 7), `natoms` atoms spread over the phases in order: the
// first six phases nuclear (Jbt 0, two lines an atom, betas on every third
// atom), the next five magnetic (Jbt 1, operators in matrix form, four lines
// an atom, one propagation vector), the last five Jbt 10 (moments on every
// atom, four lines an atom). Each phase carries Str 1 in every pattern: the
// size lines of size model 17, the strain lines of its Laue class (m3m, 2/m
// or mmm) and the Lorentzian strain line.
std::string maximal_file(int nph, int npatt, int natoms) {
  std::string flags, weights;
  for (int n = 1; n <= npatt; ++n) {
    flags += " 1";
    weights += " " + std::to_string(1.0 / npatt).substr(0, 6);
  }
  std::string s = "Maximal model\nNPATT    " + std::to_string(npatt) + "   " + flags + "\nW_PAT" + weights + "\n" +
                  "   " + std::to_string(nph) + "   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "data" + std::to_string(n) + ".dat\n";
  s += "   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "   0   0   1   0   4   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n";
  s += "  5 0.2 1 1 1 1\n";
  for (int n = 1; n <= npatt; ++n) s += " 5.0 0.02 150.0 0.0 0.0\n";
  s += "   0   !Number of refined parameters\n";
  for (int n = 1; n <= npatt; ++n) s += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n  100.0 0.0 0.0 0.0 0.0 0.0\n  0 0 0 0 0 0\n";
  std::string contributions, per_pattern;
  for (int n = 1; n <= npatt; ++n) {
    contributions += " 1";
    per_pattern += "   0   7   0   0   0\n 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n";
  }
  const std::string matrices =
      "   2   2   2   1\n   1   0   0  0.0   0   1   0  0.0   0   0   1  0.0\n"
      "   1   0   0   0   1   0   0   0   1  0.0\n  -1   0   0  0.0   0   1   0  0.0   0   0  -1  0.0\n"
      "  -1   0   0   0   1   0   0   0  -1  0.25\n";
  for (int i = 1; i <= nph; ++i) {
    const int nat = natoms / nph + (i <= natoms % nph ? 1 : 0);
    const int jbt = i <= 6 ? 0 : i <= 11 ? 1 : 10;
    s += "Phase " + std::to_string(i) + "\n" + std::to_string(nat) + " 0 0 " + std::to_string(jbt) + (jbt == 1 ? " 1" : " 0") +
         " 1 0 0.0 " + (jbt == 1 ? "1" : "0") + " 0\n" + contributions + "\n" + per_pattern;
    s += jbt == 1 ? "C 2/m\n" + matrices : jbt == 10 ? "P m m m\n" : "F m -3 m\n";
    for (int a = 1; a <= nat; ++a) {
      const std::string x = std::to_string(0.001 * a).substr(0, 5);
      const std::string name = "A" + std::to_string(a);
      if (jbt == 0) {
        const bool betas = a % 3 == 0;
        s += name + " FE+3 " + x + " 0.25 0.125 0.3 1.0 0 0 " + (betas ? "2" : "0") + " 0\n 11.0 0 0 0 0\n";
        if (betas) s += " 0.001 0.002 0.003 0 0 0\n 0 0 0 0 0 0\n";
      } else if (jbt == 1) {
        s += name + " MFE3 1 0 " + x + " 0.25 0.5 0.4 0.5 2.5 -1.0 0.0\n 0 0 0 0 0 21.0 31.0 0\n"
             " 0.1 0.2 -0.3 0.001 0.002 0.003 0.25\n 0 0 0 0 0 0 41.0\n";
      } else {
        s += name + " MMN2 1 0 " + x + " 0.5 0.5 0.3 1.0 1 0\n 0 0 0 0 11.0\n 1.0 2.0 3.0 0.0 0.0 0.0 0.0\n"
             " 21.0 31.0 0 0 0 0 0\n";
      }
    }
    for (int n = 1; n <= npatt; ++n) {
      const std::string cell = jbt == 1 ? " 5.0 6.0 7.0 90.0 100.0 90.0\n" : jbt == 10 ? " 4.0 5.0 6.0 90 90 90\n" : " 8.4 8.4 8.4 90 90 90\n";
      // Strain model by the Laue class (m3m, 2/m b unique, mmm), size model 17.
      const int t = jbt == 1 ? 2 : jbt == 10 ? 3 : 13;
      const std::string strain = t == 13 ? " 0.1 0.2 0.3 0.4 0.5\n 0 0 0 0 0\n"
                                 : t == 2 ? " 0.1 0.2 0.3 0.4 0.5\n 0 0 0 0 0\n 0.6 0.7 0.8 0.9\n 0 0 0 0\n"
                                          : " 0.1 0.2 0.3 0.4 0.5 0.6\n 0 0 0 0 0 0\n";
      s += " 1.0 0.0 0.0 0.0 0.0 0.0 " + std::to_string(t) + "\n 0 0 0 0 0 0\n 0.01 -0.01 0.01 0.0 0.0 0.0 0.0 17\n"
           " 0 0 0 0 0 0 0\n" + cell + " 0 0 0 0 0 0\n 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n 0 0 0 0 0 0 0 0\n"
           " 0.01 0.02 0.03 0.04 0.05 0.06\n 0 0 0 0 0 0\n" + strain + " 0.02 0\n";
    }
    if (jbt == 1) s += " 0.0 0.0 0.5\n 0.0 0.0 0.0\n";
  }
  return s;
}

// Reads `file` with the editor's reader (the phase symmetry set-up, which
// the editor's program installs, left out).
void BM_Editor_Maximal(benchmark::State& state) {
  enter_scratch();
  const std::string file = maximal_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                        static_cast<int>(state.range(2)));
  qv::editor_reader::Read_Head_Only = false;
  qv::editor_reader::Install_Reader_Services({[](int) {}, [](bool) {}});
  qv::editor_model::Job_Controls.File_Code = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::editor_model::Editor_Reset_Job_Data();
    qv::editor_reader::Editor_Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) {
      static std::string why;
      why = "the editor refused the file: " + std::string(qv::text::FindFMT_Message_Lines.line(1).trimmed());
      state.SkipWithError(why.c_str());
      break;
    }
  }
  qv::editor_reader::Read_Head_Only = true;
  state.counters["lines"] = line_count(file);
  state.counters["atoms"] = static_cast<double>(state.range(2));
}

// The same file with the refinement's reader, its phase symmetry set-up
// left out likewise.
void BM_Refinement_Maximal(benchmark::State& state) {
  enter_scratch();
  const std::string file = maximal_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                        static_cast<int>(state.range(2)));
  qv::control_file::Read_Head_Only = false;
  qv::control_file::Skip_Phase_Symmetry = true;
  qv::control_file::Set_IRF_Reader([](int) {});
  qv::tables::Run_File_Names.File_Code() = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::control_file::Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) {
      static std::string why;
      why = "the refinement refused the file: " + std::string(qv::text::FindFMT_Message_Lines.line(1).trimmed());
      state.SkipWithError(why.c_str());
      break;
    }
  }
  qv::control_file::Read_Head_Only = true;
  qv::control_file::Skip_Phase_Symmetry = false;
  state.counters["lines"] = line_count(file);
  state.counters["atoms"] = static_cast<double>(state.range(2));
}

// (phases, patterns, atoms): the maximal model, and one nuclear phase in
// one pattern with 8, 83 and 830 atoms for the time per atom line.
#define QV_MAXIMAL Args({16, 7, 830})->Args({1, 1, 8})->Args({1, 1, 83})->Args({1, 1, 830})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Editor_Maximal)->QV_MAXIMAL;
BENCHMARK(BM_Refinement_Maximal)->QV_MAXIMAL;

// (patterns, background points, tabulated points of each entry): the
// head-heavy file (about 9000 lines), and about 60 and about 6000 lines for
// the time per line.
#define QV_SIZES Args({7, 277, 58})->Args({1, 40, 0})->Args({7, 277, 32})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Editor_Reader)->QV_SIZES;
BENCHMARK(BM_Refinement_Reader)->QV_SIZES;

}  // namespace

BENCHMARK_MAIN();
