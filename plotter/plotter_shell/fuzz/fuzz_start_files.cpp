// Fuzz target: the readers of the start-up files (ziv.set, serapont.dir,
// quorvane.dir) on any bytes. Checks: they end, and what they give back
// fits the 512-character directory texts and holds no line break.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "plotter/plotter_shell/start_up.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::text_of(data, size));
  const auto fits = [](const std::string& s, std::size_t width) {
    return s.size() <= width && s.find('\n') == std::string::npos;
  };
  {
    std::istringstream in(text);
    if (const auto d = plotter_shell::Last_Directory_From_Settings(in))
      fuzz::require(fits(*d, 132), "a LASTD value lies within its 132-character line");
  }
  {
    std::istringstream in(text);
    if (const auto d = plotter_shell::Last_Directory_From_Memory(in))
      fuzz::require(fits(*d, 512), "the directory memory gives at most 512 characters");
  }
  for (const char sep : {'/', '\\'}) {
    std::istringstream in(text);
    fuzz::require(fits(plotter_shell::Last_PCR_File_From(in, sep), 512), "the last control file fits its text");
  }
  return 0;
}
