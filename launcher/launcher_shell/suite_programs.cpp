#include "launcher/launcher_shell/suite_programs.h"

#include <string>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/program_starts.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/os/peer_programs.h"
#include "platform/runtime/units.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

const std::vector<Suite_Program_Row>& Suite_Programs() {
  static const std::vector<Suite_Program_Row> rows = {
      {40103, "ViGOL", nullptr, false, false, {".pcr"}, false},
      {40105, "VLumeria", nullptr, false, false, {".inp", ".bin"}, false},
      {40101, "gvark_nel", nullptr, false, false, {".cfl"}, true},
      {40110, "gtoluvern", nullptr, false, false, {".smb"}, true},
      // VenoKal is a console program of the suite; it takes the code of its
      // control file (CODE.red), to which it adds ".red" itself.
      {40006, "VenoKal", nullptr, true, true, {".red"}, true, true},
      {40102, "dicvol06", "wdicvol06", true, false, {".dic"}, true},
      {40109, "treor90", "wtreor90", true, false, {".inp"}, true},
      {40118, "q_velmor", nullptr, true, true, {".sat"}, true},
      {40067, "halvostra", nullptr, true, true, {".cfl"}, true},
      {40069, "LumiKarCon", nullptr, true, true, {".cfl"}, true},
      {40120, "Trevalon", nullptr, true, true, {".cfl"}, true},
      {40132, "Brisanto", nullptr, true, true, {".buf", ".cif"}, true},
      {40123, "Tarmelo", nullptr, true, true, {".mcif"}, true},
      {40124, "Zandilo", nullptr, true, true, {".cfl"}, true},
      {40053, "Faults", nullptr, true, true, {".flts"}, true},
      {40133, "Kelmora", nullptr, true, true, {".cfl"}, true},
      {40007, "tarvo_lemis", nullptr, false, false, {}, false},
      // The crystallographic calculator of this suite is the console
      // program LumiKarCon (there is no windowed "lumikar"): started in its
      // terminal, with no file.
      {40113, "LumiKarCon", nullptr, true, true, {}, false},
      {40125, "Tor_Pelu", nullptr, true, true, {}, true},
  };
  return rows;
}

const Suite_Program_Row* find_suite_program(int command) {
  for (const auto& r : Suite_Programs())
    if (r.command == command) return &r;
  return nullptr;
}

namespace {

bool windows() { return Launcher_Settings.OS_Tag.trimmed() == "WIND"; }

// Rule A: the first existing file of the job (or the job's code, for a
// program that takes the code), or no argument.
void start_with_job_file(const char* name, bool console, const std::vector<const char*>& files, bool refresh,
                         bool code_only = false) {
  Arguments args;
  if (!Current_Code.is_blank()) {
    for (const char* e : files) {
      if (Job_File_Exists(e)) {
        args.push_back(code_only ? Code() : Job_File(e));
        break;
      }
    }
  }
  Run_Suite_Program(name, 0, args, console);
  if (refresh) Update_File_Menu();
}

}  // namespace

bool Run_Suite_Command(int command) {
  if (const Suite_Program_Row* r = find_suite_program(command)) {
    const bool w = windows();
    start_with_job_file(w && r->windows_name ? r->windows_name : r->name, w ? r->windows_console : r->console,
                        r->files, r->refresh, r->code_only);
    return true;
  }
  const bool job = !Current_Code.is_blank();
  switch (command) {
    case 40119: {
      // Installed: where the suite's programs are looked for.
      const bool installed =
          windows() ? runtime::File_Exists(std::string(Launcher_Settings.Quorvane_Dir.trimmed()) + "nvigol.exe")
                    : !os::find_peer_program("nvigol").empty();
      if (!installed) {
        messages::Show_Information("Sorry, this version of ViGOL is not implemented yet!");
        return true;
      }
      start_with_job_file("nvigol", false, {".pcr"}, false);
      return true;
    }
    case 40107:
      if (job) Run_Viewer3D(true);
      else Run_Suite_Program("zq_studio", 0);
      return true;
    case 40111:
      if (job) Run_Plotter_On_Job(true);
      else Run_Suite_Program("Serapont-2006", 0);
      return true;
    case 40108:
      // The older plotter is no program of this suite off Windows: its menu
      // item starts the plotter the suite has.
      if (!windows()) {
        if (job) Run_Plotter_On_Job(true);
        else Run_Suite_Program("Serapont-2006", 0);
        return true;
      }
      if (job) Run_Old_Plotter(true);
      else Run_Suite_Program("serapont", 0);
      return true;
    default: return false;
  }
}

}  // namespace qv::launcher_shell
