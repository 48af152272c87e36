// The space-group and Wyckoff listings: every cctbx setting listed in full
// and read back (operators, multiplicity, special positions), golden
// listings checked by hand, the optional lines, the sorted orbits, and
// records whose counts disagree with their arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"
#include "group_checks.h"
#include "symbol_reference.h"

using namespace qv;
using namespace qv::symmetry;

namespace {

constexpr int Unit = 78;

template <class Print>
std::string output_of(Print print) {
  return runtime_test::Unit_Output(Unit, [&] { EXPECT_EQ(print(), runtime::Io_Ok); });
}

std::string listing(const SpaceGroup_Type& g, bool full) {
  return output_of([&] { return Print_SpaceGroup_Info(g, Unit, full); });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

SpaceGroup_Type group_of(std::string_view symbol) {
  SpaceGroup_Type g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symmetry_Error_State.flag) << symbol << ": " << Symmetry_Error_State.message.trimmed();
  return g;
}

SpaceGroup_Type generated(const std::vector<runtime::Fixed_Text<20>>& gens) {
  SpaceGroup_Type g;
  Set_SpaceGroup("", g, text::Const_Text_Array(gens), static_cast<int>(gens.size()), "GEN");
  EXPECT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  return g;
}

}  // namespace

// Each setting's full listing read back: the SYMM texts are its operators,
// one line each; the multiplicity line is its order; the special positions
// carry the letters and multiplicities of the reference list.
TEST(SpaceGroupListing, EverySettingReadsBackFromItsFullListing) {
  const auto& settings = sg_test::reference_settings();
  const auto& symbols = sg_test::symbol_reference();
  ASSERT_EQ(settings.size(), 530u);
  int faults = 0, with_positions = 0;
  auto fault = [&](const std::string& what) {
    if (++faults <= 20) ADD_FAILURE() << what;
  };
  for (std::size_t s = 0; s < settings.size(); ++s) {
    const auto& ref = settings[s];
    const SpaceGroup_Type g = sg_test::from_hall(ref.hall);
    std::vector<sg_test::Op> ops;
    int multiplicity = -1;
    std::vector<std::pair<char, int>> sites;
    bool in_positions = false;
    for (const std::string& l : lines_of(listing(g, true))) {
      if (starts_with(l, " =>    General multiplicity: ")) multiplicity = std::stoi(l.substr(29));
      if (starts_with(l, " => SYMM(")) {
        const std::size_t end = l.find("Symbol: ");
        if (end != 49) fault(ref.hall + ": symbol not at column 50: " + l);
        const std::string text = l.substr(15, end - 15);
        const auto op = sg_test::read_op(text);
        if (!op)
          fault(ref.hall + ": unreadable " + text);
        else
          ops.push_back(*op);
      }
      if (starts_with(l, " => Special Wyckoff Positions for ")) in_positions = true;
      if (in_positions && l.size() > 14 && l[14] != ' ' && l.substr(4, 3) != "   " && starts_with(l, "    ") &&
          l[4] != 'M')
        sites.emplace_back(l[14], std::stoi(l.substr(4, 3)));
    }
    if (multiplicity != ref.order) fault(ref.hall + ": multiplicity " + std::to_string(multiplicity));
    if (static_cast<int>(ops.size()) != ref.order || sg_test::canonical(ops) != ref.ops)
      fault(ref.hall + ": the SYMM texts are not the group's operators");
    if (g.Wyckoff.Num_Orbits == 0) continue;
    ++with_positions;
    std::vector<std::pair<char, int>> want;
    for (std::size_t k = 1; k < symbols[s].wyckoff.size(); ++k)
      want.emplace_back(symbols[s].wyckoff[k].letter, symbols[s].wyckoff[k].multiplicity);
    if (sites != want) fault(ref.hall + ": special positions differ from the reference");
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(with_positions, 200);  // the settings whose symbol the Wyckoff table knows
}

// Listings compared byte for byte with tests/data/listing_*.txt, each
// checked by hand against the layout (labels, I3 and F6.3 fields, centring
// vectors two per line, operator columns). A listing that differs is
// written to the test output folder as <name>.actual.
TEST(SpaceGroupListing, GoldenListings) {
  const struct {
    const char* name;
    SpaceGroup_Type group;
    bool full;
  } cases[] = {
      {"P21c_short", group_of("P 21/c"), false},
      {"Fm-3m_short", group_of("F m -3 m"), false},
      {"Fm-3m_full", group_of("F m -3 m"), true},
      {"R-3c_full", group_of("R -3 c"), true},         // hexagonal axes: two vectors, one line
      {"C12m1_full", group_of("C 1 2/m 1"), true},     // one vector
      {"Z_short", generated({"x+1/4,y+1/4,z+1/4"}), false},  // four lattice points
      {"Pnnn1_full", group_of("P n n n:1"), true},     // centre off the origin; code "1" not listed
  };
  for (const auto& c : cases) {
    const std::string got = listing(c.group, c.full);
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/listing_" + c.name + ".txt");
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << c.name;
    if (got != want.str()) {
      ADD_FAILURE() << c.name << " differs from its golden listing";
      std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/" + c.name + ".actual") << got;
    }
  }
}

// The setting-code line needs 2 or more characters: "1" and "2" are not
// listed, "b1"-like codes are; the generalized Hall line likewise.
TEST(SpaceGroupListing, OptionalLinesNeedTwoCharacters) {
  auto has = [](const SpaceGroup_Type& g, std::string_view line) {
    for (const std::string& l : lines_of(listing(g, false)))
      if (l == line) return true;
    return false;
  };
  SpaceGroup_Type g = group_of("P n n n:1");
  ASSERT_EQ(g.Setting_Choice.trimmed(), "1");
  EXPECT_FALSE(has(g, " =>    Table Setting Choice: 1"));
  for (const std::string& l : lines_of(listing(g, true))) EXPECT_FALSE(starts_with(l, " =>    Table Setting Choice:"));
  sg_tables::Fill_Setting_Table();
  int row = 1;
  while (sg_tables::setting_row(row)->Setting_Code.trimmed_length() < 2) ++row;
  g = group_of(sg_tables::setting_row(row)->Spg_Symbol.view());
  ASSERT_GE(g.Setting_Choice.trimmed_length(), 2);
  EXPECT_TRUE(has(g, " =>    Table Setting Choice: " + g.Setting_Choice.str().substr(0, g.Setting_Choice.trimmed_length())));
  g.Generalized_Hall = "P";
  EXPECT_FALSE(has(g, " => Generalized Hall Symbol: P"));
  g.Generalized_Hall = "-P 2ac 2n";
  EXPECT_TRUE(has(g, " => Generalized Hall Symbol: -P 2ac 2n"));
}

// Orbits of 6, 1 and 3 positions: sorted by their counts they are written
// 6 "c", 3 "b", 1 "a"; in table order 3 "c", 1 "b", 6 "a". Positions stand
// from columns 30, 50 and 70, a later one over a longer one before it.
TEST(SpaceGroupListing, WyckoffOrbitsSortedAndInTableOrder) {
  Wyckoff_Info_Type w;
  w.Num_Orbits = 3;
  const std::vector<std::vector<std::string>> positions = {
      {"x,0,0", "-x,0,0", "0,x,0", "0,-x,0", "0,0,x", "-x+1/4,-x+1/4,-x+1/4xyz"}, {"0,0,0"}, {"1/2,0,0", "0,1/2,0", "0,0,1/2"}};
  for (std::size_t k = 0; k < 3; ++k) {
    auto& o = w.Orbits[k];
    o.Num_Positions = static_cast<int>(positions[k].size());
    o.Multiplicity = 2 * o.Num_Positions;
    for (std::size_t i = 0; i < positions[k].size(); ++i) o.Positions[i] = positions[k][i];
  }
  // A record at the given columns: each text from its column on, 40 wide.
  auto row = [](std::string mult, std::string site, std::vector<std::string> p) {
    std::string r(109, ' ');
    r.replace(4, 3, mult);
    r.replace(14, site.size(), site);
    for (std::size_t i = 0; i < p.size(); ++i) {
      p[i].resize(40, ' ');
      r.replace(29 + 20 * i, 40, p[i]);
    }
    return r;
  };
  const std::string head =
      "\n => Special Wyckoff Positions for P 4/m -3 2\n \n"
      "    Multp     Site        Representative Coordinates (centring translations excluded)\n";
  const std::string sorted = head + row(" 12", "c", {"x,0,0", "-x,0,0", "0,x,0"}) + "\n" +
                             row("   ", "", {"0,-x,0", "0,0,x", "-x+1/4,-x+1/4,-x+1/4xyz"}) + "\n \n" +
                             row("  6", "b", {"1/2,0,0", "0,1/2,0", "0,0,1/2"}) + "\n \n" +
                             row("  2", "a", {"0,0,0", "", ""}) + "\n \n";
  EXPECT_EQ(output_of([&] { return Print_Wyckoff_Positions(w, "P 4/m -3 2  ", Unit, true); }), sorted);
  const std::string table = head + row("  6", "c", {"1/2,0,0", "0,1/2,0", "0,0,1/2"}) + "\n \n" +
                            row("  2", "b", {"0,0,0", "", ""}) + "\n \n" +
                            row(" 12", "a", {"x,0,0", "-x,0,0", "0,x,0"}) + "\n" +
                            row("   ", "", {"0,-x,0", "0,0,x", "-x+1/4,-x+1/4,-x+1/4xyz"}) + "\n \n";
  EXPECT_EQ(output_of([&] { return Print_Wyckoff_Positions(w, "P 4/m -3 2", Unit); }), table);
  // A long text is overlaid by the next one at column 50.
  w.Orbits[1].Positions[1] = "x,y,z";
  w.Orbits[1].Positions[0] = "-x+1/4,-x+1/4,-x+1/4,abcdef";
  w.Orbits[1].Num_Positions = 2;
  w.Orbits[1].Multiplicity = 4;
  const auto l = lines_of(output_of([&] { return Print_Wyckoff_Positions(w, "G", Unit); }));
  EXPECT_EQ(l.at(6), row("  4", "b", {"-x+1/4,-x+1/4,-x+1/4,abcdef", "x,y,z", ""}));
  EXPECT_EQ(l.at(6).substr(29, 25), "-x+1/4,-x+1/4,-x+1/4x,y,z");
  w.Num_Orbits = 0;
  EXPECT_EQ(output_of([&] { return Print_Wyckoff_Positions(w, "G", Unit); }), "");
}

// Counts beyond the arrays held print what is held and read nothing else.
TEST(SpaceGroupListing, InconsistentRecordsPrintWhatIsHeld) {
  SpaceGroup_Type g = group_of("P 21/c");
  g.Multiplicity = 40;
  g.Num_Reduced_Ops = 30;
  g.Num_Lattice_Points = 0;
  g.Wyckoff.Num_Orbits = 99;
  auto count = [](const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("SYMM("); at != std::string::npos; at = text.find("SYMM(", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(listing(g, false)), 4);
  EXPECT_EQ(count(listing(g, true)), 4);
  g.Bravais_Letter = "Z";
  g.Num_Lattice_Points = 5;  // one vector held
  const auto l = lines_of(listing(g, false));
  EXPECT_NE(std::find(l.begin(), l.end(), " => Non-conventional Centring vectors:  1"), l.end());
}

// The short list holds at most 191 lines of two operators: the 192nd line
// carries the mark and the listing stops there.
TEST(SpaceGroupListing, ShortListStopsAtItsLastLine) {
  SpaceGroup_Type g;
  g.Num_Reduced_Ops = g.Multiplicity = 400;
  g.Op_Texts.assign(400, "x,y,z");
  g.Ops.resize(400);
  const auto l = lines_of(listing(g, false));
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "   <= Maximum number of lines exhausted!");
  EXPECT_TRUE(starts_with(l[l.size() - 2], " => SYMM(381): x,y,z"));
  EXPECT_NE(l[l.size() - 2].find(" => SYMM(382): x,y,z"), std::string::npos);
}

// An operator text that reaches column 50 keeps every character: the
// symbol follows after one blank instead of overwriting it.
TEST(SpaceGroupListing, LongOperatorTextsAreNotOverwritten) {
  SpaceGroup_Type g = group_of("P 1");
  g.Op_Texts[0] = "x+0.1234,y+0.1234,z+0.1234";  // 26 characters: fits before column 50
  std::vector<std::string> l = lines_of(listing(g, true));
  auto symm = std::find_if(l.begin(), l.end(), [](const std::string& x) { return starts_with(x, " => SYMM("); });
  ASSERT_NE(symm, l.end());
  EXPECT_EQ(*symm, " => SYMM(  1): x+0.1234,y+0.1234,z+0.1234        Symbol: t (0.1234,0.1234,0.1234)");
  g.Op_Texts[0] = "x-y+z+1/12,-x+y+z+5/12,x+y-z+7/12";  // 34 characters: reaches column 50
  l = lines_of(listing(g, true));
  symm = std::find_if(l.begin(), l.end(), [](const std::string& x) { return starts_with(x, " => SYMM("); });
  ASSERT_NE(symm, l.end());
  EXPECT_TRUE(starts_with(*symm, " => SYMM(  1): x-y+z+1/12,-x+y+z+5/12,x+y-z+7/12 Symbol: ")) << *symm;
}

TEST(SpaceGroupListing, ClosedUnitIsReported) {
  runtime::Close_Unit(Unit);
  EXPECT_NE(Print_SpaceGroup_Info(group_of("P 1"), Unit), runtime::Io_Ok);
}
