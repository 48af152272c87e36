// The profile file of a Kelmora run read by the plotter's reader of
// calculated-profile files: the points (the plotter keeps G times 1000) and
// the distances of the pairs file the profile names, group for group.
#include <cmath>
#include <sstream>

#include "pdf/pdf_program/pdf_driver.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"
#include "plotter/datafiles/prf_reader.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;

class PrfForThePlotter : public Pdf_Test {};

TEST_F(PrfForThePlotter, CalculationModeProfileAndPairs) {
  write("ni.cfl",
        "PATTERN_1\nRADIATION  N\nPDF_RANGE  0.0 0.001 0.5\n"
        "PHASE_1\nTITLE  fcc Ni\nCell  3.524 3.524 3.524 90 90 90\nSpgr  F m -3 m\n"
        "Atom  Ni1  Ni  0.0 0.0 0.0 0.4 1.0\n");
  const char* argv[] = {"Kelmora", "ni", "calcp"};
  runtime::Set_Command_Arguments(3, argv);
  ASSERT_EQ(run([] { Pdf_Refinement_Main(); }), 0) << console;
  const prd::PDF_Pattern_Type& p = prd::Pdf_Run_Data.patterns[0];

  plot_state::Diffraction_Pattern_Type pattern;
  plot_state::Profile_Info_Type info;
  int flag = -1;
  std::string message;
  datafiles::Read_PRF_File("ni.prf", pattern, info, flag, message);
  ASSERT_EQ(flag, 0) << message;
  EXPECT_EQ(std::string(runtime::Trim_Right(pattern.scat_var.view())), "Distance");
  ASSERT_EQ(pattern.npts, p.npts);
  float gmax = 0;
  for (float g : p.gcalc) gmax = std::max(gmax, std::fabs(g));
  for (int k = 0; k < p.npts; ++k) {
    const auto i = static_cast<std::size_t>(k);
    ASSERT_NEAR(pattern.x[i], p.r[i], 1e-4) << k;
    // Six decimals written, the plotter's factor 1000.
    ASSERT_NEAR(pattern.y_calc[i], 1000 * p.gcalc[i], 1e-3 + 1e-6f * 1000 * gmax) << k;
    ASSERT_NEAR(pattern.y[i], 1000 * p.gobs[i], 1e-3 + 1e-6f * 1000 * gmax) << k;
  }
  EXPECT_NEAR(pattern.xmin, 0.1f, 1e-4);
  EXPECT_NEAR(pattern.xmax, 20.0f, 1e-4);

  // Every distance group of the pairs list is a tick of phase 1.
  std::istringstream list(read("ni_pairs.lst"));
  std::string line;
  std::vector<float> groups;
  bool in_groups = false;
  while (std::getline(list, line)) {
    if (line.rfind("#   Num", 0) == 0) {
      in_groups = true;
      continue;
    }
    if (line.rfind("#", 0) == 0) {
      in_groups = false;
      continue;
    }
    if (!in_groups) continue;
    std::istringstream f(line);
    int num = 0;
    float rij = 0;
    f >> num >> rij;
    groups.push_back(rij);
  }
  ASSERT_GT(groups.size(), 100u);
  ASSERT_EQ(info.n_refl, static_cast<int>(groups.size()));
  EXPECT_EQ(info.n_phases, 1);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    EXPECT_FLOAT_EQ(info.refl_pos[k], groups[k]) << k;
    EXPECT_EQ(info.refl_phase[k], 1) << k;
  }
  EXPECT_NE(std::string(info.refl_label[0].view()).find("d=  2.4918"), std::string::npos) << info.refl_label[0].view();
  EXPECT_NE(std::string(info.refl_label[0].view()).find("mult=  48"), std::string::npos) << info.refl_label[0].view();
}

}  // namespace
}  // namespace qv::pdf_program::testing
