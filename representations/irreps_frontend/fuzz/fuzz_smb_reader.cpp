// Fuzz target: the .smb reader of the front end's store on any text. Checks:
// the text is read as far as it goes, the store keeps at most ten atoms of at
// most four-character labels and a zone label of at most two characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cmake/fuzz_support.h"
#include "representations/irreps_frontend/smb_dialog_store.h"

using namespace qv;
using namespace qv::irreps_frontend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Irreps_Dialog_Store s;
  Reset_Irreps_Store(s);
  std::vector<std::string> messages;
  Read_Smb_Text(fuzz::text_of(data, size), s, messages);
  if (s.atom_count < 0 || s.atom_count > Max_Store_Atoms) std::abort();
  for (const Store_Atom& a : s.atoms)
    if (a.label.size() > 4) std::abort();
  if (s.zone_label.size() > 2 || messages.size() > 2) std::abort();
  // what was read writes back
  if (Smb_File_Lines(s, {}).size() < 3) std::abort();
  return 0;
}
