// The job file's keyword scan on arbitrary lines, after the library's reader
// has read what it could: never a write past the tables, every count within
// its table, and the writer's lines made from whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calculators/bond_valence_job/bond_valence_job.h"
#include "library/structure_files/read_structure.h"
#include "platform/runtime/fixed_text.h"

namespace bj = qv::bond_valence_job;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bj::Reset_Bond_Valence_Job();
  auto& j = bj::Bond_Valence_Job;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size() && j.File_Lines.Lines.size() < 2000) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.size() > 132) line.resize(132);
    j.File_Lines.Lines.emplace_back();
    j.File_Lines.Lines.back() = line;
    start = end + 1;
  }
  j.File_Lines.N_Lines = static_cast<int>(j.File_Lines.Lines.size());
  qv::structure_files::File_Lines_Type copy = j.File_Lines;
  qv::structure_files::Read_Structure_File("fuzz.cfl", j.Cell, j.Group, j.Atoms, "CFL", std::nullopt, nullptr, &copy);
  bj::Scan_Bond_Valence_Keywords();
  if (j.N_Atoms != static_cast<int>(j.Atom_Texts.size())) __builtin_trap();
  if (j.N_Params > static_cast<int>(j.Param_Texts.size())) __builtin_trap();
  if (j.N_Commands > static_cast<int>(j.Command_Texts.size())) __builtin_trap();
  // The texts as the scan writes them (2F6.3, F8.3) or their defaults, which
  // lead with blanks: their lengths without the blanks on either side.
  const auto bare = [](std::string_view t) { return qv::runtime::Trim_Right(qv::runtime::Adjust_Left(t)).size(); };
  if (bare(j.Dmax_Text.view()) > 12 || bare(j.Tolerance_Text.view()) > 8) __builtin_trap();
  const auto lines = bj::Bond_Valence_Cfl_Lines();
  if (lines.empty() || lines[0].rfind("Title ", 0) != 0) __builtin_trap();
  return 0;
}
