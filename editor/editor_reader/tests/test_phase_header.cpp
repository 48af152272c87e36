// The phase header: the COMMANDS block and its keywords, both forms of the
// phase lines with their per-pattern rules, the bond-valence and
// space-group lines, the reflection-file check, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "editor/editor_reader/reader_io.h"
#include "editor/editor_reader/tests/phase_support.h"

namespace {

namespace em = qv::editor_model;
using editor_reader_test::Phase_Fixture;

// Single-pattern phase line: Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More.
const std::string Plain_Line = "   0   0   0 0.0 0.0 0.0   0   0   0   0   0   0.0   0   0   0\n";

TEST(PhaseHeader, CommandsBlockAndItsKeywords) {
  Phase_Fixture f;
  f.write_phase(
      "First phase\n"
      "! a remark before the block\n"
      "COMMANDS\n"
      "CONTENT Fe 4 O 6\n"
      "nn_grid 12 14 16\n"
      "LAYER_B 3\n"
      "MAG_MERGE EFF_MOMENT\n"
      "  save_mag_strf\n"
      "MAGDOM  u,v,w,0.0 : 0.5 11.0\n"
      "MAGDOM  -u,-v,-w,0.25 : 0.3 0.1 21.0 31.0 TWIN\n"
      "MAGDOMT -x,y+1/2,-z : 0.2 0.2 41.0 51.0\n"
      "! kept as a command\n"
      "END COMMANDS\n" +
      Plain_Line + "P -1\n" +
      "Second phase\nCOMMANDS\nCONTENT Mn 2\nMAGDOM u,v,w,0.0 : 1.0 0.0\nEND\n" + Plain_Line + "P -1\n");
  auto o = f.read_next(1);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.N_Commands(1), 9);
  EXPECT_EQ(ph.Phase_Commands(5, 1).trimmed(), "  save_mag_strf");
  EXPECT_EQ(ph.Phase_Commands(9, 1).trimmed(), "! kept as a command");
  EXPECT_TRUE(ph.Content_Given(1));
  EXPECT_EQ(ph.NN_Grid(1, 1), 12);
  EXPECT_EQ(ph.NN_Grid(3, 1), 16);
  EXPECT_EQ(ph.Layer_Axis(1), 2);
  EXPECT_EQ(ph.Layer_Order(1), 3);
  // Only the first keyword of a line counts.
  EXPECT_TRUE(ph.Mag_Merge(1));
  EXPECT_FALSE(ph.Eff_Moment(1));
  EXPECT_TRUE(ph.Save_Mag_Strf(1));
  EXPECT_EQ(ph.Domain_Set_Index(1), 1);
  const auto& set = em::Job_Tables.Magnetic_Domain_Sets(1);
  EXPECT_EQ(set.N_Domains, 3);
  EXPECT_EQ(set.Chirality, 1);
  EXPECT_EQ(set.Twin, 1);
  EXPECT_EQ(set.Translations_Given, 1);
  EXPECT_FLOAT_EQ(set.Population[0][0], 0.5f);
  EXPECT_FLOAT_EQ(set.Population_Code[0][0], 11.0f);
  EXPECT_FLOAT_EQ(set.Population[1][1], 0.1f);
  EXPECT_FLOAT_EQ(set.Population_Code[1][1], 31.0f);
  EXPECT_EQ(set.Matrix[1][0][0], -1);
  EXPECT_EQ(set.Matrix[2][1][1], 1);  // -x,y+1/2,-z
  EXPECT_EQ(set.Matrix[2][2][2], -1);
  EXPECT_EQ(set.Matrix[2][0][0], -1);
  EXPECT_FLOAT_EQ(set.Translation[2][1], 0.5f);
  // The second phase's CONTENT replaces the table; its domains are set 2.
  o = f.read_next(2);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& c = em::Job_Tables.Content_Table(1);
  EXPECT_EQ(c.N_Species, 1);
  EXPECT_EQ(c.Symbol[0].trimmed(), "Mn");
  EXPECT_EQ(c.Count[0], 2);
  EXPECT_EQ(c.Z[0], 25);
  EXPECT_TRUE(ph.Content_Given(1));
  EXPECT_EQ(ph.Domain_Set_Index(2), 2);
  EXPECT_EQ(em::Job_Tables.Magnetic_Domain_Sets(2).N_Domains, 1);
}

TEST(PhaseHeader, SingleAndMultiPatternLines) {
  Phase_Fixture f;
  // Single form with the More line: Jtyp follows Job whatever is written;
  // Pr 0 0 0 becomes 0 0 1, Brind 0 becomes 1; a nuclear phase's third
  // field is Ang; Nvk -2 is kept as 2 with the flag.
  auto o = f.read_phase(
      "Nuclear\n"
      "   5   2   3 0.0 0.0 0.0   0   0   0   0   0   1.5  -2   0   1\n"
      "   0   0   0   1   0   0 0.0 0.0 0.0 0.0   7   0   0   2\n"
      "P -1   <-- a remark\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  const auto& pp = em::Phase_Pattern_Tables;
  EXPECT_EQ(f.nat(), 5);
  EXPECT_EQ(ph.Ang(1), 3);
  EXPECT_EQ(ph.Mom(1), 0);
  EXPECT_EQ(ph.Nvk(1), 2);
  EXPECT_EQ(ph.Nvk_Negative(1).trimmed(), "Y");
  EXPECT_EQ(pp.Jtyp(1, 1), 0);
  EXPECT_FLOAT_EQ(pp.Pref_Direction(1, 3, 1), 1.0f);
  EXPECT_FLOAT_EQ(pp.Brind(1, 1), 1.0f);
  EXPECT_EQ(pp.Npr(1, 1), em::Pattern_Tables.Npr(1));
  EXPECT_EQ(pp.Contribution(1, 1), 1);
  EXPECT_TRUE(em::Job_Controls.Domains_Present);
  EXPECT_TRUE(em::Job_Controls.Restraints_Present);
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "P -1");

  // An integrated-intensity phase clears its Sol, whatever its value.
  o = f.read_phase("Integrated\n   0   0   0 0.0 0.0 1.0   0   4   0   0   0   0.0   0   0   1\n"
                   "   0   0   0   2   0   0 0.0 0.0 0.0 0.0   0   0   0   0\nP -1\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(ph.Sol(1), 0);

  // Multi-pattern form: contributions, then per contributing pattern two lines.
  o = f.read_phase(
      "Two patterns\n"
      "   1   0   0   0   0   0   0   0.0   0   0\n"
      " 1 0 1\n"
      "   0   5   0   0   0\n"
      " 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "   1   6   9   0   0\n"
      " 1.0 0.0 0.0 2.0 0.0 0.0 0.0\n"
      "F m -3 m\n",
      3, false);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(pp.Contribution(1, 2), 0);
  EXPECT_EQ(pp.Npr(1, 3), 6);
  EXPECT_EQ(pp.Irf(1, 3), 1);
  EXPECT_FLOAT_EQ(pp.Brind(1, 3), 2.0f);
  EXPECT_FLOAT_EQ(pp.Pref_Direction(1, 1, 3), 1.0f);
  EXPECT_FLOAT_EQ(pp.Pref_Direction(1, 3, 1), 1.0f);
  EXPECT_EQ(ph.Nsym(1), 24);
  EXPECT_EQ(ph.Symmetry_Factor_Sq(1), 64);
}

// The third field counts the angle restraints and the More line's Mom the
// moment restraints, in every phase and both forms, as the refinement
// program reads them; without a More line a phase has no moment restraints.
TEST(PhaseHeader, RestraintCountsOfEveryKindOfPhase) {
  struct Case {
    const char* lines;  // phase line and More line
    bool single;
    int ang, mom;
  };
  const Case cases[] = {
      {"   0   0   3 0.0 0.0 1.0   1   0   0   0   0   0.0   0   0   1\n"
       "   0   0   0   0   2   0 0.0 0.0 0.0 0.0   0   0   0   0\n",
       true, 3, 2},
      {"   0   0   1 0.0 0.0 1.0   0   0   0   0   0   0.0   0   0   1\n"
       "   0   0   0   0   1   0 0.0 0.0 0.0 0.0   0   0   0   0\n",
       true, 1, 1},
      {"   0   0   2 0.0 0.0 1.0  -5   0   0   0   0   0.0   0   0   0\n", true, 2, 0},
      {"   0   0   4  -5   0   0   0   0.0   0   1\n   0   0   0   0   3   0   0\n 1\n   0   0   0   0   0\n"
       " 0.0 0.0 1.0 0.0 0.0 0.0 0.0\n",
       false, 4, 3},
      {"   0   0   0  10   0   0   0   0.0   0   1\n   0   0   0   0   5   0   0\n 1\n   0   0   0   0   0\n"
       " 0.0 0.0 1.0 0.0 0.0 0.0 0.0\n",
       false, 0, 5},
  };
  Phase_Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto o = f.read_phase(std::string("Restrained\n") + c.lines + "P -1\n", 1, c.single);
    ASSERT_EQ(o.code, 0) << o.lines[0];
    EXPECT_EQ(em::Phase_Tables.Ang(1), c.ang);
    EXPECT_EQ(em::Phase_Tables.Mom(1), c.mom);
  }
}

TEST(PhaseHeader, SpaceGroupLineAndEditModeName) {
  Phase_Fixture f;
  auto o = f.read_phase("Short VARY xyz\n   0   0   0 0.0 0.0 1.0   6   0   0   0   0   0.0   0   0   0\n"
                        "P  21/c    <--Space group symbol\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "P 21/c");
  EXPECT_EQ(ph.Phase_Name(1).trimmed(), std::string("Short") + std::string(26, ' ') + "FIX xyz");
  EXPECT_EQ(ph.Spg_Kind(1), 0);
  // A long name takes "FIX xyz" from the second column after its end.
  const std::string long_name(40, 'n');
  o = f.read_phase(long_name + "\n   0   0   0 0.0 0.0 1.0  -6   0   0   0   0   0.0   0   0   0\nP 1\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(ph.Phase_Name(1).trimmed(), long_name + " FIX xyz");
  o = f.read_phase("Hall\n" + Plain_Line + "HALL   -P 2ybc\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "-P 2ybc");
  EXPECT_EQ(ph.Spg_Kind(1), 1);
  EXPECT_EQ(ph.Nsym(1), 2);
  EXPECT_EQ(ph.Cen(1), 2);
}

TEST(PhaseHeader, ReflectionFileOfAProfilePhase) {
  Phase_Fixture f;
  f.file("cell.hkl", "title\n Space group: F d -3 m ; cell\n");
  const std::string head = "Le Bail\nCOMMANDS\nFILE_HKL 1 cell.hkl\nEND COMMANDS\n"
                           "   0   0   0 0.0 0.0 1.0   3   0   0   0   0   0.0   0   0   0\n";
  auto o = f.read_phase(head + "F m -3 m\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(em::Phase_Pattern_Tables.Hkl_File(1, 1).trimmed(), "cell.hkl");
  EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), "F d -3 m");
  // A file that cannot be opened ends the reading with its message.
  o = f.read_phase("Le Bail\nCOMMANDS\nFILE_HKL 1 absent.hkl\nEND COMMANDS\n"
                   "   0   0   0 0.0 0.0 1.0   3   0   0   0   0   0.0   0   0   0\nF m -3 m\n");
  ASSERT_EQ(o.code, 100);
  EXPECT_EQ(o.lines, std::vector<std::string>{" => Error opening the file absent.hkl when checking space group"});
}

TEST(PhaseHeader, Refusals) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
    int npatt = 1;
  } rows[] = {
      {"no name", "", {" Error reading the phase name in PCR file. Phase:   1"}},
      {"the end of the file in the block", "P\nCOMMANDS\nMAG_MERGE\n",
       {" Error reading the command lines of Phase:   1",
        " End of the *.PCR file reached while reading the COMMANDS block at line     4"}},
      {"21 command lines", "P\nCOMMANDS\n" + [] {
         std::string s;
         for (int k = 0; k < 21; ++k) s += "MAG_ONLY\n";
         return s;
       }() + "END\n" + Plain_Line + "P 1\n",
       {" Too many command lines for Phase:   1 # limited to:  20"}},
      {"bad grid", "P\nCOMMANDS\nNN_GRID 1 x 3\nEND\n", {" Error reading the grid for density map in phase number:   1"}},
      {"bad layer", "P\nCOMMANDS\nLAYER_C q\nEND\n",
       {" Error reading the order of the supercell in layered structure. Phase:   1"}},
      {"bad population", "P\nCOMMANDS\nMAGDOM u,v,w,0.0 : x\nEND\n", {" Error reading population of magnetic domains. Phase:   1"}},
      {"no atoms", "P\n   0   0   0 0.0 0.0 1.0   2   0   0   0   0   0.0   0   0   0\n",
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1",
        "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!"}},
      {"no space group", "P\n" + Plain_Line + "! only a remark\n", {"  Error reading the space group symbol of phase  1"}},
      {"a wrong symbol", "P\n" + Plain_Line + "Q 9 9\n",
       {" Wrong space group symbol: Q 9 9 of phase  1 at line     3"}},
      {"385 propagation vectors", "P\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0   0.0 385   0   0\nP 1\n",
       {" Too many propagation vectors:   385 in Phase:   1 # limited to:  384"}},
      {"-193 propagation vectors", "P\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0   0.0-193   0   0\nP 1\n",
       {" Too many propagation vectors:  -193 in Phase:   1 # limited to: -192"}},
      {"FILE_HKL of pattern 3", "P\nCOMMANDS\nFILE_HKL 3 x.hkl\nEND\n   0   0   0 0.0 0.0 1.0   3   0   0   0   0   0.0   0   0   0\nP 1\n",
       {" The pattern number     3 of FILE_HKL is not in use. Phase:   1"}},
      {"17 cations", "P\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0   0.0   0   0   1\n   0   3   0   0   0   0 0 0 0 0 0 0 0 0\n"
                     " 3.0 0.0 BVS\n  17   1 0.0\n",
       {" Bond-valence species:    17 ! limited to 16 per line. Phase:   1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Phase_Fixture f;
    em::Pattern_Tables.Job(1) = 2;
    f.write_phase(r.text, r.npatt);
    em::Pattern_Tables.Job(1) = 2;
    const auto o = f.read_next(1);
    EXPECT_EQ(o.code, 100);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(std::vector<std::string>(o.lines.begin(), o.lines.begin() + static_cast<long>(std::min(o.lines.size(), r.lines.size()))),
              r.lines);
  }
}

TEST(PhaseHeader, BondValenceLines) {
  Phase_Fixture f;
  const auto o = f.read_phase(
      "BVS\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0   0.0   0   0   1\n   0   3   0   0   0   0 0 0 0 0 0 0 0 0\n"
      " 3.0 120.0 bvs\n   2   1 5.0\nFE+3 TI+4\nO-2\nP -1\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Bvs_Keyword(1).trimmed(), "BVS");
  EXPECT_EQ(ph.N_cations(1), 2);
  EXPECT_EQ(ph.Bvs_Cations(2, 1).trimmed(), "TI+4");
  EXPECT_EQ(ph.Bvs_Anions(1, 1).trimmed(), "O-2");
  EXPECT_FLOAT_EQ(ph.Bvs_Tolerance(1), 5.0f);
}

// Magnetic-group input: the lines up to "Atom" build the group, and the
// phase's space group and factors come from it.
TEST(PhaseHeader, MagneticGroupInput) {
  Phase_Fixture f;
  const std::string head = "Shubnikov\n   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n";
  auto o = f.read_phase(head +
                        "P_c2 number: 3.6 <--Magnetic Space Group\n"
                        "Transform to standard: a,b,c;0,0,0 <--\n"
                        " Nsym Cen N_Clat N_Alat\n"
                        "  2  1  0  1\n"
                        "Anti-Centring vectors\n"
                        " 0.0 0.0 0.5\n"
                        "SYMM x,y,z u,v,w\n"
                        "SYMM -x,y,-z -u,v,-w\n"
                        "!Atom Typ\n");
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(o.line_number, 11);
  EXPECT_EQ(ph.N_Symmetry_Text_Lines(1), 8);
  EXPECT_EQ(em::Symmetry_Text_Lines.get(8, 1).trimmed(), "SYMM -x,y,-z -u,v,-w");
  EXPECT_EQ(em::Phase_Magnetic_Group(1).Multiplicity, 4);
  EXPECT_EQ(ph.Cen(1), 1);
  // Two lattice translations (one anti-centring): the factor 2 and its square.
  EXPECT_FLOAT_EQ(ph.Symmetry_Factor(1), 2.0f);
  EXPECT_EQ(ph.Symmetry_Factor_Sq(1), 4);
  const auto& g = em::Phase_Space_Group(1);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Num_Lattice_Points, 2);
  EXPECT_EQ(g.Lattice_Symbol.trimmed(), "P_");
  // Without the "Atom" line the reading ends at the end of the file.
  o = f.read_phase(head + "P 1\n");
  ASSERT_EQ(o.code, 100);
  EXPECT_EQ(o.lines, std::vector<std::string>{" End of the magnetic-group lines before the \"Atom\" line of Phase:   1"});
}

// A whole file up to the atom lines of its phase, which this reader
// leaves to the atom-line reader: every data line k of the phase header,
// its first field replaced by "x", gives an error naming line k; with
// print_pcr in the title the listing holds every line consumed once.
TEST(PhaseHeader, LineNumbersAndTheListing) {
  const std::string phase =
      "Phase one\n"
      "! remark\n"
      "COMMANDS\n"
      "NN_GRID 4 4 4\n"
      "END COMMANDS\n"
      "!Nat Dis Ang Jbt Isy Str Furth ATZ Nvk More\n"
      "   0   0   0   1   1   0   0   0.0   0   1\n"
      "   0   3   0   0   0   0   0\n"
      "   1\n"
      "   0   0   0   0   0\n"
      " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
      " 3.0 120.0 BVS\n"
      "   1   1 5.0\n"
      "FE+3\n"
      "O-2\n"
      "! space group\n"
      "P -1\n"
      "   2   2   2   1\n"
      "   1 0 0 0.0 0 1 0 0.0 0 0 1 0.0\n"
      "   1 0 0 0 1 0 0 0 1 0.0\n"
      "  -1 0 0 0.0 0 -1 0 0.0 0 0 1 0.0\n"
      "  -1 0 0 0 -1 0 0 0 1 0.5\n"
      "!Atom\n";
  const std::string head = editor_reader_test::layout_a();
  std::vector<std::string> lines;
  {
    std::istringstream in(head + phase);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  const auto head_lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
  // The file ends where the atom lines begin: the header was read whole.
  const auto stopped_at_atoms = [](const editor_reader_test::Outcome& o) {
    return o.code != 0 && qv::editor_reader::Phase_Headers_Read == 1 && !o.lines.empty() &&
           o.lines[0].find("End of file") != std::string::npos;
  };
  for (std::size_t k = head_lines; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    const std::size_t a = l.find_first_not_of(' ');
    // Without its END line the block runs to the end of the file, which the
    // message names.
    if (a == std::string::npos || l[a] == '!' || l.compare(a, 3, "END") == 0) continue;
    const std::size_t b = l.find(' ', a);
    std::string broken;
    for (std::size_t i = 0; i < lines.size(); ++i)
      broken += (i == k ? l.substr(0, a) + "x" + (b == std::string::npos ? "" : l.substr(b)) : lines[i]) + "\n";
    editor_reader_test::Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(broken, true);
    const std::string where = "line " + std::to_string(k + 1) + ": " + l;
    if (stopped_at_atoms(o)) continue;  // a text that takes "x"
    bool named = false;
    for (const auto& m : o.lines) named = named || m.find(std::to_string(k + 1)) != std::string::npos;
    EXPECT_TRUE(named) << where << " -> " << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_EQ(o.line_number, static_cast<int>(k + 1)) << where;
  }
  editor_reader_test::Reader_Fixture f;
  f.file("xy.dat");
  const auto o = f.read("print_pcr " + head + phase, true);
  ASSERT_TRUE(stopped_at_atoms(o)) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(qv::editor_reader::Phase_Headers_Read, 1);
  EXPECT_GE(o.line_number, static_cast<int>(lines.size()) - 1);
  EXPECT_EQ(em::Phase_Tables.Nsym(1), 2);
  EXPECT_EQ(em::Phase_Tables.Mag_Rotation_Index(1, 2, 1), 2);  // -u,-v,w: the 2-fold along z
  std::ifstream in(f.dir() / "debug_PCR.lst");
  std::vector<std::string> listed;
  for (std::string l; std::getline(in, l);) listed.push_back(qv::editor_reader::detail::left_adjusted(l));
  std::vector<std::string> expected;
  {
    std::istringstream src("print_pcr " + head + phase);
    for (std::string l; std::getline(src, l) && static_cast<int>(expected.size()) < o.line_number;)
      expected.push_back(qv::editor_reader::detail::left_adjusted(l));
  }
  EXPECT_EQ(listed, expected);
}

}  // namespace
