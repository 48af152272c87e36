/*
 * Builds every listing as one text in Output_Text and puts it into the output field of dialog 102.
 * A titled listing starts with start_listing, which discards the text before it, adds its lines
 * and ends in show. The family and system lists read the loaded database by serial number, while
 * the general information, the operators and the orbit read Current_Group, so those three depend
 * on what the last successful look-up left there. Nothing here writes the output file: the caller
 * appends Output_Text afterwards, so the text must stay whole until then.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "calculators/cell_metrics_listing/output_text.h"
#include "calculators/magnetic_calculator/magnetic_calculator.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/fraction_text.h"
#include "platform/guikit/dialogs.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic_calculator {

namespace {

using cell_metrics_listing::Append_Line;
using runtime::Format_Text;

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// The title of a listing: a line end, the title, a line end, then the rule
// and two line ends after the trimmed text.
void start_listing(std::string_view title, std::string_view rule) {
  Output_Text = "\r\n" + std::string(title) + "\r\n";
  Output_Text = trimmed(Output_Text) + std::string(rule) + "\r\n\r\n";
}

// The field may take only part of a long listing, with Cut_Note to say so; Output_Text itself is
// left whole for the file.
void show() {
  guikit::dialog_select(Main_Dialog);
  cell_metrics_listing::Show_Output(Output_Text, F_Output, Cut_Note);
}

// Both ends are serial numbers of the database and both belong to the system.
struct System_Range {
  const char* name;
  int first;
  int last;
};
// The ranges follow one another without a gap from 1 to 1651, and the place in the table is the
// system number less one. Monoclinic, system 2, is entry 1 and holds 98 - 8 + 1 = 91 groups.
constexpr std::array<System_Range, 7> Systems{{{"Triclinic", 1, 7},
                                               {"Monoclinic", 8, 98},
                                               {"Orthorhombic", 99, 660},
                                               {"Tetragonal", 661, 1230},
                                               {"Trigonal", 1231, 1338},
                                               {"Hexagonal", 1339, 1502},
                                               {"Cubic", 1503, 1651}}};

// Gives exactly n characters, cut or filled with blanks, so that the columns after it line up:
// "Cubic" with n = 12 gets seven blanks.
std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

// The line of group i, the count-th listed, with its transformation line
// for type 4 (`family` chooses the labels and the transformation width).
void group_lines(int count, int i, bool family) {
  const std::string bns = " BNS: " + padded(magnetic::BNS_Number(i).view(), 12) + " " +
                          padded(magnetic::BNS_Symbol(i).view(), 14);
  const std::string og = "  OG: " + padded(magnetic::OG_Number(i).view(), 12) + " " +
                         padded(magnetic::OG_Symbol(i).view(), 14) + (family ? "    Type:" : "  Type:");
  const int type = magnetic::Group_Type(i);
  // The values must keep the order of the format: label and number twice, the two prepared texts,
  // then the type. Four places hold the largest serial number, 1651, and one digit holds the types
  // 1 to 4.
  Append_Line(Output_Text, Format_Text("(2(a,i4),a,a,i1)", {"  #", count,
                                                            family ? " -> Group Number: " : " -> Number: ", i,
                                                            bns, og, type}));
  if (type != 4) return;
  math3d::Matrix3<int> m;
  // The database accessors and the matrix count from 1, the vector below from 0, hence the k + 1
  // in its loop.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m(r, c) = magnetic::BNS_OG_Matrix(r, c, i);
  // The origin is kept as whole numbers over one common denominator: 1 over 2 becomes 0.5. Both
  // are converted to float first, as an integer division would give 0. A zero denominator gives a
  // zero shift.
  const int d = magnetic::BNS_OG_Origin_Denominator(i);
  math3d::Vector3<float> o{};
  for (int k = 0; k < 3; ++k)
    o[k] = d != 0 ? static_cast<float>(magnetic::BNS_OG_Origin(k + 1, i)) / static_cast<float>(d) : 0.0f;
  // The writer fills this string in place through Text_Ref, so its length must be set beforehand
  // and is all the room the text has; the blanks left over are trimmed below.
  std::string t(family ? 30 : 140, ' ');
  symmetry::Write_Transform_Text(m, o, runtime::Text_Ref(t), true);
  Append_Line(Output_Text, "           OG-BNS transformation: " + trimmed(t));
}

}  // namespace

// Walks the symbol once, from behind the lattice letter. "I4_1/acd" loses the I, keeps 4, drops
// "_1", keeps "/" and turns a, c and d into m, which gives "4/mmm".
std::string Magnetic_Point_Group(std::string_view bns_symbol, int group_type) {
  const std::string s = trimmed(runtime::Adjust_Left(bns_symbol));
  if (s.empty()) return {};
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = letter(s[0]) ? 1 : 0;
  // A lattice subscript is an underscore followed by a letter, so "P_a2_1" starts at index 3, the
  // "2". The size test comes first because s[2] is read.
  if (i == 1 && s.size() > 2 && s[1] == '_' && letter(s[2])) i = 3;
  std::string point;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    // Steps over the digit here and over the underscore by the loop's own increment; an underscore
    // without a digit behind it is kept.
    if (c == '_' && i + 1 < s.size() && digit(s[i + 1])) {
      ++i;
    } else if (std::string_view("abcdeng").find(c) != std::string_view::npos) {
      point += 'm';
    } else {
      point += c;
    }
  }
  if (group_type == 4) point += "1'";
  return point;
}

// Fills the single fields first, then starts Output_Text afresh with the setting line and adds the
// vectors. It can be called before any group was found: the counts of an empty record simply give
// no vector lines.
void Show_General_Information() {
  const magnetic::Magnetic_Space_Group_Type& g = Current_Group;
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_int(F_Number, g.Shubnikov_Number);
  guikit::field_put_int(F_Multiplicity, g.Multiplicity);
  guikit::field_put_text(F_BNS_Symbol, g.BNS_Symbol.trimmed());
  guikit::field_put_text(F_OG_Symbol, g.OG_Symbol.trimmed());
  guikit::field_put_text(F_Crystal_System, g.Crystal_System.trimmed());
  guikit::field_put_text(F_Lattice, g.Lattice_Letter.trimmed());
  guikit::field_put_text(F_Centre, g.Centre_Text.trimmed());
  guikit::field_put_text(F_To_Standard, g.Transform_To_Standard.trimmed());
  guikit::field_put_text(F_Point_Group, Magnetic_Point_Group(g.BNS_Symbol.view(), g.Group_Type));
  Output_Text = "\r\nSetting: " + trimmed(g.Transform_From_Standard.view()) + "\r\n\r\n";
  auto vector_line = [](std::string_view label, int place, const math3d::Vector3<float>& v) {
    std::string f(90, ' ');
    text::Compact_Fraction_Vector_Text(v, runtime::Text_Ref(f));
    Append_Line(Output_Text, Format_Text("(a,i3,a)", {label, place, "   " + trimmed(f)}));
  };
  // The count is held to the size of the array, so a larger count cannot index past its end. The
  // first centring vector is not listed and the others are renumbered: with a count of 4, entries
  // 2 to 4 appear as 1 to 3. The anti-centring vectors below are listed from their first.
  const int nc = std::min<int>(g.Centring_Count, static_cast<int>(g.Centring_Vectors.size()));
  for (int i = 2; i <= nc; ++i)
    vector_line("   Lattice centring vector # ", i - 1, g.Centring_Vectors[static_cast<std::size_t>(i - 1)]);
  const int na = std::min<int>(g.Anticentring_Count, static_cast<int>(g.Anticentring_Vectors.size()));
  for (int i = 1; i <= na; ++i)
    vector_line("   Anti-centring vector # ", i, g.Anticentring_Vectors[static_cast<std::size_t>(i - 1)]);
  show();
}

void List_Magnetic_Family(std::string_view symbol, bool og) {
  const std::string name = trimmed(runtime::Adjust_Left(symbol));
  start_listing(std::string(og ? " List of the OG Family of Magnetic Space Group: "
                               : " List of the BNS Family of Magnetic Space Group: ") +
                    name,
                " " + std::string(56, '='));
  int family = 0;
  // The name is tried as a number first and compared with the symbols only when that read fails.
  // The first group with exactly this symbol decides, and the first part of its number is the
  // family.
  if (runtime::List_Read_Text(name, {family}) != runtime::Io_Ok) {
    family = 0;
    for (int i = 1; i <= magnetic::Magnetic_Groups_Count; ++i) {
      const auto& s = og ? magnetic::OG_Symbol(i) : magnetic::BNS_Symbol(i);
      if (s.trimmed() == name) {
        family = og ? magnetic::OG_Number_Parts(1, i) : magnetic::BNS_Number_Parts(1, i);
        break;
      }
    }
  }
  // Counts the listed groups only, so the numbers in front run without gaps while i is the serial
  // number. Family 0 means that nothing was found, and then the title stands alone.
  int count = 0;
  if (family != 0)
    for (int i = 1; i <= magnetic::Magnetic_Groups_Count; ++i) {
      const int part = og ? magnetic::OG_Number_Parts(1, i) : magnetic::BNS_Number_Parts(1, i);
      if (part == family) group_lines(++count, i, true);
    }
  show();
}

void List_Magnetic_Groups_By_Type(int system, int type) {
  // Clamping keeps the table index valid for any argument. The type place is shifted by one: place
  // 1 becomes 0 for all types, place 5 becomes type 4. System 3 with place 5 thus walks 99 to 660
  // and keeps the groups of type 4.
  system = std::clamp(system, 1, 7);
  const int selected = std::clamp(type, 1, 5) - 1;
  const System_Range& s = Systems[static_cast<std::size_t>(system - 1)];
  const std::string name = padded(s.name, 12);
  if (selected == 0)
    start_listing(" List of Magnetic Space Group of all types for Crystal System: " + name, " " + std::string(71, '='));
  else
    start_listing(" List of Magnetic Space Group of type: " + std::to_string(selected) + " for Crystal System: " + name,
                  " " + std::string(71, '='));
  int count = 0;
  for (int i = s.first; i <= s.last; ++i)
    if (selected == 0 || magnetic::Group_Type(i) == selected) group_lines(++count, i, false);
  show();
}

void List_Symmetry_Operators() {
  const magnetic::Magnetic_Space_Group_Type& g = Current_Group;
  start_listing(" Full List of Symmetry Operators and Symbols of Group: " + trimmed(g.BNS_Symbol.view()),
                " " + std::string(66, '='));
  // Bounded by both arrays as well as by the multiplicity, since the loop reads the operator text
  // and the phase at the same index.
  const int n = std::min({g.Multiplicity, static_cast<int>(g.Operator_Text.size()),
                          static_cast<int>(g.Magnetic_Operators.size())});
  for (int i = 1; i <= n; ++i) {
    const std::string_view t = g.Operator_Text[static_cast<std::size_t>(i - 1)].view();
    runtime::Fixed_Text<80> symbol;
    bool ok = false;
    // The symbol is made only from a text that passes this check; otherwise the line shows
    // whatever the check left in symbol.
    symmetry::Validate_Generator_Text(t, ok, symbol);
    if (ok) symmetry::Make_Text_SymOp_Symbol(t, symbol);
    const float phase = g.Magnetic_Operators[static_cast<std::size_t>(i - 1)].Phase;
    std::string sym = symbol.str();
    // A negative phase marks time inversion. The prime goes behind the first word of the symbol,
    // before its first blank, so "2 0,0,z" becomes "2' 0,0,z"; a symbol without a blank gets it at
    // the end.
    if (phase < 0.0f) {
      const std::size_t b = sym.find(' ');
      sym.insert(b == std::string::npos ? sym.size() : b, "'");
      sym.resize(80, ' ');
    }
    // The phase is rounded to a whole number in two places behind the operator: "x,y,z" with phase
    // 1 gives "x,y,z, 1".
    const std::string op = Format_Text("(a,i2)", {trimmed(t) + ",", static_cast<int>(std::lround(phase))});
    const std::string line = Format_Text("(a,i4,a,T14,a,T45,a)", {"SymmOp", i, ":", trimmed(op),
                                                                  "Symbol: " + trimmed(sym)});
    // The line end goes in front of each new line, so the last line of the listing has none.
    if (!trimmed(Output_Text).empty()) Output_Text = trimmed(Output_Text) + "\r\n";
    Output_Text += trimmed(line);
  }
  show();
}

void Show_Full_Information(int number, int unit) {
  start_listing(" Full information on Magnetic Space Group: " + padded(magnetic::BNS_Number(number).view(), 12),
                " " + std::string(49, '='));
  // The caller has just written this unit, so it must be set back to its start before reading. The
  // caller also opened it and closes it.
  runtime::Rewind_Unit(unit);
  std::string line;
  // Any status other than Io_Ok, the end of the file included, ends the listing with the lines
  // read so far.
  while (runtime::Read_Record(unit, line) == runtime::Io_Ok) {
    if (line.size() > 180) line.resize(180);
    Append_Line(Output_Text, line);
  }
  show();
}

bool List_Atom_Orbit() {
  guikit::dialog_select(Main_Dialog);
  std::string field;
  guikit::field_get_text(F_Atom, field);
  field.resize(90, ' ');
  float v[6] = {};
  if (!Read_Six_Reals(field, v)) {
    messages::Show_Error("The coordinates in (x,y,z)-field are not correct!");
    return false;
  }
  const magnetic::Magnetic_Space_Group_Type& g = Current_Group;
  const math3d::Vector3<float> x{v[0], v[1], v[2]};
  // Not const, unlike the position: it passes through the moment constraints before the orbit is
  // built from it.
  math3d::Vector3<float> moment{v[3], v[4], v[5]};
  // The orbit starts as the atom itself with its moment, which is what gets listed when the block
  // below is passed over.
  int count = 1;
  std::vector<math3d::Vector3<float>> positions{x};
  std::vector<math3d::Vector3<float>> moments{moment};
  // A group without operators (before any Go!) leaves the atom alone.
  if (g.Multiplicity > 0 && static_cast<int>(g.Operators.size()) >= g.Multiplicity &&
      static_cast<int>(g.Magnetic_Operators.size()) >= g.Multiplicity) {
    int counter = 1;
    math3d::Vector3<float> codes{1.0f, 2.0f, 3.0f};
    magnetic::Get_Moment_Constraints(x, moment, g, counter, codes);
    magnetic::Calc_Magnetic_Orbit(x, moment, g, count, positions, moments);
  }
  // Keeps the index inside both vectors and lists at most 800 positions.
  count = std::min({count, 800, static_cast<int>(positions.size()), static_cast<int>(moments.size())});
  start_listing("  Equivalent positions and moments of the atom provided in Orbit of an Atom",
                "  " + std::string(73, '='));
  for (int i = 1; i <= count; ++i) {
    const auto& p = positions[static_cast<std::size_t>(i - 1)];
    const auto& m = moments[static_cast<std::size_t>(i - 1)];
    Append_Line(Output_Text,
                Format_Text("(i3,2(a,3f10.6))", {i, ": ", p[0], p[1], p[2], "  M= ", m[0], m[1], m[2]}));
  }
  show();
  return true;
}

}  // namespace qv::magnetic_calculator
