/*
 * Edits the points between which a pattern's background is interpolated. Edit_Background_Points
 * fills the grid from the model tables, then loops over the kit's messages; an import replaces the
 * rows and the codewords kept in Points_State, not the model. The sign of Nba carries the mode:
 * positive for linear, negative for cubic splines. Column 3 of the grid holds the refinement
 * boxes, which count in linear mode alone. OK checks the count, reads the cells into the tables
 * and stores Nba last.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_refinement_dialogs/background_file.h"
#include "editor/editor_refinement_dialogs/dialog_cells.h"
#include "editor/editor_refinement_dialogs/pattern_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/settings_file.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_refinement_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {
constexpr int Dialog = 127;
constexpr int Linear_Radio = 1198, Cubic_Radio = 1199;
constexpr int Count = 1200;
constexpr int Grid = 1201;
constexpr int Refine_All = 1342, Fix_All = 1343, Import = 1506;
constexpr const char* Format = "(f12.3)";
// Height k is global slot 13 + k.
constexpr int Slot_Before = 13;

struct Points_State {
  int q = 0;
  // The mode the grid is laid out for. A refused change of mode leaves it alone, so it can differ
  // from the radio button, which is what OK reads.
  bool linear = false;
  // The codewords the rows stand for: the model's at opening, those of an
  // imported file after an import; the model takes them at OK.
  std::vector<float> codes;
};

// Rows count from 1 and codes from 0. A row past the list, such as one added by raising the count,
// has codeword 0.
float row_code(const Points_State& s, int i) {
  return i >= 1 && i <= static_cast<int>(s.codes.size()) ? s.codes[static_cast<std::size_t>(i - 1)] : 0.0f;
}

void lay_out_rows(const Points_State& s, int n) {
  gk::grid_set_rows(Grid, n);
  for (int i = 1; i <= n; ++i) gk::grid_set_row_label(Grid, i, runtime::Format_Text("(i3)", {i}));
  if (!s.linear) gk::grid_set_column_state(Grid, 3, gk::Field_State::Read_Only);
}

// Refining is possible in linear mode alone, so the boxes and the two buttons that set them all
// change together.
void set_linear_look(bool linear) {
  gk::grid_set_column_state(Grid, 3, linear ? gk::Field_State::Enabled : gk::Field_State::Read_Only);
  Enable(Refine_All, linear);
  Enable(Fix_All, linear);
}

void fill_rows(const Points_State& s, const std::vector<Background_Point>& points) {
  const int n = static_cast<int>(points.size());
  lay_out_rows(s, n);
  for (int i = 1; i <= n; ++i) {
    const Background_Point& pt = points[static_cast<std::size_t>(i - 1)];
    gk::grid_put_real(Grid, 1, i, pt.position, Format);
    // Show_Param also sets the box in column 3 from the codeword; cubic rows show the bare height.
    if (s.linear) Show_Param(Grid, 2, i, pt.height, pt.code, Format);
    else gk::grid_put_real(Grid, 2, i, pt.height, Format);
  }
  gk::clear_error();
}

// Cancelling the chooser, a refused file and a file without points each return before s or the
// grid is touched, so the rows on screen stay as they were.
void import_file(Points_State& s) {
  std::string dir = editor_settings::Editor_Settings.Last_Directory;
  if (!dir.empty() && dir.back() != editor_settings::Editor_Settings.Separator) dir += editor_settings::Editor_Settings.Separator;
  std::string path;
  if (!gk::choose_file(gk::Chooser_Mode::Open, 0, "Background Input File|*.bgr|", "Importing Background File",
                       dir + "*.bgr", path))
    return;
  const Background_File f = Read_Background_File(path);
  if (!f.ok) {
    messages::Show_Error(f.message);
    return;
  }
  if (f.points.empty()) {
    messages::Show_Error("The background file " + path + " holds no background points: nothing is imported");
    return;
  }
  const int n = static_cast<int>(f.points.size());
  // The old codewords go with the old rows: kept, they would be paired by row number with heights
  // they do not belong to.
  s.codes.clear();
  for (const auto& pt : f.points) s.codes.push_back(pt.code);
  // OK takes the number of rows from this field, so it has to follow the import.
  gk::field_put_int(Count, n);
  gk::clear_error();
  fill_rows(s, f.points);
  if (!s.linear) set_linear_look(false);
}
}  // namespace

void Edit_Background_Points(int q) {
  if (q < 1 || q > em::Max_Patterns) return;
  auto& p = em::Pattern_Tables;
  Points_State s;
  s.q = q;
  const int nba = Signed_Nba(q);
  const int n = std::min(std::abs(nba), Max_Background_Points);
  if (!gk::dialog_load(Dialog)) return;
  gk::field_set_colours(Count, -1, Yellow);
  gk::field_set_range(Count, 2, Max_Background_Points);
  gk::dialog_set_title(std::string(nba < 1 ? "Interpolation by Cubic splines between a set of Background Points: "
                                           : "Linear interpolation between a set of Background Points: ") +
                       Pattern_Tag(q));
  if (n == 0) {
    Enable(Grid, false);
    Enable(Refine_All, false);
    Enable(Fix_All, false);
    gk::field_put_radio(Cubic_Radio);
  } else {
    // Nba 12 opens as 12 linear points, -12 as 12 points for splines; 0 took the branch above.
    s.linear = nba >= 1;
    gk::field_put_radio(s.linear ? Linear_Radio : Cubic_Radio);
    gk::field_put_int(Count, n);
    std::vector<Background_Point> points;
    for (int i = 1; i <= n; ++i) {
      points.push_back({p.Bck_Pos(i, q), p.Global_Param_Value(Slot_Before + i, q), p.Global_Param_Code(Slot_Before + i, q)});
      s.codes.push_back(p.Global_Param_Code(Slot_Before + i, q));
    }
    fill_rows(s, points);
    if (!s.linear) set_linear_look(false);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  // Enabled after the filling above, and disabled again before the dialog is unloaded.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // A change counts only when both values name the same field.
      if (m.value1 != m.value2) continue;
      if (m.value1 == Grid) {
        cc::Update_Grid_Code_Cell(3, Format);
      } else if (m.value1 == Count) {
        Enable(Grid, true);
        lay_out_rows(s, Spinner_Value(Count, 0, Max_Background_Points));
      } else if (m.value1 == Cubic_Radio) {
        if (Spinner_Value(Count, 0, Max_Background_Points) >= 5) {
          set_linear_look(false);
          s.linear = false;
        } else {
          messages::Show_Error("You need 5 points as minimum");
        }
      } else if (m.value1 == Linear_Radio) {
        const int rows = Spinner_Value(Count, 0, Max_Background_Points);
        if (rows >= 2) {
          set_linear_look(true);
          for (int i = 1; i <= rows; ++i) {
            // The box is read into the row's existing codeword, and the height is then drawn again
            // with the status that results. A height that cannot be read is left as it is.
            cc::Work_Code = row_code(s, i);
            cc::Get_Grid_Refine_Flag(Grid, 3, i, cc::Work_Code);
            double h = 0;
            gk::clear_error();
            gk::grid_get_real(Grid, 2, i, h);
            if (gk::error_code() == gk::Error_None)
              cc::Put_Grid_Param_Cell(Grid, 2, i, static_cast<float>(h), cc::Code_Status(cc::Work_Code), Format);
            gk::clear_error();
          }
          s.linear = true;
        } else {
          messages::Show_Error("You need 2 points as minimum");
        }
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refpatbackground.htm");
    } else if (m.value1 == Refine_All || m.value1 == Fix_All) {
      int rows = 0;
      gk::grid_rows(Grid, rows);
      for (int i = 1; i <= rows; ++i) Restyle_Cell(Grid, 2, i, m.value1 == Refine_All ? "refin" : "fixed", Format);
    } else if (m.value1 == Import) {
      import_file(s);
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      const int count = Spinner_Value(Count, 0, Max_Background_Points);
      int radio = 0;
      gk::field_get_radio(Linear_Radio, radio);
      gk::clear_error();
      const bool linear = radio == 1;
      // Both minimum counts are tested before the first cell is read, so a refusal here leaves the
      // model unchanged.
      if (linear && count < 2) {
        messages::Show_Error("You need 2 points as minimum");
        continue;
      }
      if (!linear && count < 5) {
        messages::Show_Error("You need 5 points as minimum");
        continue;
      }
      Cell_Reads r;
      r.clear();
      for (int i = 1; i <= count; ++i) {
        r.real(Grid, 1, i, p.Bck_Pos(i, q));
        r.real(Grid, 2, i, p.Global_Param_Value(Slot_Before + i, q));
        // Starts from the row's own codeword; with splines the box is not read and this value is
        // stored unchanged.
        float code = row_code(s, i);
        // A box keeps the codeword's number and multiplier; a new tick gives 1.
        if (linear) cc::Get_Grid_Refine_Flag(Grid, 3, i, code);
        gk::clear_error();
        p.Global_Param_Code(Slot_Before + i, q) = code;
      }
      // Codewords have been written by now even if a cell failed, so the notice comes before that
      // test.
      cc::Note_Codewords_Changed();
      if (r.failed) {
        messages::Show_Error("Some fields are undefined");
        continue;
      }
      // The sign records the mode: 8 spline points are passed as -8, which becomes Nba 8 with sign
      // -1.
      Store_Signed_Nba(q, linear ? count : -count);
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
