/*
 * Checks the lattice routines in both directions: from a letter to its centring vectors, and from
 * vectors back to a letter, with a membership test for single translations in between.
 * Make_Centring_Vectors writes its result to the shared Current_Lattice and Parsed_Letter, which a
 * later blank symbol or a test with letter Z reads again, so the order of calls inside a test
 * matters. Failures are reported through the shared Symmetry_Error_State, which also outlives a
 * test; Find_Lattice_Symbol is therefore called after an explicit reset wherever a clear flag is
 * expected. The last test runs the naming and membership routines over 530 reference settings.
 */
#include "library/spacegroups/lattice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

namespace {

using namespace symmetry;
using Vec3 = std::array<float, 3>;
using runtime::Fixed_Text;

constexpr float third = One_Third, two_thirds = Two_Thirds;

std::string letter_of(const Fixed_Text<1>& t) { return t.str(); }

// Completed vectors come from float sums reduced to the cell, so thirds need not be bit-equal: 2 *
// (2/3) - 1 in float is about 3e-8 away from the float nearest 1/3. A NaN component is near
// nothing.
bool near(const Vec3& a, const Vec3& b, float tol = 1.0e-6f) {
  return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol && std::fabs(a[2] - b[2]) <= tol;
}

TEST(Lattice, ThirdsAreTheNearestFloats) {
  // The bit patterns pin the constants because other tests compare vectors holding thirds with
  // exact equality.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(One_Third), 0x3EAAAAABu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(Two_Thirds), 0x3F2AAAABu);
  EXPECT_EQ(One_Third, 1.0f / 3.0f);
  EXPECT_EQ(Two_Thirds, 2.0f / 3.0f);
  // Lattice codes start at 1 with P, while the array starts at 0.
  const auto& r = Conventional_Centrings[Lattice_R - 1];
  EXPECT_EQ(r.Vectors[0], (Vec3{two_thirds, third, third}));
  EXPECT_EQ(r.Vectors[1], (Vec3{third, two_thirds, two_thirds}));
}

TEST(Lattice, MakeCentringVectorsFromConventionalLetters) {
  const struct {
    const char* symbol;
    char letter;
    int code, points;
    std::vector<Vec3> vectors;  // after the null vector
  } cases[] = {
      {"-I 4bd 2", 'I', 5, 2, {{0.5f, 0.5f, 0.5f}}},
      {"r", 'R', 6, 3, {{two_thirds, third, third}, {third, two_thirds, two_thirds}}},
      {"  P 21/c", 'P', 1, 1, {}},
      {"-a 2", 'A', 2, 2, {{0.0f, 0.5f, 0.5f}}},
      {"B", 'B', 3, 2, {{0.5f, 0.0f, 0.5f}}},
      {"c 2/c", 'C', 4, 2, {{0.5f, 0.5f, 0.0f}}},
      {"F d -3 m", 'F', 7, 4, {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}},
  };
  for (const auto& c : cases) {
    Make_Centring_Vectors("Q");  // a failure first: the next call must clear it
    Make_Centring_Vectors(c.symbol);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.symbol;
    EXPECT_EQ(letter_of(Current_Lattice.Lattice_Letter), std::string(1, c.letter)) << c.symbol;
    // Parsed_Letter keeps the character as typed, while Lattice_Letter is in upper case: "r" gives
    // r in the first and R in the second.
    EXPECT_EQ(letter_of(Parsed_Letter), std::string(1, c.symbol[std::string(c.symbol).find_first_not_of(" -")]));
    EXPECT_EQ(Current_Lattice.Lattice_Code, c.code) << c.symbol;
    // Must hold before the loop below, which indexes the expected vectors by this count.
    ASSERT_EQ(Current_Lattice.Num_Lattice_Points, c.points) << c.symbol;
    EXPECT_EQ(Current_Lattice.Centring_Vectors[0], (Vec3{0, 0, 0}));
    for (int k = 1; k < c.points; ++k)
      EXPECT_EQ(Current_Lattice.Centring_Vectors[k], c.vectors[k - 1]) << c.symbol << " vector " << k;
  }
}

TEST(Lattice, MakeCentringVectorsUnconventionalAndFailures) {
  // The second vector lies outside the cell on purpose: it has to be stored as it is, not reduced
  // to (1/2, 1/2, 0).
  const std::vector<Vec3> given = {{0.25f, 0.25f, 0.25f}, {1.5f, -0.5f, 0.0f}};

  Make_Centring_Vectors("X", 2, given);  // X is a synonym of Z; vectors stored as given
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(letter_of(Current_Lattice.Lattice_Letter), "Z");
  EXPECT_EQ(Current_Lattice.Lattice_Code, Lattice_Z);
  ASSERT_EQ(Current_Lattice.Num_Lattice_Points, 3);
  EXPECT_EQ(Current_Lattice.Centring_Vectors[1], given[0]);
  EXPECT_EQ(Current_Lattice.Centring_Vectors[2], given[1]);

  // An explicit count of 0 is accepted and leaves the null vector alone, unlike a call with the
  // letter only, which fails in the table below.
  Make_Centring_Vectors("z", 0, {});
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Current_Lattice.Lattice_Code, Lattice_Z);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 1);

  // A count beyond the array reads only the array.
  Make_Centring_Vectors("Z", 5, given);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 3);

  // The stored letter is the one parsed, in the case it was typed, even though the message for x
  // speaks of its synonym Z. The count of 192 fails because the null vector would make it 193
  // points.
  const struct {
    const char* symbol;
    bool with_vectors;
    int n;
    const char* message;
    const char* stored;
  } failures[] = {
      {"Q", false, 0, "Wrong Lattice Symbol Q", "Q"},
      {" -q 2", false, 0, "Wrong Lattice Symbol q", "q"},
      {"Z", false, 0, "Unconventional Lattice Symbol Z needs centring vectors", "Z"},
      {"x", false, 0, "Unconventional Lattice Symbol Z needs centring vectors", "x"},
      {"Z", true, 192, " Too many centring vectors: a lattice holds at most 192 points", "Z"},
      {"\xC3\xA9", false, 0, "Wrong Lattice Symbol \xC3", "\xC3"},
  };
  // Make_Centring_Vectors neither merges repeats nor completes the set, so copies of a single
  // vector are enough to reach the limit.
  const std::vector<Vec3> many(200, Vec3{0.5f, 0.0f, 0.0f});
  for (const auto& f : failures) {
    // Starting from C, with code 4 and two points, makes it visible that a failure keeps the old
    // code but cuts the points back to the null vector.
    Make_Centring_Vectors("C");
    if (f.with_vectors)
      Make_Centring_Vectors(f.symbol, f.n, many);
    else
      Make_Centring_Vectors(f.symbol);
    EXPECT_TRUE(Symmetry_Error_State.flag) << f.symbol;
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), f.message) << f.symbol;
    EXPECT_EQ(Current_Lattice.Lattice_Code, Lattice_C) << f.symbol;  // kept
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 1) << f.symbol;
    EXPECT_EQ(letter_of(Current_Lattice.Lattice_Letter), f.stored) << f.symbol;
  }

  // 191 vectors after the null vector fill the lattice exactly.
  Make_Centring_Vectors("Z", 191, many);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 192);

  // A blank symbol rebuilds the letter parsed before.
  Make_Centring_Vectors("I");
  Make_Centring_Vectors("P");
  Make_Centring_Vectors("   ");
  EXPECT_EQ(letter_of(Current_Lattice.Lattice_Letter), "P");
  // The letter is remembered even when it is refused, so the blank symbol that follows fails in
  // the same way.
  Make_Centring_Vectors("Q");
  Make_Centring_Vectors("");
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), "Wrong Lattice Symbol Q");
}

// The expected set leaves out the null vector, and its order counts: given vectors first, then
// those added by completion.
struct Find_Case {
  const char* what;
  std::vector<Vec3> in;
  const char* symbol;
  std::vector<Vec3> out;  // the completed set, in order
};

TEST(Lattice, FindLatticeSymbolCompletesAndNames) {
  const Find_Case cases[] = {
      {"nothing", {}, "P", {}},
      {"null vector", {{0, 0, 0}}, "P", {}},
      {"near-null", {{0.0002f, 0.0002f, 0.0001f}}, "P", {}},
      {"repeat", {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, "C", {{0.5f, 0.5f, 0}}},
      {"repeat within 0.0006", {{0.5f, 0.5f, 0.5f}, {0.5002f, 0.5f, 0.4999f}}, "I", {{0.5f, 0.5f, 0.5f}}},
      {"A", {{0, 0.5f, 0.5f}}, "A", {{0, 0.5f, 0.5f}}},
      {"B", {{0.5f, 0, 0.5f}}, "B", {{0.5f, 0, 0.5f}}},
      {"I among nulls", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}}, "I", {{0.5f, 0.5f, 0.5f}}},
      {"two faces", {{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, "F",
       {{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}},
      {"obverse R", {{two_thirds, third, third}}, "R",
       {{two_thirds, third, third}, {third, two_thirds, two_thirds}}},
      {"reverse R", {{third, two_thirds, third}}, "Z",
       {{third, two_thirds, third}, {two_thirds, third, two_thirds}}},
      {"half a", {{0.5f, 0, 0}}, "Z", {{0.5f, 0, 0}}},
      {"I and A", {{0.5f, 0.5f, 0.5f}, {0, 0.5f, 0.5f}}, "Z",
       {{0.5f, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0.5f, 0, 0}}},
      {"quarters", {{0.25f, 0.25f, 0.25f}}, "Z",
       {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}}},
      {"C given twice and I", {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0}}, "Z",
       {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}}},
  };
  for (const auto& c : cases) {
    // The array needs room for the vectors that completion adds; the filler 9 would show if a slot
    // counted in n had not been written.
    std::vector<Vec3> v(Max_Lattice_Points, Vec3{9, 9, 9});
    std::copy(c.in.begin(), c.in.end(), v.begin());
    // In and out: the number of vectors given goes in, the size of the completed set comes back.
    int n = static_cast<int>(c.in.size());
    Fixed_Text<3> symbol("???");
    // The error state may still hold a failure from an earlier test, such as the refused Q that
    // ends the one before.
    Reset_Symmetry_Error();
    Find_Lattice_Symbol(n, v, symbol);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.what;
    // The letter is followed by blanks up to the width of the field, so none of the question marks
    // may remain.
    EXPECT_EQ(symbol.view(), std::string(c.symbol) + "  ") << c.what;
    ASSERT_EQ(n, static_cast<int>(c.out.size())) << c.what;
    for (int k = 0; k < n; ++k) EXPECT_TRUE(near(v[k], c.out[k])) << c.what << " vector " << k;
  }
  // n = 0 leaves the array alone.
  std::vector<Vec3> v(2, Vec3{0.5f, 0.5f, 0});
  int n = 0;
  Fixed_Text<1> symbol;
  Find_Lattice_Symbol(n, v, symbol);
  EXPECT_EQ(v[0], (Vec3{0.5f, 0.5f, 0}));
  EXPECT_EQ(symbol.str(), "P");
}

TEST(Lattice, FindLatticeSymbolNeverWritesPastItsCapacity) {
  Fixed_Text<1> symbol;
  // R needs two slots: exactly full is fine, one slot is not enough.
  std::vector<Vec3> two = {{two_thirds, third, third}, {9, 9, 9}};
  int n = 1;
  Reset_Symmetry_Error();
  Find_Lattice_Symbol(n, two, symbol);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(symbol.str(), "R");
  EXPECT_EQ(n, 2);

  std::vector<Vec3> store = {{two_thirds, third, third}, {9, 9, 9}};
  // The span covers one of the two stored vectors, so the second acts as a guard that must keep
  // its value. The set needs two, (2/3, 1/3, 1/3) and its double.
  std::span<Vec3> one(store.data(), 1);
  n = 1;
  Find_Lattice_Symbol(n, one, symbol);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Too many centring vectors: the completed set needs more than 1");
  // An incomplete set gets Z, never the letter it might have had, and n stays at the number of
  // slots filled.
  EXPECT_EQ(symbol.str(), "Z");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(store[1], (Vec3{9, 9, 9}));

  // A component just above the tolerance gives a multiplier bound of 1429:
  // the set would grow past any array, and stops at the capacity.
  std::vector<Vec3> big(Max_Lattice_Points + 8, Vec3{7, 7, 7});
  // The bound is 1 / 0.0007 = 1428.6, rounded up.
  big[0] = {0.0007f, 0.5f, 0};
  n = 1;
  Reset_Symmetry_Error();
  Find_Lattice_Symbol(n, big, symbol);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(),
            " Too many centring vectors: the completed set needs more than 192");
  EXPECT_EQ(n, Max_Lattice_Points);
  // The array is 8 longer than a lattice may be, so it is the lattice limit that stops the growth
  // here, not the size of the span.
  EXPECT_EQ(big[Max_Lattice_Points], (Vec3{7, 7, 7}));

  // Not a number, or infinite: refused before any arithmetic.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    std::vector<Vec3> v = {{0.5f, bad, 0}};
    n = 1;
    Reset_Symmetry_Error();
    Find_Lattice_Symbol(n, v, symbol);
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(),
              " Centring vector with a component that is not a finite number");
    EXPECT_EQ(symbol.str(), "Z");
  }
  // Negative counts count as 0.
  n = -3;
  // The array still holds the vectors of the overflow case; the answer P shows that none of them
  // is read.
  Find_Lattice_Symbol(n, big, symbol);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(symbol.str(), "P");
}

// Whole-number translations belong to any lattice, even under an unknown letter such as Q.
// Otherwise the first character decides, in either case, after reduction to the cell: (-1/3, 1/3,
// 1/3) is (2/3, 1/3, 1/3), an R vector. A leading blank is not skipped here, so " C" does not
// count as C.
TEST(Lattice, TestLatticeTranslationByLetter) {
  const struct {
    Vec3 v;
    const char* letter;
    bool want;
  } cases[] = {
      {{0.5f, 0.5f, 0.5f}, "I", true},   {{0.5f, 0.5f, 0.5f}, "F", false},
      {{1.5f, 0.5f, 0}, "C", true},      {{1.5f, 0.5f, 0}, "c ", true},
      {{1, 0, -2}, "P", true},           {{1, 0, -2}, "Q1", true},
      {{0.5f, 0.5f, 0}, "P", false},     {{0.5f, 0.5f, 0}, "A1", false},
      {{0.5f, 0.5f, 0}, " C", false},    {{0, -0.5f, 1.5f}, "a", true},
      {{0.5f, 2, 0.5f}, "B", true},      {{0.5f, 0.5f, 0}, "B", false},
      {{-1.0f / 3, 1.0f / 3, 1.0f / 3}, "R", true}, {{1.0f / 3, 2.0f / 3, 2.0f / 3}, "r", true},
      {{1.0f / 3, 2.0f / 3, 1.0f / 3}, "R", false}, {{0.5f, 0, 0.5f}, "f", true},
      {{0.5f, 0.5f, 0.5f}, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Test_Lattice_Translation(c.v, c.letter), c.want)
        << c.v[0] << "," << c.v[1] << "," << c.v[2] << " '" << c.letter << "'";
}

TEST(Lattice, ZTestsTheCurrentLatticeAndTheExplicitFormTheGivenOne) {
  const Vec3 quarter{0.25f, 0.25f, 0.25f};
  const std::vector<Vec3> quarters = {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}};
  // Sets the lattice that the letter Z refers to in the next calls.
  Make_Centring_Vectors("Z", 3, quarters);
  EXPECT_TRUE(Test_Lattice_Translation(quarter, "Z"));
  EXPECT_FALSE(Test_Lattice_Translation(quarter, "z"));  // lower case: integrality alone
  // Another lattice built since: the letter form follows it...
  Make_Centring_Vectors("I");
  EXPECT_FALSE(Test_Lattice_Translation(quarter, "Z"));
  // ...while the explicit form tests the lattice points it is given.
  const std::vector<Vec3> group_points = {{0, 0, 0}, quarters[0], quarters[1], quarters[2]};
  // Compared modulo whole cells: (1.25, -0.75, 0.25) reduces to (1/4, 1/4, 1/4).
  EXPECT_TRUE(Test_Lattice_Translation(Vec3{1.25f, -0.75f, 0.25f}, group_points));
  EXPECT_FALSE(Test_Lattice_Translation(Vec3{0.25f, 0.5f, 0.25f}, group_points));
  // With no lattice points given, a whole-number translation still passes.
  EXPECT_TRUE(Test_Lattice_Translation(Vec3{2, 0, -1}, std::span<const Vec3>()));
  // A count set by a user beyond the storage is never read past.
  Current_Lattice.Num_Lattice_Points = 100000;
  EXPECT_FALSE(Test_Lattice_Translation(Vec3{0.1f, 0.2f, 0.3f}, "Z"));
  // Puts a valid count back, since Current_Lattice is shared with whatever runs next.
  Make_Centring_Vectors("P");
}

// The lenient form ignores vectors that match no reference and falls back to P; the strict form
// answers Z as soon as one is unmatched, and also for four vectors that all match. Matching goes
// by rounded twelfths: 0.6667 * 12 = 8.0004 gives 8 and 0.3333 * 12 = 3.9996 gives 4, hence R. A
// value like 3.0e9 gives twelfths beyond a 32-bit integer and must simply stay unmatched.
TEST(Lattice, LetterFromVectorsLenientAndStrict) {
  const struct {
    std::vector<Vec3> v;
    const char* lenient;
    const char* strict;
  } cases[] = {
      {{}, "P", "P"},
      {{{0.5f, 0.5f, 0}}, "C", "C"},
      {{{0.5f, 0.5f, 0.5f}}, "I", "I"},
      {{{0.6667f, 0.3333f, 0.3333f}}, "R", "R"},
      {{{third, two_thirds, two_thirds}}, "R", "R"},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, "F", "F"},
      {{{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}}, "F", "F"},
      {{{-0.5f, 0.5f, 0}}, "P", "Z"},        // not reduced: unmatched
      {{{0.5f, 0.5f, 1}}, "P", "Z"},
      {{{0.49f, 0.5f, 0.5f}}, "I", "I"},     // 5.88 rounds to 6
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, "I", "I"},  // I wins over C
      {{{0, 0.5f, 0.5f}, {two_thirds, third, third}}, "R", "R"},
      {{{0.5f, 0.5f, 0}, {0, 0, 0}}, "C", "Z"},  // the null vector is no reference
      {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, "I", "Z"},
      {{{std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f}, {0.5f, 0.5f, 0}}, "C", "Z"},
      {{{3.0e9f, 0.5f, 0.5f}}, "P", "Z"},
  };
  for (const auto& c : cases) {
    // One character wider than the letter, so the padding is checked too.
    Fixed_Text<2> a("??"), b("??");
    Lattice_Letter_From_Vectors(static_cast<int>(c.v.size()), c.v, a);
    Get_Lattice_Type_Letter(static_cast<int>(c.v.size()), c.v, b);
    EXPECT_EQ(a.view(), std::string(c.lenient) + " ") << c.v.size() << " vectors, first "
                                                       << (c.v.empty() ? 0.f : c.v[0][0]);
    EXPECT_EQ(b.view(), std::string(c.strict) + " ") << c.v.size() << " vectors, first "
                                                     << (c.v.empty() ? 0.f : c.v[0][0]);
  }
}

// Every cctbx setting: its non-null lattice translations name its Hall letter,
// and each of them is a translation of its own lattice and not of P.
TEST(Lattice, EverySettingAgainstCctbx) {
  const auto& settings = symop_test::settings();
  // Guards against a short or empty reference list, with which the loop would pass without testing
  // much.
  ASSERT_EQ(settings.size(), 530u);
  for (const auto& s : settings) {
    std::vector<Vec3> given;
    // The reference translations are whole 24ths, in which halves and thirds are both exact: 12
    // and 16 stand for 1/2 and 2/3.
    for (const auto& t : s.ltr24) given.push_back(symop_test::from_24ths(t));
    std::vector<Vec3> v(Max_Lattice_Points);
    std::copy(given.begin(), given.end(), v.begin());
    int n = static_cast<int>(given.size());
    Fixed_Text<1> found, lenient, strict;
    Reset_Symmetry_Error();
    Find_Lattice_Symbol(n, v, found);
    const std::string want(1, s.hall_letter);
    EXPECT_FALSE(Symmetry_Error_State.flag) << s.hall;
    EXPECT_EQ(found.str(), want) << s.hall;
    // The given set is already complete, so completion must add nothing; the reference count
    // includes the null vector, n does not.
    EXPECT_EQ(n, s.n_ltr - 1) << s.hall;
    Lattice_Letter_From_Vectors(static_cast<int>(given.size()), given, lenient);
    Get_Lattice_Type_Letter(static_cast<int>(given.size()), given, strict);
    EXPECT_EQ(lenient.str(), want) << s.hall;
    EXPECT_EQ(strict.str(), want) << s.hall;
    for (const Vec3& c : given) {
      EXPECT_TRUE(Test_Lattice_Translation(c, want)) << s.hall;
      // Shifting by whole cells must not change the answer.
      EXPECT_TRUE(Test_Lattice_Translation(Vec3{c[0] - 1, c[1] + 2, c[2]}, want)) << s.hall;
      EXPECT_FALSE(Test_Lattice_Translation(c, "P")) << s.hall;
    }
  }
}

}  // namespace
