// Brisanto's reading of a big CIF (gen_big_cif.py: quartz.cif followed by a
// 64 MiB loop), the file's lines loaded once and then read by the structure,
// radiation, group-symbol and unused-item readers and the list of the
// file's departures from the syntax, in three sequences side by side:
//   Readers/parses:4  each reader parses the text itself (dc5a64e2's
//                     sequence, which listed no departures),
//   Readers/parses:5  the same with the departures listed by a fifth parse
//                     (the sequence this change replaces),
//   Readers/parses:1  one parse with its departures, read by every reader
//                     (Import_Phase_Structure's sequence);
// and Import, the whole import of the file as phase 1 of the editor's
// model. Times are the process's processor time; a change in what is read
// shows in the label (atoms, unused items, departures).
//   BIG_CIF_DIR=<folder of big_refln.cif, big_short.cif, big_row.cif> cif_import_bench
//   (make them with gen_big_cif.py refln|short|row 64 <folder>/big_<kind>.cif)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converters/structure_to_control/import_phase.h"
#include "library/structure_files/cif_radiation.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;
namespace sf = qv::structure_files;

namespace {

const char* const Kinds[] = {"refln", "short", "row"};

std::string big_file(int kind) {
  const char* dir = std::getenv("BIG_CIF_DIR");
  return (std::filesystem::path(dir ? dir : ".") / ("big_" + std::string(Kinds[kind]) + ".cif")).string();
}

// What the readers found, the same for every sequence.
struct Found {
  int atoms = 0;
  std::size_t unused = 0, departures = 0;
};

void readers(benchmark::State& state) {
  const std::string file = big_file(static_cast<int>(state.range(0)));
  const int parses = static_cast<int>(state.range(1));
  if (!std::filesystem::exists(file)) {
    state.SkipWithError(("no " + file + ": make it with gen_big_cif.py").c_str());
    return;
  }
  Found found;
  for (auto _ : state) {
    sf::Whole_Text_Lines lines;
    sf::Load_Whole_Text_Lines(file, lines);
    cell::Cell_Type cell;
    symmetry::SpaceGroup_Type group;
    atoms::Atom_Site_List_Type atoms;
    sf::CIF_Radiation radiation;
    std::vector<std::string> symbols, unused;
    std::size_t departures = 0;
    if (parses == 1) {
      std::vector<sf::cif::Problem> problems;
      const sf::cif::Document doc = sf::cif::Parse_CIF(lines, 1, lines.size(), &problems);
      sf::Read_CIF_Structure(doc, problems, cell, group, atoms);
      sf::Read_CIF_Radiation(doc, radiation);
      symbols = sf::CIF_Group_Symbols(doc);
      unused = sf::CIF_Unused_Items(doc);
      departures = problems.size();
    } else {
      sf::Read_CIF_Structure(lines, lines.size(), cell, group, atoms);
      sf::Read_CIF_Radiation(lines, lines.size(), radiation);
      symbols = sf::CIF_Group_Symbols(lines, lines.size());
      unused = sf::CIF_Unused_Items(lines, lines.size());
      if (parses == 5) departures = sf::cif::Check_CIF(lines, lines.size()).size();
    }
    benchmark::DoNotOptimize(symbols.data());
    found = {atoms.N_Atoms, unused.size(), departures};
  }
  state.SetLabel(std::string(Kinds[state.range(0)]) + ": " + std::to_string(found.atoms) + " atoms, " +
                 std::to_string(found.unused) + " unused items, " + std::to_string(found.departures) + " departures");
}

void import(benchmark::State& state) {
  const std::string file = big_file(static_cast<int>(state.range(0)));
  if (!std::filesystem::exists(file)) {
    state.SkipWithError(("no " + file + ": make it with gen_big_cif.py").c_str());
    return;
  }
  structure_to_control::Phase_Report report;
  for (auto _ : state) structure_to_control::Import_Phase_Structure(1, file, "N", &report);
  state.SetLabel(std::string(Kinds[state.range(0)]) + ": " +
                 (structure_to_control::Import_Error_State.Flag
                      ? std::string(structure_to_control::Import_Error_State.Message.trimmed())
                      : std::to_string(report.N_Anisotropic + report.N_Isotropic) + " atoms, " +
                            std::to_string(report.Unused.size()) + " unused items"));
}

}  // namespace

BENCHMARK(readers)
    ->Name("Readers")
    ->ArgNames({"file", "parses"})
    ->ArgsProduct({{0, 1, 2}, {4, 5, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(import)->Name("Import")->ArgNames({"file"})->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
