/*
 * Runs a sequential series from the console and turns its outcome into an exit status. Run_Series
 * puts the command into the run tables, lends the run a callback that asks for the options on the
 * input stream, and starts the series. Ask_Sequential_Options is that callback's body and reports
 * a broken-off dialogue through the cancelled flag.
 */
#include "refinement/console/console_series.h"

#include <cstdio>
#include <istream>
#include <optional>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/console/console_arguments.h"
#include "refinement/run/job_files.h"
#include "refinement/run/sequential.h"
#include "refinement/tables/run_state.h"

namespace qv::console {

namespace {

// The flush brings out a prompt that has no line end before the program waits for the answer.
void say(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// One answer, or nothing at end of input (with the message naming the prompt).
std::optional<std::string> answer(std::istream& input, std::string_view prompt) {
  say(prompt);
  std::string line;
  if (!std::getline(input, line)) {
    say("\n");
    std::fflush(stdout);
    // The first six characters, "  ==> ", are cut off for the message. Every prompt must begin
    // with them, as substr throws on a text shorter than that.
    const std::string why = " zq2k: end of input at the prompt \"" +
                            std::string(runtime::Trim_Right(runtime::Adjust_Left(prompt.substr(6)))) + "\"\n";
    std::fwrite(why.data(), 1, why.size(), stderr);
    return std::nullopt;
  }
  // Input with CR LF line ends leaves a CR behind, which would otherwise become part of a file
  // name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(line)));
}

}  // namespace

// The first failure sets `ended`, and each later question then returns at once without prompting
// or reading. The calls below can therefore stand in a row without tests between them.
void Ask_Sequential_Options(std::istream& input, run::Sequential_Options& o, bool& ended) {
  o = {};
  ended = false;
  const auto text = [&](std::string_view prompt, std::string& into) {
    if (ended) return;
    const auto a = answer(input, prompt);
    if (!a) {
      ended = true;
      return;
    }
    into = *a;
  };
  // An answer that cannot be read as a number ends the dialogue just as the end of input does; the
  // question is not repeated.
  const auto number = [&](std::string_view prompt, int& into) {
    std::string a;
    text(prompt, a);
    if (ended) return;
    if (runtime::List_Read_Text(a, {into}) != runtime::Io_Ok) {
      const std::string why = " zq2k: no number given at the prompt \"" +
                              std::string(runtime::Trim_Right(prompt.substr(6))) + "\"\n";
      std::fwrite(why.data(), 1, why.size(), stderr);
      ended = true;
    }
  };
  text("  ==> Code of the starting PCR file (xx for xx.pcr): ", o.code);
  text("  ==> Data file code: ", o.data_code);
  text("  ==> Extension of the data files (blank for .dat): ", o.extension);
  number("  ==> First file number: ", o.first);
  number("  ==> Last file number: ", o.last);
  static constexpr const char* save_prompts[5] = {
      "  ==> Save PRF files (y/n): ", "  ==> Save HKL files of each phase (y/n): ",
      "  ==> Save MIC/STR/SIZ files of each phase (y/n): ", "  ==> Save DIS files of each phase (y/n): ",
      "  ==> Save CALC files (y/n): "};
  for (int k = 0; k < 5; ++k) {
    std::string a;
    text(save_prompts[k], a);
    // Only the first letter counts, so "yes" is a yes; a blank answer, or a question skipped after
    // the end, is a no.
    o.save[static_cast<std::size_t>(k)] = !a.empty() && (a[0] == 'y' || a[0] == 'Y');
  }
  // A code given as a file name loses its ".pcr".
  if (o.code.size() > 4 && o.code.substr(o.code.size() - 4) == ".pcr") o.code.resize(o.code.size() - 4);
  if (ended) o.cancelled = true;
}

// Trailing blanks do not count towards the 512 characters. The table settings made here stay in
// force after the return.
int Run_Series(std::string_view items, std::istream& input) {
  const std::string text = runtime::Adjust_Left(items);
  if (runtime::Trim_Right(text).size() > 512) {
    std::fputs(" zq2k: the sequential command is longer than 512 characters\n", stderr);
    return Status_Command_Line;
  }
  tables::Sequential_Mode = 1;
  tables::Command_Text = text;
  if (text.find("multi_pattern") != std::string::npos) tables::Multi_Pattern_Sequential = true;
  bool ended = false;
  // The callback holds references to `input` and to the local `ended`, so it must be taken out
  // again before this function returns; the empty source set after the run does that.
  run::Set_Sequential_Options_Source(
      [&](run::Sequential_Options& o) { Ask_Sequential_Options(input, o, ended); });
  run::Run_Sequential(tables::Command_Text.view());
  run::Set_Sequential_Options_Source({});
  const run::Sequential_Outcome& r = run::Last_Sequential_Outcome;
  // The order of the tests is the rank of the results: a busy job first, then a series without a
  // single run, then unsaved values, and last divergence. A series with both unsaved values and a
  // diverged run returns 3, not 2.
  if (run::Job_Was_Busy) return Status_Job_Busy;
  if (!r.started || r.runs == 0) return Status_Command_Line;
  // The largest status of the runs.
  if (r.control_file_not_saved) return Status_Not_Saved;
  return r.worst_lsq_error != 0 ? Status_Diverged : Status_Done;
}

}  // namespace qv::console
