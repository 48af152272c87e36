// What the tests of whole runs through the real engine share: the engine's
// stages, a Unix platform, no stop-request check, the run's messages and
// boxes kept as texts, an exit that throws instead of ending the test
// program, and the job directory.
// Uses: the engine's stages, the run's sinks and files, the run time's stop.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/stop.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/tables/run_state.h"

namespace run_test {

// The status a run stopped the program with.
struct Exit_Called {
  int status;
};

// Sets all of the above for runs made in `dir`; every message line goes to
// `window`, every box text to `boxes`, each followed by a line end.
inline void Start_Whole_Runs(const std::filesystem::path& dir, std::string& window, std::string& boxes) {
  qv::run::Install_Engine_Stages();
  qv::tables::Platform_Tag = "UNIX";
  qv::tables::OS_Tag = "LIN";
  qv::tables::Directory_Separator = "/";
  qv::run_services::Stop_Request_Check_On = false;
  qv::run_services::Set_Message_Sink({[&window](std::string_view text) { window += std::string(text) + "\n"; },
                                      [&boxes](qv::run_services::Box_Kind, std::string_view, std::string_view text) {
                                        boxes += std::string(text) + "\n";
                                      }});
  qv::runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  qv::run::Job_Directory = dir.string() + "/";
}

}  // namespace run_test
