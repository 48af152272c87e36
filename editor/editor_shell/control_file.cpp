#include "editor/editor_shell/control_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/allocation.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_fingerprint.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_model/run_files.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_settings/file_replace.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/main_window.h"
#include "editor/editor_writer/write_control_file.h"
#include "library/messages/message_windows.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::editor_shell {

namespace es = editor_settings;
namespace em = editor_model;

namespace {

constexpr std::string_view Pcr_Filter = "Quorvane Input File|*.pcr|";
constexpr std::string_view Pcr_Title = "Quorvane Files (PCR)";
constexpr std::size_t Reader_Message_Length = 800;

int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }

// In memory Nba carries the sign the file gave it.
void give_nba_signs() {
  for (int p = 1; p <= patterns(); ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
}

std::string last_directory_prefix() {
  const auto& s = es::Editor_Settings;
  return s.Last_Directory.empty() ? std::string() : s.Last_Directory + s.Separator;
}

// The directory of a chosen file becomes the last directory when it fits
// its field (a cut one would name another directory).
void remember_directory(std::string_view chosen) {
  const std::string d = es::Directory_Part(chosen);
  if (d.size() <= es::Settings_Line_Length) es::Editor_Settings.Last_Directory = d;
}

void empty_job() {
  auto& st = es::Editor_Shell_State;
  st.Saved_Since_Load = false;
  st.Job_Changed = false;
  st.Job_Path.clear();
  st.Own_File.clear();
  em::Job_Controls.File_Code = "";
  em::Editor_Reset_Whole_Job();
  em::Pattern_Tables.Data_File_Code(1) = "";
  em::Run_Dimensions.NPATT = 0;
  em::Job_Controls.Nph = 0;
  em::Job_Controls.Pcr = 1;
  Code_Numbering_Flag = true;
  editor_code_cells::Note_Codewords_Changed();
}

// A control file that is there and may not be written (for any user: the
// owner's permission decides even for one who could write it all the same).
bool read_only(const std::string& file) { return es::File_Is_Read_Only(file); }

std::string read_only_text(const std::string& file) {
  return "The control file " + file + " is read-only: Save needs another name (use Save As)";
}

// The model as it now is: what is left unsaved is measured from here.
void mark_model_saved() {
  auto& st = es::Editor_Shell_State;
  st.Job_Changed = false;
  st.Saved_Model = em::Model_Fingerprint();
}

// The job written as `job` (a control file's path without ".pcr"): the
// write preparation on job.pcr, the stamp after it; the job then takes that
// name and the file becomes its own. A read-only file is neither replaced
// nor written over; a write that fails leaves the job's name as it was.
bool write_job(const std::string& job, std::string& why) {
  auto& st = es::Editor_Shell_State;
  const std::string file = job + ".pcr";
  if (read_only(file)) {
    why = read_only_text(file);
    return false;
  }
  if (!Write_Prepared_Control_File(file, why)) return false;
  st.Job_Path = job;
  st.Own_File = os::absolute_name(file);
  st.Control_File_Stamp = es::Stamp_Of_File(file);
  mark_model_saved();
  // What the numbering changed beyond the numbers is said, not left unseen.
  const auto& notes = editor_codes::Editor_Code_State.Notes;
  if (!notes.empty()) {
    std::string text = "The job is saved as " + file + ":";
    for (const std::string& n : notes) text += "\r" + n;
    messages::Show_Information(text);
  }
  return true;
}

// The reader's phase symmetry is the editor's codes' own, unless the
// program installed another.
void give_the_reader_its_symmetry() {
  if (editor_reader::Installed_Reader_Services().Set_Phase_Symmetry) return;
  editor_reader::Reader_Services services = editor_reader::Installed_Reader_Services();
  services.Set_Phase_Symmetry = editor_codes::Reader_Phase_Symmetry;
  editor_reader::Install_Reader_Services(std::move(services));
}

// The model's reading of the job's control file.
void read_job() {
  auto& st = es::Editor_Shell_State;
  em::Job_Controls.File_Code = st.Job_Path;
  em::Editor_Reset_Whole_Job();
  em::Pattern_Tables.Data_File_Code(1) = "";
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = 0;
  em::Editor_Open_Run_File(1, 1, 1);
  if (em::Editor_Error_State.Flag) return;
  give_the_reader_its_symmetry();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
}

// After the reading: signs, code numbering, atom codewords.
// False when the numbering refuses the codes (the refinement program
// refuses such a file too); the model's codes are then as they were read.
bool number_codes() {
  give_nba_signs();
  std::string why;
  const bool ok = editor_codes::Assign_Codes_Stage(why);
  editor_codes::Make_Codewords_Stage(why);
  Code_Numbering_Flag = true;
  editor_code_cells::Note_Codewords_Changed();
  return ok;
}

// The reader's lines as one text after the file's name; when they name no
// line, the line: of the codeword a numbering refused (the first line that
// holds its value), or else the last line read.
std::string refusal_text(const std::string& file) {
  std::string text = "The control file " + file + " could not be read:";
  std::string lines;
  for (int i = 1; i <= std::min(text::FindFMT_Message_Lines.count, text::FindFMT_Report_Lines); ++i)
    lines += "\r" + std::string(text::FindFMT_Message_Lines.line(i).trimmed());
  text += lines;
  static const std::regex names_a_line(R"([Ll]ine[ :=]*[0-9])");
  if (!std::regex_search(lines, names_a_line)) {
    int line = text::FindFMT_Line_Number;
    const std::string key = "Error in a code:";
    if (const std::size_t at = lines.find(key); at != std::string::npos) {
      const double code = std::atof(lines.c_str() + at + key.size());
      std::ifstream in(file);
      int n = 0;
      for (std::string l; std::getline(in, l);) {
        ++n;
        std::istringstream words(l);
        bool found = false;
        for (std::string w; words >> w && !found;) {
          char* end = nullptr;
          const double v = std::strtod(w.c_str(), &end);
          found = end != w.c_str() && *end == '\0' && std::fabs(v - code) < 0.005;
        }
        if (found) {
          line = n;
          break;
        }
      }
    }
    text += "\r => Line: " + std::to_string(line);
  }
  if (text.size() > Reader_Message_Length) text.resize(Reader_Message_Length);
  return text;
}

// A refused or failed reading: no job is left to edit or save (the partly
// read model stays behind closed buttons and a greyed Save, with no file to
// save to, and the status line names no job).
void refuse_job() {
  auto& st = es::Editor_Shell_State;
  st.Job_Path.clear();
  st.Own_File.clear();
  st.Saved_Since_Load = false;
  st.Job_Changed = false;
  st.Control_File_Stamp = es::File_Stamp{};
  Set_Main_Buttons_State(false);
  Set_File_Menu_State(false);
  guikit::clear_error();
  Show_Status_Line();
}

// Whether Save may write the control file of `job` without asking: there is
// no such file yet (a folder of that name is none: the write then fails and
// says so), or it is the job's own.
bool writes_in_place(const std::string& job) {
  const std::string file = job + ".pcr";
  const os::File_Info f = os::file_info(file);
  return !f.exists || (f.attributes & os::Attribute_Directory) != 0 ||
         os::absolute_name(file) == es::Editor_Shell_State.Own_File;
}

enum class Choice { Taken, Cancelled, Refused };

// The save chooser, `offered` shown: `job` the chosen name cut before its
// last "." (its .pcr is the file written, and the file a question before a
// replacement names). Refused: a name too long for the model (said in a
// box).
Choice choose_job(const std::string& offered, std::string& chosen, std::string& job) {
  std::string file;
  const auto control_file = [](const std::string& name) { return es::Without_Extension(name) + ".pcr"; };
  if (!guikit::choose_save_file(guikit::Chooser_Change_Directory, Pcr_Filter, Pcr_Title, offered, control_file,
                                chosen, file))
    return Choice::Cancelled;
  job = file.substr(0, file.size() - 4);
  return Job_Name_Fits(job) ? Choice::Taken : Choice::Refused;
}

enum class Saved { Yes, Cancelled, Failed };

// Save: in place into the job's own control file or a new one; a job
// without a name, or whose name's file is another's, is asked a name for
// (the file offered). Nothing written leaves the job's name, and the folder
// the chooser entered is left again.
Saved save_job() {
  auto& st = es::Editor_Shell_State;
  std::string job = st.Job_Path;
  const std::string folder = os::current_directory();
  bool asked = false;
  if (job.empty() || !writes_in_place(job)) {
    std::string chosen;
    const Choice c = choose_job(job.empty() ? last_directory_prefix() : job + ".pcr", chosen, job);
    if (c == Choice::Cancelled) return Saved::Cancelled;
    if (c == Choice::Refused) {
      os::change_directory(folder);
      return Saved::Failed;
    }
    asked = true;
  }
  std::string why;
  if (!write_job(job, why)) {
    if (asked) os::change_directory(folder);
    messages::Show_Error(why);
    return Saved::Failed;
  }
  st.Saved_Since_Load = true;
  Show_Status_Line();
  return Saved::Yes;
}

// Whether the job in memory differs from the one loaded or saved.
bool job_has_changes() {
  const auto& st = es::Editor_Shell_State;
  return st.Job_Changed && em::Model_Fingerprint() != st.Saved_Model;
}

// Close and Run's save, left out for an unchanged job whose file is
// read-only.
Saved save_unless_read_only_and_unchanged() {
  const auto& st = es::Editor_Shell_State;
  if (!st.Job_Path.empty() && !job_has_changes() && read_only(st.Job_Path + ".pcr")) return Saved::Yes;
  return save_job();
}

}  // namespace

bool Job_Name_Fits(std::string_view job) {
  if (job.size() + 4 <= es::Job_Path_Length) return true;
  messages::Show_Error("The file name is longer than " + std::to_string(es::Job_Path_Length - 4) +
                       " characters and cannot be used: " + std::string(job));
  return false;
}

bool Write_Prepared_Control_File(std::string_view path, std::string& why) {
  em::Job_Controls.Pcr = 1;
  for (int p = 1; p <= patterns(); ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = std::abs(em::Pattern_Tables.Nba(p));
  bool halved[em::Max_Phases + 1] = {};
  for (int k = 1; k <= phases(); ++k)
    if (em::Phase_Tables.Nvk_Negative(k).trimmed() == "Y") {
      em::Phase_Tables.Nvk(k) /= 2;
      halved[k] = true;
    }
  bool ok = editor_codes::Phase_Symmetry_Stage(false, why);
  if (!ok) {
    // Nothing regenerated the -k vectors: the counts go back as they were.
    for (int k = 1; k <= phases(); ++k)
      if (halved[k]) em::Phase_Tables.Nvk(k) *= 2;
  }
  if (ok) editor_writer::Editor_Clear_Unwritten_Codewords();
  ok = ok && editor_codes::Save_Codes_Stage(why) && editor_writer::Editor_Write_Control_File(path, why);
  give_nba_signs();
  editor_code_cells::Note_Codewords_Changed();
  return ok;
}

bool Confirm_Discard_Job() {
  if (!job_has_changes()) return true;
  guikit::message_box(guikit::Box_Buttons::Yes_No_Cancel, guikit::Box_Icon::Question, 1,
                      "The job in memory has changes that are not saved.\r\nSave them first?", "");
  const int a = guikit::message_box_answer();
  if (a == guikit::Answer_Yes) return Save_Control_File();
  return a == guikit::Answer_No;
}

void Load_Control_File() {
  auto& st = es::Editor_Shell_State;
  st.Saved_Since_Load = false;
  st.Is_New_Job = false;
  st.Job_Changed = false;
  st.Control_File_Stamp = es::File_Stamp{};
  st.Own_File.clear();
  if (st.Job_Path.empty()) return;
  if (!Job_Name_Fits(st.Job_Path)) {
    st.Job_Path.clear();
    return;
  }
  const std::string file = st.Job_Path + ".pcr";
  if (!os::file_info(file).exists) {
    messages::Show_Error("The required input file wasn't found: " + file);
    refuse_job();
    return;
  }
  st.Control_File_Stamp = es::Stamp_Of_File(file);
  read_job();
  std::string refusal;
  if (em::Editor_Error_State.Flag) {
    refusal = em::Editor_Error_State.Message.trimmed();
  } else if (text::FindFMT_Error_Code != 0 || !number_codes()) {
    // The file first, then the reader's (or the numbering's) lines, which
    // name the line and the field.
    refusal = refusal_text(file);
  }
  if (!refusal.empty()) {
    // What was read of a refused file is no job: nothing may be saved over
    // the file from it.
    refuse_job();
    messages::Show_Error(refusal);
    return;
  }
  st.Own_File = os::absolute_name(file);
  mark_model_saved();
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Update_Side_File_Menu();
  Show_Status_Line();
  Show_Job_Picture();
  if (read_only(file)) messages::Show_Information(read_only_text(file));
}

void Reload_Control_File() {
  auto& st = es::Editor_Shell_State;
  st.Saved_Since_Load = false;
  if (st.Job_Path.empty()) return;
  read_job();
  number_codes();
  mark_model_saved();
  Set_File_Menu_State(true);
  Update_Side_File_Menu();
  Show_Status_Line();
}

void New_Control_File() {
  if (!Confirm_Discard_Job()) return;
  if (!em::Model_Arrays_Allocated) {
    em::Editor_Read_Dimension_File();
    if (!em::Editor_Allocate_Refinement_Arrays() || em::Editor_Error_State.Flag) {
      messages::Show_Error(em::Editor_Error_State.Message.trimmed());
      return;
    }
  }
  empty_job();
  auto& st = es::Editor_Shell_State;
  st.Is_New_Job = true;
  em::Job_Controls.Job_Title = "COMM ";
  em::Job_Controls.Single_Pattern_Layout = true;
  mark_model_saved();
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Show_Status_Line();
  Reset_Job_Picture();
}

void Open_Control_File() {
  if (!Confirm_Discard_Job()) return;
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory, Pcr_Filter, Pcr_Title,
                           last_directory_prefix() + "*.pcr", chosen))
    return;
  const std::string job = es::Without_Extension(chosen);
  if (!Job_Name_Fits(job)) return;
  remember_directory(chosen);
  es::Editor_Shell_State.Job_Path = job;
  Load_Control_File();
}

bool Save_Control_File() { return save_job() == Saved::Yes; }

void Save_Control_File_As() {
  auto& st = es::Editor_Shell_State;
  const std::string folder = os::current_directory();
  std::string chosen, job, why;
  switch (choose_job(last_directory_prefix(), chosen, job)) {
    case Choice::Taken:
      if (write_job(job, why)) {
        remember_directory(chosen);
      } else {
        os::change_directory(folder);
        messages::Show_Error(why);
      }
      break;
    case Choice::Cancelled:
      // A named job is saved under its name, as Save writes it in place.
      if (!st.Job_Path.empty() && writes_in_place(st.Job_Path) && !write_job(st.Job_Path, why))
        messages::Show_Error(why);
      break;
    case Choice::Refused: os::change_directory(folder); break;
  }
  Show_Status_Line();
}

bool Save_Unless_Read_Only_And_Unchanged() { return save_unless_read_only_and_unchanged() == Saved::Yes; }

void Close_Control_File() {
  auto& st = es::Editor_Shell_State;
  // A cancelled name drops a job without one; a save that failed, or a
  // cancelled name for a named job, keeps it open.
  if (!st.Saved_Since_Load) {
    const Saved saved = save_unless_read_only_and_unchanged();
    if (saved == Saved::Failed || (saved == Saved::Cancelled && !st.Job_Path.empty())) return;
  }
  empty_job();
  Set_Main_Buttons_State(false);
  Set_File_Menu_State(false);
  Show_Status_Line();
  Reset_Job_Picture();
}

void Check_Control_File_Changed() {
  auto& st = es::Editor_Shell_State;
  if (st.Job_Path.empty()) return;
  const es::File_Stamp now = es::Stamp_Of_File(st.Job_Path + ".pcr");
  const es::File_Stamp& old = st.Control_File_Stamp;
  if (now.Size < 1 || old.Size < 1) return;
  const int a[] = {now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second, now.Nanosecond};
  const int b[] = {old.Year, old.Month, old.Day, old.Hour, old.Minute, old.Second, old.Nanosecond};
  bool changed = false;
  bool decided = false;
  for (int i = 0; i < 7 && !decided; ++i) {
    if (a[i] == b[i]) continue;
    decided = true;
    changed = a[i] > b[i];
  }
  if (!decided) changed = now.Size != old.Size;
  if (!changed) return;
  messages::Ask_Yes_No("The PCR File was modified by external program\r\nRe-load PCR File?");
  if (guikit::message_box_answer() == guikit::Answer_Yes) Load_Control_File();
  // The stamp seen before the question, whatever the answer.
  st.Control_File_Stamp = now;
}

}  // namespace qv::editor_shell
