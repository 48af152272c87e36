// The reflections of a phase in a pattern.
#include "refinement/setup/reflections.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/dmin_reflections.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflection_lists/laue_intensities.h"
#include "refinement/reflection_lists/read_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

constexpr int Out = 7;

void message(std::string_view text, int number) { run_services::Write_Message_Int(text, number, 0.0f, 1); }

// The generators and readers of the reflection lists, each call reported to
// the stage trace.
void trace_call(const char* name, int a, int b) {
  // The pair is pattern, then phase, for the callers below, whereas Set_Phase_Reflections traces
  // phase, then pattern. "Read_Int_Data(2,1)" is thus pattern 2, phase 1.
  detail::Trace(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}
void generate_reflections(int n, int capacity, int p) {
  trace_call("Generate_Reflections", n, p);
  reflection_lists::Generate_Reflections(n, capacity, p);
}
void read_reflections(int n, int capacity, int p) {
  trace_call("Read_Reflections", n, p);
  reflection_lists::Read_Reflections(n, capacity, p);
}
// The orientation matrix of the single-crystal block when the caller gives
// none and the phase has one.
void generate_reflections_dmin(int capacity, int p, std::optional<std::array<std::array<float, 3>, 3>> m) {
  // Traced before the fallback below, so "+matrix" appears only when the caller supplied the
  // matrix, not when the phase's own one is taken.
  detail::Trace(std::string(m ? "Generate_Reflections_Dmin+matrix" : "Generate_Reflections_Dmin") + "(" +
                std::to_string(p) + ")");
  const auto& it = tables::Integrated_Intensity_Tables;
  // The caller's matrix takes precedence. If neither the caller nor the phase has one, m stays
  // empty and is handed on that way.
  if (!m && it.UB_Given[static_cast<std::size_t>(p)]) m = it.UB[static_cast<std::size_t>(p)];
  reflection_lists::Generate_Reflections_Dmin(capacity, p, m);
}
void read_laue_intensities(int n, int p) {
  trace_call("Read_Laue_Intensities", n, p);
  reflection_lists::Read_Laue_Intensities(n, p);
}
void read_int_data(int n, int p) {
  trace_call("Read_Int_Data", n, p);
  reflection_lists::Read_Int_Data(n, p);
}

// The phases of a pattern lie one after another in the run arrays, counted from 1, so a phase
// starts after the sum of the Nref of those before it. With Nref 120 and 80 for phases 1 and 2,
// phase 3 starts at 201. The earlier counts must therefore be final before this is called.
int first_reflection(int p, int n) {
  int first = 1;
  for (int q = 1; q < p; ++q) first += tables::Phase_Pattern_Tables(q, n).Nref;
  return first;
}

}  // namespace

Reflection_Indices Unpack_IREFS(int packed) {
  // Widened before the absolute value is taken, because the most negative int has no positive
  // counterpart in int. The sign of the packed number plays no part in the result.
  const long long v = std::llabs(static_cast<long long>(packed));
  // Each index is stored with 128 added, which gives it the range -128 to 127. For 25329791 the
  // bytes are 130, 128 and 127, giving h = 2, k = 0, l = -1, and the quotient by 2^24 gives code
  // 1. A packed value of 0 does not mean 0 0 0: it unpacks to -128 for all three indices.
  return {static_cast<int>((v / 65536) % 256) - 128, static_cast<int>((v / 256) % 256) - 128,
          static_cast<int>(v % 256) - 128, static_cast<int>((v / 16777216) % 8)};
}

// Fills Reflection_Work first and only then picks the generator or reader, since the work state is
// what the generators take. The state is shared by the whole program and overwritten by the next
// call, so it describes the last phase and pattern treated, even when that pattern is not in use
// and the function returns without acquiring a list.
void Set_Phase_Reflections(int p, int n) {
  detail::Trace("Set_Phase_Reflections(" + std::to_string(p) + "," + std::to_string(n) + ")");
  auto& pp = tables::Phase_Parameters;
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  const auto& pat = tables::Pattern_Tables(n);
  auto& w = Reflection_Work;
  const bool own = pat.Ratio_Was_Negative == 1;
  for (int i = 0; i < 3; ++i) {
    w.UVW1[static_cast<std::size_t>(i)] = pp.Value(p, 3 + i, n);
    // The second wavelength has half-width parameters of its own, slots 43 to 45, only when the
    // pattern's ratio was given as negative. Otherwise it repeats slots 3 to 5 of the first.
    w.UVW2[static_cast<std::size_t>(i)] = pp.Value(p, own ? 43 + i : 3 + i, n);
  }
  // Refreshed for profile 7 only; with another profile the earlier contents remain, so Shape must
  // not be read there.
  if (pn.Npr == 7) w.Shape = {pp.Value(p, 15, n), pp.Value(p, 16, n)};
  // Slots 6 to 8 go on the diagonal, while 9, 10 and 11 go to the (2,3), (1,3) and (1,2) elements
  // in that order. Only the upper triangle is filled; the elements below the diagonal stay zero.
  w.Metric = {};
  w.Metric[0][0] = pp.Value(p, 6, n);
  w.Metric[1][1] = pp.Value(p, 7, n);
  w.Metric[2][2] = pp.Value(p, 8, n);
  w.Metric[0][1] = pp.Value(p, 11, n);
  w.Metric[0][2] = pp.Value(p, 10, n);
  w.Metric[1][2] = pp.Value(p, 9, n);

  const int maxr = tables::Run_Dimensions.MaxREFLX;
  const bool used = tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(n)] == 1;
  const int irf = pn.Irf;
  // Tested before Irf, so a single-crystal calculation ignores both Irf and the pattern's use
  // flag.
  if (tables::Job_Controls.Cry == 4) {
    // A single-crystal calculation has one phase; its orientation matrix is
    // the one of the control file's single-crystal block, when given.
    const auto& J = tables::Job_Controls;
    generate_reflections_dmin(maxr, p, J.UB_Given ? std::optional(J.UB_matrix) : std::nullopt);
  } else if (irf == 0 || irf == -1) {
    if (!used) return;
    message("Generating reflections for pattern: ", n);
    message("                      Phase number: ", p);
    generate_reflections(n, maxr, p);
  } else if (std::abs(irf) == 2 || std::abs(irf) == 3) {
    if (!used) return;
    message("Reading reflections for pattern: ", n);
    message("                   Phase number: ", p);
    read_reflections(n, maxr, p);
  } else if (irf == 1) {
    if (!used) return;
    message(" => Reading reflections for pattern: ", n);
    message("                       Phase number: ", p);
    read_reflections(n, maxr, p);
  } else if (std::abs(irf) == 4) {
    // Unlike the branches above, this one does not look at the use flag: the intensity data are
    // read for an unused pattern too. Uni alone decides between the two readers.
    if (pat.Uni == 10)
      read_laue_intensities(n, p);
    else
      read_int_data(n, p);
  } else {
    // Reached when Irf is above 4 or below -4, as the branches above take every value in between.
    run_services::Stop_Warning_Box(" Illegal IRF value ", 1);
    runtime::Program_Stop(1);
  }
}

// Call it once for each list acquired: the last loop multiplies REFS(3) in place, so a second call
// would apply the multiplicity twice. The listing comes first and therefore shows the factor
// without the multiplicity.
void List_Phase_Reflections(int p, int n, int nvk) {
  auto& a = dimensions::Refinement_Arrays;
  const int first = first_reflection(p, n);
  // With Nref = 0 this is first - 1, so neither the listing nor the final loop has anything to do.
  const int last = first + tables::Phase_Pattern_Tables(p, n).Nref - 1;
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  // Keeps both loops inside the run arrays when the counts add up to more than MaxREFLX.
  const int top = std::min(last, maxr);
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  if (tables::Pattern_Tables(n).Ls1 == 1 && top >= first) {
    const char* header =
        npr != 7 ? (nvk == 0 ? "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta"
                             : "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta")
                 : (nvk == 0 ? "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA "
                             : "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA ");
    for (int k = first; k <= top; ++k) {
      std::vector<std::string> rec;
      // k counts through the pattern and not through the phase, so the header precedes reflections
      // 1, 61, 121 and so on.
      if ((k - 1) % 60 == 0) {
        runtime::Format_Records("(a,/)", {header}, rec);
        for (const auto& r : rec) runtime::Write_Record(Out, r);
      }
      const Reflection_Indices r = Unpack_IREFS(a.IREFS(k, n));
      const int no = k;
      auto refs = [&](int i) { return a.REFS(k, i, n); };
      // The four layouts differ in two ways: a phase with propagation vectors gets the extra IHKL
      // column, and profile 7 replaces REFS 4 to 6 by HALFL, HALFG and GAM. The items of each
      // branch must match both its format and the header chosen above.
      if (npr != 7 && nvk == 0)
        runtime::Write_Formatted(Out, "(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)",
                                 {no, r.code, r.h, r.k, r.l, a.MLT(k, n), refs(1), refs(2), refs(3), refs(4), refs(5), refs(6)});
      else if (npr != 7)
        runtime::Write_Formatted(Out, "(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)",
                                 {no, r.code, r.h, r.k, r.l, a.IHKL(k, n), a.MLT(k, n), refs(1), refs(2), refs(3), refs(4),
                                  refs(5), refs(6)});
      else if (nvk == 0)
        runtime::Write_Formatted(Out, "(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)",
                                 {no, r.code, r.h, r.k, r.l, a.MLT(k, n), refs(1), refs(2), refs(3), a.HALFL(k, n),
                                  a.HALFG(k, n), a.GAM(k, n)});
      else
        runtime::Write_Formatted(Out, "(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)",
                                 {no, r.code, r.h, r.k, r.l, a.IHKL(k, n), a.MLT(k, n), refs(1), refs(2), refs(3),
                                  a.HALFL(k, n), a.HALFG(k, n), a.GAM(k, n)});
    }
  }
  // Outside the Ls1 test, so the stored factor is the same whether or not the reflections were
  // listed.
  for (int k = first; k <= top; ++k) a.REFS(k, 3, n) = a.REFS(k, 3, n) * static_cast<float>(a.MLT(k, n));
}

}  // namespace qv::setup
