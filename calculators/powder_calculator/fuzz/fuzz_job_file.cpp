// Fuzz target of the job file's keyword lines: any text as the lines of a
// .cfl file, scanned by the key rule into the job.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calculators/powder_calculator/powder_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::powder_calculator;
  Powder_Conditions = Powder_Conditions_Type{};
  Powder_Job.Supercell_On = false;
  Powder_Job.Pattern_File.blank();
  qv::structure_files::File_Lines_Type lines;
  std::string line;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      lines.Lines.emplace_back(line);
      line.clear();
      if (lines.Lines.size() > 2000) break;
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  Apply_Powder_Keywords(lines);
  const auto& j = Powder_Job;
  if (j.Supercell_On && (j.Supercell_Size[0] < 1 || j.Supercell_Size[1] < 1 || j.Supercell_Size[2] < 1)) __builtin_trap();
  (void)Powder_Input_Lines();
  return 0;
}
