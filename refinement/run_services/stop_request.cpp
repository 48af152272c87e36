/*
 * Polls a small text file for a request and acts on its first line. Each call opens, reads and
 * closes the file afresh and keeps no state, so an unchanged stop request shows its box again at
 * the next call. An empty string stands for every failure on the way, so a missing or unreadable
 * file leaves the run undisturbed.
 */
#include "refinement/run_services/stop_request.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/environment.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_state.h"

namespace qv::run_services {

namespace {
constexpr int Request_Unit = 66;

std::string request_file() {
  const std::string dir(runtime::Trim_Right(os::environment_text("QUORVANE")));
  if (dir.empty()) return "quorvane.tmp";
  // A program that has not set the separator runs on this system's.
  const std::string sep = tables::Directory_Separator.is_blank() ? "/" : tables::Directory_Separator.str();
  return dir + sep + "quorvane.tmp";
}

// The first line of the file, or "" when there is none to read.
std::string first_line(const std::string& name) {
  std::error_code ec;
  // With the error code passed in, a failed lookup gives false instead of throwing; a directory of
  // that name is turned away too.
  if (!std::filesystem::is_regular_file(name, ec)) return "";
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Request_Unit, name, o) != runtime::Io_Ok) return "";
  std::string line;
  if (runtime::Read_Record(Request_Unit, line) != runtime::Io_Ok) line.clear();
  runtime::Close_Unit(Request_Unit);
  return line;
}
}  // namespace

void Check_Stop_Request(int& cycle) {
  if (!Stop_Request_Check_On) return;
  const std::string line = first_line(request_file());
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::string_view request = runtime::Trim_Right(std::string_view(line).substr(first));
  if (request == "QUORVANE STOP REQUIRED") {
    Stop_Warning_Box("QUORVANE INTERRUPTED", 0);
  } else if (request == "QUORVANE FINISH REQUIRED") {
    // With NCY at 10, the caller's counter becomes 11, whatever cycle it was on.
    cycle = tables::Job_Controls.NCY + 1;
  }
}

}  // namespace qv::run_services
