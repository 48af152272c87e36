// Zandilo: frames against scipy, the blocks of a twelve-atom molecule
// against ase and openbabel, a golden file, the reader's edge cases, the
// failures of conversions and frames, the file names and what stays on disk
// when a run ends early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "converters/rigid_bodies/rigid_bodies.h"
#include "library/molecules/orientation.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"

namespace qv::rigid_bodies {
namespace {

namespace fs = std::filesystem;

// The build supplies this folder; it holds the reference tables, the sample inputs and the golden
// file.
const fs::path Data = QV_TEST_DATA_DIR;

// Reads in binary, so the golden file is compared byte for byte, line ends included. A file that
// cannot be opened gives an empty text rather than an error, so a test that needs the file must
// check for it.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A final line end adds no empty last element, while blank lines inside the text are kept;
// read_blocks counts on them for its line offsets.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The smaller way round the circle, in degrees: 359.9995 against 0.0005 gives min(359.999, 0.001)
// = 0.001, and -180 against 180 gives 0. A plain difference would fail for equal directions.
double angle_gap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// A scratch folder of the test's own, the console in memory.
class Scratch : public ::testing::Test {
 protected:
  // The folder is emptied before the test and not after it, so the files of the last run can still
  // be looked at. It is named after the test alone, so two tests on this fixture must not share a
  // name.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::current_path() / ("scratch_rigid_" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    runtime::Connect_Unit_To_Memory(5, console_in_);
    runtime::Connect_Unit_To_Memory(6);
  }
  // The input and output units are closed here as well, because a failed ASSERT can leave a test
  // before its own closing lines.
  void TearDown() override {
    runtime::Close_Unit(5);
    runtime::Close_Unit(6);
    runtime::Close_Unit(Input_Unit);
    runtime::Close_Unit(Output_Unit);
  }
  // The text gathers until unit 6 is connected again; a test that checks several runs reconnects
  // it between them to see one run's lines.
  std::string console() const { return runtime::Memory_Unit_Output(6); }
  // The program with these arguments; its exit status.
  int run(std::vector<std::string> args) {
    // Argument 0 is the program's name, so run({}) stands for a command line without names.
    args.insert(args.begin(), "Zandilo");
    std::vector<const char*> argv;
    // The pointers lead into args, which must not change from here until the program has returned.
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    return Molecule_To_Rigid_Body_Main();
  }
  fs::path path(const std::string& name) const { return dir_ / name; }

  fs::path dir_;
  std::string console_in_;
};

// ---- Frames ------------------------------------------------------------------

struct Frame_Case {
  // The edges a, b, c followed by the angles alpha, beta, gamma.
  std::array<float, 6> cell;
  // P1, P2, P3 in fractional coordinates, the order of Frame_Points.
  std::array<Vector3, 3> p;
  std::array<double, 9> e;  // row by row
  // phi, theta, chi in degrees, the order of Frame_Angles.
  std::array<double, 3> angles;
};

// Reads one case from a line of 27 numbers: 6 for the cell, 9 for the points, 9 for the matrix and
// 3 for the angles. The reads are not checked one by one, and a missing file gives an empty list,
// which the caller's count of cases catches.
std::vector<Frame_Case> frame_cases() {
  std::vector<Frame_Case> out;
  std::ifstream in(Data / "frames.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Frame_Case c;
    for (float& v : c.cell) s >> v;
    for (auto& p : c.p) s >> p[0] >> p[1] >> p[2];
    for (double& v : c.e) s >> v;
    for (double& v : c.angles) s >> v;
    out.push_back(c);
  }
  return out;
}

// The frame of one case through Convert_Molecule, on a three-atom molecule
// with the given angle code.
std::unique_ptr<Rigid_Body_Run> frame_run(const Frame_Case& c, std::string_view code = "P") {
  // The record holds fourteen molecule records, ten read and four for work, so it is kept on the
  // heap.
  auto run = std::make_unique<Rigid_Body_Run>();
  cell::Set_Cell_Params(Vector3{c.cell[0], c.cell[1], c.cell[2]}, Vector3{c.cell[3], c.cell[4], c.cell[5]},
                        run->Program_Cell, "A");
  run->Cell_Given = true;
  run->Molecule_Count = 1;
  auto& m = run->Molecule_List[0];
  // The molecule is given room for three atoms before their coordinates are set below.
  molecules::Reset_Molecule(m, 3);
  m.Molecule_Name = "Three";
  m.Coordinates_Type = "F";
  m.Angles_Type = code;
  // The atoms sit on the frame points themselves, so no further data are needed for a molecule
  // that can be converted.
  for (int j = 1; j <= 3; ++j) molecules::atom(m.Atom_Coords, j) = c.p[static_cast<std::size_t>(j - 1)];
  run->Frame_Points[0] = c.p;
  run->Frame_Given[0] = true;
  // Convert_Molecule writes its listing and blocks to this unit, so it has to be connected first.
  // The text is dropped, since the frame tests look at the record.
  runtime::Connect_Unit_To_Memory(Output_Unit);
  Convert_Molecule(*run);
  runtime::Close_Unit(Output_Unit);
  return run;
}

// What disagrees between a run's frame and the reference ("" when nothing).
std::string frame_mismatch(const Rigid_Body_Run& run, const Frame_Case& c) {
  std::ostringstream why;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The matrices count from 1 and the reference from 0: E(2,3) is e[3 * 1 + 3 - 1] = e[5].
      const double want = c.e[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
      // The frame matrix is held to 1e-5.
      if (std::fabs(run.Frame_Matrix(i, j) - want) > 1e-5) why << " E(" << i << "," << j << ")";
      // The matrix stored in the molecule is held to the wider 2e-5, which matches the 1e-3
      // degrees allowed for the angles.
      if (std::fabs(run.Molecule_List[0].Euler_Matrix(i, j) - want) > 2e-5) why << " M(" << i << "," << j << ")";
    }
  // Angles: 1e-3 degrees is 2e-5 in the matrix elements.
  for (int i = 0; i < 3; ++i)
    if (angle_gap(run.Frame_Angles[i], c.angles[static_cast<std::size_t>(i)]) > 1e-3) why << " angle " << i + 1;
  return why.str();
}

TEST(Frames, AgreeWithNumpyAndScipy) {
  const auto cases = frame_cases();
  // The count guards against a missing or shortened table, with which the loop would pass on few
  // cases or none. The two special frames used below are the last ones, at index 200 and 201.
  ASSERT_EQ(cases.size(), 202u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto run = frame_run(cases[i]);
    EXPECT_EQ(frame_mismatch(*run, cases[i]), "") << "frame " << i + 1;
    // The centre is P3.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(run->Molecule_List[0].Centre[k], cases[i].p[2][k]);
  }
  // The two frames along the Cartesian z axis: theta 0 and 180, phi 0.
  EXPECT_NEAR(frame_run(cases[200])->Frame_Angles[1], 0.0, 1e-4);
  // The two directions along z are the limits of theta, where phi and chi turn about the same
  // axis.
  EXPECT_NEAR(frame_run(cases[201])->Frame_Angles[1], 180.0, 1e-4);
  // Each comparison fails on a perturbed reference.
  Frame_Case bad = cases[7];
  // Element E(2,2) is moved by five times its tolerance, so it must be reported even if the
  // computed value is itself off by 1e-5.
  bad.e[4] += 5e-5;
  EXPECT_NE(frame_mismatch(*frame_run(cases[7]), bad), "");
  bad = cases[7];
  // chi is moved by ten times the 1e-3 degrees allowed.
  bad.angles[2] += 0.01;
  EXPECT_NE(frame_mismatch(*frame_run(cases[7]), bad), "");
}

// With the code "E" the stored matrix has to be the one built from the three angles. The elements
// are compared for exact equality, since the same routine given the same angles must return the
// same numbers.
TEST(Frames, EulerCodeStoresItsOwnMatrix) {
  const auto cases = frame_cases();
  const auto run = frame_run(cases[3], "E");
  molecules::Matrix3 want;
  // The angles go in as phi, theta, chi, which is how Frame_Angles holds them.
  molecules::Get_Orientation_Matrix("E", run->Frame_Angles[0], run->Frame_Angles[1], run->Frame_Angles[2], want);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(run->Molecule_List[0].Euler_Matrix(i, j), want(i, j));
}

// ---- Blocks ------------------------------------------------------------------

struct Block_Atom {
  std::string label;
  double x[3];      // fractional
  double c[3];      // internal coordinates
  // Stays zero for atom 1 and outside the Z-matrix block, where read_blocks takes no connections.
  int n[3] = {0, 0, 0};
};

// The centre, the angles and kind come from the lines of atom 1. In a block without atoms kind
// stays -1 and the others are not set, so check the number of atoms before using them.
struct Block_Read {
  std::string title;
  std::vector<Block_Atom> atoms;
  double centre[3], theta, phi, chi;
  int kind = -1;
};

// Columns count from 1, as in the edit formats: field(line, 66, 9) takes columns 66 to 74. The
// call throws if the line is too short or the field holds no number, asterisks for example, so it
// suits blocks whose values fit their fields.
double field(const std::string& line, int first, int width) {
  return std::stod(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width)));
}

// The rigid-body blocks of a .tpcr file, read by columns.
std::vector<Block_Read> read_blocks(const std::string& text) {
  const auto lines = split_lines(text);
  std::vector<Block_Read> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // The title is matched from the first column, so a listing line that mentions the same words
    // further on does not start a block.
    if (l.rfind(" => Spherical internal", 0) != 0 && l.rfind(" => Cartesian internal", 0) != 0 &&
        l.rfind(" => Z-matrix type", 0) != 0)
      continue;
    Block_Read b;
    b.title = l;
    std::size_t j = i + 4;  // blank, two comments, then the atoms
    // An atom takes four lines, and its first one is at least 86 characters long. The blank or
    // shorter line after the last atom ends the block; the test on j + 3 keeps a cut-off text from
    // being read past its end.
    for (int a = 0; j + 3 < lines.size() && lines[j].size() >= 86; ++a, j += 4) {
      // The first line has the label and fractional coordinates, the third the internal
      // coordinates; the second and fourth are passed over.
      const std::string &l1 = lines[j], &l3 = lines[j + 2];
      Block_Atom at;
      at.label = l1.substr(0, 4);
      // The three fields start at columns 12, 21 and 30, after the label and type.
      for (int k = 0; k < 3; ++k) at.x[k] = field(l1, 12 + 9 * k, 9);
      at.c[0] = field(l3, 3, 9);
      at.c[1] = field(l3, 12, 9);
      at.c[2] = field(l3, 21, 9);
      if (a == 0) {
        // theta stands before phi in the file, the reverse of their order in Frame_Angles.
        b.theta = field(l1, 66, 9);
        b.phi = field(l1, 75, 9);
        // The fields start at columns 30, 39 and 48, straight after the internal coordinates.
        for (int k = 0; k < 3; ++k) b.centre[k] = field(l3, 30 + 9 * k, 9);
        b.chi = field(l3, 57, 9);
        b.kind = static_cast<int>(field(l3, 81, 6));
      } else if (b.title.find("Z-matrix") != std::string::npos) {
        // Connections are read from the second atom on, at columns 65, 69 and 73. On the line of
        // atom 1 these columns belong to theta and phi.
        for (int k = 0; k < 3; ++k) at.n[k] = static_cast<int>(field(l1, 65 + 4 * k, 4));
      }
      b.atoms.push_back(at);
    }
    out.push_back(b);
  }
  return out;
}

// The reference for one atom: its three connections, then xc, yc, zc, then r, theta, phi, then
// distance, bond angle and torsion from each of two independent programs.
struct Chain_Atom {
  std::string label;
  int n[3];
  double xc[3], sph[3], ase[3], babel[3];
};

// frac is taken from the input file itself and the rest from the table, so the blocks are also
// checked against what was read in.
struct Chain_Reference {
  std::vector<Chain_Atom> atoms;
  std::vector<std::array<double, 3>> frac;
  double centre[3], angles[3];
};

Chain_Reference chain_reference() {
  Chain_Reference r;
  std::ifstream in(Data / "chain.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    // This line gives the centre and then phi, theta, chi; it is no atom and must not reach the
    // reads below.
    if (line.rfind("frame", 0) == 0) {
      std::string w;
      s >> w >> r.centre[0] >> r.centre[1] >> r.centre[2] >> r.angles[0] >> r.angles[1] >> r.angles[2];
      continue;
    }
    Chain_Atom a;
    s >> a.label >> a.n[0] >> a.n[1] >> a.n[2];
    // Twelve numbers follow the connections, three for each array in the order listed.
    for (double* v : {a.xc, a.sph, a.ase, a.babel}) s >> v[0] >> v[1] >> v[2];
    r.atoms.push_back(a);
  }
  std::ifstream cfl(Data / "chain.cfl");
  for (std::string line; std::getline(cfl, line);) {
    std::istringstream s(line);
    std::string lab, typ;
    std::array<double, 3> f;
    // The atom lines: two blanks and a label.
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && std::isalpha(static_cast<unsigned char>(line[2])) &&
        (s >> lab >> typ >> f[0] >> f[1] >> f[2]))
      r.frac.push_back(f);
  }
  return r;
}

// What disagrees between the chain's blocks and the references.
std::string chain_mismatch(const std::vector<Block_Read>& blocks, const Chain_Reference& ref) {
  // Like frame_mismatch, returns a text so that a changed reference can be expected to fail.
  std::ostringstream why;
  // The later steps assume three blocks, and any other number makes the rest meaningless.
  if (blocks.size() != 3) return "blocks: " + std::to_string(blocks.size());
  for (const Block_Read& b : blocks) {
    // A block with another number of atoms is reported and left, because the loop below indexes
    // the reference by the block's atoms and the centre is set by atom 1.
    if (b.atoms.size() != ref.atoms.size()) {
      why << " " << b.title << ": " << b.atoms.size() << " atoms";
      continue;
    }
    // The form is told by the KIND number in the file: 3 is the Z-matrix, 0 spherical, and
    // anything else is taken as Cartesian. The caller checks the three numbers separately.
    const bool zmatrix = b.kind == 3, spherical = b.kind == 0;
    for (std::size_t j = 0; j < b.atoms.size(); ++j) {
      const Block_Atom& a = b.atoms[j];
      const Chain_Atom& r = ref.atoms[j];
      for (int k = 0; k < 3; ++k)
        if (std::fabs(a.x[k] - ref.frac[j][static_cast<std::size_t>(k)]) > 1e-5) why << " " << r.label << " x" << k;
      if (zmatrix) {
        for (int k = 0; k < 3; ++k)
          if (j > 0 && a.n[k] != r.n[k]) why << " " << r.label << " N" << k + 1;
        // distance 1e-4 A; angles 1e-3 degrees; torsions of the opposite sign
        for (const double* peer : {r.ase, r.babel}) {
          // Both programs must agree with the block, so an error shared with one of them would
          // still show against the other.
          if (std::fabs(a.c[0] - peer[0]) > 1e-4) why << " " << r.label << " distance";
          if (std::fabs(a.c[1] - peer[1]) > 1e-3) why << " " << r.label << " angle";
          // The sign is turned before comparing: 60 in the file matches -60 in the reference.
          // angle_gap also lets -180 match 180.
          if (angle_gap(-a.c[2], peer[2]) > 1e-3) why << " " << r.label << " torsion";
        }
      } else if (spherical) {
        if (std::fabs(a.c[0] - r.sph[0]) > 1e-4) why << " " << r.label << " r";
        if (std::fabs(a.c[1] - r.sph[1]) > 1e-3) why << " " << r.label << " theta";
        if (angle_gap(a.c[2], r.sph[2]) > 1e-3) why << " " << r.label << " phi";
      } else {
        // xc with five decimals, yc and zc with three
        const double tol[3] = {1e-4, 5.1e-4, 5.1e-4};
        // Three decimals round by up to 5e-4, and the 1e-5 added to that leaves room for the error
        // of the value itself.
        for (int k = 0; k < 3; ++k)
          if (std::fabs(a.c[k] - r.xc[k]) > tol[k]) why << " " << r.label << " xc" << k;
      }
    }
    if (!zmatrix) {
      // The spherical and Cartesian blocks share the centre and the angles of the given frame.
      for (int k = 0; k < 3; ++k)
        if (std::fabs(b.centre[k] - ref.centre[k]) > 1e-5) why << " " << b.title << " centre";
      // The reference has phi, theta, chi at 0, 1, 2.
      if (angle_gap(b.phi, ref.angles[0]) > 1e-3 || angle_gap(b.theta, ref.angles[1]) > 1e-3 ||
          angle_gap(b.chi, ref.angles[2]) > 1e-3)
        why << " " << b.title << " angles";
    } else {
      // The Z-matrix block is placed at its first atom.
      for (int k = 0; k < 3; ++k)
        if (std::fabs(b.centre[k] - ref.frac[0][static_cast<std::size_t>(k)]) > 1e-5) why << " Z-matrix centre";
    }
  }
  return why.str();
}

TEST_F(Scratch, ChainBlocksAgreeWithAseOpenbabelAndNumpy) {
  fs::copy_file(Data / "chain.cfl", path("chain.cfl"));
  // The name is given without an extension, so the run also passes through the rules that add
  // ".cfl" and derive "chain.tpcr".
  ASSERT_EQ(run({path("chain").string()}), Normal_Status) << console();
  const auto blocks = read_blocks(read_file(path("chain.tpcr")));
  const Chain_Reference ref = chain_reference();
  // The counts come before the comparison, which takes frac and atoms by the same index.
  ASSERT_EQ(ref.atoms.size(), 12u);
  ASSERT_EQ(ref.frac.size(), 12u);
  EXPECT_EQ(chain_mismatch(blocks, ref), "");
  // The indexing below needs the three blocks, hence ASSERT and not EXPECT.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].kind, 0);
  EXPECT_EQ(blocks[1].kind, 1);
  EXPECT_EQ(blocks[2].kind, 3);
  // Each comparison fails on a perturbed reference.
  for (int what = 0; what < 5; ++what) {
    // A fresh copy for each change, so that one disagreement at a time has to be found.
    Chain_Reference bad = ref;
    switch (what) {
      // The torsion of atom 6, moved by ten times its tolerance.
      case 0: bad.atoms[5].ase[2] += 0.01; break;
      // The bond angle of atom 9 from the second program, which shows that this peer is compared
      // too.
      case 1: bad.atoms[8].babel[1] += 0.01; break;
      // The distance r of atom 4, 0.001 against the 1e-4 allowed.
      case 2: bad.atoms[3].sph[0] += 0.001; break;
      // The fractional y of atom 5, moved by five times its tolerance.
      case 3: bad.frac[4][1] += 5e-5; break;
      // theta of the frame, which the spherical and Cartesian blocks check.
      case 4: bad.angles[1] += 0.01; break;
    }
    EXPECT_NE(chain_mismatch(blocks, bad), "") << what;
  }
}

TEST_F(Scratch, ThreeMoleculesGiveTheGoldenFile) {
  fs::copy_file(Data / "three.cfl", path("three.cfl"));
  // The output name has no extension and must become three_out.tpcr.
  ASSERT_EQ(run({path("three.cfl").string(), path("three_out").string()}), Normal_Status) << console();
  // Any change of layout, spacing or line ends fails here, so a wanted change of the output needs
  // a new three.tpcr.
  EXPECT_EQ(read_file(path("three_out.tpcr")), read_file(Data / "three.tpcr"));
  const std::string c = console();
  EXPECT_NE(c.find(" => Number of molecules read:  3\n"), std::string::npos) << c;
  EXPECT_NE(c.find("        Name of molecule # 2: Bent\n        Type of coordinates : S\n"), std::string::npos);
  EXPECT_NE(c.find(" => Program finished ... see output file: " + path("three_out.tpcr").string()), std::string::npos);
  // N1, H1, H2, H3 and S1, O1, O2 make no group in a control file; C1 to C4
  // do.
  const std::string warning = ": the control file takes a rigid-body group from its labels";
  EXPECT_NE(c.find(" => Molecule # 1" + warning), std::string::npos);
  EXPECT_NE(c.find(" => Molecule # 2" + warning), std::string::npos);
  EXPECT_EQ(c.find(" => Molecule # 3" + warning), std::string::npos);
}

// A small Biso keeps five significant figures in the blocks (0.012345,
// not 0.01235); the others keep their F9.5 texts.
TEST_F(Scratch, SmallBisoKeepsFiveFigures) {
  std::string text = read_file(Data / "three.cfl");
  // The five characters "2.500" are replaced wherever an occupancy of 1.000 follows. The loop ends
  // because the new text no longer holds the sought one.
  for (std::size_t at; (at = text.find("2.500 1.000")) != std::string::npos;) text.replace(at, 5, "0.012345");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // run opens it.
  std::ofstream(path("small.cfl")) << text;
  ASSERT_EQ(run({path("small.cfl").string()}), Normal_Status) << console();
  std::istringstream out(read_file(path("small.tpcr")));
  int seen = 0;
  for (std::string line; std::getline(out, line);) {
    // The blank after the label keeps labels such as H10 out. Other atoms and the listing are
    // passed over.
    if (line.rfind("H1 ", 0) != 0 && line.rfind("N1 ", 0) != 0) continue;
    std::istringstream s(line);
    std::string lab, typ;
    float x = 0, y = 0, z = 0, b = 0;
    // Split at blanks and not by columns, because the Biso field may be ten columns wide here.
    ASSERT_TRUE(s >> lab >> typ >> x >> y >> z >> b) << line;
    if (lab == "H1") {
      // Half a unit of the sixth decimal: 0.01235, the five-decimal text, is 5e-6 away and would
      // fail.
      EXPECT_NEAR(b, 0.012345f, 0.5e-6f) << line;
      ++seen;
    } else {
      EXPECT_NE(line.find("  1.20000"), std::string::npos) << line;
    }
  }
  // Without this the test would pass if no H1 line were found at all.
  EXPECT_GT(seen, 0);
}

// ---- The input's edge cases --------------------------------------------------

const char* Cell_Line = "cell  6.0 7.0 8.0  90 95 90\n";

// Makes atoms C1, C2 and so on that never lie on one line, thanks to the squared term in y: C1 is
// 0.25 0.25 0.32, C2 is 0.4 0.4 0.34 and C3 is 0.55 0.65 0.36. Three of them can therefore give a
// Z-matrix.
std::string molecule_block(const std::string& name, int n_atoms = 3, const std::string& head = "MOLE") {
  std::ostringstream s;
  s << head << " " << n_atoms << " " << name << " Fractional\n";
  // The MOLEX form has two more lines between its head and the atoms, here with zeros and the
  // angle code P.
  if (head == "MOLEX") s << " 0 0 0  0 0 0  P 0\n 0 0 0 0 0 0\n";
  for (int j = 1; j <= n_atoms; ++j)
    s << " C" << j << " C " << 0.1 + 0.15 * j << " " << 0.2 + 0.05 * j * j << " " << 0.3 + 0.02 * j << "\n";
  return s.str();
}

// P1 and P2 are the atoms C1 and C2 of molecule_block; P3, the origin, lies off the line through
// them.
const char* Frame_Line = "xyz_frame 0.25 0.25 0.32  0.4 0.4 0.34  0.1 0.25 0.3\n";

// An input text with what reading it must leave in the record: the number of molecules, which of
// them have a frame, and the edge a and angle beta of the cell that counts in the end.
struct Input_Case {
  const char* what;
  std::string text;
  int molecules;
  std::vector<bool> frames;
  float cell_a;  // 0: no cell
  float cell_beta;
  const char* console_has;
};

TEST_F(Scratch, InputEdgeCases) {
  // One molecule more than Max_Molecules.
  std::string eleven;
  for (int k = 1; k <= 11; ++k) eleven += molecule_block("M" + std::to_string(k));
  const std::string long_frame =
      "xyz_frame" + std::string(103, ' ') + "0.25 0.25 0.32 0.4 0.4 0.34 0.1 0.25   0.3\n";  // 0.3 from column 133
  const std::vector<Input_Case> cases = {
      {"eleven molecules give ten", std::string(Cell_Line) + eleven, 10, std::vector<bool>(10, false), 6.0f, 95.0f,
       " => Only the first 10 molecules of "},
      {"a frame before the first MOLE line is none", std::string(Cell_Line) + Frame_Line + molecule_block("A"), 1,
       {false}, 6.0f, 95.0f, ""},
      {"the first readable frame counts",
       std::string(Cell_Line) + molecule_block("A") + "xyz_frame 1 2 three 4 5 6 7 8 9\n" + Frame_Line +
           "xyz_frame 0 0 0 0 0 0 0 0 0\n" + molecule_block("B") + Frame_Line,
       2, {true, true}, 6.0f, 95.0f, ""},
      {"capitals and leading blanks", "   CELL 6 7 8 90 95 90\n   mOlE 3 A fractional\n C1 C 0.1 0.2 0.3\n"
                                      " C2 C 0.2 0.2 0.3\n C3 C 0.2 0.3 0.3\n   XYZ_Frame 0.2 0.2 0.3 0.2 0.3 0.3 0.1 0.2 0.3\n",
       1, {true}, 6.0f, 95.0f, ""},
      {"the later cell counts; an angle of 0 is 90",
       std::string(Cell_Line) + molecule_block("A") + "cel 9.5 7 8 0 91 90\n", 1, {false}, 9.5f, 91.0f, ""},
      {"a cell with a NaN or a missing number is skipped",
       std::string(Cell_Line) + "cell 9 9 9 nan 90 90\ncell 9 9 9 90 90\n" + molecule_block("A"), 1, {false}, 6.0f,
       95.0f, ""},
      {"numbers beyond column 132 are not seen", std::string(Cell_Line) + molecule_block("A") + long_frame, 1,
       {false}, 6.0f, 95.0f, ""},
      {"a frame with a NaN is ignored",
       std::string(Cell_Line) + molecule_block("A") + "xyz_frame 0.2 0.2 0.3 0.2 0.3 0.3 0.1 0.2 nan\n", 1, {false},
       6.0f, 95.0f, ""},
      {"a rejected cell keeps the earlier one",
       std::string(Cell_Line) + molecule_block("A") + "cell 5 5 5 150 150 150\ncell 9 9 9 90 90 90\n", 1, {false},
       6.0f, 95.0f, " => Cell rejected at line "},
  };
  for (const Input_Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path("in.cfl"), c.text);
    // Connected again so that the console holds the lines of this case alone.
    runtime::Connect_Unit_To_Memory(6);
    auto r = std::make_unique<Rigid_Body_Run>();
    // Read_Input_File is called directly, past the name rules, so the name must be complete.
    r->Input_File_Name = path("in.cfl").string();
    ASSERT_TRUE(Read_Input_File(*r));
    EXPECT_EQ(r->Molecule_Count, c.molecules);
    for (std::size_t k = 0; k < c.frames.size(); ++k) EXPECT_EQ(r->Frame_Given[k], c.frames[k]) << k + 1;
    EXPECT_EQ(r->Cell_Given, c.cell_a > 0.0f);
    if (c.cell_a > 0.0f) {
      EXPECT_FLOAT_EQ(r->Program_Cell.Lengths[0], c.cell_a);
      EXPECT_FLOAT_EQ(r->Program_Cell.Angles[1], c.cell_beta);
      // alpha is 90 in all the cases; for the cell line with an angle of 0 this is the check that
      // the 0 was replaced.
      EXPECT_FLOAT_EQ(r->Program_Cell.Angles[0], 90.0f);
    }
    EXPECT_NE(console().find(c.console_has), std::string::npos) << console();
  }
  // Only the first readable frame of molecule 1 counts.
  write_file(path("in.cfl"), cases[2].text);
  auto r = std::make_unique<Rigid_Body_Run>();
  r->Input_File_Name = path("in.cfl").string();
  ASSERT_TRUE(Read_Input_File(*r));
  // 0.25 belongs to Frame_Line. The unreadable line before it starts with 1 and the readable one
  // after it with 0, so either of them would show.
  EXPECT_FLOAT_EQ(r->Frame_Points[0][0][0], 0.25f);
  // The x of P3, which shows that the line was read through to its third point.
  EXPECT_FLOAT_EQ(r->Frame_Points[0][2][0], 0.1f);
}

TEST(Names, Rules) {
  // Two given names and the two that must be used. The rule that looks for an existing file is
  // tested with real files in ACodeWithAFullStopNamesItsOwnJob.
  struct Case {
    const char* input;
    const char* output;
    const char* in_used;
    const char* out_used;
  };
  const Case cases[] = {
      {"benz", "", "benz.cfl", "benz.tpcr"},
      {"benz.cfl", "out.txt", "benz.cfl", "out.tpcr"},
      {"benz", "res", "benz.cfl", "res.tpcr"},
      // Only the last extension is replaced: the job run.v2 never writes
      // run.tpcr, the output of the job run.
      {"benz", "a.b.c", "benz.cfl", "a.b.tpcr"},
      {"run.v2.cfl", "", "run.v2.cfl", "run.v2.tpcr"},
      {"x", ".hidden", "x.cfl", ".hidden.tpcr"},
      {"mol.tpcr", "", "mol.tpcr", "mol.tpcr"},
      // Only the last path component counts (a full stop in a directory
      // name made "./mol" and "../res/mol" the hidden file ".tpcr").
      {"../benz", "", "../benz.cfl", "../benz.tpcr"},
      {"./mol", "../res/mol", "./mol.cfl", "../res/mol.tpcr"},
      {"d.1/x", "d.2/y.out", "d.1/x.cfl", "d.2/y.tpcr"},
  };
  for (const Case& c : cases) {
    // The input is completed first, because a blank output is derived from the completed name:
    // "benz" becomes "benz.cfl", and that gives "benz.tpcr".
    const std::string in = Complete_Input_Name(c.input);
    EXPECT_EQ(in, c.in_used) << c.input;
    EXPECT_EQ(Complete_Output_Name(c.output, in), c.out_used) << c.input << " " << c.output;
  }
}

TEST_F(Scratch, NamesFromPromptsAndArguments) {
  write_file(path("p.cfl"), std::string(Cell_Line) + molecule_block("A", 3, "MOLEX") + Frame_Line);
  // No argument: the two prompts.
  runtime::Connect_Unit_To_Memory(5, path("p").string() + "\n" + path("q").string() + "\n");
  EXPECT_EQ(run({}), Normal_Status) << console();
  // Both prompts stand on one line: neither ends its line, and the answers come from memory and
  // are not shown.
  EXPECT_NE(console().find(" =>  Input Data File (.cfl ):  => Output Data File (.tpcr): "), std::string::npos);
  EXPECT_TRUE(fs::exists(path("q.tpcr")));
  // Three arguments, an empty name and a name past 150 characters: nothing read.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{""},
        std::vector<std::string>{path(std::string(150, 'n')).string()}}) {
    // A fresh console for each set of names, so that the message found is from this run.
    runtime::Connect_Unit_To_Memory(6);
    EXPECT_EQ(run(args), Interrupted_Status);
    EXPECT_NE(console().find("  => No molecule is loaded!... program interrupted!"), std::string::npos) << console();
  }
  // The console still holds the last set's lines, those of the name with 150 letters plus its
  // folder and extension.
  EXPECT_NE(console().find(" => File name longer than 150 characters: "), std::string::npos);
}

// Two jobs side by side, run and run.v2: the code run.v2 reads run.v2.cfl
// and writes run.v2.tpcr, and the job run is left alone.
TEST_F(Scratch, ACodeWithAFullStopNamesItsOwnJob) {
  const std::string job = std::string(Cell_Line) + molecule_block("A", 3, "MOLEX") + Frame_Line;
  // The neighbouring job has a valid input too. If the name run.v2 were cut at its full stop, the
  // run would succeed and write run.tpcr, which the last check would catch.
  write_file(path("run.cfl"), job);
  write_file(path("run.v2.cfl"), job);
  for (const char* arg : {"run.v2", "run.v2.cfl"}) {
    runtime::Connect_Unit_To_Memory(6);
    EXPECT_EQ(run({path(arg).string()}), Normal_Status) << arg << "\n" << console();
    EXPECT_TRUE(fs::exists(path("run.v2.tpcr"))) << arg;
    EXPECT_FALSE(fs::exists(path("run.tpcr"))) << arg;
  }
}

// ---- Conversions that fail, frames that give no axes ------------------------

std::string tpcr_of(const fs::path& dir, const std::string& text, int& status, std::string& console_text) {
  write_file(dir / "t.cfl", text);
  runtime::Connect_Unit_To_Memory(6);
  std::vector<const char*> argv = {"Zandilo", nullptr};
  // Held in a variable because argv keeps a bare pointer to its characters until the program
  // returns.
  const std::string name = (dir / "t").string();
  argv[1] = name.c_str();
  runtime::Set_Command_Arguments(2, argv.data());
  status = Molecule_To_Rigid_Body_Main();
  console_text = runtime::Memory_Unit_Output(6);
  return read_file(dir / "t.tpcr");
}

// Moves on by one character after a find, so overlapping matches are counted as well.
int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST_F(Scratch, FailuresOfConversionsAndFrames) {
  // An input with the titles of the blocks that must appear and some texts the file must contain.
  // Titles not listed must be absent.
  struct Case {
    const char* what;
    std::string text;
    std::vector<const char*> titles;  // the blocks written
    std::vector<const char*> file_has;
  };
  const std::string sph = " => Spherical internal", car = " => Cartesian internal", zm = " => Z-matrix type";
  // Later checks take cases 1, 3 and 4 by index, so a new case belongs at the end.
  const std::vector<Case> cases = {
      {"two atoms: the Z-matrix fails (Failed_Kind 4)",
       std::string(Cell_Line) + molecule_block("Two", 2, "MOLEX") + "xyz_frame 0.25 0.3 0.32 0.4 0.4 0.34 0.1 0.25 0.3\n",
       {" => Spherical internal", " => Cartesian internal"},
       {" => ERROR for Molecule # 1", "   Error in Fractional_to_Zmatrix"}},
      {"one atom: atom 1's lines only",
       std::string(Cell_Line) + molecule_block("One", 1, "MOLEX") + Frame_Line,
       {" => Spherical internal", " => Cartesian internal"}, {}},
      {"a MOLE Cartesian molecule with a frame has no fractional form",
       std::string(Cell_Line) + "MOLE 3 Loose Cartesian\n C1 C 0 0 0\n C2 C 1.5 0 0\n C3 C 2 1.4 0\n" + Frame_Line,
       {},
       {"   Error in Cartesian_to_Fractional: the input molecule haven't crystal information",
        " => No rigid-body blocks for molecule # 1: its fractional coordinates could not be made"}},
      {"a Z-matrix whose first three atoms are on a line: every conversion fails",
       std::string(Cell_Line) +
           "MOLEX 4 Line Zmatrix\n 0 0 0 0 0 0 P 0\n 0 0 0 0 0 0\n C1 C 0 0 0\n C2 C 1.5 0 0 1 0 0\n"
           " C3 C 1.5 180 0 2 1 0\n C4 C 1.5 109 60 3 2 1\n" +
           Frame_Line,
       {}, {" => ERROR for Molecule # 1", " => No rigid-body blocks for molecule # 1"}},
      {"P1 on P3: no frame",
       std::string(Cell_Line) + molecule_block("Flat", 3, "MOLEX") + "xyz_frame 0.1 0.2 0.3 0.4 0.4 0.4 0.1 0.2 0.3\n",
       {}, {" => ERROR for Molecule # 1", "   xyz_frame: P1 and P3 coincide"}},
      {"three points on a line: no frame",
       std::string(Cell_Line) + molecule_block("Flat", 3, "MOLEX") + "xyz_frame 0.3 0.3 0.3 0.2 0.2 0.2 0.1 0.1 0.1\n",
       {}, {"   xyz_frame: P1, P2 and P3 lie on one line"}},
      {"a long label is cut, a value beyond its field is asterisks",
       std::string(Cell_Line) +
           "MOLEX 3 Wide Cartesian\n 0 0 0 0 0 0 P 0\n 0 0 0 0 0 0\n Longlabel Cl 0 0 0\n"
           " C2 C -100.5 0 0\n C3 C 0 1.4 0\n" + Frame_Line,
       {" => Spherical internal", " => Cartesian internal", " => Z-matrix type"},
       {"\nLong Cl   ", "  *********    0.000    0.000\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // -1 is none of the exit statuses, so a status that was never set cannot pass.
    int status = -1;
    std::string con;
    const std::string t = tpcr_of(dir_, c.text, status, con);
    // A conversion or frame that fails is reported in the file, and the run still ends normally.
    EXPECT_EQ(status, Normal_Status) << con;
    for (const std::string& title : {sph, car, zm}) {
      // The comparison is between a string and a C text, so it goes by content and not by address.
      const bool want = std::find_if(c.titles.begin(), c.titles.end(), [&](const char* x) { return title == x; }) !=
                        c.titles.end();
      EXPECT_EQ(t.find(title) != std::string::npos, want) << title;
    }
    for (const char* s : c.file_has) EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    EXPECT_EQ(t.find("NaN"), std::string::npos);
  }
  // One atom: four lines of atom 1 and nothing after them in each block.
  int status = -1;
  std::string con;
  const std::string one = tpcr_of(dir_, cases[1].text, status, con);
  const auto blocks = read_blocks(one);
  // A single atom gives no Z-matrix block, which leaves the spherical and Cartesian ones.
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) EXPECT_EQ(b.atoms.size(), 1u);
  // A Z-matrix that fails in every conversion: each message is reported.
  const std::string line = tpcr_of(dir_, cases[3].text, status, con);
  // The line end in the sought text ties the message to the start of a line.
  EXPECT_EQ(count(line, "\n   Error in "), 3) << line;
  // The console version has one more blank in front, which free-format output adds.
  EXPECT_EQ(count(con, "\n    Error in "), 3) << con;
  // A frame that gives no axes is listed as a molecule without one.
  const std::string flat = tpcr_of(dir_, cases[4].text, status, con);
  EXPECT_EQ(flat.find(" => INPUT MOLECULE #"), std::string::npos);
  EXPECT_NE(con.find(" => Transformation to Z-matrix of molecule #"), std::string::npos);
}

// A coordinate so large that the conversions overflow: no value that is not
// a number is written, and the run ends with a failure status.
TEST_F(Scratch, HugeCoordinatesEndAsAFailureWithoutNaN) {
  // 1e20 fits in single precision but its square, 1e40, does not, so lengths computed from it
  // overflow.
  const std::string text = std::string(Cell_Line) +
                           "MOLEX 3 Huge Fractional\n 0 0 0 0 0 0 P 0\n 0 0 0 0 0 0\n C1 C 1e20 0.2 0.3\n"
                           " C2 C 0.25 0.4 0.3\n C3 C 0.4 0.25 0.35\n" + Frame_Line;
  int status = -1;
  std::string con;
  const std::string t = tpcr_of(dir_, text, status, con);
  // Unlike a conversion that reports an error, values that are not finite change the exit status.
  EXPECT_EQ(status, Interrupted_Status) << con;
  EXPECT_NE(con.find(" => Some molecule gave values that are not finite numbers"), std::string::npos) << con;
  // Each usual spelling is looked for, since a formatted write may use any of them.
  for (const char* bad : {"NaN", "nan", "Infinity"}) EXPECT_EQ(t.find(bad), std::string::npos) << bad << "\n" << t;
}

TEST(Writer, BlocksFollowTheFailedKinds) {
  // The run of the golden file's first molecule, written again with the
  // failures set by hand.
  auto run = std::make_unique<Rigid_Body_Run>();
  cell::Set_Cell_Params(Vector3{6, 7, 8}, Vector3{90, 95, 90}, run->Program_Cell, "A");
  run->Cell_Given = true;
  run->Molecule_Count = 1;
  auto& m = run->Molecule_List[0];
  molecules::Reset_Molecule(m, 3);
  m.Coordinates_Type = "F";
  // The points of Frame_Line, used here both as atoms and as P1, P2, P3.
  const Vector3 x[3] = {{0.25f, 0.25f, 0.32f}, {0.4f, 0.4f, 0.34f}, {0.1f, 0.25f, 0.3f}};
  for (int j = 1; j <= 3; ++j) molecules::atom(m.Atom_Coords, j) = x[j - 1];
  run->Frame_Points[0] = {x[0], x[1], x[2]};
  run->Frame_Given[0] = true;
  runtime::Connect_Unit_To_Memory(Output_Unit);
  // Fills the work molecules once, without failures. The cases below call the writer alone on
  // these same data.
  Convert_Molecule(*run);
  struct Case {
    // A Work_Kind, so 2 is spherical, 3 Cartesian and 4 the Z-matrix; these are not the KIND
    // numbers in the file.
    int failed;
    std::vector<std::string> titles;
  };
  const Case cases[] = {{2, {" => Cartesian internal", " => Z-matrix type"}},
                        {3, {" => Spherical internal", " => Z-matrix type"}},
                        {4, {" => Spherical internal", " => Cartesian internal"}}};
  for (const Case& c : cases) {
    // Connecting again starts an empty text, so the blocks read below come from this case.
    runtime::Connect_Unit_To_Memory(Output_Unit);
    // Clears the mark of the case before; otherwise the second case would lose two blocks.
    run->Failed_Kinds.fill(false);
    run->Failed_Kinds[static_cast<std::size_t>(c.failed)] = true;
    // Set to keep the record consistent; the writer itself goes by Failed_Kinds.
    run->Failed_Kind = c.failed;
    Write_Rigid_Body_File(*run, 1);
    const auto blocks = read_blocks(runtime::Memory_Unit_Output(Output_Unit));
    ASSERT_EQ(blocks.size(), 2u) << c.failed;
    // The two blocks left must also keep their order. The expected title is compared as a
    // beginning of the full one.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(blocks[i].title.substr(0, c.titles[i].size()), c.titles[i]);
  }
  runtime::Close_Unit(Output_Unit);
}

// ---- What stays on disk ------------------------------------------------------

TEST_F(Scratch, EarlyEndsLeaveAnEarlierFileAsItWas) {
  // Any text will do that the program itself would not write.
  const std::string earlier = "an earlier result\n";
  // No molecule: status 1, the earlier .tpcr unchanged.
  write_file(path("none.cfl"), std::string(Cell_Line) + "nothing here\n");
  write_file(path("none.tpcr"), earlier);
  EXPECT_EQ(run({path("none").string()}), Interrupted_Status);
  EXPECT_EQ(read_file(path("none.tpcr")), earlier);
  EXPECT_NE(console().find("  Error in read_molecule: Molecule not found in file!"), std::string::npos) << console();
  // No cell: status 1, ended there, nothing written.
  runtime::Connect_Unit_To_Memory(6);
  write_file(path("nocell.cfl"), molecule_block("A", 3, "MOLEX") + Frame_Line);
  EXPECT_EQ(run({path("nocell").string()}), Interrupted_Status);
  EXPECT_NE(console().find(" => No cell given! ... program interrupted!"), std::string::npos);
  // The run must stop before its header is printed, so the cell is checked ahead of it.
  EXPECT_EQ(console().find("PROGRAM ZANDILO"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("nocell.tpcr")));
  // A missing input: status 2, a message naming it.
  runtime::Connect_Unit_To_Memory(6);
  // The message has to show the completed name with ".cfl", the one that was really tried.
  EXPECT_EQ(run({path("missing").string()}), File_Failed_Status);
  EXPECT_NE(console().find(" => Error opening the input file: " + path("missing.cfl").string()), std::string::npos);
  // An output directory that does not exist: status 2.
  runtime::Connect_Unit_To_Memory(6);
  // The input is complete, so the failure can come from the output alone.
  write_file(path("ok.cfl"), std::string(Cell_Line) + molecule_block("A", 3, "MOLEX") + Frame_Line);
  EXPECT_EQ(run({path("ok").string(), path("no_such_dir/ok").string()}), File_Failed_Status);
  EXPECT_NE(console().find(" => Error opening the output file: "), std::string::npos);
  // "Zandilo mol.tpcr": the input is read whole before it is replaced, and
  // the console says so.
  runtime::Connect_Unit_To_Memory(6);
  // An input already ending in .tpcr keeps its name, and the output derived from it is the same
  // file.
  write_file(path("mol.tpcr"), read_file(path("ok.cfl")));
  EXPECT_EQ(run({path("mol.tpcr").string()}), Normal_Status);
  EXPECT_NE(console().find(" => The earlier file " + path("mol.tpcr").string() + " has been replaced"),
            std::string::npos);
  // The block title proves that the new result is in place and not the input text.
  EXPECT_NE(read_file(path("mol.tpcr")).find(" => Z-matrix type"), std::string::npos);
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
}  // namespace qv::rigid_bodies
