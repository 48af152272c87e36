// Every group of the database set by Go! against the ISO-MAG decode and
// spglib's operators (with its magnetic point group), the three ways of naming a group, and the family and
// crystal-system lists against the decode.
#include <algorithm>

#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"
#include "calculators/magnetic_calculator/tests/reference_groups.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"

namespace {

using namespace moltheo_test;

// Brings vectors into the form of the references: 24ths within one cell, sorted because the order
// in the group is not compared. For example 1/2 becomes 12, and so does -1/2. Entries before from
// are left out.
std::vector<Vec24> sorted24(const std::vector<qv::math3d::Vector3<float>>& v, std::size_t from) {
  std::vector<Vec24> out;
  for (std::size_t i = from; i < v.size(); ++i) out.push_back({To24(v[i][0]), To24(v[i][1]), To24(v[i][2])});
  std::sort(out.begin(), out.end());
  return out;
}

// Builds the same keys as the operator reference, so that two sets can be compared without regard
// to order. An operator held twice collapses into one key and leaves the set short.
std::set<Op_Key> ops_of(const qv::magnetic::Magnetic_Space_Group_Type& g) {
  std::set<Op_Key> out;
  // The count comes from Multiplicity and not from the size of the operator array.
  for (int k = 0; k < g.Multiplicity; ++k) {
    Op_Key key;
    const auto& op = g.Operators[static_cast<std::size_t>(k)];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        std::get<0>(key)[static_cast<std::size_t>(3 * (i - 1) + (j - 1))] = op.Rotation(i, j);
    // Translation is indexed from 0, while Rotation above is indexed from 1.
    std::get<1>(key) = {To24(op.Translation[0]), To24(op.Translation[1]), To24(op.Translation[2])};
    // Only the sign of the phase is kept, to match the reference's time-reversal sign.
    std::get<2>(key) = g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase < 0 ? -1 : 1;
    out.insert(key);
  }
  return out;
}

const char* centre_text(const std::string& c) {
  if (c == "none") return "Non-Centrosymmetric";
  if (c == "origin") return "Centrosymmetric, -1@the origin";
  if (c == "off") return "Centrosymmetric, -1 not @the origin";
  // No centre text of the calculator equals this, so an unknown word in the reference shows up as
  // a mismatch.
  return "?";
}

// Groups of family Ccca whose base operators hold -1 only with the
// translation (1/2,1/2,0): the group record calls them centrosymmetric off
// the origin, though (-1|0,0,0) is among their operators once the C
// centring is applied, as the decode shows.
const std::set<int> Centre_Off_Origin_In_Record = {609, 610, 613, 614, 616, 617, 618};

// The expected magnetic point groups by BNS number (data/gen_point_group_references.py
// checks each against the order and the time reversal of the group's operators).
const std::map<std::string, std::string>& Point_Groups() {
  // Built on the first call and kept, since the test asks for it once per group.
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    // A file that cannot be opened gives an empty table, which the size check in the test turns
    // into a failure.
    std::ifstream in(QV_MOLTHEO_DATA "/magnetic_point_groups.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto p = Split(line, '|');
      // The first part is the key and the third the point group; the second is not used. A line
      // with another number of parts is dropped and leaves the table short.
      if (p.size() == 3) t[p[0]] = p[2];
    }
    return t;
  }();
  return table;
}

// Runs Go! for each number and compares what the dialog shows, what the group record holds and
// what the output lists, so an error in any one of them is told apart from the others.
TEST_F(Moltheo, EveryGroupAgreesWithTheDecodeAndSpglib) {
  const auto& ref = Reference_Groups();
  // Stops the test at once if the reference is incomplete, because the loop indexes it up to 1651.
  ASSERT_EQ(ref.size(), 1651u);
  ASSERT_EQ(Point_Groups().size(), 1651u);
  int failures = 0;
  // After 20 failing groups the loop ends, so a general fault does not flood the report.
  for (int n = 1; n <= 1651 && failures < 20; ++n) {
    const Reference_Group& r = ref[static_cast<std::size_t>(n - 1)];
    go(std::to_string(n));
    const auto& g = mc::Current_Group;
    // For the listed exceptions the expected text is changed only if the decode says origin; any
    // other word is still compared as it stands.
    const std::string want_centre =
        Centre_Off_Origin_In_Record.count(n) != 0 && r.centre == "origin" ? centre_text("off") : centre_text(r.centre);
    const bool fields = integer(mc::F_Number) == n && text(mc::F_BNS_Symbol) == r.bns_symbol &&
                        text(mc::F_OG_Symbol) == r.og_symbol && text(mc::F_Lattice) == r.lattice &&
                        integer(mc::F_Multiplicity) == r.multiplicity && text(mc::F_Centre) == want_centre &&
                        g.BNS_Number.trimmed() == r.bns_number && g.OG_Number.trimmed() == r.og_number &&
                        g.Group_Type == r.type && text(mc::F_Point_Group) == Point_Groups().at(r.bns_number);
    // Copies are sorted because the shared reference is constant.
    std::vector<Vec24> rc = r.centrings, ra = r.anticentrings;
    std::sort(rc.begin(), rc.end());
    std::sort(ra.begin(), ra.end());
    // The first entry of Centring_Vectors is skipped, as the reference and the output count only
    // the vectors after it; the anti-centring vectors are compared from the start.
    const bool vectors = sorted24(g.Centring_Vectors, 1) == rc && sorted24(g.Anticentring_Vectors, 0) == ra;
    // The output text holds one line per vector.
    const auto lines = lines_of(mc::Output_Text);
    const auto count = [&](const char* what) {
      return static_cast<std::size_t>(std::count_if(
          lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
    };
    // Checks the printed text separately from the vectors in the record: a group with one centring
    // and two anti-centring vectors must give one and two lines.
    const bool listed = count("Lattice centring vector #") == rc.size() && count("Anti-centring vector #") == ra.size();
    const bool operators = ops_of(g) == r.ops;
    if (!(fields && vectors && listed && operators)) {
      ++failures;
      // The four flags tell which comparison failed, and the shown fields follow so that they can
      // be held against the reference.
      ADD_FAILURE() << "group " << n << " (" << r.bns_number << ") fields " << fields << " vectors " << vectors
                    << " listed " << listed << " operators " << operators << ": " << text(mc::F_BNS_Symbol) << " "
                    << text(mc::F_OG_Symbol) << " " << text(mc::F_Lattice) << " " << integer(mc::F_Multiplicity) << " "
                    << text(mc::F_Centre) << " " << text(mc::F_Point_Group);
    }
  }
}

// Takes every 17th group, from 1 to 1650, which reaches all parts of the table without the cost of
// a full run.
TEST_F(Moltheo, NumberBnsSymbolAndOgSymbolGiveTheSameGroup) {
  const auto& ref = Reference_Groups();
  ASSERT_EQ(ref.size(), 1651u);
  for (int n = 1; n <= 1651; n += 17) {
    const Reference_Group& r = ref[static_cast<std::size_t>(n - 1)];
    // A symbol names the first group, in order, that has it in either
    // notation.
    const auto first_with = [&](const std::string& s) {
      // Both notations are searched together in each entry, so an earlier group with this text as
      // its OG symbol wins over a later one with it as its BNS symbol.
      for (std::size_t k = 0; k < ref.size(); ++k)
        if (ref[k].bns_symbol == s || ref[k].og_symbol == s) return static_cast<int>(k + 1);
      return 0;
    };
    go(r.bns_symbol);
    EXPECT_EQ(mc::Current_Group.Shubnikov_Number, first_with(r.bns_symbol)) << r.bns_symbol;
    go(r.og_symbol);
    EXPECT_EQ(mc::Current_Group.Shubnikov_Number, first_with(r.og_symbol)) << r.og_symbol;
    // If an earlier group has the same symbol, Go! rightly lands there, and the BNS symbol of
    // group n would not be the one shown.
    if (first_with(r.og_symbol) == n) {
      EXPECT_EQ(text(mc::F_BNS_Symbol), r.bns_symbol);
    }
  }
}

// The group numbers and the transformation lines of a listing.
struct Listed {
  std::vector<int> numbers;
  std::vector<std::string> transformations;
};

// The label differs between the family list and the type list, so the caller passes it. Numbers
// and transformations are gathered apart, each in listing order.
Listed listed_groups(const std::string& text, std::string_view label) {
  Listed out;
  for (const auto& l : Split(text, '\n')) {
    const std::size_t p = l.find(label);
    // The four characters after the label hold the padded number; stoi skips the blanks.
    if (p != std::string::npos) out.numbers.push_back(std::stoi(l.substr(p + label.size(), 4)));
    const std::size_t t = l.find("OG-BNS transformation: ");
    if (t != std::string::npos) {
      // 23 is the length of the label searched for above.
      std::string s = l.substr(t + 23);
      // The split is at the line feed only, which leaves the carriage return at the end.
      if (!s.empty() && s.back() == '\r') s.pop_back();
      out.transformations.push_back(s);
    }
  }
  return out;
}

// Whether two transformation texts give the same matrix and origin, the
// origin modulo whole cells.
bool same_transformation(const std::string& a, const std::string& b) {
  // Texts are compared by value because the same transformation can be written in different ways,
  // with or without blanks or with another origin in the same lattice. A text that cannot be read
  // counts as different.
  qv::math3d::Matrix3<float> ma, mb;
  qv::text::Row3 oa{}, ob{};
  qv::text::Get_Transformation_From_Text(qv::text::Remove_Blanks(a), ma, oa);
  // The error state is shared, so it is read after each call, before the second call can change
  // it.
  if (qv::text::Text_Error_State.flag) return false;
  qv::text::Get_Transformation_From_Text(qv::text::Remove_Blanks(b), mb, ob);
  if (qv::text::Text_Error_State.flag) return false;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(ma(i, j) - mb(i, j)) > 1e-5f) return false;
    // A difference near a whole number is accepted: origins 1/2 and -1/2 differ by 1 and count as
    // the same.
    const float d = oa[i - 1] - ob[i - 1];
    if (std::fabs(d - std::round(d)) > 1e-5f) return false;
  }
  return true;
}

// Families 0 and 231 lie on either side of the 230 space groups and must give the heading alone.
// Each family is listed in both notations, as a group can belong to different families in BNS and
// OG.
TEST_F(Moltheo, FamilyListsHoldTheDecodesGroups) {
  const auto& ref = Reference_Groups();
  ASSERT_EQ(ref.size(), 1651u);
  // The family is the number before the first point: 62.441 gives 62.
  const auto family_of = [](const std::string& number) { return std::stoi(number.substr(0, number.find('.'))); };
  for (int f = 0; f <= 231; ++f) {
    for (bool og : {false, true}) {
      mc::List_Magnetic_Family(std::to_string(f), og);
      std::vector<int> want;
      for (std::size_t k = 0; k < ref.size(); ++k)
        if (family_of(og ? ref[k].og_number : ref[k].bns_number) == f) want.push_back(static_cast<int>(k + 1));
      // Reads the list from the module's text and not from the field, which may be cut.
      const Listed got = listed_groups(mc::Output_Text, " -> Group Number: ");
      ASSERT_EQ(got.numbers, want) << (og ? "OG" : "BNS") << " family " << f;
      if (f == 0 || f == 231) {
        EXPECT_EQ(mc::Output_Text, std::string("\r\n List of the ") + (og ? "OG" : "BNS") +
                                       " Family of Magnetic Space Group: " + std::to_string(f) + "\r\n " +
                                       std::string(56, '=') + "\r\n\r\n");
      }
    }
  }
  // A family named by the symbol of its first group, case significant.
  mc::List_Magnetic_Family("Pnma", false);
  const Listed pnma = listed_groups(mc::Output_Text, " -> Group Number: ");
  ASSERT_FALSE(pnma.numbers.empty());
  // Pnma is space group 62, and the point keeps a longer number from matching.
  EXPECT_EQ(ref[static_cast<std::size_t>(pnma.numbers[0] - 1)].bns_number.substr(0, 3), "62.");
  mc::List_Magnetic_Family("pnma", false);
  // The lower-case spelling must find no group.
  EXPECT_TRUE(listed_groups(mc::Output_Text, " -> Group Number: ").numbers.empty());
}

TEST_F(Moltheo, TypeListsAndTransformationsHoldTheDecodes) {
  const auto& ref = Reference_Groups();
  ASSERT_EQ(ref.size(), 1651u);
  // First group of each crystal system, with 1652 closing the last one: system s runs from first[s
  // - 1] to first[s] - 1, so system 3 is 99 to 660.
  const int first[8] = {1, 8, 99, 661, 1231, 1339, 1503, 1652};
  for (int s = 1; s <= 7; ++s)
    for (int t = 1; t <= 5; ++t) {
      mc::List_Magnetic_Groups_By_Type(s, t);
      std::vector<int> want;
      std::vector<std::string> transformations;
      for (int n = first[s - 1]; n < first[s]; ++n) {
        const Reference_Group& r = ref[static_cast<std::size_t>(n - 1)];
        // Choice 1 means all types, and choices 2 to 5 mean types 1 to 4.
        if (t == 1 || r.type == t - 1) {
          want.push_back(n);
          // Only type 4 groups have a transformation line, so the two lists differ in length.
          if (r.type == 4) transformations.push_back(r.transformation);
        }
      }
      const Listed got = listed_groups(mc::Output_Text, " -> Number: ");
      ASSERT_EQ(got.numbers, want) << "system " << s << " type " << t;
      // Equal lengths are required before the loop pairs the entries by index.
      ASSERT_EQ(got.transformations.size(), transformations.size());
      for (std::size_t k = 0; k < transformations.size(); ++k)
        EXPECT_TRUE(same_transformation(got.transformations[k], transformations[k]))
            << got.transformations[k] << " against " << transformations[k];
    }
}

}  // namespace
