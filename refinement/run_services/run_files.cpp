/*
 * Turns a run-file kind, a pattern and a phase into a file name and a unit, and connects the two.
 * A request is checked first, then its name parts and unit are worked out, and one branch per kind
 * tries its candidate names in order. Failures are not returned: they are left as the run error,
 * so a caller has to look there. The unit in use, the last name tried and the pattern suffix are
 * shared state that later calls and messages read, which makes the order of calls matter.
 */
#include "refinement/run_services/run_files.h"

#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run_services {

namespace {
using runtime::File_Action;
using runtime::File_Position;
using runtime::File_Status;

// Failed lets a caller go on to its next candidate name. Refused means the run error is already
// set, so the caller must neither try another name nor report again.
enum class Try { Opened, Failed, Refused };

// The pieces that file names are joined from, trimmed of padding: job code, data file name, data
// extension, pattern suffix and phase number as text.
struct Parts {
  std::string code, data, ext, sfx, ph;
};

std::string text_of(int v) { return runtime::Format_Text("(i0)", {v}); }
std::string unit_text(int unit) { return runtime::Format_Text("(i2)", {unit}); }

// Connects Run_Unit to `name`. A name longer than its 512-character field is
// refused (the error set here), never cut into another name.
Try try_open(const std::string& name, File_Status status, File_Action action,
             File_Position position = File_Position::Rewind) {
  if (name.size() > static_cast<std::size_t>(tables::File_Name_Length)) {
    tables::Set_Run_Error(" => File name longer than 512 characters (unit " + text_of(Run_Unit) +
                          "): " + name);
    return Try::Refused;
  }
  // Recorded before the open, because Report_Open_Error takes the name from here. After several
  // attempts it holds the last one tried.
  tables::Run_File_Names.Current_File_Name = name;
  runtime::Open_Options o;
  o.status = status;
  o.action = action;
  o.position = position;
  return runtime::Open_Unit(Run_Unit, name, o) == runtime::Io_Ok ? Try::Opened : Try::Failed;
}

// Opens for writing, replacing the file.
Try try_replace(const std::string& name, File_Action action = File_Action::Write) {
  return try_open(name, File_Status::Replace, action);
}

// Kinds 4 and 9: an existing file is appended to, a missing one created.
Try try_append(const std::string& name) {
  // A name that is too long skips the existence test and falls through to try_replace, where
  // try_open refuses it with its own error.
  if (name.size() <= static_cast<std::size_t>(tables::File_Name_Length) && runtime::File_Exists(name)) {
    return try_open(name, File_Status::Old, File_Action::Write, File_Position::Append);
  }
  return try_replace(name);
}

// The kinds whose only failure text is the common one.
void report_if_failed(Try t) {
  if (t == Try::Failed) Report_Open_Error(Run_Unit);
}

// Kind 5: the observed data of the pattern, under the extensions in turn.
void open_observed(const Parts& p, int pattern) {
  // A reference into the table, not a copy: each extension tried is written back, so after a
  // successful open the entry tells which kind of data file was found.
  auto& ext = tables::Run_File_Names.Data_File_Ext[static_cast<std::size_t>(pattern)];
  Try t = Try::Failed;
  if (!ext.is_blank()) {
    t = try_open(p.data + std::string(ext.trimmed()), File_Status::Old, File_Action::Read);
  } else {
    ext = ".dat";
    t = try_open(p.data + ".dat", File_Status::Old, File_Action::Read);
  }
  for (const char* e : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    // Stops on Refused as well as Opened, so the error about a long name is not overwritten by the
    // common text below.
    if (t != Try::Failed) break;
    ext = e;
    t = try_open(p.data + e, File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) {
    tables::Set_Run_Error(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                          (p.data.empty() ? std::string(" ") : p.data) + " Unit:" + unit_text(Run_Unit));
  }
}

// Kind 6: reflections or intensities. Hkl_Alternate tells kind 10 that the
// file found was not one of the job's own .hkl names.
void open_reflections(const Parts& p, int pattern) {
  auto& names = tables::Run_File_Names;
  names.Hkl_Alternate = false;
  Try t = Try::Failed;
  // For a pattern marked as intensities, the data file itself is the first candidate, before the
  // .hkl and .int names.
  if (names.Intensity_Pattern[static_cast<std::size_t>(pattern)]) {
    t = try_open(p.data + p.ext, File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) t = try_open(p.code + p.ph + p.sfx + ".hkl", File_Status::Old, File_Action::Read);
  if (t == Try::Failed) {
    // Set before this attempt and left set for the two after it. With code "job", phase 1 and no
    // suffix, finding job1.hkl makes kind 10 write job1.hkl, while getting past it makes kind 10
    // write hkl_out1.hkl and so leaves the input names alone.
    names.Hkl_Alternate = true;
    t = try_open(p.data + p.sfx + ".int", File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) t = try_open("hkl" + p.ph + p.sfx + ".hkl", File_Status::Old, File_Action::Read);
  if (t == Try::Failed) t = try_open(p.code + p.ph + p.sfx + ".int", File_Status::Old, File_Action::Read);
  if (t == Try::Failed) {
    tables::Set_Run_Error(" => Error opening a (hkl)-file: " + p.code + p.ph + ".hkl," + "hkl" + p.ph +
                          ".hkl," + p.data + p.sfx + ".int" + " Unit:" + unit_text(Run_Unit));
  }
}

// Kind 12: the background points of the job's own name, else of the data's.
void open_background(const Parts& p) {
  const std::string own = p.code + p.sfx + ".bac", of_data = p.data + ".bac";
  Try t = Try::Failed;
  // The choice goes by existence, not by a successful open: if the job's own file exists but
  // cannot be opened, the data's file is not tried. If neither exists, t stays Failed and the
  // error names both.
  if (runtime::File_Exists(own)) {
    t = try_open(own, File_Status::Old, File_Action::Read);
  } else if (runtime::File_Exists(of_data)) {
    t = try_open(of_data, File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) {
    tables::Set_Run_Error(" => Error opening a BAC-file: " + own + "   - or - " + of_data);
  }
}

// With the suffix on, pattern 3 gives "_3" and pattern 0 a bare "_"; with it off the result is
// empty for every pattern.
std::string suffix_of(int pattern, bool suffix_on) {
  if (!suffix_on) return "";
  return pattern < 1 ? std::string("_") : "_" + text_of(pattern);
}

// Indexes the tables by pattern without a check, so callers must have tested the range first.
Parts parts_of(int pattern, int phase, bool suffix_on) {
  const auto& names = tables::Run_File_Names;
  const auto pat = static_cast<std::size_t>(pattern);
  Parts p;
  p.code = names.File_Code().trimmed();
  p.data = names.Data_File_Name[pat].trimmed();
  p.ext = names.Data_File_Ext[pat].trimmed();
  p.sfx = suffix_of(pattern, suffix_on);
  p.ph = text_of(phase);
  return p;
}

// The names of the output kinds that have one name each.
std::string output_name(int kind, const Parts& p, int phase) {
  switch (kind) {
    case 8: return p.code + p.sfx + ".hkl";
    case 10: return (tables::Run_File_Names.Hkl_Alternate ? "hkl_out" : p.code) + p.ph + p.sfx + ".hkl";
    case 11: {
      // Phase -k (k >= 2) asks for one profile file per phase. From 10
      // patterns on, "_ph" separates phase from pattern: job_12.prf could
      // otherwise be pattern 1, phase 2 or pattern 12.
      std::string per_phase;
      // Phase -1 and above add nothing. For code "job", pattern 1 with the suffix on and phase -2,
      // the name is job_12.prf with 3 patterns and job_1_ph2.prf with 12.
      if (phase <= -2) {
        per_phase = (tables::Run_Dimensions.NPATT >= 10 ? "_ph" : "") + text_of(-phase);
      }
      return p.code + p.sfx + per_phase + ".prf";
    }
    case 24: return p.code + p.ph + p.sfx + ".mic";
    default: return "";
  }
}

// A new kind needs an entry here, in unit_of_kind and in the switch of Open_Run_File; kind 1000 is
// handled before this test.
bool legal_kind(int kind) {
  return (kind >= 1 && kind <= 22) ? kind != 16 : (kind == -12 || (kind >= 24 && kind <= 26));
}

// Kinds 12 and -12 share unit 12, as both are the background file. Kind 2 starts on unit 7 here
// and moves to 8 for its second file.
int unit_of_kind(int kind) {
  switch (kind) {
    case -12: return 12;
    case 1: return 1;
    case 2: return 7;
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    case 6: return 15;
    case 7: return 9;
    case 8: return 10;
    case 9: return 11;
    case 10: return 16;
    case 11: return 17;
    case 12: return 12;
    case 13: return 13;
    case 14: return 14;
    case 15: return 18;
    case 17: return 21;
    case 18: return 22;
    case 19: return 23;
    case 20: return 24;
    case 21: return 25;
    case 22: return 26;
    case 24: return 29;
    case 25: return 31;
    case 26: return 32;
    default: return 0;
  }
}
}  // namespace

// Gives the name Open_Run_File would use for these four kinds, without opening anything or
// touching the shared unit and suffix. Other kinds and values out of range give an empty string
// and set no error. The name for kind 10 depends on how the latest kind 6 search went.
std::string Output_File_Name(int kind, int pattern, int phase, bool suffix_on) {
  if (kind != 8 && kind != 10 && kind != 11 && kind != 24) return "";
  if (pattern < 0 || pattern > tables::Max_Patterns || phase < -tables::Max_Phases || phase > tables::Max_Phases) {
    return "";
  }
  return output_name(kind, parts_of(pattern, phase, suffix_on), phase);
}

// Undoes kind 1000, whose switch otherwise stays on from call to call.
void Reset_Run_Files() {
  Pattern_Suffix_On = false;
  Pattern_Suffix.blank();
}

void Report_Open_Error(int unit) {
  tables::Set_Run_Error(" => Error opening file: " +
                        std::string(tables::Run_File_Names.Current_File_Name.trimmed()) + " Unit:" +
                        unit_text(unit));
}

// On success the file is connected to Run_Unit; otherwise the run error is set. A request rejected
// by the checks leaves Run_Unit and the suffix as they were.
void Open_Run_File(int kind, int pattern, int phase, std::optional<std::string_view> option) {
  if (kind == 1000) {
    Pattern_Suffix_On = true;
    return;
  }
  if (!legal_kind(kind)) {
    tables::Set_Run_Error(" => Illegal option nopf:" + text_of(kind));
    return;
  }
  if (pattern < 0 || pattern > tables::Max_Patterns) {
    tables::Set_Run_Error(" => Pattern number out of range (0 to 80) for run file kind " + text_of(kind) +
                          ": " + text_of(pattern));
    return;
  }
  // Negative phases have a meaning just for kind 11, where they ask for one profile file per
  // phase.
  const int lowest_phase = kind == 11 ? -tables::Max_Phases : 0;
  if (phase < lowest_phase || phase > tables::Max_Phases) {
    tables::Set_Run_Error(" => Phase number out of range (" + text_of(lowest_phase) + " to 16) for run file kind " +
                          text_of(kind) + ": " + text_of(phase));
    return;
  }

  const auto& names = tables::Run_File_Names;
  const auto pat = static_cast<std::size_t>(pattern);
  Pattern_Suffix = suffix_of(pattern, Pattern_Suffix_On);
  const Parts p = parts_of(pattern, phase, Pattern_Suffix_On);
  // Must come before the switch, since try_open and the error texts take the unit from Run_Unit.
  Run_Unit = unit_of_kind(kind);

  switch (kind) {
    case -12: {
      Try t = try_open(p.code + p.sfx + ".bac", File_Status::Unknown, File_Action::Read_Write);
      // Status Unknown accepts an existing file or creates one, so the second name is reached when
      // the first can be neither opened nor made.
      if (t == Try::Failed) t = try_open(p.data + ".bac", File_Status::Unknown, File_Action::Read_Write);
      if (t == Try::Failed) tables::Set_Run_Error(" => Error opening a BAC-file: " + p.data + ".bac");
      break;
    }
    case 1: {
      // A control file that is no text, or holds a line longer than the
      // units read, is refused before the listings are made.
      if (const std::string why = runtime::Check_Text_File(p.code + ".pcr"); !why.empty()) {
        tables::Set_Run_Error(" => " + why);
        break;
      }
      report_if_failed(try_open(p.code + ".pcr", File_Status::Old, File_Action::Read));
      break;
    }
    case 2: {
      const Try t = try_replace(p.code + ".out");
      // Run_Unit is still 7 here, so the message names the listing's unit, and the .sum file is
      // not touched when the listing could not be made.
      if (t != Try::Opened) {
        report_if_failed(t);
        break;
      }
      Run_Unit = 8;
      report_if_failed(try_replace(p.code + ".sum"));
      break;
    }
    case 3: report_if_failed(try_replace(p.code + ".sym")); break;
    case 4: report_if_failed(try_append(p.code + ".rpa")); break;
    case 5: open_observed(p, pattern); break;
    case 6: open_reflections(p, pattern); break;
    case 7:
      // Just the presence of the option counts, not its text. The file is opened for reading too,
      // so it can be read back through the same unit.
      report_if_failed(try_replace(p.code + p.sfx + (option ? ".msf" : ".fou"), File_Action::Read_Write));
      break;
    case 8: report_if_failed(try_replace(output_name(8, p, phase))); break;
    case 9: report_if_failed(try_append(p.code + ".sav")); break;
    case 10: report_if_failed(try_replace(output_name(10, p, phase))); break;
    case 11: report_if_failed(try_replace(output_name(11, p, phase))); break;
    case 12: open_background(p); break;
    case 13: {
      const std::string irf(names.IRF_File_Name[pat].trimmed());
      const Try t = try_open(irf, File_Status::Old, File_Action::Read);
      if (t == Try::Failed) tables::Set_Run_Error("Error opening Instrumental Resolution File: " + irf);
      break;
    }
    case 14: report_if_failed(try_replace(p.code + ".sim")); break;
    case 15: report_if_failed(try_replace(p.code + p.ph + ".sch")); break;
    // Pattern 0 gives job.ins; pattern 2 gives job_2.inp, or job.inp with the suffix off.
    case 17: report_if_failed(try_replace(pattern == 0 ? p.code + ".ins" : p.code + p.sfx + ".inp")); break;
    case 18: report_if_failed(try_replace(p.code + p.ph + ".atm")); break;
    case 19: report_if_failed(try_replace(p.code + p.ph + p.sfx + ".sub")); break;
    case 20: {
      Try t = try_open(p.code + ".shp", File_Status::Old, File_Action::Read);
      if (t == Try::Failed) t = try_open("global.shp", File_Status::Old, File_Action::Read);
      // If both attempts fail, the message names global.shp, the last one tried.
      report_if_failed(t);
      break;
    }
    case 21: {
      Try t = try_open(p.code + p.sfx + ".cor", File_Status::Old, File_Action::Read);
      if (t == Try::Failed) t = try_open("cor" + p.sfx + ".cor", File_Status::Old, File_Action::Read);
      report_if_failed(t);
      break;
    }
    case 22:
      // Patterns 0 and 1 get no suffix even when it is on: phase 1 gives job1_cltr.int for pattern
      // 1 and job1_2_cltr.int for pattern 2.
      report_if_failed(try_replace(p.code + p.ph + (pattern <= 1 ? "" : p.sfx) + "_cltr.int"));
      break;
    case 24: report_if_failed(try_replace(output_name(24, p, phase))); break;
    case 25: report_if_failed(try_replace(p.code + ".spf")); break;
    // A fixed name without the job code, so jobs run in the same working directory replace each
    // other's file.
    case 26: report_if_failed(try_replace("edma.input")); break;
    default: break;
  }
}

}  // namespace qv::run_services
