/*
 * Finds the annealing header in an input text, fills the conditions record from the keyword lines
 * below it, and prints such a record as a listing. Reading starts from a defaulted record, so a
 * keyword that is absent keeps its default. Failure is reported through Anneal_Error_State alone;
 * success does not touch that state, so a caller that tests it has to clear it beforehand.
 */
#include "optimiser/annealing/anneal_conditions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::annealing {

namespace {

constexpr std::string_view no_conditions = " => No Simulated Annealing conditions in input file ";
constexpr std::string_view bad_temparm =
    " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps num_therm)";
constexpr std::string_view bad_algor =
    " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   num_therm)";

// Columns first..last (1-based) of `line`, or what of them it holds.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  // Without this test substr would throw on a line that ends well before `first`. A line of 20
  // characters asked for columns 8 to 80 gives 8 to 20.
  if (line.size() < first) return {};
  return line.substr(first - 1, std::min(line.size(), last) - (first - 1));
}

bool finite(float x) { return std::isfinite(x); }

}  // namespace

void Set_Anneal_Conditions(const structure_files::File_Lines_Type& lines, Anneal_Conditions_Type& conditions) {
  conditions = Anneal_Conditions_Type{};
  const int n = structure_files::usable_lines(lines);
  int header = -1;
  for (int i = 0; i < n; ++i) {
    if (lines.Lines[i].view().substr(0, 7) == "SIM_ANN") {
      header = i;
      break;
    }
  }
  if (header < 0) {
    lib::Set_Error(Anneal_Error_State, no_conditions);
    return;
  }

  // Once both lines have been read, a later TEMPARM or ALGOR_T line that fails still ends the scan
  // but no longer makes the reading fail.
  bool temparm_read = false, algor_read = false, complete = false;
  for (int i = header + 1; i < n; ++i) {
    const std::string_view raw = lines.Lines[i].view();
    const std::string line = text::Upper_Case(raw.substr(0, 80));
    const std::string_view key = columns(line, 1, 7);
    if (key == "COSTNAM") {
      // The name keeps its case: it is taken from the line as read.
      const std::size_t bang = line.find('!');
      // `bang` counts from 0, so taken as a 1-based column it is the one just before the '!': with
      // '!' at index 20, columns 8 to 20 hold the name. The keyword fills seven columns, so `bang`
      // is at least 7.
      std::string_view name = bang != std::string::npos ? columns(raw, 8, bang) : runtime::Trim_Right(raw.substr(7));
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      conditions.cost_function_name.assign(name);
    } else if (key == "THRESHO") {
      float t = 0;
      const bool ok = runtime::List_Read_Text(columns(line, 10, 80), {t}) == runtime::Io_Ok && finite(t);
      conditions.threshold = ok ? t : 25.0f;
    } else if (key == "TEMPARM") {
      // The locals start from the present values and reach the record only after the finite test,
      // so an infinite or NaN figure never gets into it.
      float t_ini = conditions.T_ini, anneal = conditions.anneal;
      int num_temps = conditions.num_temps;
      const int io = runtime::List_Read_Text(columns(line, 8, 80), {t_ini, anneal, num_temps});
      // A value that is not a number is refused whole; otherwise the values
      // read before a failing one stay, as a read in place leaves them.
      if (!finite(t_ini) || !finite(anneal)) break;
      conditions.T_ini = t_ini;
      conditions.anneal = anneal;
      conditions.num_temps = num_temps;
      if (io != runtime::Io_Ok) break;
      temparm_read = true;
    } else if (key == "ALGOR_T") {
      Anneal_Conditions_Type& c = conditions;
      float accept = c.accept;
      // The four integers are read straight into the record; only the real `accept` goes through a
      // local, since it alone needs the finite test.
      const int io = runtime::List_Read_Text(columns(line, 8, 80), {c.nalgor, c.num_conf, c.nm_cycl, c.num_therm, accept});
      if (!finite(accept)) break;
      c.accept = accept;
      if (io != runtime::Io_Ok) break;
      algor_read = true;
    } else if (key == "SEEDVAL") {
      int seed = 0;
      conditions.seed = runtime::List_Read_Text(columns(line, 8, 80), {seed}) == runtime::Io_Ok ? seed : 0;
    } else if (key == "INITCON") {
      std::string_view rest = columns(line, 8, 80);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      // The line is upper-cased, so "random" counts as RAN. A keyword with nothing after it sets 1
      // as well.
      if (rest.substr(0, 3) != "RAN") conditions.initconfig = 1;
    }
    if (temparm_read && algor_read) complete = true;
  }
  if (complete) return;
  // With TEMPARM read, ALGOR_T is what is still wanting. Otherwise TEMPARM is named, even when
  // neither line was read.
  lib::Set_Error(Anneal_Error_State, temparm_read ? bad_algor : bad_temparm);
}

void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& c) {
  auto put = [unit](std::string_view text) { runtime::Write_Record(unit, text); };
  put("");
  put("     ====================================");
  put("     =  SIMULATED ANNEALING CONDITIONS  =");
  put("     ====================================");
  put("");
  put(" =>               Cost Function name: " + std::string(c.cost_function_name.trimmed()));
  put(runtime::Format_Text("(A,F8.3)", {" =>              Initial Temperature: ", c.T_ini}));
  put(runtime::Format_Text("(A,F8.3)", {" =>                 Annealing Factor: ", c.anneal}));
  put(runtime::Format_Text("(A,I4)", {" =>   Maximum number of Temperatures: ", c.num_temps}));
  put(c.nalgor == 0 || c.nalgor == 1 ? " => Corana's variable step algorithm  " : " => Const. step conventional algorithm ");
  put(runtime::Format_Text("(A,I4)", {" =>  Number of Montecarlo cycles/Temp: ", c.nm_cycl}));
  put(runtime::Format_Text("(A,I4)", {" =>   Number of thermalization cycles: ", c.num_therm}));
  // The threshold is listed for several configurations only; a count of 0 or less is listed as a
  // single one.
  if (c.num_conf <= 1) {
    put(" => Conventional SAnn single configuration ");
  } else {
    put(runtime::Format_Text("(A,I8)", {" => Number of paralell configurations: ", c.num_conf}));
    put(runtime::Format_Text("(A,F8.3)", {" =>   Cost threshold for good configs: ", c.threshold}));
  }
  // Zero stands for no chosen seed, which is also what an unreadable SEEDVAL line leaves.
  if (c.seed == 0)
    put(" => Random Seed selected from system clock ");
  else
    put(runtime::Format_Text("(A,I8)", {" =>     Initial Seed selected by user: ", c.seed}));
  put(c.initconfig == 0 ? " =>    Initial random configuration " : " =>    Initial configuration as given  ");
}

}  // namespace qv::annealing
