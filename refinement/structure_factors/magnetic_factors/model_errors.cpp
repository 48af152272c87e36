/*
 * Passes a model's error text on and returns normally, so callers set their own fallback results,
 * as zero_norm does with F1 = F2 = 0.
 */
#include "refinement/structure_factors/magnetic_factors/model_errors.h"

#include <string>

#include "refinement/run_services/run_messages.h"

namespace qv::magnetic_factors {

void Show_Model_Error(std::string_view text, bool framed_lines) {
  run_services::Error_Message_Box(text);
  if (!framed_lines) return;
  run_services::Append_Text_Line(" ****");
  run_services::Append_Text_Line(" **** ERROR: " + std::string(text));
  run_services::Append_Text_Line(" ****");
}

}  // namespace qv::magnetic_factors
