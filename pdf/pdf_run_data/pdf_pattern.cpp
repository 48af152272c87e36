/*
 * Turns a text file of r, G(r) and perhaps sigma into a pattern on an even r grid. Both readers
 * skip the header, collect points with their line numbers and, when the file has no sigma column,
 * derive sigmas from the height of G above a base line. They then hand the points to
 * Set_Pattern_Points, which cuts them to the range, checks the grid and only then changes the
 * pattern. A file that cannot be opened stops the program; data that cannot be used print a
 * message and leave ok false.
 */
#include "pdf/pdf_run_data/pdf_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

// Serves as the start value of the minimum searches, as the mark for "no positive sigma found" and
// as the limit for a double that is to become a float.
constexpr float Largest_Real = std::numeric_limits<float>::max();

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

void console(std::string_view text) { runtime::Write_Record(6, text); }

std::string range_text(float rmin, float rmax) {
  return runtime::Format_Text("(f0.4,a,f0.4)", {rmin, " - ", rmax});
}

// Opens the file on a free unit, or stops the program.
int open_data_file(std::string_view name) {
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok)
    Stop_With_Message("Error opening the file: " + trimmed(name));
  return unit;
}

// Lines are records of 132 characters.
std::string cut132(const std::string& line) { return line.size() > 132 ? line.substr(0, 132) : line; }

}  // namespace

// With n below 1 npts is still set, but the arrays keep their former contents.
void Allocate_PDF_Pattern(PDF_Pattern_Type& pattern, int n) {
  pattern.npts = n;
  if (pattern.npts < 1) {
    console("Attempt to allocate PDF_Pattern with 0-dimension ");
    return;
  }
  const auto size = static_cast<std::size_t>(pattern.npts);
  pattern.gobs.assign(size, 0.0f);
  pattern.gcalc.assign(size, 0.0f);
  pattern.r.assign(size, 0.0f);
  pattern.sigma.assign(size, 0.0f);
}

// Swapping with an empty vector gives the storage back, which clear() would not do. npts keeps its
// value.
void Deallocate_PDF_Pattern(PDF_Pattern_Type& pattern) {
  std::vector<float>().swap(pattern.r);
  std::vector<float>().swap(pattern.gobs);
  std::vector<float>().swap(pattern.gcalc);
  std::vector<float>().swap(pattern.sigma);
}

// Reads the first n items, n at most 4 (the size of v), and ignores what follows them. The
// caller's values change only when all n are good, so a failed call can be repeated with a smaller
// n.
bool Read_Data_Numbers(std::string_view line, int n, float* values, int* bad_field) {
  // Items separated by blanks, tabs or one comma; each must be one whole
  // number (a Fortran D exponent too). Null items (",,"), repeat counts
  // ("2*1.5") and "/" are no data: they would leave a value unset.
  float v[4] = {0, 0, 0, 0};
  std::size_t p = 0;
  for (int k = 1; k <= n; ++k) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    // One comma may stand between two items. In "1.0,,2.0" the second comma leaves item 2 empty,
    // and the call fails with field 2.
    if (k > 1 && p < line.size() && line[p] == ',') {
      ++p;
      while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    }
    std::size_t e = p;
    while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != ',') ++e;
    std::string item(line.substr(p, e - p));
    for (char& c : item)
      if (c == 'd' || c == 'D') c = 'e';
    char* stop = nullptr;
    const double x = item.empty() ? 0.0 : std::strtod(item.c_str(), &stop);
    // strtod stops at the first character it cannot use, so 1.5abc is refused because the stop is
    // not at the end of the item.
    const bool number = !item.empty() && stop == item.c_str() + item.size() &&
                        item.find_first_of("xXnNiI") == std::string::npos;  // no hex, NaN or Inf
    // A number such as 1e39 is finite as a double but too large for a float, hence the second
    // limit.
    if (!number || !std::isfinite(x) || std::fabs(x) > Largest_Real) {
      if (bad_field) *bad_field = k;
      return false;
    }
    v[k - 1] = static_cast<float>(x);
    p = e;
  }
  for (int k = 0; k < n; ++k) values[k] = v[k];
  return true;
}

// The checks all come before the allocation, so a refused file leaves the pattern as it was.
bool Set_Pattern_Points(PDF_Pattern_Type& pattern, std::string_view file, const std::vector<Gr_Point>& points,
                        float rmin, float rmax) {
  std::vector<Gr_Point> kept;
  kept.reserve(points.size());
  // A range with rmax equal to or below rmin means no cut: all points are kept.
  const bool cut = rmax > rmin;
  for (const Gr_Point& p : points)
    if (!cut || (p.r >= rmin && p.r <= rmax)) kept.push_back(p);
  if (kept.empty()) {
    console(" => No point of " + trimmed(file) + " lies in the range " + range_text(rmin, rmax));
    return false;
  }
  if (kept.size() == 1) {
    console(" => Only one point of " + trimmed(file) + " lies in the range " + range_text(rmin, rmax) +
            ": no r step");
    return false;
  }
  const int n = static_cast<int>(kept.size());
  const double r1 = kept.front().r;
  // The step is the mean over the whole range, so the rounding of single r values in the file
  // hardly affects it. At least two points are certain here, which keeps the divisor above zero.
  const double step = (static_cast<double>(kept.back().r) - r1) / (n - 1);
  for (int k = 0; k < n; ++k) {
    const double want = r1 + k * step;
    // A point may be off by a thousandth of the step. For r = 1.00, 1.01, 1.03 the step is 0.015,
    // the second point is expected at 1.015 and the file is refused. Written as !(step > 0), the
    // test also catches a step that is NaN.
    if (!(step > 0) || std::fabs(kept[static_cast<std::size_t>(k)].r - want) > 1.0e-3 * std::fabs(step)) {
      // The first point off the grid; for a falling or flat r, the second point.
      const Gr_Point& bad = kept[static_cast<std::size_t>(step > 0 ? k : 1)];
      console(" => " + trimmed(file) + ": line " + runtime::Format_Text("(i0)", {bad.line}) + ": r = " +
              runtime::Format_Text("(f0.5)", {bad.r}) + " is off the grid of step " +
              runtime::Format_Text("(f0.6)", {static_cast<float>(step)}) + " from r = " +
              runtime::Format_Text("(f0.5)", {static_cast<float>(r1)}));
      return false;
    }
  }
  Allocate_PDF_Pattern(pattern, n);
  float smallest = Largest_Real;
  for (const Gr_Point& p : kept)
    if (std::isfinite(p.s) && p.s > 0) smallest = std::min(smallest, p.s);
  // Without any positive sigma all points get 1, that is, equal weights.
  if (smallest == Largest_Real) smallest = 1.0f;
  int fixed = 0;
  pattern.gobs_min = Largest_Real;
  pattern.gobs_max = -Largest_Real;
  pattern.gobs_abs_sum = 0;
  for (int k = 0; k < n; ++k) {
    const Gr_Point& p = kept[static_cast<std::size_t>(k)];
    const auto i = static_cast<std::size_t>(k);
    pattern.r[i] = p.r;
    pattern.gobs[i] = p.g;
    pattern.sigma[i] = p.s;
    // Sigmas of 0.02, 0 and 0.05 become 0.02, 0.02 and 0.05: the smallest good one fills the gap,
    // so every stored sigma is positive.
    if (!(std::isfinite(p.s) && p.s > 0)) {
      pattern.sigma[i] = smallest;
      ++fixed;
    }
    pattern.gobs_min = std::min(pattern.gobs_min, p.g);
    pattern.gobs_max = std::max(pattern.gobs_max, p.g);
    pattern.gobs_abs_sum += std::fabs(p.g);
  }
  if (fixed > 0)
    console(" => " + runtime::Format_Text("(i0)", {fixed}) + " points of " + trimmed(file) +
            " have a sigma of zero or less: sigma set to " + runtime::Format_Text("(g0)", {smallest}));
  // The limits now become those of the points kept, which may lie inside the range asked for.
  pattern.rmin = pattern.r.front();
  pattern.rmax = pattern.r.back();
  pattern.step = static_cast<float>(step);
  return true;
}

// The "start data" line decides the layout: four columns with sigma in the last, or two columns
// with a derived sigma. Without that line the file is read again from its top as two columns.
void Read_Gr_Pdfgui(PDF_Pattern_Type& pattern, float rmin, float rmax, bool& ok) {
  ok = false;
  const std::string name = trimmed(pattern.file_name.view());
  int nlines = 0;
  text::Count_File_Lines(name, nlines);
  const int unit = open_data_file(name);
  std::string line;
  int i = 0;
  bool header = false, four = false;
  while (runtime::Read_Record(unit, line) == runtime::Io_Ok) {
    ++i;
    line = cut132(line);
    if (line.find("start data") != std::string::npos) {
      header = true;
      // The search begins at the second character, so "##### start data" means four columns, while
      // a line that begins with exactly four # signs means two.
      four = line.size() > 1 && line.find("#### start data", 1) != std::string::npos;
      break;
    }
  }
  int lineno = i;
  const int count = header ? nlines - i : nlines;  // the data lines the work columns hold
  if (!header) {
    console("Warning: There is no end in the header!!! Will try to read 2 columns format from file beginning!!!");
    runtime::Rewind_Unit(unit);
    lineno = 0;
  }
  const int ncol = four ? 4 : 2;
  std::vector<Gr_Point> points;
  // Every data line after the header is read; the work columns grow with them.
  while (true) {
    bool eof = false;
    while (true) {
      if (runtime::Read_Record(unit, line) != runtime::Io_Ok) {
        eof = true;
        break;
      }
      ++lineno;
      line = cut132(line);
      // Lines starting with # are skipped anywhere in the data. An empty line leaves this loop
      // too, fails as a number below and ends the data without a message.
      if (line.empty() || line[0] != '#') break;
    }
    if (eof) break;
    float v[4] = {0, 0, 0, 0};
    int field = 0;
    if (!Read_Data_Numbers(line, ncol, v, &field)) {
      if (!runtime::Trim_Right(line).empty())
        console(" => " + name + ": line " + runtime::Format_Text("(i0)", {lineno}) + ": field " +
                runtime::Format_Text("(i0)", {field}) + " is not a number: the data end before it");
      break;
    }
    Gr_Point p;
    p.r = v[0];
    p.g = v[1];
    // The third of four columns must be a number but is not used.
    p.s = four ? v[3] : 0.0f;
    p.line = lineno;
    if (p.r > rmax && rmax > rmin) {
      points.push_back(p);  // kept for the base line; cut by the range below
      break;
    }
    points.push_back(p);
  }
  runtime::Close_Unit(unit);
  if (!four && !points.empty()) {
    // The base line takes every entry of the work column, the zeros of the
    // entries never read included.
    float gmin = Largest_Real, gmax = -Largest_Real;
    // With fewer points than data lines, for example after a stop at rmax, zero takes part in both
    // extremes.
    if (static_cast<int>(points.size()) < count) gmin = gmax = 0.0f;
    for (const Gr_Point& p : points) {
      gmin = std::min(gmin, p.g);
      gmax = std::max(gmax, p.g);
    }
    // The base lies 1% of the span below the minimum, so the lowest point still gets a positive
    // sigma. For G from -1 to 3 the base is -1.04 and sigma runs from 0.002 to 0.202. With a flat
    // G all sigmas are 0 and Set_Pattern_Points replaces them by 1.
    const float base = gmin - 0.01f * (gmax - gmin);
    for (Gr_Point& p : points) p.s = 0.05f * (p.g - base);
  }
  ok = Set_Pattern_Points(pattern, name, points, rmin, rmax);
}

// Reads two or three columns after leading lines that start with ! or #. The range comes from the
// pattern's own rmin and rmax, so these must be set before the call.
void Read_Gr_Columns(PDF_Pattern_Type& pattern, bool& ok) {
  ok = false;
  const std::string name = trimmed(pattern.file_name.view());
  int nlines = 0;
  text::Count_File_Lines(name, nlines);
  console(" => Numer of lines read in the file '" + name + "' : " + runtime::Format_Text("(i0)", {nlines}));
  const int unit = open_data_file(name);
  std::string line;
  int h = 0;
  bool found = false;
  while (runtime::Read_Record(unit, line) == runtime::Io_Ok) {
    ++h;
    line = cut132(line);
    const std::string adj = runtime::Adjust_Left(line);
    if (adj.empty() || (adj[0] != '!' && adj[0] != '#')) {
      found = true;
      break;
    }
  }
  // With no data line h lies past the end, the difference below is -1 and the file is refused.
  if (!found) h = nlines + 1;
  // h counts from 1. With the first data line at 3, a file of 33 lines is accepted and one of 32
  // is not.
  if (nlines - h < 30) {
    console(" => " + name + ": fewer than 30 lines follow the first data line");
    runtime::Close_Unit(unit);
    return;
  }
  float v[3] = {0, 0, 0};
  // The first data line fixes the number of columns for the whole file: in a file of three, a
  // later line with only two numbers ends the data.
  const bool three = Read_Data_Numbers(line, 3, v);
  const int ncol = three ? 3 : 2;
  std::vector<Gr_Point> points;
  int lineno = h;
  if (three || Read_Data_Numbers(line, 2, v)) {
    points.push_back({v[0], v[1], three ? v[2] : 0.0f, lineno});
    while (runtime::Read_Record(unit, line) == runtime::Io_Ok) {
      ++lineno;
      line = cut132(line);
      int field = 0;
      if (!Read_Data_Numbers(line, ncol, v, &field)) {
        if (!runtime::Trim_Right(line).empty() && line.find_first_not_of(' ') != std::string::npos &&
            runtime::Adjust_Left(line)[0] != '#' && runtime::Adjust_Left(line)[0] != '!')
          console(" => " + name + ": line " + runtime::Format_Text("(i0)", {lineno}) + ": field " +
                  runtime::Format_Text("(i0)", {field}) + " is not a number: the data end before it");
        // A blank or comment line among the data also ends them, but without a message.
        break;
      }
      points.push_back({v[0], v[1], three ? v[2] : 0.0f, lineno});
    }
  } else {
    int field = 0;
    // This call is made only to learn which field is bad, for the message.
    Read_Data_Numbers(line, 2, v, &field);
    console(" => " + name + ": line " + runtime::Format_Text("(i0)", {h}) + ": field " +
            runtime::Format_Text("(i0)", {field}) + " of the first data line is not a number");
  }
  runtime::Close_Unit(unit);
  if (!three && !points.empty()) {
    float gmin = Largest_Real, gmax = -Largest_Real;
    for (const Gr_Point& p : points) {
      gmin = std::min(gmin, p.g);
      gmax = std::max(gmax, p.g);
    }
    const float base = gmin - 0.01f * (gmax - gmin);
    // Sigma is the square root of the height above the base: for G from 0 to 100 the base is -1,
    // giving 1 at the lowest point and about 10.05 at the highest. The max keeps a rounding error
    // from putting a negative number under the root.
    for (Gr_Point& p : points) p.s = std::sqrt(std::max(p.g - base, 0.0f));
  }
  // The limits are passed by value, so they stay fixed while the call overwrites the pattern's
  // own.
  ok = Set_Pattern_Points(pattern, name, points, pattern.rmin, pattern.rmax);
}

}  // namespace qv::pdf_run_data
