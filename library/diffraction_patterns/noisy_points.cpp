/*
 * Finds isolated upward spikes in a pattern and replaces each with the mean of its two nearest
 * neighbours. A point is tested against two neighbours on each side, in a working copy that is
 * written back when the scan is done. The report lines are collected during the scan and written
 * to a file afterwards, so the correction does not depend on that file.
 */
#include "library/diffraction_patterns/noisy_points.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "platform/runtime/edit_format.h"

namespace qv::diffraction_patterns {

namespace {

// Nearest whole number, halves away from zero; out of the int range (or
// NaN), a value whose field shows asterisks.
int nearest(float v) {
  const double r = std::round(static_cast<double>(v));
  // The range is tested in double because converting an out-of-range value to int is undefined.
  // INT_MIN needs 11 characters, too many for the six-column fields of the report.
  return r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<int>(r) : INT_MIN;
}

constexpr const char* Explanation[] = {
    "",
    "",
    " => A Noisy point means the following:",
    "",
    "        NoMono .and. Iosci = .true. ",
    "",
    " where:",
    "",
    "     ci2 : counts at          left-left position",
    "     ci1 : counts at               left position",
    "     cc  : counts at            current position",
    "     cd1 : counts at              right position",
    "     cd2 : counts at              right position",
    "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
    "     dif1: cc -2.0*ci1+ci2",
    "     dif2: cc -2.0*cd1+cd2",
    "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
    "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
    "  cc(new): 0.5*(ci1+cd1)",
    "",
};

}  // namespace

void Correct_Noisy_Points(Diffraction_Pattern_Type& p, int& count, bool report) {
  Reset_Pattern_Error();
  count = 0;
  const int n = std::min(p.npts, static_cast<int>(p.y.size()));
  if (n < 1) {
    Set_Pattern_Error("No Pattern points are defined");
    return;
  }
  std::vector<float> c(p.y.begin(), p.y.begin() + n);
  std::vector<std::string> found;
  // The first two and last two points lack a full set of neighbours and are never changed; with
  // fewer than five points the loop does not run.
  for (int j = 3; j <= n - 2; ++j) {
    const auto k = static_cast<std::size_t>(j - 1);
    const float ci2 = c[k - 2], ci1 = c[k - 1], cc = c[k], cd1 = c[k + 1], cd2 = c[k + 2];
    // Skipping zero and negative counts also keeps the square root below defined.
    if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) continue;
    // A strictly rising or falling run of five is taken as the flank of a peak, not as noise.
    if ((ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2) || (ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2))
      continue;
    const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
    // The excess of the point over the straight line through its two left neighbours; dif2 does
    // the same from the right. With four neighbours of 100, sc is 80: a count of 200 gives 100 on
    // both sides and becomes 100, while 170 gives 70 and stays. Dips give negative values and are
    // left alone.
    const float dif1 = cc - 2.0f * ci1 + ci2;
    const float dif2 = cc - 2.0f * cd1 + cd2;
    if (!(dif1 >= sc && dif2 >= sc)) continue;
    const float fresh = 0.5f * (ci1 + cd1);
    if (report)
      found.push_back(runtime::Format_Text("(a,2i6,a,i6,a,i6,a,a,2i6)",
                                           {"   Counts-left: ", nearest(ci2), nearest(ci1), " Counts: ", nearest(cc),
                                            " (", nearest(fresh), ")", " Counts-right: ", nearest(cd1),
                                            nearest(cd2)}));
    ++count;
    // Later points see this corrected value as their left neighbour, so one spike does not distort
    // the tests of the next two points.
    c[k] = fresh;
  }
  std::copy(c.begin(), c.end(), p.y.begin());
  if (!report) return;

  Pattern_File_Writer file;
  // The pattern is already corrected here; failing to open the report loses only the report.
  if (!file.open("NoisyPoints.inf")) return;
  runtime::Record_Writer& out = file.out();
  out.line(" => Analysis of Noisy points of Pattern " + std::string(p.title.trimmed()));
  for (const char* line : Explanation) out.line(line);
  for (const std::string& line : found) out.line(line);
  out.line("");
  if (count == 0)
    out.line(" => No noisy points were found for this Pattern!");
  else if (count == 1)
    out.line(" => Only one noisy point was found for this Pattern!");
  else
    out.formatted("(a,i3,a)", {" => A ", count, " noisy points were found for this Pattern!"});
  file.finish();
}

}  // namespace qv::diffraction_patterns
