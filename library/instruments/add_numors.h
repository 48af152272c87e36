// One diffraction pattern from a list of powder numors.
// Uses: the numor and calibration records and error state of this module,
// the diffraction-pattern record, the run time's edit formats.
#pragma once
#include <optional>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/numor_records.h"

namespace qv::instruments {

// Largest differences between the numors added together.
constexpr float Same_Wavelength_Tolerance = 1.0e-4f;  // angstrom
constexpr float Same_Angle_Tolerance = 1.0e-3f;       // degrees

// Resets `pattern` (every point array freed, the defaults of the record
// restored) and clears Numor_Error_State, then takes numors 1..n whose
// active flag is true:
//   n < 1                          " Number of Numors in the List was zero!"
//   no active numor                " Number of active Numors in the List was zero!"
//   first active has no instrument " The Instrument name for the first active numor was empty!"
// The title is the first active numor's trimmed title followed by
// " Numors added from ", the first and the last active numbers (I7 each)
// joined by " to ": " Numors added from      12 to      15".
//
// By the instrument of the first active numor:
//  - Y5R and Y83: every active numor must have the wavelength and the
//    initial angle (value 4 of frame 1) of the first, within the tolerances
//    above: "Impossible to add the numors selected. Not all Numors have the
//    same Wavelength!" and "... the same initial Angle!";
//  - with a normalisation value, every active numor must have a positive
//    monitor (norm > 0: the counts are scaled to that monitor) or a positive
//    counting time (norm < 0: scaled to that time);
//  - Y5R, Y83, Y5K and Y1K: how their counts map onto the pattern's abscissa
//    (detector angles, calibration, permutation, detector choice) is not
//    defined here, so after the checks the call is refused with
//    "Add_Numors_To_Pattern: adding the counts of Y5R numors onto a pattern
//    is not available" and the pattern keeps only its title;
//  - Y8R and any other instrument: the pattern keeps its title and no
//    points; no error.
// The detector, calibration, angle and permutation arguments are accepted
// for the callers' sake and not used.
void Add_Numors_To_Pattern(lib::Vector_View<const Numor_Powder_Type> numors, int n,
                           lib::Vector_View<const bool> active,
                           diffraction_patterns::Diffraction_Pattern_Type& pattern,
                           std::optional<float> norm = std::nullopt, std::optional<int> detector = std::nullopt,
                           const Detector_Calibration_Type* calibration = nullptr,
                           std::optional<bool> angles = std::nullopt, std::optional<bool> permute = std::nullopt);

}  // namespace qv::instruments
