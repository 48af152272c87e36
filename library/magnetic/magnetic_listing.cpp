/*
 * Prints a magnetic group as a block of fixed-column text on one output unit. The entry function
 * first cuts the record's counts to what its arrays hold, then writes the header fields, the
 * centring and anti-centring vectors, and one line per operator with its geometric symbol. Every
 * line goes through the same record writer, whose status becomes the return value. The inversion
 * centre is taken from the record when the Shubnikov number is positive; otherwise a helper works
 * it out from the operators.
 */
#include "library/magnetic/magnetic_listing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/magnetic_op_text.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

using runtime::Format_Text;
using runtime::Out_Item;
using V3 = math3d::Vector3<float>;

using Listing = runtime::Record_Writer;

constexpr int Half_Width = 50;
// Counted from 1, so the text before the symbol is padded to 59 characters.
constexpr int Symbol_Column = 60;
constexpr float Origin_Tolerance = 0.0006f;  // lattice-vector comparisons

std::string vector_text(const V3& v) {
  runtime::Fixed_Text<40> t;
  text::Fraction_Vector_Text(v, t);
  return std::string(t.trimmed());
}

// Entries two per 100-character line, odd ones in columns 1-50, even ones in
// 51-100, each line written in full; an even count ends with a blank line.
void write_vectors(Listing& out, std::string_view label, const std::vector<V3>& vectors, int first, int count) {
  std::string line(2 * Half_Width, ' ');
  for (int j = 1; j <= count; ++j) {
    // The printed number j starts at 1 whatever `first` is: with first = 1, entry 1 shows
    // vectors[1]. The caller must keep first + count within the vector, as no bound is tested
    // here.
    std::string entry = Format_Text("(a,i2,a,a)", {label, j, "): ", vector_text(vectors[static_cast<std::size_t>(first + j - 1)])});
    // Cuts as well as pads: an entry over 50 characters loses its end, so the replacement below
    // cannot push the line past 100 columns.
    entry.resize(Half_Width, ' ');
    line.replace(j % 2 == 1 ? 0 : Half_Width, Half_Width, entry);
    if (j % 2 == 0) {
      out.line(line);
      line.assign(2 * Half_Width, ' ');
    }
  }
  // Writes the entry still waiting after an odd count: three vectors give one full line and one
  // half-filled line.
  out.line(line);
}

bool near_integer(float x) { return std::fabs(x - std::round(x)) <= Origin_Tolerance; }

// The inversion centre off the origin that the operators show, if any: an
// inversion with Phase +1, none of them x -> -x + c for a centring c.
std::optional<V3> centre_off_origin(const Magnetic_Space_Group_Type& g, int n_ops, int n_centrings) {
  math3d::Matrix3<int> minus_one;
  for (int i = 1; i <= 3; ++i) minus_one(i, i) = -1;
  std::optional<V3> first;
  for (int i = 0; i < n_ops; ++i) {
    const auto& op = g.Operators[static_cast<std::size_t>(i)];
    if (!(op.Rotation == minus_one) || !(g.Magnetic_Operators[static_cast<std::size_t>(i)].Phase > 0.0f)) continue;
    // The lower bound of 1 makes the test against the null vector run even when the record holds
    // no centrings.
    for (int c = 0; c < std::max(n_centrings, 1); ++c) {
      const V3 lat = c < n_centrings ? g.Centring_Vectors[static_cast<std::size_t>(c)] : V3{0, 0, 0};
      bool at_origin = true;
      for (int k = 0; k < 3; ++k) at_origin = at_origin && near_integer(op.Translation[k] - lat[k]);
      // One inversion at the origin settles the matter, even if an earlier operator has already
      // put a candidate in `first`.
      if (at_origin) return std::nullopt;
    }
    if (!first) {
      V3 centre;
      for (int k = 0; k < 3; ++k) {
        // The operator -x + t leaves x = t/2 in place, so t = (1/2,0,0) puts the centre at
        // (1/4,0,0). The floor then brings negative values into the cell: t = -1/2 gives -1/4,
        // stored as 3/4.
        const float x = 0.5f * op.Translation[k];
        centre[k] = x - std::floor(x);
        // Rounding can leave a coordinate just under 1, such as 0.9997; it is the same point as 0
        // and is stored as 0.
        if (centre[k] >= 1.0f - Origin_Tolerance) centre[k] = 0.0f;
      }
      first = centre;
    }
  }
  return first;
}

}  // namespace

int Print_Magnetic_SpaceGroup_Info(const Magnetic_Space_Group_Type& group, int unit, bool full) {
  const Magnetic_Space_Group_Type& g = group;
  Listing out{unit};
  auto labelled = [&](std::string_view label, std::string_view value) { out.line(std::string(label) + std::string(value)); };
  auto trimmed = [&](std::string_view label, std::string_view value) { labelled(label, runtime::Trim_Right(value)); };
  auto count = [&](std::string_view label, int n) { out.formatted("(a,i3)", {label, n}); };

  // The operator loop reads these three arrays at the same index, so the shortest of them sets the
  // limit.
  const int n_held = static_cast<int>(std::min({g.Operator_Text.size(), g.Operators.size(), g.Magnetic_Operators.size()}));
  const int n_ops = lib::cut_count(g.Multiplicity, static_cast<std::size_t>(n_held));
  const int n_centrings = lib::cut_count(g.Centring_Count, g.Centring_Vectors.size());
  const int n_anti = lib::cut_count(g.Anticentring_Count, g.Anticentring_Vectors.size());

  out.line("");
  out.line("");
  out.line("        Information on Magnetic Space Group: ");
  out.line("        ------------------------------------ ");
  out.line("");
  out.formatted("(a,i4)", {" =>              Shubnikov Number: ", g.Shubnikov_Number});
  trimmed(" =>                    BNS Number: ", g.BNS_Number.view());
  trimmed(" =>                     OG Number: ", g.OG_Number.view());
  trimmed(" =>                    BNS Symbol: ", g.BNS_Symbol.view());
  trimmed(" =>                     OG Symbol: ", g.OG_Symbol.view());
  count(" =>        Type of Magnetic group: ", g.Group_Type);
  count(" =>           Parent group number: ", g.Parent_Number);
  trimmed(" =>           Parent group Symbol: ", g.Parent_Symbol.view());
  trimmed(" =>   Magnetic point group Symbol: ", g.Point_Group.view());
  trimmed(" =>    Transformation from parent: ", g.Transform_From_Parent.view());
  trimmed(" =>    Transformation to standard: ", g.Transform_To_Standard.view());
  trimmed(" =>  Transformation from standard: ", g.Transform_From_Standard.view());
  // These three values are written without the trim used above, so any trailing blanks in the
  // fields stay in the line.
  labelled(" =>                Crystal system: ", g.Crystal_System.view());
  labelled(" =>                  Lattice type: ", g.Lattice_Letter.view());
  labelled(" =>           Lattice type Symbol: ", g.Lattice_Symbol.view());
  // The first centring vector is left out of this number and of the list below; the lower bound
  // keeps a record with Centring_Count 0 from showing -1.
  count(" =>    Number of centring vectors: ", std::max(g.Centring_Count - 1, 0));
  // This and the counts after it are printed as the record states them; the cut values steer the
  // loops and not these lines.
  count(" =>   Number of anti-translations: ", g.Anticentring_Count);
  count(" => Number of reduced set of S.O.: ", g.Reduced_Count);
  count(" =>         General Multiplicitiy: ", g.Multiplicity);
  count(" =>                       Centred: ", g.Centre_Code);
  std::optional<V3> centre;
  if (g.Shubnikov_Number >= 1) {
    if (g.Centre_Code == 1) centre = g.Centre_Point;
  } else {
    centre = centre_off_origin(g, n_ops, n_centrings);
  }
  if (centre) trimmed(" =>                     Centre at: ", vector_text(*centre));
  labelled(" =>                Centrosymmetry: ", g.Centre_Text.view());
  count(" =>        Generators (exc. -1&L): ", 0);

  if (n_centrings >= 2) {
    count(" => Centring vectors:", n_centrings - 1);
    write_vectors(out, " => Latt(", g.Centring_Vectors, 1, n_centrings - 1);
  }
  // Unlike the centring vectors, this list is printed from index 0, as no entry is set aside.
  if (n_anti >= 1) {
    out.line("");
    count(" => Anti-Centring vectors:", n_anti);
    write_vectors(out, " => aLatt(", g.Anticentring_Vectors, 0, n_anti);
  }

  // Without `full` the reduced count applies, but never beyond n_ops, so a Reduced_Count larger
  // than Multiplicity adds no lines.
  const int k = full ? n_ops : std::min(lib::cut_count(g.Reduced_Count, static_cast<std::size_t>(n_held)), n_ops);
  out.line("");
  // The heading follows the number listed and not the `full` flag: a group with Reduced_Count and
  // Multiplicity both 4 gets the first heading in either case.
  out.line(k == g.Multiplicity ? " => List of all Symmetry Operators and Symmetry Symbols"
                               : " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols");
  out.line("");
  runtime::Fixed_Text<100> symbol;
  runtime::Fixed_Text<200> op_line;
  for (int i = 1; i <= k; ++i) {
    const std::size_t e = static_cast<std::size_t>(i - 1);
    const auto& op = g.Operators[e];
    const auto& mop = g.Magnetic_Operators[e];
    symmetry::Make_Text_SymOp_Symbol(g.Operator_Text[e].view(), symbol);
    std::string sym = runtime::Adjust_Left(symbol.view());
    // The prime goes before the first blank, turning "2 (0,0,1/2) 1/4,0,z" into "2' (0,0,1/2)
    // 1/4,0,z", or at the end if there is no blank. The symbol has to be left-adjusted first, or a
    // leading blank would take the prime.
    if (mop.Phase < 0.0f) sym.insert(sym.find(' ') == std::string::npos ? sym.size() : sym.find(' '), "'");
    symmetry::Write_Magnetic_SymOp_Text(op.Rotation, mop.Rotation, op.Translation, op_line, true);
    std::string head = Format_Text("(a,i3,a,a)", {" => SYMM(", i, "): ", op_line.trimmed()});
    // A head of 59 characters or more is not cut; it gets one blank and its symbol starts further
    // right.
    const std::size_t at = Symbol_Column - 1;
    if (head.size() < at)
      head.resize(at, ' ');
    else
      head += ' ';
    out.line(head + "Symbol: " + std::string(runtime::Trim_Right(sym)));
  }
  return out.status;
}

}  // namespace qv::magnetic
