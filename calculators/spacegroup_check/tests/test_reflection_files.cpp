// The reflection files in their five forms, the CIF item readers and the
// pre-fill of the dialog from a browsed file.
#include <cmath>

#include "check_fixture.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"

namespace check_test {
namespace {

namespace gk = qv::guikit;

// Writes small reflection and CIF files, reads them through the program's own readers and checks
// the global table, the settings and the dialog fields that result. Reading goes through
// sc::Check_Settings into sc::Check_Reflection_Table and leaves the listing open, so Close_Output
// follows a reading that got as far as opening it. The pre-fill tests load the dialog first, put
// known values into fields, and then see which of them the browsed file changed.
struct Read_Case {
  const char* name;
  const char* file_name;
  std::string text;
  bool powder;
  int format;
  int n;                 // reflections stored
  float last_intensity;  // of row n
  float max_intensity;
};

// The header count is written as given and need not match the number of records, which lets a case
// announce 200 and deliver 150. Record e has intensity 100 + e at angle 5 + 0.1e, so record 150
// has 250 at 20 degrees. The record numbered beyond gets 9000 at 90 degrees instead; the default 0
// picks none, since e starts at 1.
std::string powder_file(int header, int records, int beyond = 0) {
  std::string t = "Powder pattern title\n" + std::to_string(header) + "\n";
  for (int e = 1; e <= records; ++e) {
    const float tth = e == beyond ? 90.0f : 5.0f + 0.1f * e;
    const float in = e == beyond ? 9000.0f : 100.0f + e;
    t += "1 0 0 6 " + std::to_string(in) + " 3.0 " + std::to_string(tth) + " 0.1\n";
  }
  return t;
}

// Five loop tags, so a data row needs five values. The first line, "data_x" with its line end, is
// seven characters long; the refused-CIF test cuts it off with substr(7) to append the rest to
// another block.
const std::string Cif_Head =
    "data_x\n_diffrn_radiation_wavelength 0.71073\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
    "_refln_F_squared_meas\n_refln_F_squared_sigma\n";

// In the case with record 40 beyond the limit, reading stops there: 39 rows are stored and the
// last has 100 + 39 = 139. The maximum is still 9000, so the record that ends the data counts for
// the maximum though it is not stored.
TEST_F(Checker, ReflectionFileForms) {
  const std::string pw200 = powder_file(200, 150);
  const std::string pw40 = powder_file(60, 60, 40);
  const std::string cif_two = Cif_Head + "_refln_nonius_diffracted_cos_cstar\n"
                              "   1    0    0  12.50000  1.00000\n  0.1 0.2\n"
                              "   2    0    0  25.00000  2.00000\n  0.1 0.2\n"
                              "   0    0    0   0.00000  0.00000\n";
  const Read_Case cases[] = {
      {"name without a dot gains .hkl", "abc", "   1   0   0   12.50    1.00\n", false, 0, 1, 12.5f, 12.5f},
      {"implied decimals", "a.hkl", "   1   0   0   12345    1.00\n", false, 0, 1, 123.45f, 123.45f},
      {"inner blanks ignored, blank field zero", "a.hkl", "   1   0   0  1 2.5         \n", false, 0, 1, 12.5f,
       12.5f},
      {"SHELX 0 0 0 stored", "a.hkl", "   1   0   0   50.00    1.00\n   0   0   0    0.00    0.00\n", false, 0, 2,
       0.0f, 50.0f},
      {"SHELX ends at an unreadable line", "a.hkl", "   1   0   0   50.00    1.00\n   x\n   2   0   0   9.0 1.0\n",
       false, 0, 1, 50.0f, 50.0f},
      {"NaN ends the data", "a.hkl", "   1   0   0   50.00    1.00\n   2   0   0     NaN    1.00\n", false, 0, 1,
       50.0f, 50.0f},
      {"free format over commas", "a.hkl", "1,0,0, 5.5, 1\n2 0 0 7.5 1\n", false, 1, 2, 7.5f, 7.5f},
      {"free format Inf ends the data", "a.hkl", "1 0 0 5.5 1\n2 0 0 Inf 1\n3 0 0 1 1\n", false, 1, 1, 5.5f, 5.5f},
      {"CIF one line, 0 0 0 ends", "a.cif",
       Cif_Head + "   1    0    0    12.50     1.00\n   0    0    0     0.00     0.00\n   2    0    0 5 1\n",
       false, 2, 1, 12.5f, 12.5f},
      {"CIF without the sigma tag", "a.cif", "data_x\nloop_\n_refln_index_h\n   1    0    0    12.50     1.00\n", false,
       2, 0, 0.0f, 0.0f},
      {"CIF in two lines", "a.cif", cif_two, false, 2, 2, 25.0f, 25.0f},
      {"powder header 200 with 150 records", "p.dat", pw200, true, 0, 150, 250.0f, 250.0f},
      {"powder record 40 beyond the angle limit", "p.dat", pw40, true, 0, 39, 139.0f, 9000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = sc::Check_Settings;
    // The settings are global; without the reset, the powder flag or format of one case would
    // carry into the next.
    s = {};
    s.code = "forms";
    s.reflection_file = c.file_name;
    s.powder = c.powder;
    s.format_code = c.format;
    s.cif_file = std::string(c.file_name).ends_with(".cif");
    // The reader adds .hkl to a name without a dot, so the file must be written under that longer
    // name while the settings keep the short one.
    const std::string path = std::string(c.file_name).find('.') == std::string::npos
                                 ? std::string(c.file_name) + ".hkl"
                                 : std::string(c.file_name);
    write_file(path, c.text);
    ASSERT_TRUE(sc::Read_Check_Reflections());
    const auto& t = sc::Check_Reflection_Table;
    EXPECT_EQ(t.n, c.n);
    // Rows count from 1, so index n is the last stored reflection. With no reflection stored, this
    // looks at row 0, which must be zero.
    EXPECT_FLOAT_EQ(t.intensity[static_cast<std::size_t>(c.n)], c.n > 0 ? c.last_intensity : 0.0f);
    EXPECT_FLOAT_EQ(t.max_intensity, c.max_intensity);
    // The table holds the file's lines plus one, at least 100.
    int lines = 0;
    // Line ends are counted over the whole text, title and header included: the powder file of 150
    // records has 152 lines and gives a capacity of 153, while the short files get the minimum of
    // 100.
    for (char ch : c.text) lines += ch == '\n';
    EXPECT_EQ(t.capacity, std::max(lines + 1, 100));
    sc::Close_Output();
  }
}

// With 300 lines the capacity is above the minimum of 100, so it follows from the line count
// alone: 300 + 1 = 301, enough for rows 1 to 300.
TEST_F(Checker, LargeFileFillsItsCapacityAndNoMore) {
  std::string t;
  for (int i = 0; i < 300; ++i) t += "1 0 0 5 1\n";
  write_file("big.hkl", t);
  sc::Check_Settings.code = "big";
  sc::Check_Settings.reflection_file = "big.hkl";
  sc::Check_Settings.format_code = 1;
  ASSERT_TRUE(sc::Read_Check_Reflections());
  EXPECT_EQ(sc::Check_Reflection_Table.capacity, 301);
  EXPECT_EQ(sc::Check_Reflection_Table.n, 300);
  sc::Close_Output();
}

// The order matters, as the three failures share one listing name. The missing file fails before
// the listing is opened, whereas the two powder files fail after it, which is why the old text is
// gone at the end.
TEST_F(Checker, ReflectionFileErrors) {
  auto& s = sc::Check_Settings;
  write_file("keep.spg", "an older listing\n");
  s.code = "keep";
  s.reflection_file = "none";
  box("Error Message", "Sorry, not found the reflection file none.hkl");
  EXPECT_FALSE(sc::Read_Check_Reflections());
  // A file that is not found leaves the old listing untouched.
  EXPECT_EQ(read_file("keep.spg"), "an older listing\n");

  s.powder = true;
  s.reflection_file = "p.dat";
  write_file("p.dat", "title\nfour\n");
  box("Error Message", "Error reading the number of reflections in file p.dat");
  EXPECT_FALSE(sc::Read_Check_Reflections());
  // The failed reading has already opened the listing, so it is closed before the next attempt
  // opens the same name.
  sc::Close_Output();
  write_file("p.dat", powder_file(4, 4));
  box("Error Message", "The number of reflections read  4 is too low!");
  EXPECT_FALSE(sc::Read_Check_Reflections());
  sc::Close_Output();
  EXPECT_EQ(read_file("keep.spg"), "");
}

TEST_F(Checker, CifNamedItems) {
  struct Item_Case {
    const char* name;
    const char* text;
    const char* item;
    const char* value;
  };
  const Item_Case cases[] = {
      {"setting", "_symmetry_cell_setting   'Monoclinic'\n", "symmetry", "Monoclinic"},
      {"setting unknown", "_symmetry_cell_setting ?\n", "SYMMETRY", ""},
      {"wave", "  _diffrn_radiation_wavelength   0.71073(2)\n", "wave", "0.71073(2)"},
      {"wave in a loop", "_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n  1.5406  a\n", "wave",
       "1.5406"},
      {"the _id tag first", "_diffrn_radiation_wavelength_id 1\n_diffrn_radiation_wavelength 1.54\n", "wave",
       "_id 1"},
      {"missing", "data_x\n", "wave", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    write_file("x.cif", c.text);
    ASSERT_TRUE(sc::Read_Text_Lines("x.cif", lines));
    // The preset text shows that the reader writes its result even when it finds nothing: a
    // missing item must give an empty string, not the old value.
    std::string v = "unchanged";
    sc::Read_Cif_Named_Item(lines, c.item, v);
    EXPECT_EQ(v, c.value);
  }
  std::vector<std::string> lines = {"_cell_length_a  '5.43'"};
  std::string v;
  bool found = false;
  sc::Read_Cif_Item_Value(lines, "_cell_length_a", v, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(v, "5.43");
  // found is still true from the call before, so this also checks that the reader sets it back to
  // false.
  sc::Read_Cif_Item_Value(lines, "_cell_length_b", v, found);
  EXPECT_FALSE(found);
  // A value with its standard uncertainty reads as its number.
  float x = 0;
  EXPECT_TRUE(sc::Read_Cif_Real("0.71073(2)", x));
  EXPECT_FLOAT_EQ(x, 0.71073f);
  EXPECT_FALSE(sc::Read_Cif_Real("_id", x));
}

std::string field(int f) {
  std::string t;
  gk::field_get_text(f, t);
  return t;
}

// The entries tested here count from 1, so the starting 0 cannot pass for one of them.
int option(int f) {
  int k = 0;
  gk::field_get_option(f, k);
  return k;
}

TEST_F(Checker, PrefillFromACctbxCif) {
  ASSERT_TRUE(gk::dialog_load(sc::Check_Dialog));
  std::filesystem::copy_file(data_path("refs/p21c_cctbx.cif"), "p21c_cctbx.cif");
  auto& s = sc::Check_Settings;
  s.reflection_file = "p21c_cctbx.cif";
  s.cif_file = true;
  // Starts from another entry than the expected 1, so that the check below proves the pre-fill
  // chose the system.
  gk::field_put_option(sc::F_System, 6);
  sc::Prefill_Check_Fields();
  // The cell is written in fixed columns, three lengths of width 17 with five decimals and three
  // angles of width 10 with four, so the blanks are part of the check.
  EXPECT_EQ(field(sc::F_Cell),
            "          5.23600          6.80700          8.90200   90.0000  109.0000   90.0000");
  EXPECT_EQ(option(sc::F_System), 1);
  EXPECT_EQ(option(sc::F_Format), 3);
  EXPECT_FLOAT_EQ(s.wavelength, 0.71073f);
  EXPECT_EQ(field(sc::F_Lambda), "0.71073");
}

TEST_F(Checker, PrefillFromACifWithAnUnknownGroupKeepsTheSystem) {
  ASSERT_TRUE(gk::dialog_load(sc::Check_Dialog));
  write_file("m.cif", "data_m\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
                      "_cell_angle_beta 100\n_cell_angle_gamma 90\n_symmetry_cell_setting Monoclinic\n");
  sc::Check_Settings.reflection_file = "m.cif";
  sc::Check_Settings.cif_file = true;
  // Entry 5 must survive although the file says Monoclinic: the cell setting without a space group
  // does not change the system.
  gk::field_put_option(sc::F_System, 5);
  sc::Prefill_Check_Fields();
  EXPECT_EQ(option(sc::F_System), 5);
}

// A CIF whose cell or text the reader refuses fills no field from its
// content: the error box names the file, the line and the reason, and the
// cell, the crystal system and the wavelength keep what they showed (a
// zero cell was written without a word).
TEST_F(Checker, PrefillFromARefusedCifTellsWhyAndKeepsTheFields) {
  ASSERT_TRUE(gk::dialog_load(sc::Check_Dialog));
  // Starts with a line end so that it can follow either a cell length or the bare block name. Its
  // system and wavelength differ from the preset fields, so taking either of them over would show.
  const std::string rest = "\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n_symmetry_cell_setting monoclinic\n"
                           "_diffrn_radiation_wavelength 0.71073\n";
  const struct {
    const char* file;
    std::string text;
    const char* said;
  } cases[] = {
      {"nan.cif", "data_m\n_cell_length_a nan" + rest,
       " => Line 2: _cell_length_a: 'nan' is not a cell length (a number of angstroms above 0)"},
      {"none.cif", "data_m" + rest, " => No _cell_length_a in the data block: the cell is missing"},
      {"cut.cif", "data_m\n_cell_length_a 5" + rest + Cif_Head.substr(7) + "   1    0    0  12.5\n",
       " => Line 9: loop of 5 tags holds 4 values: the row from line 15 has 4 of 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_file(c.file, c.text);
    auto& s = sc::Check_Settings;
    s.reflection_file = c.file;
    s.cif_file = true;
    s.wavelength = 1.5406f;
    gk::field_put_text(sc::F_Cell, "3 3 3 90 90 90");
    gk::field_put_option(sc::F_System, 6);
    gk::field_put_text(sc::F_Lambda, "1.5406");
    script().expect_box("Error Message", std::string(c.file) + ":" + c.said +
                                             "\nThe cell, the crystal system and the wavelength are not taken from it")
        .answer_box(1);
    sc::Prefill_Check_Fields();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(field(sc::F_Cell), "3 3 3 90 90 90");
    EXPECT_EQ(option(sc::F_System), 6);
    EXPECT_EQ(field(sc::F_Lambda), "1.5406");
    EXPECT_FLOAT_EQ(s.wavelength, 1.5406f);
    // The format entry does change to CIF, even though the content is refused.
    EXPECT_EQ(option(sc::F_Format), 3);
  }
}

TEST_F(Checker, PrefillFromAPowderFile) {
  ASSERT_TRUE(gk::dialog_load(sc::Check_Dialog));
  write_file("p.dat", "Pattern of something  Lambda: 1.5406 CELL:  5.43 5.43 5.43 90 90 90\n"
                      "SPGr: F d -3 m   <- the group\n");
  auto& s = sc::Check_Settings;
  s.reflection_file = "p.dat";
  sc::Prefill_Check_Fields();
  EXPECT_TRUE(s.powder);
  EXPECT_EQ(option(sc::F_Format), 4);
  EXPECT_FLOAT_EQ(s.wavelength, 1.5406f);
  EXPECT_EQ(field(sc::F_Lambda), "1.5406");
  // The cell from a powder title is put in the field as it was typed, unlike the fixed columns of
  // a CIF cell.
  EXPECT_EQ(field(sc::F_Cell), "5.43 5.43 5.43 90 90 90");
  EXPECT_EQ(option(sc::F_System), 6);
  gk::Field_State st;
  gk::field_get_state(sc::F_Angle, st);
  EXPECT_EQ(st, gk::Field_State::Enabled);
  gk::field_get_state(sc::F_Nsigma, st);
  EXPECT_EQ(st, gk::Field_State::Disabled);

  // A single-crystal file: entry 1, the n-sigma enabled.
  write_file("s.hkl", "   1   0   0   12.50    1.00\n");
  // The settings and dialog are deliberately not reset here: the second pre-fill has to clear the
  // powder flag and enable the n-sigma field that the first one disabled.
  s.reflection_file = "s.hkl";
  sc::Prefill_Check_Fields();
  EXPECT_FALSE(s.powder);
  EXPECT_EQ(option(sc::F_Format), 1);
  gk::field_get_state(sc::F_Nsigma, st);
  EXPECT_EQ(st, gk::Field_State::Enabled);
}

}  // namespace
}  // namespace check_test
