// The profile-points file of a simulated-annealing job: groups of
// consecutive reflections with their observed intensity and the weight of
// each reflection of the group.
#include <algorithm>
#include <cmath>
#include <string>

#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;

namespace {

std::string failure_line(const std::string& name) { return " Error reading the profile intensity file: " + name; }

}  // namespace

void Read_Profile_Points_File(int n) {
  auto& j = tables::Job_Controls;
  std::string name(runtime::Trim_Right(tables::Pattern_Tables(n).Profile_Points_File.view()));
  // ".spr" unless the file's own name has an extension (a dot in a folder
  // above it does not count), as the refinement writes it.
  if (os::extension_dot(name) == std::string::npos) name += ".spr";
  int unit = 0;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (unit <= 0 || runtime::Open_Unit(unit, name, opt) != runtime::Io_Ok) {
    store_error({failure_line(name)});
    return;
  }
  auto fail = [&](std::string_view what) {
    runtime::Close_Unit(unit);
    store_error({failure_line(name), what});
  };
  Profile_Intensity_Entries.clear();
  Profile_Intensity_Count = 0;
  Profile_Intensity_Total = Profile_Intensity_Mean = 0.0f;
  std::string rec;
  int groups = 0, refl = 0;
  if (runtime::Read_Record(unit, rec) != runtime::Io_Ok || runtime::Read_Record(unit, rec) != runtime::Io_Ok ||
      runtime::List_Read_Text(rec, {groups, refl}) != runtime::Io_Ok)
    return fail(" The second line does not hold the number of groups and of reflections");
  if (j.Num_Ref == 0) j.Num_Ref = refl;
  Profile_Intensity_Count = groups;
  if (runtime::Read_Record(unit, rec) != runtime::Io_Ok || runtime::Read_Record(unit, rec) != runtime::Io_Ok)
    return fail(" The file ends before its first group");
  // The records are added as they are read, so that a group count beyond
  // the file reserves nothing.
  const int maxreflx = tables::Run_Dimensions.MaxREFLX;
  double v2_sum = 0.0;
  for (int k = 1; k <= groups; ++k) {
    auto& e = Profile_Intensity_Entries.emplace_back();
    int unused1 = 0, unused2 = 0, first = 0, last = 0;
    if (runtime::Read_List(unit, {unused1, unused2, first, last, e.V1, e.V2, e.V3, e.V4, e.V5}) != runtime::Io_Ok)
      return fail(format_line("(a,i0)", {" Unreadable or missing record of group ", k}));
    // A point that no reflection reaches is written with the first number
    // of the point before it and one less as the last: a group of none.
    if (last < first - 1)
      return fail(format_line("(a,i0,a,i0,a,i0)", {" Group ", k, ": last reflection ", last, " below the first ", first}));
    const bool empty = last == first - 1;
    if (!empty && (first < 1 || last > maxreflx))
      return fail(format_line("(a,i0,a,i0,a,i0,a,i0)", {" Group ", k, ": reflections ", first, " to ", last,
                                                         " outside 1 to MaxREFLX = ", maxreflx}));
    for (float v : {e.V1, e.V2, e.V3, e.V4, e.V5})
      if (!std::isfinite(v)) return fail(format_line("(a,i0,a)", {" Group ", k, ": a value that is not a finite number"}));
    v2_sum += e.V2;
    e.Count = last - first + 1;
    e.Weights.assign(static_cast<std::size_t>(e.Count), 0.0f);
    e.Last_From_Top = empty ? 1 : std::max(maxreflx - last, 0) + 1;
    e.First_From_Top = empty ? 1 : std::max(maxreflx - first, 0) + 1;
    if (last > j.Num_Ref) {
      Profile_Intensity_Count = k - 1;
      break;
    }
    Profile_Intensity_Total += e.V1;
    for (int w = 0; w < e.Count; w += 8) {
      std::array<float, 8> v{};
      const int m = std::min(8, e.Count - w);
      if (runtime::Read_Formatted(unit, "(24x,8f12.4)", {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]}) !=
          runtime::Io_Ok)
        return fail(format_line("(a,i0)", {" Unreadable or missing weights of group ", k}));
      for (int q = 0; q < m; ++q)
        if (!std::isfinite(v[static_cast<std::size_t>(q)]))
          return fail(format_line("(a,i0,a)", {" Weights of group ", k, ": a weight that is not a finite number"}));
      std::copy_n(v.begin(), m, e.Weights.begin() + w);
    }
  }
  Profile_Intensity_Mean = groups > 0 ? static_cast<float>(v2_sum / groups) : 0.0f;
  runtime::Close_Unit(unit);
}

}  // namespace qv::control_file
