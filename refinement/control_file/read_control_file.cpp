/*
 * Turns the control file on unit 1 into the job tables in one forward pass, and stops at the first
 * step that fails. The steps return a bool and put the reason in the error store, or the
 * resolution-file reader sets the run error flag, so the caller learns of a failure from that
 * shared state. Records are taken in file order, so a step that finds a record meant for the next
 * one pushes it back. Between the reading steps, derived settings rewrite switches already read,
 * and these decide which later lines are expected. A closing step runs on success and failure
 * alike and ends the debug listing.
 */
#include "refinement/control_file/read_control_file.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/spacegroups/settings_table.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/pattern_blocks.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/control_file/instrument_lines.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;
using tables::Control_File_Head;
using tables::Job_Controls;
using tables::Pattern_Tables;
using tables::Run_Dimensions;
using tables::Run_File_Names;

namespace {

// Empty until Set_IRF_Reader fills it, and tested before each use, so an empty one means
// observed_data::Read_IRF_File. Being thread_local, a reader installed on one thread does not act
// on another.
thread_local IRF_Reader irf_reader;

// 41 characters long with its final blank; read_comment_lines uses that length as the offset of
// the number, so the two must change together.
constexpr std::string_view Chi2_Text = "! Current global Chi2 (Bragg contrib.) = ";


// Names held in fixed-length fields may carry trailing blanks, which must not become part of the
// path that is looked up.
bool file_exists(std::string_view name) { return runtime::File_Exists(runtime::Trim_Right(name)); }

// ---- The title, the comment lines and the NPATT lines ------------------------

bool read_title() {
  std::string rec;
  // Read without echo because the debug listing cannot be open yet: the title itself decides
  // whether there is one, and is then written to it below.
  if (read_record(rec, false) != runtime::Io_Ok) {
    store_error({"  Error reading the *.PCR at the first line"}, -2);
    return false;
  }
  Control_File_Head.Title = std::string_view(rec).substr(0, std::min<std::size_t>(rec.size(), tables::Title_Length));
  if (text::Lower_Case(Control_File_Head.Title.view()).find("print_pcr") != std::string::npos) {
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Replace;
    opt.action = runtime::File_Action::Read_Write;
    // A listing that cannot be opened is no error. Debug_Listing_Unit then stays 0, and the
    // reading goes on without it.
    if (runtime::Open_Unit(Debug_Unit, "debug_PCR.lst", opt) == runtime::Io_Ok) {
      Debug_Listing_Unit = Debug_Unit;
      runtime::Write_Record(Debug_Unit, Control_File_Head.Title.trimmed());
    }
  }
  return true;
}

// Comment lines up to the first other record, which is left in `first`.
bool read_comment_lines(std::string& first) {
  for (;;) {
    std::string rec;
    const int st = read_record(rec);
    // The end of the file is a failure here too, since the job lines must still follow the
    // comments.
    if (st != runtime::Io_Ok) {
      store_record_failure(st, "the comment lines");
      return false;
    }
    const std::string la = left_adjusted(rec);
    if (la.empty() || la[0] != '!') {
      first = la;
      return true;
    }
    // The line starts with "!" after left adjustment, so with the text at its start the number
    // begins at index 41. A line that ends at the "=" is 40 characters long once trimmed and is
    // passed over.
    if (la.find(Chi2_Text) != std::string::npos && la.size() > 41) {
      // Read into a copy, so a number that cannot be read leaves the stored value as it was.
      float chi2 = Control_File_Head.Previous_Chi2;
      if (list_read(std::string_view(la).substr(41), {chi2})) Control_File_Head.Previous_Chi2 = chi2;
    }
  }
}

// Takes the NPATT record already read by read_comment_lines, then reads the W_PAT record after it.
// An unreadable pattern count is an error, but unreadable flags or weights fall back to 1 for
// every pattern.
bool read_npatt_lines(const std::string& npatt_line) {
  int npatt = 0;
  const std::string_view s = npatt_line;
  if (!list_read(s.substr(5, std::min<std::size_t>(10, s.size() - 5)), {npatt})) {
    store_error({format_line("(a,i6)", {" The number of patterns of the NPATT line cannot be read at line",
                                        text::FindFMT_Line_Number})});
    return false;
  }
  // Checked before the count sizes the vectors below and bounds the loops over the pattern tables.
  if (npatt < 1 || npatt > tables::Max_Patterns) {
    store_error({format_line("(a,i8,a)", {" Number of patterns NPATT =", npatt, " outside 1 to 80"})});
    return false;
  }
  Run_Dimensions.NPATT = npatt;
  std::vector<int> flags(static_cast<std::size_t>(npatt), 1);
  // The items refer to the elements of flags, so flags has its full size beforehand and must not
  // grow while they are in use.
  std::vector<runtime::In_Item> items;
  for (int& f : flags) items.emplace_back(f);
  // A list that fails part-way may have filled some flags already, so the whole vector is set back
  // to 1 rather than left mixed.
  if (s.size() < 15 || !list_read(s.substr(14), items)) flags.assign(flags.size(), 1);
  for (int n = 1; n <= npatt; ++n) Control_File_Head.Pattern_Use_Flags[n] = flags[static_cast<std::size_t>(n - 1)];

  std::string rec;
  const int st = read_record(rec);
  if (st != runtime::Io_Ok) {
    store_record_failure(st, "the W_PAT line");
    return false;
  }
  std::vector<float> w(static_cast<std::size_t>(npatt), 1.0f);
  std::vector<runtime::In_Item> witems;
  for (float& x : w) witems.emplace_back(x);
  // The first five characters, the width of the W_PAT keyword, are skipped without being checked.
  // As with the flags, a list that is too short counts as no list: two weights for three patterns
  // give 1, 1, 1.
  if (rec.size() < 6 || !list_read(std::string_view(rec).substr(5), witems)) w.assign(w.size(), 1.0f);
  for (int n = 1; n <= npatt; ++n) Control_File_Head.W_PAT[n] = w[static_cast<std::size_t>(n - 1)];
  return true;
}

// Splits a data-file answer or name into name and extension: the extension
// is the text from the last dot of the file's own name on ("my.run.dat":
// "my.run" and ".dat"; a dot of a folder, "../runs.2024/x", is no
// extension).
bool split_data_name(std::string_view given, int pattern) {
  const std::size_t dot = os::extension_dot(given);
  std::string_view name = given.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : given.substr(dot);
  // The extension is counted with its dot, so ".dat" takes 4 of the 6 characters. Both parts are
  // checked before either is stored, so a refused name leaves the earlier entries of the pattern
  // alone.
  if (name.size() > static_cast<std::size_t>(tables::File_Name_Length) || ext.size() > 6) {
    store_error({format_line("(a,a,i3)", {" Data-file name or extension longer than its field (512 and 6",
                                          " characters) -> Pattern#", pattern})});
    return false;
  }
  Run_File_Names.Data_File_Name[pattern] = name;
  Run_File_Names.Data_File_Ext[pattern] = ext;
  return true;
}

// Used in the single-pattern form when pattern 1 has no data file yet. An empty answer takes the
// file code as the name and leaves the extension blank.
void prompt_data_file() {
  run_services::Write_Message("==> Give the name of data file (yy for yy.dat)  ");
  run_services::Write_Message("                           (yy.uxd, or yy.acq)  ");
  run_services::Write_Message(std::string("                 (<cr> =") +
                              std::string(Run_File_Names.File_Code().trimmed()) + "): ");
  runtime::Fixed_Text<512> answer;
  run_services::Clear_String(answer);
  const std::string given = left_adjusted(answer.view());
  if (given.empty()) {
    Run_File_Names.Data_File_Name[1] = Run_File_Names.File_Code().view();
    Run_File_Names.Data_File_Ext[1].blank();
    return;
  }
  split_data_name(given, 1);
}

// ---- The run tables made ready -----------------------------------------------

bool prepare_run_tables() {
  // The arrays of the last run that keep their shape are kept, cleared, and
  // the others made again.
  dimensions::Read_Dimension_File();
  dimensions::Allocate_Refinement_Arrays();
  // The flags and weights of the control file head were read before this reset and are used after
  // it, so they must stay outside what it clears.
  tables::Reset_Job_Data();
  for (int n = 1; n <= tables::Max_Patterns; ++n) {
    Pattern_Tables(n).Dum_Pattern_Factor = 0.0f;
    Pattern_Tables(n).Xray_Pattern = 0;
  }
  Job_Controls.Convergence_Tests = 1;
  // The head records read so far are counted in this line number; handing it over keeps the
  // numbers in later error messages in step with the file.
  text::Reset_FindFMT(text::FindFMT_Line_Number);
  // The weights are divided by their sum over the patterns in use; with no
  // pattern in use (or weights adding up to 0) there is nothing to divide by.
  float sum = 0.0f;
  bool any_used = false;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    if (Control_File_Head.Pattern_Use_Flags[n] != 0) {
      any_used = true;
      sum += Control_File_Head.W_PAT[n];
    }
  // Tested before the division below. Weights of opposite sign can add up to 0 even when patterns
  // are in use, hence the two messages.
  if (!any_used || sum == 0.0f) {
    store_error({any_used ? " The weights of the patterns in use (W_PAT) add up to 0: they cannot be normalised"
                          : " No pattern is in use (every flag of the NPATT line is 0)"});
    return false;
  }
  // Patterns not in use are divided as well, though they add nothing to the sum. Weights 1 and 3
  // with both in use become 0.25 and 0.75; with the second flag 0 the sum is 1 and they stay 1 and
  // 3.
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) Control_File_Head.W_PAT[n] /= sum;
  return true;
}

// ---- The job lines and the pattern weights -----------------------------------

bool check_nph() {
  // Nph bounds loops over the phase tables, so this check follows directly on the line that holds
  // it. A value of 0 passes and becomes 1 in derived_settings_first.
  if (Job_Controls.Nph < 0 || Job_Controls.Nph > tables::Max_Phases) {
    store_error({format_line("(a,i8,a)", {" Number of phases Nph =", Job_Controls.Nph, " outside 0 to 16"})});
    return false;
  }
  return true;
}

// Three spellings count, and the keyword must stand in the first column, as the record is not
// left-adjusted. A record shorter than four characters simply does not match.
bool is_weight_line(std::string_view rec) {
  const std::string_view k = rec.substr(0, 4);
  return k == "WGHT" || k == "Wght" || k == "wght";
}

// Fills the WGHT entry of `pattern` from a weight line.
bool take_weight_line(std::string_view rec, int pattern) {
  auto& entry = dimensions::Refinement_Arrays.WGHT(pattern).field;
  std::array<float, 6> v{};
  std::string word;
  // Six numbers and a closing word must all be there. If one is missing the line is not refused:
  // the whole entry takes the default set below, whose first number depends on the form of the
  // file.
  const bool ok = rec.size() > 4 && list_read(rec.substr(4), {v[0], v[1], v[2], v[3], v[4], v[5], word});
  if (!ok) {
    entry = {0.0f, Control_File_Head.Single_Pattern_Form ? 0.1f : 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
    return true;
  }
  if (word.size() > 6) {
    store_error({format_line("(a,i6,a,i3)", {" WGHT line", text::FindFMT_Line_Number,
                                             ": word longer than 6 characters -> Pattern#", pattern})});
    return false;
  }
  // The entry has the refine flag first and the six numbers after it: "WGHT 0.1 0 0 0 0 0.3
  // refine" is stored as 1, 0.1, 0, 0, 0, 0, 0.3. Another word than "refine" gives the flag 0.
  entry[0] = word == "refine" ? 1.0f : 0.0f;
  for (int k = 0; k < 6; ++k) entry[static_cast<std::size_t>(k + 1)] = v[static_cast<std::size_t>(k)];
  return true;
}

// The next record that is not a comment, pushed back when it is no weight
// line. Gives 1 for a weight line (in `rec`), 0 for none, -1 on failure.
int next_weight_line(std::string& rec) {
  for (;;) {
    const int st = read_record(rec);
    if (st != runtime::Io_Ok) {
      store_record_failure(st, "the WGHT lines");
      return -1;
    }
    // Comments skipped here stay consumed; the push-back below returns just the one record that
    // followed them.
    if (!rec.empty() && rec[0] == '!') continue;
    if (is_weight_line(rec)) return 1;
    push_back();
    return 0;
  }
}

// Runs once, after the job lines. The change of Job that derived_settings_second makes for Cry 4
// does not upset the result: 1 becomes 3, and both set the switch, while 0, 2, 4 and -4 do not set
// it through Job.
void set_job_switches() {
  Job_Controls.Opt_Switch = Job_Controls.Opt == 1;
  Job_Controls.Aut_Switch = Job_Controls.Aut == 1;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    p.Job_Ilo_Switch = p.Job == 1 || p.Job == 3 || p.Ilo == 3 || p.Ilo == -2;
  }
}

// Reads the job values in the layout of the file's form: one line for everything in the
// single-pattern form, otherwise a common line and then one line per pattern. Each letter of the
// type string stands for one item, so string and list must be changed together.
bool read_job_lines() {
  auto& j = Job_Controls;
  if (Control_File_Head.Single_Pattern_Form) {
    auto& p = Pattern_Tables(1);
    if (!read_data_line("iiiiiiiiiiiiiiiiiii",
                        {p.Job, p.Npr, j.Nph, p.Nba, p.Nex, p.Nsc, p.Nor, j.Dum, p.Iwg, p.Ilo, j.Ias, p.Res,
                         p.Ste, j.Nre, j.Cry, p.Uni, p.Cor, j.Opt, j.Aut}))
      return false;
    // Must come before the tests of Cry further down, which then treat the job like one that gave
    // Cry 1 itself.
    if (p.Uni == 10 && j.Cry == 0) j.Cry = 1;
    if (!check_nph()) return false;
    if (p.Iwg == 3) {
      std::string rec;
      // Several weight lines may follow one another here; each overwrites the entry, so the last
      // one stands. The loop ends at the first other record, which next_weight_line has pushed
      // back.
      for (;;) {
        const int got = next_weight_line(rec);
        if (got < 0) return false;
        if (got == 0) break;
        if (!take_weight_line(rec, 1)) return false;
      }
    }
  } else {
    if (!read_data_line("iiiiiii", {j.Nph, j.Dum, j.Ias, j.Nre, j.Cry, j.Opt, j.Aut})) return false;
    if (!check_nph()) return false;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      auto& p = Pattern_Tables(n);
      if (!read_data_line("iiiiiiiiiiiiii", {p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res,
                                             p.Ste, p.Uni, p.Cor, p.Anm, p.Int}))
        return false;
      if (p.Int != 0) p.Int_Pattern = true;
    }
    // A second loop, because the weight lines stand after the job lines of all patterns. Each
    // pattern with Iwg 3 takes at most one, in pattern order, and a missing line is accepted.
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      if (Pattern_Tables(n).Iwg != 3) continue;
      std::string rec;
      const int got = next_weight_line(rec);
      if (got < 0) return false;
      if (got == 1 && !take_weight_line(rec, n)) return false;
    }
  }
  set_job_switches();
  // Has to precede the copy of Int_Pattern into Run_File_Names, which read_file makes after this
  // step.
  if (j.Cry >= 1) Pattern_Tables(1).Int_Pattern = true;
  if (j.Cry == 3) dimensions::Allocate_SA_Work();
  return true;
}

// ---- The data-file names -----------------------------------------------------

// The next record that is not a comment, left-adjusted.
int next_name_record(std::string& name) {
  for (;;) {
    std::string rec;
    const int st = read_record(rec);
    if (st != runtime::Io_Ok) return st;
    name = left_adjusted(rec);
    // A blank record is not skipped: it comes back as an empty name, and the caller has to deal
    // with it.
    if (name.empty() || name[0] != '!') return st;
  }
}

// Reads one name per pattern, for the multi-pattern form. The record is read even when its name is
// not used, since otherwise the next step would take a file name for its own line.
bool read_data_file_names() {
  const bool from_driver = tables::Sequential_Mode == 1 && !tables::Multi_Pattern_Sequential;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    std::string name;
    const int st = next_name_record(name);
    if (st != runtime::Io_Ok) {
      store_record_failure(st, "the data-file names");
      return false;
    }
    if (from_driver) {
      Run_File_Names.Data_File_Name[n] = Run_File_Names.Data_File_Name[1];
      Run_File_Names.Data_File_Ext[n] = Run_File_Names.Data_File_Ext[1];
    } else if (n == 1 && tables::Data_File_From_Command_Line) {
      // The command line's data file stands; the run says which it replaces.
      const std::string given = std::string(Run_File_Names.Data_File_Name[1].trimmed()) +
                                std::string(Run_File_Names.Data_File_Ext[1].trimmed());
      // The control file may give the name with or without extension: with "run1.dat" from the
      // command line, both "run1.dat" and "run1" count as the same file and no message is written.
      if (name != given && name != std::string(Run_File_Names.Data_File_Name[1].trimmed())) {
        run_services::Write_Message(" => Pattern# 1 is read from " + given +
                                    ", the data file named on the command line, not from " + name +
                                    " named in the control file");
      }
    } else {
      if (!split_data_name(name, n)) return false;
      // A name without extension is tried as .dat first. The .int choice is not tested here, but
      // the existence check below catches it.
      if (Run_File_Names.Data_File_Ext[n].is_blank()) {
        const std::string base(Run_File_Names.Data_File_Name[n].trimmed());
        Run_File_Names.Data_File_Ext[n] = file_exists(base + ".dat") ? ".dat" : ".int";
      }
    }
    const std::string full = std::string(Run_File_Names.Data_File_Name[n].trimmed()) +
                             std::string(Run_File_Names.Data_File_Ext[n].trimmed());
    if (!file_exists(full)) {
      store_error({format_line("(a,i3)", {" The data file: " + full + " does not exist! -> Pattern#", n})});
      return false;
    }
  }
  return true;
}

// ---- The scattering counts, resolution-file names and counts of the job ------

bool store_scattering_counts() {
  // Runs before derived_settings_first may lower NPATT to 1, so the patterns dropped there are
  // checked as well. Nsc keeps its sign, and the count goes to a field of its own.
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    if (std::abs(p.Nsc) > tables::Max_Scattering_Entries) {
      store_error({format_line("(a,i8,a,i3)", {" Too many additional scattering factors: Nsc =", p.Nsc,
                                               " (at most 30) -> Pattern#", n})});
      return false;
    }
    p.Scattering_Entries = std::abs(p.Nsc);
  }
  return true;
}

// Must run before the resolution-file names are read: with Cry not 0 it clears Res, and no name
// record is then expected. The loop covers the whole table, not just the patterns of the job.
void derived_settings_first() {
  auto& j = Job_Controls;
  if (j.Cry != 0) {
    Run_Dimensions.NPATT = 1;
    for (auto& p : Pattern_Tables.entry) p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0;
    j.Dum = 0;
  } else if (j.Dum == 3) {
    for (int n = 1; n <= tables::Max_Patterns; ++n) Pattern_Tables(n).Dum_Pattern_Factor = 1.0f;
  }
  // Done after the range check, so the later loops over phases have at least one to work on.
  if (j.Nph == 0) j.Nph = 1;
}

// The names of all patterns are collected before a resolution file is opened, because their
// records follow one another in the control file. Patterns with Res 0 have no record.
bool read_resolution_file_names() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (Pattern_Tables(n).Res == 0) continue;
    std::string name;
    if (next_name_record(name) != runtime::Io_Ok) {
      store_error({format_line("(a,i3)", {" Error reading the name of resolution file of pattern ", n})});
      return false;
    }
    if (name.size() > static_cast<std::size_t>(tables::File_Name_Length)) {
      store_error({format_line("(a,i3)", {" Resolution-file name longer than 512 characters -> Pattern#", n})});
      return false;
    }
    Run_File_Names.IRF_File_Name[n] = name;
    if (!file_exists(name)) {
      store_error({format_line("(a,i3)", {" The IRF file: " + name + " does not exist! -> Pattern#", n})});
      return false;
    }
  }
  return true;
}

bool check_counts_and_read_resolution() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    // Nba carries two facts, separated here: -12 becomes sign -1 and count 12, while 0 counts as
    // positive. Later code can then use Nba directly as a number of points.
    p.Background_Sign = p.Nba < 0 ? -1 : 1;
    p.Nba = std::abs(p.Nba);
    if (p.Nba > tables::Max_Background_Points) {
      store_error({format_line("(a,i4)", {"         Number of backg. points/pattern:", p.Nba}),
                   format_line("(a,i4)", {" Maximum Number of backg. points/pattern:", 277}),
                   " Too many background points "});
      return false;
    }
    if (p.Nex > tables::Max_Excluded_Regions) {
      store_error({format_line("(a,i4)", {"          Number of excl. regions/pattern: ", p.Nex}),
                   format_line("(a,i4)", {"  Maximum number of excl. regions/pattern: ", 30}),
                   " Too many excluded regions "});
      return false;
    }
    if (p.Res != 0) {
      if (irf_reader)
        irf_reader(n);
      else
        observed_data::Read_IRF_File(n);
      // The reader returns nothing, so its failure shows in the run error flag alone. Without this
      // test the loop would go on to the next pattern.
      if (tables::Run_Error_State.Run_Error_Flag) return false;
    }
  }
  return true;
}

// ---- The output lines and what follows from them -----------------------------

bool read_profile_points_name(int n) {
  // Called right after the switches of a pattern are read, because with Ipr -2 the name is the
  // next record that is not a comment. Ipr -1 takes the file code and reads no record; other
  // values leave the field untouched.
  auto& p = Pattern_Tables(n);
  if (p.Ipr == -1) {
    p.Profile_Points_File = Run_File_Names.File_Code().view();
  } else if (p.Ipr == -2) {
    std::string name;
    if (next_name_record(name) != runtime::Io_Ok || name.size() > static_cast<std::size_t>(tables::File_Name_Length)) {
      store_error({format_line("(a,i3)", {" Error reading the name of *.spr file of pattern ", n})});
      return false;
    }
    p.Profile_Points_File = name;
  }
  return true;
}

bool read_output_switches() {
  auto& j = Job_Controls;
  if (Control_File_Head.Single_Pattern_Form) {
    auto& p = Pattern_Tables(1);
    if (!read_data_line("iiiiiiiiiiiiiiiii", {p.Ipr, p.Ppl, p.Ioc, j.Mat, j.Pcr, p.Ls1, p.Ls2, p.Ls3, j.NLI,
                                              p.Prf, p.Ins, j.Rpa, j.Sym, p.Hkl, p.Fou, j.Sho, p.Ana}))
      return false;
    // A pattern with a resolution file does not keep Ioc 0; a value other than 0 from the file
    // stands. Res is already 0 here for jobs with Cry not 0.
    if (p.Ioc == 0 && p.Res != 0) p.Ioc = 1;
    return read_profile_points_name(1);
  }
  if (!read_data_line("iiiiii", {j.Mat, j.Pcr, j.NLI, j.Rpa, j.Sym, j.Sho})) return false;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    if (!read_data_line("iiiiiiiiiii", {p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana}))
      return false;
    if (p.Ioc == 0 && p.Res != 0) p.Ioc = 1;
    if (!read_profile_points_name(n)) return false;
  }
  return true;
}

// Overrides output switches just read, so it has to follow read_output_switches. Ls2 is not among
// the values changed, so the choice made for a live plot request survives.
void derived_settings_second() {
  auto& j = Job_Controls;
  if (std::abs(j.Cry) >= 2) {
    for (auto& p : Pattern_Tables.entry) {
      p.Ppl = p.Ls1 = p.Ls3 = p.Ana = p.Hkl = 0;
      p.Ioc = 1;
    }
    j.Mat = j.Sho = 0;
    if (j.Cry == 4) {
      j.Nph = 1;
      // Remaps Job of pattern 1 for Cry 4: 0 to 2, 1 to 3 and 4 to -4; other values stay.
      int& job = Pattern_Tables(1).Job;
      if (job == 0)
        job = 2;
      else if (job == 1)
        job = 3;
      else if (job == 4)
        job = -4;
    }
  }
  // Comes after the Cry block so that its values win where both apply: Sho, set to 0 above, ends
  // as 1. Rpa 0 becomes -2 and -1 becomes -4, and other values are kept.
  if (tables::Sequential_Mode == 1) {
    if (j.Rpa == 0)
      j.Rpa = -2;
    else if (j.Rpa == -1)
      j.Rpa = -4;
    j.Sym = 0;
    for (auto& p : Pattern_Tables.entry) {
      p.Ipr = p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Fou = p.Ana = 0;
      p.Ioc = 1;
    }
    j.Mat = 0;
    j.Pcr = 1;
    j.Sho = 1;
  }
}

// ---- The plot lines of the running refinement --------------------------------

void adjust_single_pattern_plot() {
  if (Job_Controls.Cry == 0) {
    for (int ph = 1; ph <= Job_Controls.Nph; ++ph)
      if (tables::Phase_Pattern_Tables(ph, 1).Irf == 4) Pattern_Tables(1).Ls2 = 0;
  } else if (tables::Phase_Pattern_Tables(1, 1).Irf == 0) {
    tables::Phase_Pattern_Tables(1, 1).Irf = 4;
  }
}

// These lines are optional, so a missing heading, the end of the file or unreadable values end the
// search without an error and leave the defaults set here: pattern 1 over its range Thmin to
// Thmax.
void read_live_plot_lines() {
  auto& j = Job_Controls;
  j.Plot_Pattern = 1;
  Pattern_Tables(1).Plot_Xmin = Pattern_Tables(1).Thmin;
  Pattern_Tables(1).Plot_Xmax = Pattern_Tables(1).Thmax;
  const int npatt = Run_Dimensions.NPATT;
  for (;;) {
    std::string rec;
    // Reads on past unrelated records until the heading turns up, so this step must stay the last
    // one that reads the file.
    if (read_record(rec) != runtime::Io_Ok) break;
    if (rec.find("Pattern to plot") == std::string::npos) continue;
    std::string values;
    if (read_record(values, false) != runtime::Io_Ok) break;
    float x1 = 0.0f, x2 = 0.0f;
    int n = 0;
    if (!list_read(values, {x1, x2, n})) break;
    // A pattern number outside the job is ignored: the first pattern stays.
    if (n >= 1 && n <= npatt) {
      Pattern_Tables(n).Plot_Xmin = x1;
      Pattern_Tables(n).Plot_Xmax = x2;
      j.Plot_Pattern = n;
    }
    if (npatt > 1) return;
    j.Plot_Pattern = 1;
    break;
  }
  if (npatt == 1) adjust_single_pattern_plot();
}

// Called for every outcome of read_file. The plot defaults are filled in after a complete reading,
// whereas the debug listing is closed either way, and its unit set to 0 so that it is not taken
// for open afterwards.
void close_reading(bool read) {
  auto& j = Job_Controls;
  if (read) {
    if (j.Plot_Pattern == 0) j.Plot_Pattern = 1;
    if (Pattern_Tables(j.Plot_Pattern).Ls2 == 0) Pattern_Tables(j.Plot_Pattern).Ls2 = 4;
  }
  if (Debug_Listing_Unit > 0) {
    runtime::Close_Unit(Debug_Listing_Unit);
    Debug_Listing_Unit = 0;
  }
}

bool read_file(std::optional<int> live_plot_request) {
  // A fresh head: one pattern in use, of weight 1, until the NPATT line
  // says otherwise.
  auto& head = Control_File_Head;
  // Replaced before the title is read, so nothing from an earlier run, such as its Chi2 or pattern
  // weights, shows through when the new file lacks the lines.
  head = tables::Control_File_Head_Type{};
  head.W_PAT[1] = 1.0f;
  head.Pattern_Use_Flags.fill(1);
  // Patterns count from 1, so element 0 belongs to none.
  head.Pattern_Use_Flags[0] = 0;
  Run_Dimensions.NPATT = 1;
  tables::Cell_Stored_Flag.fill(false);
  Job_Controls.Opt_Switch = Job_Controls.Aut_Switch = false;

  if (!read_title()) return false;
  std::string first;
  if (!read_comment_lines(first)) return false;
  const std::string_view key = std::string_view(first).substr(0, 5);
  if (key == "NPATT" || key == "npatt") {
    head.Single_Pattern_Form = false;
    if (!read_npatt_lines(first)) return false;
  } else {
    // The record that ended the comments is already the job line, and read_job_lines has to find
    // it again.
    push_back();
    if (Run_File_Names.Data_File_Name[1].is_blank()) prompt_data_file();
  }
  if (!prepare_run_tables()) return false;
  if (!read_job_lines()) return false;
  if (!head.Single_Pattern_Form && !read_data_file_names()) return false;
  // Copied while NPATT still has the value from the file; derived_settings_first may reduce it
  // just below.
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    Run_File_Names.Intensity_Pattern[n] = Pattern_Tables(n).Int_Pattern;
  if (!store_scattering_counts()) return false;
  sg_tables::Fill_Setting_Table();
  derived_settings_first();
  if (!read_resolution_file_names()) return false;
  if (!check_counts_and_read_resolution()) return false;
  if (!read_output_switches()) return false;
  // Placed after the output switches, which supply Ls2. If a pattern already has 4 there, the
  // choice of the file is kept.
  if (live_plot_request && *live_plot_request == 1) {
    bool any = false;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) any = any || Pattern_Tables(n).Ls2 == 4;
    if (!any) Pattern_Tables(1).Ls2 = 4;
  }
  derived_settings_second();
  if (!read_instrument_lines()) return false;
  if (!read_cycle_lines()) return false;
  if (Job_Controls.Cry == 0 && !read_background_lines()) return false;
  if (!read_scattering_factors()) return false;
  Read_Pattern_And_Phase_Blocks();
  // The block reader returns nothing, so the error code is the sign that it failed.
  // Read_Control_File sets the code to 0 at the start, which makes this test meaningful.
  if (text::FindFMT_Error_Code != 0) return false;
  if (!Read_Head_Only && !Skip_Phase_Symmetry) {
    Set_Phase_Symmetry();
    if (text::FindFMT_Error_Code != 0) return false;
  }
  read_live_plot_lines();
  return true;
}

}  // namespace

void Set_IRF_Reader(IRF_Reader reader) { irf_reader = std::move(reader); }

void Read_Control_File(std::optional<int> live_plot_request) {
  // Error state left from an earlier reading has to go first: read_file tests both the error code
  // and the run error flag, and would take an old error for a new one.
  text::Reset_FindFMT();
  text::FindFMT_Error_Code = 0;
  tables::Reset_Run_Error();
  Debug_Listing_Unit = 0;
  close_reading(read_file(live_plot_request));
}

void Read_Vary_Fix_Lines(int pattern) {
  auto& p = Pattern_Tables(pattern);
  // Looks at one record that is not a comment and takes it or pushes it back. The given flag is
  // set on a match and never cleared here.
  const auto look_for = [](std::string_view key, tables::Control_Line& line, bool& given) {
    for (;;) {
      std::string rec;
      if (read_record(rec) != runtime::Io_Ok) return;
      if (!rec.empty() && rec[0] == '!') continue;
      if (rec.find(key) != std::string::npos) {
        line = rec;
        given = true;
      } else {
        push_back();
      }
      return;
    }
  };
  // The order is fixed. If FIX stands before VARY, the first search pushes the FIX record back,
  // the second takes it, and the VARY record after it is left for the next reader. A record that
  // holds both words counts as VARY.
  look_for("VARY", p.Vary_Line, p.Vary_Given);
  look_for("FIX", p.Fix_Line, p.Fix_Given);
}

}  // namespace qv::control_file
