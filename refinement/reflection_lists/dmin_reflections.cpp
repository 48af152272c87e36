/*
 * Fills the low rows of the reflection arrays for one phase and mirrors them into the high rows.
 * The angular range becomes a range of sin(theta)/lambda, the library lists the unique reflections
 * inside it, and a local function then places or drops each of them and its satellites. That
 * function shares the row count, the cut flag and the vectors already placed with the passes that
 * call it, so their order matters: the propagation vectors go first, while the duplicate and range
 * tests are off. Sorting follows the placing, and the copy and the counts come last.
 */
#include "refinement/reflection_lists/dmin_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::reflection_lists {

namespace {

constexpr int Out = 7, N1 = 1;

// Must not return, since callers carry on as if the tested condition held; the abort covers a
// return from the box.
[[noreturn]] void stop(const std::string& detail, const std::string& box) {
  runtime::Write_Formatted(Out, "(a)", {detail});
  run_services::Write_Stop_Reason(detail);
  run_services::Stop_Warning_Box(box, 1);
  std::abort();
}

// The code of phases 1 to 15 as c 2^27 + 2^24 + (h, k, l); phase 16 does not
// fit a positive 32-bit code and takes the sign folding of the generator.
int code_of(int c, int h, int k, int l) {
  // For c = 1 and (1, 0, -2) the other branch gives 9, then 9·256 + 129 = 2433, 2433·256 + 128 =
  // 622976 and 622976·256 + 126 = 159481982. Each index takes one byte offset by 128, which is why
  // only -128 to 127 fits.
  if (c == 16) return reflections::Encode_Reflection_Code(c, 1, h, k, l);
  return (((1 + 8 * c) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128);
}

}  // namespace

void Generate_Reflections_Dmin(int capacity, int c, const std::optional<std::array<std::array<float, 3>, 3>>& ub) {
  auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Pattern_Tables(N1);
  auto& ph = tables::Phase_Tables(c);
  auto& pn = tables::Phase_Pattern_Tables(c, N1);
  auto& t = tables::Integrated_Intensity_Tables(c, N1);
  const cell::Cell_Type& cell = tables::Phase_Cell[static_cast<std::size_t>(c)];
  const auto& vk = tables::Phase_Line_Tables(c).Vk;
  const int nvk = std::abs(ph.Nvk);
  const bool minus_k = ph.Nvk_Opposites.trimmed() == "Y";

  for (int q = 1; q < c; ++q)
    if (tables::Phase_Pattern_Tables(q, N1).Nref > 0)
      stop(runtime::Format_Text("(a,i3,a)", {" => Phase", c,
                                             ": a simulation of integrated intensities takes one phase per pattern"}),
           " A simulation of integrated intensities takes one phase per pattern ");

  // Limits.
  const float lambda = t.Lambda > 0.0f ? t.Lambda : P.Lambda1;
  // Written as a negated comparison so that a NaN wavelength stops the run too, before the
  // divisions below.
  if (!(lambda > 0.0f)) stop(" => No wavelength for the simulation of phase " + std::to_string(c), " No wavelength ");
  // These are limits of sin(theta)/lambda, so d = 0.5 / s. With lambda 2 and Thmax 60, s_max =
  // sin(30)/2 = 0.25 and d_min = 2. The floor of 0.001 keeps s_min above zero when Thmin is 0,
  // which holds d_max to 500.
  float s_min = std::max(math::Sin_Degrees(P.Thmin / 2.0f) / lambda, 0.001f);
  float s_max = math::Sin_Degrees(P.Thmax / 2.0f) / lambda;
  const float d_max = 0.5f / s_min;
  float d_min = 0.5f / s_max;
  if (pn.Dmin_User > 0.001f) {
    runtime::Write_Formatted(Out, "(a,f10.5,a)",
                             {" => Generation of reflections limited by user to d > dmin: ", pn.Dmin_User, " Angstroms"});
    // The user's limit can only narrow the range. Against an s_max of 0.25, a limit of 2.5 gives
    // 0.2 and d_min = 2.5, while 1.5 would give 0.333 and changes nothing.
    s_max = std::min(s_max, 0.5f / pn.Dmin_User);
    d_min = 0.5f / s_max;
  }

  // Group.
  symmetry::SpaceGroup_Type group;
  if (ph.Isy != 0) {
    symmetry::Set_SpaceGroup(ph.Spg_Symbol.trimmed(), group);
    if (symmetry::Symmetry_Error_State.flag)
      stop(" => " + std::string(symmetry::Symmetry_Error_State.message.trimmed()) + ": the group of phase " +
               std::to_string(c),
           " Error in the space group ");
  } else {
    group = ph.Space_Group;
  }
  runtime::Write_Formatted(Out, "(a,a,a,i3)",
                           {" => Laue symmetry ", group.Laue_Class.view(), " will be used to generate HKL for pattern# ", 1});

  // The primary reflections.
  int N = 0;
  std::vector<reflections::Hkl_Entry_Type> list(static_cast<std::size_t>(std::max(capacity, 1)));
  // Cleared first, so that the flag tested after the call belongs to this generation.
  reflections::Reset_Reflections_Error();
  reflections::Gen_Unique_Reflections(cell, group, true, s_min, s_max, N,
                                      lib::Vector_View<reflections::Hkl_Entry_Type>(list.data(), capacity));
  if (reflections::Reflections_Error_State.flag)
    stop(" => " + std::string(reflections::Reflections_Error_State.message.trimmed()), " Too many reflections ");
  runtime::Write_Formatted(Out, "(a,f10.5,a,f10.5,a)",
                           {" => Reflections generated between S(1/d)min:", 1.0f / d_max, " A-1 and S(1/d)max:",
                            1.0f / d_min, " A-1"});
  runtime::Write_Formatted(Out, "(a,f10.5,a,f10.5,a)",
                           {" =>                                    dmax:", d_max, " A   and      dmin:", d_min, " A"});
  runtime::Write_Formatted(Out, "(a,i8)", {" => The number of primary reflections generated is: ", N});
  runtime::Write_Formatted(Out, "(a,f10.5)", {" => The maximum sinTheta/Lambda (gen.ref.) is: ", s_max});
  runtime::Write_Formatted(Out, "(a,f10.5)", {" => The wavelength used for getting limits is: ", lambda});

  // Passes.
  const int limit = capacity / 2 - 1;
  int J = 0, skipped = 0;
  bool cut = false;
  std::vector<reflections::Hkl_R> satellites;
  // True only while the propagation vectors themselves are placed; it turns off the duplicate and
  // range tests below.
  bool origin_mode = nvk != 0;
  // Places v; false ends the pass (the list is full).
  auto place = [&](const reflections::Hkl_R& v, const reflections::Hkl& gh, int mult, int ivk) -> bool {
    // With propagation vectors, a vector equivalent to one already placed is dropped, fundamental
    // reflections included. Returning true drops this vector but lets the pass go on.
    if (!origin_mode && nvk != 0)
      for (auto u = satellites.rbegin(); u != satellites.rend(); ++u)
        if (reflections::Check_Hkl_Equivalent_R(v, *u, group, true)) return true;
    const float s = reflections::Calc_SinTh_Lda_R(v, cell);
    if (!origin_mode) {
      if (s > s_max || s < s_min) return true;
      if (J >= limit) {
        cut = true;
        return false;
      }
    }
    // With Irf = -1 the fundamental reflections are left out and just the satellites are listed.
    if (pn.Irf == -1 && ivk == 0) return true;
    if (!reflections::Code_Fits(c, 1, gh[0], gh[1], gh[2])) {
      ++skipped;
      return true;
    }
    if (nvk != 0) {
      if (static_cast<int>(satellites.size()) >= capacity) {
        run_services::Write_Message_Int(" Too many reflections", capacity, 0.0f, 1);
        stop(" => More satellite vectors than the tables hold", " Too many reflections ");
      }
      satellites.push_back(v);
    }
    // Repeats the limit test for the propagation vectors, which skip the one above.
    if (J >= limit) {
      cut = true;
      return false;
    }
    ++J;
    // The code holds the indices of the generating reflection, not of v; IHKL tells its satellites
    // apart by vector number, 0 being the reflection itself.
    R.IREFS(J, N1) = code_of(c, gh[0], gh[1], gh[2]);
    R.MLT(J, N1) = mult;
    R.IHKL(J, N1) = ivk;
    R.REFS(J, 4, N1) = s;
    // The propagation vectors have not passed the range test, so s·lambda may exceed 1; the clamp
    // then gives 180 degrees.
    R.REFS(J, 2, N1) = 2.0f * math::Asin_Degrees(std::min(s * lambda, 1.0f));
    float gam = 1.0f;
    if (ub) {
      const auto& m = *ub;
      std::array<float, 3> u{};
      for (int i = 0; i < 3; ++i) {
        const auto& row = m[static_cast<std::size_t>(i)];
        u[static_cast<std::size_t>(i)] = row[0] * v[0] + row[1] * v[1] + row[2] * v[2];
      }
      const float u2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      // For u = (3, 0, 4) this is 1 - 16/25 = 0.36. A zero vector has no direction and keeps 1.
      gam = u2 > 0.0f ? 1.0f - u[2] * u[2] / u2 : 1.0f;
    }
    R.GAM(J, N1) = gam;
    return true;
  };
  auto kvec = [&](int j) {
    const auto& k = vk[static_cast<std::size_t>(j)];
    return reflections::Hkl_R{k[0], k[1], k[2]};
  };
  for (int i = 0; i < N && !cut; ++i) {
    const auto& e = list[static_cast<std::size_t>(i)];
    const reflections::Hkl_R h{static_cast<float>(e.H[0]), static_cast<float>(e.H[1]), static_cast<float>(e.H[2])};
    // Runs inside the loop, at the first reflection, so an empty library list gives no satellites
    // of the origin either.
    if (origin_mode) {  // pass A: the satellites of the origin
      for (int j = 1; j <= nvk; ++j) {
        const auto k = kvec(j);
        if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) < 1.0e-5f) continue;
        place(k, {0, 0, 0}, minus_k ? 1 : 2, j);
      }
      origin_mode = false;
    }
    // Pass B.
    if (!place(h, e.H, e.Mult, 0)) break;
    // The break leaves just this loop; the cut flag then ends the outer one.
    for (int j = 1; j <= nvk; ++j) {
      const auto k = kvec(j);
      if (!place({h[0] + k[0], h[1] + k[1], h[2] + k[2]}, e.H, e.Mult, j)) break;
    }
    // Pass C.
    if (nvk != 0 && (e.H[0] == 0 || e.H[1] == 0 || e.H[2] == 0))
      for (int j = 1; j <= nvk && !cut; ++j) {
        // The satellites above may already have filled the list, hence the test of the cut flag in
        // this loop's condition.
        const auto k = kvec(j);
        if (!place({-h[0] + k[0], -h[1] + k[1], -h[2] + k[2]}, e.H, e.Mult, j)) break;
      }
  }
  if (cut)
    runtime::Write_Formatted(Out, "(a,i8,a)",
                             {" => The list of reflections is cut at ", J, " (half the reflection tables less one)"});
  if (skipped > 0)
    runtime::Write_Formatted(Out, "(a,i8)", {" => Reflections skipped, indices outside -128..127: ", skipped});

  // Sort, the reverse copy and the counts.
  pn.Nref = J;
  // Must come before the copy, which would otherwise mirror the order of generation.
  reflections::Sort_Reflections(N1, capacity, c);
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  for (int i = 1; i <= J; ++i) {
    // With MaxREFLX = 20000, rows 1, 2 and 3 go to 20000, 19999 and 19998. The limit on J keeps
    // the two halves apart when capacity equals MaxREFLX: J is at most 9999 and the lowest copy is
    // row 10002.
    const int top = maxr + 1 - i;
    R.IREFS(top, N1) = R.IREFS(i, N1);
    for (int col = 1; col <= 4; ++col) R.REFS(top, col, N1) = R.REFS(i, col, N1);
    R.IHKL(top, N1) = R.IHKL(i, N1);
    R.GAM(top, N1) = R.GAM(i, N1);
    R.ICOD(top, N1) = 1;
    R.SIGM(top, N1) = 0.1f;
  }
  runtime::Write_Formatted(Out, "(a,i8)", {" => The final number of reflections is: ", J});
  t.Int_Refl_Count = J;
  t.Nobserv = J;
  // Set to 1 without summing anything over the list.
  t.SumF = t.SumF2 = t.SumF2w = 1.0f;
}

}  // namespace qv::reflection_lists
