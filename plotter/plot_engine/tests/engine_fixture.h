// What the plot engine's tests share: the kit with the engine's resources
// and a main menu carrying every command the engine sets, a main window of
// 1200 x 800 pixels (one pixel a window unit) with the five status parts,
// and the display list read back in plot units.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/display_list.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/resources.h"
#include "platform/guikit/statusbar.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/state_reset.h"

namespace engine_test {

inline const qv::guikit::Resource_Set& resources() {
  static const qv::guikit::Resource_Set set = [] {
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/test_menu.kitrc");
    std::stringstream menu;
    menu << f.rdbuf();
    qv::guikit::Resource_Set s;
    std::string error;
    if (!qv::guikit::read_resources(plot_engine_resources().source_text + "\n" + menu.str(), "test resources", s, error))
      ADD_FAILURE() << error;
    // The toolbars' pictures as the build embedded them.
    for (auto& b : s.bitmaps)
      for (const auto& e : plot_engine_resources().bitmaps)
        if (e.id == b.id) b.data = e.data;
    return s;
  }();
  return set;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::plot_state::Reset_Plot_State();
    h = std::make_unique<qv::guikit_session::test::Harness>(resources());
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 1200;
    o.height = 800;
    o.menu = 30001;
    o.status_bar = true;
    ASSERT_TRUE(qv::guikit::open_main_window(o));
    qv::guikit::status_bar_set_parts({2000, 2000, 2000, 2000, qv::guikit::Status_Rest});
  }
  void TearDown() override {
    h.reset();
    qv::plot_state::Reset_Plot_State();
  }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

inline const qv::guikit::Display_List& window_list() {
  return *qv::guikit::display_list(qv::guikit::Target_Ref::window(qv::guikit::Main_Window));
}

// A pixel of the 1200 x 800 window in the plot units of the graph last
// drawn, through the frame (180, 120)-(1020, 680).
struct Plot_Point {
  double x, y;
};
inline Plot_Point to_plot(const qv::guikit::Pixel_Point& p) {
  const auto& L = qv::plot_state::Plot_Limits;
  const double gx = p.x, gy = 800.0 - p.y;
  return {L.graph_x_min + (gx - 180.0) / 840.0 * (static_cast<double>(L.graph_x_max) - L.graph_x_min),
          L.graph_y_min + (gy - 120.0) / 560.0 * (static_cast<double>(L.graph_y_max) - L.graph_y_min)};
}
// One pixel in plot units of x and y.
inline double pixel_x() {
  const auto& L = qv::plot_state::Plot_Limits;
  return (static_cast<double>(L.graph_x_max) - L.graph_x_min) / 840.0;
}
inline double pixel_y() {
  const auto& L = qv::plot_state::Plot_Limits;
  return (static_cast<double>(L.graph_y_max) - L.graph_y_min) / 560.0;
}

// The items of a kind and colour, in drawing order.
inline std::vector<const qv::guikit::Draw_Item*> items(qv::guikit::Item_Kind kind, int colour = -1) {
  std::vector<const qv::guikit::Draw_Item*> out;
  for (const auto& it : window_list())
    if (it.kind == kind && (colour < 0 || it.colour == static_cast<std::uint32_t>(colour))) out.push_back(&it);
  return out;
}

inline std::vector<const qv::guikit::Draw_Item*> texts(const std::string& part) {
  std::vector<const qv::guikit::Draw_Item*> out;
  for (const auto& it : window_list())
    if (it.kind == qv::guikit::Item_Kind::Text && it.text.find(part) != std::string::npos) out.push_back(&it);
  return out;
}

}  // namespace engine_test
