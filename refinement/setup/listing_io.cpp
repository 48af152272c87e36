// Formatted records of the set-up listings.
#include "refinement/setup/listing_io.h"

#include <span>

#include <string>

#include "refinement/setup/phase_state.h"
#include "refinement/setup/setup_run.h"

namespace qv::setup {

void Put(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  runtime::Edit_Format f;
  if (runtime::Parse_Edit_Format(fmt, f) != 0) return;  // the formats are the program's own
  runtime::Write_Formatted(unit, f, std::span<const runtime::Out_Item>(items));
}

void Put_Both(std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  Put(Out_Unit, fmt, items);
  Put(Sum_Unit, fmt, items);
}

void Trace_Entry(const char* name, int a) { detail::Trace(std::string(name) + "(" + std::to_string(a) + ")"); }
void Trace_Entry(const char* name, int a, int b) {
  detail::Trace(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}

int First_Atom_Offset(int p) {
  int n0 = 0;
  for (int q = 1; q < p; ++q) n0 += tables::Phase_Tables(q).Nat;
  return n0;
}

}  // namespace qv::setup
