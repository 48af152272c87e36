// What the generic-graphics tests share: the kit with the window's
// resources and a main window, a fresh record before each test, the data
// files of tests/data and the items of a target's display list.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/guikit/display_list.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit_session/harness.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/generic_window.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/generic_graphics/sequential_summary.h"
#include "plotter/plot_state/plot_preferences.h"

namespace gg_test {

inline std::string data_file(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

class Generic : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace qv::generic_graphics;
    h = std::make_unique<qv::guikit_session::test::Harness>(generic_graphics_resources());
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 1200;
    o.height = 800;
    ASSERT_TRUE(qv::guikit::open_main_window(o));
    Generic_Graph_Data = Generic_Graph_Data_Type{};
    Reset_Generic_Graph_Data();
    Free_Generic_Reader();
    Free_Seq_Selection();
    Preferences_Editor = nullptr;
    Generic_Window = -1;
    qv::plot_state::Plot_Preferences = qv::plot_state::Default_Plot_Preferences();
  }
  void TearDown() override { h.reset(); }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

// The error box's first line: the message of the reader.
inline bool box_said(const std::string& message) {
  return qv::guikit_session::test::transcript_has("\"" + message);
}

inline std::vector<const qv::guikit::Draw_Item*> items_of(const qv::guikit::Display_List& list,
                                                          qv::guikit::Item_Kind kind) {
  std::vector<const qv::guikit::Draw_Item*> out;
  for (const auto& it : list)
    if (it.kind == kind) out.push_back(&it);
  return out;
}

}  // namespace gg_test
