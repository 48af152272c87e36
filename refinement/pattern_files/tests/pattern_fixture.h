// Test helpers of the pattern writers: a job of up to a few patterns whose
// points and reflections follow integer formulas that the numpy checks of
// tests/data recompute exactly in single precision, a fixed clock, a
// recorded message window, and the committed copies of the written files.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::pattern_test {

struct Pattern_Spec {
  int npts = 100;
  int uni = 0;
  float x0 = 10.0f, step = 0.05f;
  float scale = 1.0f;  // of Y and YC
  int nref = 0;        // per phase
};

// Point i (1-based) of a pattern: the formulas of tests/data/fixture.py.
inline float fx(const Pattern_Spec& s, int i) { return s.x0 + s.step * static_cast<float>(i - 1); }
inline float fy(const Pattern_Spec& s, int i) { return s.scale * static_cast<float>(50 + (37 * i) % 101); }
inline float fyc(const Pattern_Spec& s, int i) { return s.scale * static_cast<float>(53 + (37 * i) % 101 - i % 7); }
inline float fbk(int i) { return 20.0f + 0.5f * static_cast<float>(i % 9); }
inline float fvar(const Pattern_Spec& s, int i) { return fy(s, i) + 1.0f; }

struct Job {
  std::string dir, code, window;
  int max_points = 0, max_refl = 1;

  // nph phases, the patterns of `specs` (1, 2, ...), files under a folder
  // named after the test.
  explicit Job(const std::vector<Pattern_Spec>& specs, int nph = 1, int npatt = 0) {
    dir = std::string(QV_TEST_OUTPUT_DIR) + "/pf_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    code = dir + "/job";
    tables::Reset_Job_Data();
    const int n = static_cast<int>(specs.size());
    tables::Run_Dimensions.NPATT = npatt > 0 ? npatt : n;
    tables::Job_Controls.Nph = nph;
    tables::Run_File_Names.File_Code() = code.c_str();
    tables::Control_File_Head.Title = "COMMTest pattern of the writers";
    for (const auto& s : specs) {
      max_points = std::max(max_points, s.npts);
      max_refl = std::max(max_refl, s.nref * nph);
    }
    const int np = std::max(tables::Run_Dimensions.NPATT, n);
    tables::Run_Dimensions.MaxPOINT = max_points;
    tables::Run_Dimensions.MaxREFLX = max_refl + 1;
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({max_points, np});
    for (auto* a : {&R.IREFS, &R.IHKL, &R.ICOD}) a->allocate({max_refl, np});
    for (auto* a : {&R.FF, &R.CORR, &R.HALFG, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I, &R.GGI, &R.CCI})
      a->allocate({max_refl, np});
    R.SPEC_REF.allocate({max_refl, np});
    R.REFS.allocate({max_refl, 6, np});
    for (int k = 1; k <= nph; ++k) {
      tables::Phase_Tables(k).Name = ("Phase number " + std::to_string(k)).c_str();
    }
    for (int p = 1; p <= n; ++p) set_pattern(p, specs[static_cast<std::size_t>(p - 1)]);
    runtime::Set_Clock_Source([] { return runtime::Date_Time{2026, 12, 27, 19, 50, 36, 123}; });
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  ~Job() {
    run_services::Set_Message_Sink({});
    runtime::Set_Clock_Source({});
  }

  void set_pattern(int n, const Pattern_Spec& s) {
    auto& R = dimensions::Refinement_Arrays;
    auto& P = tables::Pattern_Tables(n);
    P.Npts = s.npts;
    P.Uni = s.uni;
    P.Job = s.uni == 1 ? -1 : 0;
    P.Thmin = s.x0;
    P.Step = s.step;
    P.Thmax = fx(s, s.npts);
    P.Step_Const = true;
    P.Plot_Xmin = P.Thmin;
    P.Plot_Xmax = P.Thmax;
    P.Lambda1 = 1.54056f;
    P.Wdt = 8.0f;
    P.Pattern_Used = true;
    tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)] = (dir + "/data" + std::to_string(n)).c_str();
    for (int i = 1; i <= s.npts; ++i) {
      R.TXV(i, n) = fx(s, i);
      R.Y(i, n) = fy(s, i);
      R.YC(i, n) = fyc(s, i);
      R.BK(i, n) = fbk(i);
      R.VAR(i, n) = fvar(s, i);
    }
    const int nph = tables::Job_Controls.Nph;
    int r = 0;
    for (int k = 1; k <= nph; ++k) {
      tables::Phase_Pattern_Tables(k, n).Nref = s.nref;
      tables::Phase_Pattern_Tables(k, n).Contribution = 1;
      for (int j = 1; j <= s.nref; ++j) {
        ++r;
        R.IREFS(r, n) = reflections::Encode_Reflection_Code(k, 1, j % 5, 1 - k % 3, k % 4);
        // Reflection positions on points 3, 7, 11, ... of the pattern.
        R.REFS(r, 2, n) = fx(s, 3 + 4 * (r - 1) % std::max(s.npts - 2, 1));
        R.REFS(r, 4, n) = 2.0f / static_cast<float>(r);
      }
    }
    auto& pr = cycle::Point_Ranges[static_cast<std::size_t>(n)];
    pr.first.assign(static_cast<std::size_t>(s.npts), 1);
    pr.last.assign(static_cast<std::size_t>(s.npts), std::max(r, 1));
    pr.excluded.assign(static_cast<std::size_t>(s.npts), 0);
  }
};

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The written file against its committed copy in tests/data (the file code
// of the job replaced by "job"); QV_REGEN_PATTERN_FILES writes the copy.
inline void expect_golden(const Job& job, const std::string& path, const std::string& name) {
  std::string text = file_text(path);
  for (std::size_t at; (at = text.find(job.dir + "/")) != std::string::npos;) text.erase(at, job.dir.size() + 1);
  // The code padded to 512 characters: its blanks depend on the folder's
  // length, so the copy keeps the code alone.
  const std::string code_line = "!  Code of PCR-file: job";
  if (std::size_t at = text.find(code_line); at != std::string::npos) {
    const std::size_t from = at + code_line.size(), end = text.find('\n', from);
    text.erase(from, end - from);
  }
  const std::string golden = std::string(QV_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("QV_REGEN_PATTERN_FILES")) {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  EXPECT_EQ(text, file_text(golden)) << name;
}

}  // namespace qv::pattern_test
