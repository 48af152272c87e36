// What the refinement dialogs' tests share: a fresh headless kit with the
// dialogs' resources and those of the atoms dialogs, a model reset to one
// pattern and one phase, a script played on a dialog, and what the dialogs
// showed each time they waited (title, grid rows and labels, field texts),
// taken through the dialogs' probe.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/editor_atom_dialogs.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_refinement_dialogs/editor_refinement_dialogs.h"
#include "editor/editor_settings/settings_file.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit_session/harness.h"

namespace refinement_test {

namespace em = qv::editor_model;
namespace gk = qv::guikit;
namespace rd = qv::editor_refinement_dialogs;
namespace cc = qv::editor_code_cells;

inline const gk::Resource_Set& test_resources() {
  static const gk::Resource_Set set = [] {
    gk::Resource_Set s = refinement_dialogs_resources();
    const gk::Resource_Set& a = atom_dialogs_resources();
    s.dialogs.insert(s.dialogs.end(), a.dialogs.begin(), a.dialogs.end());
    return s;
  }();
  return set;
}

struct View {
  std::string title;
  int dialog = 0;
  int width = 0, height = 0;
  std::map<int, int> rows;                      // grid -> rows
  std::map<int, std::vector<std::string>> labels;  // grid -> row labels
  std::map<int, std::string> texts;             // field -> text
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(test_resources());
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = 1;
    em::Job_Controls.Nph = 1;
    for (int p = 1; p <= em::Max_Patterns; ++p) em::Pattern_Tables.Nba_Sign(p) = 1;
    cc::Note_Codewords_Changed();
    views.clear();
    rd::Refinement_Dialog_Probe = [this](int d) { views.push_back(look(d)); };
    qv::editor_atom_dialogs::Atom_Dialog_Probe = [this](int d) { views.push_back(look(d)); };
  }
  void TearDown() override {
    rd::Refinement_Dialog_Probe = nullptr;
    qv::editor_atom_dialogs::Atom_Dialog_Probe = nullptr;
    rd::Install_Profile_Dialogs({});
  }

  // Plays `script` on the dialog that `open` runs.
  void play(const std::string& script, const std::function<void()>& open) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    try {
      open();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the dialog did not close: " << a.report;
      while (gk::current_dialog() != 0 && gk::dialog_unload()) {
      }
    }
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }

  std::vector<int> watch_grids;
  std::vector<int> watch_texts;

  View look(int dialog) {
    View v;
    v.dialog = dialog;
    v.title = gk::dialog_title();
    gk::dialog_get_size(v.width, v.height);
    for (int g : watch_grids) {
      int r = 0;
      gk::grid_rows(g, r);
      v.rows[g] = r;
      for (int i = 1; i <= r; ++i) {
        std::string t;
        gk::grid_row_label(g, i, t);
        v.labels[g].push_back(t);
      }
    }
    for (int f : watch_texts) {
      std::string t;
      gk::field_get_text(f, t);
      v.texts[f] = t;
    }
    gk::clear_error();
    return v;
  }
  // The first view of `dialog`.
  const View* first_view(int dialog) const {
    for (const View& v : views)
      if (v.dialog == dialog) return &v;
    return nullptr;
  }

  static float& gv(int slot, int pattern = 1) { return em::Pattern_Tables.Global_Param_Value(slot, pattern); }
  static float& gc(int slot, int pattern = 1) { return em::Pattern_Tables.Global_Param_Code(slot, pattern); }

  std::unique_ptr<qv::guikit_session::test::Harness> h;
  std::vector<View> views;
};

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace refinement_test
