// The Fourier input file: the directive table read from small files, the
// written layout, a model written and read back, the refinement program's
// template, and the save with its choosers.
#include "fourier/tests/fourier_fixture.h"

using namespace fourier_test;

// Takes the shared fr::Model through the input file in both directions. Small texts are written to
// disk, opened on the directives unit and read into the model; Fourier_Input_Lines turns the model
// back into text, and Write_Fourier_Input saves that text under a name chosen by script. A read
// resets the model's other values but keeps the title and the atoms unless the file gives new
// ones, so successive reads within a test are not wholly independent.
class InputFile : public Fixture {
 protected:
  // The unit must be open before the read and closed after it, so that the next call can open the
  // same file again. Input_File supplies the name quoted in error messages. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void read_text(const std::string& text) {
    write(work() / "t.inp", text);
    fr::Model.Input_File = "t.inp";
    qv::runtime::Open_Options o;
    o.status = qv::runtime::File_Status::Old;
    ASSERT_EQ(qv::runtime::Open_Unit(fr::Directives_Unit, (work() / "t.inp").string(), o), qv::runtime::Io_Ok);
    fr::Read_Fourier_Input();
    qv::runtime::Close_Unit(fr::Directives_Unit);
  }
  // Ends each line with a newline, so the output of Fourier_Input_Lines can be fed straight back
  // to the reader.
  void read_lines(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\n";
    read_text(t);
  }
};

TEST_F(InputFile, DirectiveTable) {
  auto& m = fr::Model;
  script(std::string(4, ' ') + "answer-box ok\nanswer-box ok\nanswer-box ok\nanswer-box ok\n");
  // The end directive alone: the reset values, the title and atoms kept.
  m.Title = "old title";
  qv::atoms::Allocate_Atom_List(1, m.Atom_List);
  // Values that differ from the reset ones, so that the 0, 1 and 0 found after the read prove the
  // reset. The cell line after END must not count: a length of 1 would show that it was read.
  m.Cell.Lengths = {5, 5, 5};
  m.F_Scale = 3;
  m.Column_Of[0] = 4;
  read_text("END\ncell 1 2 3 90 90 90\n");
  EXPECT_FALSE(fr::Input_Error);
  EXPECT_EQ(m.Title.trimmed(), "old title");
  EXPECT_EQ(m.Atom_List.N_Atoms, 1);
  EXPECT_EQ(m.Cell.Lengths[0], 0.0f);
  EXPECT_EQ(m.F_Scale, 1.0f);
  EXPECT_EQ(m.Column_Of[0], 0);

  // A title directive without text gives the default title. With text, the line is stored in lower
  // case.
  read_text("  TITLE\n");
  EXPECT_EQ(m.Title.trimmed(), " !****  Fourier Maps Calculations Program ****!");
  read_text("Title  Rutile AT 300K\n");
  EXPECT_EQ(m.Title.trimmed(), "rutile at 300k");

  // Five numbers instead of six leave the cell at its reset values without an error, yet the
  // directive is still marked as seen.
  read_text("cell 1 2 3 4 5\n");
  EXPECT_EQ(m.Cell.Lengths[0], 0.0f);
  EXPECT_EQ(m.mark(2), 1);

  // The line with three numbers changes nothing, so 7 and 2 stay. A bare f000 puts F000 back to 0.
  read_text("f000 7 2\nf000 1 2 3\n");
  EXPECT_EQ(m.F000, 7.0f);
  EXPECT_EQ(m.F_Scale, 2.0f);
  read_text("f000 7\nf000\n");
  EXPECT_EQ(m.F000, 0.0f);

  // The symbol is stored in upper case, unlike the title, and view() includes the padding, so the
  // comparison also fixes the field's width of 20.
  read_text("spgr p 42/m n m extra words\n");
  EXPECT_EQ(m.Spg_Symbol.view(), "P 42/M N M E        ");  // its first 12 characters

  // Labels are cut to 4 characters. Four numbers after the label give the occupancy, here 0.75,
  // but a fifth leaves it at 0. The count of 2 shows that the new atoms replace the one kept from
  // before.
  read_text("atom Fe12345 .1 .2 .3 .5 .6\natom O1 .4 .5 .6 .75\n");
  ASSERT_EQ(m.Atom_List.N_Atoms, 2);
  EXPECT_EQ(m.Atom_List.Atoms[0].Label.trimmed(), "fe12");
  EXPECT_EQ(m.Atom_List.Atoms[0].Occ, 0.0f);
  EXPECT_EQ(m.Atom_List.Atoms[1].Occ, 0.75f);
  EXPECT_EQ(m.Atom_List.Atoms[1].X[2], 0.6f);
  EXPECT_EQ(std::string(m.Atom_List.Atoms[0].Chem_Symbol.view()), "Fe");

  // Invalid directives stop the reading, named with their line.
  for (const std::string bad : {"atom 12 0 0 0\n", "atom fe1 0.1 0.2\n", "refl sran 1\n", "grid 64 64\n"}) {
    SCOPED_TRACE(bad);
    read_text("titl first\n! a comment\n" + bad + "titl second\n");
    EXPECT_TRUE(fr::Input_Error);
    EXPECT_EQ(m.Title.trimmed(), "first");
    EXPECT_NE(boxes().back().find("Invalid directive at line 3 of t.inp"), std::string::npos) << boxes().back();
  }
  passed();

  std::vector<std::string> many;
  // One atom more than the list takes: the 801st is dropped without an error and c800 remains the
  // last.
  for (int i = 1; i <= 801; ++i) many.push_back("atom c" + std::to_string(i) + " 0.1 0.2 0.3");
  read_lines(many);
  EXPECT_FALSE(fr::Input_Error);
  ASSERT_EQ(m.Atom_List.N_Atoms, 800);
  EXPECT_EQ(m.Atom_List.Atoms[799].Label.trimmed(), "c800");

  // The unknown word after patt leaves the kind at the 2 set by fcalc.
  read_text("four fcalc\nfour patt xyz\n");
  EXPECT_EQ(m.Fourier_Kind, 2);
  read_text("four user\n");
  EXPECT_EQ(m.Fourier_Kind, 6);
  read_text("four patterson FCSQ\n");
  EXPECT_EQ(m.Fourier_Kind, 5);

  // Without a name the directive is marked but the name stays blank. A name without an extension
  // gets one, as cu becomes cu.bin, while cu.fou is kept as it is. The longer word binary is not
  // taken for bin.
  read_text("file bin\n");
  EXPECT_TRUE(m.Binary_File.is_blank());
  EXPECT_EQ(m.mark(11), 1);
  read_text("file bin cu\nfile fou cu.fou\nfile atoms cu.atm\n");
  EXPECT_EQ(m.Binary_File.trimmed(), "cu.bin");
  EXPECT_EQ(m.Reflections_File.trimmed(), "cu.fou");
  EXPECT_EQ(m.Atoms_File.trimmed(), "cu.atm");
  EXPECT_EQ(m.mark(10), 3);
  read_text("file binary x.bin\n");
  EXPECT_TRUE(m.Binary_File.is_blank());

  // Column_Of has a fixed slot for each quantity and holds its column in the file, 0 if absent.
  // Here fc is missing, so slot 4 is 0, and sig in column 5 goes to slot 5. Column_Layout_Text
  // goes the other way and names the columns in file order.
  read_text("form h k l fo sig ph\n");
  EXPECT_EQ(m.Column_Of, (std::array<int, 9>{1, 2, 3, 4, 0, 5, 6, 0, 0}));
  EXPECT_EQ(fr::Column_Layout_Text(), "h k l fo si ph ");

  // The limits may come in either order: 3 1 is stored as 1 to 3. The angle limit, not given,
  // takes the upper distance. The two list directives add up to mode 3.
  read_text("list dist 3 1\nlist atom\n");
  EXPECT_EQ(m.Dist_Min, 1.0f);
  EXPECT_EQ(m.Dist_Max, 3.0f);
  EXPECT_EQ(m.Angle_Dist_Max, 3.0f);
  EXPECT_EQ(m.List_Mode, 3);

  // The S range is put in order too. A grid of three numbers is accepted with its 0 unchanged,
  // whereas two numbers were an error above.
  read_text("refl sran 2 1\nrefl sigm 3\ngrid 64 64 0\nscan 7\n");
  EXPECT_EQ(m.S_Min, 1.0f);
  EXPECT_EQ(m.S_Max, 2.0f);
  EXPECT_EQ(m.Sigma_Cut, 3.0f);
  EXPECT_EQ(m.Grid_Dims, (std::array<int, 3>{64, 64, 0}));
  EXPECT_EQ(m.Num_Peaks, 7);

  // The first row may stand on the directive's line or on the next one. The second matrix lacks
  // its third row, so the read ends in an error, but the two rows already read have replaced those
  // of the first matrix.
  read_text("tran matr 1 0 0\n0 1 0\n0 0 1\ntran matr\n1 2 3\n4 5 6\n");
  EXPECT_TRUE(fr::Input_Error);
  EXPECT_EQ(m.Trans_Matrix[0], (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(m.Trans_Matrix[1], (std::array<float, 3>{4, 5, 6}));
}

TEST_F(InputFile, WrittenLayoutAndReadBack) {
  auto& m = fr::Model;
  m.Title = "Rutile map";
  // These values need rounding: the length 2.95871 is written as 2.9587 and the angle 119.996 as
  // 120.00, so the read-back shows the loss.
  m.Cell.Lengths = {4.5937f, 4.5937f, 2.95871f};
  m.Cell.Angles = {90, 90, 119.996f};
  m.Spg_Symbol = "P 42/M N M";
  qv::atoms::Allocate_Atom_List(2, m.Atom_List);
  m.Atom_List.Atoms[0].Label = "Ti_long";
  m.Atom_List.Atoms[0].X = {0, 0, 0};
  m.Atom_List.Atoms[0].Occ = 1;
  m.Atom_List.Atoms[0].Biso = 0.45f;
  m.Atom_List.Atoms[1].Label = "O";
  m.Atom_List.Atoms[1].X = {0.3048f, 0.3048f, 0};
  // An occupancy of 0 or less is left out of the atom line, and the reader then sets 0.
  m.Atom_List.Atoms[1].Occ = -1;
  m.Fourier_Kind = 4;
  m.Grid_Dims = {32, 32, 20};
  m.F000 = 12.5f;
  m.F_Scale = 2;
  m.S_Min = 0.1f;
  m.S_Max = 0.9f;
  m.Reflections_File = "Rutile.fou";
  m.Column_Of = {1, 2, 3, 4, 0, 5, 6, 0, 12};
  m.List_Mode = 3;
  m.Dist_Min = 0.6f;
  m.Dist_Max = 2.6f;
  m.Angle_Dist_Max = 2.2f;
  m.Num_Peaks = 5;
  const std::vector<std::string> lines = fr::Fourier_Input_Lines();
  // Whole lines are compared, trailing blanks included: the title fills a field of 80, its 10
  // characters plus 70 blanks, and the group one of 20.
  const std::vector<std::string> want{
      " !---- Title ----!",
      " Title  Rutile map" + std::string(70, ' '),
      " ",
      " !---- Cell Parameters ----!",
      " Cell   4.5937  4.5937  2.9587   90.00   90.00  120.00",
      " ",
      " !---- Space Group ----!",
      " Spgr P 42/M N M          ",
      " ",
      " !---- Atoms list ----!",
      " Atom  Ti_l  0.0000  0.0000  0.0000   1.000",
      " Atom  O     0.3048  0.3048  0.0000",
      " ",
      " !---- Fourier Calculations ----!",
      " Fourier patterson fosq",
      " Grid   32  32  20",
      " F000    12.5000    2.0000",
      " Reflec Srange     0.1000    0.9000",
      " ",
      " !---- Files Information ----!",
      " File fou Rutile.fou",
      " File bin ",
      " Form h k l fo si ph",
      " ",
      " !---- Additional List ----!",
      " List atom",
      " List dist   0.600  2.600  2.200",
      " ",
      " !---- Search Peaks ----!",
      " Scan      5",
      " ",
      " !---- End of Directives ----!",
      " End ",
  };
  EXPECT_EQ(lines, want);
  // A copy, since m refers to fr::Model itself, which the read overwrites.
  const fr::Fourier_Input_Model before = m;
  read_lines(lines);
  EXPECT_FALSE(fr::Input_Error);
  // The listed losses: lower case, labels of 4, rounding, occupancies of
  // 0 or less as 0, no B, no column above 9.
  EXPECT_EQ(m.Title.trimmed(), "rutile map");
  EXPECT_EQ(m.Atom_List.Atoms[0].Label.trimmed(), "ti_l");
  EXPECT_EQ(m.Atom_List.Atoms[1].Occ, 0.0f);
  EXPECT_EQ(m.Atom_List.Atoms[0].Biso, 0.0f);
  EXPECT_EQ(m.Cell.Angles[2], 120.0f);
  EXPECT_EQ(m.Cell.Lengths[2], 2.9587f);
  EXPECT_EQ(m.Column_Of, (std::array<int, 9>{1, 2, 3, 4, 0, 5, 6, 0, 0}));
  EXPECT_EQ(m.Reflections_File.trimmed(), "rutile.fou");
  EXPECT_EQ(m.Spg_Symbol, before.Spg_Symbol);
  EXPECT_EQ(m.Fourier_Kind, 4);
  EXPECT_EQ(m.Grid_Dims, before.Grid_Dims);
  EXPECT_EQ(m.F000, before.F000);
  EXPECT_EQ(m.F_Scale, before.F_Scale);
  // Exact comparison works because 0.1 and 0.9 survive the four decimals of the file and read back
  // as the same floats.
  EXPECT_EQ(m.S_Min, before.S_Min);
  EXPECT_EQ(m.S_Max, before.S_Max);
  EXPECT_EQ(m.List_Mode, 3);
  EXPECT_EQ(m.Dist_Min, before.Dist_Min);
  EXPECT_EQ(m.Angle_Dist_Max, before.Angle_Dist_Max);
  EXPECT_EQ(m.Num_Peaks, 5);
  // An atoms file wins over the list; a grid with a 0 is not written.
  m.Atoms_File = "ru.atm";
  // With an atoms file named, no atom lines are written. The name is padded to 150: 6 characters
  // and 144 blanks.
  m.Grid_Dims = {32, 0, 20};
  const auto l2 = fr::Fourier_Input_Lines();
  EXPECT_NE(std::find(l2.begin(), l2.end(), " File atom ru.atm" + std::string(144, ' ')), l2.end());
  for (const auto& l : l2) {
    EXPECT_EQ(l.rfind(" Atom ", 0), std::string::npos);
    EXPECT_EQ(l.rfind(" Grid", 0), std::string::npos);
  }
}

// The template the refinement program writes after a run, in its layout.
TEST_F(InputFile, RefinementTemplateReads) {
  // Covers what the reader must accept from another writer: indented comments, blank lines, short
  // and long keywords, mixed case and a File bin without a name.
  const std::string tmpl =
      "  ! Template file to be used with the program FOURIER\n"
      "  ! Title of the job\n"
      "Titl  Rutile TiO2, neutrons 1.5 A: the truth of the example job\n"
      "\n"
      "  ! Cell parameters\n"
      "Cell      4.5937    4.5937    2.9587   90.0000   90.0000   90.0000\n"
      "\n"
      "  ! Atoms in the asymmetric unit \n"
      "Atom  Ti       0.00000   0.00000   0.00000   1.00000\n"
      "Atom  O        0.30480   0.30480   0.00000   1.00000\n"
      "\n"
      "  ! Space group symbol\n"
      "Spgr P 42/m n m          \n"
      "\n"
      "  ! Type of Fourier synthesis \n"
      "Fourier Fobs \n"
      "\n"
      "  ! Name of the Fourier-reflection file\n"
      "File  fou rutile.fou\n"
      "\n"
      "  ! Format of the Fourier-reflection file\n"
      "Form   h  k  l  Fo  Fc  Ph \n"
      "\n"
      "  ! List distances\n"
      "List   dist  0.6  2.6\n"
      "\n"
      "  ! Standard output binary file\n"
      "File   bin\n"
      "\n"
      "  ! Peak search \n"
      "Scan   5\n"
      "\n"
      "  ! End of file\n"
      "End \n";
  read_text(tmpl);
  ASSERT_FALSE(fr::Input_Error) << h->report();
  auto& m = fr::Model;
  EXPECT_EQ(m.Atom_List.N_Atoms, 2);
  EXPECT_EQ(m.Spg_Symbol.trimmed(), "P 42/M N M");
  // Fc stands in column 5 and sigma is absent, so slot 4 holds 5, slot 5 holds 0 and Ph moves to
  // slot 6.
  EXPECT_EQ(m.Column_Of, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
  EXPECT_EQ(m.List_Mode, 2);
  EXPECT_EQ(m.Num_Peaks, 5);
  // Values that came from a file have already been through the lower-casing and rounding, so
  // writing, reading and writing again must give the same lines.
  const auto written = fr::Fourier_Input_Lines();
  read_lines(written);
  ASSERT_FALSE(fr::Input_Error);
  EXPECT_EQ(fr::Fourier_Input_Lines(), written);
}

TEST_F(InputFile, SaveAsksForTheNamesAndNeverLosesAFile) {
  auto& m = fr::Model;
  m.Work_Dir = work().string();
  m.Input_File = "old.inp";
  m.Title = "first";
  write(work() / "kept.inp", "a file that stays\n");
  // A run1.inp.tmp of the user's beside the file written stays as it was
  // (it was once the temporary file, and went).
  write(work() / "run1.inp.tmp", "the user's\n");
  // Answers for three saves. The first asks for the input file and, as the model has none, the
  // reflections file; the second only for the input file, then whether to replace it; the third is
  // cancelled.
  script("answer-file \"" + (work() / "run1").string() + "\"\n" + "answer-file \"cu\"\n" +
         "answer-file \"" + (work() / "kept.inp").string() + "\"\nanswer-box no\n" + "answer-file cancel\n");
  fr::Write_Fourier_Input();
  EXPECT_FALSE(fr::Input_Error);
  EXPECT_EQ(m.Input_File.trimmed(), "run1.inp");
  EXPECT_EQ(m.Reflections_File.trimmed(), "cu.fou");
  // The expected text is built after the save, because the save itself put cu.fou into the model.
  std::string lines;
  for (const auto& l : fr::Fourier_Input_Lines()) lines += l + "\n";
  EXPECT_EQ(read(work() / "run1.inp"), lines);
  EXPECT_EQ(read(work() / "run1.inp.tmp"), "the user's\n");
  int beside = 0;
  // The final dot in the prefix keeps run1.inp itself out of the count, so the user's file makes 1
  // and a leftover temporary file would make 2.
  for (const auto& e : fs::directory_iterator(work())) beside += e.path().filename().string().rfind("run1.inp.", 0) == 0;
  EXPECT_EQ(beside, 1) << "no temporary file is left";
  // Replacing asks; No keeps the file.
  fr::Write_Fourier_Input();
  EXPECT_EQ(read(work() / "kept.inp"), "a file that stays\n");
  // Answering No to the replacement counts as a cancelled edit.
  EXPECT_TRUE(fr::Edit_Cancelled);
  // Cancelling clears Input_Modified and writes nothing.
  fr::Input_Modified = true;
  fr::Write_Fourier_Input();
  EXPECT_TRUE(fr::Edit_Cancelled);
  EXPECT_FALSE(fr::Input_Modified);
  passed();
}
