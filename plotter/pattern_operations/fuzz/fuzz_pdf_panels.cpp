// Fuzz target: the three panels of dialog 184 on any bytes. The input is
// split at its first two NULs into the cell, space-group and atoms texts.
// Checks: it ends; a refusal leaves the kept structure as it was and names
// the panel; an accepted atoms panel gives no more atoms than ATOM lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmake/fuzz_support.h"
#include "plotter/pattern_operations/pdf_input.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto cut = [&text] {
    const std::size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    text = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    return part;
  };
  const std::string_view cell = cut(), spg = cut(), atoms = text;
  auto& s = pattern_operations::PDF_Input;
  s = {};
  bool ok = true;
  std::string why;
  pattern_operations::Panels_To_Structure(cell, spg, atoms, ok, &why);
  if (!ok) {
    fuzz::require(s.atoms.N_Atoms == 0, "a refused panel changes nothing");
    fuzz::require(why.rfind("Cell parameters", 0) == 0 || why.rfind("Space Group", 0) == 0 ||
                      why.rfind("Error reading the atoms panel!", 0) == 0,
                  "a refusal names its panel");
  } else {
    std::vector<std::string> lines;
    int n = 0;
    pattern_operations::Split_Text_Lines(atoms, lines, n);
    fuzz::require(s.atoms.N_Atoms <= n, "no more atoms than lines");
  }
  return 0;
}
