// Automatic detection of the background points and the peaks of a pattern
// inside an abscissa window, by a derivative analysis on a copy resampled at
// half the mean step: background points at flat segment minima, peaks at
// the downward zero crossings of the first derivative, shoulders at the
// derivative's extrema on a flank; the peaks then cleaned against the
// background and, for K-alpha doublets, against their K-alpha2 companions.
// Heights are judged in units of the counting noise of the background and
// distances in units of the local peak width, so that the same conditions
// hold on a pattern of 20 counts or of 20,000 and on fine or coarse steps.
// Every successful run writes "background.xy" (background mode) or
// "peak.aps" (peak modes) into Detection_Files_Folder.
// Uses: the pattern record, the splines and smoothing of library/math, the
// detection conditions, the exchange sort of the plotter's point tables,
// the run time's units and edit formats.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/peak_detection/detection_tables.h"

namespace qv::peak_detection {

// The folder that "background.xy" and "peak.aps" go into: the callers set
// the folder of the pattern file, so that they lie beside it; blank, the
// working directory. A file that cannot be written there fails the run
// with its message, which names the path when a folder is set, and an
// older file stays as it was.
inline std::string Detection_Files_Folder;

// Set by the caller for a run that is to leave its file as it is: a file
// under the detection's name that the detection did not write (the
// plotter's saved peak list, a background the user measured) is replaced
// only when the user says so. The run then gives its result without
// writing the file; the caller clears the flag after it.
inline bool Detection_File_Kept = false;

// The path of the detection's file `name` ("background.xy" or "peak.aps")
// in Detection_Files_Folder.
std::string Detection_File_Path(std::string_view name);

// True when the detection may write its file `name` at `path` unasked: no
// file is there, or the one there is a detection's (its first line names a
// data file as the detection writes it, its third is the detection's column
// line for `name`), whichever pattern it was for.
bool Detection_File_Replaceable(const std::string& path, std::string_view name);

// The first n lines of the text file at `path` into `lines`, each without
// its line end and trailing blanks (fewer when it has fewer); false when
// no file is there (nothing, or a folder under the name).
bool Leading_Lines(const std::string& path, int n, std::vector<std::string>& lines);

// Set by a failed run with its message; cleared at the start of each run.
inline bool Detection_Error = false;
inline runtime::Fixed_Text<300> Detection_Message;

// Owned by the caller. Background mode fills positions and values; the peak
// modes fill all three (positions ascending). A failed run leaves it as it
// was. The arrays hold exactly `count` elements.
struct Detection_Result {
  int count = 0;
  std::vector<float> positions;
  std::vector<float> values;
  std::vector<float> backgrounds;
};

// Mode: "background", "satellites" (the peaks of observed - calculated +
// background, negatives set to 0) or any other text (the observed
// profile); trailing blanks are ignored. Background points and peaks are
// found together: the background points are taken again outside the
// extents of the peaks found on the first ones (Peak_Extent), so that none
// lies on a peak or its tail, in background mode too.
void Detect_Background_Peaks(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin,
                             float xmax, std::string_view mode, Detection_Result& result);

// The derivatives of the detection on the window (xw, yw: N points, abscissae increasing): the
// grid xg, yg of M = 2N - 1 points at half the mean step through the
// window's spline, its spline second derivatives d2 (M points), and the
// first derivative dy of its first n = M - 1 points, smoothed `passes`
// times (Detection_Settings.Iterations when negative). False (nothing
// usable) when the grid does not increase or a value is not finite.
bool Window_Derivatives(const std::vector<float>& xw, const std::vector<float>& yw, std::vector<float>& xg,
                        std::vector<float>& yg, std::vector<float>& d2, std::vector<float>& dy, int passes = -1);

}  // namespace qv::peak_detection
