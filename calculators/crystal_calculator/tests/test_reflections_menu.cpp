// The reflections menu against cctbx (gen_reflections.py): multiplicities,
// absences, reductions into the asymmetric unit and equivalents with phases
// over every hkl with |h|, |k|, |l| <= 6 in 24 groups, the unique-reflection
// file against miller.build_set; and the screens' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/reflections_menu.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "library/spacegroups/set_spacegroup.h"

namespace qv::crystal_calculator {
namespace {

using test::Lines_Of;
using test::Run_Screen;
using reflections::Hkl;

// One group of the reference file, filled from a "group" line and the "mult" and "equiv" lines
// that follow it.
struct Group_Ref {
  std::string symbol;
  // Number of distinct reduced reflections expected when the whole box is reduced into the
  // asymmetric unit.
  int families = 0;
  std::vector<int> mult;  // loop order, negative when absent
  struct Equiv {
    Hkl h;
    // Phase in degrees under the index triple. An image given twice keeps one entry, so the size
    // of the map is the number of distinct equivalents.
    std::map<std::array<int, 3>, double> images;
  };
  std::vector<Equiv> equivalents;
};

// One interval of sin(theta)/lambda. The low_ fields describe the shortened list and are compared
// just when count exceeds Unique_List_Size; the bins and sums serve the complete list.
struct Interval_Ref {
  double s1, s2;
  int count, mult_sum;
  double inv_d_sum;
  std::vector<int> bins, mults;
  int low_count = 0;
  double low_sum = 0.0, low_max = 0.0;
};

struct File_Ref {
  std::string symbol;
  std::array<double, 6> cell{};
  std::vector<Interval_Ref> intervals;
};

struct Reference {
  std::vector<Group_Ref> groups;
  std::vector<File_Ref> files;
};

// Reads to the end of the line or to the first word that is not an integer.
std::vector<int> ints_of(std::istringstream& s) {
  std::vector<int> v;
  for (int x; s >> x;) v.push_back(x);
  return v;
}

// The file is parsed on the first call and the same object is returned afterwards, so the tests
// can hold references into it. A file that does not open leaves both lists empty, which the count
// of 24 groups in the first test rejects.
const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/reflections_cctbx.txt");
    // The first word of a line decides its kind. Detail lines go to the record pushed last, so a
    // "group" must come before its "mult" and "equiv", and a "file" and "interval" before their
    // bins; back() on an empty list is undefined. Lines with another first word are skipped.
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "group") {
        Group_Ref g;
        s >> g.families;
        // The symbol contains blanks, as in "P m -3 m", so the rest of the line is taken instead
        // of one word.
        std::getline(s >> std::ws, g.symbol);
        r.groups.push_back(g);
      } else if (key == "mult") {
        r.groups.back().mult = ints_of(s);
      } else if (key == "equiv") {
        Group_Ref::Equiv e;
        int n = 0;
        s >> e.h[0] >> e.h[1] >> e.h[2] >> n;
        for (int i = 0; i < n; ++i) {
          std::array<int, 3> h{};
          double p = 0;
          s >> h[0] >> h[1] >> h[2] >> p;
          e.images[h] = p;
        }
        r.groups.back().equivalents.push_back(e);
      } else if (key == "file") {
        File_Ref f;
        std::string rest;
        std::getline(s >> std::ws, rest);
        // The symbol ends at the bar and the cell starts three characters later. With "P 1 21/c 1
        // | 5 6 7 90 95 90" the bar is found at 10 and the cell is read from 13.
        const auto bar = rest.find(" | ");
        f.symbol = rest.substr(0, bar);
        std::istringstream c(rest.substr(bar + 3));
        for (double& v : f.cell) c >> v;
        r.files.push_back(f);
      } else if (key == "interval") {
        Interval_Ref i{};
        s >> i.s1 >> i.s2 >> i.count >> i.mult_sum >> i.inv_d_sum;
        r.files.back().intervals.push_back(i);
      } else if (key == "bins") {
        r.files.back().intervals.back().bins = ints_of(s);
      } else if (key == "mults") {
        r.files.back().intervals.back().mults = ints_of(s);
      } else if (key == "lowest") {
        Interval_Ref& i = r.files.back().intervals.back();
        s >> i.low_count >> i.low_sum >> i.low_max;
      }
    }
    return r;
  }();
  return ref;
}

// The 13 * 13 * 13 - 1 = 2196 reflections with l running fastest, from -6 -6 -6 to 6 6 6. The
// "mult" lines of the reference rely on this order, since the two are matched by index. 0 0 0 is
// left out because it is the answer that ends the screens.
std::vector<Hkl> box() {
  std::vector<Hkl> out;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l)
        if (h || k || l) out.push_back(Hkl{h, k, l});
  return out;
}

std::string answer_of(const Hkl& h) {
  return std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]);
}

// The lines of the console that begin with `head` (after any prompt text on
// the same line), with the head cut off.
std::vector<std::string> lines_after(const std::string& console, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& line : Lines_Of(console)) {
    // The head may stand anywhere in the line, and a line gives at most one entry, cut at the
    // first match.
    const auto at = line.find(head);
    if (at != std::string::npos) out.push_back(line.substr(at + head.size()));
  }
  return out;
}

Hkl read_hkl(const std::string& text) {
  Hkl h{};
  std::istringstream s(text);
  s >> h[0] >> h[1] >> h[2];
  return h;
}

TEST(ReflectionsMenu, MultiplicityAbsenceAndReductionEqualCctbxOverTheBox) {
  const std::vector<Hkl> hkls = box();
  // Without this check a missing reference file would make the loop below pass with nothing
  // compared.
  ASSERT_EQ(reference().groups.size(), 24u);
  for (const Group_Ref& g : reference().groups) {
    SCOPED_TRACE(g.symbol);
    ASSERT_EQ(g.mult.size(), hkls.size());
    std::string answers = g.symbol + "\n";
    // The blank line after each reflection is the Enter for the pause that follows its result. The
    // same answers drive options [6] and [3].
    for (const Hkl& h : hkls) answers += answer_of(h) + "\n\n";
    answers += "0 0 0\n";

    // Option [6].
    const auto mult = lines_after(Run_Screen(Reflection_Multiplicity, answers).console, "Multiplicity of reflection: ");
    ASSERT_EQ(mult.size(), hkls.size());
    // Option [3].
    const auto absent = lines_after(Run_Screen(Systematic_Absence, answers).console, " This reflexion IS");
    ASSERT_EQ(absent.size(), hkls.size());
    for (std::size_t i = 0; i < hkls.size(); ++i) {
      // After the head the text is "   1   0   0 :      6": twelve characters of indices, then the
      // colon at 13, so the number is read from 15 on.
      ASSERT_EQ(read_hkl(mult[i].substr(0, 12)), hkls[i]);
      // An absent reflection still has a multiplicity; the sign of the reference value carries the
      // absence alone and is dropped here.
      EXPECT_EQ(std::stoi(mult[i].substr(15)), std::abs(g.mult[i])) << answer_of(hkls[i]);
      // The head ends at "IS", so a rest that starts with " NOT" means the reflection is present,
      // and anything else means absent.
      EXPECT_EQ(absent[i].rfind(" NOT", 0) != 0, g.mult[i] < 0) << answer_of(hkls[i]);
    }

    // Option [1]: each reduced reflection is an equivalent of the input (or
    // of its Friedel mate) under the group's operators, and the box's
    // families give as many representatives as cctbx counts families.
    std::string asu = g.symbol + "\n\n";
    // Unlike the two screens above, this one pauses after the group and not after each reflection.
    for (const Hkl& h : hkls) asu += answer_of(h) + "\n";
    asu += "\n\n";
    const auto reduced = lines_after(Run_Screen(Asu_Reciprocal_Space, asu).console, "Equivalent reflection in A.U.: ");
    ASSERT_EQ(reduced.size(), hkls.size());
    symmetry::SpaceGroup_Type group;
    symmetry::Set_SpaceGroup(g.symbol, group);
    // Being an equivalent is not enough: a reduction that returned its input unchanged would pass
    // that check. The count of distinct results shows that a whole family ends in one reflection.
    std::set<std::array<int, 3>> representatives;
    for (std::size_t i = 0; i < hkls.size(); ++i) {
      const Hkl r = read_hkl(reduced[i]);
      representatives.insert(r);
      bool found = false;
      // The phase is of no account here, as just the indices are compared. The mate is accepted
      // too because the reduction treats h and -h as one reflection.
      for (const Phased_Reflection& e : Distinct_Equivalents(hkls[i], 0.0f, group))
        found = found || e.h == r || Hkl{-e.h[0], -e.h[1], -e.h[2]} == r;
      EXPECT_TRUE(found) << answer_of(hkls[i]) << " -> " << answer_of(r);
    }
    EXPECT_EQ(static_cast<int>(representatives.size()), g.families);
  }
}

TEST(ReflectionsMenu, EquivalentsAndPhasesEqualCctbx) {
  for (const Group_Ref& g : reference().groups) {
    SCOPED_TRACE(g.symbol);
    symmetry::SpaceGroup_Type group;
    symmetry::Set_SpaceGroup(g.symbol, group);
    const std::vector<Hkl> hkls = box();
    for (const Group_Ref::Equiv& e : g.equivalents) {
      // Option [4] on the screen: the entries two a line.
      const std::string console =
          Run_Screen(Equivalent_Reflections, g.symbol + "\n" + answer_of(e.h) + " 35\n\n\n\n\n0 0 0 0\n").console;
      std::vector<Phased_Reflection> listed;
      for (const std::string& line : Lines_Of(console)) {
        // Picks the listing out of the console by its shape: five blanks, then entries of 20
        // characters (three indices of 4 and a phase of 8), so 25 at least, with nothing but
        // numbers in the line.
        if (line.size() < 25 || line.rfind("     ", 0) != 0 || line.find_first_not_of(" -0123456789.") != std::string::npos)
          continue;
        std::istringstream s(line);
        // Reads four numbers at a time until the line ends, so a last line with a single entry
        // works as well.
        for (Phased_Reflection r; s >> r.h[0] >> r.h[1] >> r.h[2] >> r.phase;) listed.push_back(r);
      }
      ASSERT_EQ(listed.size(), e.images.size()) << answer_of(e.h);
      // The input itself heads the list with the phase as typed.
      EXPECT_EQ(listed.front().h, e.h);
      EXPECT_FLOAT_EQ(listed.front().phase, 35.0f);
      // Phases are unique for a reflection that is not absent.
      const auto at = std::find(hkls.begin(), hkls.end(), e.h) - hkls.begin();
      const bool absent = g.mult[static_cast<std::size_t>(at)] < 0;
      for (const Phased_Reflection& r : listed) {
        const auto it = e.images.find(r.h);
        ASSERT_NE(it, e.images.end()) << answer_of(r.h);
        // For an absent reflection, operators that lead to the same image give it different
        // phases, so just the indices can be compared.
        if (!absent) {
          // Phases are compared around the circle: 0.0 against 359.98 gives a difference of 0.02,
          // not -359.98.
          const double d = std::remainder(r.phase - it->second, 360.0);
          // One printed decimal is off by up to 0.05; the remaining 0.001 covers float rounding.
          EXPECT_LT(std::fabs(d), 0.051) << answer_of(r.h);  // F8.1
        }
      }
    }
  }
}

// The reflection lines of a unique-reflection file.
struct File_Row {
  Hkl h;
  int m, n;
  double inv_d;
};

// Rows start after the ruled line, and notes beginning with " =>" are passed over. Other lines of
// the body count as rows, even a blank one, which would give zeros. If all is given it receives
// the header and the notes too. A missing file gives no rows.
std::vector<File_Row> file_rows(const std::string& name, std::vector<std::string>* all = nullptr) {
  std::vector<File_Row> rows;
  std::ifstream in(name);
  bool body = false;
  for (std::string line; std::getline(in, line);) {
    if (all) all->push_back(line);
    if (line == "   ================================") {
      body = true;
      continue;
    }
    if (!body || line.rfind(" =>", 0) == 0) continue;
    File_Row r{};
    std::istringstream s(line);
    s >> r.h[0] >> r.h[1] >> r.h[2] >> r.m >> r.inv_d >> r.n;
    rows.push_back(r);
  }
  return rows;
}

// The stream prints six significant digits, so a cell value with more would reach the screen
// rounded.
std::string cell_answer(const std::array<double, 6>& c) {
  std::ostringstream s;
  for (double v : c) s << v << " ";
  return s.str();
}

// The intervals of a group are run in one session, each with its own output file, and the files
// are read back afterwards.
TEST(ReflectionsMenu, UniqueReflectionFileEqualsCctbxBuildSet) {
  for (const File_Ref& f : reference().files) {
    SCOPED_TRACE(f.symbol);
    std::string answers = f.symbol + "\n" + cell_answer(f.cell) + "\n";
    std::vector<std::string> names;
    for (std::size_t k = 0; k < f.intervals.size(); ++k) {
      names.push_back("scratch_unique_" + std::to_string(k) + ".hkl");
      const Interval_Ref& i = f.intervals[k];
      // std::to_string writes six decimals, so 0.5 is typed as 0.500000.
      answers += std::to_string(i.s1) + " " + std::to_string(i.s2) + "\n" + names.back() + "\n";
      if (i.count > Unique_List_Size) answers += "\n";  // the pause after the cut line
    }
    answers += "0 0\n";
    const auto s = Run_Screen(Unique_Reflections_File, answers);
    for (std::size_t k = 0; k < f.intervals.size(); ++k) {
      const Interval_Ref& i = f.intervals[k];
      std::vector<std::string> lines;
      const std::vector<File_Row> rows = file_rows(names[k], &lines);
      // Removed before the assertions, since a failing ASSERT leaves the test at once.
      std::remove(names[k].c_str());
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "    LIST OF UNIQUE REFLECTIONS");
      if (i.count > Unique_List_Size) {
        ASSERT_EQ(static_cast<int>(rows.size()), i.low_count);
        double sum = 0.0;
        for (const File_Row& r : rows) sum += r.inv_d;
        // The tolerance grows with the rows to cover the rounding of the printed values: 1e-5
        // each, 0.1 for 10000 rows.
        EXPECT_NEAR(sum, i.low_sum, 1e-5 * i.low_count);
        EXPECT_NEAR(rows.back().inv_d, i.low_max, 2e-5);
        const std::string cut =
            " => Only the 10000 reflections of lowest sin(theta)/lambda are listed; the interval holds " +
            std::to_string(i.count);
        EXPECT_EQ(lines.back(), cut);
        EXPECT_NE(s.console.find(cut), std::string::npos);
        // The bins and sums below describe the complete interval and cannot match a shortened
        // list.
        continue;
      }
      ASSERT_EQ(static_cast<int>(rows.size()), i.count) << i.s1 << " " << i.s2;
      std::vector<int> bins(i.bins.size()), mults(i.bins.size());
      long mult_sum = 0;
      double inv_d_sum = 0.0, last = 0.0;
      int n = 0;
      for (const File_Row& r : rows) {
        // The last column numbers the rows from 1 without gaps.
        EXPECT_EQ(r.n, ++n);
        EXPECT_GE(r.inv_d, last - 1e-5);  // ordered by increasing 1/d
        last = r.inv_d;
        // 1/d runs up to 2 * s2, and the factor stretches that range a little. With s2 = 0.5 and
        // 10 bins, 1/d = 0.5 gives 4.94 and goes to bin 4, where the plain quotient would be 5, on
        // an edge. The largest, 1.0, gives 9.88 and stays in bin 9; min holds anything beyond in
        // the last bin.
        const int b = std::min<int>(static_cast<int>(bins.size()) - 1,
                                    static_cast<int>(r.inv_d / (2 * i.s2 * 1.0123457) * static_cast<double>(bins.size())));
        ++bins[static_cast<std::size_t>(b)];
        mults[static_cast<std::size_t>(b)] += r.m;
        mult_sum += r.m;
        inv_d_sum += r.inv_d;
      }
      EXPECT_EQ(mult_sum, i.mult_sum);
      EXPECT_NEAR(inv_d_sum, i.inv_d_sum, 1e-5 * i.count);
      EXPECT_EQ(bins, i.bins);
      EXPECT_EQ(mults, i.mults);
    }
  }
}

TEST(ReflectionsMenu, ScreenEdgeCases) {
  // 48 equivalents of 1 2 3 in P m -3 m: 24 lines, a pause after lines 12
  // and 24, then the final pause.
  auto s = Run_Screen(Equivalent_Reflections, "221\n1 2 3 10\n\n\n\n0 0 0 45\n");
  // Keeps the lines with two entries, told by their length: 5 blanks, 20 characters, 10 between
  // and 20 again, 55 in all.
  std::vector<std::string> listing;
  for (const std::string& line : Lines_Of(s.console))
    if (line.size() == 5 + 20 + 10 + 20) listing.push_back(line);
  ASSERT_EQ(listing.size(), 24u);
  EXPECT_EQ(listing[0].substr(0, 25), "        1   2   3    10.0");
  EXPECT_NE(s.console.find("  Space Group: P m -3 m"), std::string::npos);
  // 0 0 0 45 left the option: the group was not asked again.
  EXPECT_EQ(lines_after(s.console, " => Space Group (HM/Hall/Num): ").size(), 1u);

  // Multiplicities of the worked cases.
  s = Run_Screen(Reflection_Multiplicity, "221\n1 0 0\n\n1 2 3\n\n0 0 0\n");
  // 1 0 0 has three places for the index and two signs, 6 in all; 1 2 3 has 6 orders and 8 sign
  // choices, 48.
  EXPECT_NE(s.console.find("      Multiplicity of reflection:    1   0   0 :      6"), std::string::npos);
  EXPECT_NE(s.console.find("      Multiplicity of reflection:    1   2   3 :     48"), std::string::npos);

  // Option [1] in P 1: 1 2 3 and -1 -2 -3 go to one reflection; two
  // integers are asked again without a message.
  s = Run_Screen(Asu_Reciprocal_Space, "1\n\n1 2 3\n1 2\n-1 -2 -3\n\n\n");
  const auto red = lines_after(s.console, "Equivalent reflection in A.U.: ");
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(red[0], red[1]);

  // Option [2]: a centric group prints the equivalents in the unit; an
  // acentric group whose unit holds only the mate prints nothing.
  s = Run_Screen(Reflection_To_Asu, "P -1\n-1 -2 -3 20\n\n0 0 0 0\n");
  EXPECT_EQ(lines_after(s.console, " Reflection in asymmetric unit: ").size(), 1u);
  s = Run_Screen(Reflection_To_Asu, "P 1\n-1 -2 -3 20\n\n0 0 0 0\n");
  EXPECT_EQ(lines_after(s.console, " Reflection in asymmetric unit: ").size(), 0u);

  // Indices beyond what the listings hold are refused before any routine.
  s = Run_Screen(Reflection_Multiplicity, "221\n2147483647 0 0\n\n0 0 0\n");
  EXPECT_NE(s.console.find(" => Miller indices must lie between -499 and 499 ... retry!"), std::string::npos);
  EXPECT_EQ(s.console.find("Multiplicity of reflection:"), std::string::npos);
  // 1e40 is beyond the largest float, about 3.4e38, and must still be answered with the message on
  // the range.
  s = Run_Screen(Equivalent_Reflections, "221\n1 2 3 1e40\n\n0 0 0 0\n");
  EXPECT_NE(s.console.find(" => The phase must lie above -3600 and at most 3600 degrees ... retry!"), std::string::npos);
}

TEST(ReflectionsMenu, UniqueFileIntervalOrderCellAndNames) {
  // 0.5 0.1 gives the list of 0.1 0.5, with 0.5000 first; a rejected cell
  // is asked again; a blank name is asked again; the same name replaces the
  // file; 0 0 leaves, -1 0 as well.
  const std::string cell = "5 6 7 90 95 90\n";
  auto s = Run_Screen(Unique_Reflections_File,
                      "P 1 21/c 1\n5 6 7 90 190 90\n" + cell + "0.5 0.1\n\nscratch_u1.hkl\n0.1 0.5\nscratch_u2.hkl\n" +
                          "0.1 0.5\nscratch_u2.hkl\n-1 0\n");
  EXPECT_NE(s.console.find(" Bad cell parameters"), std::string::npos);
  EXPECT_NE(s.console.find("the name is blank"), std::string::npos);
  std::vector<std::string> a, b;
  const auto ra = file_rows("scratch_u1.hkl", &a), rb = file_rows("scratch_u2.hkl", &b);
  std::remove("scratch_u1.hkl");
  std::remove("scratch_u2.hkl");
  ASSERT_FALSE(ra.empty());
  ASSERT_EQ(ra.size(), rb.size());
  for (std::size_t i = 0; i < ra.size(); ++i) EXPECT_EQ(ra[i].h, rb[i].h);
  const auto limits = [](const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
      if (l.rfind(" => List of reflections within: ", 0) == 0) return l;
    return std::string();
  };
  EXPECT_EQ(limits(a), " => List of reflections within:   0.5000  0.1000 1/Ang");
  EXPECT_EQ(limits(b), " => List of reflections within:   0.1000  0.5000 1/Ang");
  // 1/d is twice sin(theta)/lambda: the last row lies at or below 1/d = 1.
  EXPECT_LE(ra.back().inv_d, 1.0 + 1e-5);
  // A limit wrongly taken as 1/d itself would end the list near 0.5.
  EXPECT_GT(ra.back().inv_d, 0.9);
  // A second interval asked only the interval and the name.
  EXPECT_EQ(lines_after(s.console, " Unit Cell Parameters").size(), 2u);
  // Three intervals and the -1 0 that leaves. The blank name repeated just the question for the
  // name.
  EXPECT_EQ(lines_after(s.console, " INTERVAL in Sin_Theta/Lambda").size(), 4u);
  // A file that cannot be created names itself and is asked again.
  s = Run_Screen(Unique_Reflections_File,
                 "P 1\n" + cell + "0.1 0.3\nno_such_dir/x.hkl\nscratch_u3.hkl\n0 0\n");
  EXPECT_NE(s.console.find(" => The file \"no_such_dir/x.hkl\" cannot be written: it cannot be created ... retry!"),
            std::string::npos);
  EXPECT_FALSE(file_rows("scratch_u3.hkl").empty());
  std::remove("scratch_u3.hkl");
  // A folder in the file's place is named and asked again; it stays, with
  // nothing left beside it.
  std::filesystem::create_directories("scratch_u4.hkl/inside");
  s = Run_Screen(Unique_Reflections_File, "P 1\n" + cell + "0.1 0.3\nscratch_u4.hkl\nscratch_u3.hkl\n0 0\n");
  EXPECT_NE(s.console.find(" => The file \"scratch_u4.hkl\" cannot be written: it cannot be replaced ... retry!"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("scratch_u4.hkl/inside"));
  // The final dot in the prefix leaves out the folder itself and matches files named after it with
  // something appended.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("scratch_u4.hkl.", 0), 0u) << e.path();
  std::filesystem::remove_all("scratch_u4.hkl");
  std::remove("scratch_u3.hkl");
}

}  // namespace
}  // namespace qv::crystal_calculator
