/*
 * Stands in for the real stages in tests of the run driver. Each fake appends its name and
 * arguments to one shared call list, and those with a hook then run it if the test has set one. A
 * static initialiser at the end installs them all before the tests start.
 */
#include "refinement/run/tests/fake_stages.h"

#include <optional>
#include <string>

#include "platform/runtime/units.h"
#include "refinement/run/run_stages.h"

namespace run_test {

Fake_Stages& fakes() {
  static Fake_Stages f;
  return f;
}

// Empties the call list and the hooks, but leaves the fakes installed in the stage table.
void Reset_Fakes() { fakes() = Fake_Stages{}; }

namespace {

// A missing request is recorded as "Read_Control_File()", a request of 1 as
// "Read_Control_File(1)".
void read_control_file(std::optional<int> plot_request) {
  fakes().calls.push_back("Read_Control_File(" + (plot_request ? std::to_string(*plot_request) : std::string()) +
                          ")");
  qv::runtime::Close_Unit(1);  // the reader closes the control file at its end
  if (fakes().read) fakes().read();
}

void setup_run() {
  fakes().calls.push_back("Setup_Run");
  if (fakes().setup) fakes().setup();
}

// The flag is recorded as it came in, before the hook can change it through the reference.
void run_lsq_cycles(int& error_flag, int refined_parameters) {
  fakes().calls.push_back("Run_LSQ_Cycles(" + std::to_string(error_flag) + "," + std::to_string(refined_parameters) +
                          ")");
  if (fakes().cycles) fakes().cycles(error_flag);
}

void write_final_output(int option) {
  fakes().calls.push_back("Write_Final_Output(" + std::to_string(option) + ")");
  if (fakes().final_output) fakes().final_output();
}

void anneal_start_config(int start, int nre) {
  fakes().calls.push_back("Anneal_Start_Config(" + std::to_string(start) + "," + std::to_string(nre) + ")");
}

void search_start_config_mc(int start) {
  fakes().calls.push_back("Search_Start_Config_MC(" + std::to_string(start) + ")");
}

}  // namespace

void Install_Fakes() {
  auto& s = qv::run::Stages;
  s.Read_Control_File = read_control_file;
  s.Setup_Run = setup_run;
  s.Run_LSQ_Cycles = run_lsq_cycles;
  s.Anneal_Start_Config = anneal_start_config;
  s.Search_Start_Config_MC = search_start_config_mc;
  s.Write_Final_Output = write_final_output;
}

namespace {
// Linked into a test program, the fakes take the places of the stages.
[[maybe_unused]] const bool installed = (Install_Fakes(), true);
}  // namespace

}  // namespace run_test
