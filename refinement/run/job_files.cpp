#include "refinement/run/job_files.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/os/file_lock.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run {

namespace {
constexpr int Scan_Unit = 73;
constexpr std::size_t Ext_Length = 6;

char separator() {
  return tables::Directory_Separator.is_blank() ? '/' : tables::Directory_Separator(1);
}

std::string code() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }

bool open_for_scan(const std::string& name) {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  return runtime::Open_Unit(Scan_Unit, name, o) == runtime::Io_Ok;
}

void refuse(std::string_view what) {
  run_services::Error_Message_Box("! " + std::string(what) + " !");
}

// The job type of the previous Load scan, kept when a scan reads none.
int previous_job_type = 0;

os::File_Lock job_lock;
}  // namespace

namespace {
// The lock of the job `job_code` (its control file is job_code + ".pcr");
// `refused` ends the message of a job that another program holds.
bool lock_job_of(const std::string& job_code, std::string_view refused, std::string& why, bool* taken) {
  why.clear();
  if (taken != nullptr) *taken = false;
  const std::string path = job_code + ".pcr.lock";
  // Held already for this job (a series' run); a lock of another job that a
  // stopped run kept is let go first.
  if (job_lock.fd >= 0 && job_lock.path == path) return true;
  os::release_file_lock(job_lock);
  std::string reason;
  switch (os::take_file_lock(path, job_lock, &reason)) {
    case os::Lock_Outcome::Taken:
      if (taken != nullptr) *taken = true;
      return true;
    case os::Lock_Outcome::Held:
      why = "the job " + job_code + " is being run by another program (its lock file " + path + " is " + reason +
            "): " + std::string(refused);
      return false;
    case os::Lock_Outcome::Failed: break;
  }
  why = " W A R N I N G: the lock file " + path + " cannot be made (" + reason +
        "): a second run of this job would not be kept out";
  return true;
}
}  // namespace

bool Lock_Job(std::string& why, bool* taken) { return lock_job_of(code(), "this run is not started", why, taken); }

void Unlock_Job() { os::release_file_lock(job_lock); }

std::string Without_Quotes(std::string_view text) {
  // Only a name that opens with a quote is quoted: `"my job".pcr` is the
  // name "my job.pcr". A quote anywhere else is part of the name.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos || text[first] != '"') return std::string(text);
  const std::size_t last = text.find('"', first + 1);
  if (last == std::string_view::npos) return std::string(text);
  return std::string(text.substr(first + 1, last - first - 1)) + std::string(text.substr(last + 1));
}

bool Split_File_Path(std::string_view path, runtime::Text_Ref name, runtime::Text_Ref directory) {
  const std::string p(runtime::Trim_Right(path));  // a copy: path may be name's own text
  const std::size_t k = p.rfind(separator());
  const std::string dir = k == std::string::npos ? std::string() : p.substr(0, k + 1);
  const std::string nm = k == std::string::npos ? p : p.substr(k + 1);
  if (dir.size() > static_cast<std::size_t>(directory.capacity()) ||
      nm.size() > static_cast<std::size_t>(name.capacity())) {
    return false;
  }
  directory.assign(dir);
  name.assign(nm);
  return true;
}

namespace {
// Whether the last Scan_Control_File met an NPATT line (the job names a data
// file for each of its patterns) or the job line of a pattern calculation
// (Job 2 or 3, which reads no data file).
bool scanned_npatt = false;
bool scanned_calculation = false;
}  // namespace

void Scan_Control_File() {
  auto& names = tables::Run_File_Names;
  tables::Multi_Pattern_Sequential = false;
  scanned_npatt = false;
  scanned_calculation = false;
  const std::string pcr = code() + ".pcr";
  if (!open_for_scan(pcr)) {
    run_services::Error_Message_Box("! Error opening the " + pcr + " file !");
    return;
  }
  for (int n = 0; n < 10; ++n) {
    std::string line;
    if (runtime::Read_Record(Scan_Unit, line) != runtime::Io_Ok) continue;
    if (line.find("NPATT") != std::string::npos) {
      tables::Multi_Pattern_Sequential = true;
      scanned_npatt = true;
      break;
    }
    if (line.find("!Job") == std::string::npos) continue;
    std::string values;
    int job = 0;
    if (runtime::Read_Record(Scan_Unit, values) == runtime::Io_Ok &&
        runtime::List_Read_Text(values, {job}) == runtime::Io_Ok && (std::abs(job) == 2 || std::abs(job) == 3)) {
      names.Data_File_Name[1] = names.File_Code();
      tables::Multi_Pattern_Sequential = true;
      scanned_calculation = true;
      break;
    }
  }
  runtime::Close_Unit(Scan_Unit);
}

namespace {
constexpr const char* Searched_Extensions[] = {".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml", ".xys"};

// The first of `name` + each searched extension that exists becomes the data
// file of pattern 1 (a file found as "1.int" gives the extension ".int").
bool search_named(const std::string& name) {
  auto& names = tables::Run_File_Names;
  for (const char* ext : Searched_Extensions) {
    if (!runtime::File_Exists(name + ext)) continue;
    names.Data_File_Name[1] = name;
    names.Data_File_Ext[1] = std::string_view(ext) == "1.int" ? ".int" : ext;
    return true;
  }
  return false;
}
}  // namespace

bool Search_Data_File() { return search_named(code()); }

std::string Missing_Data_Message() {
  return "! The data file named on the command line does not exist: " + Missing_Data_File + " !";
}

Job_Outcome Job_From_Arguments(std::string_view first, std::optional<std::string_view> second) {
  auto& names = tables::Run_File_Names;
  const std::string arg(runtime::Trim_Right(Without_Quotes(first)));
  // A full path stands as given; anything else is taken in the job directory.
  const std::string path = !arg.empty() && arg[0] == '/' ? arg : std::string(Job_Directory.trimmed()) + arg;
  runtime::Fixed_Text<512> name, dir;
  if (!Split_File_Path(path, name, dir)) {
    refuse("The job name or its directory is longer than 512 characters");
    return Job_Outcome::Refused;
  }
  Job_Directory = dir;
  names.File_Code() = name;
  if (!Job_Directory.is_blank()) os::change_directory(Job_Directory.trimmed());

  // job.pcr, job.PCR, job.Pcr, job.PCr name the job "job"; job.pCR is a code.
  std::string c = code();
  const std::size_t dot = c.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = c.substr(dot + 1);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") names.File_Code() = c.substr(0, dot);
  }

  Scan_Control_File();

  // A data file named here is the one the run reads, also when the control
  // file names its own (its reader then says which file it replaces). A
  // name without extension that is neither NAME.dat nor NAME.int is looked
  // for as the code is; a name that exists under none of the names tried is
  // never replaced by a file of the code.
  tables::Data_File_From_Command_Line = false;
  Missing_Data_File.clear();
  bool found = false, named = false;
  if (second) {
    std::string data(Without_Quotes(*second));
    data.erase(0, std::min(data.find_first_not_of(' '), data.size()));
    data = std::string(runtime::Trim_Right(data));
    std::string ext = ".dat";
    const std::size_t p = os::extension_dot(data);
    const bool extension_given = p != std::string::npos;
    if (extension_given) {
      ext = data.substr(p);
      data.erase(p);
    }
    if (ext.size() > Ext_Length || data.size() > 512) {
      refuse("The data-file name is longer than 512 characters or its extension longer than 6");
      return Job_Outcome::Refused;
    }
    // A job of several patterns names a data file for each: the code given
    // as its data name (the launcher's "CODE CODE lprompt" for a job that
    // names its own data) reads the files the control file names.
    if (scanned_npatt && !extension_given && data == code()) return Job_Outcome::Data_Settled;
    named = !data.empty();
    tables::Data_File_From_Command_Line = named;
    if (named) found = runtime::File_Exists(data + ext) || runtime::File_Exists(data + ".int");
    // Found as NAME.int, the file the run reads: the listings and the
    // rewritten control file name it, not the NAME.dat that is not there.
    if (named && found && !runtime::File_Exists(data + ext)) ext = ".int";
    names.Data_File_Name[1] = data;
    names.Data_File_Ext[1] = ext;
    if (named && !found && !extension_given) found = search_named(data);
    // A pattern calculation reads no data: the name it is given names its
    // outputs, whether or not such a file exists.
    if (named && !found && !scanned_calculation) {
      const std::string where = !data.empty() && data[0] == '/' ? data : std::string(Job_Directory.trimmed()) + data;
      std::string tried;
      for (const char* e : Searched_Extensions) tried += (tried.empty() ? "" : ", ") + std::string(e);
      Missing_Data_File = extension_given ? where + ext : where + " (tried " + tried + ")";
    }
  }
  if (!Missing_Data_File.empty()) return Job_Outcome::Data_Missing;
  if (tables::Multi_Pattern_Sequential || found) return Job_Outcome::Data_Settled;
  if (Search_Data_File()) return Job_Outcome::Data_Settled;
  return Job_Outcome::Data_Needed;
}

namespace {
// The title and the job line of the chosen control file on the scan unit:
// the job type from the first value of the first line after the title that
// is no comment, NPATT or W_PAT line (NPATT lines set Multi_Pattern_Sequential
// on the way). False, after a box that names the line and what is wrong with
// it, when there is no such line or its first value is no integer.
bool scan_job_line(const std::string& file) {
  const auto refuse = [&](const std::string& why) {
    run_services::Error_Message_Box("! Error reading the " + file + " file: " + why + " !");
  };
  const auto ended = [](int status) {
    return std::string(status == runtime::Io_End_Of_File ? "the file ends" : "it cannot be read");
  };
  std::string line;
  int status = runtime::Read_Record(Scan_Unit, line);
  if (status != runtime::Io_Ok) {
    refuse("line 1, its title: " + ended(status));
    return false;
  }
  for (int number = 2;; ++number) {
    status = runtime::Read_Record(Scan_Unit, line);
    if (status != runtime::Io_Ok) {
      refuse("line " + std::to_string(number) + ": " + ended(status) +
             " before its job line (the first line after the title that is no comment, NPATT or W_PAT line)");
      return false;
    }
    const std::string_view head = std::string_view(line).substr(0, 5);
    if (head == "NPATT") tables::Multi_Pattern_Sequential = true;
    if ((!line.empty() && line[0] == '!') || head == "NPATT" || head == "W_PAT") continue;
    int job = 0;
    if (runtime::List_Read_Text(line, {job}) == runtime::Io_Ok) {
      previous_job_type = job;
      return true;
    }
    std::string shown(runtime::Trim_Right(line).substr(0, 60));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    refuse("line " + std::to_string(number) + ", its job line \"" + shown +
           "\": the first value is not the job type (an integer)");
    return false;
  }
}
}  // namespace

int Scan_Chosen_Control_File(bool* job_read) {
  auto& names = tables::Run_File_Names;
  tables::Multi_Pattern_Sequential = false;
  const std::string file = code();
  bool read = false;
  if (!open_for_scan(file)) {
    run_services::Error_Message_Box("! error opening the " + file + " file !");
  } else {
    read = scan_job_line(file);
  }
  if (job_read != nullptr) *job_read = read;
  runtime::Close_Unit(Scan_Unit);
  const std::size_t dot = file.rfind('.');
  names.File_Code() = dot == std::string::npos ? std::string() : file.substr(0, dot);
  return previous_job_type;
}

bool Take_New_Control_File() {
  auto& names = tables::Run_File_Names;
  const std::string file = code();
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return true;
  const std::string ext = file.substr(dot);
  if (ext.find("new") == std::string::npos && ext.find("NEW") == std::string::npos) return true;
  const std::string pcr = file.substr(0, dot) + ".pcr", bak = pcr + ".bak";
  // The control file is a file of the job: not replaced while another
  // program runs the job (that run rewrites it at its end).
  std::string why;
  bool own_lock = false;
  if (!lock_job_of(file.substr(0, dot), pcr + " is not replaced", why, &own_lock)) {
    run_services::Error_Message_Box("! " + why + " !");
    return false;
  }
  const auto done = [&](bool ok) {
    if (own_lock) Unlock_Job();
    return ok;
  };
  // Loading a .new replaces the control file: the old one is kept first.
  if (runtime::File_Exists(pcr)) {
    if (!os::copy_file(pcr, bak, &why)) {
      run_services::Error_Message_Box("! Cannot keep " + pcr + " as " + bak + ": " + why + " !");
      return done(false);
    }
    run_services::Write_Message(" => " + pcr + " kept as " + bak + ", then replaced by a copy of " + file);
  }
  if (!os::copy_file(file, pcr, &why)) {
    run_services::Error_Message_Box("! Cannot copy " + file + " onto " + pcr + ": " + why + " !");
    return done(false);
  }
  names.File_Code() = pcr;
  return done(true);
}

}  // namespace qv::run
