// The engine routines of the fit, and the scattering power the job reader
// takes, as one table: each entry starts at the engine's own routine. The
// driver's tests put doubles in it to script a fit (a chi-square that rises
// from one global iteration to the next), the readers' tests fixed
// scattering powers. The driver calls every other engine routine directly.
// Uses: the engine.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_engine/pdf_engine.h"

namespace qv::pdf_program {

struct Pdf_Program_Stages {
  float (*Get_Scattering_Power)(int, std::string_view) = pdf_engine::Get_Scattering_Power;
  void (*Read_Lsq_Setup)(bool&, int, int&, std::vector<std::string>&) = pdf_engine::Read_Lsq_Setup;
  void (*Pdf_Cost_Function)(int, int, lib::Vector_View<const float>, lib::Vector_View<float>,
                            lib::Matrix_View<float>, int&) = pdf_engine::Pdf_Cost_Function;
  void (*Compute_Pdf_Derivatives)(std::optional<lib::Matrix_View<float>>) = pdf_engine::Compute_Pdf_Derivatives;
  void (*Vector_To_Pdf_Model)(std::string_view) = pdf_engine::Vector_To_Pdf_Model;
};

inline thread_local Pdf_Program_Stages Stages;

}  // namespace qv::pdf_program
