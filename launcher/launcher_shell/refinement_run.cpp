/*
 * Runs the refinement program on the current job and then the follow-up programs ticked in the
 * settings. For a job with a control file it first decides whether to ask for a data file, from
 * the files beside the job and a short scan of the control file. The first letter of the program's
 * name settles the form of the arguments. That run is waited for, so the follow-up programs start
 * after it has ended.
 */
#include "launcher/launcher_shell/refinement_run.h"

#include <fstream>
#include <sstream>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/program_starts.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/process.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

bool Control_File_Names_Its_Data(std::string_view text) {
  std::size_t pos = 0;
  auto next_line = [&](std::string& line) {
    if (pos >= text.size()) return false;
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line.assign(text.substr(pos, end - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return true;
  };
  std::string line;
  for (int i = 0; i < 5; ++i) {
    if (!next_line(line)) return false;
    const std::string head = line.substr(0, 20);
    if (head.find("NPATT") != std::string::npos) return true;
    if (head.find("!Job") != std::string::npos) {
      std::string jl;
      // This read moves pos as well, so the line after "!Job" is neither searched for the two
      // words nor counted among the five.
      if (!next_line(jl)) return false;
      int j = 0;
      // J = 2 or -2 answers yes; 0, 1 and -1 let the scan go on.
      if (runtime::List_Read_Text(jl, {j}) == runtime::Io_Ok && (j > 1 || j < -1)) return true;
    }
  }
  return false;
}

bool Is_Windowed_Refinement(std::string_view program) {
  return !program.empty() && (program[0] == 'w' || program[0] == 'W');
}

namespace {

std::string read_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void Run_Refinement_Program() {
  const std::string program(Launcher_Settings.Refinement_Program.trimmed());
  const bool windowed = Is_Windowed_Refinement(program);
  if (Current_Code.is_blank()) {
    Run_Suite_Program(program, 0, {}, !windowed);
  } else if (!Job_File_Exists(".pcr")) {
    // Clearing the code also switches off the follow-up programs below, which test it again.
    Current_Code.blank();
    Run_Suite_Program(program, 0);
  } else {
    const std::string code = Code();
    bool own_data = false;
    for (const char* e : Data_Extensions) own_data = own_data || Job_File_Exists(e);
    if (!own_data) own_data = Control_File_Names_Its_Data(read_text(Job_File(".pcr")));
    std::string data;
    if (!own_data) {
      std::string path;
      // A cancelled chooser ends the whole command: nothing is run and the File menu is not
      // updated.
      if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0,
                               "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                               "Select data file", "", path))
        return;
      const auto k = path.rfind(Launcher_Settings.Dir_Separator);
      // The program gets the bare file name: /data/abc.xy becomes abc.xy.
      data = k == std::string::npos ? path : path.substr(k + 1);
      Selected_Data_File = data;
    }
    Arguments args{code};
    if (windowed) {
      if (!data.empty()) args.push_back(data);
    } else {
      // The console build gets three words in every case, so the code stands in when no data file
      // was chosen; the windowed build then gets the code alone.
      args.push_back(data.empty() ? code : data);
      args.emplace_back("lprompt");
    }
    Run_Suite_Program(program, os::Run_Wait, args, !windowed);
  }
  if (!Current_Code.is_blank()) {
    const auto& s = Launcher_Settings;
    // Fourier goes first because its runs are waited for; the viewers after it are started without
    // waiting.
    if (s.r_fourier) Run_Fourier_On_Job();
    if (s.r_s2006) Run_Plotter_On_Job(false);
    if (s.r_srp) Run_Old_Plotter_On_Job();
    if (s.r_kvs) Run_Viewer3D_On_Job();
    if (s.r_vesta) Run_VESTA_On_Job(false);
  }
  Update_File_Menu();
}

}  // namespace qv::launcher_shell
