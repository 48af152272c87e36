// The magnetic space-group listing: golden listings of four groups of
// spglib's database, and over a selection of about 150 groups (every type,
// every crystal family, the three kinds of centre) the operator lines, the
// primes and signs, the operator header and the centre line, with the
// record's centre code filled as each builder fills it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_listing.h"
#include "library/magnetic/tests/magnetic_fixtures.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using magnetic::Magnetic_Space_Group_Type;

namespace {

constexpr int Unit = 79;

struct Listed_Group {
  mag_fixtures::Fixture_Group fixture;
  std::string og, centre;           // centre: none, origin or off
  int parent = 0;
  math3d::Vector3<float> centre_point{};  // the first candidate centre, for "off"
};

const std::vector<Listed_Group>& groups() {
  static const std::vector<Listed_Group> all = [] {
    std::vector<Listed_Group> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/listing_groups.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("group ", 0) != 0) continue;
      std::vector<std::string> extra;
      Listed_Group g;
      g.fixture = mag_fixtures::read_group_block(in, line, &extra);
      const auto& f = g.fixture.fields;
      g.og = f.at(4);
      g.parent = std::stoi(f.at(5));
      g.centre = f.at(6);
      if (g.centre == "off") {
        EXPECT_EQ(extra.size(), 1u) << g.fixture.bns;
        std::istringstream s(extra.at(0).substr(8));  // after "centres "
        for (float& x : g.centre_point) {
          int n = 0;
          s >> n;
          x = static_cast<float>(n) / 48.0f;
        }
      }
      v.push_back(std::move(g));
    }
    return v;
  }();
  return all;
}

const Listed_Group& group(std::string_view bns) {
  for (const auto& g : groups())
    if (g.fixture.bns == bns) return g;
  ADD_FAILURE() << "no group " << bns;
  return groups().front();
}

enum class Builder { Control_File, Magnetic_Cif, Database };

// The record as a builder leaves it: numbers, operator texts, and the
// centre code and text of that builder's own assignment.
Magnetic_Space_Group_Type record(const Listed_Group& lg, Builder b) {
  Magnetic_Space_Group_Type g = lg.fixture.group;
  g.BNS_Number = lg.fixture.bns;
  g.OG_Number = lg.og;
  g.Parent_Number = lg.parent;
  for (const auto& op : g.Operators) {
    runtime::Fixed_Text<40> t;
    symmetry::Write_SymOp_Triplet(op.Rotation, op.Translation, t);
    g.Operator_Text.push_back(t);
  }
  const int kind = lg.centre == "none" ? 0 : lg.centre == "off" ? 1 : 2;
  switch (b) {
    case Builder::Control_File:  // tells only "at the origin" from the rest
      g.Centre_Code = kind == 2 ? 2 : 1;
      break;
    case Builder::Magnetic_Cif: {
      static const char* texts[] = {"Acentric", "Centric (-1 not at origin)", "Centric (-1 at origin)"};
      g.Centre_Code = kind == 0 ? 1 : kind == 1 ? 0 : 2;
      g.Centre_Text = texts[kind];
      break;
    }
    case Builder::Database: {
      static const char* texts[] = {"Non-Centrosymmetric", "Centrosymmetric, -1 not @the origin ",
                                    "Centrosymmetric, -1@the origin "};
      g.Shubnikov_Number = lg.fixture.uni;
      g.Centre_Code = kind;
      g.Centre_Text = texts[kind];
      g.Centre_Point = lg.centre_point;
      break;
    }
  }
  return g;
}

std::string listing(const Magnetic_Space_Group_Type& g, bool full) {
  return runtime_test::Unit_Output(
      Unit, [&] { EXPECT_EQ(magnetic::Print_Magnetic_SpaceGroup_Info(g, Unit, full), runtime::Io_Ok); });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// "1/4" or "0.1234" or "-1" as a number.
double number(const std::string& s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

bool integral(double x) { return std::fabs(x - std::round(x)) < 1e-3; }

}  // namespace

// Golden listings in tests/data/mag_listing_<BNS>_{full,reduced}.txt,
// checked by hand against the layout: labels (the "Multiplicitiy" of the
// original kept), I3/I4 fields, texts in full where the layout says so,
// vector blocks of 100-character lines, the header rule, and operators
// with primes, signs and the symbol from column 60. The records are as the
// database route fills them (its centre code 2 for a centre at the origin).
TEST(MagneticListing, GoldenListings) {
  struct Names {
    const char *bns, *symbol, *og_symbol, *parent, *system, *letter;
  };
  const Names names[] = {
      {"62.441", "Pnma", "Pnma", "Pnma", "Orthorhombic", "P"},
      {"14.77", "P2_1'/c", "P2_1'/c", "P2_1/c", "Monoclinic", "P"},
      {"14.80", "P_a2_1/c", "", "P2_1/c", "Monoclinic", "P_a"},
      {"194.266", "P6_3'/mm'c", "P6_3'/mm'c", "P6_3/mmc", "Hexagonal", "P"},
  };
  for (const Names& n : names) {
    Magnetic_Space_Group_Type g = record(group(n.bns), Builder::Database);
    g.BNS_Symbol = n.symbol;
    g.OG_Symbol = n.og_symbol;
    g.Parent_Symbol = n.parent;
    g.Crystal_System = n.system;
    g.Lattice_Letter = n.letter;
    g.Lattice_Symbol = "P";
    g.Transform_From_Parent = g.Transform_To_Standard = g.Transform_From_Standard = "a,b,c;0,0,0";
    for (bool full : {true, false}) {
      const std::string name = std::string("mag_listing_") + n.bns + (full ? "_full" : "_reduced");
      std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name + ".txt");
      std::stringstream want;
      want << in.rdbuf();
      const std::string got = listing(g, full);
      if (got != want.str()) {
        ADD_FAILURE() << name << " differs from its golden listing";
        std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/" + name + ".actual") << got;
      }
    }
  }
}

TEST(MagneticListing, SelectionOfGroupsByEveryBuilder) {
  ASSERT_GE(groups().size(), 120u);
  std::map<std::string, int> kinds;
  int faults = 0;
  auto fault = [&](const std::string& what) {
    if (++faults <= 20) ADD_FAILURE() << what;
  };
  for (const auto& lg : groups()) {
    ++kinds[lg.centre];
    for (Builder b : {Builder::Control_File, Builder::Magnetic_Cif, Builder::Database})
      for (bool full : {false, true}) {
        const Magnetic_Space_Group_Type g = record(lg, b);
        const std::string where = lg.fixture.bns + " builder " + std::to_string(static_cast<int>(b)) +
                                  (full ? " full" : " reduced");
        const int want_count = full ? g.Multiplicity : g.Reduced_Count;
        int count = 0;
        bool all_header = false, reduced_header = false, centre_line = false;
        for (const std::string& l : lines_of(listing(g, full))) {
          all_header = all_header || l == " => List of all Symmetry Operators and Symmetry Symbols";
          reduced_header =
              reduced_header || l == " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols";
          if (l.rfind(" =>                     Centre at: (", 0) == 0) {
            centre_line = true;
            // The centre c is an inversion centre: 2c = t of an inversion without time reversal.
            const std::string v = l.substr(36, l.find(')') - 36);
            std::vector<double> c;
            for (const std::string& x : mag_fixtures::split(v, ',')) c.push_back(number(x));
            bool found = false;
            for (std::size_t i = 0; i < g.Operators.size(); ++i) {
              const auto& op = g.Operators[i];
              if (op.Rotation(1, 1) != -1 || op.Rotation(2, 2) != -1 || op.Rotation(3, 3) != -1 ||
                  g.Magnetic_Operators[i].Phase < 0)
                continue;
              bool same = c.size() == 3;
              for (int k = 0; k < 3 && same; ++k) same = integral(2 * c[static_cast<std::size_t>(k)] - op.Translation[static_cast<std::size_t>(k)]);
              found = found || same;
            }
            if (!found) fault(where + ": " + l + " is no inversion centre");
          }
          if (l.rfind(" => SYMM(", 0) != 0) continue;
          ++count;
          const std::size_t at = l.find("Symbol: ");
          if (at != 59) fault(where + ": symbol not at column 60: " + l);
          const std::string op_part = l.substr(15, l.find_last_not_of(' ', at - 1) - 14);
          const std::string symbol = l.substr(at + 8);
          const std::string first_word = symbol.substr(0, symbol.find(' '));
          const bool reversed = g.Magnetic_Operators[static_cast<std::size_t>(count - 1)].Phase < 0;
          const std::string sign = op_part.substr(op_part.size() - 2);
          if (sign != (reversed ? "-1" : "+1")) fault(where + ": sign of " + l);
          if ((first_word.back() == '\'') != reversed) fault(where + ": prime of " + l);
          if (op_part.find(' ') == std::string::npos) fault(where + ": no moment part in " + l);
        }
        if (count != want_count) fault(where + ": " + std::to_string(count) + " operator lines");
        if (all_header != (want_count == g.Multiplicity) || reduced_header == all_header) fault(where + ": header");
        if (centre_line != (lg.centre == "off")) fault(where + ": centre line " + std::to_string(centre_line));
      }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GE(kinds["off"], 10);
  EXPECT_GE(kinds["origin"], 10);
  EXPECT_GE(kinds["none"], 10);
}

// Counts beyond the arrays held print what is held; the full list and the
// reduced set of a record without operators print only the header.
TEST(MagneticListing, InconsistentRecordsPrintWhatIsHeld) {
  Magnetic_Space_Group_Type g = record(group("62.441"), Builder::Magnetic_Cif);
  g.Multiplicity = 50;
  g.Reduced_Count = 60;
  g.Centring_Count = 9;
  g.Anticentring_Count = 3;
  for (bool full : {false, true}) {
    const std::string out = listing(g, full);
    int n = 0;
    for (std::size_t at = out.find(" => SYMM("); at != std::string::npos; at = out.find(" => SYMM(", at + 1)) ++n;
    EXPECT_EQ(n, 8) << full;
    EXPECT_EQ(out.find("Latt("), std::string::npos);
  }
  EXPECT_NE(listing(Magnetic_Space_Group_Type{}, true).find(" => List of all Symmetry Operators"), std::string::npos);
  runtime::Close_Unit(Unit);
  EXPECT_NE(magnetic::Print_Magnetic_SpaceGroup_Info(g, Unit), runtime::Io_Ok);
}

// Vector blocks: one vector stands alone on its line with no empty line
// after it; two share a line and an empty (all-blank) line follows.
TEST(MagneticListing, VectorBlocks) {
  Magnetic_Space_Group_Type g;
  g.Centring_Count = 2;
  g.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  g.Anticentring_Count = 2;
  g.Anticentring_Vectors = {{0, 0, 0.5f}, {0.5f, 0, 0}};
  const auto l = lines_of(listing(g, false));
  auto find = [&](std::string_view s) {
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].rfind(s, 0) == 0) return i;
    return l.size();
  };
  const std::size_t c = find(" => Centring vectors:  1");
  ASSERT_LT(c + 1, l.size());
  std::string want = " => Latt( 1): (1/2,1/2,0)";
  want.resize(100, ' ');
  EXPECT_EQ(l[c + 1], want);
  EXPECT_EQ(l[c + 2], "");  // the empty line before the anti-centrings
  EXPECT_EQ(l[c + 3], " => Anti-Centring vectors:  2");
  want = " => aLatt( 1): (0,0,1/2)";
  want.resize(50, ' ');
  want += " => aLatt( 2): (1/2,0,0)";
  want.resize(100, ' ');
  EXPECT_EQ(l[c + 4], want);
  EXPECT_EQ(l[c + 5], std::string(100, ' '));
}

// Vector lists and operator lines are as long as their content: 59
// centring vectors take 30 lines, and a long operator keeps its moment part
// and sign whole, its symbol one blank after it.
TEST(MagneticListing, LongListsAndLinesComeOutWhole) {
  Magnetic_Space_Group_Type g;
  g.Centring_Count = 60;
  for (int i = 0; i < 60; ++i) g.Centring_Vectors.push_back({static_cast<float>(i) / 60.0f, 0, 0});
  symmetry::Symmetry_Operator_Type op;
  op.Rotation = math3d::Matrix3<int>::from_rows({{1, -1, 1}, {-1, 1, 1}, {1, 1, -1}});
  op.Translation = {1.0f / 12, 5.0f / 12, 7.0f / 12};
  magnetic::Magnetic_Operator_Type m;
  m.Rotation = op.Rotation;
  m.Phase = 1;
  g.Operators = {op};
  g.Magnetic_Operators = {m};
  g.Operator_Text = {"x-y+z+1/12,-x+y+z+5/12,x+y-z+7/12"};
  g.Multiplicity = g.Reduced_Count = 1;
  const auto l = lines_of(listing(g, false));
  int latt = 0;
  for (const std::string& x : l)
    for (std::size_t at = x.find(" => Latt("); at != std::string::npos; at = x.find(" => Latt(", at + 1)) ++latt;
  EXPECT_EQ(latt, 59);
  const std::string& last = l.back();
  EXPECT_EQ(last.rfind(" => SYMM(  1): x-y+z+1/12,-x+y+z+5/12,x+y-z+7/12 mx-my+mz,-mx+my+mz,mx+my-mz -1 Symbol: ", 0), 0u)
      << last;
}
