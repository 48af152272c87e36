// The binary density file against maps that an independent writer made
// from cctbx (every density bit for bit, the cell, the group's operators,
// the atoms and peaks, the block sizes); the MAP route and its statistics;
// the displayed grid against scipy's periodic linear interpolation; and the
// failures of damaged files.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "fourier/tests/fourier_fixture.h"
#include "library/density_maps/map_statistics.h"

using namespace fourier_test;

namespace {

// Drives the density reader, the MAP converter, the display-grid routine and the section writer
// through the program's global state, and compares what they leave there, on disk and in the
// message boxes with stored references. The fixture gives each test an empty working directory, so
// a test first copies or writes its input there, then sets the file names and the input kind, then
// calls the routine. Success is read from Input_Error and the filled Density and Model; a refusal
// is read from the flag and the text of the last box. Tests that expect boxes queue the answers
// beforehand, in the order the boxes appear.
struct Reference {
  int n[3] = {};
  double mean = 0, sigma = 0;
  float cell[6] = {};
  std::vector<std::array<int, 9>> rot;
  std::vector<std::array<float, 3>> tr;
  std::vector<std::array<float, 4>> atoms, peaks;
};

// Reads whitespace-separated words and lets the keyword decide how many values follow, so line
// breaks in the reference file do not matter and an unknown word is skipped. A file that cannot be
// opened yields an empty Reference with a 0 0 0 grid, which then fails the grid comparison in the
// caller.
Reference reference(const std::string& name) {
  Reference r;
  std::ifstream in(Data / (name + "_ref.txt"));
  std::string key;
  while (in >> key) {
    if (key == "grid") in >> r.n[0] >> r.n[1] >> r.n[2];
    else if (key == "stats") in >> r.mean >> r.sigma;
    else if (key == "cell") for (float& c : r.cell) in >> c;
    else if (key == "op") {
      // An operator is nine rotation integers, row by row, followed by three translations; rot and
      // tr are pushed together so that one index serves both.
      std::array<int, 9> m{};
      std::array<float, 3> t{};
      for (int& x : m) in >> x;
      for (float& x : t) in >> x;
      r.rot.push_back(m);
      r.tr.push_back(t);
    } else if (key == "atom") {
      // The label has to be read to reach the four numbers behind it, but it is not kept.
      std::string label;
      std::array<float, 4> a{};
      in >> label >> a[0] >> a[1] >> a[2] >> a[3];
      r.atoms.push_back(a);
    } else if (key == "peak") {
      std::array<float, 4> p{};
      in >> p[0] >> p[1] >> p[2] >> p[3];
      r.peaks.push_back(p);
    }
  }
  return r;
}

// Compares bytes, not values: 0 and -0 differ here, while two NaNs with the same bits agree. The
// size test comes first because memcmp reads a.size() * 4 bytes from both buffers.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 4) == 0;
}

}  // namespace

class DensityFile : public Fixture {
 protected:
  // Loads a file that already lies in the working directory, with input kind 1 for a binary file.
  // It does not clear earlier state: a caller that loads several files and wants them independent
  // calls reset_program first, and must do so before this call, since the reset also wipes the
  // names set here.
  void load_binary(const std::string& file) {
    fr::Model.Work_Dir = work().string();
    fr::Model.Binary_File = file;
    fr::Input_Kind = 1;
    fr::Read_Density_Binary();
  }
};

TEST_F(DensityFile, ReadsTheMapsOfAnIndependentWriter) {
  for (const std::string name : {"rutile", "triclinic"}) {
    SCOPED_TRACE(name);
    // Without the reset the second map would be read over the arrays, atoms and flags of the
    // first, and a value the reader failed to set could still pass.
    reset_program();
    fs::copy_file(Data / (name + ".bin"), work() / (name + ".bin"), fs::copy_options::overwrite_existing);
    load_binary(name + ".bin");
    ASSERT_FALSE(fr::Input_Error) << h->report();
    const Reference ref = reference(name);
    EXPECT_EQ(fr::Model.Grid_Dims, (std::array<int, 3>{ref.n[0], ref.n[1], ref.n[2]}));
    EXPECT_TRUE(same_bits(fr::Density.Rho, floats(Data / (name + ".f32"))));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(fr::Model.Cell.Lengths[static_cast<std::size_t>(i)], ref.cell[i], 1e-5);
      EXPECT_NEAR(fr::Model.Cell.Angles[static_cast<std::size_t>(i)], ref.cell[i + 3], 1e-4);
    }
    const auto& g = fr::Density.Space_Group;
    ASSERT_EQ(g.Multiplicity, static_cast<int>(ref.rot.size()));
    for (std::size_t o = 0; o < ref.rot.size(); ++o)
      for (int i = 1; i <= 3; ++i) {
        // Rotation takes indices from 1 while the reference is a flat array from 0: element (2, 3)
        // is entry 3 * 1 + 2 = 5.
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(g.Ops[o].Rotation(i, j), ref.rot[o][static_cast<std::size_t>(3 * (i - 1) + j - 1)]);
        EXPECT_FLOAT_EQ(g.Ops[o].Translation[static_cast<std::size_t>(i - 1)], ref.tr[o][static_cast<std::size_t>(i - 1)]);
      }
    // The peaks of block 11 replace the atoms of block 5.
    ASSERT_EQ(fr::Model.Num_Peaks, static_cast<int>(ref.peaks.size()));
    // The atom list must have been resized to the peaks, otherwise the position loop below would
    // compare leftover atoms.
    ASSERT_EQ(fr::Model.Atom_List.N_Atoms, fr::Model.Num_Peaks);
    for (std::size_t p = 0; p < ref.peaks.size(); ++p)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(fr::Model.Atom_List.Atoms[p].X[static_cast<std::size_t>(c)], ref.peaks[p][static_cast<std::size_t>(c)], 1e-6);
    EXPECT_NEAR(fr::Density.Rho_Sigma, ref.sigma, 1e-6 * ref.sigma);
  }
  // P 1 with two atoms: block 4 of one centring vector, multiplicity 1 and
  // no orbits takes 465 bytes, block 5 of two atoms 1202.
  EXPECT_EQ(fr::Header_Bytes_Read, 80 + 5 + 297 + 465 + 1202 + 652 + 28 + 56 + 8);
  // These last two checks run after the loop and so see the map loaded last; triclinic has to stay
  // at the end of the name list. The header sum is 2793, the byte at which the densities begin.
  EXPECT_EQ(fr::Density.Space_Group.Num_Lattice_Points, 1);
}

TEST_F(DensityFile, DisplayedGridMatchesScipyPeriodicInterpolation) {
  fs::copy_file(Data / "rutile.bin", work() / "rutile.bin");
  load_binary("rutile.bin");
  ASSERT_FALSE(fr::Input_Error);
  const auto n = fr::Model.Grid_Dims;
  const float range = fr::Density.Rho_Max - fr::Density.Rho_Min;
  struct Box {
    float lo[3];
    float step[3];
  };
  const float nx = static_cast<float>(n[0]), ny = static_cast<float>(n[1]), nz = static_cast<float>(n[2]);
  // In order: the whole cell at the stored step; the same shifted by half a cell; a finer box that
  // starts between nodes; and a box from -1.3 to 0.7 with doubled steps, which crosses cell
  // borders and needs the periodic wrap. The position in this list picks the reference file, so
  // box 1 goes with rutile_box_1.f32.
  const std::vector<Box> boxes{{{0, 0, 0}, {1 / nx, 1 / ny, 1 / nz}},
                               {{-0.5f, -0.5f, -0.5f}, {1 / nx, 1 / ny, 1 / nz}},
                               {{0.1f, 0.1f, 0.1f}, {0.8f / nx, 0.7f / ny, 0.9f / nz}},
                               {{-1.3f, -1.3f, -1.3f}, {2 / nx, 2 / ny, 2 / nz}}};
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    SCOPED_TRACE("box " + std::to_string(b + 1));
    for (int a = 0; a < 3; ++a) {
      // The upper limit lies n steps above the lower one, so the step sets the extent: a step of 2
      // / n covers two cells.
      fr::Density.Map_Limits[static_cast<std::size_t>(a)] = {boxes[b].lo[a], boxes[b].lo[a] + static_cast<float>(n[static_cast<std::size_t>(a)]) * boxes[b].step[a]};
      fr::Density.Grid_Step[static_cast<std::size_t>(a)] = boxes[b].step[a];
    }
    fr::Prepare_Display_Grid();
    const std::vector<float> want = floats(Data / ("rutile_box_" + std::to_string(b + 1) + ".f32"));
    ASSERT_EQ(fr::Density.Rho_Ext.size(), want.size());
    float worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::fabs(fr::Density.Rho_Ext[i] - want[i]));
    // The tolerance scales with the spread of the map, because interpolation in single precision
    // rounds in proportion to the densities.
    EXPECT_LE(worst, 1e-5f * range);
  }
  // The half-cell shift gives the stored nodes themselves.
  fr::Density.Map_Limits = {{{-0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, 0.5f}}};
  fr::Density.Grid_Step = {1 / nx, 1 / ny, 1 / nz};
  fr::Prepare_Display_Grid();
  // Node 1 now lies at -0.5, which by periodicity is 0.5, the stored node n / 2 + 1; with n = 10
  // that is node 6. The halves are integer divisions, so this holds for even grid sizes. Exact
  // equality is asked because a point on a node must not be blended with its neighbours.
  EXPECT_EQ(fr::Density.rho_ext(1, 1, 1), fr::Density.rho(n[0] / 2 + 1, n[1] / 2 + 1, n[2] / 2 + 1));
  // Along x the display node n / 2 + 1 lies at fraction 0 and so is stored node 1; y and z are one
  // and two steps past the half cell.
  EXPECT_EQ(fr::Density.rho_ext(n[0] / 2 + 1, 2, 3), fr::Density.rho(1, n[1] / 2 + 2, n[2] / 2 + 3));
}

// The interval search over the nodes of an axis, as a loop, with the
// reduced fraction: the direct search must give the same node and offset.
TEST_F(DensityFile, DirectIntervalSearchEqualsTheLoop) {
  // Finds the node below t and the offset from it in units of the step. With n = 4 and t = 0.3 the
  // interval from 0.25 to 0.5 gives node 2 and offset 0.2; t = 0.5 lies on the upper end of that
  // interval and moves on to node 3 with offset 0.
  const auto loop = [](float t, int n, int& lower, float& off) {
    const float h = 1.0f / static_cast<float>(n);
    int i = 1;
    if (std::fabs(t) > 1e-4f) {
      // The start value n + 1 remains when no interval holds t, as when rounding puts t just above
      // n * h; it is also the node that t = 1 reaches.
      i = n + 1;
      for (int k = 1; k <= n; ++k)
        if (static_cast<float>(k - 1) * h < t && t <= static_cast<float>(k) * h) {
          i = std::fabs(t - static_cast<float>(k) * h) <= 1e-4f ? k + 1 : k;
          break;
        }
    } else {
      t = 0;
    }
    lower = i;
    off = (t - static_cast<float>(i - 1) * h) / h;
    // Rounding noise beside a node becomes an exact zero offset, so the node's own density is
    // used.
    if (std::fabs(off) <= 1e-4f) off = 0;
  };
  for (int n : {1, 3, 7, 10, 16, 45, 128}) {
    for (int s = -2300; s <= 3300; ++s) {
      // Fractions run from about -2.3 to 3.3, so the reduction meets negative values and several
      // whole cells. The small shift, which depends on n % 3, keeps the samples from falling at
      // the same places for all grid sizes.
      const float t = fr::Reduce_Fraction(static_cast<float>(s) * 0.000997f - 0.0003f * static_cast<float>(n % 3));
      ASSERT_GE(t, 0.0f);
      // The upper bound is inclusive: a reduced fraction may be exactly 1, and the search must
      // then answer node n + 1.
      ASSERT_LE(t, 1.0f);
      int a = 0, b = 0;
      float fa = 0, fb = 0;
      fr::Display_Interval(t, n, a, fa);
      loop(t, n, b, fb);
      ASSERT_EQ(a, b) << "n " << n << " t " << t;
      // The offsets are compared exactly, so a change to the order of the float operations in
      // Display_Interval can fail here even when the result is as accurate.
      ASSERT_EQ(fa, fb) << "n " << n << " t " << t;
    }
  }
}

// Input kind 3 sends the reader through the MAP converter first. No binary name is set, yet
// rutile.bin must appear, so the name has to come from the MAP file.
TEST_F(DensityFile, MapFileConvertsToTheSameMap) {
  fs::copy_file(Data / "rutile.map", work() / "rutile.map");
  fr::Model.Work_Dir = work().string();
  fr::Ascii_File = "rutile.map";
  fr::Input_Kind = 3;
  fr::Read_Density_Binary();
  ASSERT_FALSE(fr::Input_Error) << h->report();
  EXPECT_TRUE(fs::exists(work() / "rutile.bin"));
  EXPECT_TRUE(same_bits(fr::Density.Rho, floats(Data / "rutile.f32")));
  const Reference ref = reference("rutile");
  float mx = 0, mn = 0, mean = 0, rms = 0;
  // Recomputes the statistics from the loaded densities with the library routine; the program's
  // mean and sigma must equal them exactly, and the independent reference within a tolerance.
  qv::density_maps::Calc_Rho_Statistics(
      qv::density_maps::Map_View<const float>(fr::Density.Rho, ref.n[0], ref.n[1], ref.n[2]), mx, mn, mean, rms);
  EXPECT_EQ(fr::Density.Rho_Mean, mean);
  EXPECT_EQ(fr::Density.Rho_Sigma, rms);
  EXPECT_NEAR(fr::Density.Rho_Sigma, ref.sigma, 1e-6 * ref.sigma);
  // The mean of an Fcalc synthesis without F(000) is zero: compared on the scale of sigma.
  EXPECT_NEAR(fr::Density.Rho_Mean, ref.mean, 1e-6 * ref.sigma);
  EXPECT_EQ(fr::Density.Space_Group.Multiplicity, 16);
}

TEST_F(DensityFile, SmallMapFileAndItsFailures) {
  const std::string head = "a MAP file\nsmall map\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom A1 Fe 0 0 0 0.5 1\n";
  std::string values;
  // Writes 64 values, i % 7 in rows of eight, so a density can be worked out from its position in
  // the file.
  for (int i = 0; i < 64; ++i) values += std::to_string(i % 7) + (i % 8 == 7 ? "\n" : " ");
  write(work() / "s.map", head + "  GRID 4 4 4 0 0 0 0 0 0\nDENSITY_MAP\n" + values);
  fr::Model.Work_Dir = work().string();
  fr::Ascii_File = "s.map";
  fr::Model.Binary_File = "s.bin";
  fr::Convert_Map_To_Binary();
  ASSERT_FALSE(fr::Input_Error) << h->report();
  const std::string bin = read(work() / "s.bin");
  ASSERT_GE(bin.size(), 256u);
  // The six zeros after the grid sizes stand for no explicit limits or steps: the converter fills
  // in the whole cell, 0 to 1 in steps of 1 / 4.
  EXPECT_EQ(fr::Density.Grid_Step, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(fr::Density.Map_Limits[2][1], 1.0f);
  // The density block is the last 256 bytes: 4 x 4 x 4 reals, x fastest.
  float v = 0;
  // Value 9 is x = 1, y = 2, z = 0 counted from 0, since 9 = 1 + 4 * 2, and holds 9 % 7 = 2. A
  // converter that swapped the axes would put another value there.
  std::memcpy(&v, bin.data() + bin.size() - 256 + 4 * 9, 4);
  EXPECT_EQ(v, 2.0f);

  struct Case {
    std::string text, message;
  };
  // Each text spoils one thing: a lower-case DENSITY_MAP, no GRID line, eight numbers instead of
  // nine, a zero dimension, a grid of 10^18 points, no DENSITY_MAP, too few values, values that
  // end in a blank line, and a nan among the numbers.
  const std::vector<Case> cases{
      {head + "GRID 4 4 4 0 0 0 0 0 0\ndensity_map\n" + values, "Keyword DENSITY_MAP not provided!"},
      {head, "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {head + "GRID 4 4 4 0 0 0 0 0\nDENSITY_MAP\n" + values, "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {head + "GRID 4 0 4 0 0 0 0 0 0\nDENSITY_MAP\n" + values, "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {head + "GRID 1000000 1000000 1000000 0 0 0 0 0 0\nDENSITY_MAP\n1\n",
       "Opening the Ascii File in MAP format (Grid Dimensions)"},
      {head + "GRID 4 4 4 0 0 0 0 0 0\n", "Keyword DENSITY_MAP not provided!"},
      {head + "GRID 4 4 4 0 0 0 0 0 0\nDENSITY_MAP\n1 2 3\n", "Error reading the Ascii File in MAP format (data)"},
      {head + "GRID 4 4 4 0 0 0 0 0 0\nDENSITY_MAP\n" + values.substr(0, 100) + "\n" + std::string(200, ' ') + "\n",
       "Error reading the Ascii File in MAP format (data)"},
      {head + "GRID 4 4 4 0 0 0 0 0 0\nDENSITY_MAP\n1 nan 3\n" + values,
       "Error reading the Ascii File in MAP format (data)"},
  };
  // Each file of `files`, converted as `stem`.map, is refused with one box
  // holding its message and `named`, and no binary file is written.
  const auto refused = [&](const std::vector<Case>& files, const std::string& stem, const std::string& named) {
    std::string steps;
    // One answer is queued per file, matching the single box that each refusal may show.
    for (std::size_t i = 0; i < files.size(); ++i) steps += "answer-box ok\n";
    script(steps);
    for (const auto& c : files) {
      SCOPED_TRACE(c.text);
      write(work() / (stem + ".map"), c.text);
      fr::Ascii_File = stem + ".map";
      fr::Model.Binary_File = stem + ".bin";
      // The flag is still set from the file before; cleared here, it shows whether this file was
      // refused.
      fr::Input_Error = false;
      const std::size_t before = boxes().size();
      fr::Convert_Map_To_Binary();
      EXPECT_TRUE(fr::Input_Error);
      ASSERT_EQ(boxes().size(), before + 1);
      EXPECT_NE(boxes().back().find(c.message), std::string::npos) << boxes().back();
      EXPECT_NE(boxes().back().find(named), std::string::npos) << boxes().back();
      // This also keeps the loop in step: a binary file left by one case would make the converter
      // ask about replacing it in the next, and use up an answer.
      EXPECT_FALSE(fs::exists(work() / (stem + ".bin")));
    }
  };
  refused(cases, "bad", "bad.map, line");

  // A file that is no map at all (a powder pattern, a structure without a cell)
  // is named as not a density map; a map whose cell is bad keeps the cell's
  // message, with the file named.
  const std::vector<Case> not_maps{
      {"  10.000  0.02  80.000\n 123 456 789 1011\n 1213 1415 1617\n", "is not a density map"},
      {"Title no cell\nSpgr P 1\nAtom A1 Fe 0 0 0 0.5 1\n", "is not a density map"},
      {"a MAP file\nbad cell\nCell 4 4\nSpgr P 1\nGRID 4 4 4 0 0 0 0 0 0\nDENSITY_MAP\n" + values,
       "Bad Cell Parameters"},
  };
  refused(not_maps, "pattern", "pattern.map");
  passed();
}

TEST_F(DensityFile, ConverterAsksBeforeReplacingABinaryFile) {
  fs::copy_file(Data / "rutile.map", work() / "cu.map");
  write(work() / "cu.bin", "the map of the outside program");
  fr::Model.Work_Dir = work().string();
  fr::Ascii_File = "cu.map";
  fr::Model.Binary_File = "cu.bin";
  // The first conversion is declined, which must count as an error and keep the old bytes; the
  // second is accepted and replaces them.
  script("answer-box no\nanswer-box yes\n");
  fr::Convert_Map_To_Binary();
  EXPECT_TRUE(fr::Input_Error);
  EXPECT_EQ(read(work() / "cu.bin"), "the map of the outside program");
  fr::Input_Error = false;
  fr::Convert_Map_To_Binary();
  EXPECT_FALSE(fr::Input_Error);
  EXPECT_TRUE(box_has("Converting the MAP file"));
  EXPECT_TRUE(box_has("cu.bin exists already"));
  EXPECT_NE(read(work() / "cu.bin"), "the map of the outside program");
  // Looks for left-over temporary files. rfind with position 0 returns 0 just when the name starts
  // with "cu.bin."; the trailing dot keeps cu.bin itself out of the match.
  for (const auto& e : fs::directory_iterator(work()))
    EXPECT_NE(e.path().filename().string().rfind("cu.bin.", 0), 0u) << e.path();
  passed();
}

// A folder in the binary file's place: the box says the file could not be
// written, the folder stays and nothing is left beside it.
TEST_F(DensityFile, ABinaryFileThatCannotBePutInPlaceLeavesNothingBehind) {
  fs::copy_file(Data / "rutile.map", work() / "cu.map");
  // The inner folder makes the obstacle non-empty, and its survival is checked after the
  // conversion.
  fs::create_directories(work() / "cu.bin" / "inside");
  fr::Model.Work_Dir = work().string();
  fr::Ascii_File = "cu.map";
  fr::Model.Binary_File = "cu.bin";
  // Yes answers the question about replacing what exists under that name; ok closes the box that
  // reports the failed write.
  script("answer-box yes\nanswer-box ok\n");
  fr::Convert_Map_To_Binary();
  EXPECT_TRUE(fr::Input_Error);
  EXPECT_TRUE(box_has("cu.bin: the file could not be written"));
  EXPECT_TRUE(fs::is_directory(work() / "cu.bin" / "inside"));
  for (const auto& e : fs::directory_iterator(work()))
    EXPECT_NE(e.path().filename().string().rfind("cu.bin.", 0), 0u) << e.path();
  passed();
}

TEST_F(DensityFile, DamagedFilesGiveTheirBlocksMessage) {
  const std::string good = read(Data / "triclinic.bin");
  // Offsets at which the blocks after the title start in triclinic.bin; each is the running sum of
  // the block sizes checked in the first test, such as 80 + 5 = 85 and 85 + 297 = 382. A change of
  // the file's layout must be carried into this list.
  const std::size_t b1 = 80, b2 = 85, b3 = 382, b4 = 847, b5 = 2049, b6 = 2701, b7 = 2729, b8 = 2785, b9 = 2793;
  // Returns a copy of the good file with four bytes overwritten. memcpy is needed because offsets
  // such as 847 are not multiples of four.
  const auto with_int = [&](std::size_t at, std::int32_t v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  const auto with_float = [&](std::size_t at, float v) {
    std::string s = good;
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  struct Case {
    std::string bytes, message;
  };
  // The cuts end inside a block, so the message must name that block. Density number 17, counted
  // from 0, is reported as point (3, 2, 1): the grid has 15 nodes along x, and 17 = 15 + 2. The
  // 4050 densities make 253 runs of sixteen and two more, so number 4049 lies behind the last full
  // run.
  const std::vector<Case> cases{
      {good.substr(0, 40), "(Title)"},
      {good.substr(0, b1 + 2), "Version of Fourier-Vlumeria NOT FOUND"},
      {good.substr(0, b2 + 100), "(Cell...)"},
      {good.substr(0, b3 + 300), "(Symmetry...)"},
      {good.substr(0, b4 + 700), "(Number of Atoms ...)"},
      {with_int(b4, 2147483647), "(Number of Atoms ...)"},
      {good.substr(0, b5 + 10), "(Files...)"},
      {good.substr(0, b6 + 3), "(Variables...)"},
      {good.substr(0, b7 + 50), "(Grid size of FFT...)"},
      {with_int(b7, 0), "(Grid size of FFT...)"},
      {with_int(b7 + 4, -1), "(Grid size of FFT...)"},
      {good, ""},
      {good.substr(0, b9 + 100), "needs 16200 bytes of densities; the file holds 100"},
      {with_float(b9 + 4 * 17, std::nanf("")), "grid point (3, 2, 1) is not a finite number"},
      {good.substr(0, good.size() - 10), "( Peaks data...)"},
      // Inside a run of sixteen and in the last floats, past the last run.
      {with_float(b9 + 4 * 1000, -std::numeric_limits<float>::infinity()), "is not a finite number"},
      {with_float(b9 + 4 * 4049, std::numeric_limits<float>::infinity()), "is not a finite number"},
  };
  (void)b8;
  // A grid of 10^6 along each axis, asking for 4e18 bytes; and one whose
  // product is 2^64, which wraps to 0 in 64 bits: both refused with the
  // true size.
  const auto grid = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
    std::string g = good;
    const std::int32_t v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) std::memcpy(g.data() + b7 + 4 * a, &v[a], 4);
    return g;
  };
  std::vector<Case> all = cases;
  // Entry 11 is the undamaged file, which would raise no error; it has to be replaced before the
  // loop. Inserting or removing a case above it shifts this index.
  all[11] = {grid(1000000, 1000000, 1000000), "needs 4000000000000000000 bytes"};
  all.push_back({grid(2097152, 2097152, 4194304), "needs 73786976294838206464 bytes"});
  std::string steps;
  for (std::size_t i = 0; i < all.size(); ++i) steps += "answer-box ok\n";
  script(steps);
  for (const auto& c : all) {
    SCOPED_TRACE(c.message);
    write(work() / "d.bin", c.bytes);
    // Clears the error flag and the densities, so the checks below concern this file alone.
    reset_program();
    load_binary("d.bin");
    EXPECT_TRUE(fr::Input_Error);
    ASSERT_FALSE(boxes().empty());
    EXPECT_NE(boxes().back().find(c.message), std::string::npos) << boxes().back();
    // The undamaged map has 4050 densities; a larger array would mean that storage was taken for
    // an impossible grid before it was refused.
    EXPECT_LE(fr::Density.Rho.size(), 16200u / 4);
  }
  passed();
}

TEST_F(DensityFile, SectionTextFileObliqueAxesAndKeptArrays) {
  fs::copy_file(Data / "triclinic.bin", work() / "t.bin");
  load_binary("t.bin");
  ASSERT_FALSE(fr::Input_Error);
  EXPECT_EQ(fr::Map_View.Oblique_Axes, (std::array<bool, 3>{true, true, true}));
  // Keeps the address of the densities; if the second load allocated a new array, the pointer
  // comparison would show it.
  const float* before = fr::Density.Rho.data();
  load_binary("t.bin");  // the same grid keeps both arrays
  EXPECT_EQ(fr::Density.Rho.data(), before);
  // A cell with gamma 120 makes only the sections normal to z oblique.
  fr::Map_View.Oblique_Axes = {};
  fr::Model.Cell.Angles = {90, 90, 120};
  fr::Prepare_Display_Grid();
  // The entries are not in x, y, z order: the first belongs to the sections normal to z.
  EXPECT_EQ(fr::Map_View.Oblique_Axes, (std::array<bool, 3>{true, false, false}));

  // View axis 2 shows the section normal to x, with y along the rows and z along the columns; the
  // layer index 3 is the x node of that section.
  fr::Map_View.View_Axis = 2;
  fr::Map_View.Layer_Index = {3, 1, 1};
  fr::Section_Frame = {};
  fr::Section_Frame.H_Step = 0.1f;
  fr::Section_Frame.V_Min = 0.5f;
  fr::Section_Frame.V_Step = 0.25f;
  fr::Ascii_File = "t.asc";
  fr::Write_Section_Ascii();
  ASSERT_FALSE(fr::Input_Error);
  std::ifstream in(work() / "t.asc");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const auto& n = fr::Model.Grid_Dims;
  // Two header lines, then one line per displayed node. The displayed grid has one node more than
  // the stored one along each axis, as it includes both ends.
  ASSERT_EQ(lines.size(), 2u + static_cast<std::size_t>(n[1] + 1) * (n[2] + 1));
  EXPECT_EQ(lines[1], "CELL      5.10000     5.90000     6.30000    90.00000    90.00000   120.00000");
  // Row r = 2 (y), column s = 3 (z): u = 0.1, v = 1.0, the density at (3, 2, 3).
  char want[64];
  std::snprintf(want, sizeof want, "%10.4f%10.4f   %15.3f", 0.1, 1.0, fr::Density.rho_ext(3, 2, 3));
  // The column index runs fastest: row 2 starts after the nz + 1 lines of row 1, and column 3 is
  // two lines further. The coordinates are 0 + 1 * 0.1 = 0.1 and 0.5 + 2 * 0.25 = 1.0.
  EXPECT_EQ(lines[2 + static_cast<std::size_t>(n[2] + 1) + 2], want);
}
