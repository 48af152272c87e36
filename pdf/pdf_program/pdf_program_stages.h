// The engine routines the program calls, as one table: each entry starts at
// the engine's own routine, and tests put their doubles in it (the one seam
// of the program's tests).
// Uses: the engine.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_engine/pdf_engine.h"

namespace qv::pdf_program {

struct Pdf_Program_Stages {
  void (*Set_Pdf_Scattering)() = pdf_engine::Set_Pdf_Scattering;
  float (*Get_Scattering_Power)(int, std::string_view) = pdf_engine::Get_Scattering_Power;
  void (*Read_Lsq_Setup)(bool&, int, int&, std::vector<std::string>&) = pdf_engine::Read_Lsq_Setup;
  void (*Pdf_Cost_Function)(int, int, lib::Vector_View<const float>, lib::Vector_View<float>,
                            lib::Matrix_View<float>, int&) = pdf_engine::Pdf_Cost_Function;
  void (*Compute_Pdf_Derivatives)(std::optional<lib::Matrix_View<float>>) = pdf_engine::Compute_Pdf_Derivatives;
  void (*Compute_Pdf_Phases)(int, int, pdf_run_data::PDF_Pattern_Type&) = pdf_engine::Compute_Pdf_Phases;
  void (*Vector_To_Pdf_Model)(std::string_view) = pdf_engine::Vector_To_Pdf_Model;
  void (*Write_Sharpened_Distances)(std::string_view, bool, const std::vector<int>&) =
      pdf_engine::Write_Sharpened_Distances;
  void (*Write_Elapsed_Time)(float, float&, runtime::Fixed_Text<8>&) = pdf_engine::Write_Elapsed_Time;
};

inline thread_local Pdf_Program_Stages Stages;

}  // namespace qv::pdf_program
