// The check: the good marks, the threshold, the absence rule and its
// shadowing, the stops and refusals, and the listings byte for byte.
#include <cstdlib>
#include <map>

#include "check_fixture.h"
#include "library/spacegroups/settings_table.h"

namespace check_test {
namespace {

std::string shelx(std::initializer_list<std::array<float, 5>> rows) {
  std::string t;
  char b[64];
  for (const auto& r : rows) {
    std::snprintf(b, sizeof b, "%4d%4d%4d%8.2f%8.2f\n", int(r[0]), int(r[1]), int(r[2]), r[3], r[4]);
    t += b;
  }
  return t;
}

// Strong reflections of a primitive cubic cell with 0kl: k = 2n + 1 and
// hhl: l odd present, and h00 odd absent (weak), as in P 21 3.
const std::string Cubic = shelx({{1, 1, 0, 800, 10},
                                 {1, 1, 1, 600, 10},
                                 {2, 1, 0, 900, 10},
                                 {2, 1, 1, 700, 10},
                                 {1, 0, 0, 1.0f, 1},
                                 {3, 0, 0, 2.0f, 1},
                                 {3, 2, 1, 1000, 10},
                                 {0, 1, 2, 500, 10}});

class Check : public Checker {
 protected:
  void single(const std::string& text, char system, std::string_view code = "run") {
    write_file("obs.hkl", text);
    auto& s = sc::Check_Settings;
    s.code = code;
    s.reflection_file = "obs.hkl";
    s.crystal_system = system;
    s.centred_letter = s.centred ? 'Y' : 'N';
    sc::Check_Space_Groups();
  }
  std::vector<int> accepted_numbers() const {
    std::vector<int> out;
    for (const auto& g : sc::Accepted_Group_List) out.push_back(qv::sg_tables::setting_row(g.record)->Spg_Number);
    return out;
  }
  bool accepted(int number) const {
    const auto v = accepted_numbers();
    return std::find(v.begin(), v.end(), number) != v.end();
  }
  // Compares with the golden file, or writes it when SGCHECK_WRITE_GOLDEN is set.
  static void golden(const std::string& name, const std::string& text) {
    const std::string path = data_path("golden/" + name);
    if (std::getenv("SGCHECK_WRITE_GOLDEN")) write_file(path, text);
    EXPECT_EQ(text, read_file(path)) << name;
  }
};

TEST_F(Check, SingleCrystalRunListing) {
  single(Cubic, 'C');
  EXPECT_TRUE(accepted(198));   // P 21 3
  EXPECT_FALSE(accepted(197));  // I 2 3: 1 1 1... passes, but 2 1 0 rejects it
  golden("single.spg", read_file("run.spg"));
  golden("single.info", info_text());
}

TEST_F(Check, PowderRunListing) {
  // A primitive cubic pattern with one overlapped pair (3 0 0 / 2 2 1).
  write_file("pow.dat",
             "Pattern of a cubic phase\n8\n"
             "1 0 0 6 120.0 3.0 15.00 0.10\n"
             "1 1 0 12 300.0 3.0 21.30 0.10\n"
             "1 1 1 8 500.0 3.0 26.20 0.10\n"
             "2 0 0 6 50.0 2.0 30.30 0.10\n"
             "2 1 0 24 400.0 3.0 34.00 0.11\n"
             "2 2 1 24 200.0 3.0 46.10 0.12\n"
             "3 0 0 6 100.0 3.0 46.15 0.12\n"
             "3 1 0 24 90.0 3.0 48.80 0.12\n");
  auto& s = sc::Check_Settings;
  s.code = "pow";
  s.reflection_file = "pow.dat";
  s.crystal_system = 'C';
  s.powder = true;
  s.wavelength = 1.5406f;
  s.cell = {5.9f, 5.9f, 5.9f, 90, 90, 90};
  s.max_angle = 50.0f;
  s.centred = false;
  s.centred_letter = 'N';
  sc::Check_Space_Groups();
  // Reflection 1 and the interior ones apart from the overlapped pair.
  const auto& t = sc::Check_Reflection_Table;
  EXPECT_EQ(t.n, 0);  // the table is freed at the end of the run
  EXPECT_EQ(s.title, "Pattern of a cubic phase");
  golden("powder.spg", read_file("pow.spg"));
  golden("powder.info", info_text());
}

TEST_F(Check, NoSystemGivesNoAcceptedGroup) {
  single(Cubic, ' ', "none");
  EXPECT_TRUE(sc::Accepted_Group_List.empty());
  golden("none.spg", read_file("none.spg"));
  golden("none.info", info_text());
}

TEST_F(Check, TooFewGoodReflectionsEndTheRunAndNameTheFile) {
  box("Error Message", "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!\r\nReflection file: obs.hkl");
  single(shelx({{1, 0, 0, 100, 1}, {2, 0, 0, 100, 1}, {3, 0, 0, 100, 1}, {4, 0, 0, 100, 1}, {5, 0, 0, 3, 1}}), 'C',
         "few");
  golden("few.spg", read_file("few.spg"));
  golden("few.info", info_text());
  // Only the run ended: the next one, on a usable file, checks the groups.
  single(Cubic, 'C', "next");
  EXPECT_TRUE(accepted(198));
}

TEST_F(Check, TooFewGoodPowderPeaksShowTheFactor) {
  write_file("p4.dat", "t\n5\n1 0 0 6 1 1 10 0.1\n1 1 0 6 1 1 20 0.1\n1 1 1 6 1 1 30 0.1\n2 0 0 6 1 1 40 0.1\n"
                       "2 1 0 6 1 1 45 0.1\n");
  auto& s = sc::Check_Settings;
  s.code = "p4";
  s.reflection_file = "p4.dat";
  s.powder = true;
  s.crystal_system = 'C';
  s.wavelength = 1.54f;
  s.cell = {5, 5, 5, 90, 90, 90};
  s.max_angle = 60;
  // Reflection 1 and the three interior ones: 4 good, reflection 5 untested.
  box("Error Message", "Too few GOOD reflections! \r\n... diminish the value of DFW, now DFW=   1.5000\r\n"
                       "Reflection file: p4.dat");
  sc::Check_Space_Groups();
}

TEST_F(Check, UnreliableFirstReflectionDoesNotRejectTheTrueGroup) {
  // 0 1 0 is absent in P 21 3 and measured strong but unreliable: first in
  // the file, it must not count as good.
  single(shelx({{0, 1, 0, 500, 400}}) + Cubic, 'C', "first");
  EXPECT_TRUE(accepted(198));
  EXPECT_NE(read_file("first.spg").find("       0   1   0    500.0000    400.0000   0"), std::string::npos);
}

TEST_F(Check, ThresholdCentringAndShadowing) {
  // Max 1000, threshold 3 % = 30: an absent good reflection of exactly 30
  // neither counts nor rejects.
  single(shelx({{1, 1, 0, 800, 10},
                {1, 1, 1, 600, 10},
                {2, 1, 0, 900, 1},
                {2, 1, 1, 700, 10},
                {3, 2, 1, 1000, 10},
                {1, 0, 0, 30, 1}}),
         'C', "thr");
  ASSERT_TRUE(accepted(198));
  for (const auto& g : sc::Accepted_Group_List)
    if (qv::sg_tables::setting_row(g.record)->Spg_Number == 198) {
      EXPECT_EQ(g.absences, 0);
    }
  EXPECT_FALSE(accepted(197));  // 2 1 0 is strong: every I lattice is out
  // A C-centred setting is rejected by a strong h + k odd; with the centred
  // switch off no setting other than P is tested.
  sc::Check_Settings = {};
  sc::Check_Settings.centred = false;
  single(Cubic, 'O', "p_only");
  for (const auto& g : sc::Accepted_Group_List)
    EXPECT_EQ(qv::sg_tables::setting_row(g.record)->Spg_Symbol.view()[0], 'P');
  // An accepted setting shadows the later ones of its number: one line each.
  std::vector<int> numbers = accepted_numbers();
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  // A rejected setting does not: P 21 2 21 (setting 3 of 18) is accepted
  // after P 21 21 2 and P 2 21 21 are rejected by the strong 0 1 0.
  sc::Check_Settings = {};
  single(shelx({{0, 1, 0, 900, 1}, {1, 0, 0, 1, 1}, {1, 1, 0, 500, 5}, {1, 1, 1, 500, 5}, {2, 1, 1, 500, 5},
                {0, 0, 1, 1, 1}, {2, 2, 1, 500, 5}, {3, 1, 1, 400, 5}}),
         'O', "shadow");
  ASSERT_TRUE(accepted(18));
  for (const auto& g : sc::Accepted_Group_List)
    if (qv::sg_tables::setting_row(g.record)->Spg_Number == 18) {
      EXPECT_EQ(std::string(qv::runtime::Trim_Right(qv::sg_tables::setting_row(g.record)->Spg_Symbol.view())),
                "P 21 2 21");
    }
}

// One setting per number is listed; the other settings of that number that
// the absences allow are checked and named under the list with the best fit:
// with 0k0 and 00l odd weak (no h00 measured), No. 18 is listed as
// P 21 21 2 (2 absences) while P 2 21 21 explains 5 and P 21 2 21 3.
TEST_F(Check, OtherSettingsOfAListedNumberAndTheBestFit) {
  single(shelx({{1, 1, 0, 500, 5}, {1, 1, 1, 600, 5}, {2, 1, 1, 700, 5}, {1, 2, 1, 400, 5}, {2, 2, 1, 800, 5},
                {3, 1, 1, 300, 5}, {0, 2, 0, 900, 5}, {0, 0, 2, 500, 5}, {0, 0, 4, 450, 5}, {0, 1, 0, 1, 1},
                {0, 3, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 3, 1, 1}, {0, 0, 5, 1, 1}}),
         'O', "no18");
  const auto symbol = [](const sc::Accepted_Group& g) {
    return std::string(qv::runtime::Trim_Right(qv::sg_tables::setting_row(g.record)->Spg_Symbol.view()));
  };
  int listed = 0;
  for (const auto& g : sc::Accepted_Group_List)
    if (qv::sg_tables::setting_row(g.record)->Spg_Number == 18) {
      ++listed;
      EXPECT_EQ(symbol(g), "P 21 21 2");
      EXPECT_EQ(g.absences, 2);
    }
  EXPECT_EQ(listed, 1);
  std::map<std::string, int> others;
  for (const auto& g : sc::Other_Setting_List)
    if (qv::sg_tables::setting_row(g.record)->Spg_Number == 18) others[symbol(g)] = g.absences;
  EXPECT_EQ(others["P 2 21 21"], 5);
  EXPECT_EQ(others["P 21 2 21"], 3);
  const std::string spg = read_file("no18.spg");
  EXPECT_NE(spg.find(" => One setting per space-group number is listed above;"), std::string::npos) << spg;
  EXPECT_NE(spg.find("    Best fit of No.  18: P 2 21 21"), std::string::npos) << spg;
  // A setting that a strong absent reflection rejects is not named: a strong
  // 0 0 1 leaves only P 21 21 2 of No. 18.
  sc::Check_Settings = {};
  single(shelx({{1, 1, 0, 500, 5}, {1, 1, 1, 600, 5}, {2, 1, 1, 700, 5}, {1, 2, 1, 400, 5}, {2, 2, 1, 800, 5},
                {3, 1, 1, 300, 5}, {0, 2, 0, 900, 5}, {0, 0, 1, 500, 5}, {0, 1, 0, 1, 1}, {0, 3, 0, 1, 1}}),
         'O', "no18b");
  ASSERT_TRUE(accepted(18));
  for (const auto& g : sc::Other_Setting_List) EXPECT_NE(qv::sg_tables::setting_row(g.record)->Spg_Number, 18);
  EXPECT_EQ(read_file("no18b.spg").find("Best fit of No.  18"), std::string::npos);
}

TEST_F(Check, PowderRunRefusesAnUnusableWavelengthOrCell) {
  write_file("pow.dat", "t\n5\n1 0 0 6 1 1 10 0.1\n");
  struct Case {
    const char* name;
    float lambda;
    std::array<float, 6> cell;
  };
  const Case cases[] = {{"zero wavelength", 0.0f, {5, 5, 5, 90, 90, 90}},
                        {"no cell", 1.54f, {0, 0, 0, 0, 0, 0}},
                        {"flat cell", 1.54f, {5, 5, 5, 150, 150, 150}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = sc::Check_Settings;
    s = {};
    s.code = "refused";
    s.reflection_file = "pow.dat";
    s.powder = true;
    s.wavelength = c.lambda;
    s.cell = c.cell;
    box("Warning Message", " => Powder data need the wavelength and the cell parameters");
    sc::Check_Space_Groups();
    EXPECT_EQ(s.stop_flag, 1);
    EXPECT_FALSE(std::filesystem::exists("refused.spg"));
  }
}

TEST_F(Check, ListedSymbolAndBanner) {
  EXPECT_EQ(sc::Listed_Symbol("P 1 21/C 1"), "P 1 21/c 1  ");
  EXPECT_EQ(sc::Listed_Symbol("I 41/A M D:2"), "I 41/a m d:2");
  for (const auto& l : sc::Banner_Lines()) EXPECT_EQ(l.size(), 75u) << l;
}

}  // namespace
}  // namespace check_test
