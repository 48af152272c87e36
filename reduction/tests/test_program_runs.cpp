// Whole runs of the program: the control file's errors, the outputs kept on
// a stop, the capacities, the dialogue on the console, and the decisions the
// merging takes where a run could go two ways.
#include <cmath>
#include <cstdio>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"
#include "reduction/merging.h"
#include "reduction/reduction_outputs.h"
#include "reduction/tests/reduction_checks.h"

using namespace reduction_checks;

namespace {

// A layout 4 record: numor, three indices, intensity, sigma, two-theta and three further angles
// fixed at 1, 2 and 3. The fields add up to 70 columns, so the buffer has room to spare.
std::string l4(int n, int h, int k, int l, double i, double s, double tt) {
  char b[128];
  std::snprintf(b, sizeof b, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
  return b;
}

// Three reflections are the fewest a run accepts; two stop it at the count check. Tests that need
// a run to get past reading use this data.
const std::string three = l4(1, 1, 0, 0, 10, 1, 5) + l4(2, 0, 1, 0, 11, 1, 6) + l4(3, 0, 0, 1, 12, 1, 7);
const std::string head = "runs\nFile: r.dat\nCode: r\nSPGR P 1\nHKL_T 4\n";

}  // namespace

TEST(Runs, StoppedRunKeepsEarlierOutputs) {
  // Two reflections stop the run at the count check; the files of an earlier
  // run stay as they were and no temporary file is left.
  const std::map<std::string, std::string> files{{"r.red", head},
                                                 {"r.dat", l4(1, 1, 0, 0, 10, 1, 5) + l4(2, 0, 1, 0, 11, 1, 6)},
                                                 {"r.int", "good int\n"},
                                                 {"r.out", "good out\n"}};
  const Program_Run r = run_program("stop_keeps", files, "r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.file("r.int"), "good int\n");
  EXPECT_EQ(r.file("r.out"), "good out\n");
  for (const auto& e : fs::directory_iterator(r.dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  // There was no r.rej before the run, so a stopped run must not leave a new one either.
  EXPECT_FALSE(r.exists("r.rej"));
  // A completed run replaces them.
  const Program_Run ok = run_program("stop_keeps", {{"r.dat", three}}, "r", "", true);
  // The second call hands over just r.dat and still finds its control file, so it works in the
  // directory the first call left, with the earlier r.int and r.out in place.
  EXPECT_EQ(ok.status, 0);
  EXPECT_NE(ok.file("r.int"), "good int\n");
  for (const auto& e : fs::directory_iterator(ok.dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(Runs, BadKeywordValuesNameFileLineAndKeyword) {
  // Each line is appended to head and must stop the run with the wanted text. The cases cover a
  // letter among the numbers, too few values (three of six for CELL, eight of nine for TRANS),
  // NaN, a value beyond the float range (1e40 against about 3.4e38), a factor that is not
  // positive, and a real number where an integer belongs. The lower-case, indented "scale" is
  // still reported as SCALE. A bad KVEC has a message of its own, without file and line.
  const struct {
    const char* name;
    std::string line;
    const char* want;
  } cases[] = {
      {"cell_letter", "CELL 5 6 x 90 90 90", "r.red, line 6, keyword CELL"},
      {"cell_short", "CELL 5 6 7", "r.red, line 6, keyword CELL"},
      {"wave_nan", "WAVE NaN", "r.red, line 6, keyword WAVE"},
      {"scale_huge", "SCALE 1e40", "r.red, line 6, keyword SCALE"},
      {"scale_zero", "SCALE 0", "r.red, line 6, keyword SCALE: the scale factor must be above zero"},
      {"scale_negative", "  scale -2", "r.red, line 6, keyword SCALE"},
      {"trans_eight", "TRANS 1 0 0 0 1 0 0 0", "r.red, line 6, keyword TRANS"},
      {"hklt_real", "HKL_T 4.5", "r.red, line 6, keyword HKL_T"},
      {"kvec", "KVEC 0.5 a 0", " => Error reading the propagation vector"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Run r =
        run_program(std::string("badkey_") + c.name, {{"r.red", head + c.line + "\n"}, {"r.dat", three}}, "r");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(c.want), std::string::npos) << r.console;
    // The error has to stop the run before r.out appears under its final name.
    EXPECT_FALSE(r.exists("r.out"));
  }
}

TEST(Runs, KeywordsAreMatchedOnFiveCharacters) {
  const std::string data = "1 0 0 10 1\n0 1 0 11 1\n0 0 1 12 1\n";
  // "spgr" shows that case and leading blanks do not matter, and the line with ! is a remark.
  // "STATISTICS" counts as STATI, but "WAVELENGTH" begins with WAVEL, which is not WAVE followed
  // by a blank, so no wavelength is set and the run stops asking for one.
  const std::string red = "kw\nFile: r.dat\nCode: r\n   spgr    P 21/c\nCELL 5 6 7 90 95 90\n  ! WAVE 1.0\n"
                          "WAVELENGTH 1.0\nSTATISTICS\nSCALE 2\nSCALE 3\n";
  const Program_Run r = run_program("keywords", {{"r.red", red}, {"r.dat", data}}, "r");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("  => WAVELENGTH not GIVEN! Modify your input file."), std::string::npos);
  // The settings read before the stop stay available in the run, so they can be checked although
  // the status is 1.
  EXPECT_EQ(r.run->s.spg_symbol, "P 21/c");
  EXPECT_TRUE(r.run->s.stats_given);
  // SCALE is given twice, as 2 and then 3; the later line wins.
  EXPECT_FLOAT_EQ(r.run->s.scale, 3.0f);
}

TEST(Runs, ControlFileNames) {
  // The extension is appended even to a name that already has it, so "r.red" looks for r.red.red.
  const Program_Run missing = run_program("names_missing", {{"r.red", head}}, "r.red");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find(" => (1)File: r.red.red not found! (Err: 1003)"), std::string::npos) << missing.console;
  // The code as given, blanks and all: "my job" reads "my job.red", never "my.red".
  const Program_Run blank =
      run_program("names_blank", {{"my job.red", head}, {"my.red", "other\n"}, {"r.dat", three}}, "my job");
  EXPECT_EQ(blank.status, 0) << blank.console;
  // Here just my.red exists. A name cut at the blank would find it and the run would succeed, so
  // the stop shows that the whole name was used.
  const Program_Run cut = run_program("names_cut", {{"my.red", head}, {"r.dat", three}}, "my job");
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.console.find(" => (1)File: my job.red not found!"), std::string::npos) << cut.console;
  // The control file is found but the data file it names is not; the (2) in the message sets this
  // apart from a missing control file, which has (1).
  const Program_Run no_input = run_program("names_noinput", {{"r.red", head}}, "r");
  EXPECT_NE(no_input.console.find(" => (2)File: r.dat not found! (err: 1003)"), std::string::npos);
}

// Indices too large for the metric give no scattering angle: refused with
// the file and line, never a NaN in the .int with a normal end. (With a
// propagation vector the indices need not be integers, so 1e25 is kept.)
TEST(Runs, HugeIndicesAreRefusedWithTheirLine) {
  const std::string red = "huge\nFile: r.dat\nCode: r\nHKL_T 1\nKVEC 0.5 0 0\nCELL 5 5 5 90 90 90\nWAVE 1\n";
  const Program_Run r =
      run_program("huge_indices", {{"r.red", red}, {"r.dat", "1 0 0 10 1\n1e25 0 0 10 1\n0 0 1 12 1\n"}}, "r");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("r.dat, line 2, reflection indices"), std::string::npos) << r.console;
  EXPECT_FALSE(r.exists("r.int"));
}

TEST(Runs, CapacitiesStopWithFileAndLine) {
  std::string many;
  // One row is 11 characters with its line feed, so the text grows without being copied again.
  // 400001 rows are one more than the capacity, and the stop must name the first row that no
  // longer fits.
  many.reserve(11 * 400010);
  for (int i = 0; i < 400001; ++i) many += "1 0 0 10 1\n";
  const Program_Run r = run_program(
      "capacity_rows", {{"r.red", "c\nFile: r.dat\nCode: r\nHKL_T 1\nCELL 5 5 5 90 90 90\nWAVE 1\n"}, {"r.dat", many}}, "r");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("r.dat, line 400001, reflection record: more than 400000 reflections"), std::string::npos)
      << r.console.substr(0, 2000);

  std::string header = "(3i4,i4,2f10.2,i4,f8.4,f8.2,2f8.4)\nafter\n49\n";
  for (int i = 1; i <= 49; ++i) header += std::to_string(i) + " 0.5 0 0\n";
  const Program_Run k = run_program(
      "capacity_kvec", {{"r.red", "c\nFile: r.dat\nCode: r\nHKL_T 7\nKVEC 0.5 0 0\nCELL 5 5 5 90 90 90\n"}, {"r.dat", header}},
      "r");
  EXPECT_EQ(k.status, 1);
  EXPECT_NE(k.console.find("r.dat, line 3, number of propagation vectors: more than 48 vectors"), std::string::npos);

  const std::string one_k = "(3i4,i4,2f10.2,i4,f8.4,f8.2,2f8.4)\nafter\n1\n1 0.5 0 0\n";
  char rec[128];
  // The fourth field is the vector number, here 2, while the header declares one vector; 0 and 1
  // would be accepted.
  std::snprintf(rec, sizeof rec, "%4d%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.2f%8.4f%8.4f\n", 1, 0, 0, 2, 10.0, 1.0, 1, 1.0, 3.0, 0.1, 0.1);
  const Program_Run v = run_program(
      "capacity_ivk", {{"r.red", "c\nFile: r.dat\nCode: r\nHKL_T 7\nKVEC 0.5 0 0\nCELL 5 5 5 90 90 90\n"}, {"r.dat", one_k + rec}},
      "r");
  EXPECT_EQ(v.status, 1);
  EXPECT_NE(v.console.find("r.dat, line 5, ivk: the vector number 2 lies outside 0 to 1"), std::string::npos);
}

TEST(Runs, GroupLargerThanTheOldWeightList) {
  std::string rows;
  // The intensities run through 101, 102, 100 again and again, each value 100 times. With equal
  // sigmas the weights are equal too, so the mean must be 101. Any member left out of the sums or
  // counted twice would also show in the count of 300.
  for (int i = 1; i <= 300; ++i) rows += l4(i, 1, 0, 0, 100 + (i % 3), 5, 10.0);
  rows += l4(301, 0, 1, 0, 50, 2, 12.0);
  const Program_Run r = run_program("big_group", {{"r.red", head}, {"r.dat", rows}}, "r");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.run->work->n_indep, 2);
  EXPECT_EQ(r.run->work->group_count[1], 300);
  EXPECT_NEAR(r.run->work->group_inten[1], 101.0, 1e-4);
}

TEST(Runs, RowOfAnEarlierGroupIsNoLaterCandidate) {
  // Layout 7, one family at one sin(theta)/lambda: row 2 is passed over by
  // row 1 for its wavelength, row 3 is within 0.1 of both. Row 3 stays with
  // the group of row 1 and enters one average only.
  std::string data = "(3i4,2f10.2,i4,f8.4,f8.2,2f8.4)\nafter\n";
  // In P -1 the rows 1 0 0 and -1 0 0 are equivalent, and with a = 5 they share sin(theta)/lambda
  // = 1/(2*5) = 0.1 whatever their wavelength, so the wavelength alone decides. Row 2 is 0.15 from
  // row 1, row 3 is 0.07 from row 1 and 0.08 from row 2.
  const struct {
    int h;
    double i, lam;
  } rows[] = {{1, 100, 1.00}, {-1, 200, 1.15}, {1, 110, 1.07}, {2, 50, 1.0}};
  for (const auto& x : rows) {
    char b[128];
    std::snprintf(b, sizeof b, "%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.2f%8.4f%8.4f\n", x.h, 0, 0, x.i, 5.0, 1, x.lam, 30.0, 0.1, 0.1);
    data += b;
  }
  const Program_Run r = run_program(
      "layout7_two_groups", {{"r.red", "c\nFile: r.dat\nCode: r\nHKL_T 7\nSPGR P -1\nCELL 5 5 5 90 90 90\n"}, {"r.dat", data}},
      "r");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto& w = *r.run->work;
  ASSERT_EQ(w.n_indep, 3);
  int members = 0;
  for (int m = 1; m <= w.n_indep; ++m) members += w.group_count[m];
  // The counts must add up to the four rows read; a row taken into two groups would give 5.
  EXPECT_EQ(members, 4);
  EXPECT_EQ(w.group_count[1], 2);
  // Equal sigmas, so (100 + 110) / 2 = 105. The group of row 2 keeps its 200; had row 3 been taken
  // a second time it would be 155.
  EXPECT_NEAR(w.group_inten[1], 105.0, 1e-4);
  EXPECT_NEAR(w.group_inten[2], 200.0, 1e-4);
}

TEST(Runs, EveryReflectionAbsentGivesZeroAverages) {
  // P 21/c: 0 k 0 with k odd, h 0 l with l odd.
  const std::string rows = l4(1, 0, 1, 0, 10, 1, 5) + l4(2, 0, 3, 0, 11, 1, 6) + l4(3, 1, 0, 1, 12, 1, 7);
  const Program_Run r =
      run_program("all_absent", {{"r.red", "a\nFile: r.dat\nCode: r\nSPGR P 21/c\nHKL_T 4\n"}, {"r.dat", rows}}, "r");
  ASSERT_EQ(r.status, 0);
  // The three rows pass the count check, which comes before the merging, and are then all
  // rejected. With no group left the averages have nothing to divide by, so they must be written
  // as zero and not as nan.
  EXPECT_EQ(r.run->work->n_indep, 0);
  EXPECT_EQ(r.run->work->n_absent, 3);
  EXPECT_EQ(r.lines("r.rej").size(), 3u);
  EXPECT_NE(r.console.find(" => Average Intensity of reflections         :       0.00"), std::string::npos);
  EXPECT_NE(r.file("r.out").find(" => No independent reflection: every reflection was rejected as absent"),
            std::string::npos);
  EXPECT_EQ(r.file("r.out").find("nan"), std::string::npos);
}

TEST(Runs, IntegralArmsStillGiveSatellites) {
  // k = (0 0 1) in I 4/m m m is integral but no lattice vector of the I
  // lattice (h+k+l odd): 1 0 0 is the satellite (1 0 -1) + k, not an absence.
  const std::string rows = l4(1, 1, 0, 0, 10, 1, 5) + l4(2, 1, 1, 0, 11, 1, 6) + l4(3, 0, 0, 2, 12, 1, 7);
  const Program_Run r = run_program(
      "integral_k", {{"r.red", "k\nFile: r.dat\nCode: r\nSPGR I 4/m m m\nHKL_T 4\nKVEC 0 0 1\n"}, {"r.dat", rows}}, "r");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto& w = *r.run->work;
  EXPECT_EQ(w.n_absent, 0);
  int satellites = 0;
  for (int m = 1; m <= w.n_indep; ++m) satellites += w.group_ivk[m] > 0;
  EXPECT_GE(satellites, 1);
}

TEST(Runs, PowderListAmplitudes) {
  // 400 +- 20 gives F = 20 and sigma(F) = 0.5; an average of 0 or below
  // gives F = 0 with sqrt(sigma(I)).
  using namespace qv::reduction;
  // The structures are filled by hand instead of by a run, with just what this list needs: two
  // groups whose first rows are 1 and 2. Index 0 is left out, as in the program's own tables.
  auto s = std::make_unique<Reduction_Settings>();
  auto t = std::make_unique<Reflection_Table>();
  auto w = std::make_unique<Merge_Work>();
  auto sym = std::make_unique<Run_Symmetry>();
  qv::symmetry::Set_SpaceGroup("P 1", sym->group);
  s->powder_given = true;
  s->title = "powder";
  w->n_indep = 2;
  t->hkl[1] = {1, 0, 0};
  t->hkl[2] = {0, 1, 0};
  w->group_first[1] = 1;
  w->group_first[2] = 2;
  w->group_inten[1] = 400;
  w->group_sigma[1] = 20;
  w->group_inten[2] = 0;
  w->group_sigma[2] = 4;
  // The writer is called outside a full run, so both units must be connected to memory first. The
  // text is fetched before the units are reset.
  qv::runtime::Connect_Unit_To_Memory(Int_Unit);
  qv::runtime::Connect_Unit_To_Memory(Console_Unit);
  EXPECT_EQ(Write_Int_File(*s, *t, *w, *sym), 1);
  const std::string out = qv::runtime::Memory_Unit_Output(Int_Unit);
  qv::runtime::Reset_All_Units();
  // sigma(F) is sigma(I) / (2 F), here 20 / (2 * 20) = 0.5. In the second group F is 0 and that
  // division is impossible, so sqrt(4) = 2 is written. The blanks in the wanted text check the
  // column widths as well.
  EXPECT_NE(out.find("       20.0000        0.5000"), std::string::npos) << out;
  EXPECT_NE(out.find("        0.0000        2.0000"), std::string::npos) << out;
}

TEST(Runs, ConsoleDialogue) {
  // Layout 4 needs neither cell nor wavelength; P 4 asks about Friedel's law.
  const std::string answers = "r.dat\nr\nn\nn\n4\nP 4\nn\n\n";
  // There is no r.red, so everything comes from the answers, in the order of the questions: data
  // file, output code, no propagation vector, no change of indexation, layout 4, space group, and
  // n for Friedel's law. An added or moved question shifts all the answers after it.
  const Program_Run r = run_program("dialogue", {{"r.dat", three}}, "", answers);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_FALSE(r.run->s.friedel);
  for (const char* q : {" => Give the name of the input file: ",
                        " => Give the code of the output file (xx for xx.out,xx.int): ",
                        " => Is there a propagation vector?:", " => Do you want to change the indexation?:",
                        " => Give the symbol (H-M,Hall,number) of the space group: ",
                        " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "})
    EXPECT_NE(r.console.find(q), std::string::npos) << q;
  EXPECT_NE(r.file("r.out").find(" Control file: interactive"), std::string::npos);
  // The dialogue gives no cell: layout 2 stops once the files are open.
  const Program_Run cell = run_program("dialogue_cell", {{"r.dat", three}}, "", "r.dat\nr\nn\nn\n2\n");
  // This is an ordinary stop with status 1; running out of console input, below, has status 4 so
  // that the two can be told apart.
  EXPECT_EQ(cell.status, 1);
  EXPECT_NE(cell.console.find("  => UNIT CELL not GIVEN! Modify your input file."), std::string::npos);
  // The input ends at a question: named, status 4.
  const Program_Run ended = run_program("dialogue_end", {{"r.dat", three}}, "", "r.dat\nr\n");
  EXPECT_EQ(ended.status, 4);
  EXPECT_NE(ended.console.find(" => The console input ended at the question:  => Is there a propagation vector?:"),
            std::string::npos);
}

TEST(Runs, Layout5FirstLineWithoutDecimalPoints) {
  const std::string rows = "     1   1   0   0     100       5\n     2   0   1   0     100       5\n";
  const Program_Run r =
      run_program("layout5_bad", {{"r.red", "c\nFile: r.dat\nCode: r\nHKL_T 5\nSPGR P 1\n"}, {"r.dat", rows}}, "r");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("r.dat, line 1, index fields: no edit format can be built"), std::string::npos);
}
