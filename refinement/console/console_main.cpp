#include "refinement/console/console_main.h"

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "refinement/console/console_arguments.h"
#include "refinement/console/console_series.h"
#include "refinement/console/console_sink.h"
#include "refinement/results/final_output.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::console {

namespace {

void to_stderr(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

int unusable(std::string_view why) {
  to_stderr(" zq2k: " + std::string(why));
  to_stderr(Usage_Text());
  return Status_Command_Line;
}

// Before anything is known: the tables a program start sets.
void start_up() {
  auto& names = tables::Run_File_Names;
  for (int i = 1; i <= tables::Max_Patterns; ++i) {
    names.Data_File_Name[static_cast<std::size_t>(i)].blank();
    names.Data_File_Ext[static_cast<std::size_t>(i)].blank();
  }
  tables::Command_Text.blank();
  tables::Sequential_Mode = 0;
  tables::Platform_Tag = "UNIX";
  tables::OS_Tag = "LIN";
  tables::Directory_Separator = "/";
  // No stop-request file is read between cycles, and no live plot is drawn.
  run_services::Stop_Request_Check_On = false;
  Install_Console_Sink();
}

// The code asked for on `input`; end of input or a blank answer gives nothing.
std::optional<std::string> ask_code(std::istream& input) {
  std::fputs(Code_Prompt, stdout);
  std::fflush(stdout);
  std::string line;
  if (!std::getline(input, line)) {
    std::fputc('\n', stdout);
    to_stderr(" zq2k: end of input at the prompt \"Give the code of the files (xx for xx.pcr)\"");
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (Job_Code_Path(line).empty()) {
    to_stderr(" zq2k: no code given at the prompt \"Give the code of the files (xx for xx.pcr)\"");
    return std::nullopt;
  }
  return line;
}

int run_job(const Console_Command& c) {
  // The log name is taken in the directory the program started in, before
  // the job's directory becomes current.
  std::string log_path;
  if (c.log) {
    if (const auto why = Refused_Log_Name(*c.log, c.job, c.data)) return unusable("refused: " + *why);
    log_path = Absolute_Log_Path(*c.log);
  }
  // A relative job name is taken in the directory the program started in.
  const std::string start = os::current_directory();
  std::string here = start;
  if (!here.empty() && here.back() != '/') here += '/';
  run::Job_Directory = here;
  std::optional<std::string_view> second;
  if (c.data) second = *c.data;
  const run::Job_Outcome outcome = run::Job_From_Arguments(c.job, second);
  if (outcome == run::Job_Outcome::Refused) return Status_Command_Line;
  // No data file found by the search: as after a cancelled chooser, the data
  // name stays blank and the control-file reader takes the code for it.
  if (outcome == run::Job_Outcome::Data_Needed) {
    tables::Run_File_Names.Data_File_Name[1].blank();
    tables::Run_File_Names.Data_File_Ext[1].blank();
  }
  // The job's lock comes before any file of the job is opened for writing,
  // the log among them: a run refused here leaves the log of the run that
  // holds the job as it is, and says why on standard error only. A lock file
  // that cannot be made is no refusal: the run says so in its messages.
  std::string why;
  bool own_lock = false;
  if (!run::Lock_Job(why, &own_lock)) {
    to_stderr(why);
    return Status_Job_Busy;
  }
  // The log keeps the name it was given (its messages name it so) while the
  // directory the program started in stays current.
  if (c.log && os::current_directory() == start) log_path = *c.log;
  if (!log_path.empty() && !Open_Log_File(log_path, why)) {
    if (own_lock) run::Unlock_Job();
    return unusable("refused: the log file " + *c.log + " cannot be created");
  }
  // A data file named on the command line that does not exist stops the job
  // before any file of it is written: another file is never refined in its
  // place.
  if (outcome == run::Job_Outcome::Data_Missing) {
    run_services::Error_Message_Box(run::Missing_Data_Message());
    Close_Log_File();
    if (own_lock) run::Unlock_Job();
    return Status_Stopped;
  }
  run::Write_Window_Banner();
  tables::Job_Controls.Sequential_Count = 0;
  run::Run_Refinement(1);
  Close_Log_File();
  if (own_lock) run::Unlock_Job();
  if (run::Job_Was_Busy) return Status_Job_Busy;
  if (run::Last_LSQ_Error != 0) return Status_Diverged;
  // The run reached its final output, but the control file could not be
  // rewritten with the refined values (the old file is kept, and the run said so).
  return results::Control_File_Save_Failed ? Status_Not_Saved : Status_Done;
}

}  // namespace

int Console_Main(std::istream& input) {
  start_up();
  std::vector<std::string> args;
  for (int i = 1; i <= runtime::Command_Argument_Count(); ++i) args.push_back(runtime::Command_Argument(i));
  Console_Command c = Parse_Command_Line(args);
  if (c.kind == Command_Kind::Prompt) {
    const std::optional<std::string> code = ask_code(input);
    if (!code) return Status_Command_Line;
    c = Parse_Command_Line({*code});
  }
  switch (c.kind) {
    case Command_Kind::Usage: return unusable(c.error);
    case Command_Kind::Series: return Run_Series(c.series, input);
    default: return run_job(c);
  }
}

}  // namespace qv::console
