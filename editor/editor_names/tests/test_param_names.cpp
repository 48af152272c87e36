// The names of the refined parameters and their decoder: the builders'
// names, NAMPAR, the list of all names, and every name decoded back to its
// own place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/editor_names.h"
#include "library/pcr_rules/codewords.h"

namespace em = qv::editor_model;
namespace en = qv::editor_names;

namespace {

// Three patterns; phase 1 (atoms Fe1, C1, O1) and phase 2 (Fe1, Mn2) with a
// propagation vector and a domain set; phase 1 has two TLS parameters and a
// special reflection in pattern 1.
void make_model() {
  em::Editor_Reset_Job_Data();
  qv::editor_codes::Editor_Code_State = {};
  em::Run_Dimensions = {10, 10, 500, 10, 3};
  em::Editor_Free_Refinement_Arrays();
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  em::Job_Controls.Nph = 2;
  em::Phase_Tables.Nat(1) = 3;
  em::Phase_Tables.Nat(2) = 2;
  const char* labels[] = {"Fe1", "C1", "O1", "Fe1", "Mn2"};
  for (int a = 1; a <= 5; ++a) em::Atom_Tables.Atom_Label(a) = labels[a - 1];
  em::Phase_Tables.Jbt(2) = 1;
  em::Phase_Tables.Nvk(2) = 2;
  em::Phase_Tables.Domain_Set_Index(2) = 1;
  em::Job_Tables.Magnetic_Domain_Sets(1).N_Domains = 3;
  em::Phase_Tables.Furth(1) = 2;
  em::Phase_Tables.Spec_Slot_Base(1) = 99;
  em::Phase_Tables.Phase_Param_Label(1, 1) = "T11";
  em::Phase_Tables.Phase_Param_Label(1, 2) = "L22";
  em::Phase_Pattern_Tables.Nsp_Ref(1, 1) = 2;
  em::Pattern_Tables.Uni(2) = 1;
}

std::string built(void (*f)(int, int, int, qv::runtime::Text_Ref), int a, int b, int c) {
  qv::runtime::Fixed_Text<20> name;
  f(a, b, c, name);
  return std::string(name.trimmed());
}
std::string global(int slot, int pattern) {
  qv::runtime::Fixed_Text<20> name;
  en::Editor_Global_Param_Name(slot, pattern, name);
  return std::string(name.trimmed());
}

TEST(Names, TheBuildersFollowTheScheme) {
  make_model();
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 4, 1, 2), "X_Fe1_ph2");
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 1, 13, 1), "bet11_Fe1_ph1");
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 3, 21, 1), "FF3_O1_ph1");
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 3, 64, 1), "FF46_O1_ph1");
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 5, 6, 2), "Rx_Mn2_ph2");
  EXPECT_EQ(built(en::Editor_Atom_Param_Name, 5, 0, 2), "");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 1, 1), "Scale_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 6, 3), "Cell_A_ph1_pat3");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 29, 1), "Strain12_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 3, 2), "Sig-2_ph1_pat2");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 88, 1), "PO_Frac_2_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 99, 1), "L22_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 100, 1), "DHG2_ref1_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 109, 1), "DYG2_ref2_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 100, 2), "");
  EXPECT_EQ(global(2, 1), "SyCos_pat1");
  EXPECT_EQ(global(2, 2), "Dtt1_pat2");
  EXPECT_EQ(global(14, 3), "Bck_0_pat3");
  EXPECT_EQ(global(0, 1), "GLB_unknown_pat1");
  EXPECT_EQ(built(en::Editor_Pvk_Param_Name, 2, 1, 3), "Kz_1_ph2");
  EXPECT_EQ(built(en::Editor_Pvk_Param_Name, 1, 1, 4), "PVK_unknown1_ph1");
  EXPECT_EQ(built(en::Editor_Domain_Param_Name, 2, 1, 3), "Pop_MagD_3_ph2");
  EXPECT_EQ(built(en::Editor_Domain_Param_Name, 12, 2, 12), "Pop_Chir_MagD_12 ..?");
  em::Pattern_Tables.Uni(3) = 10;
  EXPECT_EQ(global(12, 3), "Laue_Abs_0_pat3");
  EXPECT_EQ(global(140, 3), "Laue_flux_100_pat3");
  // Irf 4 with domains, and the chiral fraction of slot 1800.
  em::Phase_Pattern_Tables.Irf(1, 1) = 4;
  em::Phase_Tables.N_Domains(1) = 2;
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 4, 1), "Dom_x3_ph1_pat1");
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 35, 1), "x-Lamb1_2_ph1_pat1");
  em::Phase_Tables.Kvec_Chiral(1) = true;
  EXPECT_EQ(built(en::Editor_Profile_Param_Name, 1, 1800, 1), "Chir_frac_ph1_pat1");
}

TEST(Decoder, TheExamplesDecodeToTheirPlaces) {
  make_model();
  struct Case {
    const char* name;
    en::Param_Ref ref;
  };
  const Case cases[] = {
      {"X_Fe1_ph2", {2, 1, 4, 0, 2, 0}},
      {"Rx_Fe1_ph1", {2, 6, 1, 0, 1, 0}},
      {"X_RGB_C1_ph1", {2, 12, 2, 0, 1, 0}},
      {"bet11_C1_ph1", {2, 13, 2, 0, 1, 0}},
      {"FF12_O1_ph1", {2, 30, 3, 0, 1, 0}},
      {"Dtt1t_pat1", {1, 5, 0, 0, 0, 1}},
      {"Lambda_rat_pat1", {1, 13, 0, 0, 0, 1}},
      {"Lambda_pat1", {1, 9, 0, 0, 0, 1}},
      {"Bck_0_pat3", {1, 14, 0, 0, 0, 3}},
      {"Bck_3_pat1", {1, 17, 0, 0, 0, 1}},
      {"Scale3_ph1_pat1", {3, 3, 0, 0, 1, 1}},
      {"Scale12_ph1_pat1", {3, 25, 0, 0, 1, 1}},
      {"Strain12_ph1_pat1", {3, 29, 0, 0, 1, 1}},
      {"Beta1t_ph1_pat1", {3, 63, 0, 0, 1, 1}},
      {"D2_Shf3_ph1_pat1", {3, 66, 0, 0, 1, 1}},
      {"PO_Frac_2_ph1_pat1", {3, 88, 0, 0, 1, 1}},
      {"L22_ph1_pat1", {3, 99, 0, 0, 1, 1}},
      {"Shft_ref2_ph1_pat1", {3, 107, 0, 0, 1, 1}},
      {"Kx_1_ph2", {4, 1, 0, 1, 2, 0}},
      {"Kz_2_ph2", {4, 3, 0, 2, 2, 0}},
      {"Dom_x3_ph1_pat1", {3, 4, 0, 0, 1, 1}},
      {"  cell_a_ph1_pat2", {3, 6, 0, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    en::Param_Ref r;
    int status = -1;
    en::Editor_Constraint_Param_Name(c.name, r, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.kind, c.ref.kind);
    EXPECT_EQ(r.slot, c.ref.slot);
    EXPECT_EQ(r.atom, c.ref.atom);
    EXPECT_EQ(r.vector, c.ref.vector);
    EXPECT_EQ(r.phase, c.ref.phase);
    EXPECT_EQ(r.pattern, c.ref.pattern);
  }
}

TEST(Decoder, NamesOfNothingAreRefused) {
  make_model();
  for (const char* name : {"kx_1_ph2", "Kx_3_ph2", "X_Fe1_PH2", "Scale_ph1_PAT1", "Shft_ref2_ph1_pat2", "X_Cu9_ph1",
                           "Zero_pat4", "Scale_ph3_pat1", "Bck__pat1", "Bck_287_pat1", "Nonsense_ph1_pat1", "_pat",
                           "X__ph1", "", "Scale25_ph1_pat1", "Bck_99999999999999999999999999_pat1"}) {
    SCOPED_TRACE(name);
    en::Param_Ref r;
    int status = 0;
    en::Editor_Constraint_Param_Name(name, r, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.slot, 0);
    EXPECT_EQ(r.phase, 0);
  }
}

// Every name the builders make decodes back to the place it was made for:
// every slot of both phases and three patterns (2θ, TOF, Irf 4 with and
// without domains, shifts of both ModS forms).
TEST(Decoder, EveryBuiltNameDecodesToItsOwnPlace) {
  for (int variant = 0; variant < 3; ++variant) {
    make_model();
    if (variant >= 1) em::Phase_Pattern_Tables.Irf(1, 3) = 4;
    if (variant == 2) {
      em::Phase_Tables.N_Domains(1) = 1;
      em::Phase_Tables.ModS(1) = 150;
      em::Phase_Pattern_Tables.Npr(1, 1) = 11;
      em::Phase_Tables.Kvec_Chiral(1) = true;
    }
    int names = 0;
    auto check = [&](const qv::runtime::Fixed_Text<30>& name, en::Param_Ref want) {
      if (name.is_blank() || name.view().find(" ..?") != std::string_view::npos) return;
      SCOPED_TRACE(std::string(name.trimmed()));
      en::Param_Ref r;
      int status = 1;
      en::Editor_Constraint_Param_Name(name.view(), r, status);
      ++names;
      ASSERT_EQ(status, 0);
      EXPECT_EQ(r.kind, want.kind);
      EXPECT_EQ(r.slot, want.slot);
      EXPECT_EQ(r.atom, want.atom);
      EXPECT_EQ(r.vector, want.vector);
      EXPECT_EQ(r.phase, want.phase);
      EXPECT_EQ(r.pattern, want.pattern);
    };
    qv::runtime::Fixed_Text<30> name;
    for (int n = 1; n <= 3; ++n) {
      for (int s = 1; s <= em::N_Global_Slots; ++s) {
        en::Editor_Global_Param_Name(s, n, name);
        check(name, {1, s, 0, 0, 0, n});
      }
      for (int p = 1; p <= 2; ++p)
        for (int s = 1; s <= em::N_Phase_Slots; ++s) {
          en::Editor_Profile_Param_Name(p, s, n, name);
          // Slot 39 of an Irf 4 phase shares its name with the chiral fraction.
          if (s == 39 && em::Phase_Tables.Kvec_Chiral(p) && em::Phase_Pattern_Tables.Irf(p, n) == 4) continue;
          check(name, {3, s, 0, 0, p, n});
        }
    }
    for (int a = 1; a <= 5; ++a)
      for (int s = 1; s <= em::N_Atom_Slots; ++s) {
        const int p = a <= 3 ? 1 : 2;
        en::Editor_Atom_Param_Name(a, s, p, name);
        // Fe1 of phase 2 is its first atom, so the index is 4.
        check(name, {2, s, a, 0, p, 0});
      }
    for (int v = 1; v <= 2; ++v)
      for (int c = 1; c <= 3; ++c) {
        en::Editor_Pvk_Param_Name(2, v, c, name);
        check(name, {4, c, 0, v, 2, 0});
      }
    EXPECT_GT(names, 2000);
  }
}

TEST(Nampar, TheFirstValueOfANumberNamesIt) {
  make_model();
  auto& at = em::Atom_Tables;
  at.Atom_Param_Code(2, 1) = 21.0f;  // Y_Fe1_ph1
  at.Atom_Param_Code(1, 2) = 21.0f;  // X_C1_ph1: the same number, met later
  at.Atom_Param_Code(4, 3) = -35.5f;
  em::Pattern_Tables.Global_Param_Code(1, 2) = 41.0f;
  em::Phase_Pattern_Tables.Phase_Param_Code(1, 6, 3) = 51.0f;
  em::Refinement_Arrays.NAMPAR(1) = "kept";
  en::Editor_Build_Param_Names(5);
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(1).trimmed(), "kept");
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(2).trimmed(), "Y_Fe1_ph1");
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(3).trimmed(), "Biso_O1_ph1");
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(4).trimmed(), "Zero_pat2");
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(5).trimmed(), "Cell_A_ph1_pat3");
  // Split: the number cells are read.
  qv::editor_codes::Editor_Code_State.Codes_Split = true;
  at.Atom_Param_Number(3, 5) = 6;
  en::Editor_Build_Param_Names(6);
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(6).trimmed(), "Z_Mn2_ph2");
}

// NAMPAR as a walk of every slot one by one makes it: per phase its atoms
// slot by slot, its vectors and its domains; then per pattern each phase's
// slots in increasing order and the global slots. The first slot met with a
// number names it.
std::vector<std::string> walked_names(int highest, bool split) {
  std::vector<std::string> names(static_cast<std::size_t>(highest) + 1);
  std::vector<bool> done(names.size());
  qv::runtime::Fixed_Text<20> name;
  auto number = [&](int n_split, float code) { return split ? n_split : qv::pcr_rules::Split_Codeword(code).n; };
  auto take = [&](int n, auto&& build) {
    if (n < 1 || n > highest || done[static_cast<std::size_t>(n)]) return;
    done[static_cast<std::size_t>(n)] = true;
    build();
    names[static_cast<std::size_t>(n)] = std::string(name.trimmed());
  };
  const auto& at = em::Atom_Tables;
  const auto& ph = em::Phase_Tables;
  int first = 0;
  for (int p = 1; p <= em::Job_Controls.Nph; ++p) {
    for (int a = first + 1; a <= first + ph.Nat(p); ++a)
      for (int s = 1; s <= em::N_Atom_Slots; ++s)
        take(number(at.Atom_Param_Number(s, a), at.Atom_Param_Code(s, a)),
             [&] { en::Editor_Atom_Param_Name(a, s, p, name); });
    first += ph.Nat(p);
    for (int v = 1; v <= ph.Nvk(p); ++v)
      for (int c = 1; c <= 3; ++c)
        take(number(ph.Prop_Vector_Number(v, c, p), ph.Prop_Vector_Code(v, c, p)),
             [&] { en::Editor_Pvk_Param_Name(p, v, c, name); });
  }
  const auto& pp = em::Phase_Pattern_Tables;
  for (int q = 1; q <= em::Run_Dimensions.NPATT; ++q) {
    for (int p = 1; p <= em::Job_Controls.Nph; ++p)
      for (int s = 1; s <= em::N_Phase_Slots; ++s)
        take(number(pp.Phase_Param_Number(p, s, q), pp.Phase_Param_Code(p, s, q)),
             [&] { en::Editor_Profile_Param_Name(p, s, q, name); });
    for (int s = 1; s <= em::N_Global_Slots; ++s)
      take(number(em::Pattern_Tables.Global_Param_Number(s, q), em::Pattern_Tables.Global_Param_Code(s, q)),
           [&] { en::Editor_Global_Param_Name(s, q, name); });
  }
  return names;
}

// Numbers and codewords scattered over every table NAMPAR reads, at a
// density where some blocks of cells hold none and some several, with the
// cells at the edges of each run set, numbers out of range, codewords on
// both sides of 10 in magnitude and not finite, and cells of phases past
// Nph: NAMPAR names each number from the slot a walk of the slots meets
// first.
TEST(Nampar, EachNumberIsNamedFromTheFirstSlotThatCarriesIt) {
  constexpr int highest = 60;
  const float odd[] = {9.999999f, -9.999999f, 10.0f, -10.0f, 600.5f, -11.0f, 0.0f, -0.0f,
                       std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e9f};
  for (const bool split : {true, false})
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "split " << split << " seed " << seed);
      make_model();
      std::mt19937 random(seed);
      auto set = [&](int& number, float& code) {
        const unsigned r = random() % 1000;
        if (r >= 40) return;
        number = static_cast<int>(random() % (highest + 6)) - 2;  // -2 ... highest + 3
        code = r < 8 ? odd[random() % std::size(odd)]
                     : (r % 2 ? -1.0f : 1.0f) * (10.0f * static_cast<float>(number < 0 ? -number : number) + 0.5f);
      };
      auto& at = em::Atom_Tables;
      for (int a = 1; a <= 5; ++a)
        for (int s = 1; s <= em::N_Atom_Slots; ++s) set(at.Atom_Param_Number(s, a), at.Atom_Param_Code(s, a));
      auto& ph = em::Phase_Tables;
      for (int p = 1; p <= 2; ++p)
        for (int v = 1; v <= ph.Nvk(p); ++v)
          for (int c = 1; c <= 3; ++c) set(ph.Prop_Vector_Number(v, c, p), ph.Prop_Vector_Code(v, c, p));
      auto& pp = em::Phase_Pattern_Tables;
      for (int q = 1; q <= em::Max_Patterns; ++q) {
        for (int p = 1; p <= em::Max_Phases; ++p)
          for (int s = 1; s <= em::N_Phase_Slots; ++s) set(pp.Phase_Param_Number(p, s, q), pp.Phase_Param_Code(p, s, q));
        for (int s = 1; s <= em::N_Global_Slots; ++s)
          set(em::Pattern_Tables.Global_Param_Number(s, q), em::Pattern_Tables.Global_Param_Code(s, q));
      }
      // The first and last cells of each run.
      at.Atom_Param_Number(1, 1) = 7, at.Atom_Param_Code(1, 1) = 71.0f;
      at.Atom_Param_Number(64, 3) = 8, at.Atom_Param_Code(64, 3) = -80.5f;
      at.Atom_Param_Number(1, 4) = highest, at.Atom_Param_Code(1, 4) = 10.0f * highest;
      pp.Phase_Param_Number(2, em::N_Phase_Slots, 3) = 9, pp.Phase_Param_Code(2, em::N_Phase_Slots, 3) = 91.0f;
      em::Pattern_Tables.Global_Param_Number(em::N_Global_Slots, 3) = 1;
      em::Pattern_Tables.Global_Param_Code(em::N_Global_Slots, 3) = 11.0f;
      qv::editor_codes::Editor_Code_State.Codes_Split = split;
      for (int n = 1; n <= highest; ++n) em::Refinement_Arrays.NAMPAR(n) = "";
      en::Editor_Build_Param_Names(highest);
      const std::vector<std::string> want = walked_names(highest, split);
      int named = 0;
      for (int n = 1; n <= highest; ++n) {
        EXPECT_EQ(em::Refinement_Arrays.NAMPAR(n).trimmed(), want[static_cast<std::size_t>(n)]) << "number " << n;
        named += !want[static_cast<std::size_t>(n)].empty();
      }
      EXPECT_GT(named, highest / 2);
    }
  // A codeword of magnitude 10 alone among empty cells has number 1.
  make_model();
  em::Atom_Tables.Atom_Param_Code(5, 2) = -10.0f;
  em::Refinement_Arrays.NAMPAR(1) = "";
  en::Editor_Build_Param_Names(1);
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR(1).trimmed(), "Occ_C1_ph1");
}

TEST(AllNames, EveryNameOfTheModelIsListed) {
  make_model();
  em::Atom_Tables.N_type(1) = 2;
  em::Pattern_Tables.Nba(1) = 6;
  int count = 0;
  en::Editor_List_All_Param_Names(count);
  // Globals: 13 + 6 (pattern 1), 13 + 6 twice (Nba 0); atoms 18 + 4 x 18
  // (N_t 0 after N_t 2 ... each takes its own count); vectors 6; phases.
  EXPECT_EQ(count, static_cast<int>(en::All_Param_Names.size()));
  EXPECT_EQ(en::All_Param_Names.front().trimmed(), "Zero_pat1");
  em::Job_Controls.Cry = 1;
  en::Editor_List_All_Param_Names(count);
  EXPECT_EQ(count, 18 + 4 * 5 + 2 * 19);
}

}  // namespace
