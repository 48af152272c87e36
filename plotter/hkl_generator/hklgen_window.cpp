/*
 * Runs the modeless window whose sliders stretch or shrink the unit cell while the calculated
 * reflections follow in the plot. The setup functions need the dialog to be loaded and return
 * quietly when it cannot be selected. Start generates a list and freezes the current cell as the
 * base; slider messages then scale that base, store the new cell, regenerate and redraw until Stop
 * or Close. Cell, base and the divisor of each row live in the shared HKLGen_State, so they last
 * from one message to the next.
 */
#include "plotter/hkl_generator/hklgen_window.h"

#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/plot_state/hklgen_tables.h"

namespace qv::hkl_generator {

namespace ps = plot_state;
using guikit::Field_State;

namespace {

void labels(int k, const std::string& range) {
  guikit::field_put_text(HKLGen_Rows[k].left, "-" + range);
  guikit::field_put_text(HKLGen_Rows[k].right, "+" + range);
}

// Field calls act on the selected dialog, so callers select the window first and give up when that
// fails.
bool window_current() { return guikit::dialog_select(Dialog_HKLGen_Window); }

void show_failure(const std::string& message) {
  // A cancelled settings dialog also comes back as an error, but it needs no message box.
  if (message != "Cancelled") messages::Show_Error(message);
}

}  // namespace

void HKLGen_Init_Window() {
  if (!window_current()) return;
  for (int k = 0; k < 6; ++k) {
    labels(k, "50%");
    guikit::field_put_check(HKLGen_Rows[k].fine, false);
    // With 200, slider position 100 means 100 / 200 = 50 %, which agrees with the labels.
    ps::HKLGen_State.hklgen_divisor[static_cast<std::size_t>(k)] = 200.0f;
  }
}

// Apply_System_Rule writes the fixed values into the stored cell, not into the fields, so callers
// follow with HKLGen_Put_Cell. For an unknown system it returns false and the edit fields keep the
// state they had.
void HKLGen_Show_Setup() {
  if (!window_current()) return;
  auto& st = ps::HKLGen_State;
  // The buttons, the space group and the crystal system.
  guikit::field_set_state(Button_Start, Field_State::Enabled);
  guikit::field_set_state(Button_Stop, Field_State::Disabled);
  guikit::field_set_state(Button_Change, Field_State::Enabled);
  guikit::field_put_text(Text_Space_Group, st.hklgen_spg.trimmed());
  guikit::field_put_text(Text_Crystal_System, st.hklgen_system.trimmed());
  // The sliders and the fine boxes wait for Start.
  for (const auto& r : HKLGen_Rows) {
    guikit::field_set_state(r.slider, Field_State::Disabled);
    guikit::field_set_state(r.fine, Field_State::Read_Only);
  }
  // The cell rows that the crystal system leaves free are open to editing.
  if (Apply_System_Rule(st.hklgen_system.view(), st.hklgen_cell.data()))
    for (int k = 0; k < 6; ++k)
      guikit::field_set_state(HKLGen_Rows[k].edit,
                              k == 0 || Row_Is_Free(st.hklgen_system.view(), k) ? Field_State::Enabled : Field_State::Read_Only);
}

void HKLGen_Put_Cell() {
  if (!window_current()) return;
  for (int k = 0; k < 6; ++k)
    guikit::field_put_real(HKLGen_Rows[k].edit, ps::HKLGen_State.hklgen_cell[static_cast<std::size_t>(k)]);
}

void HKLGen_Window_Handler(const guikit::Message& m) {
  auto& st = ps::HKLGen_State;
  const std::string_view system = st.hklgen_system.view();
  bool error = true;
  std::string message;
  if (m.kind == guikit::Message_Kind::Push_Button && m.value1 == Button_Start) {
    HKLGen_Generate(error, message);
    if (error) {
      show_failure(message);
      return;
    }
    // Field_Changed messages are wanted only between Start and Stop, while the sliders are live.
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
    plot_engine::Plot_Redraw();
    if (!window_current()) return;
    // Copied after HKLGen_Generate, which may have adjusted the cell to the system's rule; slider
    // position 0 now stands for exactly this cell.
    st.hklgen_base = st.hklgen_cell;
    for (int k = 0; k < 6; ++k) {
      const auto& r = HKLGen_Rows[k];
      guikit::field_put_int(r.slider, 0);
      const bool free = Row_Is_Free(system, k);
      guikit::field_set_state(r.slider, free ? Field_State::Enabled : Field_State::Read_Only);
      guikit::field_set_state(r.fine, free ? Field_State::Enabled : Field_State::Read_Only);
      guikit::field_set_state(r.edit, Field_State::Read_Only);
    }
    guikit::field_set_state(Button_Start, Field_State::Disabled);
    guikit::field_set_state(Button_Stop, Field_State::Enabled);
    guikit::field_set_state(Button_Change, Field_State::Disabled);
    HKLGen_Put_Cell();
  } else if (m.kind == guikit::Message_Kind::Push_Button && m.value1 == Button_Stop) {
    // The cell keeps the last slider values, so editing resumes from them.
    HKLGen_Show_Setup();
    HKLGen_Put_Cell();
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
    plot_engine::Plot_Redraw();
  } else if (m.kind == guikit::Message_Kind::Push_Button && m.value1 == Button_Change) {
    HKLGen_Change(error, message);
    if (error) {
      show_failure(message);
      return;
    }
    HKLGen_Show_Setup();
    HKLGen_Put_Cell();
  } else if ((m.kind == guikit::Message_Kind::Push_Button && m.value1 == guikit::Button_Cancel) ||
             m.kind == guikit::Message_Kind::Close_Request) {
    if (window_current()) guikit::dialog_unload();
    st.hklgen_active = false;
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
    plot_engine::Set_Mouse_Mode(0);
    plot_engine::Set_Mode_Single();
    plot_engine::Plot_Redraw();
  } else if (m.kind == guikit::Message_Kind::Field_Changed && m.value1 == m.value2) {
    for (int k = 0; k < 6; ++k) {
      const auto& r = HKLGen_Rows[k];
      const auto sk = static_cast<std::size_t>(k);
      if (m.value1 == r.slider) {
        if (!window_current()) return;
        int p = 0;
        guikit::field_get_int(r.slider, p);
        if (Row_Is_Free(system, k)) {
          // Computed from the base and not from the previous cell, so moves do not accumulate:
          // base 4.0, divisor 200 and position 50 give 1.25 * 4.0 = 5.0, and position 0 gives 4.0
          // again.
          st.hklgen_cell[sk] = (static_cast<float>(p) / st.hklgen_divisor[sk] + 1.0f) * st.hklgen_base[sk];
          guikit::field_put_real(r.edit, st.hklgen_cell[sk]);
          if (k == 0) {
            // Systems where b must equal a. The slider of b is read-only there, so it is moved
            // here together with its value.
            const bool tied_b = runtime::Text_Equal(system, "Tetragonal") || runtime::Text_Equal(system, "Trigonal") ||
                                runtime::Text_Equal(system, "Hexagonal") || runtime::Text_Equal(system, "Cubic");
            const bool tied_c = runtime::Text_Equal(system, "Cubic");
            if (tied_b) {
              guikit::field_put_int(HKLGen_Rows[1].slider, p);
              st.hklgen_cell[1] = st.hklgen_cell[0];
              guikit::field_put_real(HKLGen_Rows[1].edit, st.hklgen_cell[1]);
            }
            if (tied_c) {
              guikit::field_put_int(HKLGen_Rows[2].slider, p);
              st.hklgen_cell[2] = st.hklgen_cell[0];
              guikit::field_put_real(HKLGen_Rows[2].edit, st.hklgen_cell[2]);
            }
          }
        }
        // Also reached for a fixed row: its slider leaves the cell alone, yet the list is rebuilt.
        HKLGen_Generate(error, message);  // a refusal is dropped
        plot_engine::Plot_Redraw();
        return;
      }
      if (m.value1 == r.fine) {
        if (!window_current()) return;
        // The present value becomes the base and the slider goes back to 0, so switching the
        // divisor does not make the cell jump.
        st.hklgen_base[sk] = st.hklgen_cell[sk];
        guikit::field_put_int(r.slider, 0);
        bool ticked = false;
        guikit::field_get_check(r.fine, ticked);
        st.hklgen_divisor[sk] = ticked ? r.fine_divisor : 200.0f;
        labels(k, ticked ? r.fine_text : "50%");
        return;
      }
    }
  }
}

}  // namespace qv::hkl_generator
