// The keyword file: columns, the later line, the letter rules, the file
// name cut to its name, and the errors that end the program.
#include "check_fixture.h"

namespace check_test {
namespace {

// Runs the keyword reader on small texts written as keyword files and compares the shared
// sc::Check_Settings with what each text must give. A case that must fail has its message box
// scripted before the call and then shows stop_flag 1. The settings are global, so the table of
// cases resets them before each reading.
struct Keyword_Case {
  const char* name;
  const char* file;
  int stop;
  char system;
  char centred;
  const char* box_title;  // "" no box
  const char* box_text;
};

// The centred letter also shows how far the reader came: the files read to their end give an
// upper-case Y or N, with Y even for "CENT maybe", while the error cases still hold the lower-case
// y they started with.
TEST_F(Checker, KeywordFileCases) {
  const Keyword_Case cases[] = {
      {"no SYST", "TITL my job\n", 0, 'M', 'Y', "", ""},
      {"SYST o", "SYST o\n", 0, 'O', 'Y', "", ""},
      {"SYST Orthorhombic", "SYST   Orthorhombic\n", 0, 'O', 'Y', "", ""},
      {"SYST X", "SYST X\n", 1, 'X', 'y', "Error Message", "Illegal crystal system: X\r\nKeyword file: job.cfl"},
      {"SYST empty", "SYST\n", 1, ' ', 'y', "Error Message",
       "Crystallographic system was undefined!\r\nKeyword file: job.cfl"},
      {"CENT no", "CENT no\n", 0, 'M', 'N', "", ""},
      {"CENT maybe", "CENT maybe\n", 0, 'M', 'Y', "", ""},
      {"lower-case keywords", "syst c\ncent n\n", 0, 'C', 'N', "", ""},
      {"not in column 1", " SYST C\n", 0, 'M', 'Y', "", ""},
      {"LAMBDA", "LAMBDA 1.54\n", 1, 'M', 'y', "Error Message",
       "Error reading the value of LAMB in line 1 of file job.cfl"},
      {"empty THRE", "SYST T\nTHRE\n", 1, 'T', 'y', "Error Message",
       "Error reading the value of THRE in line 2 of file job.cfl"},
      {"short CELL", "CELL 5 5 5 90 90\n", 1, 'M', 'y', "Error Message",
       "Error reading the value of CELL in line 1 of file job.cfl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sc::Check_Settings = {};
    sc::Check_Settings.keyword_file = "job.cfl";
    write_file("job.cfl", c.file);
    // The expected box is set up before the reader runs, because the reader opens it during the
    // call.
    if (*c.box_text) box(c.box_title, c.box_text);
    sc::Read_Check_Keywords();
    EXPECT_EQ(sc::Check_Settings.stop_flag, c.stop);
    EXPECT_EQ(sc::Check_Settings.crystal_system, c.system);
    EXPECT_EQ(sc::Check_Settings.centred_letter, c.centred);
    // A box that was scripted but did not open would still be a pending step here.
    EXPECT_EQ(h->steps_left(), 0u);
  }
}

TEST_F(Checker, KeywordValuesAndTheLaterLine) {
  write_file("job.cfl",
             "! a comment line\n"
             "TITL  Silicon  test\n"
             "FILE /data/run1/abc.hkl\n"
             "CELL 1 2 3 90 90 90\n"
             "CELL 5.43,5.43,5.43 90 90 90\n"
             "THRE 2.5\nNSIG 4\nHKL_ 3\nWAVE 1.5406\nPOWD\nANGM 80\nDFWH 2.0\n");
  sc::Check_Settings.keyword_file = "job.cfl";
  sc::Read_Check_Keywords();
  const auto& s = sc::Check_Settings;
  EXPECT_EQ(s.stop_flag, 0);
  // The blanks before the title are dropped, while the two inside it stay.
  EXPECT_EQ(s.title, "Silicon  test");
  EXPECT_EQ(s.reflection_file, "abc.hkl");
  // The second CELL line replaces the first, and its commas separate numbers just as blanks do.
  EXPECT_EQ(s.cell, (std::array<float, 6>{5.43f, 5.43f, 5.43f, 90, 90, 90}));
  EXPECT_FLOAT_EQ(s.threshold, 2.5f);
  EXPECT_FLOAT_EQ(s.n_sigma, 4.0f);
  EXPECT_EQ(s.format_code, 3);
  EXPECT_FLOAT_EQ(s.wavelength, 1.5406f);
  EXPECT_TRUE(s.powder);
  EXPECT_FLOAT_EQ(s.max_angle, 80.0f);
  EXPECT_FLOAT_EQ(s.fwhm_factor, 2.0f);
}

TEST_F(Checker, MissingKeywordFileEndsTheProgram) {
  sc::Check_Settings.keyword_file = "nothing.cfl";
  box("Error Message", "Error opening the file: nothing.cfl");
  sc::Read_Check_Keywords();
  EXPECT_EQ(sc::Check_Settings.stop_flag, 1);
}

}  // namespace
}  // namespace check_test
