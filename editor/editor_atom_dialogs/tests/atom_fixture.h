// What the atoms dialogs' tests share: a fresh headless kit with the
// dialogs' resources, a model of a few phases, a script played on the
// dialog, and what the dialog showed each time it waited (title, row
// counts, headings, row labels, cell states and colours of the grids asked
// for), taken through the dialogs' probe.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/editor_atom_dialogs.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit_session/harness.h"

namespace atoms_test {

namespace em = qv::editor_model;
namespace gk = qv::guikit;
namespace ad = qv::editor_atom_dialogs;
namespace cc = qv::editor_code_cells;

// One grid as the dialog showed it.
struct Grid_View {
  bool enabled = false;
  int rows = 0, columns = 0;
  std::vector<std::string> headers;     // 1..columns at [c - 1]
  std::vector<std::string> row_labels;  // 1..rows at [r - 1]
};

struct Dialog_View {
  std::string title;
  std::map<int, Grid_View> grids;
  std::map<std::string, std::string> texts;  // "field" -> text of labels asked for
};

inline std::string key(int grid, int c, int r) {
  return std::to_string(grid) + ":" + std::to_string(c) + ":" + std::to_string(r);
}

class Atoms : public ::testing::Test {
 protected:
  void SetUp() override {
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(atom_dialogs_resources());
    em::Editor_Reset_Job_Data();
    views.clear();
    ad::Atom_Dialog_Probe = [this](int) { views.push_back(look()); };
  }
  void TearDown() override { ad::Atom_Dialog_Probe = nullptr; }

  // Phases with these atom counts and Jbt; every atom blank.
  static void phases(const std::vector<int>& nat, int jbt) {
    em::Job_Controls.Nph = static_cast<int>(nat.size());
    em::Run_Dimensions.NPATT = 1;
    for (int p = 1; p <= em::Max_Phases; ++p) {
      em::Phase_Tables.Nat(p) = p <= static_cast<int>(nat.size()) ? nat[static_cast<std::size_t>(p - 1)] : 0;
      em::Phase_Tables.Jbt(p) = jbt;
    }
    cc::Note_Codewords_Changed();
  }
  // Atom a: label, type, x y z B occ and their codewords.
  static void atom(int a, const char* label, const char* typ, std::vector<float> v = {},
                   std::vector<float> c = {}, int n_t = 0) {
    auto& at = em::Atom_Tables;
    at.Atom_Label(a) = label;
    at.Typ(a) = typ;
    at.N_type(a) = n_t;
    for (std::size_t k = 0; k < v.size(); ++k) at.Atom_Param_Value(static_cast<int>(k) + 1, a) = v[k];
    for (std::size_t k = 0; k < c.size(); ++k) at.Atom_Param_Code(static_cast<int>(k) + 1, a) = c[k];
    cc::Note_Codewords_Changed();
  }
  static float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
  static float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

  // Plays `script` on the dialog that `open` runs.
  void play(const std::string& script, const std::function<void()>& open) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    try {
      open();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the dialog did not close: " << a.report;
      gk::dialog_unload();
    }
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }

  // The grids and cells each probe looks at.
  std::vector<int> watch_grids;
  std::vector<std::array<int, 3>> watch_cells;  // grid, column, row: state and colour
  std::vector<int> watch_labels;                 // label fields whose text is kept

  Dialog_View look() {
    Dialog_View v;
    v.title = gk::dialog_title();
    for (int g : watch_grids) {
      Grid_View gv;
      gk::Field_State s = gk::Field_State::Disabled;
      gk::field_get_state(g, s);
      gv.enabled = s == gk::Field_State::Enabled;
      gk::grid_rows(g, gv.rows);
      gk::grid_columns(g, gv.columns);
      for (int c = 1; c <= gv.columns; ++c) {
        std::string t;
        gk::grid_column_header(g, c, t);
        gv.headers.push_back(t);
      }
      for (int r = 1; r <= gv.rows; ++r) {
        std::string t;
        gk::grid_row_label(g, r, t);
        gv.row_labels.push_back(t);
      }
      v.grids[g] = gv;
    }
    for (const auto& w : watch_cells) {
      int text = -1, back = -1;
      gk::grid_get_cell_colours(w[0], w[1], w[2], text, back);
      v.texts["colour " + key(w[0], w[1], w[2])] = std::to_string(text);
    }
    for (int f : watch_labels) {
      std::string t;
      gk::field_get_text(f, t);
      v.texts["label " + std::to_string(f)] = t;
    }
    gk::clear_error();
    return v;
  }

  std::unique_ptr<qv::guikit_session::test::Harness> h;
  std::vector<Dialog_View> views;
};

constexpr int Blue = 255 * 65536;
constexpr int Black = 0;

}  // namespace atoms_test
