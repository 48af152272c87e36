// The job file: the keyword scan's cases, the writer's line groups and map
// rules, the golden file of a plain job, operator-only groups, the reset,
// the extra ATOM lines, and files with every keyword read back equal,
// directly and through the dialog.
#include "calculators/bond_valence_job/tests/bv_fixture.h"

#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

namespace {

using namespace bv_test;

class JobFile : public Scratch {
 protected:
  // Reads code.cfl (the rutile structure followed by `instructions`).
  bool read(const std::string& instructions, const char* code = "job") {
    write_file(std::string(code) + ".cfl", std::string(Rutile_Structure) + instructions);
    bj::Reset_Bond_Valence_Job();
    bj::Bond_Valence_Job.Job_Code = code;
    return bj::Read_Bond_Valence_Cfl();
  }
  std::string written(const char* code = "job") {
    bj::Bond_Valence_Job.Job_Code = code;
    EXPECT_TRUE(bj::Write_Bond_Valence_Cfl());
    return read_file(std::string(code) + ".cfl");
  }
};

TEST_F(JobFile, KeywordCases) {
  struct Case {
    const char* line;
    const char* field;
    std::string expected;
  };
  const Case cases[] = {
      {"DISTANCE", "switches", "100"},
      {"DIST", "switches", "100"},
      {"DISTANCES", "switches", "000"},
      {"DMAX 2.8", "dmax", " 3.200 0.000"},
      {"DMAX 2.8 0", "dmax", " 2.800 0.000"},
      {"DMAX 2.8 100", "dmax", " 2.800******"},
      {"TOL 25", "tol", "  25.000"},
      {"TOL many", "tol", "  20.000"},
      {"RESTDA 2.3 100", "restda", "   2.300 100.000"},
      {"RESTDA 2.3", "restda", "   2.500  45.000"},
      {"   bvparm fe+3 o-2 1.760 0.37", "bvparm", "FE+3 O-2 1.760 0.37"},
      {"kvs_cmd conn Fe O 0.0 2.4", "kvs", "conn Fe O 0.0 2.4"},
      {"OUTMAP vlum", "ascii", "3"},
      {"OUTMAP", "ascii", "2"},
      {"Restr_File my restraints.tpcr", "rfile", "my restraints.tpcr"},
      {"MAP 50 50 70 Li+1 8.0/10.0 0.2/2.4", "map", "1:50 50 70 Li+1 8.0/10.0 0.2/2.4"},
      {"BVEL 20 20 20 Li+1 8/10 0.2/2", "map", "2:20 20 20 Li+1 8/10 0.2/2"},
      {"PERCOLATION   1.75", "perc", "1:1.75"},
      {"! DISTANCE in a comment", "switches", "000"},
      {"#RESTRAINTS", "switches", "000"},
      {"RESTRAINTS", "switches", "010"},
      {"SOFTBVS", "switches", "001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(read(std::string(c.line) + "\n"));
    const std::string s = job_summary();
    const std::string key = std::string(c.field) + "=";
    const auto at = s.find(key);
    ASSERT_NE(at, std::string::npos) << s;
    const auto end = s.find('\n', at);
    EXPECT_EQ(s.substr(at + key.size(), end - at - key.size()), c.expected) << s;
  }
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(JobFile, GoldenFileOfAPlainJob) {
  ASSERT_TRUE(read("DISTANCE\nRESTRAINTS\nRESTR_FILE  r.tpcr\nRESTDA 2.5 95\n"));
  EXPECT_EQ(written(),
            "Title Rutile TiO2\n"
            "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma\n"
            "Cell  4.5940   4.5940   2.9590   90.000   90.000   90.000\n"
            "!     Space Group\n"
            "Spgr  P 42/m n m\n"
            "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n"
            "Atom Ti  Ti+4  0.00000  0.00000  0.00000  0.40  0.125\n"
            "Atom O   O-2   0.30480  0.30480  0.00000  0.50  0.250\n"
            "!   Vark_NEL instructions \n"
            "DISTANCE \n"
            "RESTRAINTS \n"
            "RESTR_FILE   r.tpcr\n"
            "RESTDA      2.500  95.000\n"
            "DMAX " + std::string("  3.200  0.000") + std::string(116, ' ') + "\n"
            "TOL  " + std::string("   30.00") + std::string(122, ' ') + "\n");
  const std::string text = read_file("job.cfl");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("DMAX", 0) == 0 || line.rfind("TOL", 0) == 0) EXPECT_EQ(line.size(), 135u);
}

TEST_F(JobFile, MapKindsDecideTheInstructionLines) {
  // Map kind 1 writes SOFTBVS whatever the soft switch, and neither the
  // distances nor the limits; reading the file back sets the soft switch.
  ASSERT_TRUE(read("DISTANCE\nRESTRAINTS\nMAP 50 50 70 Li+1 8.0/10.0 0.2/2.4\nBVPARM Ti+4 O-2 1.815 0.37\n"));
  EXPECT_EQ(bj::Bond_Valence_Job.Soft, 0);
  const std::string one = written();
  EXPECT_NE(one.find("\nSOFTBVS\n"), std::string::npos) << one;
  EXPECT_NE(one.find("\nMAP 50 50 70 Li+1 8.0/10.0 0.2/2.4\nBVPARM TI+4 O-2 1.815 0.37\n"), std::string::npos) << one;
  for (const char* absent : {"DISTANCE", "RESTRAINTS", "DMAX", "TOL"}) EXPECT_EQ(one.find(absent), std::string::npos);
  bj::Reset_Bond_Valence_Job();
  bj::Bond_Valence_Job.Job_Code = "job";
  ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
  EXPECT_EQ(bj::Bond_Valence_Job.Soft, 1);
  EXPECT_EQ(bj::Bond_Valence_Job.Distances, 0);
  EXPECT_EQ(bj::Bond_Valence_Job.Dmax_Text.trimmed(), "  3.200  0.000");

  // Map kind 2 writes SOFTBVS only when on, and the percolation line.
  ASSERT_TRUE(read("BVEL 20 20 20 Li+1 8/10 0.2/2\nPERCOLATION 1.5\nOUTMAP\n"));
  const std::string two = written();
  EXPECT_EQ(two.find("SOFTBVS"), std::string::npos) << two;
  EXPECT_NE(two.find("\nBVEL 20 20 20 Li+1 8/10 0.2/2\nPERCOLATION   1.5\nOUTMAP\n"), std::string::npos) << two;

  // An empty title keeps its blank.
  ASSERT_TRUE(read(""));
  bj::Bond_Valence_Job.Title.blank();
  EXPECT_EQ(written().rfind("Title \n", 0), 0u);
}

TEST_F(JobFile, OperatorOnlyGroupIsWrittenWithEveryOperator) {
  write_file("ops.cfl",
             "Title centred by its operators\n"
             "Cell 7.0 8.0 9.0 90 100 90\n"
             "Symm x,y,z\nSymm x+1/2,y+1/2,z\nSymm -x,-y,-z\nSymm -x+1/2,-y+1/2,-z\n"
             "Atom Fe Fe+3 0.1 0.2 0.3 0.5 1\n"
             "Atom O  O-2  0.3 0.1 0.4 0.5 1\n");
  bj::Reset_Bond_Valence_Job();
  bj::Bond_Valence_Job.Job_Code = "ops";
  ASSERT_TRUE(bj::Read_Bond_Valence_Cfl()) << qv::structure_files::Structure_Files_Error_State.message.trimmed();
  const auto& g = bj::Bond_Valence_Job.Group;
  ASSERT_TRUE(bj::Bond_Valence_Job.Operator_List) << "HM symbol '" << g.HM_Symbol.trimmed() << "'";
  EXPECT_EQ(g.Multiplicity, 4);
  const std::string out = written("ops");
  EXPECT_NE(out.find("!     Symmetry operators\n"), std::string::npos);
  EXPECT_EQ(out.find("Spgr"), std::string::npos);
  int symm = 0;
  for (std::size_t at = out.find("\nSymm  "); at != std::string::npos; at = out.find("\nSymm  ", at + 1)) ++symm;
  EXPECT_EQ(symm, 4) << out;
  // The library reads the written file back to the same group.
  qv::cell::Cell_Type cell;
  qv::symmetry::SpaceGroup_Type group;
  qv::atoms::Atom_Site_List_Type atoms;
  qv::structure_files::Read_Structure_File("ops.cfl", cell, group, atoms, "CFL");
  ASSERT_FALSE(qv::structure_files::Structure_Files_Error_State.flag);
  EXPECT_EQ(group.Multiplicity, 4);
  EXPECT_EQ(atoms.N_Atoms, 2);
}

TEST_F(JobFile, ResetGivesNoMapAndExtraAtomLinesAreReported) {
  auto& j = bj::Bond_Valence_Job;
  j.Map_Kind = bj::Map_Bond_Valence;
  j.Ascii_Map = bj::Ascii_Vlumeria;
  j.Soft = 1;
  bj::Reset_Bond_Valence_Job();
  EXPECT_EQ(j.Map_Kind, bj::Map_None);
  EXPECT_EQ(j.Ascii_Map, bj::Ascii_None);
  EXPECT_EQ(j.Soft, 0);
  EXPECT_EQ(j.Dmax_Text.trimmed(), "  3.200  0.000");
  EXPECT_EQ(j.Tolerance_Text.trimmed(), "   30.00");

  // More ATOM lines than the library's atoms: each extra one is reported
  // and dropped, the table keeps the library's count.
  ASSERT_TRUE(read(""));
  j.Atoms.N_Atoms = 1;
  script().expect_box("Information Message", "Some atoms have not been read correctly! ... Check the CFL file!")
      .answer_box(1);
  bj::Scan_Bond_Valence_Keywords();
  EXPECT_EQ(j.N_Atoms, 1);
  EXPECT_EQ(j.Atom_Texts.size(), 1u);
  EXPECT_EQ(j.Atom_Texts[0].trimmed(), "Ti  Ti+4  0.00000  0.00000  0.00000  0.40  0.125");
  j.Atoms.N_Atoms = 2;
  EXPECT_TRUE(h->passed()) << h->report();
}

// Which job files are the job's own, written back in place: those whose
// every line the writer writes again (word for word, a number as the same
// number, the case of letters aside), as a hand-written job of its
// keywords; not one with a comment of the user's, another program's
// keywords or a second DISTANCE line.
TEST_F(JobFile, AFileIsTheJobsOwnWhenTheWriterGivesItBackWhole) {
  const fs::path own = fs::current_path() / "job.cfl";
  const struct {
    const char* instructions;
    bool own;
  } cases[] = {
      {"DISTANCE\nDMAX 3.2 0\ntol 30\n", true},
      {"\n   bvparm fe+3 o-2 1.760 0.37\n", true},
      {"! my note\nDISTANCE\n", false},
      {"Lambda 1.5406\nPattern 10 0.02 120\n", false},  // Grelland's
      {"DISTANCE\nDISTANCE\n", false},
      {"DMAX 3.2001 0\n", false},  // a figure the writer does not keep
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instructions);
    ASSERT_TRUE(read(c.instructions));
    EXPECT_EQ(bj::Bond_Valence_Job.Own_File, c.own ? own.string() : std::string());
  }
  // Written by the writer, any job file is its own; changed by another
  // program since, it is not.
  ASSERT_TRUE(read("! my note\n"));
  written();
  EXPECT_EQ(bj::Bond_Valence_Job.Own_File, own.string());
  write_file("job.cfl", read_file("job.cfl") + "Lambda 1.5406\n");
  bj::Bond_Valence_Job.Job_Code = "job";
  ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
  EXPECT_EQ(bj::Bond_Valence_Job.Own_File, "");
}

TEST_F(JobFile, UnreadableFilesSayWhy) {
  write_file("empty.cfl", "Title nothing\nCell 5 5 5 90 90 90\nSpgr P 1\n!DISTANCE\n");
  script().expect_box("Error Message", "The number of atoms is zero!, Check the CIF file ").answer_box(1);
  bj::Bond_Valence_Job.Job_Code = "empty";
  EXPECT_FALSE(bj::Read_Bond_Valence_Cfl());
  script().expect_box("Error Message").answer_box(1);
  bj::Bond_Valence_Job.Job_Code = "missing";
  EXPECT_FALSE(bj::Read_Bond_Valence_Cfl());
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("missing.cfl"));
}

TEST_F(JobFile, EveryKeywordReadsBackEqual) {
  const char* files[] = {
      "DMAX 2.9 2.5\nTOL 25\nDIST\nDISTANCE\nRESTRAINTS\nRESTR_FILE  my.tpcr\nRESTDA 2.3 100\n"
      "BVPARM Ti+4 O-2 1.815 0.37\nbvparm ti+4 o-2 1.790 0.37\nKVS_CMD conn Ti O 0.0 2.4\nOUTMAP VLUM\n",
      "SOFTBVS\nMAP 50 50 70 Li+1 8.0/10.0 0.2/2.4\nOUTMAP\nKVS_CMD box -0.1 1.1 -0.1 1.1 -0.1 1.1\n",
      "SOFTBVS\nBVEL 20 20 20 Li+1 8/10 0.2/2\nPERCOLATION 1.5\nBVPARM Li+1 O-2 1.466 0.37\n",
  };
  for (const char* f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(read(f));
    const std::string first = job_summary();
    const auto cell = bj::Bond_Valence_Job.Cell;
    const int n_atoms = bj::Bond_Valence_Job.Atoms.N_Atoms;
    const float x = bj::Bond_Valence_Job.Atoms.Atoms[1].X[0];
    written();
    bj::Reset_Bond_Valence_Job();
    bj::Bond_Valence_Job.Job_Code = "job";
    ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
    EXPECT_EQ(job_summary(), first);
    const auto& j = bj::Bond_Valence_Job;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(j.Cell.Lengths[k], cell.Lengths[k]);
      EXPECT_FLOAT_EQ(j.Cell.Angles[k], cell.Angles[k]);
    }
    EXPECT_EQ(j.Group.HM_Symbol.trimmed(), "P 42/m n m");
    EXPECT_EQ(j.Atoms.N_Atoms, n_atoms);
    EXPECT_FLOAT_EQ(j.Atoms.Atoms[1].X[0], x);
  }
}

TEST_F(JobFile, EveryKeywordGoesThroughTheDialogAndBack) {
  // Each job is read, put into dialog 101, the job's copies of the fields
  // are then spoiled, and what Take brings back is written: the same file,
  // and the same job when read again. The operator-only group is carried by
  // the job, not by the dialog (1044 is shown, never taken).
  const std::string files[] = {
      std::string(Rutile_Structure) +
          "DMAX 2.9 2.5\nTOL 25\nDIST\nDISTANCE\nRESTRAINTS\nRESTR_FILE  my.tpcr\nRESTDA 2.3 100\n"
          "BVPARM Ti+4 O-2 1.815 0.37\nbvparm ti+4 o-2 1.790 0.37\nKVS_CMD conn Ti O 0.0 2.4\nOUTMAP VLUM\n",
      std::string(Rutile_Structure) +
          "SOFTBVS\nMAP 50 50 70 Li+1 8.0/10.0 0.2/2.4\nOUTMAP\nKVS_CMD box -0.1 1.1 -0.1 1.1 -0.1 1.1\n",
      "Title centred by its operators\nCell 7.0 8.0 9.0 90 100 90\n"
      "Symm x,y,z\nSymm x+1/2,y+1/2,z\nSymm -x,-y,-z\nSymm -x+1/2,-y+1/2,-z\n"
      "Atom Fe Fe+3 0.1 0.2 0.3 0.5 1\nAtom O  O-2  0.3 0.1 0.4 0.5 1\nAtom O2 O-2  0.4 0.3 0.2 0.5 1\n"
      "SOFTBVS\nBVEL 20 20 20 Li+1 8/10 0.2/2\nPERCOLATION 1.5\nBVPARM Li+1 O-2 1.466 0.37\n"
      "BVPARM Fe+3 O-2 1.759 0.37\nBVPARM Fe+2 O-2 1.734 0.37\nKVS_CMD conn Fe O 0.0 2.4\n",
  };
  ASSERT_TRUE(bj::Open_Bond_Valence_Window());
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    write_file("job.cfl", f);
    bj::Reset_Bond_Valence_Job();
    bj::Bond_Valence_Job.Job_Code = "job";
    ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
    const std::string first = job_summary();
    const std::string file = written();
    bj::Put_Bond_Valence_Dialog();

    auto& j = bj::Bond_Valence_Job;
    j.Job_Code = "other";
    j.Title = "spoilt";
    if (!j.Operator_List) j.Space_Group_Symbol = "spoilt";
    for (auto* t : {&j.Cell_Text, &j.Dmax_Text, &j.Tolerance_Text, &j.Restraint_Limits, &j.Restraints_File,
                    &j.Map_Parameters, &j.Percolation_Energy})
      *t = "spoilt";
    for (int* s : {&j.Distances, &j.Restraints, &j.Soft, &j.Percolation}) *s = 1 - *s;
    j.Map_Kind = j.Map_Kind % 3 + 1;
    j.Ascii_Map = j.Ascii_Map % 3 + 1;
    j.N_Atoms = j.N_Params = j.N_Commands = 0;
    j.Atom_Texts.clear();
    j.Param_Texts.clear();
    j.Command_Texts.clear();
    ASSERT_NE(job_summary(), first);

    bj::Take_Bond_Valence_Dialog();
    ASSERT_FALSE(j.Check_Failed);
    EXPECT_EQ(j.Job_Code.trimmed(), "job");
    EXPECT_EQ(job_summary(), first);
    EXPECT_EQ(written(), file);
    bj::Reset_Bond_Valence_Job();
    bj::Bond_Valence_Job.Job_Code = "job";
    ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
    EXPECT_EQ(job_summary(), first);
  }
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(JobFile, AWriteThatFailsIsReportedAndLeavesNoPart) {
  // The job file's place is taken by a folder: the rename over it fails,
  // the box names the file, and no temporary file stays behind.
  ASSERT_TRUE(read("DISTANCE\n"));
  fs::create_directories("blocked.cfl/inside");
  script().expect_box("Error Message").answer_box(1);
  bj::Bond_Valence_Job.Job_Code = "blocked";
  EXPECT_FALSE(bj::Write_Bond_Valence_Cfl());
  EXPECT_TRUE(fs::is_directory("blocked.cfl/inside"));
  int others = 0;
  for (const auto& e : fs::directory_iterator(".")) others += e.path().filename().string().rfind("blocked.cfl.", 0) == 0;
  EXPECT_EQ(others, 0);
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The job file blocked.cfl could not be written: Is a directory"));
}

}  // namespace
