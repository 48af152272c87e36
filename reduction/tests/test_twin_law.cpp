// Twin laws: the reader's commands, the final matrices of the four types
// against numpy (tests/data/gen_twin.py), the domain indices and the
// bisecting angles.
#include <cmath>
#include <fstream>
#include <sstream>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"
#include "reduction/tests/reduction_checks.h"
#include "reduction/twin_domains.h"
#include "reduction/twin_law.h"

using namespace qv::reduction;
using reduction_checks::data_file;

namespace {

constexpr int Twin_Unit = 11;

// The law sits on the heap and stays modifiable, because the tests pass the same object on to the
// listing step, which changes its matrices.
struct Read_Result {
  std::unique_ptr<Twin_Law> twin = std::make_unique<Twin_Law>();
  bool go_on = false;
  int lines = 0;
  std::string console;
};

Read_Result read_block(const std::string& text) {
  Read_Result r;
  qv::runtime::Connect_Unit_To_Memory(Twin_Unit, text);
  qv::runtime::Connect_Unit_To_Memory(Console_Unit);
  r.go_on = Read_Twin_Law(Twin_Unit, *r.twin, r.lines, "t.red");
  // The console text has to be fetched before the units are reset, since the reset ends the
  // connection that holds it.
  r.console = qv::runtime::Memory_Unit_Output(Console_Unit);
  qv::runtime::Reset_All_Units();
  return r;
}

// Runs the listing step, which also brings the domain matrices to their final form and fills the
// inverses. Some tests therefore call it for that effect alone and drop the returned text. A null
// cell is enough for types 1 and 2; types 3 and 4 then end in an error message.
std::string listing_of(Twin_Law& twin, const qv::cell::Cell_Type* cell, std::string* console = nullptr) {
  qv::runtime::Connect_Unit_To_Memory(Listing_Unit);
  qv::runtime::Connect_Unit_To_Memory(Console_Unit);
  Write_Twin_Law(Listing_Unit, twin, cell);
  std::string out = qv::runtime::Memory_Unit_Output(Listing_Unit);
  if (console) *console = qv::runtime::Memory_Unit_Output(Console_Unit);
  qv::runtime::Reset_All_Units();
  // The tolerance is global state, so it is left at 0.01 whatever the listing step did with it,
  // and the next test starts from a known value.
  qv::math::Set_Math_Tolerance(0.01f);
  return out;
}

// Extraction stops at the first token that is not a number, so a line that begins with text gives
// an empty vector.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The three lists run in parallel: entry k of each belongs to the same domain. They count from 0,
// whereas the arrays of the law count from 1.
struct Matrix_Case {
  std::string name;
  int type = 0;
  std::vector<double> cell;
  std::vector<std::vector<double>> input, final, inverse;  // per domain, 9 values (type 4: axis, angle)
};

// Each record is a header line (name, type, six cell values, an integer) followed by three lines:
// input, final matrix and inverse. Blank lines and # lines are skipped only between records, so
// none may stand inside one.
std::vector<Matrix_Case> read_matrix_cases() {
  std::istringstream in(data_file("twin_matrices.expect"));
  std::vector<Matrix_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream h(line);
    std::string name;
    int type, n;
    std::vector<double> cell(6);
    h >> name >> type >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >> n;
    // A header that repeats the previous name adds a domain to that case. Records of one case must
    // therefore be adjacent; a name that came back later would open a second case and upset the
    // count of 5.
    if (cases.empty() || cases.back().name != name) cases.push_back({name, type, cell, {}, {}, {}});
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    std::getline(in, c);
    cases.back().input.push_back(numbers(a));
    cases.back().final.push_back(numbers(b));
    cases.back().inverse.push_back(numbers(c));
  }
  return cases;
}

// Rebuilds the commands from the reference input. The stream prints six significant digits, so 1/3
// goes out as 0.333333; that error of about 3e-7 is well below the 2e-5 allowed in the comparison.
std::string block_of(const Matrix_Case& c) {
  std::ostringstream b;
  b << "TWIN_nam " << c.name << "\nTWIN_typ " << c.type << "\n";
  for (const auto& m : c.input) {
    if (c.type == 4) {
      b << "TWIN_rot " << m[0] << " " << m[1] << " " << m[2] << " " << m[3] << "\n";
    } else {
      b << "TWIN_mat";
      for (double x : m) b << " " << x;
      b << "\n";
    }
  }
  b << "TWIN_end\n";
  return b.str();
}

// Mismatching elements of the final matrices and inverses.
int matrix_mismatches(const Matrix_Case& c, const Twin_Law& twin) {
  int bad = 0;
  // For type 4 domain 1 is the identity frame, so the first TWIN_rot lands in domain 2. For the
  // other types the first TWIN_mat is domain 1.
  const int first = c.type == 4 ? 2 : 1;
  for (std::size_t k = 0; k < c.final.size(); ++k) {
    const int n = int(k) + first;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The reference is stored row by row, so row 1, column 2 is value 5. Each comparison adds
        // 0 or 1, which makes the result a count of elements.
        bad += std::fabs(twin.domain_matrix[n][i][j] - c.final[k][3 * i + j]) > 2e-5;
        bad += std::fabs(twin.domain_inverse[n][i][j] - c.inverse[k][3 * i + j]) > 2e-5;
      }
  }
  return bad;
}

// Expects three lengths followed by three angles, the order in which the reference header gives
// them.
qv::cell::Cell_Type cell_of(const std::vector<double>& p) {
  qv::cell::Cell_Type cell;
  qv::cell::Set_Cell_Params({float(p[0]), float(p[1]), float(p[2])}, {float(p[3]), float(p[4]), float(p[5])}, cell);
  return cell;
}

}  // namespace

TEST(TwinLaw, FinalMatricesEqualNumpy) {
  const auto cases = read_matrix_cases();
  // Without this check a missing or shortened data file would let the loop pass with nothing
  // compared. It is an assertion because cases[1] is used after the loop.
  ASSERT_EQ(cases.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read_Result r = read_block(block_of(c));
    ASSERT_TRUE(r.twin->twin_complete);
    const qv::cell::Cell_Type cell = cell_of(c.cell);
    listing_of(*r.twin, c.type >= 3 ? &cell : nullptr);
    EXPECT_EQ(matrix_mismatches(c, *r.twin), 0);
    if (c.type == 4) {  // domain 1 is the frame of the input indices
      EXPECT_EQ(r.twin->domain_matrix[1], (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    }
  }
  // The comparison sees a perturbed reference.
  Matrix_Case p = cases[1];
  // Shifts the first element of the second domain by five times the tolerance, so exactly one
  // mismatch must appear. This needs a case with at least two domains and a type that works
  // without a cell.
  p.final[1][0] += 1e-4;
  Read_Result r = read_block(block_of(cases[1]));
  listing_of(*r.twin, nullptr);
  EXPECT_EQ(matrix_mismatches(p, *r.twin), 1);
}

TEST(TwinLaw, TypesThreeAndFourNeedACell) {
  for (const char* block : {"TWIN_typ 3\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n", "TWIN_typ 4\nTWIN_rot 0 0 1 180\nTWIN_end\n"}) {
    Read_Result r = read_block(block);
    std::string console;
    const std::string listing = listing_of(*r.twin, nullptr, &console);
    const std::string type = r.twin->twin_type == 3 ? "3" : "4";
    // The message is matched character for character, so a change to its wording in the program
    // has to be repeated here.
    EXPECT_NE(console.find(" => Message Error:  => Error: fow TWIN_typ=" + type + ", cell must be given!"), std::string::npos)
        << console;
    EXPECT_EQ(listing.find("Final direct"), std::string::npos);
    // n_domains is the number of the last domain. Its inverse is still all zeros because the step
    // gave up before computing it.
    EXPECT_EQ(r.twin->domain_inverse[r.twin->n_domains], Mat3{});
  }
  // With a cell, type 4 lists its final matrices like the other types.
  Read_Result r = read_block("TWIN_typ 4\nTWIN_rot 0 0 1 180\nTWIN_end\n");
  // With a cubic cell, 180 degrees about [0 0 1] gives diag(-1, -1, 1), which is its own inverse.
  // The row expected below is the first row of the matrix followed by the first element of the
  // inverse.
  const qv::cell::Cell_Type cell = cell_of({5, 5, 5, 90, 90, 90});
  const std::string listing = listing_of(*r.twin, &cell);
  EXPECT_NE(listing.find(" => Final direct and inverse matrices acting on (hkl): \n => Matrices for domain Number:   1\n"),
            std::string::npos);
  EXPECT_NE(listing.find("           -1.00000   0.00000   0.00000       -1.00000"), std::string::npos) << listing;
}

// A bad block shows in twin_complete, not in the reader's return value, which is true in every
// case here. The table also fixes that TWIN_end and TWIN_typ may be absent, that rotations given
// before TWIN_typ 4 are not counted, and that a matrix with an unreadable number adds no domain.
TEST(TwinLaw, ReaderCases) {
  const struct {
    const char* name;
    std::string block;
    bool complete;
    int type, domains;
    const char* console;
  } cases[] = {
      {"lower_case_name", "twin_nam small\nTWIN_typ 1\nTWIN_end\n", true, 1, 0, ""},
      {"typ4_after_rot", "TWIN_rot 0 0 1 90\nTWIN_rot 0 0 1 180\nTWIN_typ 4\nTWIN_rot 1 0 0 180\nTWIN_end\n", true, 4, 2, ""},
      {"no_end", "TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n", true, 1, 1, ""},
      {"no_typ", "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n", true, 0, 1, ""},
      {"indented_and_comments", "   TWIN_typ 2\n ! TWIN_typ 3\n# x\n    TWIN_mat 1 0 0 0 1 0 0 0 1\n  TWIN_end\n", true, 2, 1, ""},
      {"illegal_type", "TWIN_typ 5\nTWIN_end\n", false, 0, 0, " => Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"bad_numbers", "TWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 x 1\nTWIN_end\n", false, 1, 0,
       " => Error reading the TWIN law file, item: TWIN_mat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read_Result r = read_block(c.block);
    EXPECT_TRUE(r.go_on);
    EXPECT_EQ(r.twin->twin_complete, c.complete);
    EXPECT_EQ(r.twin->twin_type, c.type);
    EXPECT_EQ(r.twin->n_domains, c.domains);
    // An empty expected text means the console is not checked, not that it must be silent.
    if (*c.console) {
      EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
    }
  }
  EXPECT_EQ(read_block("twin_nam small\nTWIN_nam  Spinel law\nTWIN_end\n").twin->twin_name, "  Spinel law");  // from column 9, blanks kept
  // 25 domains: the 25th is refused with a message, the record holds 24.
  std::string many = "TWIN_typ 1\n";
  for (int i = 0; i < 25; ++i) many += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  Read_Result r = read_block(many + "TWIN_end\n");
  EXPECT_EQ(r.twin->n_domains, MAX_DOMAINS);
  EXPECT_TRUE(r.twin->twin_complete);
  EXPECT_NE(r.console.find("TWIN_mat refused: a twin law holds at most 24 domains (t.red, line 26)"), std::string::npos);
}

// The laws are filled in by hand with matrices already in final form, so neither the reader nor
// the listing step takes part.
TEST(TwinDomains, IndicesAndFlagsEqualNumpy) {
  auto group = std::make_unique<qv::symmetry::SpaceGroup_Type>();
  qv::symmetry::Set_SpaceGroup("P 42", *group);
  auto t1 = std::make_unique<Twin_Law>();
  t1->twin_type = 1;
  t1->n_domains = 2;
  t1->domain_matrix[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Swaps h and k and reverses l: (1, 2, 3) becomes (2, 1, -3).
  t1->domain_matrix[2] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  auto t2 = std::make_unique<Twin_Law>();
  t2->twin_type = 2;
  t2->n_domains = 3;
  t2->domain_matrix[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Maps (h, k, l) to (k, h/2, l), so (2, 1, 0) becomes (1, 1, 0), while an odd h gives a
  // half-integral index and flag 0.
  t2->domain_matrix[2] = {{{0, 1, 0}, {0.5f, 0, 0}, {0, 0, 1}}};
  t2->domain_matrix[3] = {{{1, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}}};
  qv::math::Set_Math_Tolerance(0.001f);
  std::istringstream in(data_file("twin_domains.expect"));
  std::string line;
  int checked = 0, bad = 0;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream h(line);
    std::string name;
    Vec3 hkl;
    h >> name >> hkl[0] >> hkl[1] >> hkl[2];
    const bool first_type = name == "type1_p42";
    const Twin_Law& twin = first_type ? *t1 : *t2;
    Domain_Lists d;
    // The group goes with the first law only, so flag -1 can arise only there. No observed angles
    // are passed, which leaves integrality as the sole test for domains 2 and up.
    Twin_Domain_Indices(twin, hkl, d, nullptr, first_type ? group.get() : nullptr);
    for (int n = 1; n <= twin.n_domains; ++n) {
      std::getline(in, line);
      const auto v = numbers(line);
      // Value 0 of the line is skipped; values 1 to 3 are the indices and value 4 is the flag.
      for (int i = 0; i < 3; ++i) bad += std::fabs(d.domain_hkl[n][i] - v[1 + i]) > 1e-5;
      bad += d.domain_flag[n] != int(v[4]);
    }
    ++checked;
  }
  qv::math::Set_Math_Tolerance(0.01f);
  // The count guards against a truncated data file, which would otherwise leave bad at 0.
  EXPECT_EQ(checked, 68);
  EXPECT_EQ(bad, 0);
}

// The data file holds the nine matrix elements row by row, then the wavelength, then one line per
// reflection with h, k, l and four angles.
TEST(TwinDomains, BisectingAnglesEqualNumpy) {
  std::istringstream in(data_file("bisecting.expect"));
  std::string line;
  std::getline(in, line);
  const auto u = numbers(line);
  Mat3 ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = float(u[3 * i + j]);
  std::getline(in, line);
  const float lambda = float(numbers(line)[0]);
  int n = 0;
  double worst = 0;
  while (std::getline(in, line)) {
    const auto v = numbers(line);
    const auto a = Bisecting_Angles(ub, {float(v[0]), float(v[1]), float(v[2])}, lambda);
    // Differences are not wrapped by 360, so the reference must use the same ranges for chi and
    // phi as the function.
    for (int i = 0; i < 4; ++i) worst = std::max(worst, std::fabs(a[i] - v[3 + i]));
    ++n;
  }
  EXPECT_EQ(n, 1000);
  EXPECT_LT(worst, 1e-4);
  // Beyond the resolution sphere: the message and four zeros.
  qv::runtime::Connect_Unit_To_Memory(Console_Unit);
  const auto a = Bisecting_Angles(ub, {60, 60, 60}, lambda);
  const std::string console = qv::runtime::Memory_Unit_Output(Console_Unit);
  qv::runtime::Reset_All_Units();
  EXPECT_EQ(a, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_NE(console.find(" => Reciprocal vector outside resolution sphere!"), std::string::npos);
}
