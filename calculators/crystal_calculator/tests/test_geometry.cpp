// The geometry menu and its options: directions against numpy and cctbx's
// metrics, the plane-lattice vectors and the zone planes against numpy brute
// force, the planes at an angle against a numpy search, the basis change
// against cctbx, the Euler frames against scipy (gen_geometry.py), the
// trapezoid search on hand-made faces, the cell menu, and the mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/basis_frames.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/directions.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "calculators/crystal_calculator/plane_lattice.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/trapezoids.h"
#include "calculators/crystal_calculator/zone_planes.h"
#include "library/structure/cell_settings.h"

namespace qv::crystal_calculator {
namespace {

using test::Lines_Of;
using test::Run_Screen;

// Reads a reference table, one row per line, leaving out empty lines and those starting with '#'.
// A word that is not wholly a number keeps its column as NaN and is appended to `words`, so column
// numbers also hold on mixed lines: "5 6 C 1.5" gives {5, 6, NaN, 1.5} and the word "C". With one
// such word per line, words[i] belongs to row i. A file that cannot be opened gives an empty
// table, which the callers' checks of the row count catch.
std::vector<std::vector<double>> rows_of(const std::string& name, std::vector<std::string>* words = nullptr) {
  std::vector<std::vector<double>> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> row;
    for (std::string w; s >> w;) {
      try {
        std::size_t used = 0;
        const double v = std::stod(w, &used);
        // stod stops at the first character it cannot use, so "2a+b,c,-b" would pass as the number
        // 2. Comparing the characters used with the length of the word sends such a text to
        // `words` instead.
        if (used == w.size()) {
          row.push_back(v);
          continue;
        }
      } catch (...) {
      }
      if (words) words->push_back(w);
      row.push_back(std::nan(""));
    }
    out.push_back(row);
  }
  return out;
}

// Builds the calculator's current cell from six values, three lengths and three angles, and marks
// it as given, since options that need a cell refuse to ask anything without that mark. The
// string_view is a view of the parameter `frame` itself and is valid during this call.
void set_cell(const double* p, char frame = 'C') {
  cell::Set_Cell_Params(cell::Vector3{float(p[0]), float(p[1]), float(p[2])}, cell::Vector3{float(p[3]), float(p[4]), float(p[5])},
                        Geometry_Cell, std::string_view(&frame, 1));
  Geometry_Cell_Given = true;
}

// A screen run on an already prepared state.
// The end of the input (which ends each screen here) is forgotten first.
test::Session screen(void (*option)(), const std::string& answers) {
  Calculator.input_ended = false;
  Calculator.ended_at.clear();
  // With `fresh` false the state is kept, so the option works on the cell the test has just set,
  // and the test can look at that state afterwards.
  return Run_Screen(option, answers, false);
}

// The numbers of the first line starting with `label`, read after it.
std::vector<double> numbers_after(const std::string& text, const std::string& label) {
  for (const std::string& l : Lines_Of(text)) {
    // The label may stand anywhere in the line, and the first line holding it is the one read. An
    // empty label matches at once and gives the numbers of the whole first line, which is how
    // single table rows are read further down.
    const std::size_t at = l.find(label);
    if (at == std::string::npos) continue;
    std::string rest = l.substr(at + label.size());
    for (char& c : rest)
      if (c == '[' || c == ']' || c == '*' || c == ':' || c == '(' || c == ')') c = ' ';
    std::istringstream s(rest);
    std::vector<double> v;
    for (std::string w; s >> w;) {
      try {
        std::size_t used = 0;
        const double x = std::stod(w, &used);
        // Words that are not wholly numbers are dropped. After the colons have become blanks,
        // "Angle:  90.00000 degrees  or  180-Angle:  90.00000" gives {90, 90}: "180-Angle" is
        // refused because stod uses three of its nine characters.
        if (used == w.size()) v.push_back(x);
      } catch (...) {
      }
    }
    return v;
  }
  // No line holds the label. Callers notice this through the size of the result, through at(),
  // which throws, or through a comparison with the expected numbers.
  return {};
}

// The nine views of a direction line: after the 11-character label, three
// groups of three fields of `w1`, `w2` and `w3` columns, two blanks after
// each of the first two groups.
std::vector<double> view_fields(const std::string& text, const std::string& label, int w3 = 8) {
  for (const std::string& l : Lines_Of(text)) {
    if (l.rfind(label, 0) != 0) continue;
    std::vector<double> v;
    std::size_t at = label.size();
    for (int g = 0; g < 3; ++g) {
      const int w = g == 2 ? w3 : 8;
      // Fields are cut by column and not at blanks, because a value such as "-10.0000" fills its
      // eight columns and would run into its neighbour. Counted from the end of the label, the
      // groups start at 0, 26 and 52; with w3 = 9 the fields of the last one start at 52, 61 and
      // 70.
      for (int k = 0; k < 3; ++k, at += static_cast<std::size_t>(w)) {
        // A line that ends early returns the fields read so far, and the comparison then reports
        // their number.
        if (at + static_cast<std::size_t>(w) > l.size()) return v;
        const std::string field = l.substr(at, static_cast<std::size_t>(w));
        // A field holding stars has no number to read and becomes NaN. The comparison in
        // direction_mismatch passes over it, since a test of NaN against a tolerance is false.
        v.push_back(field.find('*') != std::string::npos ? std::nan("") : std::stod(field));
      }
      at += 2;
    }
    return v;
  }
  return {};
}

// Writes three neighbouring columns of a reference row as one answer line: with first = 7 and the
// values 1, 0 and 2 there, the result is "1 0 2" and a line end. The stream's default precision
// keeps six significant digits.
std::string direction_answer(const std::vector<double>& r, int first) {
  std::ostringstream s;
  s << r[static_cast<std::size_t>(first)] << " " << r[static_cast<std::size_t>(first + 1)] << " "
    << r[static_cast<std::size_t>(first + 2)] << "\n";
  return s.str();
}

// ---- Directions ---------------------------------------------------------------

// What disagrees between the options' output on one reference line and the
// reference ("" when nothing).
std::string direction_mismatch(const std::vector<double>& r, const std::vector<std::string>& frames, std::size_t i) {
  // The differences are gathered in a text instead of being asserted here, so that the test can
  // also run the comparison on a falsified row and demand that it reports something.
  std::ostringstream why;
  Reset_Calculator_State();
  set_cell(r.data(), frames[i][0]);
  // r: cell 0-5, frame 6, u1 7-9, u2 10-12, h1 13-15, h2 16-18, views 19..54
  // (u1, u2, h1, h2: reciprocal, Cartesian, direct), angles 55-57, units
  // of u1 58-66 and h1 67-75.
  auto view = [&](int d, int which) { return std::vector<double>(r.begin() + 19 + 9 * d + 3 * which, r.begin() + 22 + 9 * d + 3 * which); };
  auto near = [&](const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what) {
    // Too few numbers are reported and end the comparison, as the loop below would read past the
    // end of `got`. Extra numbers are allowed: option [3] gives nine fields, of which its first
    // check compares six.
    if (got.size() < want.size()) {
      why << " " << what << ": " << got.size() << " numbers";
      return;
    }
    for (std::size_t k = 0; k < want.size(); ++k)
      if (std::fabs(got[k] - want[k]) > tol) why << " " << what << "[" << k << "] " << got[k] << " vs " << want[k];
  };
  auto cat = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // [5]: h1 and u1
  const auto s5 = screen(Calc_Angle_Reciprocal_Direct, direction_answer(r, 13) + direction_answer(r, 7) + "\n\n");
  // view(d, which) takes three columns from 19 + 9d + 3which on, so view(2, 1) is columns 40 to
  // 42, the Cartesian view of h1. Joined in the order 0, 1, 2 the views follow the printed line:
  // reciprocal, Cartesian, direct.
  near(view_fields(s5.console, "  h- First:"), cat(cat(view(2, 0), view(2, 1)), view(2, 2)), 1.1e-4, "[5] h");
  near(view_fields(s5.console, "  u-Second:"), cat(cat(view(0, 0), view(0, 1)), view(0, 2)), 1.1e-4, "[5] u");
  // The line prints the angle and its supplement, so both are compared: a reference of 75 expects
  // {75, 105}.
  near(numbers_after(s5.console, "     Angle:"), {r[57], 180.0 - r[57]}, 1e-4, "[5] angle");
  // [3]: u1 and u2 (the reciprocal view with three decimals)
  const auto s3 = screen(Calc_Angle_Direct_Directions, direction_answer(r, 7) + direction_answer(r, 10) + "\n\n");
  // Option [3] prints the direct view first, then the Cartesian and last the reciprocal one, hence
  // the other order of the views here.
  near(view_fields(s3.console, "     First:", 9), cat(view(0, 2), view(0, 1)), 1.1e-4, "[3] u1");
  near(view_fields(s3.console, "    Second:", 9), cat(view(1, 2), view(1, 1)), 1.1e-4, "[3] u2");
  auto v3 = view_fields(s3.console, "    Second:", 9);
  // The last three fields are compared on their own, because three decimals carry a rounding of up
  // to 5e-4, which the tolerance of the other fields would refuse. The size test keeps the
  // iterators inside the vector when the line was not found or was short.
  if (v3.size() == 9) near({v3.begin() + 6, v3.end()}, view(1, 0), 6e-4, "[3] u2*");
  near(numbers_after(s3.console, "     Angle:"), {r[55], 180.0 - r[55]}, 1e-4, "[3] angle");
  // [4]: h1 and h2
  const auto s4 = screen(Calc_Angle_Reciprocal_Directions, direction_answer(r, 13) + direction_answer(r, 16) + "\n\n");
  near(numbers_after(s4.console, "     Angle:"), {r[56], 180.0 - r[56]}, 1e-4, "[4] angle");
  near(view_fields(s4.console, "    Second:"), cat(cat(view(3, 0), view(3, 1)), view(3, 2)), 1.1e-4, "[4] h2");
  // [6] and [7]: the unit vectors
  const auto s6 = screen(Get_Reciprocal_Unit_Direction, direction_answer(r, 7) + "\n\n");
  near(numbers_after(s6.console, "  -> Unit vector:"), {r[58], r[59], r[60]}, 1.1e-4, "[6] v/L");
  near(numbers_after(s6.console, "   Cartesian Unit vector[uvw]c:"), {r[61], r[62], r[63]}, 1.1e-4, "[6] vc/L");
  near(numbers_after(s6.console, "  Reciprocal Unit vector[hkl]*:"), {r[64], r[65], r[66]}, 1.1e-4, "[6] w/L2");
  const auto s7 = screen(Get_Direct_Unit_Direction, direction_answer(r, 13) + "\n\n");
  near(numbers_after(s7.console, "  -> Unit vector:"), {r[67], r[68], r[69]}, 1.1e-4, "[7] v/L");
  near(numbers_after(s7.console, "      Direct Unit vector[uvw] :"), {r[73], r[74], r[75]}, 1.1e-4, "[7] w/L2");
  return why.str();
}

TEST(GeometryDirections, AgreeWithNumpyAndCctbx) {
  std::vector<std::string> frames;
  const auto rows = rows_of("geometry_directions.txt", &frames);
  ASSERT_EQ(rows.size(), 200u);
  ASSERT_EQ(frames.size(), 200u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(direction_mismatch(rows[i], frames, i), "") << "line " << i + 1;
  // The comparison fails on a perturbed reference.
  auto bad = rows[5];
  // An error of 0.001 degrees is ten times the tolerance of the angles, so the comparison has to
  // report it.
  bad[57] += 0.001;
  EXPECT_NE(direction_mismatch(bad, frames, 5), "");
  bad = rows[6];
  // Column 22 is the first Cartesian component of u1, so this covers the check of the views as the
  // change before covers that of the angles.
  bad[22] += 0.001;
  EXPECT_NE(direction_mismatch(bad, frames, 6), "");
}

TEST(GeometryDirections, EdgeCases) {
  const double cubic[6] = {5, 5, 5, 90, 90, 90};
  Reset_Calculator_State();
  set_cell(cubic, 'A');
  // In a cube of edge 5 the vector [1 0 0]* has the length 1/5 = 0.2. Divided by it, the index 1
  // becomes 5; the same unit vector is 1 along the Cartesian axis and 1/5 = 0.2 in direct
  // components.
  auto s = screen(Get_Direct_Unit_Direction, "1 0 0\n\n");
  EXPECT_NE(s.console.find("                        [hkl]*: [   1.0000   0.0000   0.0000]  -> Unit vector: [   5.0000"
                           "   0.0000   0.0000]\n   Cartesian Unit vector[hkl]c: [   1.0000   0.0000   0.0000]\n"
                           "      Direct Unit vector[uvw] : [   0.2000   0.0000   0.0000]\n"),
            std::string::npos)
      << s.console;
  // Commas separate the indices as blanks do. The numbers mirror the case before: [1 0 0] has the
  // length 5, so the unit vector is 0.2 in direct and 5 in reciprocal components.
  s = screen(Get_Reciprocal_Unit_Direction, "1,0,0\n\n");
  EXPECT_NE(s.console.find("[   1.0000   0.0000   0.0000]  -> Unit vector: [   0.2000   0.0000   0.0000]"), std::string::npos);
  EXPECT_NE(s.console.find("  Reciprocal Unit vector[hkl]*: [   5.0000   0.0000   0.0000]*"), std::string::npos);
  // Two rounds in one session, with a blank answer between them. In the second round the fourth
  // number of "1 0 0 7" is ignored, so the direction is compared with itself and the angle is 0.
  s = screen(Calc_Angle_Direct_Directions, "1 0 0\n0 1 0\n\n1 0 0\n1 0 0 7\n\n");
  EXPECT_NE(s.console.find("     Angle:  90.00000 degrees  or  180-Angle:  90.00000"), std::string::npos);
  EXPECT_NE(s.console.find("     Angle:   0.00000 degrees  or  180-Angle: 180.00000"), std::string::npos);
  // The log has the block before the console's lines.
  EXPECT_NE(s.log.find(" \n     Angle between two directions in direct space\n " + std::string(52, '=') + "\n \n"),
            std::string::npos);
  // Zero, unreadable and short answers.
  s = screen(Calc_Angle_Reciprocal_Direct, "0.000001 0 0\n1 0 0\n\n1 0\n\n1 x 0\n\n");
  EXPECT_NE(s.console.find(" -> One of the directions is [0 0 0] ... retry!"), std::string::npos);
  // One exclamation mark for each refused answer: the direction that counts as zero, the line with
  // two numbers and the line with a letter. A screen text with a further "!" would upset this
  // count.
  EXPECT_EQ(std::count(s.console.begin(), s.console.end(), '!'), 3);
  EXPECT_NE(s.console.find(" -> Error in the indices ... retry!"), std::string::npos);
  EXPECT_EQ(s.log, "");
  s = screen(Get_Direct_Unit_Direction, "0 0 0\n\n");
  EXPECT_NE(s.console.find(" -> The directions is [0 0 0] ... retry!"), std::string::npos);
  // A monoclinic cell: [1 0 0]* with [1 0 0] is |beta - 90|.
  const double mono[6] = {5, 6, 7, 90, 104.5, 90};
  set_cell(mono);
  s = screen(Calc_Angle_Reciprocal_Direct, "1 0 0\n1 0 0\n\n");
  // a* is normal to b and c, so in a monoclinic cell it leaves a by beta - 90 = 104.5 - 90 = 14.5
  // degrees.
  EXPECT_NEAR(numbers_after(s.console, "     Angle:").at(0), 14.5, 1e-4);
  // A blank second answer leaves without output.
  s = screen(Calc_Angle_Direct_Directions, "1 0 0\n\n");
  EXPECT_EQ(s.console.find("Angle:"), std::string::npos);
  // No cell: nothing asked.
  Reset_Calculator_State();
  s = screen(Calc_Angle_Direct_Directions, "1 0 0\n");
  EXPECT_NE(s.console.find(" -> The unit cell must be given first !\n"), std::string::npos) << s.console;
  EXPECT_EQ(s.console.find(" => Enter"), std::string::npos);
}

// ---- The plane-lattice helpers -------------------------------------------------

std::string plane_mismatch(const std::vector<double>& r, const std::vector<std::string>& modes, std::size_t i) {
  // Columns of a row: the cell in 0 to 5, the mode word in 6, the two basis vectors in 7 to 12,
  // the bound in 13, the number of vectors in 14 and then three indices for each vector. The mode
  // "D" asks for direct space; for another word the last argument is left to its default, the
  // reciprocal mode.
  std::ostringstream why;
  cell::Cell_Type c;
  cell::Set_Cell_Params(cell::Vector3{float(r[0]), float(r[1]), float(r[2])}, cell::Vector3{float(r[3]), float(r[4]), float(r[5])}, c);
  const bool direct = modes[i] == "D";
  const std::array<int, 3> e1{int(r[7]), int(r[8]), int(r[9])}, e2{int(r[10]), int(r[11]), int(r[12])};
  Plane_Vector_List_Type list;
  if (direct)
    Get_Plane_Lattice_Vectors(e1, e2, float(r[13]), c, list, "D");
  else
    Get_Plane_Lattice_Vectors(e1, e2, float(r[13]), c, list);
  const int n = int(r[14]);
  // A wrong count returns at once, because the loop below reads n entries of the list and would
  // run past the end of a shorter one.
  if (list.count != n) {
    why << " count " << list.count << " vs " << n;
    return why.str();
  }
  const cell::Matrix3& g = direct ? c.GD : c.GR;
  for (int j = 0; j < n; ++j) {
    const auto& p = list.index[static_cast<std::size_t>(j)];
    for (int k = 0; k < 3; ++k)
      if (p[k] != int(r[15 + 3 * static_cast<std::size_t>(j) + static_cast<std::size_t>(k)])) why << " vector " << j + 1;
    // Recomputes the squared length in double precision from the metric matrix of the chosen
    // space, as the sum of p_a G_ab p_b. For [1 1 0] in a cube of edge 4 this is 16 + 16 = 32, a
    // length of 5.657.
    double m2 = 0.0;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) m2 += double(p[a - 1]) * g(a, b) * double(p[b - 1]);
    const double len = std::sqrt(m2);
    const auto& cc = list.cart[static_cast<std::size_t>(j)];
    // The tolerance grows with the length, since the list is built from single-precision cell
    // data; below a length of 1 it stays at 2e-5.
    if (std::fabs(list.length[static_cast<std::size_t>(j)] - len) > 2e-5 * std::max(1.0, len)) why << " length " << j + 1;
    // The Cartesian vectors are expressed in a frame lying in the plane, so their third component
    // must vanish.
    if (std::fabs(cc[2]) > 2e-5 * std::max(1.0, len)) why << " z " << j + 1;
  }
  return why.str();
}

TEST(PlaneLattice, AgreesWithBruteForce) {
  std::vector<std::string> modes;
  const auto rows = rows_of("geometry_planes.txt", &modes);
  ASSERT_EQ(rows.size(), 50u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(plane_mismatch(rows[i], modes, i), "") << "case " << i + 1;
  auto bad = rows[3];
  // Column 16 is the second index of the first vector; a change of 1 must show up as a wrong
  // vector.
  bad[16] += 1;
  EXPECT_NE(plane_mismatch(bad, modes, 3), "");
}

TEST(PlaneLattice, EdgeCases) {
  cell::Cell_Type c;
  cell::Set_Cell_Params(cell::Vector3{4, 4, 4}, cell::Vector3{90, 90, 90}, c, "A");
  Plane_Vector_List_Type list;
  // The bound 5.7 lies just above the diagonal 4 * sqrt(2) = 5.657 and below 2 * 4 = 8, so the
  // indices -1, 0 and 1 remain. Without the null vector that makes eight entries, expected in
  // ascending order of their indices, with [1 1 0] last at position 7.
  Get_Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 5.7f, c, list, "D");
  const std::vector<std::array<int, 3>> want = {{-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, -1, 0},
                                                {0, 1, 0},   {1, -1, 0}, {1, 0, 0},  {1, 1, 0}};
  EXPECT_EQ(list.index, want);
  EXPECT_NEAR(list.cart[7][0], 4.0f, 1e-5);
  EXPECT_NEAR(list.cart[7][1], 4.0f, 1e-5);
  EXPECT_NEAR(list.length[7], 5.656854, 1e-5);
  // Reciprocal mode, dmin 2: L = 0.5 takes (100) and (110), not (210).
  Get_Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 2.0f, c, list);
  // With a = 4 the reciprocal lengths are sqrt(2)/4 = 0.354 for (110) and sqrt(5)/4 = 0.559 for
  // (210), on either side of the bound 1/2.
  EXPECT_NE(std::find(list.index.begin(), list.index.end(), std::array<int, 3>{1, 1, 0}), list.index.end());
  EXPECT_EQ(std::find(list.index.begin(), list.index.end(), std::array<int, 3>{2, 1, 0}), list.index.end());
  // Unusable bounds give the empty list (never an infinite bound made an
  // integer): a negative value, a zero vector, a reciprocal value of 0.
  for (const auto& [e1, value, direct] : {std::tuple{std::array<int, 3>{1, 0, 0}, -1.0f, true},
                                          std::tuple{std::array<int, 3>{0, 0, 0}, 5.0f, true},
                                          std::tuple{std::array<int, 3>{1, 0, 0}, 0.0f, false},
                                          std::tuple{std::array<int, 3>{1, 0, 0}, 1e-30f, false}}) {
    if (direct)
      Get_Plane_Lattice_Vectors(e1, {0, 1, 0}, value, c, list, "D");
    else
      Get_Plane_Lattice_Vectors(e1, {0, 1, 0}, value, c, list);
    // The same list object is used throughout and still holds the vectors of the call before the
    // loop, so the test also shows that an unusable bound empties a filled list.
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.index.empty());
  }
  const Vector3d u{1, 2, 3}, v{-1, -2, -3};
  const double lu = std::sqrt(14.0);
  EXPECT_NEAR(Angle_From_Norms(u, lu, u, lu), 0.0, 1e-6);
  EXPECT_NEAR(Angle_From_Norms(u, lu, v, lu), 180.0, 1e-6);
  // The shortened norm makes the cosine 1/0.999 = 1.001, for which acos would give NaN; clamped to
  // 1 it gives exactly 0.
  EXPECT_EQ(Angle_From_Norms(u, lu * 0.999, u, lu), 0.0);  // an excess above 1 is clamped
}

// ---- Zones ----------------------------------------------------------------------

TEST(Zones, ZoneAngleSearchAgreesWithNumpy) {
  const auto rows = rows_of("geometry_zone_angle.txt");
  ASSERT_EQ(rows.size(), 8u);
  auto mismatch = [](const std::vector<double>& r) {
    std::ostringstream why;
    cell::Cell_Type c;
    cell::Set_Cell_Params(cell::Vector3{float(r[0]), float(r[1]), float(r[2])},
                          cell::Vector3{float(r[3]), float(r[4]), float(r[5])}, c);
    // A row holds the cell in 0 to 5, two index triples in 6 to 11, three limits in 12 to 14, the
    // number of planes in 15 and then four values per plane.
    const auto found = Search_Planes_At_Zone_Angle(c, {int(r[6]), int(r[7]), int(r[8])}, {int(r[9]), int(r[10]), int(r[11])},
                                                   float(r[12]), float(r[13]), float(r[14]));
    if (found.size() != std::size_t(r[15])) {
      why << " count " << found.size() << " vs " << r[15];
      return why.str();
    }
    for (std::size_t j = 0; j < found.size(); ++j) {
      // Plane j starts at column 16 + 4j with its three indices, followed by its angle; the third
      // plane (j = 2) starts at 24.
      const double* w = &r[16 + 4 * j];
      if (found[j].hkl[0] != int(w[0]) || found[j].hkl[1] != int(w[1]) || found[j].hkl[2] != int(w[2]))
        why << " plane " << j + 1;
      if (std::fabs(found[j].angle - w[3]) > 1e-4) why << " angle " << j + 1;
    }
    return why.str();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(mismatch(rows[i]), "") << "case " << i + 1;
  auto bad = rows[0];
  // Column 19 is the angle of the first plane, and 0.01 is a hundred times the tolerance.
  bad[19] += 0.01;
  EXPECT_NE(mismatch(bad), "");
  EXPECT_EQ(rows[4][15], 0.0);  // ang1 > ang2
}

TEST(Zones, Option9ListsEveryPlaneOfTheZone) {
  const auto rows = rows_of("geometry_zones.txt");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& r : rows) {
    Reset_Calculator_State();
    set_cell(r.data());
    std::ostringstream answers;
    // The answers are the zone axis, 0 for no special angles, the d-spacing limit and blank lines
    // to leave.
    answers << int(r[6]) << " " << int(r[7]) << " " << int(r[8]) << "\n0\n" << r[9] << "\n\n\n";
    const auto s = screen(List_Zone_Plane_Angles, answers.str());
    std::set<std::array<int, 3>> got;
    int pairs = 0;
    for (const std::string& l : Lines_Of(s.console)) {
      std::istringstream in(l);
      std::array<int, 6> p{};
      double phi = 0, psi = 0;
      // Picks out the pair rows: a line that does not begin with six integers and two further
      // numbers, such as a heading, fails to read and is passed over.
      if (!(in >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5] >> phi >> psi)) continue;
      ++pairs;
      got.insert({p[0], p[1], p[2]});
      got.insert({p[3], p[4], p[5]});
      // The normal angle by a second method: the metric in double precision.
      auto dot = [&](const int* a, const int* b) {
        double x = 0.0;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) x += a[i - 1] * double(Geometry_Cell.GR(i, j)) * b[j - 1];
        return x;
      };
      // The angle between two plane normals comes from the reciprocal metric: cos = a.b / sqrt(a.a
      // * b.b). The clamp below keeps a quotient that rounding has pushed beyond 1 from turning
      // acos into NaN.
      const double c = dot(&p[0], &p[3]) / std::sqrt(dot(&p[0], &p[0]) * dot(&p[3], &p[3]));
      EXPECT_NEAR(phi, std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI, 1.1e-4) << l;
      EXPECT_NEAR(phi + psi, 180.0, 1.1e-4);
    }
    const int n = int(r[10]);
    std::set<std::array<int, 3>> want;
    for (int j = 0; j < n; ++j) want.insert({int(r[11 + 3 * j]), int(r[12 + 3 * j]), int(r[13 + 3 * j])});
    EXPECT_EQ(got, want);
    // A set drops repeats, so comparing the sets alone would miss a pair listed twice or left out.
    // The count closes that gap: n planes make n(n - 1)/2 pairs, for instance 4 planes 6 rows.
    EXPECT_EQ(pairs, n * (n - 1) / 2);
  }
}

TEST(Zones, Option9SpecialAnglesAndTolerance) {
  const double cubic[6] = {5, 5, 5, 90, 90, 90};
  Reset_Calculator_State();
  set_cell(cubic);
  // Two special angles within the tolerance of one face angle give two rows;
  // 0.2 works as 1 degree; a face angle exactly 1 away does not match.
  const auto s = screen(List_Zone_Plane_Angles, "0 0 1\n3\n90\n90.5\n89\n0.2\n2.4\n\n\n");
  const auto lines = Lines_Of(s.console);
  const auto head = std::find(lines.begin(), lines.end(), "    Special angles to compare with calculations");
  ASSERT_NE(head, lines.end());
  int rows_90 = 0, rows_89 = 0;
  // Skips the heading and the three lines after it, then reads up to the first line of 40
  // characters or fewer, which ends the table.
  for (auto it = head + 4; it != lines.end() && it->size() > 40; ++it) {
    const auto v = numbers_after(*it, "");
    // A table row gives eight numbers: six indices and two angles. The one at position 6 is the
    // special angle that was matched, so the rows can be counted for each angle entered.
    if (v.size() == 8 && v[6] == 90.0) ++rows_90;
    if (v.size() == 8 && v[6] == 89.0) ++rows_89;
  }
  EXPECT_GT(rows_90, 0);
  EXPECT_EQ(rows_89, 0);
  // Every pair at 90 appears twice (90 and 90.5).
  int at_90_5 = 0;
  for (auto it = head + 4; it != lines.end() && it->size() > 40; ++it)
    if (numbers_after(*it, "").size() == 8 && numbers_after(*it, "")[6] == 90.5) ++at_90_5;
  // The planes of this zone that reach a d-spacing of 2.4 meet at multiples of 45 degrees. Near 90
  // there is thus one face angle, 90 itself, which matches both special angles, and the two counts
  // must be equal.
  EXPECT_EQ(at_90_5, rows_90);
  // A d-spacing so small that the pairs would fill gigabytes: refused with
  // the count, before any of them is listed; the prompt states the limit.
  const auto many = screen(List_Zone_Plane_Angles, "0 0 1\n0\n0.05\n\n\n");
  // With an edge of 5 and a d-spacing of 0.05 the indices reach 100, which gives thousands of
  // planes and millions of pairs.
  EXPECT_NE(many.console.find("(at most 100000 pairs are listed; <cr> for exit)"), std::string::npos);
  EXPECT_NE(many.console.find(" pairs, more than the 100000 listed: give a larger d-spacing ... retry!"),
            std::string::npos)
      << many.console.substr(0, 2000);
  EXPECT_EQ(many.console.find("    Face indices    Face indices     Normal Angle"), std::string::npos);
  EXPECT_LT(many.console.size() + many.log.size(), 100000u);
  // Without a cell nothing is asked.
  Reset_Calculator_State();
  EXPECT_NE(screen(List_Zone_Plane_Angles, "0 0 1\n").console.find(" -> The unit cell must be given first !"),
            std::string::npos);
}

TEST(Zones, Option2EdgeCases) {
  Reset_Calculator_State();  // no cell needed
  // The zone axis is the cross product of the two index triples, not reduced by a common factor:
  // (2 0 0) x (0 1 0) = [0 0 2]. Parallel planes give [0 0 0], and exchanging the planes turns the
  // sign, here from [0 0 1] to [0 0 -1]. The last answer has two numbers and is refused.
  const auto s = screen(Zone_Axis_Of_Two_Planes, "1 0 0\n0 1 0\n\n2 0 0\n0 1 0\n\n1 0 0\n2 0 0\n\n0 1 0\n1 0 0\n\n1 0\n\n\n");
  for (const char* want : {"         1   0   0         0   1   0         0   0   1\n",
                           "         2   0   0         0   1   0         0   0   2\n",
                           "         1   0   0         2   0   0         0   0   0\n",
                           "         0   1   0         1   0   0         0   0  -1\n", " -> Error in the indices ... retry!"})
    EXPECT_NE(s.console.find(want), std::string::npos) << want;
  EXPECT_NE(s.log.find("\n    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   \n"), std::string::npos);
}

// ---- Trapezoids -----------------------------------------------------------------

// The primitive direct-lattice vectors of the plane (hkl) of a cell up to
// dmax, as option [10] lists them; ok false when the plane has no basis.
Plane_Vector_List_Type face_vectors(const double* c, const std::array<int, 3>& hkl, float dmax, bool& ok) {
  cell::Cell_Type cl;
  cell::Set_Cell_Params(cell::Vector3{float(c[0]), float(c[1]), float(c[2])}, cell::Vector3{float(c[3]), float(c[4]), float(c[5])},
                        cl);
  cell::Zone_Basis_Type zone;
  ok = false;
  cell::Find_Zone_Plane_Basis(dmax, hkl, cl, zone, ok, "R");
  Plane_Vector_List_Type list;
  // The list is built whatever `ok` says, so a caller has to test `ok` before relying on the
  // vectors.
  Get_Plane_Lattice_Vectors(zone.Basis_1, zone.Basis_2, dmax, cl, list, "R");
  return list;
}

TEST(Trapezoids, HandMadeFaces) {
  struct Case {
    const char* what;
    double cell[6];
    std::array<int, 3> hkl;
    std::array<float, 4> alpha;  // alpha4 = 360 - the others
    float dmax;
    bool solved;
  };
  // The tetragonal angles are atan(7/4) = 60.255 and its supplement 119.745. In the rows here the
  // first three angles and the two right or equal ones complete 360, as the four corners of a
  // quadrilateral must.
  const Case cases[] = {
      {"hexagonal (001): 120, 120, 60 solves", {4, 4, 6, 90, 90, 120}, {0, 0, 1}, {120, 120, 60, 60}, 8.5f, true},
      {"the same shape as 60, 120, 120: no code-3 pair", {4, 4, 6, 90, 90, 120}, {0, 0, 1}, {60, 120, 120, 60}, 8.5f, false},
      {"a rectangle: no solution", {4, 4, 4, 90, 90, 90}, {0, 0, 1}, {90, 90, 90, 90}, 6.0f, false},
      {"cubic (001): 45, 135, 90, 90", {4, 4, 4, 90, 90, 90}, {0, 0, 1}, {45, 135, 90, 90}, 6.0f, true},
      {"tetragonal (100): atan(c/b) angles", {4, 4, 7, 90, 90, 90}, {1, 0, 0}, {60.255119f, 119.744881f, 90, 90}, 8.2f, true},
      // A parallelogram has alpha1 = alpha3: every pair at that angle takes
      // code 1, none code 3, so the search finds nothing (as for 60, 120, 120).
      {"monoclinic (010) parallelogram: no code-3 pair", {5, 6, 7, 90, 110, 90}, {0, 1, 0}, {110, 70, 110, 70}, 7.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false;
    const Plane_Vector_List_Type list = face_vectors(c.cell, c.hkl, c.dmax, ok);
    ASSERT_TRUE(ok);
    // The two steps share the list, the angles and the tolerance: the first gives vector pairs a
    // code for the angle they match, the second joins code-1 and code-3 pairs into quadrilaterals.
    // Pairs built with one set of values must not be searched with another.
    const auto pairs = Build_Trapezoid_Pairs(list, c.alpha, 1.0f);
    const auto found = Search_Trapezoids(list, pairs, c.alpha, 1.0f);
    EXPECT_EQ(found.count > 0, c.solved) << found.count;
    if (!c.solved) continue;
    // back() on an empty vector is undefined, so this must stop the test before the next line.
    ASSERT_FALSE(found.written.empty());
    // A solution is written when it improves on the one before, so the last entry is the best.
    const auto& best = found.written.back();
    EXPECT_LT(best.r_factor, 0.01f);
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(best.angles[static_cast<std::size_t>(e)], c.alpha[static_cast<std::size_t>(e)], 0.02);
    // Numbers count every closed quadrilateral; each written one improved.
    for (std::size_t w = 1; w < found.written.size(); ++w) {
      EXPECT_GT(found.written[w].number, found.written[w - 1].number);
      EXPECT_LT(found.written[w].r_factor, found.written[w - 1].r_factor - 0.001);
    }
    // The number of a written solution is the running count when it was found, while the count
    // goes on over later quadrilaterals that bring no improvement.
    EXPECT_GE(found.count, best.number);
  }
  // 60, 120, 120: every pair at 120 took code 2 (alpha2 comes first).
  const double hex[6] = {4, 4, 6, 90, 90, 120};
  bool ok = false;
  const Plane_Vector_List_Type list = face_vectors(hex, {0, 0, 1}, 8.5f, ok);
  const auto pairs = Build_Trapezoid_Pairs(list, {60, 120, 120, 60}, 1.0f);
  EXPECT_TRUE(std::none_of(pairs.begin(), pairs.end(), [](const Trapezoid_Pair& p) { return p.code == 3; }));
}

TEST(Trapezoids, NumpyQuadrilaterals) {
  // Twelve convex quadrilaterals with corners on lattice points of a plane
  // (gen_geometry.py): the best solution reproduces the observed angles.
  const auto rows = rows_of("geometry_trapezoids.txt");
  ASSERT_EQ(rows.size(), 12u);
  for (const auto& r : rows) {
    const std::array<int, 3> hkl{int(r[6]), int(r[7]), int(r[8])};
    // A row gives the cell in 0 to 5, the plane in 6 to 8, three angles in 9 to 11, the length
    // bound in 12 and four edge directions from 13 on. The fourth angle follows from the sum of
    // 360: 70, 110 and 100 leave 80.
    const std::array<float, 4> alpha{float(r[9]), float(r[10]), float(r[11]), float(360.0 - r[9] - r[10] - r[11])};
    bool ok = false;
    const Plane_Vector_List_Type list = face_vectors(r.data(), hkl, float(r[12]), ok);
    ASSERT_TRUE(ok);
    // the script's edge directions are in the list
    for (int e = 0; e < 4; ++e) {
      const std::array<int, 3> d{int(r[13 + 3 * e]), int(r[14 + 3 * e]), int(r[15 + 3 * e])};
      // If the list lacked an edge, no search could find the quadrilateral. Checking this first
      // tells a gap in the list from an error of the search.
      EXPECT_NE(std::find(list.index.begin(), list.index.end(), d), list.index.end()) << d[0] << d[1] << d[2];
    }
    const auto found = Search_Trapezoids(list, Build_Trapezoid_Pairs(list, alpha, 1.0f), alpha, 1.0f);
    ASSERT_GT(found.count, 0) << r[9] << " " << r[10] << " " << r[11];
    const auto& best = found.written.back();
    EXPECT_LT(best.r_factor, 0.01) << r[9] << " " << r[10] << " " << r[11];
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(best.angles[static_cast<std::size_t>(e)], alpha[static_cast<std::size_t>(e)], 0.01);
  }
}

// The search as the calculator defines it: every code-1 entry against every code-3
// entry in table order.
Trapezoid_Search plain_search(const Plane_Vector_List_Type& list, const std::vector<Trapezoid_Pair>& pairs,
                              const std::array<float, 4>& alpha, float tol) {
  // The comparison is strict: an angle exactly one tolerance away does not match.
  auto near = [](double t, double a, double w) { return std::fabs(t - a) < w; };
  Trapezoid_Search out;
  auto angle = [&](int p, int q) {
    // Pairs name their vectors by numbers that start at 1, hence the -1 for the arrays.
    return Angle_From_Norms(list.cart[static_cast<std::size_t>(p - 1)], list.length[static_cast<std::size_t>(p - 1)],
                            list.cart[static_cast<std::size_t>(q - 1)], list.length[static_cast<std::size_t>(q - 1)]);
  };
  // The pairs are split by code but stay in table order. That order fixes the numbers of the
  // solutions and which of several equally good ones is written first, so it must not change.
  std::vector<const Trapezoid_Pair*> code1, code3;
  for (const Trapezoid_Pair& p : pairs) {
    if (p.code == 1) code1.push_back(&p);
    if (p.code == 3) code3.push_back(&p);
  }
  for (const Trapezoid_Pair* s : code1) {
    const int a = s->i, b = s->j;
    const double ab = angle(a, b);
    for (const Trapezoid_Pair* t : code3) {
      const int c = t->i, d = t->j;
      const double ac = angle(a, c), bc = angle(b, c);
      // Looks for the edge of the first pair that meets c, and at which angle: a or b, at alpha2
      // or alpha4. Several tests may hold at once when alpha2 and alpha4 are close; the first in
      // the order f1 to f4 then decides.
      const bool f1 = near(ac, alpha[1], tol), f2 = near(ac, alpha[3], tol), f3 = near(bc, alpha[1], tol),
                 f4 = near(bc, alpha[3], tol);
      if (!f1 && !f2 && !f3 && !f4) continue;
      const double cd = angle(c, d);
      int e1, e2, e3, e4;
      double t23, t41;
      bool closed;
      if (f1) {
        // a meets c at alpha2, so the edges run b, a, c, d, and the figure closes if d and b
        // enclose alpha4.
        e1 = b, e2 = a, e3 = c, e4 = d;
        t23 = ac;
        t41 = angle(d, b);
        closed = near(t41, alpha[3], tol);
      } else if (f2) {
        // a meets c at alpha4, so this is the closing corner. The edges run a, b, d, c, and what
        // remains to be tested is the angle of d and b against alpha2.
        e1 = a, e2 = b, e3 = d, e4 = c;
        t23 = angle(d, b);
        t41 = ac;
        closed = near(t23, alpha[1], tol);
      } else if (f3) {
        // As in the first case with a and b exchanged: b meets c at alpha2, and d with a must give
        // alpha4.
        e1 = a, e2 = b, e3 = c, e4 = d;
        t23 = bc;
        t41 = angle(d, a);
        closed = near(t41, alpha[3], tol);
      } else {
        // As in the second case with a and b exchanged: b meets c at alpha4, and d with a must
        // give alpha2.
        e1 = b, e2 = a, e3 = d, e4 = c;
        t23 = angle(d, a);
        t41 = bc;
        closed = near(t23, alpha[1], tol);
      }
      if (!closed) continue;
      // Counted before the quality is looked at, so the number of a solution is its place among
      // the closed quadrilaterals, good or bad.
      ++out.count;
      // The sum of the four angle differences in percent of 360 degrees: four misfits of 0.9 give
      // 3.6/360, an r of 1.
      const double r = 100.0 *
                       (std::fabs(ab - alpha[0]) + std::fabs(t23 - alpha[1]) + std::fabs(cd - alpha[2]) +
                        std::fabs(t41 - alpha[3])) /
                       360.0;
      // A solution replaces the best when it is lower by more than 0.001, and the count of
      // equivalents starts again. With a best of 0.500, an r of 0.498 is written, while 0.4995
      // counts as an equivalent and leaves the best unchanged.
      if (r < out.best - 0.001) {
        out.best = r;
        out.equivalents = 0;
        out.written.push_back({out.count, r, {{{a, b}, {e2, e3}, {c, d}, {e1, e4}}}, {ab, t23, cd, t41}});
      } else if (std::fabs(r - out.best) < 0.001) {
        ++out.equivalents;
      }
    }
  }
  return out;
}


TEST(Trapezoids, IndexedSearchEqualsThePlainOne) {
  struct Case {
    double cell[6];
    std::array<int, 3> hkl;
    std::array<float, 4> alpha;
    float dmax, tol;
  };
  const Case cases[] = {{{4, 4, 6, 90, 90, 120}, {0, 0, 1}, {120, 120, 60, 60}, 25.0f, 1.0f},
                        {{4, 4, 6, 90, 90, 120}, {0, 0, 1}, {100, 130, 50, 80}, 30.0f, 2.5f},
                        {{4, 4, 4, 90, 90, 90}, {0, 0, 1}, {45, 135, 90, 90}, 20.0f, 1.0f},
                        {{5.1, 6.3, 7.2, 81, 97.5, 103.2}, {1, -1, 2}, {70, 115, 80, 95}, 30.0f, 3.0f}};
  for (const Case& c : cases) {
    bool ok = false;
    const Plane_Vector_List_Type list = face_vectors(c.cell, c.hkl, c.dmax, ok);
    ASSERT_TRUE(ok);
    const auto pairs = Build_Trapezoid_Pairs(list, c.alpha, c.tol);
    const auto fast = Search_Trapezoids(list, pairs, c.alpha, c.tol);
    const auto plain = plain_search(list, pairs, c.alpha, c.tol);
    // Without this check two searches that both find nothing would agree and prove nothing.
    EXPECT_GT(plain.count, 0) << list.count;
    EXPECT_EQ(fast.count, plain.count);
    // Exact equality of doubles is intended: the search must give the same value to the last bit,
    // so a changed order of its sums can show up here.
    EXPECT_EQ(fast.best, plain.best);
    EXPECT_EQ(fast.equivalents, plain.equivalents);
    // The loop indexes both vectors, so different sizes have to end the test here.
    ASSERT_EQ(fast.written.size(), plain.written.size());
    for (std::size_t w = 0; w < fast.written.size(); ++w) {
      EXPECT_EQ(fast.written[w].number, plain.written[w].number);
      EXPECT_EQ(fast.written[w].edges, plain.written[w].edges);
      EXPECT_EQ(fast.written[w].angles, plain.written[w].angles);
    }
  }
}

TEST(Trapezoids, OptionLines) {
  const double hex[6] = {4, 4, 6, 90, 90, 120};
  Reset_Calculator_State();
  set_cell(hex);
  // The fourth angle is not asked for, as it follows from the others: 360 - 120 - 120 - 60 = 60.
  auto s = screen(Index_Trapezoid_Edges, "0 0 1\n120\n120\n60\n8.5\n0.2\n\n\n");
  EXPECT_NE(s.console.find("    Basis vector-a1: ["), std::string::npos);
  EXPECT_NE(s.console.find("   Sol# "), std::string::npos);
  EXPECT_NE(s.console.find(" -> The best solution is that of number: "), std::string::npos);
  EXPECT_NE(s.console.find("           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal"), std::string::npos);
  EXPECT_NE(s.log.find("          Indexing edges of trapezoids\n " + std::string(47, '=')), std::string::npos);
  // With four equal angles a pair at 90 matches alpha1 first and takes code 1. No code-3 pair is
  // left, so there is nothing to join.
  s = screen(Index_Trapezoid_Edges, "0 0 1\n90\n90\n90\n8\n1\n\n\n");
  EXPECT_NE(s.console.find(" => NO solution! ... increase tolerance?"), std::string::npos);
}

// ---- Basis change and frames ----------------------------------------------------

TEST(BasisFrames, BasisChangeAgreesWithCctbx) {
  // The transformation text contains letters, so rows_of puts it into `texts` and keeps its column
  // 6 as NaN. The matrix follows in columns 7 to 15 and the new cell in 16 to 21.
  std::vector<std::string> texts;
  const auto rows = rows_of("geometry_basis.txt", &texts);
  ASSERT_EQ(rows.size(), 30u);
  auto mismatch = [&](const std::vector<double>& r, const std::string& text) {
    std::ostringstream why;
    Reset_Calculator_State();
    set_cell(r.data());
    // A copy, taken because the option must report the new cell without making it the current one;
    // the two are compared at the end.
    const cell::Cell_Type before = Geometry_Cell;
    const auto s = screen(Basis_Change_New_Cell, text + "\n\n");
    // Reading starts at the heading, so equal labels printed before it cannot match. If the
    // heading is missing, find gives npos and substr throws, which fails the test.
    const std::string after = s.console.substr(s.console.find(" => New metric information <="));
    const auto abc = numbers_after(after, "         a =");
    const auto angles = numbers_after(after, "     alpha =");
    // "a = x b = y c = z": the numbers after each sign
    std::vector<double> got;
    for (const auto* v : {&abc, &angles})
      for (double x : *v) got.push_back(x);
    if (got.size() != 6) return std::string(" no new cell");
    for (int k = 0; k < 3; ++k)
      if (std::fabs(got[static_cast<std::size_t>(k)] - r[static_cast<std::size_t>(16 + k)]) > 1e-4) why << " length " << k;
    for (int k = 3; k < 6; ++k)
      if (std::fabs(got[static_cast<std::size_t>(k)] - r[static_cast<std::size_t>(16 + k)]) > 1.1e-3) why << " angle " << k;
    // The three matrix rows as printed (9x, 3f9.5) against the script's.
    const auto listed = Lines_Of(s.console.substr(s.console.find(" => Matrix corresponding")));
    for (int i = 1; i <= 3 && i < static_cast<int>(listed.size()); ++i) {
      const auto row = numbers_after(listed[static_cast<std::size_t>(i)], "");
      for (int j = 0; j < 3; ++j)
        if (row.size() != 3 || std::fabs(row[static_cast<std::size_t>(j)] - r[static_cast<std::size_t>(7 + 3 * (i - 1) + j)]) > 6e-6)
          why << " matrix row " << i;
    }
    if (!(Geometry_Cell.Lengths == before.Lengths) || !(Geometry_Cell.Angles == before.Angles)) why << " current cell changed";
    return why.str();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(mismatch(rows[i], texts[i]), "") << texts[i];
  auto bad = rows[1];
  // Column 16 is the new length a, changed by ten times its tolerance.
  bad[16] += 0.001;
  EXPECT_NE(mismatch(bad, texts[1]), "");
}

TEST(BasisFrames, BasisChangeLines) {
  const double cubic[6] = {4, 4, 4, 90, 90, 90};
  Reset_Calculator_State();
  set_cell(cubic);
  const auto s = screen(Basis_Change_New_Cell, "2A+B,C,-B\n\n");
  EXPECT_NE(s.console.find(" => Matrix corresponding to trasformation: 2a+b,c,-b\n           2.00000  1.00000  0.00000\n"
                           "           0.00000  0.00000  1.00000\n           0.00000 -1.00000  0.00000\n"),
            std::string::npos)
      << s.console;
  // The new a is 2a + b, with the length 4 * sqrt(5) = 8.944. The new c is -b, so cos(beta) = -16
  // / (8.944 * 4) = -0.447 and beta = 116.565 degrees.
  EXPECT_NEAR(numbers_after(s.console.substr(s.console.find("New metric")), "         a =").at(0), 8.94427, 1e-4);
  EXPECT_NEAR(numbers_after(s.console.substr(s.console.find("New metric")), "     alpha =").at(1), 116.565, 1e-3);
  EXPECT_EQ(Geometry_Cell.Lengths[0], 4.0f);
}

TEST(BasisFrames, EulerFramesAgreeWithScipy) {
  const auto rows = rows_of("geometry_euler.txt");
  ASSERT_EQ(rows.size(), 30u);
  auto mismatch = [](const std::vector<double>& r) {
    // A row holds three angles and then the three frame vectors, vector e from column 3 + 3e on.
    const auto f = Euler_Frame(float(r[0]), float(r[1]), float(r[2]));
    int bad = 0;
    for (int e = 0; e < 3; ++e)
      for (int k = 0; k < 3; ++k)
        if (std::fabs(f[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)] - r[static_cast<std::size_t>(3 + 3 * e + k)]) > 1e-5) ++bad;
    return bad;
  };
  for (const auto& r : rows) EXPECT_EQ(mismatch(r), 0) << r[0] << " " << r[1] << " " << r[2];
  auto bad = rows[10];
  // Column 5 is the third component of the first vector, moved by twice the tolerance.
  bad[5] += 2e-5;
  EXPECT_GT(mismatch(bad), 0);
  // The worked cases through the option, with the direction angles.
  const double cubic[6] = {5, 5, 5, 90, 90, 90};
  Reset_Calculator_State();
  set_cell(cubic);
  // Three zero angles leave the frame on the Cartesian axes. The direction [0 0 1] of the cube
  // then lies along w, at 0 degrees, and at 90 degrees to u and v.
  const auto s = screen(Euler_Frame_Angles, "0 0 0\n0 0 1\n0 0 1\n\n");
  // (a zero component may print as -0.00000, as the format writes -0)
  EXPECT_EQ(numbers_after(s.console, " => u =("), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(numbers_after(s.console, " => v =("), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(numbers_after(s.console, " => w =("), (std::vector<double>{0, 0, 1}));
  EXPECT_NE(s.console.find("    Angle(u,h) =  90.00000 Complementary:  90.00000\n    Angle(v,h) =  90.00000 Complementary:"
                           "  90.00000\n    Angle(w,h) =   0.00000 Complementary: 180.00000\n"),
            std::string::npos);
  EXPECT_NE(s.console.find("]* with vectors u,v & w are:"), std::string::npos);
  const auto t = screen(Euler_Frame_Angles, "90 0 0\n\n");
  // A first angle of 90 turns the frame about z: u moves to the y axis and v to -x.
  EXPECT_EQ(numbers_after(t.console, " => u =("), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(numbers_after(t.console, " => v =("), (std::vector<double>{-1, 0, 0}));
}

// ---- The menus and the mends ------------------------------------------------------

TEST(GeometryMenu, AnswersCellsAndTheLoadedStructure) {
  Reset_Calculator_State();
  // Frame answer blank gives C; a five-number line is refused; the cell is
  // then shown; "1x" matches nothing, " 9" is option [9], "13" redraws.
  auto s = Run_Screen(Geometry_Menu, "1\n1\n\n5 6 7 90 90\n\n1\n\n5 6 7 90 95 90\n\n2\n\n0\n1x\n13\n 9\n\n0\n");
  EXPECT_NE(s.console.find(" -> Error in the unit cell parameters ... retry!"), std::string::npos);
  EXPECT_EQ(Cartesian_Frame_Choice, 'C');
  EXPECT_TRUE(Geometry_Cell_Given);
  EXPECT_FLOAT_EQ(Geometry_Cell.Angles[1], 95.0f);
  EXPECT_NE(s.console.find("      Zone axis: list of zone planes and angles, special angles"), std::string::npos);
  EXPECT_NE(s.log.find(" => Direct cell parameters:"), std::string::npos);  // the metrics in the log too
  // A structure loaded before the first visit gives the cell; a cell
  // already given is never replaced by it.
  Reset_Calculator_State();
  // The loaded structure is set up by hand, without reading a file. The call below must therefore
  // keep the state, or its reset would come between.
  Crystal.Structure_Loaded = true;
  cell::Set_Cell_Params(cell::Vector3{3, 4, 5}, cell::Vector3{90, 90, 90}, Crystal.Structure_Cell);
  s = Run_Screen(Geometry_Menu, "1\n2\n\n0\n0\n", false);
  EXPECT_NE(s.console.find("         a =       3.0000      b =       4.0000      c =       5.0000"), std::string::npos);
  // The structure's cell changes after the first visit took it over, so the length of 3 found
  // after the second visit shows that the given cell was kept.
  cell::Set_Cell_Params(cell::Vector3{7, 7, 7}, cell::Vector3{90, 90, 90}, Crystal.Structure_Cell);
  Run_Screen(Geometry_Menu, "0\n", false);
  EXPECT_FLOAT_EQ(Geometry_Cell.Lengths[0], 3.0f);
  // Show before any cell.
  Reset_Calculator_State();
  s = Run_Screen(Unit_Cell_Menu, "2\n\n0\n");
  EXPECT_NE(s.console.find(" -> You have to provide first the cell parameters!"), std::string::npos);
}

TEST(GeometryMenu, Mends) {
  // A rejected cell never becomes current.
  Reset_Calculator_State();
  // Three angles of 150 add up to 450, more than the 360 below which the angles of a cell must
  // stay. The second cell is refused and b stays at 6.
  auto s = Run_Screen(Unit_Cell_Menu, "1\nA\n5 6 7 90 95 90\n\n1\nA\n5 5 5 150 150 150\n\n2\n\n0\n");
  EXPECT_NE(s.console.find(" Bad cell parameters\n -> The current cell is kept\n"), std::string::npos) << s.console;
  EXPECT_FLOAT_EQ(Geometry_Cell.Lengths[1], 6.0f);
  EXPECT_EQ(Cartesian_Frame_Choice, 'A');
  Reset_Calculator_State();
  s = Run_Screen(Unit_Cell_Menu, "1\nc\n5 5 5 150 150 150\n\n0\n");
  // Without an earlier cell there is nothing to keep, and the refused one must not count as given.
  EXPECT_FALSE(Geometry_Cell_Given);
  // Bounded searches.
  const double cubic[6] = {5, 5, 5, 90, 90, 90};
  Reset_Calculator_State();
  set_cell(cubic);
  // The second limit is positive but far too small: with an edge of 5 and 0.001 the indices reach
  // 5000 in each direction, about 10^12 triples against the limit of 2 * 10^8.
  s = screen(List_Planes_At_Zone_Angle, "1 0 0\n0 0 1\n0 180\n0\n\n1 0 0\n0 0 1\n0 180\n0.001\n\n\n");
  EXPECT_NE(s.console.find(" -> Error in dmin ... retry!"), std::string::npos);
  EXPECT_NE(s.console.find(" -> The search would visit "), std::string::npos);
  EXPECT_NE(s.console.find("index triples (at most 200000000): dmin must be at least"), std::string::npos);
  s = screen(List_Zone_Plane_Angles, "0 0 1\n0\n-1\n\n\n");
  EXPECT_NE(s.console.find(" -> Error in dmin ... retry!"), std::string::npos);
  s = screen(Index_Trapezoid_Edges, "0 0 1\n90\n90\n90\n0\n\n\n");
  EXPECT_NE(s.console.find(" -> Error in n_max ... retry!"), std::string::npos);
  // Answers that are not numbers.
  s = screen(Index_Trapezoid_Edges, "0 0 1\n90\nabc\n\n");
  EXPECT_NE(s.console.find(" -> Error in the angle ... retry!"), std::string::npos);
  s = screen(List_Zone_Plane_Angles, "0 0 1\n2\n90\nx\n\n");
  EXPECT_NE(s.console.find(" -> Error in the special angle ... retry!"), std::string::npos);
  s = screen(List_Zone_Plane_Angles, "0 0 1\nnone\n\n");
  EXPECT_NE(s.console.find(" -> Error in n_angles ... retry!"), std::string::npos);
  // The answers stop after the zone axis. The option must leave instead of asking on, and the flag
  // shows that it saw the end of the input.
  s = screen(List_Zone_Plane_Angles, "0 0 1\n");  // the end of the input leaves
  EXPECT_TRUE(Calculator.input_ended);
  Calculator.input_ended = false;
  // A singular matrix; no cell for the frame's directions; a null direction.
  s = screen(Basis_Change_New_Cell, "a,b,a\n\n");
  EXPECT_NE(s.console.find(" => The transformation matrix is singular! ... retry!"), std::string::npos);
  EXPECT_EQ(s.log, "");
  s = screen(Euler_Frame_Angles, "0 0 0\n0 0 0\n0 0 1\n\n");
  EXPECT_NE(s.console.find(" -> The directions is [0 0 0] ... retry!"), std::string::npos);
  Reset_Calculator_State();
  // The frame itself needs no cell and is still printed; the refusal comes when directions would
  // be needed, before the option asks for one.
  s = screen(Euler_Frame_Angles, "0 0 0\n\n");
  EXPECT_NE(s.console.find(" => w =(   0.00000   0.00000   1.00000)\n -> The unit cell must be given first !"),
            std::string::npos)
      << s.console;
  EXPECT_EQ(s.console.find("direct space vector"), std::string::npos);
  EXPECT_EQ(s.console.find("NaN"), std::string::npos);
}

}  // namespace
}  // namespace qv::crystal_calculator
