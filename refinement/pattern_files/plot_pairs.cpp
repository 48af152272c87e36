/*
 * Writes a pattern's profile and its reflection marks as two plot files, with Prf choosing the
 * layout. Options 5 and 6 share one routine that differs in number type and rounding, while option
 * 4 first flags the points of the excluded regions and then writes free-format records. Reflection
 * positions in both layouts come from the same correction, and file names from the same base. The
 * excluded regions act on copies of the values, not on the run arrays.
 */
#include "refinement/pattern_files/plot_pairs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::pattern_files {
namespace {

constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;

// Truncates toward zero, so -2.7 gives -2. The value is held to the range of int before the cast,
// which would otherwise be undefined, and NaN or infinity gives 0.
int trunc_int(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// With more than one pattern the number is appended, as in "_2" for pattern 2, so that the
// patterns do not overwrite each other's files.
std::string base(int n) {
  std::string b(runtime::Trim_Right(tables::Run_File_Names.File_Code().view()));
  if (tables::Run_Dimensions.NPATT != 1) b += "_" + std::to_string(n);
  return b;
}

int points(int n, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  return std::clamp(npts, 0, R.TXV.allocated() ? R.TXV.extent(1) : 0);
}

// Both limits belong to the region, and Nex is held to the size of the limit tables.
bool excluded(const tables::Pattern_Entry& P, float x) {
  for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e)
    if (P.LowT[static_cast<std::size_t>(e)] <= x && x <= P.HighT[static_cast<std::size_t>(e)]) return true;
  return false;
}

float position(int n, int r) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  const float p = R.REFS(r, 2, n);
  const float c = P.Job_Ilo_Switch ? std::cos(p / 57.2958f) : std::cos(p / 2.0f / 57.2958f);
  return p + G.Value(Zero_Slot, n) + G.Value(SyCos_Slot, n) * c + G.Value(SySin_Slot, n) * std::sin(p / 57.2958f);
}

// Options 5 and 6: fixed columns, integer or real intensities.
void fixed_columns(int n, int nref, float Bmin, float Ymax, bool reals) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const int npts = points(n, P.Npts);
  nref = std::clamp(nref, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  const std::string b = base(n);
  Output_File f1, f2;
  const bool ok1 = f1.open(b + ".pl1", 1), ok2 = f2.open(b + ".pl2", 2);
  if (ok1)
    for (int j = 1; j <= npts; ++j) {
      const float x = R.TXV(j, n);
      const bool ex = excluded(P, x);
      if (reals) {
        // The difference is lowered by a quarter of Ymax to separate it from the profile: with
        // Ymax 1000 a difference of 20 is written as -230. In an excluded region only the
        // difference becomes zero; the intensities stay.
        const float d = ex ? 0.0f : R.Y(j, n) - R.YC(j, n);
        f1.write("(5F14.4)", {x, R.Y(j, n), R.YC(j, n), d - 0.25f * Ymax, R.BK(j, n) - 0.25f * Bmin});
      } else {
        // The subtraction comes before the truncation, so 10.6 and 9.9 are printed as 10 and 9 but
        // give a difference of 0.
        const int d = ex ? 0 : trunc_int(R.Y(j, n) - R.YC(j, n));
        f1.write("(F14.4,4(1X,I8))", {x, trunc_int(R.Y(j, n)), trunc_int(R.YC(j, n)), d - trunc_int(0.25f * Ymax),
                                      trunc_int(R.BK(j, n)) - trunc_int(0.25f * Bmin)});
      }
    }
  if (ok2) {
    const int S = trunc_int(Ymax / 16.0f);
    for (int r = 1; r <= nref; ++r) {
      const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, n));
      // Marks of phase 1 lie at 0 and later phases lie lower. The integer form multiplies a
      // truncated step, the real form truncates the product: with Ymax 1000, phase 3 lies at -124
      // or at -125.
      const int level = reals ? trunc_int((c.phase - 1) * (-Ymax / 16.0f)) : S - c.phase * S;
      f2.write("(F14.4,I8,A,3I3,A,I3)", {position(n, r), level, " (", c.h, c.k, c.l, ") ", R.IHKL(r, n)});
    }
  }
  f1.close();
  f2.close();
}

}  // namespace

void Write_Plot_Pl_Files(int n, int nref, float Bmin, float Ymax) {
  switch (tables::Pattern_Tables(n).Prf) {
    case 4:
      Write_Plot_Pl_Files_4(n, nref, Bmin, Ymax);
      break;
    case 5:
      Write_Plot_Pl_Files_5(n, nref, Bmin, Ymax);
      break;
    case 6:
      Write_Plot_Pl_Files_6(n, nref, Bmin, Ymax);
      break;
    default:
      break;
  }
}

void Write_Plot_Pl_Files_5(int n, int nref, float Bmin, float Ymax) { fixed_columns(n, nref, Bmin, Ymax, false); }
void Write_Plot_Pl_Files_6(int n, int nref, float Bmin, float Ymax) { fixed_columns(n, nref, Bmin, Ymax, true); }

void Write_Plot_Pl_Files_4(int n, int nref, float Bmin, float Ymax) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  // An empty intensity range leaves before either file is opened, so existing files stay
  // untouched.
  if (Ymax - Bmin <= 0.0f) return;
  const int npts = points(n, P.Npts);
  nref = std::clamp(nref, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  // The points of each excluded region, zero in the file only.
  std::vector<char> zeroed(static_cast<std::size_t>(npts), 0);
  // Adding 1.5 picks the nearest point: with Thmin 10 and Step 0.1, 10.26 gives 4.1 and so point
  // 4, at 10.3. The result 0 for no points keeps the flagging loop empty.
  auto index_of = [&](float T) {
    if (npts < 1) return 0;
    if (P.Step_Const && P.Step != 0.0f) return std::clamp(trunc_int((T - P.Thmin) / P.Step + 1.5f), 1, npts);
    const lib::Vector_View<const float> txv(&R.TXV(1, n), npts);
    return std::clamp(math::Bisect_Locate(txv, npts, T), 1, npts);
  };
  for (int e = 1; e <= nex; ++e) {
    const int a = index_of(P.LowT[static_cast<std::size_t>(e)]), b = index_of(P.HighT[static_cast<std::size_t>(e)]);
    for (int j = std::max(a, 1); j <= b; ++j) zeroed[static_cast<std::size_t>(j - 1)] = 1;
  }
  const std::string b = base(n);
  Output_File f1, f2;
  if (f1.open(b + ".pl1", 1)) {
    for (int j = 1; j <= npts; ++j) {
      const bool z = zeroed[static_cast<std::size_t>(j - 1)] != 0;
      const float x = R.TXV(j, n), yo = z ? 0.0f : R.Y(j, n), yc = z ? 0.0f : R.YC(j, n);
      const runtime::Out_Item items[] = {x, yo, yc, yo - yc};
      f1.list(items);
      for (int e = 1; e <= nex; ++e) {
        const float lo = P.LowT[static_cast<std::size_t>(e)], hi = P.HighT[static_cast<std::size_t>(e)];
        // Adds a zero record one step outside a region's limit, next to points that agree with the
        // limit in whole tenths. With LowT 20.05 and Step 0.02, both 20.03 and a point at 20.06
        // give 200.
        if (trunc_int(10.0f * (lo - P.Step)) == trunc_int(10.0f * x)) {
          const runtime::Out_Item extra[] = {lo - P.Step, 0.0f, 0.0f, 0.0f};
          f1.list(extra);
        } else if (trunc_int(10.0f * hi) == trunc_int(10.0f * x)) {
          const runtime::Out_Item extra[] = {hi + P.Step, 0.0f, 0.0f, 0.0f};
          f1.list(extra);
        }
      }
    }
  }
  if (f2.open(b + ".pl2", 20)) {
    for (int r = 1; r <= nref; ++r) {
      const float p = R.REFS(r, 2, n);
      bool skip = false;
      // The comparison is strict and in whole tenths, so a reflection in the same tenth as a limit
      // is kept. For a region from 20 to 21, 20.5 is left out and 20.05 is written.
      for (int e = 1; e <= nex && !skip; ++e)
        skip = trunc_int(10.0f * P.LowT[static_cast<std::size_t>(e)]) < trunc_int(10.0f * p) &&
               trunc_int(10.0f * p) < trunc_int(10.0f * P.HighT[static_cast<std::size_t>(e)]);
      if (skip) continue;
      const float level = static_cast<float>(10 - R.IREFS(r, n) / 140000000);
      const runtime::Out_Item items[] = {position(n, r), level, 0.8f};
      f2.list(items);
    }
  }
  f1.close();
  f2.close();
}

}  // namespace qv::pattern_files
