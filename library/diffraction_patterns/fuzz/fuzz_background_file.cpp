// Fuzz target: the background-points file. The first line of the input is
// the mode word, the rest the file, written to a scratch file that the
// reader opens by name; the pattern has 40 points from 10 at step 0.5.
// Checks: a failure gives one of the reader's messages and leaves y_back as
// it was; a success leaves y_back with a value for every point.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/diffraction_patterns/background.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [mode, file] = fuzz::split_first_line(fuzz::text_of(data, size));
  const std::string path = fuzz::scratch_directory("background") + "/input.bgr";
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, 40);
  for (int i = 0; i < 40; ++i) p.x[static_cast<std::size_t>(i)] = 10.0f + 0.5f * static_cast<float>(i);
  p.xmin = 10.0f;
  p.xmax = 29.5f;
  p.step = 0.5f;
  p.y_back.assign(40, -7.0f);
  Read_Background_File(path, mode.substr(0, 20), p);
  if (Pattern_Error_State.flag) {
    const std::string_view m = Pattern_Error_State.message.view();
    bool known = false;
    for (std::string_view k : {" Error reading background file!", " Not a valid mode", " No background points in the file: ",
                               " Allocation error reading background points", " Problems closing data file"})
      known = known || m.substr(0, k.size()) == k;
    fuzz::require(known, "a failure gives one of the reader's messages");
    // Only a failure to close comes after y_back was written.
    if (m.substr(0, 27) != " Problems closing data file")
      fuzz::require(p.y_back.size() == 40u && p.y_back[0] == -7.0f && p.y_back[39] == -7.0f,
                    "a failure leaves the background as it was");
  } else {
    fuzz::require(p.y_back.size() == 40u && p.has_y_back, "a value for every point");
  }
  std::remove(path.c_str());
  return 0;
}
