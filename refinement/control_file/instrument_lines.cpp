/*
 * Reads four successive parts of the control file into the pattern tables: instrument lines, cycle
 * and range lines, background points with excluded regions, and scattering factors. Each reader
 * returns false at the first line that does not read. The order matters: the background step uses
 * Bkpos from the instrument lines, Thmin and Thmax from the cycle line, and the vary and fix lines
 * taken along with the instrument lines. Values already supplied for a pattern with a nonzero Res
 * are kept where its tables say so.
 */
#include "refinement/control_file/instrument_lines.h"

#include <cmath>
#include <string>

#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/laue_block.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file::detail {

using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Pattern_Tables;
using tables::Run_Dimensions;

namespace {

bool npr_kept_by_tof(int npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

// The line has no wavelengths or ratio, so those fields are set to 1. Only Uni 1 also has its
// profile choices adjusted; Uni 2 keeps Prf and Npr as read.
bool read_tof_line(int n) {
  auto& p = Pattern_Tables(n);
  if (!read_data_line("ffi", {p.Bkpos, p.Wdt, p.Iabscor})) return false;
  Read_Vary_Fix_Lines(n);
  p.Lambda1_Weight = p.Ratio = 1.0f;
  p.Lambda1 = p.Lambda2 = 1.0f;
  if (p.Uni == 1) {
    if (std::abs(p.Job) == 3 || p.Prf == 1) p.Prf = 3;
    // Npr 7, 9, 10 and 13 stay; any other, such as 5, becomes 9.
    if (!npr_kept_by_tof(p.Npr)) p.Npr = 9;
  }
  return true;
}

// Reads the ten numbers into locals first, because some of them must not overwrite what the
// instrument resolution tables have already given.
bool read_two_theta_line(int n) {
  auto& p = Pattern_Tables(n);
  float l1 = 0, l2 = 0, ratio = 0, bkpos = 0, wdt = 0, cthm = 0, mur = 0, asylim = 0, rpolarz = 0, mur2 = 0;
  if (!read_data_line("ffffffffff", {l1, l2, ratio, bkpos, wdt, cthm, mur, asylim, rpolarz, mur2})) return false;
  const auto& irf = tables::IRF_Tables(n);
  const bool has_res = p.Res != 0;
  if (!has_res || !irf.Irf_Has_Wave) {
    p.Lambda1 = l1;
    p.Lambda2 = l2;
    p.Ratio = ratio;
  }
  if (!has_res || !irf.Irf_Has_Cthm) p.Cthm = cthm;
  if (!has_res || !irf.Irf_Has_Rkk) p.Rpolarz = rpolarz;
  p.Bkpos = bkpos;
  p.Wdt = wdt;
  p.muR = mur;
  p.AsyLim = asylim;
  p.muR2 = mur2;
  // The sign of muR is a switch: -0.5 gives Iabscor 4 and muR 0.5. A positive value above 0.0001
  // picks 1 or 2 by Ilo, and anything from 0 to 0.0001 leaves Iabscor as it was.
  if (p.muR < 0.0f) {
    p.Iabscor = 4;
    p.muR = std::fabs(p.muR);
  } else if (p.muR > 0.0001f) {
    p.Iabscor = p.Ilo == 2 ? 1 : 2;
  }
  // The sign is kept in a flag and the ratio made positive here, before the tests below, so -0.5
  // counts as 0.5 in them.
  if (p.Ratio < 0.0f) {
    p.Ratio_Was_Negative = 1;
    p.Ratio = std::fabs(p.Ratio);
  } else {
    p.Ratio_Was_Negative = 0;
  }
  p.Lambda1_Weight = 1.0f;
  // With a second wavelength of partial weight and no muR2 given, muR2 takes muR, which is already
  // positive by now.
  if (p.Ratio > 0.0f && p.Ratio < 1.0f && p.muR2 < 1.0e-9f) p.muR2 = p.muR;
  if (p.Wdt < 3.0f) p.Wdt = 3.0f;
  Read_Vary_Fix_Lines(n);
  // Copies the ratio to global parameter 13 and frees it with code 1. It comes last, so the copy
  // is the final ratio, sign removed.
  if (p.Vary_Given && contains(p.Vary_Line.view(), "ratio")) {
    Global_Parameters.Value(13, n) = p.Ratio;
    Global_Parameters.Code(13, n) = 1.0f;
  }
  return true;
}

}  // namespace

bool read_instrument_lines() {
  const int npatt = Run_Dimensions.NPATT;
  // For these jobs the file has no instrument lines, so nothing is read and only the weight and
  // ratio are set.
  if (Job_Controls.Cry != 0 && Pattern_Tables(1).Uni != 10) {
    for (int n = 1; n <= npatt; ++n) {
      Pattern_Tables(n).Lambda1_Weight = 1.0f;
      Pattern_Tables(n).Ratio = 0.0f;
    }
    return true;
  }
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    // Tested before Int_Pattern, so a Laue pattern has its block read even if that flag is set.
    if (p.Uni == 10) {
      if (!Read_Laue_Block(n)) return false;
      continue;
    }
    if (p.Int_Pattern) continue;
    if (p.Uni == 1 || p.Uni == 2) {
      if (!read_tof_line(n)) return false;
    } else if (!read_two_theta_line(n)) {
      return false;
    }
  }
  return true;
}

bool read_cycle_lines() {
  auto& j = Job_Controls;
  const auto take_range = [](int n, const std::array<float, 5>& v) {
    auto& p = Pattern_Tables(n);
    float* range[5] = {&p.Thmin, &p.Step, &p.Thmax, &p.PSD, &p.Sent0};
    for (int k = 0; k < 5; ++k) {
      float& x = *range[k];
      // With Res nonzero the larger of the held and the read number wins, so a zero on the line
      // leaves a positive held value in place.
      x = p.Res == 0 ? v[static_cast<std::size_t>(k)] : std::max(x, v[static_cast<std::size_t>(k)]);
    }
  };
  // The single-pattern form has the cycle controls and the range on one line of eleven numbers;
  // otherwise the range follows on a line of its own for each pattern that is not integrated.
  if (tables::Control_File_Head.Single_Pattern_Form) {
    std::array<float, 5> v{};
    if (!read_data_line("iffffffffff", {j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl, v[0], v[1], v[2], v[3], v[4]}))
      return false;
    // For Uni 10 the five range numbers are read but dropped.
    if (Pattern_Tables(1).Uni != 10) take_range(1, v);
  } else {
    if (!read_data_line("ifffff", {j.NCY, j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl})) return false;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      if (Pattern_Tables(n).Int_Pattern) continue;
      std::array<float, 5> v{};
      if (!read_data_line("fffff", {v[0], v[1], v[2], v[3], v[4]})) return false;
      take_range(n, v);
    }
  }
  // A value below the limit becomes 0.01, not the limit itself: 0.0005 gives 0.01, while 0.002
  // stays.
  if (j.Eps < 0.001f) j.Eps = 0.01f;
  // Saved before NCY is raised to 1, so that a request for 0 cycles can still be told apart.
  j.NCY_Given = j.NCY;
  if (j.NCY <= 1) j.NCY = 1;
  return true;
}

bool read_background_lines() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    if (p.Bkpos <= 0.0f) p.Bkpos = (p.Thmax - p.Thmin) / 2.0f;
    if (p.Int_Pattern) continue;
    if (pcr_rules::Background_Points_Present(p.Nba, p.Background_Sign)) {
      for (int k = 1; k <= p.Nba; ++k) {
        // Background point k is global parameter 13 + k, the third point being 16; slot 13 itself
        // belongs to the ratio.
        float& code = Global_Parameters.Code(13 + k, n);
        if (!read_data_line("fff", {p.Background_Position[static_cast<std::size_t>(k)],
                                    Global_Parameters.Value(13 + k, n), code}))
          return false;
        if (std::fabs(code) > 0.5f) p.Background_Refined = true;
      }
    }
    for (int k = 1; k <= p.Nex; ++k)
      if (!read_data_line("ff", {p.LowT[static_cast<std::size_t>(k)], p.HighT[static_cast<std::size_t>(k)]}))
        return false;
    if (p.Vary_Given && contains(p.Vary_Line.view(), "backgd")) {
      for (int k = 1; k <= p.Nba; ++k) {
        const float pos = p.Background_Position[static_cast<std::size_t>(k)];
        bool excluded = false;
        // Both ends of an excluded region count as inside it. Points in one are not freed.
        for (int r = 1; r <= p.Nex; ++r)
          excluded = excluded || (p.LowT[static_cast<std::size_t>(r)] <= pos && pos <= p.HighT[static_cast<std::size_t>(r)]);
        float& code = Global_Parameters.Code(13 + k, n);
        // Only a codeword near zero is replaced, so one given in the file, such as 21.0, survives.
        if (!excluded && std::fabs(code) < 0.05f) code = 1.0f;
      }
      p.Background_Refined = true;
    }
    // Comes after the vary step, so fixing wins when both lines name the background.
    if (p.Fix_Given && contains(p.Fix_Line.view(), "backgd")) {
      for (int k = 1; k <= p.Nba; ++k) Global_Parameters.Code(13 + k, n) = 0.0f;
      p.Background_Refined = false;
    }
  }
  return true;
}

bool read_scattering_factors() {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    if (p.Nsc == 0) continue;
    const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
    for (int k = 1; k <= p.Scattering_Entries; ++k) {
      auto& e = tables::Scattering_Tables(k, n);
      if (!read_data_line("4ffi", {e.Name, e.Real1, e.Real2, e.Type})) return false;
      // These entries consist of the name line alone; reading on would consume lines of the next
      // entry.
      if (e.Type == 2 || (e.Type == 0 && neutron)) continue;
      if (e.Type == 0) text::Lower_Case_In_Place(e.Name.ref());
      // Positive Nsc: lines are taken until one has a nonzero third number, which holds the nine
      // coefficients and ends the entry. Each line before it gives one x, y pair.
      if (p.Nsc > 0) {
        for (;;) {
          std::array<float, 9> c{};
          if (!read_data_line("fffffffff", {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]})) return false;
          if (std::fabs(c[2]) > 1.0e-6f) {
            for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = c[static_cast<std::size_t>(i)];
            break;
          }
          // Tested before the count goes up, so a pair is never written past the table; a
          // coefficient line after a full set of pairs is still accepted.
          if (e.N_Pairs == tables::Max_Scattering_Points) {
            store_error({" Too many scattering factor entries "});
            return false;
          }
          ++e.N_Pairs;
          e.Pair_X[static_cast<std::size_t>(e.N_Pairs)] = c[0];
          e.Pair_Y[static_cast<std::size_t>(e.N_Pairs)] = c[1];
        }
      } else {
        // Negative Nsc: a table of x, y points, ended by an x of -100, which is not stored, or by
        // reaching the table's size.
        while (e.N_Points < tables::Max_Scattering_Points) {
          float x = 0, y = 0;
          if (!read_data_line("ff", {x, y})) return false;
          if (std::fabs(x + 100.0f) < 0.0001f) break;
          ++e.N_Points;
          e.Table_X[static_cast<std::size_t>(e.N_Points)] = x;
          e.Table_Y[static_cast<std::size_t>(e.N_Points)] = y;
        }
      }
    }
  }
  return true;
}

}  // namespace qv::control_file::detail
