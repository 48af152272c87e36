// Empty bodies of the stages their own folders fill; each reports itself to
// the stage trace.
#include "refinement/setup/stage_entries.h"

#include <string>

#include "refinement/control_file/refinement_codes.h"
#include "refinement/reflection_lists/dmin_reflections.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflection_lists/laue_intensities.h"
#include "refinement/reflection_lists/read_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/reflections.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/integrated_intensity_tables.h"

namespace qv::setup {

namespace {
// The three overloads build the texts a trace hook compares, with no blanks:
// mark("Read_Reflections", 2, 1) reports "Read_Reflections(2,1)". Changing the punctuation changes
// every trace a test expects.
void mark(const char* name) { detail::Trace(name); }
void mark(const char* name, int a) { detail::Trace(std::string(name) + "(" + std::to_string(a) + ")"); }
void mark(const char* name, int a, int b) {
  detail::Trace(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}
}  // namespace

// The mark comes before the call, so the trace already holds this stage if the control-file
// routine stops the run.
void Assign_Refinement_Codes() {
  mark("Assign_Refinement_Codes");
  control_file::Assign_Refinement_Codes();
}
void Flag_Fixed_Structures() {
  mark("Flag_Fixed_Structures");
  control_file::Flag_Fixed_Structures();
}
void List_Magnetic_Atom_Heading(int p) { mark("List_Magnetic_Atom_Heading", p); }
void List_Magnetic_Atom_Tables(int p) { mark("List_Magnetic_Atom_Tables", p); }
void List_Symmetry_Modes(int p) { mark("List_Symmetry_Modes", p); }

namespace {
// Held per thread: a simulator installed on one thread is not seen by a run on another, which then
// reaches the stop box.
thread_local std::function<void(int, std::array<float, 16>&)> flipping_ratio_simulator;
}  // namespace
void Set_Flipping_Ratio_Simulator(std::function<void(int, std::array<float, 16>&)> simulator) {
  flipping_ratio_simulator = std::move(simulator);
}
void Simulate_Flipping_Ratios(int n, std::array<float, 16>& factors) {
  mark("Simulate_Flipping_Ratios", n);
  // An installed simulator takes over completely, and filling factors is left to it. An empty
  // function falls through to the stop.
  if (flipping_ratio_simulator) return flipping_ratio_simulator(n, factors);
  run_services::Stop_Warning_Box(
      " The simulation of flipping ratios and integrated intensities is not available yet: the run cannot go on", 1);
}

}  // namespace qv::setup

namespace qv::setup {
// The trace gets the pattern and the phase but not the capacity, so a change of table size leaves
// the recorded names as they were.
void Generate_Reflections(int n, int capacity, int p) {
  mark("Generate_Reflections", n, p);
  reflection_lists::Generate_Reflections(n, capacity, p);
}
void Read_Reflections(int n, int capacity, int p) {
  mark("Read_Reflections", n, p);
  reflection_lists::Read_Reflections(n, capacity, p);
}
void Generate_Reflections_Dmin(int capacity, int p, std::optional<std::array<std::array<float, 3>, 3>> m) {
  // Named before the matrix is looked up in the tables, so "+matrix" means that the caller passed
  // one. A run that takes its UB from the tables is traced under the plain name.
  mark(m ? "Generate_Reflections_Dmin+matrix" : "Generate_Reflections_Dmin", p);
  const auto& it = tables::Integrated_Intensity_Tables;
  // The caller's matrix wins; the tabulated UB of phase p is taken only when none was passed. With
  // neither, m stays empty and is handed on that way.
  if (!m && it.UB_Given[static_cast<std::size_t>(p)]) m = it.UB[static_cast<std::size_t>(p)];
  reflection_lists::Generate_Reflections_Dmin(capacity, p, m);
}
void Read_Laue_Intensities(int n, int p) {
  mark("Read_Laue_Intensities", n, p);
  reflection_lists::Read_Laue_Intensities(n, p);
}
void Read_Int_Data(int n, int p) {
  mark("Read_Int_Data", n, p);
  reflection_lists::Read_Int_Data(n, p);
}
}  // namespace qv::setup
