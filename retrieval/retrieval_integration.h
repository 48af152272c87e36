// The two numor treatments of the retrieval program beyond adding: the
// vertical integration of the two-dimensional multidetector Y8R into a
// pattern, and the reciprocal-space grid file of single-crystal numors.
// Uses: the numor and calibration records and error state of the instrument
// module, the diffraction-pattern record.
#pragma once
#include <array>
#include <optional>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/numor_records.h"
#include "retrieval/retrieval_options.h"

namespace qv::retrieval {

// Integrates the active Y8R numors (128 cells of 128 detectors a frame) over
// the central cells of `percent` per cent into `pattern`. Not available in
// this build: sets Numor_Error_State to
// "Integrate_Detector_Vertical: the vertical integration of Y8R numors is not available"
// and leaves the pattern empty.
void Integrate_Detector_Vertical(lib::Vector_View<const instruments::Numor_Powder_Type> numors, int n,
                                 lib::Vector_View<const bool> active,
                                 const std::array<bool, Max_Excluded_Detectors>& excluded_detectors,
                                 diffraction_patterns::Diffraction_Pattern_Type& pattern,
                                 std::optional<float> monitor, float percent,
                                 const instruments::Detector_Calibration_Type* calibration);

// Grids numors 1..n in reciprocal space into the file "Z_hkl_<first>_<last>.bin".
// Not available in this build: sets Numor_Error_State to
// "Write_Z_HKL_File: the reciprocal-space grid file is not available" and writes nothing.
void Write_Z_HKL_File(lib::Vector_View<const instruments::Numor_SXTAL_Type> numors, int n);

}  // namespace qv::retrieval
