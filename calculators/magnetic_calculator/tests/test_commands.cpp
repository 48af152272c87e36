// The commands of the calculator: Go! and the general information with its
// setting rules, the operator list, the orbit, Full Info + Wyckoff, Metrics
// Data and List Magnetic Groups, with the messages of their failures.
#include <cmath>

#include "calculators/cell_metrics_listing/cell_metrics_listing.h"
#include "calculators/cell_metrics_listing/output_text.h"
#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"
#include "library/magnetic/magnetic_database.h"

namespace {

using namespace moltheo_test;
namespace mb = qv::magnetic;

// Compares the output byte by byte, so spacing and the carriage return and line feed pairs count
// as much as the numbers.
TEST_F(Moltheo, GoShowsTheGeneralInformationWithCentringAndAnticentring) {
  go("1200");
  EXPECT_EQ(integer(mc::F_Number), 1200);
  EXPECT_EQ(text(mc::F_BNS_Symbol), "I_c4/mmm");
  EXPECT_EQ(text(mc::F_OG_Symbol), "P_I4/mmm");
  EXPECT_EQ(text(mc::F_Crystal_System), "Tetragonal");
  EXPECT_EQ(text(mc::F_Lattice), "I_c");
  // The 16 operations of 4/mmm, doubled by the body centring and doubled again by the
  // anti-translations, give 64.
  EXPECT_EQ(integer(mc::F_Multiplicity), 64);
  EXPECT_EQ(text(mc::F_Centre), "Centrosymmetric, -1@the origin");
  // The second anti-centring vector is the first one plus the centring vector: (0,0,1/2) +
  // (1/2,1/2,1/2) = (1/2,1/2,1), which is (1/2,1/2,0) modulo whole cells.
  const std::string want =
      "\r\nSetting: a,b,c;0,0,0\r\n\r\n"
      "   Lattice centring vector #   1   (1/2,1/2,1/2)\r\n"
      "   Anti-centring vector #   1   (0,0,1/2)\r\n"
      "   Anti-centring vector #   2   (1/2,1/2,0)\r\n";
  EXPECT_EQ(mc::Output_Text, want);
  // The field equals the module's text only because this text is short; a long listing is cut in
  // the field.
  EXPECT_EQ(text(mc::F_Output), want);
  EXPECT_EQ(text(mc::F_To_Standard), "a,b,c;0,0,0");
  EXPECT_EQ(text(mc::F_Point_Group), "4/mmm1'");
}

// The point group from the BNS symbol and the type.
TEST_F(Moltheo, MagneticPointGroupOfTheBnsSymbol) {
  // The lattice letter and its subscript go, a screw axis becomes its rotation, a glide becomes m,
  // and primes stay with their element: P2_1/c' gives 2/m'. A type 4 symbol has no prime of its
  // own, so 1' is added: P_a2_1 gives 21'. In P2_11' the subscript takes only the first 1, the
  // other belongs to 1'. Outer blanks are ignored and an empty symbol gives an empty text.
  const struct {
    const char* bns;
    int type;
    const char* point;
  } cases[] = {
      {"P1", 1, "1"},          {"P-11'", 2, "-11'"},         {"P-1'", 3, "-1'"},
      {"P2_1/c'", 3, "2/m'"},  {"P2_11'", 2, "21'"},         {"P_a2_1", 4, "21'"},
      {"P_S-1", 4, "-11'"},    {"C_c2/c", 4, "2/m1'"},       {"P4_2'/n'm'c", 3, "4'/m'm'm"},
      {"P3_12'1", 3, "32'1"},  {"R_I-3c", 4, "-3m1'"},       {"P6_3/m'm'c'", 3, "6/m'm'm'"},
      {"Ia'-3'd'", 3, "m'-3'm'"}, {"F_Sddd", 4, "mmm1'"},    {"P-4'2_1m'", 3, "-4'2m'"},
      {"  Pbe'g  ", 3, "mm'm"}, {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mc::Magnetic_Point_Group(c.bns, c.type), c.point) << c.bns;
}

// The numbers the group list shows name their group: BNS "N.M", OG "N.M.K".
TEST_F(Moltheo, GoTakesTheBnsAndOgNumbersOfTheGroupList) {
  go("1200");  // loads the database
  // The database texts are trimmed before they are typed, so the field holds just the digits and
  // points.
  const std::string bns(mb::BNS_Number(1200).trimmed()), og(mb::OG_Number(1200).trimmed());
  for (const std::string& number : {bns, og, std::string(mb::BNS_Number(1651).trimmed())}) {
    // Going to group 1 first makes each look-up prove itself; otherwise 1200 left over from the
    // last pass would satisfy the check below.
    go("1");
    go(number);
    EXPECT_EQ(integer(mc::F_Number), number == bns || number == og ? 1200 : 1651) << number;
  }
  // A text shaped like a number that matches no group ends in the message for symbols. The answer
  // is queued first because the box opens while Go! is still running.
  script().expect_box("Error Message", " => The BNS symbol: 9999.1 is illegal!").answer_box(1);
  go("9999.1");
  // The parser returns 0 for a part that is not a number, an empty first part and an empty middle
  // part.
  EXPECT_EQ(mc::Group_Of_Number_Text("195.1.x"), 0);
  EXPECT_EQ(mc::Group_Of_Number_Text(".1"), 0);
  EXPECT_EQ(mc::Group_Of_Number_Text("1..2"), 0);
}

// Covers a failure both with no group chosen yet, where number and multiplicity stay 0, and after
// a good look-up, where the earlier group must survive in the fields and in Current_Group.
TEST_F(Moltheo, AFailedLookUpKeepsTheCurrentGroup) {
  script().expect_box("Error Message").answer_box(1);
  go("Pxyz");
  EXPECT_EQ(integer(mc::F_Number), 0);
  EXPECT_EQ(integer(mc::F_Multiplicity), 0);
  EXPECT_EQ(text(mc::F_BNS_Symbol), "");
  // The setting line stays empty although a setting was typed: with no group found, the typed text
  // is not taken over.
  EXPECT_EQ(mc::Output_Text, "\r\nSetting: \r\n\r\n");
  go("P2'");
  EXPECT_EQ(integer(mc::F_Number), 10);
  script().expect_box("Error Message", " => The number of the Shubnikov group: 1652 is illegal!").answer_box(1);
  // 1652 is one past the last group, 1651.
  go("1652");
  EXPECT_EQ(integer(mc::F_Number), 10);
  EXPECT_EQ(text(mc::F_BNS_Symbol), "P2'");
  EXPECT_EQ(mc::Current_Group.Shubnikov_Number, 10);
}

// Blanks, an empty field and 0.0 for 0 all count as the standard setting and are written back in
// one form. Any other setting in the table gets its determinant added to the line.
TEST_F(Moltheo, SettingsOfGo) {
  const struct {
    const char* setting;
    const char* line;  // the setting line of the output
  } cases[] = {
      {"a,b,c;0,0,0", "Setting: a,b,c;0,0,0"},
      {"a, b, c; 0, 0, 0", "Setting: a,b,c;0,0,0"},
      {"", "Setting: a,b,c;0,0,0"},
      {"a,b,c;0,0,0.0", "Setting: a,b,c;0,0,0"},
      // An origin shift is a setting of its own, though it begins like the
      // standard one.
      {"a,b,c;0,0,0.5", "Setting: a,b,c;0,0,0.5   -> det:   1.00"},
      {"b,c,a;0,0,1/2", "Setting: b,c,a;0,0,1/2   -> det:   1.00"},
  };
  for (const auto& c : cases) {
    go("3", c.setting);
    // The output begins with a line break, so index 0 is an empty line and the setting stands at
    // index 1.
    EXPECT_EQ(lines_of(mc::Output_Text).at(1), c.line) << c.setting;
  }
  // P_S1 with the origin moved by c/2 keeps its anti-translation; b,c,a
  // carries it to b.
  go("3", "a,b,c;0,0,1/2");
  EXPECT_NE(mc::Output_Text.find("Anti-centring vector #   1   (0,0,1/2)"), std::string::npos);
  go("3", "b,c,a;0,0,0");
  // With new axes b,c,a the old c is the second axis, so (0,0,1/2) turns into (0,1/2,0).
  EXPECT_NE(mc::Output_Text.find("Anti-centring vector #   1   (0,1/2,0)"), std::string::npos);
}

TEST_F(Moltheo, OperatorListWithTimeInversionAndPrimes) {
  // With no group chosen the list is just its heading, with nothing after the colon and one line
  // break fewer than the heading of a real group.
  mc::List_Symmetry_Operators();
  EXPECT_EQ(mc::Output_Text,
            "\r\n Full List of Symmetry Operators and Symbols of Group: \r\n " + std::string(66, '=') + "\r\n\r\n");
  go("3");
  mc::List_Symmetry_Operators();
  const std::string head =
      "\r\n Full List of Symmetry Operators and Symbols of Group: P_S1\r\n " + std::string(66, '=') + "\r\n\r\n\r\n";
  // The last operator line has no line ending, unlike the lines before it.
  EXPECT_EQ(mc::Output_Text, head +
                                 "SymmOp   1:  x,y,z, 1                       Symbol: 1\r\n"
                                 "SymmOp   2:  x,y,z+1/2,-1                   Symbol: t' (0,0,1/2)");
  EXPECT_EQ(text(mc::F_Output), mc::Output_Text);
  // Every operator that reverses time ends in -1 and has a primed symbol.
  go("1200");
  mc::List_Symmetry_Operators();
  const auto lines = lines_of(mc::Output_Text);
  // Five lines come before the operators: the empty first line, the title, the rule and two empty
  // ones. The 64 is the multiplicity of group 1200.
  ASSERT_EQ(lines.size(), 5u + 64u);
  for (std::size_t k = 5; k < lines.size(); ++k) {
    const auto& l = lines[k];
    const std::size_t sym = l.find("Symbol: ");
    ASSERT_NE(sym, std::string::npos) << l;
    // The search starts at the symbol column, so only a prime in the symbol itself counts.
    const bool primed = l.find('\'', sym) != std::string::npos;
    // Only the 44 characters before the symbol are searched, so that a minus sign within the
    // symbol or its translation is not taken for time reversal.
    const bool reversed = l.substr(0, 44).find(",-1") != std::string::npos;
    EXPECT_EQ(primed, reversed) << l;
    // The cut at 44 above holds only while the symbol column starts there in every line.
    EXPECT_EQ(sym, 44u) << l;
  }
}

// Checks positions and moments together, since a symmetry operator acts on them differently: the
// position ignores time reversal, the moment changes sign with it.
TEST_F(Moltheo, OrbitWithMoments) {
  // Before any Go!: the atom alone.
  put(mc::F_Atom, "0.1 0.2 0.3 1 2 3");
  ASSERT_TRUE(mc::List_Atom_Orbit());
  const std::string head = "\r\n  Equivalent positions and moments of the atom provided in Orbit of an Atom\r\n  " +
                           std::string(73, '=') + "\r\n\r\n";
  EXPECT_EQ(mc::Output_Text, head + "  1:   0.100000  0.200000  0.300000  M=   1.000000  2.000000  3.000000\r\n");
  // P2': the two-fold axis along b with time reversal.
  go("10");
  // Commas separate the six numbers as well as blanks do.
  put(mc::F_Atom, "0.1, 0.2, 0.3, 1, 2, 3");
  ASSERT_TRUE(mc::List_Atom_Orbit());
  // The axis takes (x,y,z) to (-x,y,-z), so 0.1 and 0.3 become 0.9 and 0.7 within the cell. It
  // turns the moment (1,2,3) into (-1,2,-3), and time reversal flips that to (1,-2,3).
  EXPECT_EQ(mc::Output_Text, head +
                                 "  1:   0.100000  0.200000  0.300000  M=   1.000000  2.000000  3.000000\r\n"
                                 "  2:   0.900000  0.200000  0.700000  M=   1.000000 -2.000000  3.000000\r\n");
  // On the axis the moment is held perpendicular to it: my goes.
  put(mc::F_Atom, "0 0.2 0 1 2 3");
  ASSERT_TRUE(mc::List_Atom_Orbit());
  // The operator maps this atom onto itself, so the moment must equal its own image (mx,-my,mz),
  // which forces my to 0. The orbit has one entry, not two.
  EXPECT_EQ(mc::Output_Text, head + "  1:   0.000000  0.200000  0.000000  M=   1.000000  0.000000  3.000000\r\n");
  // Unreadable fields change nothing.
  const std::string before = mc::Output_Text;
  // The cases are a prompt text, five numbers instead of six, an empty field and a last item that
  // is not a number.
  for (const char* bad :
       {"Enter coordinates & moments in this field as 6 real numbers", "0.1 0.2 0.3 1 2", "", "1 2 3 4 5 x"}) {
    put(mc::F_Atom, bad);
    script().expect_box("Error Message", "The coordinates in (x,y,z)-field are not correct!").answer_box(1);
    EXPECT_FALSE(mc::List_Atom_Orbit()) << bad;
    EXPECT_EQ(mc::Output_Text, before);
    EXPECT_EQ(text(mc::F_Output), before);
  }
}

// The listed group is taken from the number field, not from the current group. Both are 10 at
// first because Go! filled the field; later the field is set to 3 alone.
TEST_F(Moltheo, FullInformationByTheNumberField) {
  go("10");
  put(mc::F_Setting, "a,b,c;0,0,0");
  mc::Magnetic_Symmetry_Dialog(mc::F_Full_Info);
  const auto standard = lines_of(mc::Output_Text);
  // Guards the fixed indices used next, which would read past the end of a short listing.
  ASSERT_GT(standard.size(), 8u);
  EXPECT_EQ(standard[1], " Full information on Magnetic Space Group: 3.3         ");
  EXPECT_EQ(standard[2], " " + std::string(49, '='));
  EXPECT_NE(mc::Output_Text.find("Common BNS-OG Description"), std::string::npos);
  EXPECT_NE(mc::Output_Text.find("Number of operators:   2"), std::string::npos);
  // Typed with a blank after the semicolon, the identity asks for the
  // transformed entry (no operators); an origin shift is a setting too.
  for (const char* s : {"a,b,c; 0,0,0", "a,b,c;0,0,0.5"}) {
    put(mc::F_Setting, s);
    mc::Magnetic_Symmetry_Dialog(mc::F_Full_Info);
    EXPECT_NE(mc::Output_Text.find("in non-standard setting"), std::string::npos) << s;
    EXPECT_EQ(mc::Output_Text.find("Number of operators"), std::string::npos) << s;
  }
  // Still the output of the loop's last pass: the shift typed as 0.5 is reported as the fraction
  // 1/2.
  EXPECT_NE(mc::Output_Text.find("standard setting to: (a,b,c; 0,0,1/2)"), std::string::npos) << mc::Output_Text;
  // Another number lists another group and leaves the current one.
  put(mc::F_Setting, "a,b,c;0,0,0");
  ASSERT_TRUE(gk::field_put_int(mc::F_Number, 3));
  ASSERT_TRUE(gk::field_put_check(mc::F_Full_Info_OG, true));
  mc::Magnetic_Symmetry_Dialog(mc::F_Full_Info);
  // Group 3 has the BNS number 1.3, as group 10 above had 3.3.
  EXPECT_EQ(lines_of(mc::Output_Text)[1], " Full information on Magnetic Space Group: 1.3         ");
  EXPECT_NE(mc::Output_Text.find("Opechowski-Guccione"), std::string::npos);
  // Full Info only lists, so the group that the operator list and the orbit work on must not
  // change.
  EXPECT_EQ(mc::Current_Group.Shubnikov_Number, 10);
}

// The steps share one set of typed axes and angles. Each press starts again from those fields and
// not from the cell of the press before.
TEST_F(Moltheo, MetricsDataWithItsSetting) {
  put(mc::F_Axes, "5 6 7");
  put(mc::F_Angles, "90 100 90");
  put(mc::F_Setting, "");
  mc::Magnetic_Symmetry_Dialog(mc::F_Metrics);
  // An empty setting is replaced in the field by the standard one, so the user sees what was used.
  EXPECT_EQ(text(mc::F_Setting), "a,b,c;0,0,0");
  EXPECT_EQ(mc::Output_Text, qv::cell_metrics_listing::Cell_Metrics_Text(mc::Current_Cell));
  EXPECT_FLOAT_EQ(mc::Current_Cell.Lengths[0], 5.0f);
  // The origin plays no part: the cell stays.
  put(mc::F_Setting, "a,b,c;0,0,1/2");
  mc::Magnetic_Symmetry_Dialog(mc::F_Metrics);
  EXPECT_FLOAT_EQ(mc::Current_Cell.Lengths[0], 5.0f);
  EXPECT_FLOAT_EQ(mc::Current_Cell.Angles[1], 100.0f);
  put(mc::F_Setting, "b, c, a; 0,0,0");
  mc::Magnetic_Symmetry_Dialog(mc::F_Metrics);
  // New axes b,c,a give the lengths 6, 7 and 5. The tolerance allows for rounding in the
  // transformation.
  EXPECT_NEAR(mc::Current_Cell.Lengths[0], 6.0f, 1e-4f);
  EXPECT_NEAR(mc::Current_Cell.Lengths[1], 7.0f, 1e-4f);
  EXPECT_NEAR(mc::Current_Cell.Lengths[2], 5.0f, 1e-4f);
  // The first angle lies between the second and third axes, now the old c and a, so it takes over
  // the 100 degrees of the old beta.
  EXPECT_NEAR(mc::Current_Cell.Angles[0], 100.0f, 1e-3f);
  EXPECT_NEAR(mc::Current_Cell.Angles[1], 90.0f, 1e-3f);
  EXPECT_NEAR(mc::Current_Cell.Angles[2], 90.0f, 1e-3f);
  EXPECT_NE(mc::Output_Text.find("         a =       6.0000"), std::string::npos);
  // An unreadable setting is reported and the untransformed cell listed.
  put(mc::F_Setting, "a,b,c");
  script().expect_box("Error Message").answer_box(1);
  mc::Magnetic_Symmetry_Dialog(mc::F_Metrics);
  // The value is 5 and not the 6 of the last transformation, which shows that the cell was read
  // anew from the fields.
  EXPECT_FLOAT_EQ(mc::Current_Cell.Lengths[0], 5.0f);
  // The angles field blank: nothing, and no message.
  const std::string before = mc::Output_Text;
  // Blank angles end the command silently, whereas blank axes bring up a message, as the failure
  // table shows.
  put(mc::F_Angles, "");
  mc::Magnetic_Symmetry_Dialog(mc::F_Metrics);
  EXPECT_EQ(mc::Output_Text, before);
}

// Each row presses one button with one fault and expects exactly one box. Group numbers 0 and 1652
// lie just outside the valid range, a group of one blank counts as missing, and a,a,c repeats an
// axis and so has determinant 0.
TEST_F(Moltheo, MessagesOfTheFailureTable) {
  const struct {
    int button;
    const char* group;   // field 1001
    int number;          // field 1011
    const char* axes;    // field 1045
    const char* angles;  // field 1048
    const char* setting;
    const char* message;  // "" for the look-up's or another module's
  } cases[] = {
      {mc::F_Go, "", 0, "", "", "a,b,c;0,0,0", "The symbol or the number of a group must be given"},
      {mc::F_Family_BNS, " ", 0, "", "", "a,b,c;0,0,0", "The symbol of a Crystallographic Space Group must be given!"},
      {mc::F_Family_OG, "", 0, "", "", "a,b,c;0,0,0", "The symbol of a Crystallographic Space Group must be given!"},
      {mc::F_Full_Info, "", 0, "", "", "a,b,c;0,0,0", "Bad Magnetic Space Group Number"},
      {mc::F_Full_Info, "", 1652, "", "", "a,b,c;0,0,0", "Bad Magnetic Space Group Number"},
      {mc::F_Full_Info, "", 5, "", "", "a,b,c 0,0,0", ""},
      {mc::F_Metrics, "", 0, "", "90 90 90", "a,b,c;0,0,0", "The unit cell parameters must be given"},
      {mc::F_Metrics, "", 0, "5 5", "90 90 90", "a,b,c;0,0,0", "Bad unit cell parameters!"},
      {mc::F_Metrics, "", 0, "5 5 5", "90 x 90", "a,b,c;0,0,0", "Bad unit cell angles!"},
      {mc::F_Metrics, "", 0, "5 5 5", "90 90 250", "a,b,c;0,0,0", ""},
      {mc::F_Metrics, "", 0, "5 5 5", "90 90 90", "a,a,c;0,0,0", ""},
      {mc::F_Go, "1", 0, "", "", "a,b;0,0,0", ""},
  };
  for (const auto& c : cases) {
    // All five fields are written for every row, so no value from the row before can cause or hide
    // a message.
    put(mc::F_Group, c.group);
    ASSERT_TRUE(gk::field_put_int(mc::F_Number, c.number));
    put(mc::F_Axes, c.axes);
    put(mc::F_Angles, c.angles);
    put(mc::F_Setting, c.setting);
    if (*c.message != '\0')
      script().expect_box("Error Message", c.message).answer_box(1);
    else
      script().expect_box("Error Message").answer_box(1);
    mc::Magnetic_Symmetry_Dialog(c.button);
    // No steps left means that the box did appear and was answered; without this check a missing
    // box would be blamed on a later row.
    EXPECT_EQ(h->steps_left(), 0u) << c.button << " " << c.message;
  }
}

TEST_F(Moltheo, ListMagneticGroupsThroughDialog103) {
  // Cancel lists nothing and leaves the output as it was.
  go("1200");
  const std::string before = mc::Output_Text;
  // The steps are queued before the command, because the selection dialog opens and closes within
  // that one call.
  script()
      .expect_shown(mc::Selection_Dialog)
      .select_radio(mc::Selection_Dialog, 1039)
      .press(mc::Selection_Dialog, 2);
  mc::Magnetic_Symmetry_Dialog(mc::F_List_Groups);
  EXPECT_EQ(mc::Output_Text, before);
  EXPECT_EQ(text(mc::F_Output), before);
  // Whichever way the selection dialog closes, the main dialog must be current again, or later
  // field access would go to the wrong one.
  EXPECT_EQ(gk::current_dialog(), mc::Main_Dialog);
  script()
      .expect_shown(mc::Selection_Dialog)
      .select_radio(mc::Selection_Dialog, 1039)
      .select_radio(mc::Selection_Dialog, 1047)
      .press(mc::Selection_Dialog, 1);
  mc::Magnetic_Symmetry_Dialog(mc::F_List_Groups);
  const auto lines = lines_of(mc::Output_Text);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[1], " List of Magnetic Space Group of type: 2 for Crystal System: Cubic       ");
  EXPECT_EQ(lines[2], " " + std::string(71, '='));
  // From index 4 on, each line is a group line: type 2 groups have no transformation line to break
  // the pattern.
  for (std::size_t k = 4; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].substr(lines[k].size() - 8), "  Type:2") << lines[k];
    // The number fills four columns from index 19, padded with blanks that stoi skips.
    const int n = std::stoi(lines[k].substr(19, 4));
    // The cubic groups are the last block, 1503 to 1651.
    EXPECT_TRUE(n >= 1503 && n <= 1651) << lines[k];
  }
  EXPECT_EQ(gk::current_dialog(), mc::Main_Dialog);
}

TEST_F(Moltheo, LongListingsAreBuiltWholeAndCutInTheField) {
  // System 3 with type choice 1 takes all types of the orthorhombic groups, 99 to 660, enough to
  // pass the limit of the field.
  mc::List_Magnetic_Groups_By_Type(3, 1);
  EXPECT_GT(mc::Output_Text.size(), 65500u);
  // The last group of the block is present, so the module's own text is complete.
  EXPECT_NE(mc::Output_Text.find("-> Number:  660 "), std::string::npos);
  const std::string shown = text(mc::F_Output);
  EXPECT_LE(shown.size(), 65500u);
  const std::string closing = " ... (listing cut at 65500 characters; the whole text is in Tor_Pelu.txt when written)";
  ASSERT_GT(shown.size(), closing.size());
  EXPECT_EQ(shown.substr(shown.size() - closing.size()), closing);
  // Apart from the closing line, the field holds an unchanged beginning of the whole text.
  EXPECT_EQ(shown.substr(0, shown.size() - closing.size()), mc::Output_Text.substr(0, shown.size() - closing.size()));
  // The cut falls after a line ending, so no line is shown in part.
  EXPECT_EQ(shown.substr(shown.size() - closing.size() - 2, 2), "\r\n");
  // The group line of the type list.
  EXPECT_EQ(lines_of(mc::Output_Text)[4],
            "  #   1 -> Number:   99 BNS: 16.1         P222            OG: 16.1.99      P222            Type:1");
  // A transformation has a line of its own under its group, so line index and group count drift
  // apart from here on.
  EXPECT_EQ(lines_of(mc::Output_Text)[8], "           OG-BNS transformation: (2a,b,c; 0,0,0)");
}

}  // namespace
