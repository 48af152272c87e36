/*
 * Checks how the reader turns the keywords of an input file into the viewer's global settings, and
 * which error box a bad line produces. Each test writes its text through the fixture, runs the
 * whole read and then inspects Input_Status, the globals and the recorded boxes. Most cases sit in
 * tables whose rows append lines to one small valid structure. Because results live in globals,
 * loops that need a clean start call SetUp again for each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "library/instruments/detector_geometry.h"
#include "platform/runtime/fixed_text.h"
#include "visualiser/reciprocal_input/tests/fixture.h"

using namespace qv::reciprocal_input;

namespace {

class InputFile : public reciprocal_test::Scratch {};

// Enough for a good read without further keywords. It ends in a newline so that rows can append
// lines directly, and its CELL line counts as the first cell in each row that uses it.
const std::string Structure = "CELL 5.0 6.0 7.0 90 90 90\nSPGR P 1\n";

// D_MIN and a TITLE stand before the CELL line to show that order does not matter. Of two TITLE
// lines the first one wins.
TEST_F(InputFile, BannerDefaultsAndKeywordsInAnyOrder) {
  read_input("D_MIN 0.8\nTITLE  First title\n" + Structure + "TITLE Second\nWAVE 0.7\n");
  EXPECT_EQ(Input_Status, 0);
  EXPECT_EQ(Viewer_Title.trimmed(), "First title");
  EXPECT_FLOAT_EQ(D_Min, 0.8f);
  // The limits are plus and minus 1/D_Min: 1/0.8 = 1.25.
  EXPECT_FLOAT_EQ(View_Limits[0], -1.25f);
  EXPECT_FLOAT_EQ(View_Limits[5], 1.25f);
  EXPECT_FLOAT_EQ(Wavelength, 0.7f);
  // D_Max and Geometry_Code have no keyword in this input, so 50 and -1 are their defaults.
  EXPECT_FLOAT_EQ(D_Max, 50.0f);
  EXPECT_EQ(Cell_Count, 1);
  EXPECT_FLOAT_EQ(Cells[0].Lengths[1], 6.0f);
  EXPECT_EQ(Geometry_Code, -1);
  // rfind with position 0 can match only at the start, so a result of 0 means that the output
  // begins with the banner.
  EXPECT_EQ(output().rfind("\n-------------------------------------------------\n"
                           "-----  Output screen of the program KavRel  -----\n"
                           "-------------------------------------------------\n\n",
                           0),
            0u);
}

// One input per row: what it must give, or the message of its failure.
TEST_F(InputFile, CasesOfTheKeywords) {
  struct Case {
    const char* name;
    std::string text;
    const char* failure;  // start of the error box, nullptr for a good read
    // A plain function pointer, so the lambdas capture nothing and look at globals. It may be
    // nullptr only in rows with a failure text, since good rows call it unconditionally.
    void (*check)();
  };
  // Similar keywords differ on purpose: WAVE with two numbers fails, while LAMBDA takes the first
  // of them. The value 1e39 lies above the largest float, about 3.4e38, and so stands for the
  // infinite case. Rows that check a neutron or electron code carry an ATOM line, because the code
  // is not set without atoms; their D_MIN 2 keeps the list generated along the way small.
  const Case cases[] = {
      {"no D_MIN", Structure, nullptr,
       [] {
         EXPECT_FLOAT_EQ(D_Min, 1.0f);
         for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(View_Limits[static_cast<std::size_t>(i)], -1.0f);
         for (int i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(View_Limits[static_cast<std::size_t>(i)], 1.0f);
         EXPECT_FLOAT_EQ(Wavelength, 1.54056f);
       }},
      {"DMIN", Structure + "DMIN 2.0\n", nullptr, [] { EXPECT_FLOAT_EQ(D_Min, 2.0f); }},
      {"WAVE with two numbers", Structure + "WAVE 1.5 2.0\n", "Error reading the Wavelength (", nullptr},
      {"LAMBDA 0.7 0.8", Structure + "LAMBDA 0.7 0.8\n", nullptr, [] { EXPECT_FLOAT_EQ(Wavelength, 0.7f); }},
      {"four CELL lines", Structure + "CELL 4 4 4 90 90 90\nCELL 3 3 3 90 90 120\nCELL 9 9 9 90 90 90\n", nullptr,
       [] {
         // Structure supplies the first cell and the row three more. The 4 4 4 cell lands at index
         // 1, the 3 3 3 cell at index 2, and the 9 9 9 cell is dropped without an error.
         EXPECT_EQ(Cell_Count, 3);
         EXPECT_FLOAT_EQ(Cells[1].Lengths[0], 4.0f);
         EXPECT_FLOAT_EQ(Cells[2].Angles[2], 120.0f);
       }},
      {"five-number CELL first", "CELL 5 6 7 90 90\nSPGR P 1\n", "The number of items for defining the Cell", nullptr},
      {"no CELL line", "SPGR P 1\nD_MIN 2\n", "The file gives no cell: a CELL line", nullptr},
      {"CELL on the last line", "SPGR P 1\nCELL 5 6 7 90 90 90", nullptr, [] { EXPECT_EQ(Cell_Count, 1); }},
      {"LAUE with a Laue class", Structure + "LAUE 2/m\n", nullptr, [] { EXPECT_TRUE(Laue_Text.is_blank()); }},
      {"LAUE without a Laue class", "CELL 5 6 7 90 90 90\nLAUE 2/m\n", nullptr,
       [] { EXPECT_EQ(Laue_Text.trimmed(), "2/m"); }},
      {"RADIATION Neutrons", Structure + "RADIATION Neutrons\nD_MIN 2\nATOM Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n", nullptr,
       [] {
         // The reader stores the word in lower case, which the search for "neu" relies on.
         EXPECT_EQ(Radiation_Text.trimmed(), "neutrons");
         EXPECT_EQ(Radiation_Code.view(), "NUC");
       }},
      {"RADIATION electrons", Structure + "RADIATION electrons\nD_MIN 2\nATOM Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n", nullptr,
       [] { EXPECT_EQ(Radiation_Code.view(), "ELE"); }},
      {"RADIATION without atoms", Structure + "RADIATION Neutrons\n", nullptr,
       [] { EXPECT_EQ(Radiation_Code.view(), "XRA"); }},
      {"DETSAMP and DIFGEOM", Structure + "DETSAMP 488.5\nDIFGEOM 2\n", nullptr,
       [] {
         EXPECT_FLOAT_EQ(Detector_Distance, 488.5f);
         EXPECT_EQ(Geometry_Code, 2);
       }},
      {"DETSAMP two numbers", Structure + "DETSAMP 1 2\n", "Error reading the Distance between Detector and Sample",
       nullptr},
      {"DIFGEOM two numbers", Structure + "DIFGEOM 1 2\n", "Error reading the Diffractometer Geometry", nullptr},
      {"D_MIN zero", Structure + "D_MIN 0\n", "Error reading D_MIN: d_min must be above zero", nullptr},
      {"a word that is no number", Structure + "WAVE 1.5x\n", "Error reading the Wavelength: ", nullptr},
      {"NaN", Structure + "D_MIN nan\n", "Error reading D_MIN: ", nullptr},
      {"Inf", Structure + "WAVE 1e39\n", "Error reading the Wavelength: ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has run SetUp once for the whole test; repeating it clears the data and boxes
    // of the row before. The folder name comes from the test name, so it stays the same.
    SetUp();
    read_input(c.text);
    if (c.failure) {
      EXPECT_EQ(Input_Status, -1);
      // Only the start of the message is compared, as the rest may hold details such as the path.
      EXPECT_EQ(last_box().rfind(c.failure, 0), 0u) << last_box();
      EXPECT_NE(last_box().find("input.cfl"), std::string::npos) << last_box();
    } else {
      EXPECT_EQ(Input_Status, 0) << last_box();
      c.check();
    }
  }
}

// With no path the read still reports -1, but it opens no error box.
TEST_F(InputFile, BlankPathFailsSilently) {
  Input_File_Path.blank();
  Read_Reciprocal_Input();
  EXPECT_EQ(Input_Status, -1);
  EXPECT_TRUE(reciprocal_test::boxes().empty());
}

// A failed read does not roll back: values set before the bad WAVE line was handled stay in place.
TEST_F(InputFile, FailureKeepsWhatWasReadBefore) {
  read_input(Structure + "D_MIN 0.5\nTITLE kept\nWAVE 1 2\nDIFGEOM 3\n");
  EXPECT_EQ(Input_Status, -1);
  EXPECT_EQ(Viewer_Title.trimmed(), "kept");
  EXPECT_FLOAT_EQ(D_Min, 0.5f);
  EXPECT_EQ(Geometry_Code, -1);  // the step after the failure is not reached
}

// A psd_data line opens the block and brings defaults of 640 by 256 pixels, 2.5 by 1.5625 pixel
// size and the name Y74; the lines after it override them. A pair with a missing, negative or
// unreadable member is ignored whole, so "1024 -5" leaves both defaults. Of repeated lines the
// last counts, and a line ahead of psd_data has no effect. Names are cut to 12 characters.
TEST_F(InputFile, DetectorBlock) {
  using qv::instruments::SXTAL_Geometry_Data;
  struct Case {
    const char* block;
    // False when the first line does not open the block, as with the extra word in "psd_data x";
    // the pixel fields of such a row are not compared.
    bool opens;
    int nh, nv;
    float ph, pv;
    const char* name;
  };
  const Case cases[] = {
      {"psd_data\nnh_nv_pixels 1024 512\n", true, 1024, 512, 2.5f, 1.5625f, "Y74"},
      {"psd_data\nnh_nv_pixels 1024\n", true, 640, 256, 2.5f, 1.5625f, "Y74"},
      {"psd_data\nnh_nv_pixels 1024 -5\n", true, 640, 256, 2.5f, 1.5625f, "Y74"},
      {"psd_data\npixel_mm_hv 1.0 0.5\n", true, 640, 256, 1.0f, 0.5f, "Y74"},
      {"psd_data\npixel_mm_hv 1.0 abc\n", true, 640, 256, 2.5f, 1.5625f, "Y74"},
      {"psd_data\npixel_mm_hv 1.0 nan\n", true, 640, 256, 2.5f, 1.5625f, "Y74"},
      {"psd_data\nname_inst  MyDet\n", true, 640, 256, 2.5f, 1.5625f, "MyDet"},
      {"psd_data\n  name_inst  MyDet\n", true, 640, 256, 2.5f, 1.5625f, "MyDet"},
      {"psd_data\nname_inst A_very_long_name\n", true, 640, 256, 2.5f, 1.5625f, "A_very_long_"},
      {"  PSD_DATA\nnh_nv_pixels 100 200\nnh_nv_pixels 300 400\n", true, 300, 400, 2.5f, 1.5625f, "Y74"},
      {"psd_data x\nnh_nv_pixels 100 200\n", false, 0, 0, 0, 0, "unchanged"},
      {"nh_nv_pixels 100 200\npsd_data\n", true, 640, 256, 2.5f, 1.5625f, "Y74"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    SXTAL_Geometry_Data = {};
    // These markers differ from the defaults Y74 and 640, so a block that was not opened can be
    // told from one that was opened without values.
    SXTAL_Geometry_Data.name = "unchanged";
    SXTAL_Geometry_Data.n_h = 0;
    read_input(Structure + c.block);
    ASSERT_EQ(Input_Status, 0);
    EXPECT_EQ(SXTAL_Geometry_Data.name.trimmed(), c.name);
    if (!c.opens) {
      EXPECT_EQ(SXTAL_Geometry_Data.n_h, 0);
      continue;
    }
    EXPECT_EQ(SXTAL_Geometry_Data.n_h, c.nh);
    EXPECT_EQ(SXTAL_Geometry_Data.n_v, c.nv);
    EXPECT_FLOAT_EQ(SXTAL_Geometry_Data.h_pixel, c.ph);
    EXPECT_FLOAT_EQ(SXTAL_Geometry_Data.v_pixel, c.pv);
    // No row sets the distance or the type, so 764 and 3 must come with opening the block.
    EXPECT_FLOAT_EQ(SXTAL_Geometry_Data.distance, 764.0f);
    EXPECT_EQ(SXTAL_Geometry_Data.type, 3);
  }
}

TEST_F(InputFile, SpotAndAngleFiles) {
  // The first line is a title, so the file yields three spots from four lines.
  write("spots.dat", "My spots\n1 0 0 10\n0 1.5 0 20\n0 0 1 30\n");
  // The first line has the four numbers this layout takes and the second has five, so the failure
  // comes from a later line than the first.
  write("bad.ang", "40 20 0 0\n40 20 0 0 5\n");
  write("bis.ang", "10 0 0\n12 5 3\n");
  write("nb2d.ang", "30 5 12 1.5 -2\n");
  write("e.ang", "anything\n");
  write("nan.ang", "10 nan 0\n");
  write("empty.ang", "");
  struct Case {
    std::string keys;
    const char* failure;
    // Compared only for good reads; the 0 in failure rows is a filler.
    int count;
  };
  // The layout of an angle file depends on DIFGEOM, so bis.ang reads under 0 but is refused when
  // no geometry is given. With both ANGFIL and REFFIL present the count is 2, the lines of the
  // angle file, and not the 3 spots.
  const Case cases[] = {
      {"REFFIL scratch_reciprocal_input/spots.dat\n", nullptr, 3},
      {"REFFIL scratch_reciprocal_input/missing.dat\n", "Reflection file not found. Please check it!", 0},
      {"REFFIL scratch_reciprocal_input/e.ang\n", "No valid reflections information could be read for ", 0},
      {"DIFGEOM 1\nANGFIL scratch_reciprocal_input/bad.ang\n", "Error reading the angles for (4C+0D) (", 0},
      {"ANGFIL scratch_reciprocal_input/bis.ang\n", "Diffractometer Geometry not known!", 0},
      {"DIFGEOM 0\nANGFIL scratch_reciprocal_input/nan.ang\n", "Error reading the angles for (bisecting geometry)", 0},
      {"DIFGEOM 0\nANGFIL scratch_reciprocal_input/empty.ang\n", "No lines could be read for ", 0},
      {"DIFGEOM 0\nANGFIL scratch_reciprocal_input/bis.ang\nREFFIL scratch_reciprocal_input/spots.dat\n", nullptr,
       2},
      {"DIFGEOM 4\nANGFIL scratch_reciprocal_input/nb2d.ang\n", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    read_input(Structure + c.keys);
    if (c.failure) {
      EXPECT_EQ(Input_Status, -1);
      EXPECT_EQ(last_box().rfind(c.failure, 0), 0u) << last_box();
      continue;
    }
    ASSERT_EQ(Input_Status, 0) << last_box();
    EXPECT_EQ(Observation_Count, c.count);
  }
  // The records themselves.
  SetUp();
  read_input(Structure + "REFFIL scratch_reciprocal_input/spots.dat\n");
  ASSERT_EQ(Observed_Spots.size(), 3u);
  // Spot indices are kept as real numbers, so 1.5 is not rounded.
  EXPECT_FLOAT_EQ(Observed_Spots[1].K, 1.5f);
  EXPECT_FLOAT_EQ(Observed_Spots[2].Intensity, 30.0f);
  EXPECT_FALSE(Angles_Loaded);
  SetUp();
  read_input(Structure + "DIFGEOM 4\nANGFIL scratch_reciprocal_input/nb2d.ang\n");
  ASSERT_TRUE(Angles_Loaded);
  // Under DIFGEOM 4 the five columns are Gamma, Nu, Omega, X and Y. Chi is not among them and
  // stays 0.
  const Observed_Angle_Record& r = Observed_Angles[0];
  EXPECT_FLOAT_EQ(r.Gamma, 30);
  EXPECT_FLOAT_EQ(r.Nu, 5);
  EXPECT_FLOAT_EQ(r.Omega, 12);
  EXPECT_FLOAT_EQ(r.X, 1.5f);
  EXPECT_FLOAT_EQ(r.Y, -2);
  EXPECT_FLOAT_EQ(r.Chi, 0);
}

}  // namespace
