// The main program's pieces: the command-line name, and the continuous
// reading, which reads the file again only when another program changed it
// and keeps the user's rotation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/guikit_session/harness.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_main.h"

using namespace qv;
using namespace qv::viewer3d;
namespace fs = std::filesystem;

TEST(ViewerMain, CommandLineName) {
  struct Case {
    const char* argument;
    const char* name;
  };
  for (const Case& c : {Case{"struct", "struct.kvs"}, Case{"a.KVS", "a.KVS"}, Case{"b.Cfl", "b.Cfl"},
                        Case{"\"my file\"", "my file.kvs"}, Case{"\"x.cfl\"  ", "x.cfl"}, Case{"  ", ""},
                        Case{"dir.kvs/file", "dir.kvs/file"}})
    EXPECT_EQ(Command_Line_Scene_Name(c.argument), c.name) << c.argument;
}

TEST(ViewerMain, ContinuousReadingFollowsChangesOnly) {
  guikit_session::test::Harness h;
  const fs::path file = fs::path(QV_TEST_OUTPUT_DIR) / "continuous.kvs";
  auto write = [&](const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
  };
  write("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  Viewer = {};
  Viewer.Scene_File_Name = file.string();
  Open_Scene_File(Viewer.Scene_File_Name, true);
  ASSERT_EQ(Scene_Atoms().size(), 1u);
  View_Quaternion = {0.5f, 0.5f, 0.5f, 0.5f};
  Viewer.Continuous_Read = true;
  // Unchanged: not read again, however often the timer asks.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(Continuous_Read_Turn());
  const double per_turn = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 1000;
  EXPECT_EQ(Viewer.Continuous_Reads, 0);
  // A turn every 0.5 s costs a look at the file's size and time: far below
  // 1 % of the wall time.
  EXPECT_LT(per_turn, 0.005 * 0.5);
  // Rewritten by another program: read once, the rotation kept.
  write("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0.5 0.5\n");
  EXPECT_TRUE(Continuous_Read_Turn());
  EXPECT_FALSE(Continuous_Read_Turn());
  EXPECT_EQ(Viewer.Continuous_Reads, 1);
  EXPECT_EQ(Scene_Atoms().size(), 2u);
  EXPECT_EQ(View_Quaternion, (Quaternion{0.5f, 0.5f, 0.5f, 0.5f}));
  // Off: nothing is read.
  write("CELL 5 5 5 90 90 90\n");
  Viewer.Continuous_Read = false;
  EXPECT_FALSE(Continuous_Read_Turn());
  EXPECT_EQ(Scene_Atoms().size(), 2u);
  View_Quaternion = {1, 0, 0, 0};
}

// A notch of the wheel zooms the view (forward enlarges, backward makes it
// smaller) and leaves the shapes at their quality: it is no drag.
TEST(ViewerMain, TheWheelZoomsAndKeepsTheShapesQuality) {
  guikit_session::test::Harness h;
  Viewer = {};
  View_Zoom = 1.0;
  const int slices = Shapes.sphere_slices, bond_slices = Shapes.bond_slices;
  guikit::Message m;
  m.kind = guikit::Message_Kind::Mouse_Down;
  m.window = View_Window;
  m.pane = View_Pane;
  m.px = 100;
  m.py = 80;
  struct Notch {
    int button;
    double zoom;
  };
  for (const Notch n : {Notch{4, 0.95}, Notch{4, 0.95 * 0.95}, Notch{5, 0.95 * 0.95 * 1.05}}) {
    m.value1 = n.button;
    EXPECT_TRUE(Handle_Viewer_Message(m));
    EXPECT_DOUBLE_EQ(View_Zoom, n.zoom) << n.button;
    EXPECT_FALSE(Viewer.Mouse_Held);
    EXPECT_EQ(Shapes.sphere_slices, slices);
    EXPECT_EQ(Shapes.bond_slices, bond_slices);
  }
  // A move after the notches is no drag: the zoom stays.
  m.kind = guikit::Message_Kind::Mouse_Move;
  m.value1 = 0;
  m.py = 300;
  Handle_Viewer_Message(m);
  EXPECT_DOUBLE_EQ(View_Zoom, 0.95 * 0.95 * 1.05);
  View_Zoom = 1.0;
}
