/*
 * Builds the listings of the dialog: operator symbols, Wyckoff positions, reflection conditions
 * and an orbit from Shown_Group, and cell metrics from two cell fields. The group listings only
 * read Shown_Group, so they describe whatever the set-up functions last left there, any adopted
 * setting included. They build Info_Text anew and pass it to show(), replacing the listing before.
 * The metrics take their own path: the cell is read into Metrics_Cell, Apply_Cell_Setting may
 * replace it, and the result is then written out.
 */
#include <algorithm>
#include <cmath>

#include "calculators/cell_metrics_listing/cell_fields.h"
#include "calculators/cell_metrics_listing/cell_metrics_listing.h"
#include "calculators/symmetry_calculator/symmetry_calculator.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/orbits.h"
#include "library/structure/cell_settings.h"
#include "library/structure/reflection_conditions.h"
#include "library/text/text_basics.h"
#include "platform/guikit/dialogs.h"
#include "platform/runtime/edit_format.h"

namespace qv::symmetry_calculator {

namespace {

using cell_metrics_listing::Append_Line;

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Selects the dialog itself, so callers need no selection of their own. The result has exactly
// `length` characters: longer input is cut, shorter input is padded with blanks.
std::string field_text(int field, std::size_t length) {
  std::string t;
  guikit::dialog_select(Main_Dialog);
  guikit::field_get_text(field, t);
  t.resize(length, ' ');
  return t;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void show() { cell_metrics_listing::Show_Output(Info_Text); }

constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";

}  // namespace

void List_Operator_Symbols() {
  const symmetry::SpaceGroup_Type& g = Shown_Group;
  // The count comes from the radio group and the group's own numbers, so it is clamped to the
  // table before it is used as an index.
  const int n = std::clamp(Selected_Operator_Count(g), 0, static_cast<int>(g.Op_Texts.size()));
  Info_Text.clear();
  for (int i = 1; i <= n; ++i) {
    const std::string_view t = g.Op_Texts[static_cast<std::size_t>(i - 1)].view();
    runtime::Fixed_Text<80> symbol;
    bool ok = false;
    symmetry::Validate_Generator_Text(t, ok, symbol);
    // Only a text that passes validation is turned into a symbol. Both calls share the variable,
    // so for a rejected text the line shows what the validator left in it.
    if (ok) symmetry::Make_Text_SymOp_Symbol(t, symbol);
    // The label takes 6 + 4 + 1 = 11 columns; the operator starts at column 14 and has 31 columns
    // before the symbol at column 45.
    const std::string line = runtime::Format_Text(
        "(A,I4,A,T14,A,T45,A)", {"SymmOp", i, ":", t, "Symbol: " + trimmed(symbol.view())});
    if (!Info_Text.empty()) Info_Text = trimmed(Info_Text) + "\r\n";
    Info_Text += trimmed(line);
  }
  show();
}

void List_Wyckoff_Positions() {
  const symmetry::SpaceGroup_Type& g = Shown_Group;
  Info_Text.clear();
  // Orbits that could not be transformed still need their lines, so the listing is empty only when
  // both sources are.
  if (g.Wyckoff.Num_Orbits <= 0 && Untransformed_Orbits.empty()) {
    show();
    return;
  }
  Info_Text = "Special Wyckoff Positions for " + trimmed(g.HM_Symbol.view()) + "\r\n";
  Append_Line(Info_Text, "    Multp    Site           Representative Coordinates (centring translations excluded)");
  // Declared outside the loop because the views in pos point into it until the line is formatted.
  const runtime::Fixed_Text<40> none;
  // Runs from the last orbit to the first; the letter follows the index, so k = 3 gives "c".
  for (int k = g.Wyckoff.Num_Orbits; k >= 1; --k) {
    const symmetry::Wyckoff_Orbit_Type& o = g.Wyckoff.Orbits[static_cast<std::size_t>(k - 1)];
    std::string mult = runtime::Format_Text("(i3)", {o.Multiplicity});
    std::string letter = std::string(1, Letters[static_cast<std::size_t>(k - 1)]) + std::string(11, ' ');
    const int count = std::clamp(o.Num_Positions, 0, symmetry::Max_Orbit_Positions);
    // Three positions go on a row, rounded up: 4 positions give (4 + 2) / 3 = 2 rows, the second
    // with two blank entries.
    for (int row = 0; row < (count + 2) / 3; ++row) {
      std::string_view pos[3];
      for (int c = 0; c < 3; ++c) {
        const int i = 3 * row + c;
        // The unused entries of the table are blank (or NUL) texts.
        pos[c] = i < count ? o.Positions[static_cast<std::size_t>(i)].view() : none.view();
      }
      const std::string line =
          runtime::Format_Text("(A,A,T15,A,T30,A,T50,A,T70,A)", {"    ", mult, letter, pos[0], pos[1], pos[2]});
      std::string clean = line;
      std::replace(clean.begin(), clean.end(), '\0', ' ');
      Append_Line(Info_Text, clean);
      // Continuation rows keep the columns but do not repeat the multiplicity and letter.
      mult = "   ";
      letter = std::string(12, ' ');
    }
  }
  for (const std::string& p : Untransformed_Orbits)
    Append_Line(Info_Text, "    The special orbit of " + p + " could not be transformed into this setting");
  show();
}

void List_Extinction_Conditions() {
  int n = 0;
  std::vector<std::string> lines;
  reflections::Find_Reflection_Conditions(Shown_Group, n, lines);
  Info_Text.clear();
  for (int i = 0; i < n && i < static_cast<int>(lines.size()); ++i) Append_Line(Info_Text, lines[static_cast<std::size_t>(i)]);
  show();
}

void List_Position_Orbit() {
  const std::string text = field_text(F_Coordinates, 90);
  float x[3] = {};
  // On a reading error the function leaves before Info_Text is touched, so the previous listing
  // stays.
  if (!cell_metrics_listing::Read_Three_Reals(text, x)) {
    messages::Show_Error("The coordinates in (x,y,z)-field are not correct!");
    return;
  }
  int m = 0;
  std::vector<symmetry::Point> orbit;
  symmetry::Build_Orbit(symmetry::Point{x[0], x[1], x[2]}, Shown_Group, m, orbit);
  // Bounds the loop by the reported count, by 192 and by the points really present.
  m = std::min({m, 192, static_cast<int>(orbit.size())});
  Info_Text = "  Equivalent positions of the atom provided in Orbit of an Atom\r\n"
              "  " + std::string(61, '=') + "\r\n\r\n";
  for (int i = 1; i <= m; ++i) {
    const auto& p = orbit[static_cast<std::size_t>(i - 1)];
    Append_Line(Info_Text, runtime::Format_Text("(I3,A,3F10.6)", {i, ": ", p[0], p[1], p[2]}));
  }
  show();
}

void Apply_Cell_Setting() {
  const std::string text = Setting_Field_Text();
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  if (!Read_Setting_Text(text, m, o)) {
    messages::Show_Error(text::Text_Error_State.message.trimmed());
    return;
  }
  // The origin plays no part for the cell: the matrix alone decides.
  bool identity = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(m(i, j) - (i == j ? 1.0f : 0.0f)) > 1.0e-5f) identity = false;
  if (identity) return;
  // The result goes to Setting_Cell first, so a failed change leaves Metrics_Cell as it was read
  // and Metrics_Data goes on with that cell.
  cell::Change_Cell_Setting(Metrics_Cell, m, Setting_Cell);
  if (cell::Cell_Error_State.flag) {
    messages::Show_Error(cell::Cell_Error_State.message.trimmed());
    return;
  }
  Metrics_Cell = Setting_Cell;
}

void Metrics_Data() {
  const std::string axes = field_text(F_Axes, 40);
  if (blank(axes)) return;
  const std::string angles = field_text(F_Angles, 40);
  cell::Cell_Type c;
  // Reading into a local cell keeps the previous Metrics_Cell when the fields cannot be read.
  if (!cell_metrics_listing::Read_Cell_Fields(axes, angles, c)) return;
  Metrics_Cell = c;
  Apply_Cell_Setting();
  guikit::dialog_select(Main_Dialog);
  cell_metrics_listing::Write_Cell_Metrics(Metrics_Cell, Info_Text);
}

}  // namespace qv::symmetry_calculator
