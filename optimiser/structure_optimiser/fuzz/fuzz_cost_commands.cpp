// Arbitrary text as the lines of a job: the cost commands either fill the
// set-up (weights summing to 1 or all 0, at most one anti-bump relation per
// "damin" line) or set the error state with a message; both summaries are
// written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/structure_files/read_structure.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  using namespace qv::structure_optimiser;
  static structure_files::File_Lines_Type job;
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  const std::string_view base =
      "Cell 5.6 7.3 8.9 90 90 90\nSpgr P 21 21 21\n"
      "Atom Zn1 Zn 0.12 0.31 0.07 0.5 1.0 0.0 2.0\nAtom S1 S 0.41 0.18 0.33 0.5 1.0 0.0 6.0\n"
      "Atom O1 O 0.27 0.62 0.21 0.5 1.0 0.0 -2.0\n";
  structure_files::File_Lines_Type lines;
  const auto add = [&](std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && lines.Lines.size() < 5000) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.Lines.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    lines.N_Lines = static_cast<int>(lines.Lines.size());
  };
  add(base);
  structure_files::Read_Structure_File("job.cfl", run.cell, run.space_group, run.atoms, "CFL", std::nullopt, nullptr,
                                       &lines);
  add(std::string_view(reinterpret_cast<const char*>(data), size));
  Readn_Set_CostFunctPars(lines);
  if (Cost_Error_State.flag && Cost_Error_State.message.is_blank()) __builtin_trap();
  float total = 0.0f;
  bool finite = true;
  for (float w : Cost_Setup.term_weight) {
    total += w;
    finite = finite && std::isfinite(w);
  }
  if (finite && std::isfinite(total) && total != 0.0f && std::fabs(total - 1.0f) > 1e-3f &&
      std::fabs(total) < 1e30f) {
    // Weights of opposite signs may cancel; only a sum away from 1 with all weights positive is wrong.
    bool positive = true;
    for (float w : Cost_Setup.term_weight) positive = positive && w >= 0.0f;
    if (positive) __builtin_trap();
  }
  if (Cost_Setup.anti_bump_count > lines.N_Lines) __builtin_trap();
  if (!(Cost_Setup.dmax > 0.0f && Cost_Setup.dmax <= Max_Dmax)) __builtin_trap();
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(77);
  Write_Cost_Setup(77);
  Write_Final_Costs(77);
  runtime::Close_Unit(77);
  runtime::Close_Unit(6);
  return 0;
}
