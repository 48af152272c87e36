/*
 * Prints a pattern's point table column-wise on the listing and writes its calculated curve to a
 * file of its own. Both writers take their upper point index from points_of, so a short or
 * unallocated TXV shortens or empties the output instead of being read past its end. The listing
 * goes straight to its unit, while the curve goes through an Output_File that is opened and closed
 * within the call.
 */
#include "refinement/pattern_files/pattern_blocks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::pattern_files {
namespace {

// Gives the highest point index that may be read: Npts, but not beyond the last index of TXV,
// which is lower bound plus extent minus 1. Without TXV it is 0 and the loops of the callers do
// not run.
int points_of(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  int npts = std::max(tables::Pattern_Tables(n).Npts, 0);
  if (R.TXV.allocated()) npts = std::min(npts, R.TXV.lower() + R.TXV.extent(1) - 1);
  return R.TXV.allocated() ? npts : 0;
}

std::string data_code(int n) {
  return std::string(runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)].view()));
}

}  // namespace

void Write_Pattern_Blocks(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  const int uni = tables::Pattern_Tables(n).Uni;
  const int npts = points_of(n);
  const char* H = uni == 1   ? "T.O.F.   YOBS    YCALC VARIANCE "
                  : uni == 2 ? "Energy   YOBS    YCALC VARIANCE "
                             : "2THETA   YOBS    YCALC VARIANCE ";
  const std::string header = "1 " + std::string(H) + H + H + H;
  const runtime::Edit_Format group =
      Parsed_Format(uni == 1 || uni == 2 ? "(4(1X,F7.0,3F8.0))" : "(4(1X,F7.3,3F8.0))");
  // Neighbouring columns are 60 points apart, so the first line of a block shows points 1, 61, 121
  // and 181, and each column reads downwards.
  auto points_line = [&](int first, int count) {
    std::vector<runtime::Out_Item> items;
    for (int c = 0; c < count; ++c) {
      const int i = first + 60 * c;
      items.insert(items.end(), {R.TXV(i, n), R.Y(i, n), R.YC(i, n), R.VAR(i, n)});
    }
    // A line without points is still written, so that the partial block also keeps its 60 lines.
    if (items.empty()) {
      runtime::Write_Record(Listing_Unit, "");
      return;
    }
    runtime::Write_Formatted(Listing_Unit, group, items);
  };
  const int nb = npts / 240, rem = npts % 240;
  // The full blocks, one header, 60 lines of four points and an empty line
  // each; without a full block the header and a line of one blank.
  if (nb == 0) {
    runtime::Write_Record(Listing_Unit, header);
    runtime::Write_Record(Listing_Unit, " ");
  }
  for (int b = 0; b < nb; ++b) {
    runtime::Write_Record(Listing_Unit, header);
    for (int j = 1; j <= 60; ++j) points_line(240 * b + j, 4);
    runtime::Write_Record(Listing_Unit, "");
  }
  if (rem > 0) {
    const int rows = rem / 60, r = rem % 60;
    runtime::Write_Record(Listing_Unit, "");
    runtime::Write_Record(Listing_Unit, header);
    for (int j = 1; j <= 60; ++j) points_line(240 * nb + j, j <= r ? rows + 1 : rows);
  }
}

void Write_Calc_Pattern(int n, float Ymax) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const int npts = points_of(n);
  const std::string code = data_code(n);
  Output_File f;
  if (!f.open(code + ".calc")) return;
  const std::string title(runtime::Trim_Right(tables::Control_File_Head.Title.view()));
  const float temp = observed_data::Pattern_Data(n).Sample_Temperature;
  if (P.Step_Const && P.Step != 0.0f) {
    // Decimals are given up as Ymax grows so that values up to Ymax fit the field: 99.9999 fills
    // f7.4 exactly, and 850.000 fills f7.3.
    const char* fy = Ymax < 100.0f      ? "(8(f7.4,1x))"
                     : Ymax < 1000.0f   ? "(8(f7.3,1x))"
                     : Ymax < 10000.0f  ? "(8(f7.2,1x))"
                     : Ymax < 100000.0f ? "(8(f7.1,1x))"
                                        : "(8(f9.0,1x))";
    f.write("(A)", {"! Calculated Pattern for " + code});
    f.write("(A)", {"! TITLE: " + title});
    f.write("(3F15.6,A,F10.3)", {P.Plot_Xmin, P.Step, P.Plot_Xmax, "   TSAMP ", temp});
    // Truncated toward zero after adding 1.05, then held to the points.
    auto index = [&](float limit) {
      // The extra 0.05 absorbs a quotient that rounding leaves just below a whole number. With
      // Thmin 10 and Step 0.02, a limit of 10.04 gives about 3.05 and so point 3. A value that is
      // not finite gives point 1.
      const double v = static_cast<double>((limit - P.Thmin) / P.Step + 1.05f);
      if (!std::isfinite(v)) return 1;
      return static_cast<int>(std::clamp(std::trunc(v), 1.0, static_cast<double>(std::max(npts, 1))));
    };
    // The index is at least 1 even for a pattern without points; the second limit by npts then
    // makes i2 0 and the range empty.
    const int i1 = index(P.Plot_Xmin), i2 = std::min(index(P.Plot_Xmax), npts);
    std::vector<runtime::Out_Item> items;
    for (int i = i1; i <= i2; ++i) items.emplace_back(R.YC(i, n));
    if (!items.empty()) f.write(Parsed_Format(fy), items);
  } else {
    // These values leave the loop below empty when there are no points, and the address of the
    // first abscissa is then not taken.
    int i1 = 1, i2 = 0;
    if (npts > 0) {
      const lib::Vector_View<const float> txv(&R.TXV(1, n), npts);
      i1 = math::Bisect_Locate(txv, npts, P.Plot_Xmin);
      i2 = math::Bisect_Locate(txv, npts, P.Plot_Xmax);
    }
    f.write("(A)", {"XYDATA"});
    f.write("(A)", {"! Calculated pattern for data  file: " + code});
    f.write("(A)", {"! Calculated pattern using PCR file: " +
                    std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view()))});
    f.write("(A)", {"! Step size is not constant"});
    f.write("(A)", {"! TITLE: " + title});
    f.write("(A,F10.3)", {"TEMP  ", temp});
    for (int i = i1; i <= i2; ++i) f.write("(2F14.4)", {R.TXV(i, n), R.YC(i, n)});
  }
  f.close();
}

}  // namespace qv::pattern_files
