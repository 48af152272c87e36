/*
 * Edits a phase's propagation vectors and its further parameters in two dialogs of the same build:
 * refuse what the grid cannot show, fill it from the tables, loop over messages, store on OK. A
 * count spinner sets how many rows are in use, and 0 disables the grid. Vectors and the labels and
 * number of further parameters belong to the phase, while the parameters' values are kept for each
 * pattern. The further parameters share one slot array with the special-reflection slots, so OK
 * shifts these through move_slots_after_further before it writes.
 */
#include "editor/editor_refinement_dialogs/phase_dialogs.h"

#include <algorithm>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_refinement_dialogs/dialog_cells.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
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

constexpr int Vector_Dialog = 170;
constexpr int Vector_Count = 1347;
constexpr int Minus_K = 1348;
constexpr int Vector_Grid = 1349;
constexpr int Max_Vectors = 50;
constexpr const char* Vector_Format = "(f12.5)";

void label_vector_rows(int rows) {
  gk::grid_set_rows(Vector_Grid, rows);
  for (int v = 1; v <= rows; ++v) gk::grid_set_row_label(Vector_Grid, v, "Vec #" + runtime::Format_Text("(i3)", {v}));
}

constexpr int Further_Dialog = 172;
constexpr int Further_Count = 1274;
constexpr int Further_Grid = 1350;
constexpr int Max_Further = 100;
// Further parameter i is phase slot 97 + i, so the first is slot 98.
constexpr int Further_Base = 97;
constexpr const char* Further_Format = "(f10.4)";

std::string further_label(int i) {
  std::string s = "Parameter #" + std::to_string(i);
  // Pads to 14 characters, the 11 of the prefix and up to three digits: 7 gets two blanks after
  // it, 100 none.
  s.resize(11 + 3, ' ');
  return s;
}

void label_further_rows(int rows) {
  gk::grid_set_rows(Further_Grid, rows);
  for (int i = 1; i <= rows; ++i) gk::grid_set_row_label(Further_Grid, i, further_label(i));
}

// The special-reflection slots follow the further parameters: when their
// count changes they move with it in every pattern, so that neither block
// overwrites the other.
void move_slots_after_further(int phase, int old_furth, int new_furth) {
  auto& ph = em::Phase_Tables;
  // Slots move only if the special reflections start right after the old block; a base elsewhere
  // is left alone.
  if (old_furth == new_furth || ph.Spec_Slot_Base(phase) != Further_Base + old_furth) return;
  auto& pp = em::Phase_Pattern_Tables;
  // Going from 2 to 5 parameters, from is 100 and delta 3; going from 5 to 2, from is 103 and
  // delta -3.
  const int from = Further_Base + old_furth + 1, delta = new_furth - old_furth;
  // The base and the count belong to the phase, so the slots of all patterns have to shift
  // together.
  for (int n = 1; n <= em::Max_Patterns; ++n) {
    auto move = [&](int s, int t) {
      pp.Phase_Param_Value(phase, t, n) = pp.Phase_Param_Value(phase, s, n);
      pp.Phase_Param_Code(phase, t, n) = pp.Phase_Param_Code(phase, s, n);
      pp.Phase_Param_Number(phase, t, n) = pp.Phase_Param_Number(phase, s, n);
    };
    auto clear = [&](int s) {
      pp.Phase_Param_Value(phase, s, n) = 0;
      pp.Phase_Param_Code(phase, s, n) = 0;
      pp.Phase_Param_Number(phase, s, n) = 0;
    };
    if (delta > 0) {
      // Growing copies from the top down, as each target lies above its source: bottom up, slot
      // 103 would be overwritten by slot 100 before it was copied itself. The gap, 100 to 102 in
      // the example, is then cleared.
      for (int s = em::N_Phase_Slots - delta; s >= from; --s) move(s, s + delta);
      for (int s = from; s < from + delta; ++s) clear(s);
    } else {
      // Shrinking goes upwards for the same reason: slot 103 lands in 100, then 104 in 101. The
      // last -delta slots have been copied down by then and are cleared.
      for (int s = from; s <= em::N_Phase_Slots; ++s) {
        if (s + delta >= from + delta && s + delta >= 1) move(s, s + delta);
      }
      for (int s = em::N_Phase_Slots + delta + 1; s <= em::N_Phase_Slots; ++s) clear(s);
    }
  }
  // Keeps the base right behind the block, so the next change of the count passes the test at the
  // top.
  ph.Spec_Slot_Base(phase) = Further_Base + new_furth;
}

}  // namespace

void Edit_Propagation_Vectors(int n) {
  if (n < 1 || n > em::Max_Phases) return;
  auto& ph = em::Phase_Tables;
  // With the flag at Y, Nvk counts two for each row, k and -k: 6 gives 3 rows, and OK stores 3
  // rows as 6 again.
  const bool minus_k = ph.Nvk_Negative(n).trimmed() == "Y";
  const int c = std::clamp(std::abs(ph.Nvk(n)), 0, em::Max_Operators);
  const int rows = minus_k ? c / 2 : c;
  // The grid shows 50 vectors: a phase of more is not opened, so that OK
  // cannot drop the others.
  if (rows > Max_Vectors) {
    messages::Show_Error("Phase " + std::to_string(n) + " has " + std::to_string(rows) +
                         " propagation vectors: this dialog shows at most " + std::to_string(Max_Vectors));
    return;
  }
  if (!gk::dialog_load(Vector_Dialog)) return;
  gk::field_set_colours(Vector_Count, -1, Yellow);
  gk::field_set_range(Vector_Count, 0, Max_Vectors);
  gk::dialog_set_title("Propagation vectors: " + Phase_Tag(n));
  if (rows != 0) {
    gk::field_put_int(Vector_Count, rows);
    if (minus_k) gk::field_put_check(Minus_K, true);
    label_vector_rows(rows);
    for (int v = 1; v <= rows; ++v)
      for (int i = 1; i <= 3; ++i)
        Show_Param(Vector_Grid, 2 * i - 1, v, ph.Prop_Vector(v, i, n), ph.Prop_Vector_Code(v, i, n), Vector_Format);
  } else {
    Enable(Vector_Grid, false);
    Enable(Minus_K, false);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Vector_Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Vector_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.value1 == Vector_Grid && m.value2 == Vector_Grid) cc::Update_Grid_Code_Cell(2, Vector_Format);
      if (m.value1 == Vector_Count && m.value2 == Vector_Count) {
        const int r = Spinner_Value(Vector_Count, 0, Max_Vectors);
        Enable(Vector_Grid, r != 0);
        Enable(Minus_K, r != 0);
        // Skipped at 0, so the disabled grid keeps the rows it had.
        if (r != 0) label_vector_rows(r);
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphapropvec.htm");
    } else if (m.value1 == 1342 || m.value1 == 1343) {
      const int r = Spinner_Value(Vector_Count, 0, Max_Vectors);
      for (int v = 1; v <= r; ++v)
        for (int col : {1, 3, 5}) Restyle_Cell(Vector_Grid, col, v, m.value1 == 1342 ? "refin" : "fixed", Vector_Format);
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      const int count = Spinner_Value(Vector_Count, 0, Max_Vectors);
      Cell_Reads rd;
      rd.clear();
      // A readable cell goes straight into the vector's table entry; an unreadable one leaves the
      // entry and sets the flag tested below.
      for (int v = 1; v <= count; ++v)
        for (int i = 1; i <= 3; ++i)
          rd.param(Vector_Grid, 2 * i - 1, v, ph.Prop_Vector(v, i, n), ph.Prop_Vector_Code(v, i, n));
      bool ticked = false;
      gk::field_get_check(Minus_K, ticked);
      gk::clear_error();
      // Flag and number are stored as a pair, since opening halves Nvk when the flag is Y.
      ph.Nvk_Negative(n) = ticked ? "Y" : "N";
      ph.Nvk(n) = ticked ? 2 * count : count;
      cc::Note_Codewords_Changed();
      if (rd.failed) {
        messages::Show_Error("Some fields are undefined");
        continue;
      }
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

// The pattern picks whose values and codewords are edited; a change of the labels or of the count
// holds for the phase in every pattern.
void Edit_Further_Params(int phase, int pattern) {
  if (phase < 1 || phase > em::Max_Phases || pattern < 1 || pattern > em::Max_Patterns) return;
  auto& ph = em::Phase_Tables;
  auto& pp = em::Phase_Pattern_Tables;
  // The grid shows 100 parameters: a phase of more is not opened.
  if (ph.Furth(phase) > Max_Further) {
    messages::Show_Error("Phase " + std::to_string(phase) + " has " + std::to_string(ph.Furth(phase)) +
                         " further parameters: this dialog shows at most " + std::to_string(Max_Further));
    return;
  }
  if (!gk::dialog_load(Further_Dialog)) return;
  gk::field_set_colours(Further_Count, -1, Yellow);
  gk::field_set_range(Further_Count, 0, Max_Further);
  gk::dialog_set_title("Futher Parameters: " + Phase_Tag(phase) + "  " + Pattern_Tag(pattern) + " ");
  const int furth = std::clamp(ph.Furth(phase), 0, Max_Further);
  if (furth != 0) {
    gk::field_put_int(Further_Count, furth);
    label_further_rows(furth);
    for (int i = 1; i <= furth; ++i) {
      gk::grid_put_text(Further_Grid, 1, i, ph.Phase_Param_Label(phase, i).trimmed());
      Show_Param(Further_Grid, 2, i, pp.Phase_Param_Value(phase, Further_Base + i, pattern),
                 pp.Phase_Param_Code(phase, Further_Base + i, pattern), Further_Format);
    }
  } else {
    Enable(Further_Grid, false);
  }
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Further_Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Further_Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // Column 1 holds the label, so the boxes stand in column 3 and not from column 2 on as for
      // the vectors.
      if (m.value1 == Further_Grid && m.value2 == Further_Grid) cc::Update_Grid_Code_Cell(3, Further_Format);
      if (m.value1 == Further_Count && m.value2 == Further_Count) {
        const int r = Spinner_Value(Further_Count, 0, Max_Further);
        Enable(Further_Grid, r != 0);
        if (r != 0) label_further_rows(r);
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphapatfurther.htm");
    } else if (m.value1 == 1342 || m.value1 == 1343) {
      const int r = Spinner_Value(Further_Count, 0, Max_Further);
      for (int i = 1; i <= r; ++i) Restyle_Cell(Further_Grid, 2, i, m.value1 == 1342 ? "refin" : "fixed", Further_Format);
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      const int count = Spinner_Value(Further_Count, 0, Max_Further);
      // Has to come before Furth is overwritten, which supplies the old count, and before the
      // reads below: with 2 parameters raised to 5, reading row 3 first would write over slot 100
      // while it still held a special-reflection value. After a failed read, a second OK with the
      // same count finds old and new equal and moves nothing.
      move_slots_after_further(phase, std::clamp(ph.Furth(phase), 0, Max_Further), count);
      ph.Furth(phase) = count;
      Cell_Reads rd;
      rd.clear();
      for (int i = 1; i <= count; ++i) {
        std::string name;
        gk::grid_get_text(Further_Grid, 1, i, name);
        gk::clear_error();
        // Labels are cut to 14 characters, the length of the default row labels.
        ph.Phase_Param_Label(phase, i) = name.substr(0, 14);
        rd.param(Further_Grid, 2, i, pp.Phase_Param_Value(phase, Further_Base + i, pattern),
                 pp.Phase_Param_Code(phase, Further_Base + i, pattern));
      }
      // Called before the failure test, since codewords may already have changed.
      cc::Note_Codewords_Changed();
      if (rd.failed) {
        messages::Show_Error("Some fields are undefined");
        continue;
      }
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
