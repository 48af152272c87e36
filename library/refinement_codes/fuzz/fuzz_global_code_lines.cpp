// Fuzz target: the GFIX and GVARY lines of the non-atomic parameters of one
// pattern and two phases. The input's lines (cut at 256 characters) are
// read with and without a crystal-system text and a phase, the vector sized
// for every parameter of the list, and the vector is then put back into the
// list. Checks: every code within 1..Vector_Count, every entry held by a
// parameter that owns it and named after it, Vector_Count within the
// capacity, the error flag and the failing line go together, and the list
// keeps its names and count.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;

namespace {

void run(const structure_files::File_Lines_Type& text, std::optional<std::string_view> system,
         std::optional<int> phase) {
  static const Global_Param_List_Type fresh = fixtures::two_phase_params();
  Global_Param_List_Type list = fresh;
  Alloc_Refinable_Vector(list.Count);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(list);
  Read_Global_Code_Lines(text, 1, text.N_Lines, list, system, phase);
  const std::string faults = checks::vector_faults(list);
  if (!faults.empty()) fuzz::require(false, faults);
  fuzz::require(Refcodes_Error_State.flag == (Refcodes_Error_Line != 0), "the flag and the failing line go together");
  fuzz::require(Refcodes_Error_Line >= 0 && Refcodes_Error_Line <= text.N_Lines, "the failing line is in the text");
  fuzz::require(list.Count == fresh.Count && list.Params.size() == fresh.Params.size(), "the list keeps its count");
  for (std::size_t i = 0; i < list.Params.size(); ++i)
    fuzz::require(list.Params[i].Name == fresh.Params[i].Name, "the list keeps its names");
  Apply_Vector_To_Globals(list, "v");
  fuzz::require(!Refcodes_Error_State.flag, "every code lies within the vector");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text_of(data, size);
  structure_files::File_Lines_Type text;
  std::size_t start = 0;
  while (start < input.size() && text.Lines.size() < 400) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    text.Lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  text.N_Lines = static_cast<int>(text.Lines.size());
  run(text, std::nullopt, std::nullopt);
  run(text, "Tetragonal   P 4/m", 1);
  run(text, "Monoclinic   b", 2);
  run(text, "Triclinic    P -1", 2);
  run(text, "Cubic        F m", std::nullopt);
  run(text, "Hexagonal    P 6", 3);
  return 0;
}
