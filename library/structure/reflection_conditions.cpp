/*
 * Finds a group's reflection conditions by trying index triples that break each rule and asking
 * Check_Hkl_Absent about them. The gates taken from the group select the tests, a Tester makes and
 * counts the trials, and the number of each rule whose trials are all absent is collected.
 * Condition_Listing turns the numbers into text lines, which are then written to a unit or
 * gathered in a vector. The texts come from one shared table that must be filled before a listing
 * is made; the search itself works on numbers and does not need it.
 */
#include "library/structure/reflection_conditions.h"

#include <functional>

#include "library/spacegroups/filled_table.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::reflections {
namespace {

using Text80 = runtime::Fixed_Text<Condition_Text_Length>;
// Shared by all callers in the process. Until it is filled, record(n) gives null, which
// Reflection_Condition_Texts turns into an empty text.
sg_tables::Filled_Table<Text80, Num_Condition_Texts> condition_table;

using symmetry::SpaceGroup_Type;

// Crystal-system and class gates of the tests.
struct Gates {
  // At most one of the first four flags is set, while hex and six_m are read from other fields and
  // are independent of them. A group that sets no flag still gets the integral tests and zonal
  // tests 25 to 27, but no serial test.
  bool mono, ortho, tetra, cubic, hex, six_m;
};

// The comparisons are case-sensitive, so "monoclinic" would set no flag and the group would
// silently lose tests.
Gates gates_of(const SpaceGroup_Type& g) {
  const std::string_view cs = g.Crystal_System.view();
  return {cs.starts_with("Monoclinic"), cs.starts_with("Orthorhombic"), cs.starts_with("Tetragonal"),
          cs.starts_with("Cubic"), g.Lattice_Symbol(1) == 'h', g.Laue_Class.view().starts_with("6/m")};
}

// These four return true when an index breaks the rule. They compare the remainder with 0 and not
// with 1 because % keeps the sign of the dividend: -3 % 2 is -1, and a test for 1 would miss the
// negative odd indices.
bool odd(int v) { return v % 2 != 0; }
bool not4(int v) { return v % 4 != 0; }
bool not3(int v) { return v % 3 != 0; }
bool not6(int v) { return v % 6 != 0; }

// Counts the trials and the absent ones.
class Tester {
 public:
  // Keeps a reference, so the group must outlive the Tester. The count runs on over all tests made
  // with the same object.
  explicit Tester(const SpaceGroup_Type& g) : g_(g) {}
  int num_tests() const { return n_; }

  // Every trial absent (and at least one trial made).
  bool cube(const std::function<bool(int, int, int)>& breaks) {
    // Starts true, so a rule that no triple in range breaks would pass; each rule used here is
    // broken by small indices, as h+k=2n is by (1, 0, 0). The call to absent stands left of && so
    // that every breaking triple is tried and counted even after one has failed. For h+k=2n that
    // makes 2 * 7 * 6 * 13 = 1092 trials, from 7 even and 6 odd values of h and k and 13 of l.
    bool all = true;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l)
          if (breaks(h, k, l)) all = absent({h, k, l}) && all;
    return all;
  }
  // The zone spanned by two free indices p, q in -6..6, trial (p, q) ->
  // index triple.
  bool zone(const std::function<Hkl(int, int)>& index, const std::function<bool(int, int)>& breaks) {
    // The same p and q go to both functions: breaks judges the free indices and index places them
    // in the triple. The two must therefore agree on which index is p and which is q.
    bool all = true;
    for (int p = -6; p <= 6; ++p)
      for (int q = -6; q <= 6; ++q)
        if (breaks(p, q)) all = absent(index(p, q)) && all;
    return all;
  }
  // `which` is the position of the only non-zero index: 0 for h00, 1 for 0k0, 2 for 00l. The
  // origin is never tried, as 0 satisfies every rule used; odd leaves six trials, ±1, ±3 and ±5.
  bool axis(int which, const std::function<bool(int)>& breaks) {
    bool all = true;
    for (int p = -6; p <= 6; ++p) {
      if (!breaks(p)) continue;
      Hkl h{0, 0, 0};
      h[static_cast<std::size_t>(which)] = p;
      all = absent(h) && all;
    }
    return all;
  }

 private:
  bool absent(const Hkl& h) {
    ++n_;
    return Check_Hkl_Absent(h, g_);
  }
  const SpaceGroup_Type& g_;
  int n_ = 0;
};

// The order of the rules must follow texts 1 to 6, since the number stored is the position plus
// one. Each function returns true for a triple that breaks the rule: (1, 1, 0) breaks the fifth,
// having mixed parities, but not the sixth, as -1+1+0 = 0. A triple that breaks one of the first
// three rules also has mixed parities, so a group that passes rule 5 passes 1 to 3 as well.
void integral(Tester& t, std::vector<int>& found) {
  const std::function<bool(int, int, int)> rules[6] = {
      [](int h, int k, int) { return odd(h + k); },
      [](int, int k, int l) { return odd(k + l); },
      [](int h, int, int l) { return odd(h + l); },
      [](int h, int k, int l) { return odd(h + k + l); },
      [](int h, int k, int l) { return !(odd(h) == odd(k) && odd(k) == odd(l)); },
      [](int h, int k, int l) { return not3(-h + k + l); },
  };
  for (int i = 0; i < 6; ++i)
    if (t.cube(rules[i])) found.push_back(i + 1);
}

void zonal(Tester& t, const Gates& s, std::vector<int>& found) {
  const bool motc = s.mono || s.ortho || s.tetra || s.cubic;
  const bool oc = s.ortho || s.cubic, tc = s.tetra || s.cubic;
  // first and second refer to the free indices of the zone and not to places in the triple: with
  // hhl, second tests l, and with hkh it tests k.
  auto first = [](int p, int) { return odd(p); };
  auto second = [](int, int q) { return odd(q); };
  auto sum2 = [](int p, int q) { return odd(p + q); };
  auto sum4 = [](int p, int q) { return not4(p + q); };
  // With p = 1, q = 2 the sum is 4 and the triple is skipped; with p = q = 1 it is 3, so for hhl
  // the reflection (1, 1, 1) must be absent.
  auto p2q4 = [](int p, int q) { return not4(2 * p + q); };   // 2h+l, 2h+k
  auto q2p4 = [](int p, int q) { return not4(p + 2 * q); };   // h+2k
  // The gate is checked first, so a test that is shut out makes no trials and adds nothing to the
  // count. Calls must stay in rising order of n to keep the numbers ascending.
  auto test = [&](int n, bool gate, const std::function<Hkl(int, int)>& index,
                  const std::function<bool(int, int)>& breaks) {
    if (gate && t.zone(index, breaks)) found.push_back(n);
  };
  auto zero_kl = [](int k, int l) { return Hkl{0, k, l}; };
  auto h_zero_l = [](int h, int l) { return Hkl{h, 0, l}; };
  auto hk_zero = [](int h, int k) { return Hkl{h, k, 0}; };
  auto hhl = [](int h, int l) { return Hkl{h, h, l}; };
  auto hmhl = [](int h, int l) { return Hkl{h, -h, l}; };
  auto hkk = [](int h, int k) { return Hkl{h, k, k}; };
  auto hkmk = [](int h, int k) { return Hkl{h, k, -k}; };
  auto hkh = [](int h, int k) { return Hkl{h, k, h}; };
  // Texts 38 and 39 write this zone as -h k h. Since h runs symmetrically over -6..6, both forms
  // cover the same triples, and changing the sign of h changes 2h+k by 4h, which leaves the mod 4
  // rule as it was.
  auto hkmh = [](int h, int k) { return Hkl{h, k, -h}; };
  // The four-index texts are tested with three indices by leaving out the third, which is minus
  // the sum of the first two: h h -2h l becomes (h, h, l). The return keeps hexagonal groups out
  // of tests 7 to 18 and 28 to 39.
  if (s.hex) {
    test(19, true, hmhl, second);
    test(20, true, zero_kl, second);
    test(21, true, h_zero_l, second);
    test(22, true, hhl, second);
    test(23, true, [](int h, int l) { return Hkl{2 * h, -h, l}; }, second);
    // The doubled index reaches ±12 here and in the next test, beyond the ±6 of the free indices.
    test(24, true, [](int h, int l) { return Hkl{h, -2 * h, l}; }, second);
    // Makes the same trials as test 22, so texts 22 and 25 are found together or not at all.
    test(25, true, hhl, second);
    test(26, true, hkk, first);
    test(27, true, hkh, second);
    return;
  }
  test(7, motc, zero_kl, first);
  test(8, motc, zero_kl, second);
  test(9, motc, zero_kl, sum2);
  test(10, oc, zero_kl, sum4);
  test(11, motc, h_zero_l, first);
  test(12, motc, h_zero_l, second);
  test(13, motc, h_zero_l, sum2);
  test(14, oc, h_zero_l, sum4);
  test(15, motc, hk_zero, first);
  test(16, motc, hk_zero, second);
  test(17, motc, hk_zero, sum2);
  test(18, oc, hk_zero, sum4);
  // Tests 25 to 27 run for every group that is not hexagonal. Tests 28, 32 and 36 repeat their
  // trials behind narrower gates, so a cubic group gets these texts in pairs (25 with 28, 26 with
  // 32, 27 with 36) and a tetragonal one only the first pair.
  test(25, true, hhl, second);
  test(26, true, hkk, first);
  test(27, true, hkh, second);
  test(28, tc, hhl, second);
  test(29, tc, hhl, p2q4);
  test(30, tc, hmhl, second);
  test(31, tc, hmhl, p2q4);
  test(32, s.cubic, hkk, first);
  test(33, s.cubic, hkk, q2p4);
  test(34, s.cubic, hkmk, first);
  test(35, s.cubic, hkmk, q2p4);
  test(36, s.cubic, hkh, second);
  test(37, s.cubic, hkh, p2q4);
  test(38, s.cubic, hkmh, second);
  test(39, s.cubic, hkmh, p2q4);
}

// The trials of a weaker rule are contained in those of a stronger one, so weaker texts are listed
// too: a 6/m or 6/mmm group on a hexagonal lattice that passes l=6n gets all of 52 to 58.
void serial(Tester& t, const Gates& s, std::vector<int>& found) {
  const bool motc = s.mono || s.ortho || s.tetra || s.cubic;
  const bool moc = s.mono || s.ortho || s.cubic, tc = s.tetra || s.cubic;
  // One test can add several texts because the absences alone do not tell the axes apart: 41 and
  // 43 both give 4n.
  auto test = [&](std::initializer_list<int> texts, bool gate, int axis, const std::function<bool(int)>& breaks) {
    if (gate && t.axis(axis, breaks)) found.insert(found.end(), texts);
  };
  for (int a = 0; a < 2; ++a) {  // h00, then 0k0
    // Gives texts 40 to 43 for h00 and 44 to 47 for 0k0.
    const int base = 40 + 4 * a;
    test({base}, motc, a, odd);
    test({base + 1}, s.cubic, a, odd);
    test({base + 2, base + 3}, s.cubic, a, not4);
  }
  // Tetragonal groups are left out here and get text 49 for the same rule; cubic groups pass both
  // gates and get 48 and 49 together.
  test({48}, moc, 2, odd);
  test({49}, tc, 2, odd);
  test({50, 51}, tc, 2, not4);
  test({52}, s.hex, 2, odd);
  // The 62 and 64 axes are offered only for the 6/m classes; other hexagonal-family groups get
  // just 31 and 32 for l=3n.
  if (s.six_m)
    test({53, 54, 55, 56}, s.hex, 2, not3);
  else
    test({53, 54}, s.hex, 2, not3);
  test({57, 58}, s.hex && s.six_m, 2, not6);
}

std::string free_format(std::string_view text) {
  std::string rec;
  runtime::List_Directed_Record({text}, rec);
  return rec;
}

int write_lines(const std::vector<std::string>& lines, int unit) {
  for (const std::string& line : lines) {
    const int st = runtime::Write_Record(unit, line);
    if (st != runtime::Io_Ok) return st;
  }
  return runtime::Io_Ok;
}

// The search is made once on either path, since Condition_Listing makes its own. Without a unit
// its result is dropped and the status is Io_Ok.
int print_family(const SpaceGroup_Type& group, Condition_Family family, std::optional<int> unit) {
  if (!unit) {
    Search_Reflection_Conditions(group, family);
    return runtime::Io_Ok;
  }
  return write_lines(Condition_Listing(group, family), *unit);
}

}  // namespace

void Init_Condition_Texts() {
  condition_table.fill([](Text80* rows) {
    for (int i = 0; i < Num_Condition_Texts; ++i) rows[i].assign(detail::condition_text_literals[i]);
  });
}

bool Condition_Texts_Ready() { return condition_table.records() != nullptr; }

std::string_view Reflection_Condition_Texts(int n) {
  const Text80* t = condition_table.record(n);
  return t == nullptr ? std::string_view() : t->view();
}

Condition_Search Search_Reflection_Conditions(const SpaceGroup_Type& group, Condition_Family family) {
  Condition_Search out;
  // A new Tester for each call, so num_tests covers this family alone.
  Tester t(group);
  const Gates s = gates_of(group);
  switch (family) {
    case Condition_Family::Integral: integral(t, out.numbers); break;
    case Condition_Family::Zonal: zonal(t, s, out.numbers); break;
    case Condition_Family::Serial: serial(t, s, out.numbers); break;
  }
  out.num_tests = t.num_tests();
  return out;
}

std::vector<std::string> Condition_Listing(const SpaceGroup_Type& group, Condition_Family family) {
  static constexpr std::string_view titles[3] = {
      " >>> Integral reflections conditions for centred lattices:",
      " >>> Zonal reflections conditions for glide planes:",
      " >>> Serial reflections conditions for screw axes:"};
  static constexpr std::string_view none[3] = {"     =====>>> no general reflection condition",
                                               "     =====>>> no zonal reflection condition",
                                               "     =====>>> no serial reflection condition"};
  // The family's value indexes both arrays, so the enumerators must keep the order of the titles.
  const int f = static_cast<int>(family);
  std::vector<std::string> lines;
  lines.push_back(free_format(" "));
  lines.push_back(free_format(titles[f]));
  // 58 and 51 are the lengths of the integral and zonal titles; the serial title, one character
  // shorter, shares the 51.
  lines.push_back(free_format(std::string(f == 0 ? 58 : 51, '-')));
  lines.push_back(free_format(" "));
  const Condition_Search found = Search_Reflection_Conditions(group, family);
  // Each of these lines is 6 + 2 + 2 + 80 = 90 characters long, and a one-digit number is
  // right-justified, as in "     # 7: ".
  for (int n : found.numbers)
    lines.push_back(runtime::Format_Text("(a,i2,a,a)", {"     #", n, ": ", Text80(Reflection_Condition_Texts(n))}));
  if (found.numbers.empty()) lines.push_back(free_format(none[f]));
  return lines;
}

int Print_Integral_Conditions(const SpaceGroup_Type& group, std::optional<int> unit) {
  return print_family(group, Condition_Family::Integral, unit);
}
int Print_Zonal_Conditions(const SpaceGroup_Type& group, std::optional<int> unit) {
  return print_family(group, Condition_Family::Zonal, unit);
}
int Print_Serial_Conditions(const SpaceGroup_Type& group, std::optional<int> unit) {
  return print_family(group, Condition_Family::Serial, unit);
}

int Print_Reflection_Conditions(const SpaceGroup_Type& group, std::optional<int> unit) {
  // The three calls below do not fill the table themselves; without this line their listings would
  // carry blank texts.
  Init_Condition_Texts();
  int st = Print_Integral_Conditions(group, unit);
  if (st == runtime::Io_Ok) st = Print_Zonal_Conditions(group, unit);
  if (st == runtime::Io_Ok) st = Print_Serial_Conditions(group, unit);
  return st;
}

void Find_Reflection_Conditions(const SpaceGroup_Type& group, int& n_lines, std::vector<std::string>& lines) {
  Init_Condition_Texts();
  lines.clear();
  for (Condition_Family f : {Condition_Family::Integral, Condition_Family::Zonal, Condition_Family::Serial})
    for (std::string& line : Condition_Listing(group, f)) {
      // Blank heading records shrink to empty strings but remain in the list and in n_lines, so a
      // group without any condition still gives 3 * 5 = 15 lines.
      line.resize(static_cast<std::size_t>(runtime::Trimmed_Length(line)));
      lines.push_back(std::move(line));
    }
  n_lines = static_cast<int>(lines.size());
}

}  // namespace qv::reflections
