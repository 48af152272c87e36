/*
 * Reads the control file in one forward pass, each step taking records from the shared unit and
 * storing them in the job, pattern and dimension tables. The calls in read_file follow the order
 * of the records, so a step that takes one record too many or too few shifts everything after it.
 * The layout flag and the number of patterns are settled first and decide which lines the later
 * steps expect. A step that returns false ends the reading; the entry point drops that result,
 * because failures are reported through the shared error state.
 */
#include "editor/editor_reader/read_control_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_reader/instrument_lines.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"
#include "editor/editor_resolution/resolution_file.h"
#include "library/spacegroups/settings_table.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Job_Controls;
using editor_model::Max_Patterns;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

// Held per thread: a thread that has not installed its own services sees empty entries, even when
// another thread has installed them.
thread_local Reader_Services services;

// Longest name accepted. For data files the limit applies to the name without its extension, for
// the other files to the whole name.
constexpr int Name_Length = 512;

bool file_exists(std::string_view name) { return runtime::File_Exists(runtime::Trim_Right(name)); }

// ---- The title, the comment lines and the NPATT lines ------------------------

bool read_title() {
  std::string rec;
  if (read_record(rec, false) != runtime::Io_Ok) {
    store_error({"  Error reading the *.PCR at the first line"}, -2);
    return false;
  }
  auto& j = Job_Controls;
  j.Job_Title = std::string_view(rec).substr(0, std::min<std::size_t>(rec.size(), 150));
  j.Global_Chi2 = 0.0f;
  // The search runs on the stored title, in any letter case. The title was cut to 150 characters
  // first, so a keyword beyond that column has no effect.
  j.Print_Pcr = text::Lower_Case(j.Job_Title.view()).find("print_pcr") != std::string::npos;
  j.Debug_Unit = 0;
  if (j.Print_Pcr) {
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Replace;
    opt.action = runtime::File_Action::Read_Write;
    // A listing that cannot be opened is not an error: Debug_Unit stays 0, and the listing calls
    // do nothing for a unit of 0.
    if (runtime::Open_Unit(Listing_Unit, "debug_PCR.lst", opt) == runtime::Io_Ok) {
      j.Debug_Unit = Listing_Unit;
      // The title was read before the listing existed, so it is written here by hand. Later
      // records are listed as they are read or kept.
      runtime::Write_Record(Listing_Unit, j.Job_Title.trimmed());
    }
  }
  return true;
}

// The header comments; the first other line, left-adjusted, in `first`.
bool read_header_comments(std::string& first) {
  for (;;) {
    std::string rec;
    const int st = read_record(rec, false);
    if (st != runtime::Io_Ok) {
      store_record_failure(st, "the header comments");
      return false;
    }
    first = left_adjusted(rec);
    // A blank record also ends the header and comes back as an empty text, which the caller gives
    // back like any other line without the NPATT key. Since the text is left-adjusted, "!" after
    // leading blanks still marks a comment.
    if (first.empty() || first[0] != '!') return true;
    list_line(rec);
    // The global Chi2 that the last refinement noted, kept for the save.
    constexpr std::string_view chi2_text = "! Current global Chi2 (Bragg contrib.) = ";
    if (const std::size_t at = first.find(chi2_text); at != std::string::npos) {
      float chi2 = 0.0f;
      // With several such comments the last readable number wins; one that cannot be read leaves
      // the earlier value.
      if (list_read(std::string_view(first).substr(at + chi2_text.size()), {chi2})) Job_Controls.Global_Chi2 = chi2;
    }
  }
}

// Needs a line that starts with the five-letter key, so that the offsets from 5 on are valid. A
// line holding the key alone gives an empty count field and is refused.
bool read_npatt_lines(std::string_view line) {
  int npatt = 0;
  // The count is looked for in columns 6 to 15 only, and the first integer there is taken.
  if (!list_read(line.substr(5, std::min<std::size_t>(10, line.size() - 5)), {npatt})) {
    store_error({format_line("(a,i6)", {" The number of patterns of the NPATT line cannot be read at line",
                                        text::FindFMT_Line_Number})});
    return false;
  }
  if (npatt < 1 || npatt > Max_Patterns) {
    store_error({format_line("(a,i8,a)", {" Number of patterns NPATT =", npatt, " outside 1 to 7"})});
    return false;
  }
  Run_Dimensions.NPATT = npatt;
  std::vector<int> flags(static_cast<std::size_t>(npatt), 1);
  std::vector<runtime::In_Item> items(flags.begin(), flags.end());
  // Flags are read from column 15 on. "NPATT 3 1 0 1" has 13 characters, so its flags are not seen
  // and all three patterns are in use. A read that fails part way may already have changed some
  // entries, hence the refill of the whole list with 1.
  if (line.size() < 15 || !list_read(line.substr(14), items)) flags.assign(flags.size(), 1);
  for (int n = 1; n <= npatt; ++n) Pattern_Tables.Pattern_Flags(n) = flags[static_cast<std::size_t>(n - 1)];

  std::string rec;
  const int st = read_record(rec);
  if (st != runtime::Io_Ok) {
    store_record_failure(st, "the W_PAT line");
    return false;
  }
  std::vector<float> w(static_cast<std::size_t>(npatt), 1.0f);
  std::vector<runtime::In_Item> witems(w.begin(), w.end());
  // The weights start at column 6, after a key that is not checked. If they cannot all be read,
  // every pattern gets weight 1.
  if (rec.size() < 6 || !list_read(std::string_view(rec).substr(5), witems)) w.assign(w.size(), 1.0f);
  for (int n = 1; n <= npatt; ++n) Pattern_Tables.W_PAT(n) = w[static_cast<std::size_t>(n - 1)];
  Job_Controls.Single_Pattern_Layout = false;
  return true;
}

// ---- The model made ready for the job ----------------------------------------

bool prepare_model() {
  // The arrays of an earlier reading with the same dimensions are kept (the
  // reset clears them): releasing and allocating them again costs more than
  // reading a small file.
  editor_model::Editor_Read_Dimension_File();
  if (!editor_model::Editor_Reuse_Refinement_Arrays()) {
    editor_model::Editor_Free_Refinement_Arrays();
    if (!editor_model::Editor_Allocate_Refinement_Arrays()) return false;
  }
  // The reset comes after the NPATT and W_PAT lines were stored, and the code below still uses the
  // pattern count, flags, weights and layout flag. A change to the reset has to keep those values.
  editor_model::Editor_Reset_Job_Data();
  // Every weight is divided by the sum over the patterns in use; with no
  // pattern in use, or weights adding up to 0, there is nothing to divide by.
  float sum = 0.0f;
  bool any_used = false;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    if (Pattern_Tables.Pattern_Flags(n) != 0) {
      any_used = true;
      sum += Pattern_Tables.W_PAT(n);
    }
  if (!any_used || sum == 0.0f) {
    // The W_PAT line is the last one read, so the current count names it; the NPATT line is the
    // one before, hence line - 1 in the second message.
    const int line = Job_Controls.Single_Pattern_Layout ? 0 : text::FindFMT_Line_Number;
    store_error({any_used ? format_line("(a,i6)", {" The weights of the patterns in use add up to 0 (W_PAT) at line", line})
                          : format_line("(a,i6)", {" No pattern is in use: every flag of the NPATT line is 0 at line", line - 1})});
    return false;
  }
  // Patterns not in use are divided too, although the sum leaves them out. Flags 1 0 1 with
  // weights 2 5 2 give the sum 4 and the weights 0.5, 1.25 and 0.5.
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) Pattern_Tables.W_PAT(n) /= sum;
  text::Reset_FindFMT(text::FindFMT_Line_Number);
  return true;
}

// ---- The job lines and the pattern weights -----------------------------------

bool read_job_lines() {
  auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  // These two are read as integers and turned into true or false below, where only the value 1
  // means true.
  int opt = 0, aut = 0;
  if (j.Single_Pattern_Layout) {
    // The items stand in the column order of the line, with one type letter for each. Moving,
    // adding or dropping an item without its letter puts values into the wrong variables.
    if (!read_data_line("iiiiiiiiiiiiiiiiiii",
                        {p.Job(1), p.Npr(1), j.Nph, p.Nba(1), p.Nex(1), p.Nsc(1), p.Nor(1), j.Dum, p.Iwg(1),
                         p.Ilo(1), j.Ias, p.Res(1), p.Ste(1), j.Nre, j.Cry, p.Uni(1), p.Cor(1), opt, aut}))
      return false;
    if (p.Uni(1) == 10 && j.Cry == 0) j.Cry = 1;
  } else {
    if (!read_data_line("iiiiiii", {j.Nph, j.Dum, j.Ias, j.Nre, j.Cry, opt, aut})) return false;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      int int_field = 0;
      if (!read_data_line("iiiiiiiiiiiiii", {p.Job(n), p.Npr(n), p.Nba(n), p.Nex(n), p.Nsc(n), p.Nor(n), p.Iwg(n),
                                             p.Ilo(n), p.Res(n), p.Ste(n), p.Uni(n), p.Cor(n), p.Anm(n), int_field}))
        return false;
      p.Int(n) = int_field != 0;
    }
  }
  j.Opt = opt == 1;
  j.Aut = aut == 1;
  // Nph bounds later loops over the phases, so it is checked as soon as it is read. 0 passes here
  // and becomes 1 in job_adjustments.
  if (j.Nph < 0 || j.Nph > editor_model::Max_Phases) {
    store_error({format_line("(a,i8,a)", {" Number of phases Nph =", j.Nph, " outside 0 to 16"})});
    return false;
  }
  // This overrides the field read for pattern 1. No other pattern needs it, because a job with Cry
  // other than 0 is cut to one pattern later.
  if (j.Cry > 0) p.Int(1) = true;
  if (j.Cry == 3 && !editor_model::Editor_Allocate_SA_Work()) return false;
  return true;
}

// The key must start in column 1 in one of these three spellings. A shorter record gives a shorter
// text and does not match.
bool is_weight_line(std::string_view rec) {
  const std::string_view k = rec.substr(0, 4);
  return k == "WGHT" || k == "Wght" || k == "wght";
}

bool take_weight_line(std::string_view rec, int n) {
  auto& w = editor_model::Refinement_Arrays.WGHT(n);
  float v[6] = {};
  std::string word;
  // Six numbers and a word must all be readable; otherwise the line stands for the defaults as a
  // whole, and no number from it is kept. The offset 4 relies on is_weight_line having matched.
  if (!list_read(rec.substr(4), {v[0], v[1], v[2], v[3], v[4], v[5], word})) {
    w.WGHT_Refine = 0;
    const float first = Job_Controls.Single_Pattern_Layout ? 0.1f : 0.2f;
    const float defaults[6] = {first, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
    std::copy(defaults, defaults + 6, w.WGHT_Values);
    return true;
  }
  std::copy(v, v + 6, w.WGHT_Values);
  // Only this exact lower-case word sets the flag; another word leaves it as it was.
  if (word == "refine") w.WGHT_Refine = 1;
  return true;
}

// Only patterns with Iwg equal to 3 may have these lines. In the one-pattern layout several can
// follow each other, and each one read replaces the values of the one before.
bool read_weight_lines() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (Pattern_Tables.Iwg(n) != 3) continue;
    for (;;) {
      std::string rec;
      const int st = read_record(rec, false);
      if (st != runtime::Io_Ok) {
        store_record_failure(st, "the WGHT lines");
        return false;
      }
      // The first record that is neither a weight line nor a comment belongs to the next step and
      // goes back to the file. The empty test comes before rec[0], and past this check the record
      // has at least one character.
      if (!is_weight_line(rec) && (rec.empty() || rec[0] != '!')) {
        give_back();
        break;
      }
      list_line(rec);
      if (rec[0] == '!') continue;
      if (!take_weight_line(rec, n)) return false;
      // With several patterns each takes its own line, so that the line of
      // a later pattern does not overwrite an earlier one's record.
      if (!Job_Controls.Single_Pattern_Layout) break;
    }
  }
  return true;
}

// ---- The data-file names -----------------------------------------------------

// The next line that is not a comment, left-adjusted.
int next_name_line(std::string& name) {
  for (;;) {
    std::string rec;
    const int st = read_record(rec);
    if (st != runtime::Io_Ok) return st;
    name = left_adjusted(rec);
    // A blank record is not skipped: it comes back as an empty name with the status Io_Ok.
    if (name.empty() || name[0] != '!') return st;
  }
}

bool read_data_file_names() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    std::string name;
    const int st = next_name_line(name);
    if (st != runtime::Io_Ok) {
      store_record_failure(st, "the data-file names");
      return false;
    }
    // The extension begins at the last dot of the file's own name: a dot of
    // a directory ("../runs.2024/x") or of ".." is no extension.
    const std::size_t dot = os::extension_dot(name);
    // Without an extension the dot position is npos and the whole name becomes the code:
    // "../runs.2024/x" is kept as it stands, while "scan.xrdml" gives "scan".
    const std::string code = name.substr(0, dot);
    if (code.size() > static_cast<std::size_t>(Name_Length)) {
      store_error({format_line("(a,i3)", {" Data-file name longer than 512 characters -> Pattern#", n})});
      return false;
    }
    auto& p = Pattern_Tables;
    p.Data_File_Code(n) = code;
    // At most six characters are kept, the dot included, so ".xrdml" just fits. A name without an
    // extension gets ".dat" if that file exists, else ".int".
    if (dot != std::string::npos)
      p.Data_File_Ext(n) = std::string_view(name).substr(dot, 6);
    else
      p.Data_File_Ext(n) = file_exists(code + ".dat") ? ".dat" : ".int";
    // The check uses the stored parts and not the name as read, so an extension cut to six
    // characters is looked for in its cut form.
    const std::string full = std::string(p.Data_File_Code(n).trimmed()) + std::string(p.Data_File_Ext(n).trimmed());
    if (!file_exists(full)) {
      store_error({format_line("(a,i3)", {" The data file: " + full + " does not exist! -> Pattern#", n})});
      return false;
    }
  }
  return true;
}

// ---- The resolution-file names and the counts of the job ---------------------

void job_adjustments() {
  auto& j = Job_Controls;
  // Has to run after the data-file names, which are read for the full number of patterns, and
  // before the resolution names: with Res set to 0 no name line is expected for any pattern.
  if (j.Cry != 0) {
    Run_Dimensions.NPATT = 1;
    for (int n = 1; n <= Max_Patterns; ++n) {
      auto& p = Pattern_Tables;
      p.Npr(n) = p.Nba(n) = p.Nex(n) = p.Res(n) = p.Ste(n) = 0;
    }
    j.Dum = 0;
  }
  if (j.Nph == 0) j.Nph = 1;
}

bool read_resolution_file_names() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    // A pattern with Res 0 has no name line in the file, so none may be read for it.
    if (Pattern_Tables.Res(n) == 0) continue;
    std::string name;
    if (next_name_line(name) != runtime::Io_Ok || name.size() > static_cast<std::size_t>(Name_Length)) {
      store_error({format_line("(a,i3)", {" Error reading the name of resolution file of pattern ", n})});
      return false;
    }
    Pattern_Tables.IRF_File_Name(n) = name;
    if (!file_exists(name)) {
      store_error({format_line("(a,i3)", {" The IRF file: " + name + " does not exist! -> Pattern#", n})});
      return false;
    }
  }
  return true;
}

bool check_counts_and_read_resolution() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables;
    // The sign is saved before it is removed: Nba -40 becomes sign -1 and count 40, and 0 counts
    // as positive. The limit below then holds for both signs.
    p.Nba_Sign(n) = p.Nba(n) < 0 ? -1 : 1;
    p.Nba(n) = std::abs(p.Nba(n));
    if (p.Nba(n) > 277) {
      store_error({format_line("(a,i4)", {"         Number of backg. points/pattern:", p.Nba(n)}),
                   format_line("(a,i4)", {" Maximum Number of backg. points/pattern:", 277}),
                   " Too many background points "});
      return false;
    }
    if (p.Nex(n) > editor_model::Max_Excluded) {
      store_error({format_line("(a,i4)", {"          Number of excl. regions/pattern: ", p.Nex(n)}),
                   format_line("(a,i4)", {"  Maximum number of excl. regions/pattern: ", 30}),
                   " Too many excluded regions "});
      return false;
    }
    // Nsc keeps its sign, so the limit is tested on its size: -16 passes and -17 is refused.
    if (std::abs(p.Nsc(n)) > editor_model::Max_Scattering_Entries) {
      store_error({format_line("(a,i8,a,i3)", {" Too many additional scattering factors: Nsc =", p.Nsc(n),
                                               " (at most 16) -> Pattern#", n})});
      return false;
    }
    if (p.Res(n) != 0) {
      if (services.Read_IRF_File)
        services.Read_IRF_File(n);
      else
        editor_resolution::Editor_Read_IRF_File(n);
      // Both readers report through this flag, not through a return value. Testing it for each
      // pattern ends the reading at the first file that fails.
      if (editor_model::Editor_Error_State.Flag) return false;
    }
  }
  return true;
}

// ---- The output lines and what follows from them -----------------------------

bool read_spr_name(int n) {
  auto& p = Pattern_Tables;
  // With -1 the name is the job's own file code and no record is read; with -2 the name is the
  // next line that is not a comment. Any other value leaves the stored name alone. The name
  // follows its pattern's output line directly, so this must be called before the next pattern's
  // line is read.
  if (p.Ipr(n) == -1) {
    p.Spr_File_Name(n) = Job_Controls.File_Code.view();
  } else if (p.Ipr(n) == -2) {
    std::string name;
    if (next_name_line(name) != runtime::Io_Ok || name.size() > static_cast<std::size_t>(Name_Length)) {
      store_error({format_line("(a,i3)", {" Error reading the name of *.spr file of pattern ", n})});
      return false;
    }
    p.Spr_File_Name(n) = name;
  }
  return true;
}

bool read_output_lines() {
  auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  if (j.Single_Pattern_Layout) {
    if (!read_data_line("iiiiiiiiiiiiiiiii", {p.Ipr(1), p.Ppl(1), p.Ioc(1), j.Mat, j.Pcr, p.Ls1(1), p.Ls2(1),
                                              p.Ls3(1), j.NLI, p.Prf(1), p.Ins(1), j.Rpa, j.Sym, p.Hkl(1), p.Fou(1),
                                              j.Sho, p.Ana(1)}))
      return false;
    // A pattern with a resolution file cannot keep Ioc at 0; a value other than 0 from the file
    // stands.
    if (p.Res(1) != 0 && p.Ioc(1) == 0) p.Ioc(1) = 1;
    return read_spr_name(1);
  }
  if (!read_data_line("iiiiii", {j.Mat, j.Pcr, j.NLI, j.Rpa, j.Sym, j.Sho})) return false;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (!read_data_line("iiiiiiiiiii", {p.Ipr(n), p.Ppl(n), p.Ioc(n), p.Ls1(n), p.Ls2(n), p.Ls3(n), p.Prf(n),
                                        p.Ins(n), p.Hkl(n), p.Fou(n), p.Ana(n)}))
      return false;
    if (p.Res(n) != 0 && p.Ioc(n) == 0) p.Ioc(n) = 1;
    if (!read_spr_name(n)) return false;
  }
  return true;
}

void global_job_adjustments() {
  auto& j = Job_Controls;
  // Values -1, 0 and 1 change nothing here. For the rest, this has to follow read_output_lines,
  // since it replaces values which that step has just stored.
  if (std::abs(j.Cry) < 2) return;
  if (j.Cry == 4) {
    j.Nph = 1;
    // Job is mapped once: 0 to 2, 1 to 3 and 4 to -4, while other values stay. The else chain
    // keeps a new value from being mapped again.
    int& job = Pattern_Tables.Job(1);
    if (job == 0)
      job = 2;
    else if (job == 1)
      job = 3;
    else if (job == 4)
      job = -4;
  }
  j.Mat = j.Sho = 0;
  for (int n = 1; n <= Max_Patterns; ++n) {
    auto& p = Pattern_Tables;
    p.Ppl(n) = p.Ls1(n) = p.Ls3(n) = p.Hkl(n) = p.Ana(n) = 0;
    p.Ioc(n) = 1;
  }
}

// ---- The plot lines ----------------------------------------------------------

void read_plot_lines() {
  auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  const int npatt = Run_Dimensions.NPATT;
  j.Plot_Pattern = 1;
  // Pattern 1 gets its full range before the search, so a missing or unreadable plot line still
  // leaves a usable choice. Nothing in this function makes the reading fail.
  p.Plot_Xmin(1) = p.Thmin(1);
  p.Plot_Xmax(1) = p.Thmax(1);
  for (;;) {
    std::string rec;
    if (read_record(rec) != runtime::Io_Ok) break;
    // Records without this text are skipped, which also carries the search over the phase lines
    // that a head-only reading leaves unread. If the text never appears, the search runs to the
    // end of the file.
    if (rec.find("Pattern to plot") == std::string::npos) continue;
    std::string values;
    if (read_record(values) != runtime::Io_Ok) break;
    float x1 = 0.0f, x2 = 0.0f;
    int k = 0;
    if (!list_read(values, {x1, x2, k})) break;
    // A pattern outside the job is not plotted: the first one is.
    if (k >= 1 && k <= npatt) {
      p.Plot_Xmin(k) = x1;
      p.Plot_Xmax(k) = x2;
      j.Plot_Pattern = k;
    } else {
      j.Plot_Pattern = 1;
    }
    if (npatt == 1) j.Plot_Pattern = 1;
    break;
  }
  auto& irf = editor_model::Phase_Pattern_Tables.Irf;
  if (npatt == 1) {
    if (j.Cry == 0) {
      // The bound keeps the phase index within the table. One phase with Irf equal to 4 is enough
      // to clear Ls2 of the pattern.
      for (int ph = 1; ph <= std::min(j.Nph, editor_model::Max_Phases); ++ph)
        if (irf(ph, 1) == 4) p.Ls2(1) = 0;
    } else if (irf(1, 1) == 0) {
      irf(1, 1) = 4;
    }
  }
  if (j.Plot_Pattern == 0) j.Plot_Pattern = 1;
  // A 0 becomes 4 whether it came from the file or was set just above. With one pattern and Cry 0,
  // an Ls2 of 1 therefore ends as 4 if a phase has Irf 4, and stays 1 otherwise.
  if (p.Ls2(j.Plot_Pattern) == 0) p.Ls2(j.Plot_Pattern) = 4;
}

bool read_file() {
  auto& j = Job_Controls;
  // One pattern in use, of weight 1, in the one-pattern layout until the
  // NPATT line says otherwise.
  Run_Dimensions.NPATT = 1;
  for (int n = 1; n <= Max_Patterns; ++n) Pattern_Tables.Pattern_Flags(n) = 1;
  // This lets prepare_model find a weight sum of 1 when the file has no NPATT line.
  Pattern_Tables.W_PAT(1) = 1.0f;
  j.Opt = j.Aut = false;
  j.Single_Pattern_Layout = true;
  j.Print_Pcr = false;

  if (!read_title()) return false;
  std::string first;
  if (!read_header_comments(first)) return false;
  const std::string_view key = std::string_view(first).substr(0, 5);
  if (key == "NPATT" || key == "npatt") {
    list_line(first);
    if (!read_npatt_lines(first)) return false;
  } else {
    // The record was read ahead to look for the key. Without the key it is the first job line and
    // must be read again through FindFMT.
    give_back();
  }
  // Comes after the NPATT lines, which set the number of patterns, and before the job lines, whose
  // values the reset would otherwise clear.
  if (!prepare_model()) return false;
  if (!read_job_lines()) return false;
  if (!read_weight_lines()) return false;
  if (!j.Single_Pattern_Layout && !read_data_file_names()) return false;
  sg_tables::Fill_Setting_Table();
  job_adjustments();
  if (!read_resolution_file_names()) return false;
  if (!check_counts_and_read_resolution()) return false;
  if (!read_output_lines()) return false;
  global_job_adjustments();
  if (!detail::read_instrument_lines()) return false;
  if (!detail::read_cycle_lines()) return false;
  if (j.Cry == 0 && !detail::read_background_lines()) return false;
  if (!detail::read_scattering_factors()) return false;
  Editor_Read_Pattern_Block();
  // The pattern block returns no result, so its failure shows only in this code.
  if (text::FindFMT_Error_Code != 0) return false;
  if (!Read_Head_Only) {
    if (!services.Set_Phase_Symmetry) {
      store_error({" The phase symmetry set-up is not installed: the phases' groups and codes are not built"});
      return false;
    }
    services.Set_Phase_Symmetry(false);
    if (text::FindFMT_Error_Code != 0 || editor_model::Editor_Error_State.Flag) return false;
  }
  // Taken before the plot search, which moves the line count further on.
  Head_End_Line = text::FindFMT_Line_Number;
  read_plot_lines();
  return true;
}

}  // namespace

// Replaces the whole set: an entry left empty in the new one also removes the service installed
// before.
void Install_Reader_Services(Reader_Services s) { services = std::move(s); }
const Reader_Services& Installed_Reader_Services() { return services; }

void Editor_Read_Control_File() {
  // A resolution file held open by an earlier reading is not this file's.
  editor_resolution::Close_Irf_File();
  text::Reset_FindFMT();
  // A code left by an earlier reading would make read_file give up after the pattern block,
  // although this file was read without error.
  text::FindFMT_Error_Code = 0;
  // Cleared before the title is read, so that the close at the end applies only to a listing
  // opened by this reading.
  Job_Controls.Debug_Unit = 0;
  Head_End_Line = 0;
  Phase_Headers_Read = 0;
  read_file();
  if (Job_Controls.Debug_Unit > 0) {
    runtime::Close_Unit(Job_Controls.Debug_Unit);
    Job_Controls.Debug_Unit = 0;
  }
}

void Editor_Read_Vary_Line(int n) {
  auto& p = Pattern_Tables;
  // When nothing is found, the stored line keeps its old text, so the flag has to be tested before
  // the line is used. Comments passed on the way stay consumed; only the record that ended the
  // search goes back.
  const auto look_for = [](std::string_view key, editor_model::Text<512>& line, bool& found) {
    found = false;
    for (;;) {
      std::string rec;
      if (read_record(rec, false) != runtime::Io_Ok) return;
      const bool comment = !rec.empty() && rec[0] == '!';
      const bool kept = !comment && rec.find(key) != std::string::npos;
      if (!comment && !kept) {
        give_back();
        return;
      }
      list_line(rec);
      if (comment) continue;
      line = rec;
      found = true;
      return;
    }
  };
  look_for("VARY", p.Vary_Line(n), p.Has_Vary_Line(n));
  // The order is fixed. If FIX stands first, the VARY search gives it back, this one takes it, and
  // a VARY line behind it is left unread.
  look_for("FIX", p.Fix_Line(n), p.Has_Fix_Line(n));
}

void Editor_Stop_On_Error(std::string_view text, int flag) {
  if (flag == 0) return;
  std::cerr << runtime::Trim_Right(text) << '\n';
  // The units are flushed explicitly before the exit, since std::exit does not destroy the local
  // objects of the functions still running.
  runtime::Flush_All_Units();
  std::exit(1);
}

}  // namespace qv::editor_reader
