/*
 * Stops the program with a message that names the routine called. The four entry points ignore
 * their arguments and pass their own names to one shared helper, which does not return, so a
 * caller gets no results back.
 */
#include "pdf/pdf_engine/pdf_engine.h"

#include "pdf/pdf_run_data/program_stop.h"

namespace qv::pdf_engine {
namespace {

[[noreturn]] void not_built(std::string_view routine) {
  pdf_run_data::Stop_With_Message(std::string(routine) + ": the pair-distribution engine is not built yet");
}

}  // namespace

void Read_Lsq_Setup(bool&, int, int&, std::vector<std::string>&) { not_built("Read_Lsq_Setup"); }
void Pdf_Cost_Function(int, int, lib::Vector_View<const float>, lib::Vector_View<float>, lib::Matrix_View<float>,
                       int&) {
  not_built("Pdf_Cost_Function");
}
void Compute_Pdf_Derivatives(std::optional<lib::Matrix_View<float>>) { not_built("Compute_Pdf_Derivatives"); }
void Vector_To_Pdf_Model(std::string_view) { not_built("Vector_To_Pdf_Model"); }

}  // namespace qv::pdf_engine
