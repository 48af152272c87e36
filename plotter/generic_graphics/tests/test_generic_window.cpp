// The window: its three start forms, its commands by menu, exposure and
// close requests, what Close, Exit and the close box keep, and the
// preferences dialog. Played by script; the preferences command doubles
// as a probe of what the window shows at that point.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "plotter/generic_graphics/tests/gg_fixture.h"

namespace {

using namespace qv::generic_graphics;
namespace gk = qv::guikit;
using gg_test::data_file;

// The first child window of a fresh kit; the second visit's is the next.
constexpr int W = gk::First_Child_Window;

struct Probe {
  int owner = 0;
  std::vector<std::string> texts;
  std::size_t items = 0;
  long title_colour = -1;  // of the text "Thirteen curves"
};

class Window : public gg_test::Generic {
 protected:
  void SetUp() override {
    gg_test::Generic::SetUp();
    Preferences_Editor = [this](int owner) {
      Probe p;
      p.owner = owner;
      const gk::Display_List* list = gk::display_list(gk::Target_Ref::window(owner));
      if (list != nullptr) {
        p.items = list->size();
        for (const auto& it : *list)
          if (it.kind == gk::Item_Kind::Text) {
            p.texts.push_back(it.text);
            if (it.text == "Thirteen curves") p.title_colour = it.colour;
          }
      }
      probes.push_back(p);
      if (on_preferences) on_preferences();
    };
  }
  static bool shows(const Probe& p, const std::string& text) {
    return std::find(p.texts.begin(), p.texts.end(), text) != p.texts.end();
  }
  std::vector<Probe> probes;
  std::function<void()> on_preferences;
};

TEST_F(Window, ThreeStartForms) {
  // Absent: the title screen.
  h->script().command_in(W, Command_Preferences).command_in(W, Command_Exit);
  Generic_Graphics_Main();
  ASSERT_EQ(probes.size(), 1u) << h->report();
  EXPECT_EQ(probes[0].owner, W);
  EXPECT_TRUE(shows(probes[0], "Generic Graphics Mode"));
  EXPECT_TRUE(shows(probes[0], "Serapont-2006"));
  EXPECT_TRUE(shows(probes[0], "Version: 0.50  June 2013"));
  EXPECT_EQ(Generic_Window, -1);
  EXPECT_FALSE(gk::window_exists(W));

  // True: the chooser at once, the file drawn, no title screen.
  h->script().answer_file(data_file("xy.gdf")).command_in(W + 1, Command_Preferences).command_in(W + 1, Command_Exit);
  Generic_Graphics_Main(true);
  ASSERT_EQ(probes.size(), 2u) << h->report();
  EXPECT_FALSE(shows(probes[1], "Generic Graphics Mode"));
  EXPECT_TRUE(shows(probes[1], "Thirteen curves"));

  // False: the loop at once, nothing drawn.
  h->script().command_in(W + 2, Command_Preferences).close(W + 2);
  Generic_Graphics_Main(false);
  ASSERT_EQ(probes.size(), 3u) << h->report();
  EXPECT_TRUE(probes[2].texts.empty());
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(h->steps_left(), 0u);
}

// Close, then an exposure: the title screen. A close request for another
// window goes unheeded.
// The toolbar of the window, with its tooltips from the string table.
TEST_F(Window, ToolbarAndTooltips) {
  std::vector<std::string> tips;
  on_preferences = [&tips] {
    for (const int c : {Command_Open, Command_Close, Command_Reload, Command_Print, Command_Exit})
      tips.push_back(gk::window_toolbar_tooltip(Generic_Window, c));
  };
  h->script().command_in(W, Command_Preferences).toolbar(W, Command_Exit);
  Generic_Graphics_Main();
  EXPECT_EQ(tips, (std::vector<std::string>{"Open a generic graphics file", "Close a generic graphics file",
                                            "Reload Information for plots", "Print the plot",
                                            "Exit from generic graphics mode"}));
  EXPECT_EQ(Generic_Window, -1);
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(Window, CloseThenExposureShowsTheTitle) {
  auto& s = h->script();
  s.answer_file(data_file("xy.gdf")).command_in(W, Command_Close).resize(W, 900, 500).close(gk::Main_Window)
      .command_in(W, Command_Preferences).close(W);
  Generic_Graphics_Main(true);
  ASSERT_EQ(probes.size(), 1u) << h->report();
  EXPECT_TRUE(shows(probes[0], "Generic Graphics Mode"));
  EXPECT_EQ(Generic_Graph_Data.n_plots, 0);
  EXPECT_TRUE(Generic_Graph_Data.file_name.is_blank());
  EXPECT_TRUE(h->passed()) << h->report();
}

// Exit frees the lines and the selection; the close box keeps them. The
// next visit starts blank, so Reload opens the chooser.
TEST_F(Window, ExitFreesCloseBoxKeeps) {
  auto& s = h->script();
  s.answer_file(data_file("series.seq")).expect_shown(Dialog_Selection).check_cell(Dialog_Selection, Grid_Y, 1, 2, true)
      .press(Dialog_Selection, 1).close(W);
  Generic_Graphics_Main(true);
  EXPECT_FALSE(Generic_Reader.lines.empty());
  EXPECT_TRUE(Seq_Selection.kept);
  EXPECT_EQ(Generic_Graph_Data.n_plots, 1);

  // Second visit: Reload with the blank name opens the chooser (cancelled).
  s.toolbar(W + 1, Command_Reload).cancel_file().command_in(W + 1, Command_Exit);
  Generic_Graphics_Main();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Generic Data Files")) << h->report();
  EXPECT_TRUE(Generic_Reader.lines.empty());
  EXPECT_FALSE(Seq_Selection.kept);
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(h->steps_left(), 0u);
}

TEST_F(Window, ReloadOfASummaryShowsTheDialogAgain) {
  auto& s = h->script();
  s.command_in(W, Command_Open).answer_file(data_file("series.seq")).expect_shown(Dialog_Selection)
      .check_cell(Dialog_Selection, Grid_Y, 1, 6, true).press(Dialog_Selection, 1);
  s.toolbar(W, Command_Reload).expect_shown(Dialog_Selection).expect_cell(Dialog_Selection, Grid_Y, 1, 6, "1")
      .check_cell(Dialog_Selection, Grid_Y, 1, 7, true).press(Dialog_Selection, 1).command_in(W, Command_Exit);
  Generic_Graphics_Main();
  EXPECT_EQ(Generic_Graph_Data.n_plots, 2);
  EXPECT_EQ(Generic_Graph_Data.plots[1].label.trimmed(), "Cell_a_ph1");
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(Window, OpenRefusesAnotherKindAndKeepsThePicture) {
  auto& s = h->script();
  s.command_in(W, Command_Open).answer_file(data_file("polar.gdf")).command_in(W, Command_Open)
      .answer_file(data_file("notes.txt")).expect_box("Error Message", "Incompatible format for Graphics representation!")
      .answer_box(1).command_in(W, Command_Preferences).command_in(W, Command_Exit);
  Generic_Graphics_Main();
  ASSERT_EQ(probes.size(), 1u) << h->report();
  EXPECT_TRUE(shows(probes[0], "around"));
  EXPECT_TRUE(h->passed()) << h->report();
}

// The preferences dialog has the window as its owner; what it changes
// shows at the next exposure, not before.
TEST_F(Window, PreferencesShowAtTheNextExposure) {
  on_preferences = [] { qv::plot_state::Plot_Preferences.graph2d.title.colour = 0x0000FF; };
  auto& s = h->script();
  s.answer_file(data_file("xy.gdf")).command_in(W, Command_Preferences).command_in(W, Command_Preferences)
      .resize(W, 1000, 600).command_in(W, Command_Preferences).command_in(W, Command_Exit);
  Generic_Graphics_Main(true);
  ASSERT_EQ(probes.size(), 3u) << h->report();
  EXPECT_EQ(probes[0].owner, W);
  EXPECT_EQ(probes[0].items, probes[1].items);
  EXPECT_EQ(probes[1].title_colour, probes[0].title_colour);
  EXPECT_NE(probes[1].title_colour, 0x0000FF);
  EXPECT_EQ(probes[2].title_colour, 0x0000FF);
  EXPECT_TRUE(h->passed()) << h->report();
}

}  // namespace
