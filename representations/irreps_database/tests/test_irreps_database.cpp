// The database files: the first-principles fixture loaded into exactly the
// tables its script expects, at the places of the fixed index; encoding of
// matrix values; compact symbols; the compact copy and its layout; and every
// damaged file refused with its file and record, the loaded tables kept.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "representations/irreps_database/irreps_database.h"
#include "representations/irreps_database/tests/db_fixture.h"

namespace qv::irreps_database {
namespace {

using namespace testing;

// Walks the expected tables record by record. Each record has a header line, a line of 16 numbers
// per k specification, and one line per operator with its 16 elements, 4 phase numbers and dim *
// dim codes.
TEST(IrrepsDatabase, FixtureGivesTheScriptsTablesAtTheirIndexPlaces) {
  ASSERT_TRUE(load_fixture()) << Irreps_Database_Error_State().message.view();
  const Pir_Tables& t = pir_tables();
  const std::vector<std::string> lines = lines_of(read_text(data_path("PIR_fixture_tables.txt")));
  // Marks the record numbers that occur, so that the remaining entries can be checked for their
  // empty state at the end.
  std::vector<bool> seen(Max_Records + 1, false);
  std::size_t l = 0;
  int records = 0;
  while (l < lines.size()) {
    std::istringstream h(lines[l++]);
    int n, sg, dim, type, narms, nk, nops, fixedk;
    std::string sym, lab;
    h >> n >> sg >> sym >> lab >> dim >> type >> narms >> nk >> nops >> fixedk;
    SCOPED_TRACE("record " + std::to_string(n));
    ++records;
    seen[n] = true;
    EXPECT_EQ(t.pir_sg_number[n], sg);
    // The expected file has bare words, while the tables hold fixed widths of 10 and 8 characters.
    EXPECT_EQ(t.pir_sg_symbol[n], (sym + std::string(10, ' ')).substr(0, 10));
    EXPECT_EQ(t.pir_irrep_label[n], (lab + std::string(8, ' ')).substr(0, 8));
    EXPECT_EQ(t.pir_dim[n], dim);
    EXPECT_EQ(t.pir_type[n], type);
    EXPECT_EQ(t.pir_narms[n], narms);
    EXPECT_EQ(t.pir_nk[n], nk);
    EXPECT_EQ(t.pir_nops[n], nops);
    EXPECT_EQ(t.pir_fixedk[n] != 0, fixedk == 1);
    // the record lies within its group's records of the index
    EXPECT_GE(n, pir_sg_first[sg]);
    EXPECT_LE(n, pir_sg_last[sg]);
    EXPECT_EQ(pir_sg_compact[sg], sym);
    std::istringstream k(lines[l++]);
    // Pools are read through the record's start position, so a wrong start shows up here as well
    // as a wrong value.
    for (int i = 0; i < 16 * nk; ++i) {
      int v;
      k >> v;
      EXPECT_EQ(t.pir_kspec[t.pir_kstart[n] + i], v);
    }
    for (int op = 1; op <= nops; ++op) {
      std::istringstream o(lines[l++]);
      int v;
      for (int i = 0; i < 16; ++i) {
        o >> v;
        EXPECT_EQ(t.pir_opdata[t.pir_opstart(op, n) + i], v) << op;
      }
      for (int i = 0; i < 4; ++i) {
        o >> v;
        EXPECT_EQ(t.pir_phase(op, n)[i], v) << op;
      }
      // Codes are compared, not decoded values, in the same row order in which the pool keeps
      // them.
      for (int i = 0; i < dim * dim; ++i) {
        o >> v;
        EXPECT_EQ(t.pir_matcodes[t.pir_matstart(op, n) + i], v) << op;
      }
    }
  }
  // Without this count an empty or missing file of expected tables would pass, as the loop above
  // would not run.
  EXPECT_EQ(records, 33);
  // Entries with no record must still be empty, with k marked as fixed. The assertions stop at the
  // first bad entry instead of reporting thousands.
  for (int n = 1; n <= Max_Records; ++n)
    if (!seen[n]) {
      ASSERT_EQ(t.pir_nops[n], 0) << n;
      ASSERT_EQ(t.pir_dim[n], 0) << n;
      ASSERT_TRUE(t.pir_fixedk[n]) << n;
    }
}

TEST(IrrepsDatabase, TheFixedIndex) {
  EXPECT_EQ(pir_sg_first[1], 1);
  EXPECT_EQ(pir_sg_last[230], 10294);
  // Together with the two ends checked above, this shows that the groups cover 1 to 10294 without
  // a gap or an overlap.
  for (int g = 1; g < N_Space_Groups; ++g) ASSERT_EQ(pir_sg_first[g + 1], pir_sg_last[g] + 1) << g;
  // a few counts of the list, at its start, middle and end
  const std::pair<int, int> counts[] = {{1, 9}, {2, 17}, {47, 125}, {123, 105}, {191, 90}, {229, 58}, {230, 36}};
  // Both ends belong to the group, hence the + 1: group 1 runs from 1 to 9 and has 9 records.
  for (auto [g, c] : counts) EXPECT_EQ(pir_sg_last[g] - pir_sg_first[g] + 1, c) << g;
  EXPECT_EQ(pir_sg_compact[1], "P1");
  EXPECT_EQ(pir_sg_compact[141], "I4_1/amd");
  EXPECT_EQ(pir_sg_compact[230], "Ia-3d");
}

TEST(IrrepsDatabase, ConstantsEncodeStrictlyAndDecodeTheStoredRoundings) {
  // the stored values are the single-precision roundings of the exact ones
  const double s3 = std::sqrt(3.0), s2 = std::sqrt(2.0);
  // Listed in code order, so the value for code k is at k - 1.
  const double exact[] = {0, 1, -1, 0.5, -0.5, 0.25, -0.25, s3 / 2, -s3 / 2, s2 / 2, -s2 / 2,
                          s3 / 4, -s3 / 4, (1 + s3) / 4, -(1 + s3) / 4, (s3 - 1) / 4, -(s3 - 1) / 4};
  // Exact equality is meant: the stored value is the float rounding widened to double, not the
  // double nearest to the exact number.
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(pir_constants[k], static_cast<double>(static_cast<float>(exact[k - 1])));
  struct Case {
    double x;
    int code;  // 0: refused
  };
  // The limit of 1e-4 is strict. 0.99990001 lies just inside it from 1 and gets code 2, while 1e-4
  // lies exactly on it from 0 and is refused. NaN fails every comparison and so matches no
  // constant.
  const Case cases[] = {{0.86603, 8}, {-0.86603, 9}, {0.70711, 10}, {0.18301, 16}, {0.99990001, 2},
                        {0.8, 0},     {1e-4, 0},     {-1e-4, 0},    {0.25 + 1.5e-4, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0}, {1e40, 0}};
  for (const Case& c : cases) {
    // Clears the previous case's error, so that the message checked below can only come from this
    // call.
    Reset_Irreps_Database_Error();
    unsigned char code = 0;
    // The function takes x by reference, so it gets a copy and the const case stays as it is.
    double x = c.x;
    const bool ok = pir_data_constant(2, code, x);
    EXPECT_EQ(ok, c.code != 0) << c.x;
    if (c.code != 0) {
      EXPECT_EQ(code, c.code) << c.x;
    } else {
      EXPECT_EQ(Irreps_Database_Error_State().message.trimmed(), "Error in pir_data_constant: value of x not found.");
    }
  }
  unsigned char code = 8;
  double x = 0;
  ASSERT_TRUE(pir_data_constant(1, code, x));
  // The float rounding of half the root of three; the double value would be 0.8660254037844386.
  EXPECT_EQ(x, 0.8660253882408142);
  // One past the last code, which decoding must refuse.
  code = 18;
  EXPECT_FALSE(pir_data_constant(1, code, x));
}

TEST(IrrepsDatabase, CompactSymbols) {
  // Blanks drop out and a pair of digits within one word is split by an underscore. In "P 42 21 2"
  // the words 42 and 21 become 4_2 and 2_1 and the lone 2 stays, which gives "P4_22_12".
  const std::pair<const char*, const char*> cases[] = {
      {"P 61 2 2", "P6_122"},   {"P -4 21 m", "P-42_1m"},     {"P 4 21 2", "P42_12"},
      {"F m -3 m", "Fm-3m"},    {"I 41/a m d", "I4_1/amd"},   {"P 42 21 2", "P4_22_12"},
      {"P 3 1 2", "P312"},      {"P42/mnm", "P4_2/m"},        {"P 42/m n m", "P4_2/mnm"},
      {"P 1", "P1"},            {"P 21/c", "P2_1/c"},         {"I a -3 d", "Ia-3d"},
      {"P 4/m m m", "P4/mmm"},  {"P  4", "P4"},               {"  R -3 c  ", "R-3c"},
      {"P 6 3/m m c", "P63/mmc"},  // a digit pair split over two words gets no underscore
  };
  for (auto [in, out] : cases) EXPECT_EQ(pir_data_compact_symbol(in), (std::string(out) + "          ").substr(0, 10)) << in;
  // The full result would be "P6_3/mmc"; a length of 4 cuts it after the 3.
  EXPECT_EQ(pir_data_compact_symbol("P 63/m m c", 4), "P6_3");
  // more than fifteen blanks are no limit
  EXPECT_EQ(pir_data_compact_symbol("P 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 30), "P" + std::string(20, '1') + std::string(9, ' '));
}

TEST(IrrepsDatabase, PhaseLinesFollowTheFirstSpecificationAndLoadingTwiceIsLoadingOnce) {
  ASSERT_TRUE(load_fixture());
  // A copy, not a reference, because the second load replaces the loaded tables.
  const Pir_Tables first = pir_tables();
  // With a free k even a zero phase is stored with denominator 1, so it can be added as a rational
  // vector.
  EXPECT_FALSE(first.pir_fixedk[1]);  // P 1 with k free: one phase line per operator
  EXPECT_EQ(first.pir_phase(1, 1), (std::array<int, 4>{0, 0, 0, 1}));
  EXPECT_TRUE(first.pir_fixedk[5520]);
  ASSERT_TRUE(load_fixture());
  // Equal pools also mean equal sizes, so a load that appended to the earlier data would fail
  // here.
  const Pir_Tables& again = pir_tables();
  EXPECT_EQ(again.pir_matcodes, first.pir_matcodes);
  EXPECT_EQ(again.pir_opdata, first.pir_opdata);
  EXPECT_EQ(again.pir_kspec, first.pir_kspec);
  EXPECT_EQ(again.opstart, first.opstart);
  EXPECT_EQ(again.pir_irrep_label, first.pir_irrep_label);
}

TEST(IrrepsDatabase, RecordsInAnyOrderAndAQuietEndAtAnUnreadableHeader) {
  // Record 7 comes before record 3, and the last line cannot be read as a record header. The load
  // has to end there and still succeed.
  const std::string text = db_text(
      "7 1 \"P1\" \"B\" 1 1 1 1 1\n0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n-1\n"
      "3 1 \"P1\" \"A\" 1 1 1 1 1\n0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n"
      "end of the records\n");
  ASSERT_TRUE(pir_data_read_file(scratch_file("scratch_order.txt", text)));
  const Pir_Tables& t = pir_tables();
  EXPECT_EQ(t.pir_irrep_label[3], "A       ");
  EXPECT_EQ(t.pir_irrep_label[7], "B       ");
  // The pools fill in file order, not by record number: record 7 takes positions 1 to 16, and
  // record 3 starts at 17.
  EXPECT_EQ(t.pir_kstart[7], 1);
  EXPECT_EQ(t.pir_kstart[3], 17);
  // The matrix value -1 has code 3 and 1 has code 2, so the two records cannot have been
  // exchanged.
  EXPECT_EQ(t.pir_matcodes[t.pir_matstart(1, 7)], 3);
  EXPECT_EQ(t.pir_matcodes[t.pir_matstart(1, 3)], 2);
}

// A damaged file is refused with a message naming the file and the record,
// and the tables loaded before stay as they were.
TEST(IrrepsDatabase, DamagedFilesAreRefusedAndTheLoadedTablesKept) {
  // k1 is a single k specification, the fixed k = 0 with denominator 1, and e is the identity
  // operator with d = 1. Cases change one thing around these valid lines.
  const std::string k1 = "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::string e = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
  // The fragment is the part of the message that tells this damage from the others; the file name
  // is checked separately for each case.
  struct Case {
    const char* name;
    std::string records;
    const char* fragment;
  };
  // The counts try both sides of their limits, such as 0 and 49 operators where 1 to 48 are
  // allowed. The 200 is a readable number but does not fit a signed byte. In the last case the
  // second group of k has denominator 1, so k is free and a phase line is expected, but only the
  // matrix value follows.
  const Case cases[] = {
      {"number 0", "0 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + e + "1\n", "record number 0 is outside 1 to 10294"},
      {"number 10295", "10295 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + e + "1\n", "record number 10295"},
      {"49 operators", "5 1 \"P1\" \"A\" 1 1 1 1 49\n" + k1, "record 5: number of operators 49"},
      {"dimension 49", "5 1 \"P1\" \"A\" 49 1 1 1 1\n" + k1, "record 5: dimension 49"},
      {"10^9 operators", "5 1 \"P1\" \"A\" 1 1 1 1 1000000000\n" + k1, "number of operators 1000000000"},
      {"nk 0", "5 1 \"P1\" \"A\" 2 1 1 0 1\n" + e + "1 0 0 1\n", "number of k specifications 0"},
      {"nk does not divide", "5 1 \"P1\" \"A\" 3 1 1 2 1\n" + k1 + k1, "does not divide the dimension 3"},
      {"nops 0", "5 1 \"P1\" \"A\" 1 1 1 1 0\n" + k1, "number of operators 0"},
      {"value 0.8", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + e + "0.8\n", "value of x not found"},
      {"value NaN", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + e + "nan\n", "value of x not found"},
      {"value 1e40", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + e + "1e40\n", "value of x not found"},
      {"end in matrix", "5 1 \"P1\" \"A\" 2 1 1 1 1\n" + k1 + e + "1 0 0\n", "end of file inside the matrix of operator 1"},
      {"end in operators", "5 1 \"P1\" \"A\" 1 1 1 1 2\n" + k1 + e + "1\n", "end of file inside the operator 2"},
      {"text in operator", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + "1 0 x 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n",
       "unreadable value 3 of the operator 1"},
      {"byte 200", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + "1 0 200 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n",
       "value 3 of the operator 1 (200)"},
      {"d 0", "5 1 \"P1\" \"A\" 1 1 1 1 1\n" + k1 + "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 0\n1\n", "(0, 0, 0, d) with d > 0"},
      {"k denominator 0", "5 1 \"P1\" \"A\" 1 1 1 1 1\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + e + "1\n",
       "k specification 1 has the denominator 0"},
      {"phase missing", "5 1 \"P1\" \"A\" 1 1 1 1 1\n0 0 0 1 1 0 0 1 0 0 0 0 0 0 0 0\n" + e + "1\n",
       "phase translation of operator 1"},
  };
  ASSERT_TRUE(load_fixture());
  // The loop compares this address and also a value from the tables, since the same object could
  // have been filled anew.
  const Pir_Tables* before = &pir_tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset_Irreps_Database_Error();
    const std::string file = scratch_file("scratch_bad.txt", db_text(c.records));
    EXPECT_FALSE(pir_data_read_file(file));
    const std::string m(Irreps_Database_Error_State().message.trimmed());
    EXPECT_NE(m.find("scratch_bad.txt"), std::string::npos) << m;
    EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
    EXPECT_EQ(&pir_tables(), before);
    // Record 10204 has 48 operators in the fixture, and none of the damaged texts contains it.
    EXPECT_EQ(pir_tables().pir_nops[10204], 48);
  }
  Reset_Irreps_Database_Error();
  EXPECT_FALSE(pir_data_read_file(scratch_file("scratch_short.txt", "h1\nh2\n")));
  EXPECT_NE(Irreps_Database_Error_State().message.trimmed().find("fewer than three header lines"), std::string::npos);
  // No reset comes before this second failure, so its own text must get into the message although
  // an error is already set.
  EXPECT_FALSE(pir_data_read_file("no_such_dir/PIR_data.txt"));
  EXPECT_NE(Irreps_Database_Error_State().message.trimmed().find("cannot open no_such_dir/PIR_data.txt"), std::string::npos);
  EXPECT_EQ(&pir_tables(), before);
}

TEST(IrrepsDatabase, TheFileNameJoinsTheDirectoryWithOneSeparator) {
  EXPECT_EQ(pir_data_file_name("/opt/suite"), "/opt/suite/PIR_data.txt");
  EXPECT_EQ(pir_data_file_name("/opt/suite/"), "/opt/suite/PIR_data.txt");
  // Trailing blanks do not count as part of the directory name.
  EXPECT_EQ(pir_data_file_name("/opt/suite   "), "/opt/suite/PIR_data.txt");
  EXPECT_EQ(pir_data_file_name(""), "PIR_data.txt");
}

TEST(IrrepsDatabase, MatrixTextLinesSplitBeforeABlank) {
  // The size of the largest matrix, 2304 values. Going round the 17 constants mixes short and long
  // numbers, so lines break after varying tokens.
  std::vector<double> v(48 * 48);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = pir_constants[1 + i % 17];
  const std::vector<std::string> lines = pir_matrix_text_lines(v);
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 80u);
    ASSERT_FALSE(l.empty());
    // The leading blank also keeps the last number of one line and the first of the next apart
    // when the lines are joined below.
    EXPECT_EQ(l[0], ' ');
    joined += l;
  }
  // whole tokens, in order
  std::istringstream in(joined);
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string tok;
    ASSERT_TRUE(in >> tok);
    // Fractions are written with five decimals, so each may differ from its constant by the
    // rounding.
    EXPECT_NEAR(std::stod(tok), v[i], 1e-5) << i;
  }
  EXPECT_TRUE(pir_matrix_text_lines({}).empty());
  EXPECT_EQ(pir_matrix_text_lines({-0.8660253882408142, 0.5, 1, 0}), (std::vector<std::string>{" -0.86603 0.50000 1 0"}));
}

TEST(IrrepsDatabase, CompactCopyReadsBackToTheSameTablesInTheGoldenLayout) {
  ASSERT_TRUE(load_fixture());
  // Has to be a copy, because reading the written file back replaces the tables it is compared
  // with.
  const Pir_Tables first = pir_tables();
  ASSERT_TRUE(pir_data2_write("scratch_PIR_data2.txt")) << Irreps_Database_Error_State().message.view();
  ASSERT_TRUE(pir_data_read_file("scratch_PIR_data2.txt")) << Irreps_Database_Error_State().message.view();
  const Pir_Tables& t = pir_tables();
  EXPECT_EQ(t.pir_matcodes, first.pir_matcodes);
  EXPECT_EQ(t.pir_opdata, first.pir_opdata);
  EXPECT_EQ(t.pir_kspec, first.pir_kspec);
  EXPECT_EQ(t.opstart, first.opstart);
  // Equal start positions show that the records were written in the order in which they had been
  // loaded.
  EXPECT_EQ(t.matstart, first.matstart);
  EXPECT_EQ(t.phase, first.phase);
  EXPECT_EQ(t.pir_sg_symbol, first.pir_sg_symbol);
  EXPECT_EQ(t.pir_irrep_label, first.pir_irrep_label);
  EXPECT_EQ(t.pir_dim, first.pir_dim);
  EXPECT_EQ(t.pir_nops, first.pir_nops);
  EXPECT_EQ(t.pir_fixedk, first.pir_fixedk);
  // the layout: the header lines and the first records, and the E1u record
  // of P 6/m m m with its values of one half and root three halves
  const std::vector<std::string> got = lines_of(read_text("scratch_PIR_data2.txt"));
  const std::vector<std::string> golden = lines_of(read_text(data_path("PIR_data2_golden.txt")));
  // The golden file holds an excerpt: the first 40 lines, a line "...", and 50 lines from the
  // header of record 8659.
  std::vector<std::string> excerpt(got.begin(), got.begin() + 40);
  const auto at = std::find_if(got.begin(), got.end(), [](const std::string& l) { return l.starts_with(" 8659 191"); });
  // Has to stop the test here, as the end iterator must not be advanced or read.
  ASSERT_NE(at, got.end());
  excerpt.emplace_back("...");
  excerpt.insert(excerpt.end(), at, at + 50);
  EXPECT_EQ(excerpt, golden);
}

// A copy that cannot take its file's place (a folder of that name): the
// message names it, the folder stays and nothing is left beside it.
TEST(IrrepsDatabase, ACopyThatCannotBePutInPlaceLeavesNothingBehind) {
  ASSERT_TRUE(load_fixture());
  namespace fs = std::filesystem;
  const fs::path dir = "scratch_pir_blocked";
  // Clears what an interrupted earlier run may have left, since the count at the end expects a
  // single entry.
  fs::remove_all(dir);
  // The folder standing at the target's name is not empty, so a file cannot simply take its place.
  fs::create_directories(dir / "PIR_data2.txt" / "inside");
  const std::string file = (dir / "PIR_data2.txt").string();
  EXPECT_FALSE(pir_data2_write(file));
  EXPECT_EQ(Irreps_Database_Error_State().message.trimmed(), "Error in pir_data2_write: cannot replace " + file);
  EXPECT_TRUE(fs::is_directory(dir / "PIR_data2.txt" / "inside"));
  // Only the blocking folder may be left; a second entry would be the unfinished copy that was
  // written beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::irreps_database
