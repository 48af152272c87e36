// The structure imports against cctbx's reading of the same structures
// (data/make_structure_fixtures.py), and the keyword file by hand.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;

namespace {

struct Expected_Atom {
  std::string label;
  double occ = 0, biso = 0;
  int nt = 0;
  double beta[6] = {};
};
struct Expected {
  double cell[6] = {};
  std::multiset<std::string> ops;
  std::vector<Expected_Atom> atoms;
};

const fs::path Data = fs::path(QV_SOURCE_DIR) / "editor/editor_shell/tests/data";

std::map<std::string, Expected> expected_structures() {
  std::map<std::string, Expected> all;
  std::ifstream in(Data / "structures_expected.txt");
  std::string key, file;
  while (in >> key) {
    if (key == "FILE") {
      in >> file;
    } else if (key == "CELL") {
      for (double& c : all[file].cell) in >> c;
    } else if (key == "OPS") {
      int n = 0;
      in >> n;
      std::string line;
      std::getline(in, line);
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        all[file].ops.insert(line);
      }
    } else if (key == "ATOM") {
      Expected_Atom a;
      in >> a.label >> a.occ >> a.biso >> a.nt;
      for (double& b : a.beta) in >> b;
      all[file].atoms.push_back(a);
    }
  }
  return all;
}

// The operators of phase 1's group in the form of the expected file.
std::multiset<std::string> model_ops() {
  std::multiset<std::string> ops;
  for (const auto& op : em::Phase_Space_Group(1).Ops) {
    std::string s;
    char buf[32];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        std::snprintf(buf, sizeof buf, "%d ", op.Rotation(i, j));
        s += buf;
      }
    for (int k = 0; k < 3; ++k) {
      double t = std::fmod(static_cast<double>(op.Translation[static_cast<std::size_t>(k)]), 1.0);
      if (t < 0) t += 1.0;
      if (t > 0.9999) t = 0.0;
      std::snprintf(buf, sizeof buf, k < 2 ? "%.6f " : "%.6f", t);
      s += buf;
    }
    ops.insert(s);
  }
  return ops;
}

void near_rel(double got, double want, double rel, const std::string& what) {
  EXPECT_NEAR(got, want, rel * std::max(std::abs(want), 1e-6)) << what;
}

}  // namespace

class Imports : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    qv::runtime::Set_Command_Arguments(1, std::vector<const char*>{"ViGOL"}.data());
    ASSERT_TRUE(h->load_script("")) << h->report();
    sh::Editor_Start_Up();
  }
  // Runs `import` with the boxes of `script` expected.
  void expect_boxes(const std::string& script, const std::function<void()>& import) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    import();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  static float atom(int slot, int i) { return em::Atom_Tables.Atom_Param_Value(slot, i); }
};

TEST_F(Imports, MatchCctbx) {
  const auto all = expected_structures();
  ASSERT_EQ(all.size(), 9u);
  for (const auto& [file, want] : all) {
    SCOPED_TRACE(file);
    fs::copy_file(Data / file, work / file, fs::copy_options::overwrite_existing);
    const std::string stem = file.substr(0, file.rfind('.'));
    es::Editor_Shell_State.Job_Path = (work / stem).string();
    const bool cif = file.ends_with(".cif");
    expect_boxes("", [&] { cif ? sh::Import_Cif_Structure() : sh::Import_Shelx_Structure(); });
    EXPECT_EQ(es::Editor_Shell_State.Job_Path, (work / stem).string());
    EXPECT_EQ(em::Job_Controls.Nph, 1);
    EXPECT_EQ(em::Run_Dimensions.NPATT, 1);
    EXPECT_EQ(em::Job_Controls.Pcr, 1);
    EXPECT_EQ(em::Phase_Pattern_Tables.Contribution(1, 1), 1);
    EXPECT_TRUE(em::Job_Controls.Job_Title.view().starts_with("COMM "));
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(em::Phase_Pattern_Tables.Cell_Params(1, k, 1), want.cell[k - 1], 1e-4) << "cell " << k;
    EXPECT_EQ(model_ops(), want.ops);
    EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), em::Phase_Space_Group(1).HM_Symbol.trimmed());
    EXPECT_FALSE(em::Phase_Tables.Spg_Symbol(1).trimmed().empty());
    ASSERT_EQ(em::Phase_Tables.Nat(1), static_cast<int>(want.atoms.size()));
    for (int i = 1; i <= em::Phase_Tables.Nat(1); ++i) {
      const Expected_Atom& a = want.atoms[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(a.label);
      EXPECT_EQ(em::Atom_Tables.Atom_Label(i).trimmed(), a.label);
      // A SHELX file holds the occupancy to five decimals.
      near_rel(atom(5, i), a.occ, cif ? 1e-6 : 1e-4, "Occ");
      near_rel(atom(4, i), a.biso, 1e-5, "Biso");
      EXPECT_EQ(em::Atom_Tables.N_type(i), a.nt);
      for (int k = 0; k < 6; ++k) {
        if (a.nt == 2 && a.beta[k] != 0.0) near_rel(atom(13 + k, i), a.beta[k], 1e-6, "beta " + std::to_string(k));
        else EXPECT_NEAR(atom(13 + k, i), 0.0, 1e-9) << "beta " << k;
      }
    }
  }
}

TEST_F(Imports, ShelxItems) {
  // The wavelength of CELL, the species, a negative U and the title.
  write(work / "neg.ins",
        "TITL Negative U\nCELL 1.5406 5 6 7 90 90 90\nLATT -1\nSFAC FE O\nFE1 1 0.1 0.2 0.3 11.0 -0.01\n"
        "O2 2 0.3 0.2 0.1 11.0 0.02\nHKLF 4\n");
  es::Editor_Shell_State.Job_Path = (work / "neg").string();
  expect_boxes("", [] { sh::Import_Shelx_Structure(); });
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Negative U");
  EXPECT_EQ(em::Phase_Tables.Phase_Name(1).trimmed(), "Negative U");
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda1(1), 1.5406f);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda2(1), 1.5406f);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda_Weights(2, 1), 1.0f);
  EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), "P 1");
  ASSERT_EQ(em::Phase_Tables.Nat(1), 2);
  EXPECT_EQ(em::Atom_Tables.Typ(1).trimmed(), "Fe");
  EXPECT_FLOAT_EQ(atom(4, 1), 1.0f);
  EXPECT_NEAR(atom(4, 2), 78.956825 * 0.02, 1e-5);
  // A .res stands in when there is no .ins.
  fs::rename(work / "neg.ins", work / "neg.res");
  em::Phase_Tables.Nat(1) = 0;
  expect_boxes("", [] { sh::Import_Shelx_Structure(); });
  EXPECT_EQ(em::Phase_Tables.Nat(1), 2);
}

// A SHELXL-2018 result file as Olex2 leaves it (CR LF, a tab-separated atom
// line, continued SFAC, REM lines ending in "=", a fixed U, a U on a free
// variable, deuterium among riding hydrogens, peaks after END), with
// cctbx's values (library/structure_files/tests/data/shx_reference.txt).
TEST_F(Imports, ShelxlResultAsOlex2LeavesIt) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "library/structure_files/tests/data/shx/shelxl_2018.res", work / "olex.res");
  es::Editor_Shell_State.Job_Path = (work / "olex").string();
  expect_boxes("", [] { sh::Import_Shelx_Structure(); });
  EXPECT_EQ(em::Phase_Space_Group(1).Multiplicity, 4);
  ASSERT_EQ(em::Phase_Tables.Nat(1), 12);
  const struct {
    int i;
    const char *label, *typ;
    double u, occ;
  } rows[] = {{1, "FE1", "Fe", 0.012, 0.5},  {4, "c2", "C", 0.021, 1.0},   {6, "D2B", "D", 0.0315, 1.0},
              {7, "H2C", "H", 0.0315, 1.0}, {10, "O1'", "O", 0.019, 0.38}, {12, "C4", "C", 0.3, 0.5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(em::Atom_Tables.Atom_Label(r.i).trimmed(), r.label);
    EXPECT_EQ(em::Atom_Tables.Typ(r.i).trimmed(), r.typ);
    near_rel(atom(4, r.i), 78.956825 * r.u, 1e-5, "Biso");
    near_rel(atom(5, r.i), r.occ, 1e-5, "Occ");
  }
}

TEST_F(Imports, CifSpeciesLoseCharges) {
  write(work / "fe.cif",
        "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\nFe1 Fe3+ 0.1 0.2 0.3 0.7\nO1 O2- 0.3 0.2 0.1 0.9\n");
  es::Editor_Shell_State.Job_Path = (work / "fe").string();
  expect_boxes("", [] { sh::Import_Cif_Structure(); });
  ASSERT_EQ(em::Phase_Tables.Nat(1), 2);
  EXPECT_EQ(em::Atom_Tables.Typ(1).view(), "Fe  ");
  EXPECT_EQ(em::Atom_Tables.Typ(2).view(), "O   ");
  EXPECT_NEAR(atom(4, 1), 0.7, 1e-6);
  EXPECT_NEAR(atom(5, 2), 1.0, 1e-6);
}

TEST_F(Imports, MissingEmptyAndUnbuildable) {
  // Missing: the message, no job; empty: the message, the model untouched.
  em::Job_Controls.Nph = 3;
  es::Editor_Shell_State.Job_Path = (work / "none").string();
  expect_boxes("expect-box \"Error Message\" \"The required input file wasn't found: " + (work / "none.cif").string() +
                   "\"\nanswer-box ok\n",
               [] { sh::Import_Cif_Structure(); });
  EXPECT_TRUE(es::Editor_Shell_State.Job_Path.empty());
  write(work / "empty.ins", "");
  es::Editor_Shell_State.Job_Path = (work / "empty").string();
  expect_boxes("expect-box \"Error Message\" \"No lines could be read\"\nanswer-box ok\n",
               [] { sh::Import_Shelx_Structure(); });
  EXPECT_EQ(em::Job_Controls.Nph, 3);
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, (work / "empty").string());
  // A symbol the library cannot read is told and kept as given.
  write(work / "bad.cif",
        "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'Q 9 9'\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nA1 0.1 0.2 0.3\n");
  es::Editor_Shell_State.Job_Path = (work / "bad").string();
  expect_boxes("expect-box \"Error Message\"\nanswer-box ok\n", [] { sh::Import_Cif_Structure(); });
  EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), "Q 9 9");
  ASSERT_EQ(em::Phase_Tables.Nat(1), 1);
  EXPECT_FLOAT_EQ(atom(5, 1), 1.0f);
}

// A CIF that the reader refuses for its text or its cell (a value that is
// no number, "?", a loop row cut short, a text field not closed) is refused
// with the reader's message, the file and the line, and nothing is
// imported: the model is as it was, and no group fallback builds a phase
// on a default cell.
TEST_F(Imports, CifsTheReaderRefusesImportNothing) {
  const std::string head = "data_x\n_cell_length_a ";
  const std::string rest =
      "\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1'\n";
  const std::string loop = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"nan", head + "nan" + rest + loop + "A1 0.1 0.2 0.3\n",
       " => Line 2: _cell_length_a: 'nan' is not a cell length (a number of angstroms above 0)"},
      {"unknown", head + "?" + rest + loop + "A1 0.1 0.2 0.3\n",
       " => Line 2: _cell_length_a is '?' (unknown): the cell is missing"},
      {"cut", head + "5" + rest + loop + "A1 0.1 0.2 0.3\nB1 0.4 0.5\n",
       " => Line 9: loop of 4 tags holds 7 values: the row from line 15 has 3 of 4"},
      {"open", head + "5" + rest + "_publ_section_title\n;\nA title\n" + loop + "A1 0.1 0.2 0.3\n",
       " => Line 10: text field not closed: no line after it begins with ';'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    em::Job_Controls.Nph = 3;
    em::Phase_Tables.Nat(1) = 7;
    write(work / (std::string(c.name) + ".cif"), c.text);
    es::Editor_Shell_State.Job_Path = (work / c.name).string();
    const std::string file = (work / (std::string(c.name) + ".cif")).string();
    expect_boxes("expect-box \"Error Message\" \"" + file + ":" + c.said + "\"\nanswer-box ok\n",
                 [] { sh::Import_Cif_Structure(); });
    EXPECT_EQ(em::Job_Controls.Nph, 3);
    EXPECT_EQ(em::Phase_Tables.Nat(1), 7);
  }
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("could not be built"));
}

TEST_F(Imports, TextFile) {
  write(work / "s.txt",
        "! a comment\n  TITLE  Rutile test   \n cell 4.5933 4.5933 2.9592 90 90 90\nspgr P 42/m n m\n"
        "atom O1 O 0.1 0.2 0.3\n   Atom Fe1 Fe 0 0 0 0.5 0.8\natom X Y 0.1 0.2\n! atom Z1 Z 0 0 0\n"
        "atom Ti1 Ti 0.5 0.5 0.5 0.45\n");
  expect_boxes("", [&] { sh::Import_Text_Structure((work / "s.txt").string()); });
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Rutile test");
  EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 3, 1), 2.9592f);
  EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), "P 42/m n m");
  EXPECT_EQ(em::Phase_Space_Group(1).Multiplicity, 16);
  ASSERT_EQ(em::Phase_Tables.Nat(1), 3);
  struct Row {
    const char* label;
    const char* typ;
    float x, biso, occ;
  } rows[] = {{"O1", "O   ", 0.1f, 1.0f, 1.0f}, {"Fe1", "Fe  ", 0.0f, 0.5f, 0.8f}, {"Ti1", "Ti  ", 0.5f, 0.45f, 1.0f}};
  for (int i = 1; i <= 3; ++i) {
    const Row& r = rows[i - 1];
    EXPECT_EQ(em::Atom_Tables.Atom_Label(i).trimmed(), r.label);
    EXPECT_EQ(em::Atom_Tables.Typ(i).view(), r.typ);
    EXPECT_FLOAT_EQ(atom(1, i), r.x);
    EXPECT_FLOAT_EQ(atom(4, i), r.biso);
    EXPECT_FLOAT_EQ(atom(5, i), r.occ);
    EXPECT_EQ(em::Atom_Tables.N_type(i), 0);
  }
}

TEST_F(Imports, TextFileErrors) {
  // The only cell line is a comment: reset model, no atoms.
  write(work / "c.txt", "title T\n! cell 5 5 5 90 90 90\nspgr P 1\natom A A 0 0 0\n");
  expect_boxes("expect-box \"Error Message\" \"Cannot read Cell parameters!\"\nanswer-box ok\n",
               [&] { sh::Import_Text_Structure((work / "c.txt").string()); });
  EXPECT_EQ(em::Job_Controls.Nph, 1);
  EXPECT_EQ(em::Phase_Tables.Nat(1), 0);
  write(work / "five.txt", "cell 5 5 5 90 90\n");
  expect_boxes("expect-box \"Error Message\" \"Cannot read Cell parameters!\"\nanswer-box ok\n",
               [&] { sh::Import_Text_Structure((work / "five.txt").string()); });
  // No file, and a symbol the library cannot build.
  em::Job_Controls.Nph = 2;
  expect_boxes("expect-box \"Error Message\" \"No lines could be read\"\nanswer-box ok\n",
               [&] { sh::Import_Text_Structure((work / "missing.txt").string()); });
  EXPECT_EQ(em::Job_Controls.Nph, 2);
  write(work / "g.txt", "cell 5 5 5 90 90 90\nspgr Q 7 7\natom A A 0 0 0\n");
  expect_boxes("expect-box \"Error Message\"\nanswer-box ok\n",
               [&] { sh::Import_Text_Structure((work / "g.txt").string()); });
  EXPECT_EQ(em::Phase_Tables.Spg_Symbol(1).trimmed(), "Q 7 7");
  EXPECT_EQ(em::Phase_Tables.Nat(1), 1);
}

TEST_F(Imports, ChoosersNameTheJobAndTheDirectory) {
  // A dot in a directory is no extension.
  fs::create_directories(work / "v1.2");
  fs::copy_file(Data / "rutile.cif", work / "v1.2" / "rutile.cif");
  fs::copy_file(Data / "mono.ins", work / "v1.2" / "mono.ins");
  write(work / "v1.2" / "s.txt", "cell 5 5 5 90 90 90\nspgr P 1\natom A A 0 0 0\n");
  // The working directory is `work`: short names fit the settings' field.
  struct Case {
    bool (*choose)();
    std::string file, job;
    int nat;
  } cases[] = {{sh::Choose_Cif_Structure_File, "rutile.cif", "rutile", 2},
               {sh::Choose_Shelx_Structure_File, "mono.ins", "mono", 2},
               {sh::Choose_Text_Structure_File, "s.txt", "s", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    es::Editor_Settings.Last_Directory = "old";
    expect_boxes("answer-file \"v1.2/" + c.file + "\"\n", [&] { EXPECT_TRUE(c.choose()); });
    EXPECT_EQ(es::Editor_Shell_State.Job_Path, "v1.2/" + c.job);
    EXPECT_EQ(es::Editor_Settings.Last_Directory, "v1.2");
    EXPECT_EQ(em::Phase_Tables.Nat(1), c.nat);
  }
  // Cancel changes nothing.
  expect_boxes("answer-file cancel\n", [] { EXPECT_FALSE(sh::Choose_Cif_Structure_File()); });
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, "v1.2/s");
  EXPECT_EQ(em::Phase_Tables.Nat(1), 1);
  // A directory too long for the settings' field leaves the last one.
  expect_boxes("answer-file \"" + (work / "v1.2" / "rutile.cif").string() + "\"\n",
               [] { EXPECT_TRUE(sh::Choose_Cif_Structure_File()); });
  EXPECT_EQ(es::Editor_Settings.Last_Directory, "v1.2");
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, (work / "v1.2" / "rutile").string());
}

// A job imported from a CIF is no control file's: Save writes stem.pcr in
// place only when there is none; the control file of another job with that
// stem is offered in the chooser, and a cancel leaves it as it was.
TEST_F(Imports, SaveOfAnImportReplacesNoControlFileUnasked) {
  fs::copy_file(Data / "rutile.cif", work / "rutile.cif");
  const std::string other = "COMM another job of this name\n";
  write(work / "rutile.pcr", other);
  expect_boxes("answer-file \"rutile.cif\"\n", [] { EXPECT_TRUE(sh::Choose_Cif_Structure_File()); });
  expect_boxes("answer-file cancel\n", [] { EXPECT_FALSE(sh::Save_Control_File()); });
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("initial=\"rutile.pcr\" -> cancel"));
  EXPECT_EQ(read(work / "rutile.pcr"), other);
  // With no control file of its name the import is saved there at once.
  fs::remove(work / "rutile.pcr");
  expect_boxes("", [] { EXPECT_TRUE(sh::Save_Control_File()); });
  EXPECT_NE(read(work / "rutile.pcr").find("!Job Npr Nph"), std::string::npos) << read(work / "rutile.pcr");
  // Its own file now: the next Save writes it without a chooser.
  expect_boxes("", [] { EXPECT_TRUE(sh::Save_Control_File()); });
}
