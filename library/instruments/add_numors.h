// One diffraction pattern from a list of powder numors: the counts of the
// active numors placed at their two-theta, corrected for the cells'
// efficiencies, normalised, added and put on one two-theta grid.
// Uses: the numor and calibration records and error state of this module,
// the diffraction-pattern record, the run time's edit formats.
//
// What a frame of a powder numor holds, as the adder reads it: value 2 of
// its row is the monitor of the frame, value 3 its counting time (seconds),
// value 4 its angle (degrees); its counts are one per cell of the detector
// (n_counts of them), in the order of the electronics.
//
// Geometry, by instrument:
//  - Y5R and Y83, a curved position-sensitive detector: the frames are the
//    positions of the detector. Cell k sits at the frame angle plus
//    (k - 1) * Banana_Cell_Spacing; with a calibration and the angle flag,
//    at the frame angle plus the calibration's angular position of the
//    cell; with the permutation flag instead, the cells are ranked by
//    their calibration angles and the cell of rank r sits at
//    (r - 1) * Banana_Cell_Spacing.
//  - Y5K, a bank of detectors stepped together: the frames are the steps,
//    each count is one detector, and detector d sits at the step angle plus
//    its offset: the calibration's angular position, else
//    (d - 1) * Bank_Detector_Spacing.
//  - Y1K: as Y5K; with a detector number, the scan of that detector alone.
// A calibration holds detectors x cells; its cells are the numors' counts in
// order (cell fastest), the counts of an even-numbered detector running from
// its far end, as the calibration's table is stored corrected. The cells of a
// bank detector share its angle. The angle flag needs one cell a detector.
//
// Efficiencies are relative: the counts of a cell are divided by its
// efficiency. A cell of efficiency 0 or less, or inactive, is dead and
// counts nowhere; a grid point that no live cell reaches is left out of the
// pattern (the pattern then has no constant step).
//
// The grid: for Y5K and Y1K the scan step of the header (the frames' mean
// step when the header gives none, the detector spacing for a single frame);
// for Y5R and Y83 the cell spacing (the calibration's mean spacing with the
// angle flag) divided by m, the smallest m up to Max_Grid_Subdivisions for
// which every frame's angle lies a whole number of spacing/m away from the
// first frame's, so that two positions half a cell apart give a grid of
// half a cell. The grid runs through the first frame of the first active
// numor at its first live cell. A cell whose two-theta lies within
// On_Node_Tolerance of a step from a grid point counts at that point; any
// other is shared between the two points around it, fractions 1 - d and d,
// d its distance from the lower one in steps.
//
// Adding: at a grid point the contributions j (counts c_j, fraction f_j,
// exposure w_j) give
//     y = A sum f c / sum f w,    sigma^2 = A^2 sum f^2 c / (sum f w)^2,
// with w = efficiency x the frame's monitor and A the normalisation value
// (norm > 0), w = efficiency x the frame's counting time and A = |norm|
// (norm < 0), or, without normalisation, w = efficiency and A the number of
// active numors, so that raw counts stay raw: one cell counted once in each
// of n numors gives the sum of its n counts. This is the weighted mean of
// the contributions' normalised counts with weights from their counting
// statistics (at a common intensity the variance of a normalised count goes
// as 1 / w), and with whole fractions it is the sum of counts and of
// monitors, so the statistics stay Poisson: the sigmas of added numors are
// those of one numor of the summed counts. A point of no counts gets the
// sigma of one count. The pattern's sigma array holds the variances.
//
// The pattern: kind "neutrons_cw", scat_var "2theta", the instrument code,
// the first active numor's wavelength (lambda1 = lambda2, ratio 0), the mean
// sample and set-point temperatures, monitor and count_time the sums over
// the active numors of their first frame's monitor and time, norm_monitor
// the monitor the intensities stand for (the normalisation value, the time
// normalisation's equivalent monitor, or the monitor itself), step the grid
// step, n_contrib the contributions of each point.
#pragma once
#include <optional>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/numor_records.h"

namespace qv::instruments {

// Largest differences between the numors added together.
constexpr float Same_Wavelength_Tolerance = 1.0e-4f;  // angstrom
constexpr float Same_Angle_Tolerance = 1.0e-3f;       // degrees

constexpr double Banana_Cell_Spacing = 0.1;     // degrees between the cells of Y5R and Y83
constexpr double Bank_Detector_Spacing = 1.25;  // degrees between the detectors of Y5K and Y1K
constexpr double On_Node_Tolerance = 0.01;      // steps
constexpr int Max_Grid_Subdivisions = 16;
constexpr int Max_Pattern_Points = 2000000;

// Resets `pattern` (every point array freed, the defaults of the record
// restored) and clears Numor_Error_State, then takes numors 1..n whose
// active flag is true:
//   n < 1                          " Number of Numors in the List was zero!"
//   no active numor                " Number of active Numors in the List was zero!"
//   first active has no instrument " The Instrument name for the first active numor was empty!"
// The title is the first active numor's trimmed title followed by
// " Numors added from ", the first and the last active numbers (I7 each)
// joined by " to ": " Numors added from      12 to      15".
// Y8R and any instrument but the four above: the pattern keeps its title
// and no points; no error.
//
// Y5R, Y83, Y5K and Y1K build the pattern as the top of this file says.
// The numors must agree with the first active one (Y5R and Y83 also in
// the angle of their first frame), and the first that does not is refused:
//   "Impossible to add the numors selected. Not all Numors have the same Wavelength!"
//   "Impossible to add the numors selected. Not all Numors have the same initial Angle!"
//   "Impossible to add the numors selected. Numor 105 is of instrument Y83; numor 101 of Y5R"
//   "Impossible to add the numors selected. Numor 105 has 1598 cells a frame; numor 101 has 1600"
//   "Impossible to add the numors selected. Numor 105 steps by 0.1000 degrees; numor 101 by 0.0500"
// and so are what cannot be counted or placed:
//   "Add_Numors_To_Pattern: numor 105 holds no frame to add"
//   "Add_Numors_To_Pattern: numor 105, frame 2, cell 7: the count -3 is negative"
//   "Add_Numors_To_Pattern: numor 105, frame 2, cell 7: the count is not a number"
//   "Add_Numors_To_Pattern: numor 105, frame 2: the angle is not a number"
//   "Add_Numors_To_Pattern: numor 6, frame 1: no monitor to normalise to (0.000)"
//   "Add_Numors_To_Pattern: numor 5, frame 1: no counting time to normalise to (0.000)"
//   "Add_Numors_To_Pattern: the calibration holds 4 cells (4 detectors of 1); numor 101 has 8 cells a frame"
//   "Add_Numors_To_Pattern: the angle flag needs one cell a detector; the calibration has 10 detectors of 3"
//   "Add_Numors_To_Pattern: detector 5 asked; the numors hold 3 detectors"
//   "Add_Numors_To_Pattern: every cell is dead: no count to add"
//   "Add_Numors_To_Pattern: the numors span 10.000 to 3000.000 degrees in steps of 0.001000: more than 2000000 points"
// On any failure the pattern keeps only its title.
void Add_Numors_To_Pattern(lib::Vector_View<const Numor_Powder_Type> numors, int n,
                           lib::Vector_View<const bool> active,
                           diffraction_patterns::Diffraction_Pattern_Type& pattern,
                           std::optional<float> norm = std::nullopt, std::optional<int> detector = std::nullopt,
                           const Detector_Calibration_Type* calibration = nullptr,
                           std::optional<bool> angles = std::nullopt, std::optional<bool> permute = std::nullopt);

}  // namespace qv::instruments
