// Fuzz target: arbitrary bytes as the input lines of a job of one pattern
// and one rutile phase (up to the first NUL byte) and as its restraint file
// (after it), read by Read_Lsq_Setup without a listing unit, then the vector
// put into the model in value mode. Checks: a stop comes only from the
// 51st GVARY or VARY line; every code lies within the vector, whose count
// stays within its capacity and is the fit's number of free parameters;
// the phase's stored and applied restraint counts are the restraints the
// lists hold; the model keeps a finite cell.
#include <cmath>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv;
namespace prd = pdf_run_data;
namespace rc = refinement_codes;

// Splits at line feeds and keeps empty lines: "a\nb" gives two lines, "a\n" gives "a" and an empty
// one, and empty input gives one empty line. Bytes after the 400th line are dropped, which bounds
// the work for one input.
structure_files::File_Lines_Type lines_of(std::string_view bytes) {
  structure_files::File_Lines_Type t;
  std::size_t start = 0;
  while (start <= bytes.size() && t.N_Lines < 400) {
    // find returns npos when no line feed is left; the minimum turns that into the end of the
    // bytes, so the last line needs no special case.
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    t.Lines.emplace_back(bytes.substr(start, end - start));
    ++t.N_Lines;
    if (end == bytes.size()) break;
    start = end + 1;
  }
  return t;
}

// Builds the whole model anew for each input, because the setup under test writes codes and values
// into it and a later input must not see them.
void rutile_job() {
  auto& run = prd::Pdf_Run_Data;
  prd::Reset_Pdf_Run_Data();
  run.npatt = 1;
  run.nphase = 1;
  run.patterns.assign(1, {});
  run.pattern_active.assign(1, true);
  // Five points are enough, since this target reads the setup and moves the vector into the model
  // but computes no pattern.
  prd::Allocate_PDF_Pattern(run.patterns[0], 5);
  for (int k = 0; k < 5; ++k) run.patterns[0].r[static_cast<std::size_t>(k)] = 1.0f + static_cast<float>(k);
  run.patterns[0].rmin = 1;
  run.patterns[0].rmax = 5;
  run.patterns[0].step = 1;
  run.phases.assign(1, {});
  run.cells.assign(1, {});
  run.groups.assign(1, {});
  run.asym_atoms.assign(1, {});
  run.cell_atoms.assign(1, {});
  run.model_sharpf.assign(1, {});
  run.dist_kind.assign(1, 4);
  run.sharpf_given.assign(1, false);
  symmetry::Set_SpaceGroup("P 42/m n m", run.groups[0]);
  cell::Set_Cell_Params({4.594f, 4.594f, 2.959f}, {90, 90, 90}, run.cells[0]);
  atoms::Allocate_Atom_List(2, run.asym_atoms[0]);
  const char* labels[2] = {"Ti1", "O1"};
  const atoms::Vector3 x[2] = {{0, 0, 0}, {0.3048f, 0.3048f, 0}};
  for (int i = 0; i < 2; ++i) {
    atoms::Atom_Site_Type& a = run.asym_atoms[0].Atoms[static_cast<std::size_t>(i)];
    a.Label = labels[i];
    a.Chem_Symbol = i == 0 ? "Ti" : "O";
    a.Species = a.Chem_Symbol.view();
    a.X = x[i];
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, run.groups[0]);
    // Multiplicity over that of the general position, 16 in this group: Ti on 2 points gets 0.125
    // and O on 4 points gets 0.25.
    a.Occ = static_cast<float>(a.Mult) / static_cast<float>(run.groups[0].Multiplicity);
    a.Biso = 0.5f;
  }
  // Two species make three kinds of pair: Ti-Ti, Ti-O and O-O.
  run.phases[0].npair_kinds = 3;
  // Six atoms in a cell of 4.594 * 4.594 * 2.959 = 62.45 A^3 give 0.096.
  run.phases[0].number_density = 0.096f;
  prd::Generate_Supercell_Atoms(1, run.asym_atoms[0], run.groups[0], run.phases[0], run.cell_atoms[0]);
}

// Zero passes as the code of a parameter that is not in the vector; the others count from 1, so n
// itself is valid.
bool code_ok(int c, int n) { return c >= 0 && c <= n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  rutile_job();
  auto& run = prd::Pdf_Run_Data;
  // Without a NUL byte, nul is npos and substr takes all the bytes as input lines.
  run.cfl_lines = lines_of(all.substr(0, nul));
  // A NUL as the very last byte still counts as a given restraint file, one that holds a single
  // empty line.
  run.restr_given = {nul != std::string_view::npos};
  run.restr_lines = {nul != std::string_view::npos ? lines_of(all.substr(nul + 1)) : structure_files::File_Lines_Type{}};
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5);
  // The throw carries a program stop back to the catch blocks here instead of ending the process.
  // It has to be installed before the setup is called.
  runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  bool ok = false, stopped = false;
  try {
    pdf_engine::Read_Lsq_Setup(ok, std::nullopt, nullptr, nullptr);
  } catch (const pdf_fuzz::Stopped&) {
    stopped = true;
  }
  // Fetched before the units are reset below, while the text is still held for unit 6.
  const std::string console = runtime::Memory_Unit_Output(6);
  if (stopped) {
    fuzz::require(console.find("Too many (>50) GVARY lines!") != std::string::npos ||
                      console.find("Too many (>50) VARY lines!") != std::string::npos,
                  "a stop only for a 51st GVARY or VARY line");
    // The process goes on to the next input, so the units and the exit handler are put back on
    // this path as well as at the end. The checks further down are skipped, since a stopped setup
    // has left its results half built.
    runtime::Reset_All_Units();
    runtime::Set_Exit_Handler({});
    return 0;
  }
  const auto& v = rc::Refinable_Vector;
  const int n = v.Vector_Count;
  fuzz::require(n >= 0 && n <= v.Vector_Capacity, "the count within the vector's capacity");
  fuzz::require(pdf_engine::Pdf_Lsq_Control.free_params == n, "the free parameters are the vector's count");
  // The floor that the setup puts under the requested count: two free parameters need at least 15
  // evaluations.
  fuzz::require(pdf_engine::Pdf_Lsq_Control.cycles >= 5 * (n + 1), "the evaluations at least 5 (NP + 1)");
  // With one pattern and one phase the list has 3 + 11 = 14 entries.
  for (int i = 0; i < pdf_engine::Pdf_Global_Params.Count; ++i)
    fuzz::require(code_ok(pdf_engine::Pdf_Global_Params.Params[static_cast<std::size_t>(i)].Code, n),
                  "every non-atomic code within the vector");
  for (const auto& a : run.asym_atoms[0].Atoms) {
    bool in = code_ok(a.Occ_Code, n) && code_ok(a.Biso_Code, n);
    for (int c : a.X_Code) in = in && code_ok(c, n);
    for (int c : a.U_Code) in = in && code_ok(c, n);
    fuzz::require(in, "every atom code within the vector");
  }
  // The setup adds up the growth of the library's totals for each phase. With one phase, that sum
  // matches the totals only if they started from zero, so counts left from an earlier input would
  // show here.
  fuzz::require(pdf_engine::Dist_Restraints_Stored.at(0) == rc::Num_Dist_Restraints &&
                    pdf_engine::Angle_Restraints_Stored.at(0) == rc::Num_Angle_Restraints &&
                    pdf_engine::Torsion_Restraints_Stored.at(0) == rc::Num_Torsion_Restraints,
                "the phase's stored restraints are those the lists hold");
  fuzz::require(run.dist_restraint_counts.at(0) == rc::Num_Dist_Restraints &&
                    run.angle_restraint_counts.at(0) == rc::Num_Angle_Restraints,
                "the applied counts start as the stored ones");
  fuzz::require(static_cast<int>(rc::Dist_Restraints.size()) >= rc::Num_Dist_Restraints &&
                    static_cast<int>(rc::Angle_Restraints.size()) >= rc::Num_Angle_Restraints,
                "the lists hold their counts");
  // The handler is still the throwing one, so a stop while the vector is applied arrives here and
  // is reported as a failure.
  try {
    pdf_engine::Vector_To_Pdf_Model("v");
  } catch (const pdf_fuzz::Stopped&) {
    fuzz::require(false, "the model takes the vector without a stop");
  }
  // Tests the lengths after the vector was written back, so a value spoiled on the way through the
  // vector shows up as a non-finite or non-positive length.
  for (float l : run.cells[0].Lengths) fuzz::require(std::isfinite(l) && l > 0, "the cell stays a cell");
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  return 0;
}
