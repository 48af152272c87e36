// What the detector mode's tests share: the fake data store and numpy
// references of tests/data (made by make_fixtures.py), a numor of the
// store loaded as the mode's current numor with its UB matrix and Y3K
// geometry, and a fresh headless kit with the mode's resources and a main
// window.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/numor_files.h"
#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/harness.h"
#include "plotter/detector_images/detector_images.h"
#include "plotter/detector_images/resources.h"
#include "plotter/plot_state/state_reset.h"

namespace detector_test {

namespace fs = std::filesystem;
namespace di = qv::detector_images;
namespace in = qv::instruments;
using qv::guikit_session::test::Harness;

inline fs::path data_dir() { return fs::path(QV_DI_DATA); }
inline std::string store_dir() { return (data_dir() / "store").string() + "/"; }

struct Grid_Reference {
  std::array<float, 3> gmin{}, gmax{}, step{};
  std::array<int, 3> ndiv{};
  std::vector<double> cells;  // h fastest
  std::array<int, 3> spot_cell{};
};

inline const Grid_Reference& grid_reference() {
  static const Grid_Reference r = [] {
    Grid_Reference r;
    std::ifstream f(data_dir() / "grid_reference.txt");
    std::string comment;
    std::getline(f, comment);
    for (auto* a : {&r.gmin, &r.gmax, &r.step})
      for (auto& v : *a) f >> v;
    for (auto& v : r.ndiv) f >> v;
    r.cells.resize(static_cast<std::size_t>(r.ndiv[0]) * r.ndiv[1] * r.ndiv[2]);
    for (auto& v : r.cells) f >> v;
    std::string word;
    f >> word >> r.spot_cell[0] >> r.spot_cell[1] >> r.spot_cell[2];
    EXPECT_EQ(word, "spot_cell");
    return r;
  }();
  return r;
}

// Numor `name` of the store as the current numor of a Y3K detector, its UB
// matrix and wavelength in the current instrument.
inline void load_current_numor(const std::string& name = "001001") {
  auto& s = di::Detector2D_State;
  s.SXTAL_Numors.assign(1, {});
  in::Read_SXTAL_Numor(store_dir() + name, "Y3K", s.SXTAL_Numors[0]);
  ASSERT_FALSE(in::Numor_Error_State.flag) << in::Numor_Error_State.message.trimmed();
  s.N_Numors = 1;
  s.Numor_Index = 1;
  s.Instrument_Name = "Y3K";
  s.Nx_Pix = s.Ny_Pix = 32;
  s.Npix_Frame = 1024;
  s.N_Frames = s.SXTAL_Numors[0].n_frames;
  s.Frame_Current = 1;
  in::Update_Current_UB(s.SXTAL_Numors[0].wave, s.SXTAL_Numors[0].ub);
  in::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
  di::Setup_Pixel_Axes();
}

inline const qv::guikit::Resource_Set& test_resources() { return detector_images_resources(); }

class Detector_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<Harness>(test_resources());
    qv::plot_state::Reset_Plot_State();
    di::Reset_Detector2D_State();
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 800;
    o.height = 500;
    o.status_bar = true;
    ASSERT_TRUE(qv::guikit::open_main_window(o));
  }
  void TearDown() override { harness.reset(); }
  qv::guikit_session::Script& script() { return harness->script(); }
  static int W() { return qv::guikit::detail::kit().next_child; }
  std::unique_ptr<Harness> harness;
};

}  // namespace detector_test
