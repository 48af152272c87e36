/*
 * Opens a run file chosen by a kind number: the kind gives the unit, the name pattern and whether
 * the file must exist, is replaced or is appended to. Editor_Open_Run_File checks the numbers,
 * builds the name pieces, sets Run_Unit and then dispatches; the attempts go through try_open,
 * which reads Run_Unit and records the name in Last_File_Name. Failures are reported through the
 * editor's error state, not returned. Suffix_Mode and Hkl_Substitute_Flag outlive a call, so an
 * earlier call can change the names a later one builds.
 */
#include "editor/editor_model/run_files.h"

#include <string>

#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_model {

namespace {
using runtime::File_Action;
using runtime::File_Position;
using runtime::File_Status;

// Failed lets the caller try another name or report; Refused means the error is already reported,
// so fallback chains stop and no second message replaces it.
enum class Try { Opened, Failed, Refused };

constexpr std::size_t Message_Line_Length = 132;

std::string digits(int v) { return runtime::Format_Text("(i0)", {v}); }
// Two columns, right-justified: unit 4 reads " 4".
std::string unit_text(int unit) { return runtime::Format_Text("(i2)", {unit}); }

// The routine's own messages are composed in a 132-character line.
void raise(const std::string& line) { Set_Editor_Error(line.substr(0, Message_Line_Length)); }

// The name pieces of one call, each without trailing blanks.
struct Pieces {
  // For pattern 2 and phase 3 with suffixes on, sfx is "_2" and ph is "3"; pieces that do not
  // apply stay empty.
  std::string code, data, ext, sfx, ph;
};

// Connects Run_Unit to `name`. A name that Last_File_Name cannot hold is not
// cut into the name of another file: it is refused with the common message,
// which then names its first 512 characters.
Try try_open(const std::string& name, File_Status status, File_Action action,
             File_Position position = File_Position::Rewind) {
  // Stored before the attempt, so after a failure it names the file tried last.
  Last_File_Name = name;
  if (name.size() > static_cast<std::size_t>(Last_File_Name.capacity())) {
    Report_Open_Error(Run_Unit);
    return Try::Refused;
  }
  runtime::Open_Options o;
  o.status = status;
  o.action = action;
  o.position = position;
  return runtime::Open_Unit(Run_Unit, name, o) == runtime::Io_Ok ? Try::Opened : Try::Failed;
}

// Refused is passed over here because try_open has already reported it.
void report_if_failed(Try t) {
  if (t == Try::Failed) Report_Open_Error(Run_Unit);
}

Try try_replace(const std::string& name, File_Action action = File_Action::Write) {
  return try_open(name, File_Status::Replace, action);
}

// Kinds 4 and 9: an existing file is appended to, a missing one created.
Try try_append(const std::string& name) {
  // The length is tested first, so an overlong name skips the existence test and reaches try_open
  // by way of try_replace, where it is refused.
  if (name.size() <= static_cast<std::size_t>(Last_File_Name.capacity()) && runtime::File_Exists(name)) {
    return try_open(name, File_Status::Old, File_Action::Write, File_Position::Append);
  }
  return try_replace(name);
}

// Kind 5: the data file, under its own extension and then the others in turn;
// the extension tried last stays in Data_File_Ext.
void open_data_file(const Pieces& p, int n) {
  // A reference into the table: each assignment below changes the stored extension, and the next
  // call for this pattern starts from it.
  auto& ext = Pattern_Tables.Data_File_Ext(n);
  Try t = Try::Failed;
  if (ext.is_blank()) {
    ext = ".dat";
    t = try_open(p.data + ".dat", File_Status::Old, File_Action::Read);
  } else {
    t = try_open(p.data + p.ext, File_Status::Old, File_Action::Read);
  }
  // Only Failed moves on to the next extension; an opened or refused name ends the loop with `ext`
  // at the one just tried.
  for (const char* e : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    if (t != Try::Failed) break;
    ext = e;
    t = try_open(p.data + e, File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) {
    raise(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
          (p.data.empty() ? std::string(" ") : p.data) + " Unit:" + unit_text(Run_Unit));
  }
}

// Kind 6: the integrated intensities or reflections, under four names.
void open_hkl_file(const Pieces& p, int n) {
  // Kind 10 reads this flag later to choose its output name, so it is cleared before the first
  // attempt and set once the substitutes are needed.
  Hkl_Substitute_Flag = false;
  // Pattern 0 is accepted for this kind, so the table may be indexed only from 1 up.
  const bool intensities = n >= 1 && Pattern_Tables.Int(n);
  Try t = try_open(intensities ? p.data + p.ext : p.code + p.ph + p.sfx + ".hkl", File_Status::Old,
                   File_Action::Read_Write);
  if (t != Try::Failed) return;
  Hkl_Substitute_Flag = true;
  // With code "job", data "dat", phase 2 and suffix "_1" the order is dat_1.int, hkl2_1.hkl,
  // job2_1.int.
  for (const std::string& name :
       {p.data + p.sfx + ".int", "hkl" + p.ph + p.sfx + ".hkl", p.code + p.ph + p.sfx + ".int"}) {
    t = try_open(name, File_Status::Old, File_Action::Read_Write);
    if (t != Try::Failed) return;
  }
  const std::string list = p.code + p.ph + ".hkl" + "," + "hkl" + p.ph + ".hkl" + "," + p.data + p.sfx + ".int";
  // After a total failure Last_File_Name holds this list, not one file's name.
  Last_File_Name = list;
  raise(" => Error opening a (hkl)-file: " + list + " Unit:" + unit_text(Run_Unit));
}

// Kind 12: the job's own background file when it exists, else the data's.
void open_background(const Pieces& p) {
  const std::string own = p.code + p.sfx + ".bac", of_data = p.data + ".bac";
  // Starting at Failed makes two missing files an error. When the job's own file exists but does
  // not open, the data's file is not tried.
  Try t = Try::Failed;
  if (runtime::File_Exists(own)) {
    t = try_open(own, File_Status::Old, File_Action::Read);
  } else if (runtime::File_Exists(of_data)) {
    t = try_open(of_data, File_Status::Old, File_Action::Read);
  }
  if (t == Try::Failed) raise(" => Error opening a BAC-file: " + own + "   - or - " + of_data);
}

// The legal kinds are exactly those with a case in unit_of_kind; a new kind has to be added to
// both.
bool legal_kind(int kind) {
  return kind == -12 || kind == -1 || (kind >= 1 && kind <= 22) || (kind >= 24 && kind <= 26);
}

int unit_of_kind(int kind) {
  switch (kind) {
    case -12: return 12;
    case -1: return 1;
    case 1: return 1;
    // Kind 2 opens two files: this is the unit of the first, and the dispatch moves Run_Unit to 8
    // for the second.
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
    case 16: return 19;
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

// Kind 11 also takes a phase number but gives it another meaning, so it is left out here and
// checked on its own.
bool uses_phase(int kind) {
  return kind == 6 || kind == 10 || kind == 15 || kind == 18 || kind == 19 || kind == 22 || kind == 24;
}

// The numbers a kind can build names from: the pattern slot of the names it
// reads, a suffix of at most three digits, the phase digits "1" to "16".
bool numbers_in_range(int kind, int pattern, int phase) {
  const std::string head = " => Error opening file of kind " + digits(kind) + ": ";
  int lowest = 0;
  // Kinds 5 and 13 index the pattern tables without a further test, so 0 is refused for them;
  // kinds 6, 12 and -12 accept 0 and work with empty data names.
  if (kind == 5 || kind == 13) lowest = 1;
  const bool reads_names = kind == 5 || kind == 13 || kind == 6 || kind == 12 || kind == -12;
  // Kinds that read no names from the tables are held only to the upper bound of 999.
  if ((reads_names && (pattern < lowest || pattern > Max_Patterns)) || pattern > 999) {
    raise(head + "Pattern number out of range: " + digits(pattern));
    return false;
  }
  if ((uses_phase(kind) && (phase < 1 || phase > Max_Phases)) || (kind == 11 && phase < -Max_Phases)) {
    raise(head + "Phase number out of range: " + digits(phase));
    return false;
  }
  return true;
}
}  // namespace

void Reset_Run_Files() {
  Suffix_Mode = false;
  Pattern_Suffix.blank();
  Run_Unit = 0;
  Last_File_Name.blank();
  Hkl_Substitute_Flag = false;
}

void Editor_Open_Run_File(int kind, int pattern, int phase) {
  // This kind opens nothing; it turns suffixes on for the calls that follow, until
  // Reset_Run_Files.
  if (kind == 1000) {
    Suffix_Mode = true;
    return;
  }
  if (!legal_kind(kind)) {
    raise(" => Illegal option nopf:" + digits(kind));
    return;
  }
  // Placed before any assignment, so a refused call leaves Run_Unit, the suffix and the last name
  // as they were.
  if (!numbers_in_range(kind, pattern, phase)) return;

  // With suffixes on, pattern 3 gives "_3" and pattern 0 a bare "_"; with them off the suffix is
  // empty.
  Pattern_Suffix = Suffix_Mode ? (pattern >= 1 ? "_" + digits(pattern) : std::string("_")) : std::string();
  Pieces p;
  p.code = Job_Controls.File_Code.trimmed();
  // Some kinds accept patterns up to 999, beyond the tables; their data pieces stay empty.
  if (pattern >= 1 && pattern <= Max_Patterns) {
    p.data = Pattern_Tables.Data_File_Code(pattern).trimmed();
    p.ext = Pattern_Tables.Data_File_Ext(pattern).trimmed();
  }
  p.sfx = Pattern_Suffix.trimmed();
  if (uses_phase(kind)) p.ph = digits(phase);
  // Must come before the dispatch, since try_open and the error reports use Run_Unit.
  Run_Unit = unit_of_kind(kind);

  switch (kind) {
    case -1: report_if_failed(try_open(p.code + ".new", File_Status::Old, File_Action::Read_Write)); break;
    // The control file is only read here (a read-only file opens too).
    case 1: report_if_failed(try_open(p.code + ".pcr", File_Status::Old, File_Action::Read)); break;
    case 2: {
      // A listing that cannot be created is reported like the summary.
      const Try t = try_replace(p.code + ".out");
      // Without the listing the summary is not attempted, and Run_Unit stays 7. On success it ends
      // at 8 with both units connected.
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
    case 5: open_data_file(p, pattern); break;
    case 6: open_hkl_file(p, pattern); break;
    case 7: report_if_failed(try_replace(p.code + p.sfx + ".fou", File_Action::Read_Write)); break;
    case 8: report_if_failed(try_replace(p.code + p.sfx + ".hkl")); break;
    case 9: report_if_failed(try_append(p.code + ".sav")); break;
    case 10:
      // After a kind 6 call that went past its first name, phase 2 without a suffix writes
      // hkl_out2.hkl in place of the job's own name.
      report_if_failed(try_replace((Hkl_Substitute_Flag ? std::string("hkl_out") : p.code) + p.ph + p.sfx + ".hkl"));
      break;
    case 11:
      // Only phases from -2 down to -16 add digits: -3 without a suffix gives "3.prf" after the
      // code, while -1, 0 and positive phases add nothing.
      report_if_failed(try_replace(p.code + p.sfx + (phase <= -2 ? digits(-phase) : std::string()) + ".prf"));
      break;
    case 12: open_background(p); break;
    case -12: {
      Try t = try_open(p.code + p.sfx + ".bac", File_Status::Unknown, File_Action::Read_Write);
      if (t == Try::Failed) t = try_open(p.data + ".bac", File_Status::Unknown, File_Action::Read_Write);
      if (t == Try::Failed) raise(" => Error opening a BAC-file: " + p.data + ".bac");
      break;
    }
    case 13: {
      const std::string irf(Pattern_Tables.IRF_File_Name(pattern).trimmed());
      // Compared with Failed alone, so the message of a refused name is not overwritten.
      if (try_open(irf, File_Status::Old, File_Action::Read) == Try::Failed) {
        Set_Editor_Error("Error opening Instrumental Resolution File: " + irf);
      }
      break;
    }
    case 14: report_if_failed(try_replace(p.code + ".sim")); break;
    case 15: report_if_failed(try_replace(p.code + p.ph + ".sch")); break;
    case 16: report_if_failed(try_replace(p.code + ".new")); break;
    case 17: report_if_failed(try_replace(pattern == 0 ? p.code + ".ins" : p.code + p.sfx + ".inp")); break;
    case 18: report_if_failed(try_replace(p.code + p.ph + ".atm")); break;
    case 19: report_if_failed(try_replace(p.code + p.ph + p.sfx + ".sub")); break;
    case 20: {
      Try t = try_open(p.code + ".shp", File_Status::Old, File_Action::Read);
      if (t == Try::Failed) t = try_open("global.shp", File_Status::Old, File_Action::Read);
      // Reported once, after both names; Last_File_Name then holds the fallback.
      report_if_failed(t);
      break;
    }
    case 21: {
      Try t = try_open(p.code + p.sfx + ".cor", File_Status::Old, File_Action::Read);
      if (t == Try::Failed) t = try_open("cor" + p.sfx + ".cor", File_Status::Old, File_Action::Read);
      report_if_failed(t);
      break;
    }
    // The suffix appears only from pattern 2 up: phase 3 with pattern 2 ends in "3_2_cltr.int",
    // with pattern 1 in "3_cltr.int".
    case 22: report_if_failed(try_replace(p.code + p.ph + (pattern <= 1 ? "" : p.sfx) + "_cltr.int")); break;
    case 24: report_if_failed(try_replace(p.code + p.ph + p.sfx + ".mic")); break;
    case 25: report_if_failed(try_replace(p.code + ".spf")); break;
    // A fixed name without the job's code: each such call replaces the previous file in the same
    // directory.
    case 26: report_if_failed(try_replace("edma.input")); break;
    default: break;
  }
}

}  // namespace qv::editor_model
