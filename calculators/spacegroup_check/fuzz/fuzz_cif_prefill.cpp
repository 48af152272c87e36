// Fuzz target of the CIF item readers and of the pre-fill of dialog 102
// from an arbitrary browsed file (as a CIF when the first byte is odd).
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit_session/harness.h"

// Byte 0 only steers the pre-fill; the item readers get the bytes after it as CIF lines whatever
// its value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sc = qv::spacegroup_check;
  // An empty input has no byte 0, and size - 1 would wrap round in the write below.
  if (size < 1) return 0;
  static qv::guikit_session::test::Harness h(sc::Check_Resources());
  (void)h;
  {
    // Leaving this block closes and flushes the stream before the file is read back.
    std::ofstream out("fuzz_prefill.cif", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  std::vector<std::string> lines;
  if (!sc::Read_Text_Lines("fuzz_prefill.cif", lines)) return 0;
  bool two = false;
  const int at = sc::Locate_Cif_Reflection_Loop(lines, two);
  // An index equal to the line count passes, so with no lines only 0 does.
  if (at < 0 || at > static_cast<int>(lines.size())) __builtin_trap();
  std::string v;
  sc::Read_Cif_Named_Item(lines, "symmetry", v);
  if (v.size() > 64) __builtin_trap();
  sc::Read_Cif_Named_Item(lines, "wave", v);
  if (v.size() > 64) __builtin_trap();
  bool found = false;
  sc::Read_Cif_Item_Value(lines, "_cell_length_a", v, found);
  float x = 0;
  sc::Read_Cif_Real(v, x);
  // The settings outlive the call, so values from the previous input are cleared first.
  sc::Check_Settings = {};
  sc::Check_Settings.reflection_file = "fuzz_prefill.cif";
  sc::Check_Settings.cif_file = (data[0] & 1) != 0;
  // The harness is static, so the dialog can still be up from an earlier input.
  if (!qv::guikit::dialog_shown(sc::Check_Dialog)) qv::guikit::dialog_load(sc::Check_Dialog);
  sc::Prefill_Check_Fields();
  return 0;
}
