/*
 * Prints a space group as labelled text lines, then its centring vectors and operators, and in the
 * full form the special positions too. Entries that share a line are first laid out in fixed
 * halves of a 100-character string and written afterwards, trimmed on the right. Output goes
 * through a record writer whose status is what the functions return. The Wyckoff listing can be
 * called alone and makes its own writer, so the full listing calls it only while its own status is
 * still good.
 */
#include "library/spacegroups/spacegroup_listing.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/sorting.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::symmetry {

namespace {

using runtime::Format_Text;
using runtime::Out_Item;

using Listing = runtime::Record_Writer;

// Lines of two 50-character entries side by side, for the centring vectors
// and the short operator list.
constexpr int Half_Width = 50;
// Counts the notice line too, so operators fill at most 191 lines.
constexpr int Max_Work_Lines = 192;

// Overwrites one half of `line`, which must already be 100 characters long. The entry is cut or
// padded to exactly 50, so the other half stays in place. In the short operator list the prefix "
// => SYMM(  1): " takes 15 of them, which leaves 35 for the operator text.
void put_half(std::string& line, bool right, std::string_view entry) {
  std::string half(entry.substr(0, Half_Width));
  half.resize(Half_Width, ' ');
  line.replace(right ? Half_Width : 0, Half_Width, half);
}

// The text of an operator line with `tail` starting at column `column`, or
// one blank after the text when it reaches that column (no character of the
// operator is overwritten).
std::string at_column(std::string head, int column, std::string_view tail) {
  // Columns count from 1: for column 50 a shorter head is padded to 49 characters. A head of 49 or
  // more gets one blank instead, so a blank separates the two parts in either case.
  const std::size_t at = static_cast<std::size_t>(column - 1);
  if (head.size() < at)
    head.resize(at, ' ');
  else
    head += ' ';
  head += tail;
  return head;
}

// Gives the vector in fractions, such as "(1/2,1/2,0)", without the padding of the fixed text.
std::string vector_text(const math3d::Vector3<float>& v) {
  runtime::Fixed_Text<40> t;
  text::Fraction_Vector_Text(v, t);
  return std::string(t.trimmed());
}

}  // namespace

int Print_SpaceGroup_Info(const SpaceGroup_Type& group, int unit, bool full) {
  const SpaceGroup_Type& g = group;
  Listing out{unit};
  auto labelled = [&](std::string_view label, std::string_view value) {
    out.line(std::string(label) + std::string(runtime::Trim_Right(value)));
  };
  // Right-aligns the number in three columns, so the values line up under one another.
  auto count = [&](std::string_view label, int n) { out.formatted("(a,i3)", {label, n}); };

  out.line("");
  out.line("");
  out.line("        Information on Space Group: ");
  out.line("        --------------------------- ");
  out.line("");
  count(" =>   Number of Space group: ", g.Number);
  labelled(" =>  Hermann-Mauguin Symbol: ", g.HM_Symbol.view());
  labelled(" =>             Hall Symbol: ", g.Hall_Symbol.view());
  if (g.Generalized_Hall.trimmed_length() >= 2) labelled(" => Generalized Hall Symbol: ", g.Generalized_Hall.view());
  if (g.Setting_Choice.trimmed_length() >= 2) labelled(" =>    Table Setting Choice: ", g.Setting_Choice.view());
  labelled(" =>            Setting Type: ", g.Setting_Type.view());
  labelled(" =>          Crystal System: ", g.Crystal_System.view());
  labelled(" =>              Laue Class: ", g.Laue_Class.view());
  labelled(" =>             Point Group: ", g.Point_Group.view());
  labelled(" =>         Bravais Lattice: ", g.Bravais_Letter.view());
  labelled(" =>          Lattice Symbol: ", g.Lattice_Symbol.view());
  count(" =>  Reduced Number of S.O.: ", g.Num_Reduced_Ops);
  count(" =>    General multiplicity: ", g.Multiplicity);
  labelled(" =>          Centrosymmetry: ", g.Centre_Text.view());
  count(" =>  Generators (exc. -1&L): ", g.Num_Generators);
  static constexpr std::string_view blanks29 = "                             ";
  static constexpr std::array<std::string_view, 3> asu_labels = {" =>         Asymmetric unit: ", blanks29, blanks29};
  static constexpr std::array<std::string_view, 3> asu_middles = {" <= x <= ", " <= y <= ", " <= z <= "};
  for (std::size_t i = 0; i < 3; ++i)
    out.formatted("(a,f6.3,a,f6.3)", {asu_labels[i], g.Asym_Unit[0][i], asu_middles[i], g.Asym_Unit[1][i]});
  if (g.Centrosymmetry == 0) labelled(" =>               Centre at: ", vector_text(g.Centre_Coord));

  // A Z lattice has its vectors listed even in the short form, since its centring is not a
  // conventional one that the lattice letter would tell.
  const bool z_lattice = g.Bravais_Letter == "Z";
  if (z_lattice || full) {
    const int n = lib::cut_count(g.Num_Lattice_Points, g.Centring_Vectors.size());
    if (z_lattice)
      count(" => Non-conventional Centring vectors:", n);
    else
      count(" => Centring vectors:", n - 1);
    std::vector<std::string> lines(1, std::string(2 * Half_Width, ' '));
    // Starts at 2 because the first vector held is the null vector; the printed number m is one
    // less than the index. Odd m goes left and even m right, so three vectors take two lines, with
    // the third at the left of the second.
    for (int k = 2; k <= n; ++k) {
      const int m = k - 1;
      put_half(lines.back(), m % 2 == 0,
               Format_Text("(a,i2,a,a)", {" => Latt(", m, "): ", vector_text(g.Centring_Vectors[static_cast<std::size_t>(k - 1)])}));
      // A filled line is followed at once by a new blank one, so an even number of entries ends
      // the block with an empty line.
      if (m % 2 == 0) lines.emplace_back(2 * Half_Width, ' ');
    }
    for (const std::string& l : lines) out.line(runtime::Trim_Right(l));
  }

  // The full form reads only the texts, yet the count is held to the shorter of the two arrays,
  // the same limit the binary writer uses.
  const int held = lib::cut_count(g.Multiplicity, std::min(g.Ops.size(), g.Op_Texts.size()));
  if (!full) {
    out.line("");
    out.line(" => List of S.O. without inversion and lattice centring translations");
    const int n = lib::cut_count(g.Num_Reduced_Ops, g.Op_Texts.size());
    std::vector<std::string> lines(1, std::string(2 * Half_Width, ' '));
    for (int i = 1; i <= n; ++i) {
      put_half(lines.back(), i % 2 == 0,
               Format_Text("(a,i3,a,a)", {" => SYMM(", i, "): ", g.Op_Texts[static_cast<std::size_t>(i - 1)].trimmed()}));
      if (i % 2 == 0) {
        lines.emplace_back(2 * Half_Width, ' ');
        // The 192nd line is opened once operator 382 is placed. It takes the notice instead of
        // operators, and the loop ends there.
        if (static_cast<int>(lines.size()) == Max_Work_Lines) {
          lines.back() = std::string(runtime::Trim_Right(lines.back())) + "   <= Maximum number of lines exhausted!";
          break;
        }
      }
    }
    for (const std::string& l : lines) out.line(runtime::Trim_Right(l));
    // The short form ends here, so the special positions appear only in the full listing.
    return out.status;
  }

  out.line("");
  out.line(" => List of all Symmetry Operators and Symmetry Symbols");
  out.line("");
  runtime::Fixed_Text<100> symbol;
  for (int i = 1; i <= held; ++i) {
    const auto& op_text = g.Op_Texts[static_cast<std::size_t>(i - 1)];
    Make_Text_SymOp_Symbol(op_text.view(), symbol);
    const std::string head = Format_Text("(a,i3,a,a)", {" => SYMM(", i, "): ", op_text.trimmed()});
    out.line(at_column(head, 50, "Symbol: " + std::string(symbol.trimmed())));
  }
  // The callee starts with a fresh status, so without this test it would go on writing after a
  // failed line and its result would hide the earlier error.
  if (g.Wyckoff.Num_Orbits != 0 && out.status == runtime::Io_Ok)
    out.status = Print_Wyckoff_Positions(g.Wyckoff, g.HM_Symbol.view(), unit);
  return out.status;
}

// Works through `order`, a list of orbit numbers counted from 1, so the orbits themselves are
// never moved.
int Print_Wyckoff_Positions(const Wyckoff_Info_Type& wyckoff, std::string_view symbol_text, int unit, bool sorted) {
  const int n = std::min(wyckoff.Num_Orbits, Max_Wyckoff_Orbits);
  if (n <= 0) return runtime::Io_Ok;
  std::array<int, Max_Wyckoff_Orbits> keys{}, order{};
  for (int k = 0; k < n; ++k) {
    keys[static_cast<std::size_t>(k)] = wyckoff.Orbits[static_cast<std::size_t>(k)].Num_Positions;
    // The identity order, which stands as it is when no sorting is asked for.
    order[static_cast<std::size_t>(k)] = k + 1;
  }
  if (sorted) math::SORT(lib::Vector_View<const int>(keys.data(), n), n, lib::Vector_View<int>(order.data(), n));

  Listing out{unit};
  out.line("");
  out.line(" => Special Wyckoff Positions for " + std::string(runtime::Trim_Right(symbol_text)));
  out.line(" ");
  out.line("    Multp     Site        Representative Coordinates (centring translations excluded)");
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  static const runtime::Fixed_Text<Position_Text_Length> blank_position;
  // Runs downwards, so three orbits are written as c, b, a. The letter follows the place in
  // `order` and not the orbit's own index, so sorting can give an orbit another letter.
  for (int j = n; j >= 1; --j) {
    const Wyckoff_Orbit_Type& orbit = wyckoff.Orbits[static_cast<std::size_t>(order[static_cast<std::size_t>(j - 1)] - 1)];
    const int p = std::clamp(orbit.Num_Positions, 0, Max_Orbit_Positions);
    std::string mult = Format_Text("(i3)", {orbit.Multiplicity});
    runtime::Fixed_Text<12> site(letters.substr(static_cast<std::size_t>(j - 1), 1));
    for (int first = 0; first < p; first += 3) {
      // Returns a reference, so the filler for places past the last position has to outlive the
      // call; that is why it is a static object and not a temporary.
      auto position = [&](int i) -> const runtime::Fixed_Text<Position_Text_Length>& {
        return i < p ? orbit.Positions[static_cast<std::size_t>(i)] : blank_position;
      };
      out.formatted("(4x,a,t15,a,t30,a,t50,a,t70,a)",
                    {mult, site, position(first), position(first + 1), position(first + 2)});
      // Blanked after the first line, so that multiplicity and letter stand once per orbit: 7
      // positions take three lines, of 3, 3 and 1, and only the first carries them.
      mult = "   ";
      site.blank();
    }
    out.line(" ");
  }
  return out.status;
}

}  // namespace qv::symmetry
