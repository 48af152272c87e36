// The Grace project file (.agr) of a pattern: one page with one graph of the
// observed points, the calculated profile, the shifted difference and one
// row of Bragg marks per phase, in Grace's text project format 5.1.
// Uses: the run tables and arrays, the date stamp, the edit formats, the
// files of this folder.
#pragma once
#include <string>

namespace qv::pattern_files {

// Pattern n with n_refl reflections over its phases, Ymax its largest
// intensity (observed, or calculated with background) and npts points. The
// name is the file code and ".agr" for a one-pattern job, else the code,
// "_", the pattern number and ".agr".
void Write_Grace_Project(int n, int n_refl, float Ymax, int npts);

// The intensity decimals and the starting y tick step that Ymax selects,
// and the tick steps of both axes.
struct Grace_Steps {
  int decimals = 4, y_start = 100, x_step = 10, y_step = 100;
};
Grace_Steps Grace_Tick_Steps(int uni, float Ymax, float Ymin, float x_first, float x_last);

}  // namespace qv::pattern_files
