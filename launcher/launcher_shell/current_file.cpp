/*
 * Fills, splits and shows the shared state that names the current job. Take_Command_Line_File sets
 * the directory and name from the arguments, moves the process there and cuts the name with
 * Split_File_Name. Show_Current_File writes to the status bar only when called, so it must follow
 * any change. Job_File gives names without a directory, so they hold only while the process stays
 * in the job's directory.
 */
#include "launcher/launcher_shell/current_file.h"

#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/statusbar.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

void Reset_Current_File() {
  Working_Dir.blank();
  Current_File_Name.blank();
  Current_Code.blank();
  Current_Type.blank();
  Selected_Data_File.blank();
  Quit_Requested = false;
  Editor_Window = -1;
}

std::string Code() { return std::string(Current_Code.trimmed()); }

std::string Job_File(std::string_view extension) { return Code() + std::string(extension); }

bool Job_File_Exists(std::string_view extension) {
  // With no job the name would be the bare extension, and a file called just ".pcr" would count as
  // the job's.
  if (Current_Code.is_blank()) return false;
  return runtime::File_Exists(Job_File(extension));
}

Name_Parts Split_File_Name(std::string_view name, bool upper) {
  name = runtime::Trim_Right(name);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {std::string(name), ""};
  // "run.1.pcrxyz" gives the code "run.1" and the type "pcrxy". A name ending in a dot gives an
  // empty type.
  Name_Parts p{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1, 5))};
  if (upper)
    for (char& c : p.type)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return p;
}

std::string Shortened_Directory(std::string_view dir) {
  dir = runtime::Trim_Right(dir);
  if (dir.size() < 76) return std::string(dir);
  // 5 + 3 + 67 makes 75 characters, the longest text shown whole. The size test above keeps both
  // cuts within the text.
  return std::string(dir.substr(0, 5)) + "..." + std::string(dir.substr(dir.size() - 67));
}

void Show_Current_File() {
  guikit::status_bar_put_text(2, Shortened_Directory(Working_Dir.view()));
  guikit::status_bar_put_text(4, Current_Code.trimmed());
  guikit::status_bar_put_text(6, Current_Type.trimmed());
}

void Take_Command_Line_File() {
  Working_Dir.blank();
  Current_Code.blank();
  Selected_Data_File.blank();
  Current_Type.blank();
  Current_File_Name.blank();
  const char sep = Launcher_Settings.Dir_Separator;
  const int n = runtime::Command_Argument_Count();
  if (n == 1 || n == 2) {
    const std::string path = runtime::Command_Argument(1);
    if (n == 2) (void)runtime::Command_Argument(2);
    const auto k = path.rfind(sep);
    if (k != std::string::npos) {
      Working_Dir = path.substr(0, k + 1);
      Current_File_Name = path.substr(k + 1);
    } else {
      Current_File_Name = path;
    }
  }
  if (!Working_Dir.is_blank()) {
    std::string why;
    if (!os::change_directory(Working_Dir.trimmed(), &why)) {
      messages::Show_Error("The directory " + std::string(Working_Dir.trimmed()) + " of the file on the command line " +
                           "cannot be entered (" + why + "): no file is taken");
      // Blanking the directory sends control into the fallback below, which takes the process's
      // current one.
      Working_Dir.blank();
      Current_File_Name.blank();
    }
  }
  if (Working_Dir.is_blank()) {
    std::string cwd = os::current_directory();
    // The root directory already ends with the separator and must not get a second.
    if (cwd.empty() || cwd.back() != sep) cwd += sep;
    Working_Dir = cwd;
  }
  if (!Current_File_Name.is_blank()) {
    const Name_Parts p = Split_File_Name(Current_File_Name.view(), false);
    Current_Code = p.code;
    Current_Type = p.type;
  }
}

}  // namespace qv::launcher_shell
