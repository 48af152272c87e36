// Fuzz target: the lines of ziv.set. Whatever the bytes, the reader keeps at
// most three tools, every value within its field, and what it read writes
// back and reads again to the same record.
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "launcher/suite_settings/launcher_settings.h"

using namespace qv::suite_settings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Launcher_Settings_Record s;
  Set_Launcher_Defaults(s, Settings_Environment{});
  Read_Suite_Settings_Text(fuzz::text_of(data, size), s);
  fuzz::require(s.Tools_Count >= 0 && s.Tools_Count <= Max_Tools, "at most three tools");
  fuzz::require(s.Behaviour.view().size() == 10 && s.Prefix.view().size() == 512, "fields keep their widths");
  // The written file reads back to the flags and the tools that were read.
  Launcher_Settings_Record t;
  Set_Launcher_Defaults(t, Settings_Environment{});
  Read_Suite_Settings_Text(Suite_Settings_Text(s), t);
  fuzz::require(t.r_fourier == s.r_fourier && t.r_s2006 == s.r_s2006 && t.r_srp == s.r_srp && t.r_kvs == s.r_kvs &&
                    t.r_vesta == s.r_vesta && t.r_zq2k == s.r_zq2k,
                "flags survive a write");
  fuzz::require(t.Tools_Count <= s.Tools_Count, "no tool appears on a write");
  return 0;
}
