// Test support: magnetic CIF texts held in memory as file lines, and what a
// writer puts on a memory unit.
#pragma once
#include <sstream>
#include <string>

#include "library/structure_files/file_lines.h"
#include "platform/runtime/units.h"

namespace mcif_support {

inline qv::structure_files::File_Lines_Type lines_of(const std::string& text) {
  qv::structure_files::File_Lines_Type f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) f.Lines.emplace_back(line);
  f.N_Lines = static_cast<int>(f.Lines.size());
  return f;
}

template <class Write>
std::string unit_text(int unit, Write&& write) {
  qv::runtime::Connect_Unit_To_Memory(unit);
  write();
  std::string s = qv::runtime::Memory_Unit_Output(unit);
  qv::runtime::Close_Unit(unit);
  return s;
}

}  // namespace mcif_support
