#include "retrieval/retrieval_integration.h"

#include "library/core/module_error_state.h"

namespace qv::retrieval {

void Integrate_Detector_Vertical(lib::Vector_View<const instruments::Numor_Powder_Type>, int,
                                 lib::Vector_View<const bool>, const std::array<bool, Max_Excluded_Detectors>&,
                                 diffraction_patterns::Diffraction_Pattern_Type&, std::optional<float>, float,
                                 const instruments::Detector_Calibration_Type*) {
  lib::Set_Error(instruments::Numor_Error_State,
                 "Integrate_Detector_Vertical: the vertical integration of Y8R numors is not available");
}

void Write_Z_HKL_File(lib::Vector_View<const instruments::Numor_SXTAL_Type>, int) {
  lib::Set_Error(instruments::Numor_Error_State,
                 "Write_Z_HKL_File: the reciprocal-space grid file is not available");
}

}  // namespace qv::retrieval
