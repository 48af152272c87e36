#include "refinement/control_file/phase_rules.h"

#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using tables::Phase_Tables;

bool Atom_Block_Present(int n) {
  const auto& ph = Phase_Tables(n);
  const int j = std::abs(ph.Jbt);
  return !(j == 3 || (j == 2 && ph.Nat == 0));
}

bool Transformation_Lines_Present(int n) { return Atom_Block_Present(n) && std::abs(Phase_Tables(n).Jdi) == 2; }

bool Symmetry_Mode_Lines_Present(int n) { return Atom_Block_Present(n) && std::abs(Phase_Tables(n).Jbt) == 6; }

bool Time_Reversal_Line_Present(int n) {
  const auto& ph = Phase_Tables(n);
  const int j = std::abs(ph.Jbt);
  return (j == 10 || j == 15) && ph.Isy == 0 && ph.Mag_Symmetry_Below == 1;
}

bool Betas_Lines_Present(int n_t) { return n_t == 2 || n_t == 5; }

bool Form_Factor_Lines_Present(int n_t) { return std::abs(n_t) == 4 || std::abs(n_t) == 5; }

std::string Phase_Refusal(int n, bool after_header) {
  // Every phase kind is read in this build.
  (void)n;
  (void)after_header;
  return {};
}

}  // namespace qv::control_file
