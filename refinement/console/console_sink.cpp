#include "refinement/console/console_sink.h"

#include <cstdio>

#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"

namespace qv::console {

namespace {
bool log_open = false;

// One record to the message output.
void write_line(std::string_view line) {
  if (log_open) {
    runtime::Write_Record(Log_Unit, line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// The window text is whole lines each ending in CR LF: one record a line.
void append_text(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    write_line(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (!log_open) std::fflush(stdout);
}

void show_box(run_services::Box_Kind, std::string_view, std::string_view text) {
  append_text(text);
  if (log_open) runtime::Flush_Unit(Log_Unit);
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The reason of a stop goes with its box to standard error (it is in the
// message output already).
void stop_reason(std::string_view line) {
  if (log_open) runtime::Flush_Unit(Log_Unit);
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void install() {
  run_services::Set_Message_Sink({append_text, show_box, stop_reason});
  run_services::Set_Plot_Sink({});
}
}  // namespace

void Install_Console_Sink() {
  run_services::Message_Unit = 6;
  install();
}

bool Open_Log_File(std::string_view path, std::string& why) {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(Log_Unit, path, o) != runtime::Io_Ok) {
    why = "the log file " + std::string(path) + " cannot be created";
    return false;
  }
  log_open = true;
  run_services::Message_Unit = Log_Unit;
  install();
  return true;
}

void Close_Log_File() {
  if (!log_open) return;
  runtime::Close_Unit(Log_Unit);
  log_open = false;
  run_services::Message_Unit = 6;
}

}  // namespace qv::console
