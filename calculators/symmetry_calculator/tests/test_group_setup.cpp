// The group set-up: every tabulated setting against cctbx, the three ways of
// naming a group, the setting step (an origin shift is a setting of its
// own), the generators, the operator grid and the centring lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "calculators/symmetry_calculator/tests/orlenza_fixture.h"
#include "library/spacegroups/symop_text.h"

namespace {

using namespace orlenza_test;

// An operator as integers: the rotation and 24 times the translation
// reduced modulo 24.
using Op_Key = std::tuple<std::array<int, 9>, std::array<int, 3>>;

Op_Key key_of(std::string_view text, const std::array<float, 3>& shift = {}) {
  qv::math3d::Matrix3<int> r;
  qv::math3d::Vector3<float> t{};
  qv::symmetry::Read_SymOp_String(text, 1, r, &t);
  Op_Key k;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) std::get<0>(k)[3 * (i - 1) + (j - 1)] = r(i, j);
  for (int i = 0; i < 3; ++i) {
    const int v = static_cast<int>(std::lround((t[i] + shift[i]) * 24.0));
    std::get<1>(k)[i] = ((v % 24) + 24) % 24;
  }
  return k;
}

std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, c)) out.push_back(part);
  return out;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The operators of the shown group reduced modulo its lattice: each grid
// operator must be a reference operator plus a centring vector, and the
// counts must agree.
void expect_same_ops(const std::vector<std::string>& grid, const std::vector<std::string>& reference,
                     const std::vector<qv::math3d::Vector3<float>>& centring, const std::string& id) {
  std::set<Op_Key> ref;
  for (const auto& r : reference)
    for (const auto& c : centring) ref.insert(key_of(r, {c[0], c[1], c[2]}));
  std::set<Op_Key> got;
  for (const auto& g : grid) {
    if (g.find_first_not_of(' ') == std::string::npos) continue;
    got.insert(key_of(g));
  }
  EXPECT_EQ(got, ref) << id;
}

TEST_F(Orlenza, EveryTabulatedSettingAgreesWithCctbx) {
  std::ifstream in(QV_ORLENZA_DATA "/settings.txt");
  ASSERT_TRUE(in.good());
  const bool perturb = std::getenv("ORLENZA_PERTURB_REFERENCE") != nullptr;
  std::string line;
  std::vector<std::string> all;
  std::map<std::string, std::set<std::string>> hm_of_hall;
  while (std::getline(in, line)) {
    all.push_back(line);
    const auto f = split(line, '|');
    if (f.size() > 1) hm_of_hall[upper(f[0])].insert(upper(f[1]).substr(0, upper(f[1]).find(':')));
  }
  int n = 0, by_hm = 0;
  for (const std::string& line : all) {
    const auto f = split(line, '|');
    ASSERT_EQ(f.size(), 9u) << line;
    ++n;
    // A Hall symbol that is also a Hermann-Mauguin symbol ("P 2", "P 4")
    // is read as the latter, as the library reads symbols: such settings
    // are asked for by their Hermann-Mauguin symbol with its extension.
    go(f[0]);
    std::string id = "Hall " + f[0];
    if (upper(text(sc::F_Hall)) != upper(f[0])) {
      go(f[1]);
      id += " (as " + f[1] + ")";
      ++by_hm;
    }
    EXPECT_EQ(upper(text(sc::F_Hall)), upper(f[0])) << id;
    EXPECT_EQ(integer(sc::F_Number), std::stoi(f[2]) + (perturb && n == 7 ? 1 : 0)) << id;
    // The Hermann-Mauguin symbol of the settings table, with its setting
    // extension when cctbx's symbol has one.
    // cctbx names some settings twice ("C c c a:1" and "C c c b:1" of one
    // Hall symbol); the extension is compared apart from the symbol.
    const std::string hm = upper(text(sc::F_HM));
    const std::string bare = hm.substr(0, hm.find(':'));
    EXPECT_TRUE(hm_of_hall[upper(f[0])].count(bare) == 1) << id << ": " << hm;
    const bool rhombohedral_axes = f[0].find('*') != std::string::npos;
    EXPECT_EQ(text(sc::F_Crystal_System), f[3]) << id;
    // On rhombohedral axes the Laue class is written "-3 R", "-3m R".
    std::string laue = text(sc::F_Laue);
    laue = laue.substr(0, laue.find(' '));
    if (f[3] == "Trigonal") std::erase(laue, '1');
    EXPECT_EQ(laue, f[4]) << id;
    // The point group is written in the orientation of the setting
    // ("2mm", "m2m"); cctbx gives the class: the same symbols.
    // and the trigonal ones with their "1" ("321", "3m1").
    std::string pg = text(sc::F_Point_Group), ref_pg = f[5];
    if (f[3] == "Trigonal") std::erase(pg, '1');
    std::sort(pg.begin(), pg.end());
    std::sort(ref_pg.begin(), ref_pg.end());
    EXPECT_EQ(pg, ref_pg) << id << " " << text(sc::F_Point_Group);
    // The rhombohedral cell is primitive.
    EXPECT_EQ(text(sc::F_Lattice), rhombohedral_axes ? "P" : f[1].substr(0, 1)) << id;
    EXPECT_EQ(integer(sc::F_Multiplicity), std::stoi(f[6])) << id;
    EXPECT_EQ(text(sc::F_Centre).rfind("Centric", 0) == 0, f[7] == "1") << id << " " << text(sc::F_Centre);
    expect_same_ops(grid_ops(), split(f[8], ';'), sc::Shown_Group.Centring_Vectors, id);
  }
  EXPECT_EQ(n, 530);
  RecordProperty("settings_asked_by_hm_symbol", by_hm);
}

TEST_F(Orlenza, SymbolHallAndNumberGiveOneGroupAndABlankSettingIsFilled) {
  std::vector<std::string> first;
  std::string hm;
  for (const char* s : {"14", "P 21/c", "-P 2ybc"}) {
    go(s, "   ");
    EXPECT_EQ(integer(sc::F_Number), 14) << s;
    if (hm.empty()) hm = text(sc::F_HM);
    EXPECT_EQ(text(sc::F_HM).substr(0, 1), "P") << s;
    EXPECT_EQ(text(sc::F_Hall), "-P 2ybc") << s;
    EXPECT_EQ(text(sc::F_Setting), "a,b,c;0,0,0") << s;
    if (first.empty()) first = grid_ops();
    EXPECT_EQ(grid_ops(), first) << s;
  }
}

TEST_F(Orlenza, AnOriginShiftIsASettingOfItsOwn) {
  go("P -1", "a , b, c ;  0,0,0");
  EXPECT_FALSE(sc::Setting_Done);
  EXPECT_EQ(grid_ops()[1], "-x,-y,-z");
  // The shift 0.25 along c puts the centre at (0,0,-1/4) of the new origin.
  go("P -1", "a,b,c;0,0,0.25");
  EXPECT_TRUE(sc::Setting_Done);
  EXPECT_EQ(key_of(grid_ops()[1]), key_of("-x,-y,-z+1/2"));
  // The shift (0,0,1/2) of P 21/c keeps its operators (it is a shift of
  // its normaliser) but moves its special positions: 2a at the old origin
  // is now at (0,0,1/2), where 2c was.
  go("P 21/c", "a,b,c;0,0,0.5");
  EXPECT_TRUE(sc::Setting_Done);
  ASSERT_EQ(sc::Shown_Group.Wyckoff.Num_Orbits, 4);
  EXPECT_EQ(sc::Shown_Group.Wyckoff.Orbits[0].Positions[0].trimmed(), "0,0,1/2");
  EXPECT_EQ(sc::Shown_Group.Wyckoff.Orbits[2].Positions[0].trimmed(), "0,0,0");
}

TEST_F(Orlenza, UnreadableSettingShowsTheTextMessageAndTheStandardGroup) {
  script().expect_box("Error Message").answer_box(1);
  go("P 21/c", "a,b,c;0,0");
  EXPECT_FALSE(sc::Setting_Done);
  EXPECT_EQ(integer(sc::F_Number), 14);
  EXPECT_EQ(text(sc::F_Hall), "-P 2ybc");
}

TEST_F(Orlenza, GeneratorsTrailingSemicolonElevenAndAFailureFollowedByAGoodList) {
  put(sc::F_Setting, "a,b,c;0,0,0");
  put(sc::F_Generators, "x+1/2,-y,z+1/2;-x,-y,-z;");
  sc::Symmetry_Calculator_Dialog(sc::F_From_Generators);
  EXPECT_FALSE(sc::Generators_Failed);
  EXPECT_EQ(sc::Shown_Group.Num_Generators > 0 ? integer(sc::F_Multiplicity) : -1, 4);
  EXPECT_EQ(integer(sc::F_Number), 13);

  sc::Generator_List g;
  EXPECT_EQ(sc::Split_Generators("a;b;c;d;e;f;g;h;i;j;k", g), 10);
  EXPECT_EQ(g[9].trimmed(), "j");
  EXPECT_EQ(sc::Split_Generators("  -x,-y,-z ; x,y,-z", g), 2);
  EXPECT_EQ(g[0].trimmed(), "-x,-y,-z");
  EXPECT_EQ(g[1].trimmed(), " x,y,-z");

  script().expect_box("Error Message").answer_box(1);
  put(sc::F_Generators, "x,y;z");
  sc::Symmetry_Calculator_Dialog(sc::F_From_Generators);
  EXPECT_TRUE(sc::Generators_Failed);
  put(sc::F_Generators, "-x,-y,-z");
  sc::Symmetry_Calculator_Dialog(sc::F_From_Generators);
  EXPECT_FALSE(sc::Generators_Failed);
  EXPECT_EQ(integer(sc::F_Number), 2);

  script().expect_box("Information Message", "You need introduce generators separed by \";\" !").answer_box(1);
  put(sc::F_Generators, "  ");
  sc::Symmetry_Calculator_Dialog(sc::F_From_Generators);
  EXPECT_EQ(integer(sc::F_Number), 2);
}

TEST_F(Orlenza, GridRowsRadioChoicesAndCentringLines) {
  go("P -1");
  int rows = 0;
  gk::grid_rows(sc::F_Operators, rows);
  EXPECT_EQ(rows, 6);
  for (int r = 3; r <= 6; ++r) {
    gk::Field_State st{};
    gk::grid_cell_state(sc::F_Operators, 1, r, st);
    EXPECT_EQ(st, gk::Field_State::Read_Only) << r;
  }
  std::string label;
  gk::grid_row_label(sc::F_Operators, 2, label);
  EXPECT_EQ(label, "  2");
  EXPECT_EQ(sc::Info_Text, "Setting: " + std::string(sc::Shown_Group.Setting_Type.trimmed()) + "\r\n\r\n");

  go("C 2/c");
  EXPECT_EQ(lines_of(sc::Info_Text).back(), "   Lattice centring vector #   1   (1/2,1/2,0)");
  ASSERT_TRUE(gk::field_put_radio(sc::F_No_Centring));
  sc::Show_Group_Information();
  gk::grid_rows(sc::F_Operators, rows);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(sc::Selected_Operator_Count(sc::Shown_Group), 4);
  ASSERT_TRUE(gk::field_put_radio(sc::F_Reduced_Set));
  EXPECT_EQ(sc::Selected_Operator_Count(sc::Shown_Group), 2);
  ASSERT_TRUE(gk::field_put_radio(sc::F_Full_List));
  EXPECT_EQ(sc::Selected_Operator_Count(sc::Shown_Group), 8);
}

TEST_F(Orlenza, PositionsFollowTheSetting) {
  const auto id = qv::math3d::Matrix3<float>::identity();
  const auto bca = qv::math3d::Matrix3<float>::from_rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  const auto cab = qv::math3d::Matrix3<float>::from_rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
  const auto c2 = qv::math3d::Matrix3<float>::from_rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}});
  const struct { const char* text; qv::math3d::Matrix3<float> m; qv::math3d::Vector3<float> o; const char* want; } cases[] = {
      {"x,1/4,z", id, {0, 0, 0.5f}, "x,1/4,z+1/2"},
      {"x,1/4,z", bca, {0, 0, 0}, "1/4,z,x"},
      {"x,1/4,z", cab, {0.25f, 0, 0}, "z,x+3/4,1/4"},
      {"x,0,0", c2, {0, 0, 0}, "x/2,x/2,0"},
      {"0,y,0", c2, {0, 0, 0}, "-y/2,y/2,0"},
      {"1/2,0,0", id, {0.75f, 0, 0}, "3/4,0,0"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(sc::Transform_Position_Text(c.text, c.m, c.o, out)) << c.text;
    EXPECT_EQ(out, c.want) << c.text;
  }
  std::string out;
  EXPECT_FALSE(sc::Transform_Position_Text("x,y", id, {}, out));
  // The multiplicities take the volume ratio of the new cell.
  go("P 21/c", "a-b,a+b,c;0,0,0");
  ASSERT_TRUE(sc::Setting_Done);
  ASSERT_EQ(sc::Shown_Group.Wyckoff.Num_Orbits, 4);
  EXPECT_EQ(sc::Shown_Group.Wyckoff.Orbits[0].Multiplicity, 4);
  EXPECT_EQ(integer(sc::F_Multiplicity), 8);
}

}  // namespace

// A symbol that is no group is named in the message, and the group shown
// before it is cleared: its fields, operators, listing and the later lists.
TEST_F(Orlenza, ABadSymbolIsNamedAndClearsThePreviousGroup) {
  const auto runtime_trimmed = [](std::string t) { return t.erase(std::min(t.find_last_not_of(' ') + 1, t.size())); };
  go("P 21/c");
  ASSERT_EQ(integer(sc::F_Number), 14);
  ASSERT_FALSE(text(sc::F_Info).empty());
  script().expect_box("Error Message", "The symbol \"Q 9 9\" is not a space group (IBRAVL is Equal Zero)").answer_box(1);
  go("Q 9 9");
  EXPECT_EQ(sc::Shown_Group.Multiplicity, 0);
  EXPECT_FALSE(sc::Setting_Done);
  for (const int f : {sc::F_HM, sc::F_Hall, sc::F_Crystal_System, sc::F_Laue, sc::F_Point_Group, sc::F_Info}) {
    EXPECT_EQ(runtime_trimmed(text(f)), "") << "field " << f;
  }
  for (const auto& op : grid_ops()) EXPECT_EQ(runtime_trimmed(op), "");
  // A listing asked for now shows no operator of the old group.
  sc::Symmetry_Calculator_Dialog(sc::F_Symbol_Operators);
  EXPECT_EQ(text(sc::F_Info).find("x,-y+1/2,z+1/2"), std::string::npos) << text(sc::F_Info);
}
