/*
 * Runs a numbered series of data files through Run_Refinement, one call per file, from a command
 * text or from the answers of the installed options source. Run_Sequential reads the series, takes
 * the job's lock, opens the log, settles how file numbers are written and then loops; its returns
 * after the lock is taken release it again. The data file of a run is handed over through the
 * shared tables, not as an argument. Message_Unit decides whether a message reaches the window or
 * the log, so its switches must stay in step with the writes around them.
 */
#include "refinement/run/sequential.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/run/int_format.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/observed_step.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run {

namespace {
using run_services::Write_Message;

constexpr int Log_Unit = 34;
constexpr int Window = 6;
constexpr std::size_t Command_Limit = 512;
constexpr std::size_t Data_Code_Limit = 256;

// The static is created on first use, so an installer called during another file's static
// initialisation finds it ready. Until a source is installed the function is empty, which
// ask_options takes as cancelled.
Sequential_Options_Source& options_source() {
  static Sequential_Options_Source source;
  return source;
}

// The parsed series.
struct Series {
  // The code carries no ".pcr". first may be larger than last, and the series then runs downwards.
  // An extension from the dialog may lack its point until Run_Sequential adds it.
  std::string code, data_code, ext;
  int first = 0, last = 0;
};

[[noreturn]] void command_line_error(std::string_view command_text) {
  run_services::Message_Unit = Window;
  run_services::Append_Text_Line("  ==> Error in command line! cmd_line=" + std::string(runtime::Trim_Right(command_text)));
  run_services::Stop_Warning_Box("Quorvane stopped!", 1);
  runtime::Program_Stop(1);  // the stop box ends the program; never reached
}

// The blank-separated field starting at or after `at`; `at` moves past it.
std::string_view next_field(std::string_view text, std::size_t& at) {
  // After a field, `at` rests on the blank behind it or on the end of the text. In "job scan 1 5"
  // the first call gives "job" and leaves 3, the second gives "scan" and leaves 8. When only
  // blanks are left the result is empty.
  const std::size_t b = text.find_first_not_of(' ', at);
  if (b == std::string_view::npos) {
    at = text.size();
    return {};
  }
  std::size_t e = text.find(' ', b);
  if (e == std::string_view::npos) e = text.size();
  at = e;
  return text.substr(b, e - b);
}

// A file that cannot be opened gives false, so save_starting_file treats it as different and makes
// the backup instead of skipping it.
bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  const std::string ta((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
  const std::string tb((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
  return ta == tb;
}

// Copies and deletions of this series: a failure is written to the log,
// naming both files, and counted.
struct File_Operations {
  std::vector<std::string> pending;  // lines for the log before it is open
  int failures = 0;

  // Text goes straight to the log only when the unit is open and messages are directed to it.
  // Otherwise it waits in pending, which write_log_header writes out.
  void line(const std::string& text) {
    if (runtime::Unit_Is_Open(Log_Unit) && run_services::Message_Unit == Log_Unit) {
      Write_Message(text);
    } else {
      pending.push_back(text);
    }
  }
  bool copy(const std::string& from, const std::string& to) {
    std::string why;
    if (os::copy_file(from, to, &why)) return true;
    ++failures;
    line(" => Copy failed: " + from + " -> " + to + " (" + why + ")");
    return false;
  }
  // A file that is not there counts as done, not as a failure.
  void remove(const std::string& path) {
    if (!runtime::File_Exists(path)) return;
    std::string why;
    if (os::delete_file(path, &why)) return;
    ++failures;
    line(" => Deletion failed: " + path + " (" + why + ")");
  }
  // The result of copy can be dropped, because copy has already counted and reported a failure.
  void copy_if_there(const std::string& from, const std::string& to) {
    if (runtime::File_Exists(from)) copy(from, to);
  }
};

// code + "_init_save.pcr" holds the starting file; on a restart an
// earlier save that differs is kept as its .bak first.
void save_starting_file(const std::string& code, File_Operations& ops) {
  // This runs before the log is opened, so its lines wait in pending. For the code "job", job.pcr
  // is saved as job_init_save.pcr, and an earlier save that differs goes to job_init_save.pcr.bak
  // first, because the last copy replaces it.
  const std::string start = code + ".pcr", save = code + "_init_save.pcr", bak = save + ".bak";
  if (runtime::File_Exists(save) && !same_bytes(start, save)) {
    if (!ops.copy(save, bak)) return;  // never overwrite the only saved original
    ops.line(" => The earlier saved starting file " + save + " is kept as " + bak);
  }
  if (ops.copy(start, save)) ops.line(" => The starting file " + start + " is saved as " + save);
}

// The command-line form. Ends the program on an unusable text.
Series parse_command_text(std::string_view text) {
  const std::string_view t = runtime::Trim_Right(text);
  // Only the first 512 characters of an overlong text are repeated in the error line.
  if (t.size() > Command_Limit) command_line_error(t.substr(0, Command_Limit));
  std::size_t at = 0;
  Series s;
  s.code = std::string(next_field(t, at));
  // The text has no blanks at its end, so reaching the end here means that there was only one
  // field.
  if (at >= t.size()) command_line_error(t);  // no blank after the first field
  const std::string data(next_field(t, at));
  if (data.empty()) command_line_error(t);
  // The two numbers, list-directed from the rest.
  if (runtime::List_Read_Text(t.substr(at), {s.first, s.last}) != runtime::Io_Ok) command_line_error(t);
  if (s.first < 0 || s.last < 0) command_line_error(t);
  // "scan.xy" is split into the data code "scan" and the extension ".xy"; the point stays with the
  // extension, so the limit of 6 below includes it. Without a point the extension is ".dat".
  const std::size_t point = os::extension_dot(data);
  if (point != std::string::npos) {
    s.data_code = data.substr(0, point);
    s.ext = data.substr(point);
  } else {
    s.data_code = data;
    s.ext = ".dat";
  }
  if (s.data_code.size() > Data_Code_Limit || s.ext.size() > 6 || s.code.size() > tables::File_Name_Length) {
    command_line_error(t);
  }
  // Past the numbers: five option characters, a count, -temp.
  next_field(t, at);
  next_field(t, at);
  // Whatever follows the numbers is cut at "-temp": the part before it holds the save flags and
  // the count, the part behind it the file name.
  std::string_view rest = t.substr(at);
  const std::size_t temp = rest.find("-temp");
  std::string_view options = temp == std::string_view::npos ? rest : rest.substr(0, temp);
  auto& save = tables::Sequential_Save_Options;
  save = {};
  std::size_t used = 0;
  // Blanks between the flags do not matter, and flags left out stay false. From " yynyn 3" the
  // loop sets yes, yes, no, yes, no and leaves " 3" for the count.
  for (int k = 0; k < 5; ++k) {
    const std::size_t c = options.find_first_not_of(' ', used);
    if (c == std::string_view::npos) break;
    save[static_cast<std::size_t>(k)] = options[c] == 'y' || options[c] == 'Y';
    used = c + 1;
  }
  options = options.substr(std::min(used, options.size()));
  // A blank or unreadable count is not an error, unlike the file numbers above; it simply becomes
  // 0.
  int count = 0;
  if (runtime::Trim_Right(options).find_first_not_of(' ') != std::string_view::npos &&
      runtime::List_Read_Text(options, {count}) != runtime::Io_Ok) {
    count = 0;
  }
  // Run_Sequential adds 1 after each run, so a count of 3 here makes the first run number 4.
  tables::Job_Controls.Sequential_Count = count;
  if (temp != std::string_view::npos) {
    // The 5 skips "-temp" itself. All the remaining text is the name, so blanks inside it are
    // kept, and nothing else can follow it on the command line.
    setup::Temperature_File_Name = runtime::Adjust_Left(rest.substr(temp + 5));
    setup::Temperature_From_File = true;
  }
  return s;
}

// The dialog form; false when cancelled or refused.
bool ask_options(Series& s) {
  Sequential_Options o;
  // With no source installed, a blank command text ends as a cancelled run instead of calling an
  // empty function, which would throw.
  if (options_source()) options_source()(o);
  else o.cancelled = true;
  if (o.cancelled) {
    run_services::Append_Text_Line("  Sequential run of Quorvane cancelled! ");
    return false;
  }
  s.code = runtime::Trim_Right(o.code);
  s.data_code = runtime::Trim_Right(o.data_code);
  s.ext = runtime::Trim_Right(o.extension);
  s.first = o.first;
  s.last = o.last;
  tables::Sequential_Save_Options = o.save;
  // A blank code ends the dialog form without a box, in contrast to the unusable values below.
  if (s.code.empty()) return false;
  // An extension given without its point gets one later, so it may have only 5 characters: "xrdml"
  // becomes ".xrdml", which is 6.
  const std::size_t ext_limit = !s.ext.empty() && s.ext[0] == '.' ? 6 : 5;  // the point is put in front
  if (s.code.size() > tables::File_Name_Length || s.data_code.size() > Data_Code_Limit || s.ext.size() > ext_limit ||
      s.first < 0 || s.last < 0) {
    run_services::Error_Message_Box(
        "The sequential options are not usable: a code of at most 512 characters, a data code of at most 256, "
        "an extension of at most 6 with its point and file numbers from 0 up are needed");
    return false;
  }
  // The flag is only switched on here; a data code without this text leaves it as it was.
  if (s.data_code.find("multi_pattern") != std::string::npos) tables::Multi_Pattern_Sequential = true;
  if (s.ext.empty()) s.ext = ".dat";
  return true;
}

// The records go to the log unit directly, whatever Message_Unit says, so the unit must be open.
// The pending lines come last, and the caller clears them afterwards so that they are not kept.
void write_log_header(const Series& s, const File_Operations& ops) {
  const std::string stars = "     " + std::string(3, ' ') + std::string(58, '*');
  for (const std::string& r :
       {std::string(), std::string(), stars, std::string("     ") + "   ", stars,
        std::string("     ") + "      Rietveld, Profile Matching & Integrated Intensity",
        std::string("     ") + "           Refinement of X-ray and/or Neutron Data",
        std::string("     ") + "        (Multi_Pattern: Windows-version - Sequential mode)", std::string(),
        std::string("                     L O G   F I L E"), std::string(), std::string()}) {
    runtime::Write_Record(Log_Unit, r);
  }
  runtime::Write_Record(Log_Unit, " => Analysis of data files of code: " + s.data_code);
  runtime::Write_Record(Log_Unit,
                        runtime::Format_Text("(a,i4,a,i4)", {"    between  numbers ", s.first, " and ", s.last}));
  runtime::Write_Record(Log_Unit, " => The code of the starting *.pcr file is:" + s.code);
  for (const std::string& l : ops.pending) runtime::Write_Record(Log_Unit, l);
}

// These lines go through Write_Message, so the caller has to direct messages to the window first.
void write_window_banner() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  for (const std::string& r : {std::string(), stars, std::string("        "), stars,
                               std::string("                       M U L T I -- P A T T E R N                "),
                               std::string("            Rietveld, Profile Matching & Integrated Intensity"),
                               std::string("                 Refinement of X-ray and/or Neutron Data"),
                               std::string("                           Sequential Mode  "), std::string()}) {
    Write_Message(r);
  }
}

std::string number_text(int v) { return runtime::Format_Text("(i0)", {v}); }

// The copies of the save options after a run.
void copy_outputs(const std::string& code, File_Operations& ops) {
  // The run's outputs are named after the job code and the copies after the data file, which keeps
  // the results of one file apart from those of the next. Outputs that were not written are
  // skipped. The fifth option has no branch here; Run_Sequential passes it on as
  // Keep_Calc_Patterns before the runs.
  const auto& names = tables::Run_File_Names;
  const auto& save = tables::Sequential_Save_Options;
  const bool multi = tables::Multi_Pattern_Sequential;
  // The clamps keep the phase and pattern loops within the table limits, whatever the run left in
  // these counts. No phases means no phase files, while at least one pattern is assumed.
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 1, tables::Max_Patterns);
  const std::string data(names.Data_File_Name[1].trimmed());
  const auto data_of = [&](int n) { return std::string(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()); };
  if (save[0]) {
    if (!multi) {
      ops.copy_if_there(run_services::Output_File_Name(11, 1, 0, false), data + ".prf");
    } else {
      for (int n = 1; n <= npatt; ++n) {
        ops.copy_if_there(run_services::Output_File_Name(11, n, 0, true), data_of(n) + ".prf");
      }
    }
  }
  // One file is copied per phase, and per pattern too in a multi-pattern job: for data file
  // scan012, phase 2 gives scan012_2.hkl.
  if (save[1]) {
    for (int ph = 1; ph <= nph; ++ph) {
      if (!multi) {
        ops.copy_if_there(run_services::Output_File_Name(10, 1, ph, false), data + "_" + number_text(ph) + ".hkl");
      } else {
        for (int n = 1; n <= npatt; ++n) {
          ops.copy_if_there(run_services::Output_File_Name(10, n, ph, true),
                            data_of(n) + "_" + number_text(ph) + ".hkl");
        }
      }
    }
  }
  if (save[2]) {
    for (int ph = 1; ph <= nph; ++ph) {
      const std::string p = number_text(ph);
      ops.copy_if_there(run_services::Output_File_Name(24, 1, ph, false), data + "_" + p + ".mic");
      ops.copy_if_there(code + "_strain_" + p + ".str", data + "_strain_" + p + ".str");
      ops.copy_if_there(code + "_size_" + p + ".siz", data + "_size_" + p + ".siz");
    }
  }
  if (save[3]) {
    for (int ph = 1; ph <= nph; ++ph) {
      const std::string p = number_text(ph);
      ops.copy_if_there(code + "_" + p + ".dis", data + "_" + p + ".dis");
    }
  }
}

// The head from column 6, ": Chi2 = " from `column` (over the head when it
// reaches that far) and the chi-square of pattern 1 in 12 columns with 3
// significant digits.
std::string processing_line(int column, const std::string& head) {
  // The value is read from the shared statistics, so the line must be made after the run it
  // reports and before the next one. With `column` 70 the head has columns 6 to 69, which is 64
  // characters, before it is overwritten.
  const float chi2 = tables::Pattern_Statistics[1].A.Chi2;
  return runtime::Format_Text("(t6,a,t" + number_text(column) + ",a,g12.3)", {head, ": Chi2 = ", chi2});
}

// Tests the name now in the table for pattern 1, so callers set Data_File_Name[1] before they ask.
bool data_file_exists() {
  const auto& names = tables::Run_File_Names;
  return runtime::File_Exists(std::string(names.Data_File_Name[1].trimmed()) +
                              std::string(names.Data_File_Ext[1].trimmed()));
}
}  // namespace

void Set_Sequential_Options_Source(Sequential_Options_Source source) { options_source() = std::move(source); }

std::string Sequential_Data_Name(int k, int width) {
  const std::string code(tables::Data_Code.trimmed());
  // For the data code "scan", k = 12 and width 4 the format is "(a,i4.4)" and the name is
  // "scan0012"; width 0 gives "scan12".
  if (width > 0) {
    const std::string w = number_text(width);
    return runtime::Format_Text("(a,i" + w + "." + w + ")", {code, k});
  }
  // Natural numbering: the number in its own digits; 0 is written "0" (its
  // nine-column format would put blanks into the name).
  if (k < 1) return code + number_text(k);
  runtime::Fixed_Text<10> format;
  Copy_Int_Format(k, format);
  return runtime::Format_Text(format.trimmed(), {code, k});
}

void Run_Sequential(std::string_view command_text) {
  auto& names = tables::Run_File_Names;
  auto& jc = tables::Job_Controls;
  // Cleared first, so that a return before the log is open leaves started false and no counts from
  // an earlier series.
  Last_Sequential_Outcome = {};
  // A fresh start: no code, messages to the window, no run counted.
  names.File_Code().blank();
  run_services::Message_Unit = Window;
  // This reset and that of Temperature_From_File must come before the command text is parsed,
  // because parsing stores the count and the temperature file in the same places.
  jc.Sequential_Count = 0;
  names.Data_File_Ext[1].blank();
  // A temperature file is read only when this series names one.
  setup::Temperature_From_File = false;
  File_Operations ops;
  Series s;
  const bool from_command = !runtime::Trim_Right(command_text).empty();
  if (from_command) {
    s = parse_command_text(command_text);
  } else if (!ask_options(s)) {
    return;  // cancelled, or a blank code
  }
  if (s.code.empty()) return;
  names.File_Code() = s.code;
  // The whole series holds the job's lock: no other run may slip in between.
  Job_Was_Busy = false;
  std::string why;
  if (!Lock_Job(why)) {
    Job_Was_Busy = true;
    run_services::Error_Message_Box(why);
    return;
  }
  // Lock_Job can succeed and still leave a text in `why`; it is then shown as a message and the
  // series goes on.
  if (!why.empty()) Write_Message(why);
  // The starting file is kept only once the series holds the job.
  if (from_command) save_starting_file(s.code, ops);
  names.Data_File_Name[1] = s.data_code + s.ext;
  tables::Data_Code = s.data_code;
  names.Data_File_Ext[1] = s.ext;
  // The log.
  const int step = s.last >= s.first ? 1 : -1;
  const std::string log = s.code + ".log";
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  // Without a log nothing is run. The lock is already held at this point, so it has to be given
  // back before returning.
  if (runtime::Open_Unit(Log_Unit, log, o) != runtime::Io_Ok) {
    run_services::Error_Message_Box("The log file of the sequential run cannot be opened: " + log +
                                    " (nothing was run)");
    Unlock_Job();
    return;
  }
  Last_Sequential_Outcome.started = true;
  run_services::Message_Unit = Log_Unit;
  write_log_header(s, ops);
  // The header has just written these lines; from here on, lines from the file operations in the
  // loop go directly to the log.
  ops.pending.clear();
  run_services::Message_Unit = Window;
  write_window_banner();
  // The naming scheme: the natural numbering, else the first fixed width
  // from 8 down whose first file exists.
  const int m = std::min(s.first, s.last);
  // Element 1 is the first character. An extension typed as "dat" becomes ".dat" here, before any
  // file name is tested.
  if (names.Data_File_Ext[1](1) != '.') names.Data_File_Ext[1] = "." + std::string(names.Data_File_Ext[1].trimmed());
  // The lower end of the range is tried even when the series runs downwards. Its file must exist
  // under one of the namings, or a series of single patterns ends here; gaps further on are merely
  // skipped.
  names.Data_File_Name[1] = Sequential_Data_Name(m, 0);
  int width = 0;
  if (!data_file_exists() && !tables::Multi_Pattern_Sequential) {
    int d = 0;
    runtime::Fixed_Text<10> f;
    Get_Int_Format(m, f, &d);
    // The number 0 is written with one digit, so d is set to 1 for it.
    if (m < 1) d = 1;
    const std::string natural = std::string(names.Data_File_Name[1].trimmed()) + std::string(names.Data_File_Ext[1].trimmed());
    std::string last_tried = natural;
    // Widths go from wide to narrow and stop above d, since padding to d digits would give the
    // natural name again. For m = 7 and a file scan007.dat, widths 8 to 4 find nothing and 3 does;
    // the number 12 is then looked for as scan012.dat.
    for (int w = 8; w > d && width == 0; --w) {
      names.Data_File_Name[1] = Sequential_Data_Name(m, w);
      last_tried = std::string(names.Data_File_Name[1].trimmed()) + std::string(names.Data_File_Ext[1].trimmed());
      if (data_file_exists()) width = w;
    }
    if (width == 0) {
      run_services::Append_Text_Line("  Command line: " + std::string(runtime::Trim_Right(command_text)));
      run_services::Append_Text_Line("  Initial file name: " + natural);
      run_services::Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + last_tried);
      runtime::Close_Unit(Log_Unit);
      Unlock_Job();
      return;
    }
  }
  // The banner of the series.
  const std::string frame = "    " + std::string(76, '-');
  Write_Message("    ");
  Write_Message(frame);
  Write_Message("    -- Running Quorvane (Version 6.00 - Mar2017-Norvald) in sequential mode ... ");
  Write_Message(frame);
  Write_Message("    ");
  if (from_command) {
    Write_Message("  Command line: " + std::string(runtime::Trim_Right(command_text)));
    Write_Message("    ");
  }
  // From here the messages of the runs go to the log; the window gets one line after each run.
  run_services::Message_Unit = Log_Unit;
  results::Keep_Calc_Patterns = tables::Sequential_Save_Options[4];
  // One run per file.
  int runs = 0;
  // Both ends are included: 1 to 5 gives (5 + 1 - 1) / 1 = 5 files, and 10 down to 7 gives (7 - 1
  // - 10) / -1 = 4.
  const int count = (s.last + step - s.first) / step;
  for (int i = 0; i < count; ++i) {
    const int k = s.first + i * step;
    names.Data_File_Name[1] = Sequential_Data_Name(k, width);
    // A missing file is passed over without being counted. Multi-pattern series skip this test and
    // run for every number.
    if (!tables::Multi_Pattern_Sequential && !data_file_exists()) continue;
    Run_Refinement(std::nullopt);
    ++runs;
    ++jc.Sequential_Count;
    // An error in one run does not stop the series; the largest one is kept for the exit status.
    Last_Sequential_Outcome.worst_lsq_error = std::max(Last_Sequential_Outcome.worst_lsq_error, Last_LSQ_Error);
    // The save flag is consulted only for a run without a cycles' error, which is one that reached
    // its output.
    if (Last_LSQ_Error == 0 && results::Control_File_Save_Failed) Last_Sequential_Outcome.control_file_not_saved = true;
    run_services::Message_Unit = Window;
    if (tables::Multi_Pattern_Sequential) {
      const std::string head = runtime::Format_Text(
          "(a,i3)", {" ## Quorvane processing sequential multi_pattern file number: ", jc.Sequential_Count});
      Write_Message(processing_line(72, head));
    } else {
      Write_Message(processing_line(70, " ## Quorvane processing " + std::string(names.Data_File_Name[1].trimmed()) +
                                            std::string(names.Data_File_Ext[1].trimmed())));
    }
    // Messages must be back on the log before the file operations, or their failure lines would be
    // put in pending, which is not written out again.
    run_services::Message_Unit = Log_Unit;
    ops.remove(s.code + ".out");
    ops.remove(s.code + ".sum");
    // The copies are made while the table still holds this file's name and before the next run
    // uses the same code-based output names.
    copy_outputs(s.code, ops);
    runtime::Write_Record(Log_Unit, std::string(80, '-'));
  }
  // The end of the series: its counts and outcome.
  run_services::Message_Unit = Window;
  Last_Sequential_Outcome.runs = runs;
  Last_Sequential_Outcome.failed_file_ops = ops.failures;
  // No run at all is reported as a warning, not as an error box, and the log is still closed and
  // the lock released below.
  if (runs == 0) {
    Write_Message(" WARNING!: No file processed! Check the input code for data files! ");
  } else {
    run_services::Write_Message_Int(" Number of processed files: ", runs, 0.0f, 1);
    if (ops.failures > 0) {
      run_services::Write_Message_Int(" Copies or deletions that failed (each named in the log): ", ops.failures,
                                      0.0f, 1);
    }
    Write_Message(" => Normal end...Details in " + s.code + ".log file");
  }
  runtime::Close_Unit(Log_Unit);
  Unlock_Job();
}

}  // namespace qv::run
