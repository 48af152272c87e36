/*
 * Writes the calculated intensities of one phase in one pattern as a text file that states its own
 * line format near the top. The title and format come first, then a header whose shape depends on
 * whether a UB matrix is known, then the propagation vectors if there are any, and last the
 * reflection rows read from the run arrays. The number of vectors settles both the announced
 * format and the layout of each row, so the two have to change together. A failed open ends the
 * call with a message; a failed write is reported once, after the rows.
 */
#include "refinement/integrated_intensities/simulated_int_file.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::integrated_intensities {

namespace {
constexpr int Unit = 15;
}

void Write_Simulated_Int_File(int k, int n) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& J = tables::Job_Controls;
  const auto& ph = tables::Phase_Tables(k);
  const auto& it = tables::Integrated_Intensity_Tables(k, n);
  const auto& pn = tables::Phase_Pattern_Tables(k, n);
  const auto& vk = tables::Phase_Line_Tables(k).Vk;
  // The sign of Nvk is dropped, so -2 writes two vectors, and the clamp keeps v inside Vk.
  const int nvk = std::clamp(std::abs(ph.Nvk), 0, tables::Max_Vectors_Per_Phase);
  // The unit number is fixed and a previous call flushes it without closing it, so it is closed
  // before reuse.
  runtime::Close_Unit(Unit);
  const std::string name = std::string(tables::Run_File_Names.File_Code().trimmed()) + ".int";
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(Unit, name, o) != runtime::Io_Ok) {
    run_services::Write_Message(" => Error opening file: " + name + " (the calculated intensities are not written)");
    return;
  }
  runtime::Record_Writer w{Unit};
  std::string title(tables::Control_File_Head.Title.view());
  while (!title.empty() && title.back() == ' ') title.pop_back();
  w.formatted("(a)", {title});
  // Without vectors the announced format has room for two more reals,
  // which the reader takes as blank.
  const char* line_format = nvk == 0 ? "(3i4,2f13.4,i3,2f8.4)" : "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)";
  w.formatted("(a)", {nvk == 0 ? "(3i4,2f13.4,i3,4f8.4)" : line_format});
  const auto& IT = tables::Integrated_Intensity_Tables;
  // The phase's own UB matrix takes precedence over the job-wide one.
  const bool own_ub = IT.UB_Given[static_cast<std::size_t>(k)];
  const bool ub = own_ub || J.UB_Given;
  if (!ub) {
    w.formatted("(a)", {"!  Lambda  Itypdata  iPow "});
    w.formatted("(f8.4,2i8)", {it.Lambda, it.Itypdata, pn.iPow});
  } else {
    const auto& U = own_ub ? IT.UB[static_cast<std::size_t>(k)] : J.UB_matrix;
    w.formatted("(a)", {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat "});
    w.formatted("(f8.4,2i8,2f10.5,i5)", {it.Lambda, it.Itypdata, pn.iPow, J.Polarp, J.Polarm, 1});
    for (int i = 0; i < 3; ++i) w.formatted("(3f9.4)", {U[static_cast<std::size_t>(i)][0], U[static_cast<std::size_t>(i)][1], U[static_cast<std::size_t>(i)][2]});
  }
  if (nvk != 0) {
    w.formatted("(i5)", {nvk});
    for (int v = 1; v <= nvk; ++v)
      w.formatted("(i5,3f10.5)", {v, vk[static_cast<std::size_t>(v)][0], vk[static_cast<std::size_t>(v)][1],
                            vk[static_cast<std::size_t>(v)][2]});
    w.formatted("(a)", {"!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)"});
  } else {
    w.formatted("(a)", {"!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)"});
  }
  // Phase k's own rows, as the summary finds them.
  const auto rows = Rows_Of_Phase(k, n);
  // Here first is the higher index, so the loop runs downwards.
  for (int j = rows.first; j >= rows.last; --j) {
    const auto c = reflections::Decode_Reflection_Code(R.IREFS(j, n));
    // Without GAM q is 0, so a phase of Itypdata 2 without vectors then writes no rows.
    const float q = R.GAM.allocated() ? R.GAM(j, n) : 0.0f;
    if (nvk == 0) {
      if (it.Itypdata == 2 && !(q > 0.0f && q < 1.0f)) continue;
      w.formatted(line_format, {c.h, c.k, c.l, R.FOBS(j, n), 0.1f, 1, R.CORR(j, n), q});
    } else {
      const int v = R.IHKL(j, n);
      float hr[3] = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
      // Indices 1 0 0 with vector (0.5, 0, 0) end the line as 1.5 0 0; a vector number outside 1
      // to nvk leaves them whole.
      if (v >= 1 && v <= nvk)
        for (int i = 0; i < 3; ++i) hr[i] += vk[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)];
      w.formatted(line_format, {c.h, c.k, c.l, v, R.FOBS(j, n), 0.1f, 1, R.CORR(j, n), q, hr[0], hr[1], hr[2]});
    }
  }
  if (w.status != runtime::Io_Ok) run_services::Write_Message(" => Error writing file: " + name);
  runtime::Flush_Unit(Unit);
}

}  // namespace qv::integrated_intensities
