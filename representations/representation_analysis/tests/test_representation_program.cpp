// The program's own rules: the input file of a code, and the general
// information of the listing with its three forms of the k line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "representations/representation_analysis/representation_program.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;
namespace fs = std::filesystem;

TEST(Program, InputFileOfACode) {
  const struct {
    const char* code;
    const char* file_code;
    const char* input;
  } cases[] = {
      {"abc.smb", "abc", "abc.smb"},
      {"abc!a comment", "abc", "abc.smb"},  // no abc.cfl here
      {"  abc.cfl ! note", "abc", "abc.cfl"},
      {"../jobs/abc.smb", "../jobs/abc", "../jobs/abc.smb"},  // the dot of the file name, not of the path
      {"./run1/hematite", "./run1/hematite", "./run1/hematite.smb"},
  };
  for (const auto& c : cases) {
    std::string code, input;
    Resolve_Input_File(c.code, code, input);
    EXPECT_EQ(code, c.file_code) << c.code;
    EXPECT_EQ(input, c.input) << c.code;
  }
}

// Two jobs side by side, run and run.v2: each code reads its own input and
// names its own outputs; an input named with an extension of its own is read
// as named.
TEST(Program, CodesWithDotsNameTheirOwnJob) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "codes_with_dots";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  for (const char* f : {"run.cfl", "run.v2.cfl", "run.smb", "hem.v3.smb", "x.opr"}) {
    std::ofstream(f) << "TITLE a job\n";
    ASSERT_TRUE(fs::exists(f)) << f;
  }
  const struct {
    const char* code;
    const char* file_code;
    const char* input;
  } cases[] = {
      {"run.v2", "run.v2", "run.v2.cfl"},    {"run.v2.cfl", "run.v2", "run.v2.cfl"}, {"run", "run", "run.cfl"},
      {"hem.v3", "hem.v3", "hem.v3.smb"},    {"x.opr", "x", "x.opr"},                {"y.v2", "y.v2", "y.v2.smb"},
  };
  for (const auto& c : cases) {
    std::string code, input;
    Resolve_Input_File(c.code, code, input);
    EXPECT_EQ(code, c.file_code) << c.code;
    EXPECT_EQ(input, c.input) << c.code;
  }
  fs::current_path(old);
  fs::remove_all(dir);
}

TEST(Program, GeneralInformationForBothKindsOfVectors) {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  st.n_sub(1) = 2;
  st.atom_label(1, 1) = "Fe_1";
  st.atom_label(2, 1) = "Fe_2";
  st.polar_vectors = 0;
  st.k_equiv_minus_k = true;
  Write_General_Information(st, 1);
  std::string l = run.listing();
  EXPECT_TRUE(l.starts_with("\n " + std::string(124, '-') +
                            "\n                     General information relating the calculated basis functions with the magnetic structure\n"));
  EXPECT_NE(l.find("of the current site: Fe_1 Fe_2 \n"), std::string::npos);
  EXPECT_NE(l.find("\n                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }\n"), std::string::npos);
  EXPECT_NE(l.find("       In the present case k = ( 0.00000, 0.00000, 0.00000) is equivalent to -k and all Sk(j) should be real\n"
                   "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  \n"),
            std::string::npos);
  run.clear_units();
  st.polar_vectors = 1;
  Write_General_Information(st, 1);
  l = run.listing();
  EXPECT_NE(l.find(" with the displacement vectors\n"), std::string::npos);
  EXPECT_NE(l.find("\n                                 d(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}\n"),
            std::string::npos);
}

TEST(Program, TheKLineInItsThreeForms) {
  const struct {
    math3d::Vector3<float> k;
    bool equivalent;
    const char* want;
  } cases[] = {
      {{0.5f, 0, 0}, true, "m(L,j) = Sk(j)(-1)^{1 L1 + 0 L2 + 0 L3 }\n"},
      // Integers of 2k take the columns they need.
      {{-0.5f, 5, 0}, true, "m(L,j) = Sk(j)(-1)^{-1 L1 + 10 L2 + 0 L3 }\n"},
      {{0.3f, 0, 0}, false, "       We consider only the propagation vector pair (k,-k) with k = ( 0.30000, 0.00000, 0.00000)\n"},
  };
  for (const auto& c : cases) {
    Memory_Run run;
    run.st->n_sub(1) = 1;
    run.st->kvec = c.k;
    run.st->k_equiv_minus_k = c.equivalent;
    Write_General_Information(*run.st, 1);
    const std::string l = run.listing();
    EXPECT_NE(l.find(c.want), std::string::npos) << l.substr(l.size() - 300);
  }
}

}  // namespace
}  // namespace qv::representation_analysis
