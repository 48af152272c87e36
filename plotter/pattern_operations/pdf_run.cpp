/*
 * Splits the CFL path into directory and name, builds a terminal command line around the
 * calculation program, and hands it over with the expected result path; axis titles are set only
 * once that result has loaded.
 */
#include "plotter/pattern_operations/pdf_run.h"

#include <string>

#include "platform/runtime/fixed_text.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

void Run_PDF_Program(std::string_view cfl_file, bool& failed) {
  // Set first so that both early returns below report failure; only the last statement clears it.
  failed = true;
  const auto& config = ps::Plotter_Configuration;
  const char sep = config.Dir_Sep;
  const std::string file(runtime::Trim_Right(cfl_file));
  const auto slash = file.find_last_of(std::string(1, sep) + "/");
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // Keeps its trailing separator, so names append directly; it is empty when the path has none.
  const std::string directory = file.substr(0, file.size() - name.size());
  // Searched in the name alone, so a dot in a directory is not taken for the extension:
  // "data.1/run.a.cfl" gives "data.1/run.a.prf".
  const auto dot = name.rfind('.');
  const std::string result = directory + (dot == std::string::npos ? name : name.substr(0, dot)) + ".prf";

  const std::string program = std::string(runtime::Trim_Right(runtime::Adjust_Left(config.pdf_calc_program.view())));
  // Looked for before its terminal starts, which would only close at once.
  const std::string program_file = Suite_Program_File(program);
  if (program_file.empty()) return;
  auto argv = Terminal_Words(ps::Plot_Preferences.environment.console_prefix.view(),
                             runtime::Trim_Right(config.OS_Code.view()) == "WIND");
  argv.push_back(program_file);
  argv.push_back(name);
  argv.emplace_back("calcp");
  if (!Run_And_Load_Result(argv, directory, {result}, program)) return;
  // Must follow the load, since nperfiles then indexes the new last profile.
  scattering_variables::Set_Axis_Titles(ps::Profile_Pattern.read(ps::nperfiles).scat_var.trimmed(), "PRF");
  failed = false;
}

}  // namespace qv::pattern_operations
