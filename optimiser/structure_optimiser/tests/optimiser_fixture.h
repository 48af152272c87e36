// What the optimiser's tests share: the console and the listing on memory
// units, a job built from the text of its .cfl, the committed data files,
// and a scratch folder for the tests that write files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "optimiser/structure_optimiser/structure_optimiser.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser::testing {

inline std::string data_file(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

inline structure_files::File_Lines_Type lines_of(const std::string& text) {
  structure_files::File_Lines_Type f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) f.Lines.emplace_back(line);
  f.N_Lines = static_cast<int>(f.Lines.size());
  return f;
}

// The console (6) and the run's listing on memory while a test runs.
class Captured_Output {
 public:
  Captured_Output() {
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(Listing_Unit);
  }
  ~Captured_Output() {
    runtime::Close_Unit(Listing_Unit);
    runtime::Close_Unit(6);
  }
  std::string console() const { return runtime::Memory_Unit_Output(6); }
  std::string listing() const { return runtime::Memory_Unit_Output(Listing_Unit); }
};

// The structure, cost commands, refinement codes and restraints of a job
// text, as the driver leaves them once the job file is read.
inline void load_job(const std::string& cfl) {
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  run.input_lines = lines_of(cfl);
  structure_files::Read_Structure_File("job.cfl", run.cell, run.space_group, run.atoms, "CFL", std::nullopt, nullptr,
                                       &run.input_lines);
  ASSERT_FALSE(structure_files::Structure_Files_Error_State.flag)
      << structure_files::Structure_Files_Error_State.message.trimmed();
  refinement_codes::Refinable_Vector.Vector_Count = 0;
  refinement_codes::Alloc_Refinable_Vector(11 * run.atoms.N_Atoms);
  Readn_Set_CostFunctPars(run.input_lines);
  ASSERT_FALSE(Cost_Error_State.flag) << Cost_Error_State.message.trimmed();
  refinement_codes::Alloc_Restraint_Lists(run.input_lines);
  refinement_codes::Clear_Refinement_Codes(run.atoms);
  refinement_codes::Read_Atom_Code_Lines(run.input_lines, 1, run.input_lines.N_Lines, run.atoms, run.space_group);
}

// A scratch folder made in the current folder and entered for the test.
class Scratch_Dir {
 public:
  explicit Scratch_Dir(const std::string& name) : old_(std::filesystem::current_path()) {
    const auto dir = old_ / ("scratch_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch_Dir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The structure of the structure-search example.
inline const char* zso_structure =
    "Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\n"
    "Spgr   P 21 21 21\n"
    "Atom  Zn1  Zn    0.1200   0.3100   0.0700  0.78957  1.0\n"
    "Atom  S1   S     0.4100   0.1800   0.3300  0.78957  1.0\n"
    "Atom  O1   O     0.2700   0.6200   0.2100  0.78957  1.0\n";

}  // namespace qv::structure_optimiser::testing
