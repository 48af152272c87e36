// The image, the omega scan and the cross section of the spot's frame
// against their committed pictures (tests/data/snapshots) by ImageMagick's
// compare (fuzz 2 %, at most 0.5 % of the pixels), and the comparison shown
// to see a change (the picture of another frame).
//
// With QV_REGEN_DETECTOR_SNAPSHOTS set the pictures are rewritten instead
// (check them by eye, then commit).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "detector_fixture.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/windows.h"
#include "platform/os/process.h"

using namespace detector_test;
namespace gk = qv::guikit;

namespace {

auto& S() { return di::Detector2D_State; }

class Snapshot_Test : public Detector_Test {
 protected:
  void SetUp() override {
    Detector_Test::SetUp();
    load_current_numor();
    auto& s = S();
    s.Win2D_Handle = gk::open_child_window("Graphics in 2D", 1000, 650, 0, true);
    gk::split_window(s.Win2D_Handle, gk::Split::Left_Right, 0.3);
    gk::dialog_load(di::Dialog_Panel);
    gk::window_put_dialog(s.Win2D_Handle, 1, di::Dialog_Panel);
    di::Init_Graphics_Pane();
    s.Frame_Current = 10;
  }
  // The pixels that differ from the committed picture, -1 when compare
  // failed; rewrites the picture when asked.
  long compare(const gk::Target_Ref& target, const std::string& name) {
    const fs::path out_dir(QV_TEST_OUTPUT_DIR);
    const std::string got = (out_dir / name).string();
    EXPECT_TRUE(gk::write_png(target, got));
    const std::string golden = (data_dir() / "snapshots" / name).string();
    if (std::getenv("QV_REGEN_DETECTOR_SNAPSHOTS") != nullptr) {
      fs::copy_file(got, golden, fs::copy_options::overwrite_existing);
      return 0;
    }
    const std::string text = (out_dir / "compare.txt").string();
    const auto r = qv::os::run({"/usr/bin/python3", std::string(QV_SOURCE_DIR) + "/plotter/plot_engine/tests/data/run_capture.py",
                                text, "compare", "-metric", "AE", "-fuzz", "2%", got, golden, "null:"},
                               qv::os::Run_Wait);
    if (r.outcome != qv::os::Run_Outcome::Exited || r.exit_status > 1) return -1;
    std::ifstream f(text);
    std::stringstream t;
    t << f.rdbuf();
    return std::atol(t.str().c_str());
  }
  long limit(const gk::Target_Ref& target) {
    int w = 0, h = 0;
    gk::target_size(target, w, h);
    return static_cast<long>(0.005 * w * h);
  }
};

}  // namespace

TEST_F(Snapshot_Test, ImageScanAndCutMatchTheirPictures) {
  auto& s = S();
  const auto pane = gk::Target_Ref::window(s.Win2D_Handle, s.Pane_Graphics);
  di::Redraw_Frame_Or_Map();
  long n = compare(pane, "frame_10.png");
  ASSERT_GE(n, 0) << "compare failed (is ImageMagick installed?)";
  EXPECT_LE(n, limit(pane));
  // The comparison sees a change: frame 1 holds no spot.
  s.Frame_Current = 1;
  di::Redraw_Frame_Or_Map();
  if (std::getenv("QV_REGEN_DETECTOR_SNAPSHOTS") == nullptr) EXPECT_GT(compare(pane, "frame_10.png"), limit(pane));
  // The omega scan in the pane.
  s.Frame_Current = 10;
  s.Display_Kind = 1;
  gk::select_window(s.Win2D_Handle, s.Pane_Graphics);
  di::Redraw_Omega_Scan();
  n = compare(pane, "omega_scan.png");
  ASSERT_GE(n, 0);
  EXPECT_LE(n, limit(pane));
  // The cross section through the spot in its own window.
  s.Display_Kind = 0;
  di::Build_Frame_Image();
  for (int i = 0; i < di::N_Cut_Points; ++i) s.Cut_Points[static_cast<std::size_t>(i)] = {8.0f + 16.0f * i / 49, 12.0f};
  s.Win_CrossSection = gk::open_child_window("Cross Section", 220, 280);
  gk::select_window(s.Win_CrossSection);
  di::Redraw_Omega_Scan();
  const auto cut = gk::Target_Ref::window(s.Win_CrossSection);
  n = compare(cut, "cross_section.png");
  ASSERT_GE(n, 0);
  EXPECT_LE(n, limit(cut));
  EXPECT_TRUE(harness->passed()) << harness->report();
}
