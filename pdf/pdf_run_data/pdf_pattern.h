// One observed G(r) pattern with its calculated curve on the same r grid
// (PDF_Pattern_Type), its allocation and the two readers of observed data
// files: the "PDFGUI" form and plain columns ("XYSIGMA").
// Uses: the text module (line counts, free units), the run time's units and
// list-directed reads, and the program stop.
//
// After every reader, and after the driver's own plain-column reading, the
// points are the ones with rmin <= r <= rmax, rmin and rmax are the first and
// last r kept and step = (r(N) - r(1)) / (N - 1): the engine places every peak
// by its index on that grid, so the points must be equidistant (within
// 1e-3 step) or the pattern is refused, naming the first line off the grid.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::pdf_run_data {

struct PDF_Pattern_Type {
  runtime::Fixed_Text<180> title;
  runtime::Fixed_Text<140> file_name;
  runtime::Fixed_Text<140> file_format;
  int npts = 0;
  int radiation = 0;  // 0 X-rays, 1 neutrons
  float weight = 1.0f;
  std::array<float, 3> modif{0.95f, 10.0f, 0.0f};
  float qbroad = 0, qdamp = 0, qbroad_sigma = 0, qdamp_sigma = 0;
  float qmax = 0;
  float rmin = 0, rmax = 0, step = 0;  // angstroms
  float gobs_min = 0, gobs_max = 0;
  float scalef = 1.0f, scalef_sigma = 0;
  float gobs_abs_sum = 0;
  std::vector<float> r, gobs, gcalc;
  std::vector<float> work_2d;  // allocated by no routine of this module
  int work_2d_rows = 0, work_2d_cols = 0;
  std::vector<float> sigma;
  bool use_qmax = false;
  bool use_modif = false;
};

// npts = n; n < 1 writes "Attempt to allocate PDF_Pattern with 0-dimension "
// and leaves the arrays as they are. Otherwise gobs, gcalc, r and sigma get n
// zeros each.
void Allocate_PDF_Pattern(PDF_Pattern_Type& pattern, int n);

// Frees r, gobs, gcalc and sigma (arrays never allocated stay so).
void Deallocate_PDF_Pattern(PDF_Pattern_Type& pattern);

// One point of a data file, with the line it came from (for the messages).
struct Gr_Point {
  float r = 0, g = 0, s = 0;
  int line = 0;
};

// Keeps the points with rmin <= r <= rmax (every point when rmax <= rmin: no
// range was given), checks the grid and fills the pattern: npts, r, gobs,
// sigma, gcalc (zeros), rmin, rmax, step, gobs_min, gobs_max, gobs_abs_sum.
// A sigma <= 0 (or not finite) takes the smallest positive sigma of the
// pattern, or 1 when there is none, with one console line giving the count.
// Failures write one console line naming the file and return false:
//   " => No point of <file> lies in the range <rmin> - <rmax>"
//   " => Only one point of <file> lies in the range <rmin> - <rmax>: no r step"
//   " => <file>: line <n>: r = <r> is off the grid of step <step> from r = <r1>"
bool Set_Pattern_Points(PDF_Pattern_Type& pattern, std::string_view file, const std::vector<Gr_Point>& points,
                        float rmin, float rmax);

// The "PDFGUI" form: free header text ending with the first line holding
// "start data" (two columns r, G; four columns r, G, -, sigma when the line
// holds "#### start data" from its second character on), then data lines;
// lines beginning with "#" are skipped. Without such a line the whole file
// is read as two columns after a warning. Two-column data get
// sigma = 0.05 (G - base), base = Gmin - 0.01 (Gmax - Gmin). A file that
// cannot be opened stops the program ("Error opening the file: <name>").
void Read_Gr_Pdfgui(PDF_Pattern_Type& pattern, float rmin, float rmax, bool& ok);

// Plain columns r, G, sigma or r, G, after comment lines ("!" or "#") at the
// top; the first data line decides the number of columns, and at least 30
// lines must follow it. The first line that does not read ends the data.
// Two-column data get sigma = sqrt(G - base), base as above. The pattern's
// PDF_RANGE limits cut the points.
void Read_Gr_Columns(PDF_Pattern_Type& pattern, bool& ok);

// The numbers of one data line read in free format (blanks or commas), as
// the readers take them: false when fewer than n read or one is not finite;
// `bad_field` then names the first field that failed (1-based).
bool Read_Data_Numbers(std::string_view line, int n, float* values, int* bad_field = nullptr);

}  // namespace qv::pdf_run_data
