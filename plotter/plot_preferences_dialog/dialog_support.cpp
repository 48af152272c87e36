/*
 * Puts values into the fields of the selected dialog page and reads them back through the kit.
 * Callers select a tab page first and the main dialog again afterwards, since the calls here name
 * a field but no page. The numeric and check box readers return the caller's `keep` when the kit
 * reports failure.
 */
#include "plotter/plot_preferences_dialog/dialog_support.h"

#include <algorithm>

#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"

namespace qv::plot_preferences_dialog {

void select_page(int page) { guikit::dialog_select(page); }
void select_main() { guikit::dialog_select(Dialog_Preferences); }

void put_code(int field, int code) {
  int n = 0;
  guikit::field_option_count(field, n);
  // An empty list has no valid entry, and std::clamp needs its upper bound to be at least 1.
  if (n < 1) return;
  guikit::field_put_option(field, std::clamp(code, 1, n));
}

int get_code(int field, int keep) {
  int k = 0;
  if (!guikit::field_get_option(field, k) || k < 1) return keep;
  return k;
}

void put_spin(int field, int value) { guikit::field_put_int(field, value); }

int get_spin(int field, int keep) {
  int v = keep;
  if (!guikit::field_get_int(field, v)) return keep;
  return v;
}

void put_check(int field, bool on) { guikit::field_put_check(field, on); }

bool get_check(int field, bool keep) {
  bool on = keep;
  if (!guikit::field_get_check(field, on)) return keep;
  return on;
}

void put_text(int field, std::string_view text) { guikit::field_put_text(field, text); }

std::string get_text(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

void enable(int field, bool on) {
  guikit::field_set_state(field, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

void swatch(int field, int colour) { guikit::field_set_colours(field, -1, colour); }

bool choose(int& colour) {
  // The chooser writes to a copy, so `colour` is unchanged when it returns false.
  int c = colour;
  if (!guikit::choose_colour(colour, c)) return false;
  colour = c;
  return true;
}

}  // namespace qv::plot_preferences_dialog
