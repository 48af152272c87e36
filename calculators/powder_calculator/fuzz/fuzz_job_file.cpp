// Fuzz target of the job file: any text as a .cfl file, read by
// Read_Powder_Input (the structure reader, then the key rule and its
// columns), and the same lines scanned by the key rule alone.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "calculators/powder_calculator/powder_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::powder_calculator;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out("fuzz_job_file.cfl", std::ios::binary);
    out << text;
  }
  Powder_Job = Powder_Job_Type{};
  Powder_Conditions = Powder_Conditions_Type{};
  Powder_Job.Input_File = "fuzz_job_file.cfl";
  Powder_Job.File_Code = "fuzz_job_file";
  Read_Powder_Input();
  const auto& j = Powder_Job;
  if (j.Stop_Flag != 0 && j.Stop_Flag != 1) __builtin_trap();
  if (j.Supercell_On && (j.Supercell_Size[0] < 1 || j.Supercell_Size[1] < 1 || j.Supercell_Size[2] < 1))
    __builtin_trap();
  if (j.Stop_Flag == 0) (void)Powder_Input_Lines();

  Powder_Job = Powder_Job_Type{};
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
  std::remove("fuzz_job_file.cfl");
  return 0;
}
