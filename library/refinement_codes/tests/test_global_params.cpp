// GFIX and GVARY lines over the non-atomic parameters of one pattern and two
// phases: codes, multipliers, values and the vector after each text, and
// the splitting of a line into items.
#include "library/refinement_codes/global_params.h"

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

constexpr const char* No_System = nullptr;

void fresh_vector(Global_Param_List_Type& list, int capacity) {
  Alloc_Refinable_Vector(capacity);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(list);
  Reset_Refcodes_Error();
}

TEST(GlobalParams, Lines) {
  const struct {
    std::string text;
    const char* system;  // the crystal-system text, or none
    int phase;           // 0: none
    const char* codes;
    const char* entries;
    const char* values;  // parameters whose value changed
    std::string error;
    int line;
  } cases[] = {
      // The crystal-system rules: set values first, then free and tie.
      {"GVARY cell", "Tetragonal   P 4/m", 1, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=2", "Cell-a_01 Cell-c_01",
       "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      {"GVARY cell", "Tetragonal   P 4/m", 0, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=2", "Cell-a_01 Cell-c_01",
       "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      {"GVARY cell", "Monoclinic   P 1", 1, "Cell-a_01=1 Cell-b_01=2 Cell-c_01=3",
       "Cell-a_01 Cell-b_01 Cell-c_01", "", "", 0},
      {"GVARY cell", "Monoclinic   b", 1, "Cell-a_01=1 Cell-b_01=2 Cell-c_01=3 C-beta_01=4",
       "Cell-a_01 Cell-b_01 Cell-c_01 C-beta_01", "C-alpha_01=90 C-gamma_01=90", "", 0},
      {"GVARY cell", "Monoclinic   c", 2, "Cell-a_02=1 Cell-b_02=2 Cell-c_02=3 C-gamma_02=4",
       "Cell-a_02 Cell-b_02 Cell-c_02 C-gamma_02", "C-alpha_02=90 C-beta_02=90", "", 0},
      {"GVARY cell", "Monoclinic   a", 1, "Cell-a_01=1 Cell-b_01=2 Cell-c_01=3 C-alpha_01=4",
       "Cell-a_01 Cell-b_01 Cell-c_01 C-alpha_01", "C-beta_01=90 C-gamma_01=90", "", 0},
      {"GVARY cell", "Trigonal     R -3", 2, "Cell-a_02=1 Cell-b_02=1 Cell-c_02=2", "Cell-a_02 Cell-c_02",
       "Cell-b_02=5 C-alpha_02=90 C-beta_02=90 C-gamma_02=120", "", 0},
      {"GVARY cell", "Hexagonal    P 6", 1, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=2", "Cell-a_01 Cell-c_01",
       "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=120", "", 0},
      {"GVARY cell", "Cubic        F m", 1, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=1", "Cell-a_01",
       "Cell-b_01=4 Cell-c_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      {"GVARY cell", "Orthorhombic P n m a", 1, "Cell-a_01=1 Cell-b_01=2 Cell-c_01=3",
       "Cell-a_01 Cell-b_01 Cell-c_01", "C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      // Numbers after the word cell make it a label, CELL_02, which names nothing.
      {"GVARY cell 3 6 0.01", "Triclinic    P -1", 2, "", "", "", " NonAtomic label not found for cell 3 6 0.01", 1},
      {"GVARY cell", "Triclinic    P -1", 2,
       "Cell-a_02=1 Cell-b_02=2 Cell-c_02=3 C-alpha_02=4 C-beta_02=5 C-gamma_02=6",
       "Cell-a_02 Cell-b_02 Cell-c_02 C-alpha_02 C-beta_02 C-gamma_02", "", "", 0},
      {"GVARY cell", "tetragonal   P 4", 1, "", "", "", "", 0},  // systems compare with their case
      {"GVARY cell", "Rhombic      P 1", 1, "", "", "", "", 0},
      // Without a system text, and on GFIX lines, cell is a group.
      {"GVARY cell", No_System, 2, "Cell-a_02=1 Cell-b_02=2 Cell-c_02=3", "Cell-a_02 Cell-b_02 Cell-c_02", "", "", 0},
      {"GVARY cell\nGFIX cell", "Cubic        F m", 1, "", "",
       "Cell-b_01=4 Cell-c_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      // Labels with their numbers.
      {"GVARY Scalef 0.5", No_System, 0, "Scalef_01=1", "Scalef_01[0.5,0.5,0,0]", "", "", 0},
      {"GVARY Scalef 0.1 2.0 0.05 1 7", No_System, 0, "Scalef_01=1", "Scalef_01[0.1,2,0.05,1]", "", "", 0},
      {"GVARY Scalef 0.1 2.0 Qdamp 0 1", No_System, 2, "Scalef_02=1 Qdamp_02=2",
       "Scalef_02[0.1,2,0,0] Qdamp_02[0,1,0,0]", "", "", 0},
      // The phase digits: appended, or taken as written when present.
      {"GVARY Qdamp", No_System, 2, "Qdamp_02=1", "Qdamp_02", "", "", 0},
      {"GVARY Qdamp", No_System, 0, "Qdamp_01=1", "Qdamp_01", "", "", 0},
      {"GVARY qdamp_02", No_System, 2, "Qdamp_02=1", "Qdamp_02", "", "", 0},
      {"GVARY Qdamp_02", No_System, 1, "", "", "", " NonAtomic label not found for Qdamp_02", 1},
      // The keys, in any case; "gvar" alone is another key.
      {"GVARY", No_System, 1, "", "", "", "No name for a parameter to be refined", 1},
      {"gvar Scalef", No_System, 1, "", "", "", "", 0},
      {"gVaRy Scalef\nGfix Scalef_01", No_System, 1, "", "", "", "", 0},
      {"  ! GVARY Scalef\nGVARY Qdamp ! Scalef", No_System, 1, "Qdamp_01=1", "Qdamp_01", "", "", 0},
      // A label not found stops the line and the text; earlier labels stay.
      // Scalef at the end of the line is an item of its own.
      {"GVARY Qdamp Nothing Scalef\nGVARY Size", No_System, 1, "Qdamp_01=1", "Qdamp_01", "",
       " NonAtomic label not found for Qdamp Nothing", 1},
      {"GVARY 1 2 3 4 5", No_System, 1, "", "", "", "Maximum of 4 numbers in 1 2 3 4 5", 1},
      {"GVARY 0.5", No_System, 1, "", "", "", "", 0},  // its text names nothing
      // Groups.
      {"GVARY Scalef\nGVARY cell\nGVARY Size\nGFIX all", No_System, 1, "", "", "", "", 0},
      {"GVARY all\nGFIX bkg\nGFIX scalefs\nGFIX uvw\nGFIX asize\nGFIX astrain\nGFIX extinct\nGFIX cell", No_System, 0,
       "Qdamp_01=1 Qbroad_01=2 xfract_01=3 delta1_01=4 C-alpha_01=5 C-beta_01=6 C-gamma_01=7 Qdamp_02=8 "
       "C-alpha_02=9 C-beta_02=10 C-gamma_02=11 Sharpf_02=12",
       "Qdamp_01 Qbroad_01 xfract_01 delta1_01 C-alpha_01 C-beta_01 C-gamma_01 Qdamp_02 C-alpha_02 C-beta_02 "
       "C-gamma_02 Sharpf_02",
       "", "", 0},
      {"GVARY uvw", No_System, 0, "Up=1 Vp=2 Wp=3", "Up Vp Wp", "", "", 0},
      // Fixing one of two tied parameters fixes both; later codes go down.
      {"GVARY Scalef\nGVARY cell\nGFIX Cell-b", "Tetragonal   P 4", 1, "Scalef_01=1 Cell-c_01=2",
       "Scalef_01 Cell-c_01", "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      // extinct: GFIX takes ext and bcext, GVARY ext only.
      {"GVARY Extinct_01\nGVARY BCExt1\nGFIX extinct", No_System, 1, "", "", "", "", 0},
      {"GVARY extinct", No_System, 1, "Extinct_01=1", "Extinct_01", "", "", 0},
      // A label freed twice is freed once.
      {"GVARY Scalef\nGVARY Scalef", No_System, 1, "Scalef_01=1", "Scalef_01", "", "", 0},
      // Names that end a longer word cut nothing: asize, astrain and
      // C-beta are read as written.
      {"GVARY asize", No_System, 1, "Size_01=1 Size_02=2", "Size_01 Size_02", "", "", 0},
      {"GVARY astrain", No_System, 1, "Strain_01=1", "Strain_01", "", "", 0},
      {"GVARY C-beta", No_System, 1, "C-beta_01=1", "C-beta_01", "", "", 0},
      // A second cell line with a system makes no second set of entries.
      {"GVARY cell\nGVARY cell", "Tetragonal   P 4/m", 1, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=2",
       "Cell-a_01 Cell-c_01", "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      {"GVARY Cell-a\nGVARY cell", "Tetragonal   P 4/m", 1, "Cell-a_01=1 Cell-b_01=1 Cell-c_01=2",
       "Cell-a_01 Cell-c_01", "Cell-b_01=4 C-alpha_01=90 C-beta_01=90 C-gamma_01=90", "", 0},
      // The rules need six cell parameters of the phase.
      {"GVARY Scalef\nGVARY cell", "Cubic        F m", 3, "", "", "", " NonAtomic label not found for Scalef", 1},
      {"GVARY cell", "Cubic        F m", 3, "", "", "", " NonAtomic label not found for cell", 1},
  };
  for (const auto& c : cases) {
    const auto text = lines_of(c.text);
    const std::optional<std::string_view> system =
        c.system ? std::optional<std::string_view>(c.system) : std::nullopt;
    const std::optional<int> phase = c.phase ? std::optional<int>(c.phase) : std::nullopt;
    const std::string what = c.text + " | " + (c.system ? c.system : "-") + " | " + std::to_string(c.phase);
    // Line by line, the vector and the codes agree after each.
    Global_Param_List_Type list = two_phase_params();
    fresh_vector(list, 40);
    for (int i = 1; i <= text.N_Lines; ++i) {
      Read_Global_Code_Lines(text, i, i, list, system, phase);
      EXPECT_EQ(checks::vector_faults(list), "") << what << " after line " << i;
    }
    list = two_phase_params();
    fresh_vector(list, 40);
    Read_Global_Code_Lines(text, 1, text.N_Lines, list, system, phase);
    EXPECT_EQ(checks::vector_faults(list), "") << what;
    EXPECT_EQ(codes_of(list), c.codes) << what;
    EXPECT_EQ(entries(), c.entries) << what;
    EXPECT_EQ(changed_values(two_phase_params(), list), c.values) << what;
    EXPECT_EQ(Refcodes_Error_State.message, c.error) << what;
    EXPECT_EQ(Refcodes_Error_State.flag, !c.error.empty()) << what;
    EXPECT_EQ(Refcodes_Error_Line, c.line) << what;
    // Each new entry starts from its parameter's value, as set.
    for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k)
      EXPECT_EQ(Refinable_Vector.values()(k),
                list.Params[static_cast<std::size_t>(Refinable_Vector.owners()(k) - 1)].Value)
          << what << " entry " << k;
  }
}

TEST(GlobalParams, SplitItems) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"Scalef    Qdamp 0 1", {"Scalef    Qdamp 0 1"}},
      {"Scalef 0 1    Qdamp", {"Scalef 0 1", "Qdamp"}},
      {"0.5 2  Size", {"0.5 2", "Size"}},
      {"asize", {"asize"}},
      {"astrain    C-beta", {"astrain", "C-beta"}},
      {"Scalef 0.5", {"Scalef 0.5"}},  // a name followed by too few blanks cuts nothing
      {"", {""}},
  };
  for (const auto& c : cases) {
    int count = -1;
    std::vector<runtime::Fixed_Text<Global_Line_Length>> items;
    Split_Global_Items(c.text, count, items);
    ASSERT_EQ(count, static_cast<int>(c.items.size())) << c.text;
    ASSERT_EQ(items.size(), c.items.size()) << c.text;
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(std::string(items[i].trimmed()), c.items[i]) << c.text;
  }
}

TEST(GlobalParams, VectorFullAndBadDirective) {
  Global_Param_List_Type list = two_phase_params();
  fresh_vector(list, 2);
  Read_Global_Code_Lines(lines_of("GVARY all"), 1, 1, list);
  EXPECT_EQ(Refcodes_Error_State.message, "The refinable vector is full: no room for Qbroad_01");
  EXPECT_EQ(codes_of(list), "Scalef_01=1 Qdamp_01=2");
  EXPECT_EQ(checks::vector_faults(list), "");
  // Tetragonal with room for a only: b is not tied to an entry it cannot have.
  fresh_vector(list, 1);
  Read_Global_Code_Lines(lines_of("GVARY cell"), 1, 1, list, "Tetragonal   P 4", 1);
  EXPECT_EQ(codes_of(list), "Cell-a_01=1 Cell-b_01=1");
  EXPECT_EQ(Refcodes_Error_State.message, "The refinable vector is full: no room for Cell-c_01");
  EXPECT_EQ(checks::vector_faults(list), "");

  fresh_vector(list, 10);
  Set_Global_Codes(9, "gvar", "Scalef_01", 0, 0, 0, 0, list);
  EXPECT_EQ(Refcodes_Error_State.message, "Incompatible information for this Non-atomic parameter Scalef_01");
  Set_Global_Codes(0, "gfix", "  ", 0, 0, 0, 0, list);
  EXPECT_EQ(Refcodes_Error_State.message, "No name for a parameter to be refined");
  Set_Global_Codes(8, "other", "all", 0, 0, 0, 0, list);
  EXPECT_FALSE(Refcodes_Error_State.flag);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 0);

  // A cell followed by fewer than five parameters: nothing beyond the list is read.
  Global_Param_List_Type short_list;
  short_list.Count = 3;
  short_list.Params.resize(3);
  short_list.Params[0].Name = "Scalef";
  short_list.Params[1].Name = "Cell-a";
  short_list.Params[2].Name = "Cell-b";
  fresh_vector(short_list, 10);
  Read_Global_Code_Lines(lines_of("GVARY cell"), 1, 1, short_list, "Cubic        F m");
  EXPECT_EQ(Refcodes_Error_State.message, " NonAtomic label not found for cell");
  EXPECT_EQ(Refinable_Vector.Vector_Count, 0);
}

}  // namespace
