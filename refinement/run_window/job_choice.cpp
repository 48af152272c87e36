#include "refinement/run_window/job_choice.h"

#include <string>

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/results/final_output.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/sequential.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run_window {

namespace {
constexpr std::size_t Ext_Length = 6;

// The chooser's path into its name and directory; the name loses its
// extension (6 characters at most, point included) into `ext` when it has one.
bool take_choice(const std::string& path, runtime::Text_Ref name, runtime::Text_Ref ext) {
  runtime::Fixed_Text<512> n, dir;
  if (!run::Split_File_Path(path, n, dir)) return false;
  std::string nm(n.trimmed());
  const std::size_t dot = nm.rfind('.');
  if (dot != std::string::npos && nm.size() - dot <= Ext_Length) {
    ext.assign(nm.substr(dot));
    nm.erase(dot);
  }
  name.assign(nm);
  run::Job_Directory = dir;
  return true;
}
// A run that kept the control file as it was (its final chi-square at least
// 1.2 times the initial one) says so in a box once it has ended, with both
// chi-squares: the lines in the text window are easily missed, and without
// windows they are not shown at all.
void show_kept_control_file() {
  const auto& lines = results::Control_File_Kept_Lines;
  if (lines.empty()) return;
  std::string text;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t b = lines[i].find_first_not_of(' ');
    if (b == std::string::npos) continue;
    if (!text.empty()) text += '\n';
    text += runtime::Trim_Right(lines[i].substr(b));
  }
  run_services::Error_Message_Box(text, "Control file not rewritten");
}

}  // namespace

bool Find_Data_File() {
  auto& names = tables::Run_File_Names;
  if (run::Search_Data_File()) return true;
  std::string path;
  const bool chosen = guikit::choose_file(
      guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory,
      "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", "Select data file",
      names.Data_File_Name[1].trimmed(), path);
  if (chosen && take_choice(path, names.Data_File_Name[1], names.Data_File_Ext[1])) return true;
  names.Data_File_Name[1].blank();
  names.Data_File_Ext[1].blank();
  return false;
}

void Select_Job_Files(bool& cancelled) {
  auto& names = tables::Run_File_Names;
  // The job as it was: a choice that does not end with a job gives it back.
  const std::string old_code(names.File_Code().view()), old_data(names.Data_File_Name[1].view()),
      old_ext(names.Data_File_Ext[1].view()), old_dir(run::Job_Directory.view()), old_cwd(os::current_directory());
  const auto keep_old_job = [&] {
    if (!old_cwd.empty()) os::change_directory(old_cwd);
    names.File_Code() = old_code;
    names.Data_File_Name[1] = old_data;
    names.Data_File_Ext[1] = old_ext;
    run::Job_Directory = old_dir;
    cancelled = true;
  };
  cancelled = false;
  std::string path;
  const std::string start(run::Job_Directory.trimmed());
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory, "PCR files|*.pcr;*.new|",
                           "Select input PCR file", start, path)) {
    keep_old_job();
    return;
  }
  runtime::Fixed_Text<512> name, dir;
  if (!run::Split_File_Path(path, name, dir)) {
    run_services::Error_Message_Box("! The chosen file name is longer than 512 characters !");
    keep_old_job();
    return;
  }
  names.Data_File_Name[1].blank();
  names.File_Code() = name;
  run::Job_Directory = dir;
  if (!run::Take_New_Control_File()) {
    keep_old_job();
    return;
  }
  bool job_read = false;
  const int job = run::Scan_Chosen_Control_File(&job_read);
  // A file that is no control file (its box said so) asks nothing more: the
  // job loaded before stays.
  if (!job_read) {
    keep_old_job();
    return;
  }
  if (job == 2 || job == 3 || job == -3 || tables::Multi_Pattern_Sequential) {
    names.Data_File_Name[1] = names.File_Code();
    names.Data_File_Ext[1].blank();
    return;
  }
  if (!Find_Data_File()) keep_old_job();
}

void Start_Refinement_Run() {
  if (Plot_Pane != 0) {
    guikit::select_window(guikit::Main_Window, Plot_Pane);
    guikit::clear_target();
  }
  if (tables::Sequential_Mode != 0) {
    if (tables::Command_Text.view().find("multi_pattern") != std::string_view::npos) {
      tables::Multi_Pattern_Sequential = true;
    }
    run::Run_Sequential(tables::Command_Text.view());
  } else {
    run::Write_Window_Banner();
    tables::Job_Controls.Sequential_Count = 0;
    results::Control_File_Kept_Lines.clear();
    run::Run_Refinement(1);
    show_kept_control_file();
  }
  Plot_Rescale_Request = true;
}

}  // namespace qv::run_window
