// Fuzz target: the preferences file on any bytes. Checks: it ends; a
// refusal says why; what was read can be written, and once written and
// read again the file stays the same (HOME is a scratch directory of the
// run). A refinement program without "zq2k" or a blank terminal prefix
// makes a file whose line 14 or 15 reads as another line, as the layout
// has it: such values are not held to the second check.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/plot_state/plot_preferences.h"

using namespace qv;

namespace {
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string home = [] {
    const std::string h = fuzz::scratch_file_name("prefs") + ".home";
    ::setenv("HOME", h.c_str(), 1);
    return h;
  }();
  const std::string path = fuzz::scratch_file_name("prefs");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  plot_state::Plot_Preferences = plot_state::Default_Plot_Preferences();
  bool failed = false;
  std::string message;
  datafiles::Read_Preferences_File(path, failed, message);
  if (failed) {
    fuzz::require(!message.empty(), "a refusal says why");
    return 0;
  }
  datafiles::Write_Preferences_File(failed, message, "local");
  fuzz::require(!failed, "the values read can be written");
  const std::string file = datafiles::Preferences_File_Path("local");
  const auto& env = plot_state::Plot_Preferences.environment;
  const bool optional_lines_read_back = env.refinement_program.trimmed().find("zq2k") != std::string_view::npos &&
                                        !env.console_prefix.is_blank() &&
                                        env.console_prefix.view().find('<') == std::string_view::npos;
  if (optional_lines_read_back) {
    for (int pass = 0; pass < 2; ++pass) {
      const std::string before = contents(file);
      datafiles::Read_Preferences_File(file, failed, message);
      fuzz::require(!failed, "a written file reads");
      datafiles::Write_Preferences_File(failed, message, "local");
      if (pass == 1) fuzz::require(contents(file) == before, "read and written again, the file is the same");
    }
  }
  std::remove(file.c_str());
  return 0;
}
