#include "refinement/run/tests/fake_stages.h"

#include <string>

#include "platform/runtime/units.h"
#include "refinement/run/stages.h"

namespace run_test {

Fake_Stages& fakes() {
  static Fake_Stages f;
  return f;
}

void Reset_Fakes() { fakes() = Fake_Stages{}; }

}  // namespace run_test

using run_test::fakes;

namespace qv::control_file {
void Read_Control_File(std::optional<int> plot_request) {
  fakes().calls.push_back("Read_Control_File(" + (plot_request ? std::to_string(*plot_request) : std::string()) +
                          ")");
  runtime::Close_Unit(1);  // the reader closes the control file at its end
  if (fakes().read) fakes().read();
}
}  // namespace qv::control_file

namespace qv::setup {
void Setup_Run() {
  fakes().calls.push_back("Setup_Run");
  if (fakes().setup) fakes().setup();
}
}  // namespace qv::setup

namespace qv::cycle {
void Run_LSQ_Cycles(int& error_flag, int refined_parameters) {
  fakes().calls.push_back("Run_LSQ_Cycles(" + std::to_string(error_flag) + "," + std::to_string(refined_parameters) +
                          ")");
  if (fakes().cycles) fakes().cycles(error_flag);
}
}  // namespace qv::cycle

namespace qv::final_output {
void Write_Final_Output(int option) {
  fakes().calls.push_back("Write_Final_Output(" + std::to_string(option) + ")");
  if (fakes().final_output) fakes().final_output();
}
}  // namespace qv::final_output

namespace qv::searches {
void Anneal_Start_Config(int start, int nre) {
  fakes().calls.push_back("Anneal_Start_Config(" + std::to_string(start) + "," + std::to_string(nre) + ")");
}
void Search_Start_Config_MC(int start) {
  fakes().calls.push_back("Search_Start_Config_MC(" + std::to_string(start) + ")");
}
}  // namespace qv::searches
