// The refinement program's integrated-intensity reader on what VenoKal
// writes: every reflection's indices, intensity, sigma and (for runs with a
// propagation vector) vector number equal VenoKal's groups.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"
#define REDUCTION_TEST_DATA_DIR QV_SOURCE_DIR "/reduction/tests/data"
#include "reduction/tests/reduction_checks.h"

using namespace qv;
using namespace reduction_checks;

namespace {

constexpr int Maxr = 2000;

struct Read_Back {
  std::string base = ::testing::TempDir() + "qv_venokal_int_" + std::to_string(::getpid());
  Read_Back() {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {4000, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 1;
    tables::Pattern_Tables(1).Npts = 0;
    tables::Run_File_Names.File_Code() = base + "_job";
  }
  ~Read_Back() {
    std::remove((base + "_job1.hkl").c_str());
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // The phase as the run had it, and code.int as the phase's file.
  // "" when the file reads; otherwise the reader's stop message.
  std::string read(const Program_Run& r, const std::string& code) {
    auto& ph = tables::Phase_Tables(1);
    symmetry::Set_SpaceGroup(r.run->s.spg_symbol, ph.Space_Group);
    const auto& p = r.run->s.cell_params;
    if (r.run->s.cell_given)
      cell::Set_Cell_Params({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, tables::Phase_Cell[1]);
    else
      cell::Set_Cell_Params({5, 5, 5}, {90, 90, 90}, tables::Phase_Cell[1]);
    tables::Phase_Pattern_Tables(1, 1).Irf = 4;
    tables::Phase_Pattern_Tables(1, 1).Jtyp = 1;
    if (r.run->s.kvec_given) {
      const auto& kg = r.run->sym->kgroup;
      const bool averaged = r.run->s.domains_given;
      const int nk = averaged ? (kg.K_Equiv_Minus_K ? 1 : 2) : kg.Nk;
      ph.Nvk = nk;
      for (int i = 1; i <= nk; ++i) {
        const auto& k = kg.Star_Arms[averaged ? 0 : i - 1];
        const float sign = averaged && i == 2 ? -1.0f : 1.0f;
        tables::Phase_Line_Tables(1).Vk[i] = {sign * k[0], sign * k[1], sign * k[2]};
      }
    }
    std::ofstream(base + "_job1.hkl") << r.file(code + ".int");
    qv::test::Capture cap;
    try {
      reflection_lists::Read_Int_Data(1, 1);
    } catch (const qv::test::Program_Stopped&) {
      return cap.boxes.empty() ? "stopped" : cap.boxes.back();
    }
    return "";
  }
};

reflections::Reflection_Code code_of(int j) {
  return reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(j, 1));
}

// The data lines of code.int after its header: indices, intensity, sigma, vector.
struct Line {
  int h, k, l, v;
  double i, s;
};
std::vector<Line> data_lines(const Program_Run& r, const std::string& code, bool kvec) {
  std::vector<Line> out;
  const auto lines = r.lines(code + ".int");
  for (const auto& l : lines) {
    if (l.size() < 40 || l[0] == '!' || l[0] == '(') continue;
    Line x{};
    std::istringstream in(l);
    if (kvec)
      in >> x.h >> x.k >> x.l >> x.v >> x.i >> x.s;
    else
      in >> x.h >> x.k >> x.l >> x.i >> x.s;
    if (in) out.push_back(x);
  }
  return out;
}

}  // namespace

TEST(IntReadBack, RefinementReadsWhatVenoKalWrites) {
  const std::string three_k = "k\nFile: k.col\nCode: k\nHKL_T 9\nSPGR P m m m\nKVEC 0.5 0 0\n";
  auto l9 = [](int n, double h, double k, double l, double i, double s, double tt) {
    char b[128];
    std::snprintf(b, sizeof b, "%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
    return std::string(b);
  };
  const std::string kdata = l9(1, 1.5, 0, 0, 100, 5, 10) + l9(2, -1.5, 0, 0, 110, 5, 10.05) + l9(3, 0.5, 1, 0, 80, 4, 12) +
                            l9(4, 1, 1, 0, 50, 3, 13) + l9(5, 2.5, 1, 1, 30, 3, 15);
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    bool kvec;
  } runs[] = {
      {"l0", {{"l0.red", data_file("golden/l0.red")}, {"l0.hkl", data_file("golden/l0.hkl")}}, false},
      {"l4", {{"l4.red", data_file("golden/l4.red")}, {"l4.col", data_file("golden/l4.col")}}, false},
      {"twin", {{"twin.red", data_file("golden/twin.red")}, {"twin.col", data_file("golden/twin.col")}}, false},
      {"k", {{"k.red", three_k}, {"k.col", kdata}}, true},
      {"k_domains", {{"k.red", three_k + "DOMAI\n"}, {"k.col", kdata}}, true},
  };
  for (const auto& c : runs) {
    SCOPED_TRACE(c.name);
    const std::string code = std::string(c.name).starts_with("k") ? "k" : c.name;
    const Program_Run r = run_program(std::string("int_") + c.name, c.files, code);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto want = data_lines(r, code, c.kvec);
    ASSERT_FALSE(want.empty());
    Read_Back rb;
    ASSERT_EQ(rb.read(r, code), "") << r.file(code + ".int");
    const auto& R = dimensions::Refinement_Arrays;
    ASSERT_EQ(tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count, int(want.size()));
    for (std::size_t n = 0; n < want.size(); ++n) {
      const int j = Maxr - int(n);
      const auto cd = code_of(j);
      EXPECT_EQ(cd.h, want[n].h) << n;
      EXPECT_EQ(cd.k, want[n].k) << n;
      EXPECT_EQ(cd.l, want[n].l) << n;
      if (want[n].i > 0) {
        EXPECT_NEAR(R.FOBS(j, 1), want[n].i, 1e-4) << n;
        EXPECT_NEAR(R.SIGM(j, 1), want[n].s, 1e-4) << n;
      }
      if (c.kvec) {
        EXPECT_EQ(R.IHKL(j, 1), want[n].v) << n;
      }
    }
    // The lines are VenoKal's groups (domain-averaged and twin runs aside).
    if (std::string(c.name) == "l0" || std::string(c.name) == "l4" || std::string(c.name) == "k") {
      const auto& w = *r.run->work;
      ASSERT_EQ(int(want.size()), w.n_indep);
      for (int m = 1; m <= w.n_indep; ++m) {
        EXPECT_NEAR(R.FOBS(Maxr - m + 1, 1), w.group_inten[m], 1e-4);
        EXPECT_NEAR(R.SIGM(Maxr - m + 1, 1), w.group_sigma[m], 1e-4);
      }
    }
  }
}
