// What the tabs of the preferences dialog share: putting and reading list
// codes clamped to their lists, spins, check boxes, texts and swatches of a
// tab page.
// Uses: the kit's dialog controls.
#pragma once
#include <string>
#include <string_view>

namespace qv::plot_preferences_dialog {

// Selects the page's fields (dialog_select), and dialog 115 again.
void select_page(int page);
void select_main();

// A list: entry code, clamped to 1..count of its options.
void put_code(int field, int code);
// The selected entry, or `keep` when none is selected.
int get_code(int field, int keep);
void put_spin(int field, int value);
// The spin's value clamped to its range; `keep` when the text is no number.
int get_spin(int field, int keep);
void put_check(int field, bool on);
bool get_check(int field, bool keep);
void put_text(int field, std::string_view text);
std::string get_text(int field);
void enable(int field, bool on);
// A swatch: the label's background in the colour.
void swatch(int field, int colour);
// The colour chooser on `colour`: true with the chosen one.
bool choose(int& colour);

}  // namespace qv::plot_preferences_dialog
