#include "refinement/control_file/phase_rules.h"

namespace qv::control_file {

std::string Phase_Refusal(int n, bool after_header) {
  // Every phase kind is read in this build.
  (void)n;
  (void)after_header;
  return {};
}

}  // namespace qv::control_file
