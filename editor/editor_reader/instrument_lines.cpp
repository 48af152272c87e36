/*
 * Reads the middle of a control file in four stages: the wavelength or time-of-flight line of each
 * pattern, the cycle count and scan ranges, the background points and excluded regions, and the
 * extra scattering factors. The stages share the global tables and the reading position, so they
 * run in the order of the file's lines. Later stages also lean on earlier ones: the background
 * stage uses the scan limits from the range lines and the VARY and FIX lines stored with the
 * instrument lines. A false result stops the reading, with the cause left in the FindFMT state.
 */
#include "editor/editor_reader/instrument_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_reader/reader_io.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"

namespace qv::editor_reader::detail {

using editor_model::IRF_Tables;
using editor_model::Job_Controls;
using editor_model::Max_Patterns;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

// This line carries no wavelength, so both wavelengths and both weights are set to 1 and later
// code finds no stale or zero value.
bool read_tof_line(int n) {
  auto& p = Pattern_Tables;
  if (!read_data_line("ffi", {p.Bkpos(n), p.Wdt(n), p.Iabscor(n)})) return false;
  Editor_Read_Vary_Line(n);
  p.Lambda_Weights(1, n) = p.Lambda_Weights(2, n) = 1.0f;
  p.Lambda1(n) = p.Lambda2(n) = 1.0f;
  if (p.Uni(n) == 1) {
    // Only Uni 1 has its profile choice corrected. Npr 5 becomes 9, for example, while 7, 9, 10
    // and 13 stay as written.
    if (std::abs(p.Job(n)) == 3 || p.Prf(n) == 1) p.Prf(n) = 3;
    const int npr = p.Npr(n);
    if (npr != 7 && npr != 9 && npr != 10 && npr != 13) p.Npr(n) = 9;
  }
  return true;
}

bool read_wavelength_line(int n) {
  auto& p = Pattern_Tables;
  // These five values may already have come from a resolution file, so they go to locals first;
  // the other fields are read straight into the tables.
  float l1 = 0, l2 = 0, ratio = 0, cthm = 0, rpolarz = 0;
  if (!read_data_line("ffffffffff", {l1, l2, ratio, p.Bkpos(n), p.Wdt(n), cthm, p.muR(1, n), p.AsyLim(n), rpolarz,
                                     p.muR(2, n)}))
    return false;
  const bool res = p.Res(n) != 0;
  // With Res 0 the line's values count whatever the flags say. With a resolution file that gives
  // the wavelengths, the line's pair and its ratio are dropped together.
  if (!res || !IRF_Tables.Irf_Gives_Lambda(n)) {
    p.Lambda1(n) = l1;
    p.Lambda2(n) = l2;
    p.Lambda_Weights(2, n) = ratio;
  }
  if (!res || !IRF_Tables.Irf_Gives_Cthm(n)) p.Cthm(n) = cthm;
  if (!res || !IRF_Tables.Irf_Gives_Rpolarz(n)) p.Rpolarz(n) = rpolarz;
  float& mur = p.muR(1, n);
  // The sign is a switch: -0.5 is stored as 0.5 with Iabscor 4, while +0.5 gives Iabscor 1 or 2 by
  // Ilo. From 0 to 0.0001 Iabscor stays as it was.
  if (mur < 0.0f) {
    mur = std::fabs(mur);
    p.Iabscor(n) = 4;
  } else if (mur > 1.0e-4f) {
    p.Iabscor(n) = p.Ilo(n) == 2 ? 1 : 2;
  }
  float& r = p.Lambda_Weights(2, n);
  // The sign of the ratio is a switch too: -0.5 becomes weight 0.5 with Lambda2_UVW 1. It must be
  // removed before the range test on r below.
  if (r < 0.0f) {
    r = std::fabs(r);
    p.Lambda2_UVW(n) = 1;
  } else {
    p.Lambda2_UVW(n) = 0;
  }
  p.Lambda_Weights(1, n) = 1.0f;
  if (r > 0.0f && r < 1.0f && p.muR(2, n) < 1.0e-9f) p.muR(2, n) = mur;
  if (p.Wdt(n) < 3.0f) p.Wdt(n) = 3.0f;
  Editor_Read_Vary_Line(n);
  if (p.Has_Vary_Line(n) && contains(p.Vary_Line(n).view(), "ratio")) {
    // Slot 13 takes the ratio after its sign is removed and after any resolution file value has
    // won.
    p.Global_Param_Value(13, n) = r;
    p.Global_Param_Code(13, n) = 1.0f;
  }
  return true;
}

}  // namespace

bool read_instrument_lines() {
  auto& p = Pattern_Tables;
  const int npatt = Run_Dimensions.NPATT;
  if (Job_Controls.Cry != 0 && p.Uni(1) != 10) {
    // Here no line is read, and the weights are set for every possible pattern, not just the NPATT
    // in use.
    for (int n = 1; n <= Max_Patterns; ++n) {
      p.Lambda_Weights(1, n) = 1.0f;
      p.Lambda_Weights(2, n) = 0.0f;
    }
    return true;
  }
  for (int n = 1; n <= npatt; ++n) {
    // Tested before Int, so a Laue pattern reads its block even when its Int flag is set.
    if (p.Uni(n) == 10) {
      Editor_Read_Laue_Files(n);
      if (text::FindFMT_Error_Code != 0) return false;
      continue;
    }
    if (p.Int(n)) continue;
    if (p.Uni(n) == 1 || p.Uni(n) == 2) {
      if (!read_tof_line(n)) return false;
    } else if (!read_wavelength_line(n)) {
      return false;
    }
  }
  return true;
}

bool read_cycle_lines() {
  auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  const auto take_range = [&p](int n, const float (&v)[5]) {
    float* range[5] = {&p.Thmin(n), &p.Step(n), &p.Thmax(n), &p.PSD(n), &p.Sent0(n)};
    // With a resolution file the larger value wins: a stored Thmax of 120 stays against 0 on the
    // line but gives way to 150.
    for (int k = 0; k < 5; ++k) *range[k] = p.Res(n) == 0 ? v[k] : std::max(*range[k], v[k]);
  };
  if (j.Single_Pattern_Layout) {
    float v[5] = {};
    if (!read_data_line("iffffffffff", {j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl, v[0], v[1], v[2], v[3], v[4]}))
      return false;
    // A Laue pattern keeps the Thmin and Thmax of its own control line.
    if (p.Uni(1) != 10) take_range(1, v);
  } else {
    if (!read_data_line("ifffff", {j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl})) return false;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      if (p.Int(n)) continue;
      float v[5] = {};
      if (!read_data_line("fffff", {v[0], v[1], v[2], v[3], v[4]})) return false;
      take_range(n, v);
    }
  }
  // Zero, negative and tiny values all become 0.01, while 0.005 is kept.
  if (j.Eps < 0.001f) j.Eps = 0.01f;
  if (j.NCY < 1) j.NCY = 1;
  return true;
}

bool read_background_lines() {
  auto& p = Pattern_Tables;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    if (p.Bkpos(n) <= 0.0f) p.Bkpos(n) = (p.Thmax(n) - p.Thmin(n)) / 2.0f;
    if (p.Int(n)) continue;
    const int nba = p.Nba(n);
    // Nba as written: 2 or more, or -6 or less.
    if (nba >= 2 && (p.Nba_Sign(n) == 1 || nba >= 6)) {
      for (int k = 1; k <= nba; ++k) {
        // Background point k lives in slot 13 + k, so the first point uses slot 14.
        float& code = p.Global_Param_Code(13 + k, n);
        if (!read_data_line("fff", {p.Bck_Pos(k, n), p.Global_Param_Value(13 + k, n), code})) return false;
        if (std::fabs(code) > 0.5f) p.Bckg_Refined(n) = true;
      }
    }
    for (int k = 1; k <= p.Nex(n); ++k)
      if (!read_data_line("ff", {p.LowT(k, n), p.HighT(k, n)})) return false;
    if (p.Has_Vary_Line(n) && contains(p.Vary_Line(n).view(), "backgd")) {
      for (int k = 1; k <= nba; ++k) {
        const float x = p.Bck_Pos(k, n);
        bool excluded = false;
        // Both ends of a region count as excluded: a point at 20 inside 18 to 22 keeps its code of
        // 0.
        for (int r = 1; r <= p.Nex(n); ++r) excluded = excluded || (p.LowT(r, n) <= x && x <= p.HighT(r, n));
        float& code = p.Global_Param_Code(13 + k, n);
        if (!excluded && std::fabs(code) < 0.05f) code = 1.0f;
      }
      p.Bckg_Refined(n) = true;
    }
    // FIX comes after VARY, so it wins when both lines name the background.
    if (p.Has_Fix_Line(n) && contains(p.Fix_Line(n).view(), "backgd")) {
      for (int k = 1; k <= nba; ++k) p.Global_Param_Code(13 + k, n) = 0.0f;
      p.Bckg_Refined(n) = false;
    }
  }
  return true;
}

bool read_scattering_factors() {
  auto& p = Pattern_Tables;
  constexpr int Max_Points = editor_model::Max_Scattering_Points;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const int nsc = p.Nsc(n);
    if (nsc == 0) continue;
    const bool neutron = std::abs(p.Job(n)) == 1 || std::abs(p.Job(n)) == 3;
    for (int k = 1; k <= std::abs(nsc); ++k) {
      int& type = p.Scat_Type(k, n);
      if (!read_data_line("4ffi", {p.Scat_Name(k, n), p.Scat_Df1(k, n), p.Scat_Df2(k, n), type})) return false;
      // For a neutron job a type 0 entry is complete on its one line; reading on would swallow the
      // next entry.
      if (type == 0 && neutron) continue;
      if (type == 0) text::Lower_Case_In_Place(runtime::Text_Ref(p.Scat_Name(k, n).data(), 4));
      if (type == 2) continue;
      if (nsc > 0) {
        // Lines whose third value is about 0 carry a value pair of the entry,
        // kept in order; the first other line holds the nine coefficients.
        int& pairs = p.Sf_Aux_N(k, n);
        // The count restarts for each entry, so an earlier reading leaves no pairs behind.
        pairs = 0;
        for (;;) {
          float c[9] = {};
          if (!read_data_line("fffffffff", {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]})) return false;
          if (std::fabs(c[2]) > 1.0e-6f) {
            for (int i = 1; i <= 9; ++i) p.Scat_Coeff(i, k, n) = c[i - 1];
            break;
          }
          // Tested before the count grows, so a pair is never stored past Max_Points.
          if (pairs == Max_Points) {
            store_error({" Too many scattering factor entries "});
            return false;
          }
          ++pairs;
          p.Sf_Aux1(pairs, k, n) = c[0];
          p.Sf_Aux2(pairs, k, n) = c[1];
        }
      } else {
        int c = 0;
        while (c < Max_Points - 1) {
          float x = 0, y = 0;
          if (!read_data_line("ff", {x, y})) return false;
          // An x of -100 ends the table and is not counted as a point.
          if (std::fabs(x + 100.0f) < 1.0e-4f) break;
          ++c;
          p.Scat_Tab_X(c, k, n) = x;
          p.Scat_Coeff(c, k, n) = y;
        }
        p.Scat_Tab_N(k, n) = c;
      }
    }
  }
  return true;
}

}  // namespace qv::editor_reader::detail
