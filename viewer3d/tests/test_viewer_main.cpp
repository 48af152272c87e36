// The main program's pieces: the command-line name, and the continuous
// reading, which reads the file again only when another program changed it
// and keeps the user's rotation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/guikit/windows.h"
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

namespace {

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

guikit::Message menu(int command) {
  guikit::Message m;
  m.kind = guikit::Message_Kind::Menu_Select;
  m.value1 = command;
  return m;
}

// A fresh folder holding the rock-salt structure file, opened.
fs::path open_rock_salt(const char* folder) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / folder;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "rocksalt.cfl") << "Title  Rock salt, NaCl\nCell   5.6402 5.6402 5.6402 90.0 90.0 90.0\n"
                                         "Spgr   F m -3 m\nAtom  Na     NA       0.0   0.0   0.0   0.60  1.0  0.0    1.0\n"
                                         "Atom  Cl     CL       0.5   0.5   0.5   0.80  1.0  0.0   -1.0\n";
  Viewer = {};
  Viewer.Scene_File_Name = (dir / "rocksalt.cfl").string();
  Open_Scene_File(Viewer.Scene_File_Name, true);
  return dir;
}

}  // namespace

TEST(ViewerMain, SceneFileNames) {
  struct Case {
    const char* name;
    bool scene;
    const char* offered;
  };
  for (const Case& c : {Case{"rocksalt.cfl", false, "rocksalt.kvs"}, Case{"/d/a.KVS", true, "/d/a.kvs"},
                        Case{"/d/run.2/nacl", false, "/d/run.2/nacl.kvs"}, Case{"x.kvs.cfl", false, "x.kvs.kvs"},
                        Case{"", false, ""}}) {
    EXPECT_EQ(Is_Scene_File_Name(c.name), c.scene) << c.name;
    EXPECT_EQ(Offered_Scene_Name(c.name), c.offered) << c.name;
  }
}

// Save on a scene read from a structure file asks for a scene file, with
// the structure's stem and .kvs offered; the structure file is left byte
// for byte, and the scene file written becomes the scene's file, which the
// next Save writes without asking.
TEST(ViewerMain, SaveNeverWritesASceneOverTheStructureFileItWasReadFrom) {
  guikit_session::test::Harness h;
  const fs::path dir = open_rock_salt("save_structure");
  const std::string cfl = file_text(dir / "rocksalt.cfl");
  const std::string kvs = (dir / "rocksalt.kvs").string();
  Set_Scene_Box(-0.15f, 2.0f, -0.15f, 1.15f, -0.15f, 1.15f);
  h.script().answer_file(kvs);
  EXPECT_TRUE(Handle_Viewer_Message(menu(40119)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(guikit_session::test::transcript_has("initial=\"" + kvs + "\""));
  EXPECT_TRUE(guikit_session::test::transcript_has("filter=\"ZqStudio Input File|*.kvs|\""));
  EXPECT_EQ(file_text(dir / "rocksalt.cfl"), cfl);
  EXPECT_NE(file_text(kvs).find("BOX  -0.150   2.000  -0.150   1.150  -0.150   1.150"), std::string::npos);
  EXPECT_EQ(Viewer.Scene_File_Name, kvs);
  EXPECT_FALSE(Scene_Has_Changes());
  // The next change is saved into the scene file, with no chooser.
  Set_Scene_Box(-0.15f, 3.0f, -0.15f, 1.15f, -0.15f, 1.15f);
  EXPECT_TRUE(Handle_Viewer_Message(menu(40004)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_NE(file_text(kvs).find("BOX  -0.150   3.000"), std::string::npos);
  EXPECT_EQ(file_text(dir / "rocksalt.cfl"), cfl);
}

// The answers to "Save them first?" and to Close's question save the same
// way; a cancelled chooser keeps the program and the scene.
TEST(ViewerMain, QuestionsBeforeDroppingAStructureSceneSaveItAsAScene) {
  guikit_session::test::Harness h;
  const fs::path dir = open_rock_salt("save_questions");
  const std::string cfl = file_text(dir / "rocksalt.cfl");
  Set_Scene_Box(-0.15f, 2.0f, -0.15f, 1.15f, -0.15f, 1.15f);
  // Exit, Yes, the chooser cancelled: the program goes on, nothing written.
  h.script().answer_box(guikit::Answer_Yes).cancel_file();
  EXPECT_TRUE(Handle_Viewer_Message(menu(40007)));
  // Close, Yes, the chooser cancelled: the scene stays.
  h.script().answer_box(guikit::Answer_Yes).cancel_file();
  EXPECT_TRUE(Handle_Viewer_Message(menu(40006)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(Scene_Atoms().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "rocksalt.kvs"));
  // Exit, Yes, the offered name taken: the scene file written, the program ends.
  h.script().answer_box(guikit::Answer_Yes).answer_file((dir / "rocksalt.kvs").string());
  EXPECT_FALSE(Handle_Viewer_Message(menu(40007)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(file_text(dir / "rocksalt.cfl"), cfl);
  EXPECT_TRUE(fs::exists(dir / "rocksalt.kvs"));
}

// Save as takes only a scene file, and Export Graphics only an image file:
// a .cfl (or any other kind) is refused with a message and left as it is;
// a name without an extension gets .kvs, asking first when that file
// exists.
TEST(ViewerMain, SaveAsTakesOnlyASceneFile) {
  guikit_session::test::Harness h;
  const fs::path dir = open_rock_salt("save_as_kinds");
  const std::string cfl = file_text(dir / "rocksalt.cfl");
  std::ofstream(dir / "rutile.pcr") << "COMM rutile\n";
  struct Case {
    int command;
    const char* file;
    const char* refusal;
  };
  for (const Case& c : {Case{40120, "rocksalt.cfl", "The scene is not saved: "},
                        Case{40120, "rutile.pcr", "The scene is not saved: "},
                        Case{40028, "rocksalt.cfl", "The picture is not written: "}}) {
    const std::string path = (dir / c.file).string();
    h.script().answer_file(path).expect_box("Error Message").answer_box(guikit::Answer_Ok);
    EXPECT_TRUE(Handle_Viewer_Message(menu(c.command)));
    EXPECT_TRUE(h.passed()) << h.report();
    EXPECT_TRUE(guikit_session::test::transcript_has(c.refusal + path + " is not a")) << c.command << " " << c.file;
  }
  EXPECT_EQ(file_text(dir / "rocksalt.cfl"), cfl);
  EXPECT_EQ(file_text(dir / "rutile.pcr"), "COMM rutile\n");
  EXPECT_EQ(Viewer.Scene_File_Name, (dir / "rocksalt.cfl").string());
  const std::string plain = (dir / "nacl").string();
  h.script().answer_file(plain);
  EXPECT_TRUE(Handle_Viewer_Message(menu(40005)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(Viewer.Scene_File_Name, plain + ".kvs");
  std::ofstream(plain + ".kvs", std::ios::trunc) << "kept\n";
  // nacl.kvs exists now: No keeps it.
  h.script().answer_file(plain).expect_box("Save ZqStudio files", plain + ".kvs already exists. Do you want to replace it?")
      .answer_box(guikit::Answer_No);
  EXPECT_TRUE(Handle_Viewer_Message(menu(40005)));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(file_text(plain + ".kvs"), "kept\n");
}

// "List magnetic moments" shows its listing in a window that its close box
// closes, without writing a file: it once wrote it to temp.dat in the
// current folder, replacing a file of the user's of that name.
TEST(ViewerMain, TheMomentListingWritesNoFile) {
  guikit_session::test::Harness h;
  const fs::path dir = open_rock_salt("moment_listing");
  std::ofstream(dir / "temp.dat") << "10.0 120 11\n10.1 130 11.4\n";
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  EXPECT_TRUE(Handle_Viewer_Message(menu(40017)));
  fs::current_path(here);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(file_text(dir / "temp.dat"), "10.0 120 11\n10.1 130 11.4\n");
  EXPECT_TRUE(guikit_session::test::transcript_has("Zq-Studio Magnetic list")) << h.report();
  const int w = Viewer.Listing_Window;
  ASSERT_GT(w, 0);
  std::string shown;
  EXPECT_TRUE(guikit::editor_text(w, 0, shown));
  EXPECT_EQ(shown, "No moments found\n");
  // Listed again: one window, the listing anew. Its close box closes it
  // (the request was once passed over, and the window stayed).
  EXPECT_TRUE(Handle_Viewer_Message(menu(40017)));
  EXPECT_FALSE(guikit::window_exists(w));
  const int again = Viewer.Listing_Window;
  ASSERT_TRUE(guikit::window_exists(again));
  guikit::Message close;
  close.kind = guikit::Message_Kind::Close_Request;
  close.window = again;
  EXPECT_TRUE(Handle_Viewer_Message(close));
  EXPECT_FALSE(guikit::window_exists(again));
  EXPECT_EQ(Viewer.Listing_Window, -1);
  EXPECT_TRUE(h.passed()) << h.report();
}
