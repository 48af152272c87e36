// The model's reset: its defaults, the items it keeps for the reader and the
// shell, nothing else of an earlier file left behind, the arrays cleared over
// their bounds; and the reset of one pattern or phase slot against the same
// slot after the whole reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_model/tests/model_fill.h"

namespace em = qv::editor_model;
using editor_model_test::rule_element;

namespace {

// The bytes of every flat item, registry order.
using Snapshot = std::vector<std::vector<std::byte>>;
Snapshot snapshot() {
  Snapshot s;
  for (const auto& it : em::Model_Items()) {
    if (!it.flat()) {
      s.emplace_back();
      continue;
    }
    const em::Item_Layout l = it.layout();
    s.emplace_back(l.base, l.base + l.count() * l.element_bytes);
  }
  return s;
}

// The bytes of slot `slot` of kind `k` of a flat item whose elements lie at
// `base` (the item itself when null), every other index over its extent.
std::vector<std::byte> slot_bytes(const em::Model_Item& it, em::Slot_Kind k, int slot,
                                  const std::byte* base = nullptr) {
  em::Item_Layout l = it.layout();
  if (base != nullptr) l.base = const_cast<std::byte*>(base);
  const int d = it.dim_of(k);
  std::size_t inner = 1, n = 1;
  for (int r = 0; r < l.rank; ++r) {
    const auto e = static_cast<std::size_t>(l.extents[static_cast<std::size_t>(r)]);
    if (r < d) inner *= e;
    if (r == d) n = e;
  }
  std::vector<std::byte> out;
  const std::size_t block = inner * l.element_bytes;
  for (std::size_t o = 0; o * n * block < l.count() * l.element_bytes; ++o) {
    const std::byte* at = l.base + (o * n + static_cast<std::size_t>(slot - 1)) * block;
    out.insert(out.end(), at, at + block);
  }
  return out;
}

bool kept_by_reset(const em::Model_Item& it) {
  static const std::vector<std::string> kept = {"Job_Title",     "Print_Pcr", "Debug_Unit", "Single_Pattern_Layout",
                                                "Global_Chi2",   "File_Code", "Laue_Names_Created", "Pattern_Flags",
                                                "W_PAT"};
  for (const auto& k : kept) {
    if (it.name == k) return true;
  }
  return false;
}

class ModelReset : public ::testing::Test {
 protected:
  void SetUp() override {
    em::Editor_Free_Refinement_Arrays();
    em::Run_Dimensions = {7, 3, 2, 5, 3};
    em::Create_Spec_Ref_Hkl(0);
    em::Create_Laue_File_Names(0);
    em::Create_Vector_Mode_Table(0);
    em::Editor_Reset_Job_Data();
    clean_ = snapshot();  // the reset of an empty model, tables of the fill's shapes
    editor_model_test::create_dynamic_tables();
    em::Editor_Reset_Job_Data();
    clean_ = snapshot();
  }
  void TearDown() override {
    em::Editor_Free_Refinement_Arrays();
    em::Allocated_Memory = em::Initial_Allocated_Memory;
    em::Run_Dimensions = em::Run_Dimensions_Type{};
    em::Spec_Ref_Hkl.release();
    em::Laue_File_Names.release();
    em::Vector_Mode_Table.release();
    em::Editor_Reset_Job_Data();
    for (const auto& it : em::Model_Items()) {
      if (kept_by_reset(it)) em::Clear_Item(it);
    }
    em::Job_Controls.Nph = 0;
  }
  Snapshot clean_;
};

}  // namespace

TEST_F(ModelReset, Defaults) {
  const auto& j = em::Job_Controls;
  EXPECT_EQ(j.Nph, 1);
  EXPECT_EQ(j.Pcr, 1);
  EXPECT_EQ(j.NCY, 1);
  EXPECT_EQ(j.Eps, 0.1f);
  for (float r : {j.R_at, j.R_an, j.R_pr, j.R_gl}) EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(j.Plot_Pattern, 1);
  EXPECT_EQ(j.Mat, 0);
  EXPECT_EQ(j.Cry, 0);
  const auto& p = em::Pattern_Tables;
  for (int n = 1; n <= em::Max_Patterns; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(p.Ioc(n), 1);
    EXPECT_EQ(p.Job(n), 2);
    EXPECT_EQ(p.Npr(n), 7);
    EXPECT_EQ(p.Prf(n), 1);
    EXPECT_EQ(p.Iabscor(n), 2);
    EXPECT_EQ(p.Thmin(n), 1.0f);
    EXPECT_EQ(p.Step(n), 0.02f);
    EXPECT_EQ(p.Thmax(n), 150.0f);
    EXPECT_EQ(p.Cthm(n), 0.91f);
    EXPECT_EQ(p.Bkpos(n), 40.0f);
    EXPECT_EQ(p.Wdt(n), 8.0f);
    EXPECT_EQ(p.Cnorm(n), 1.0f);
    EXPECT_EQ(p.Ipr(n), 0);
    const bool first = n == 1;
    EXPECT_EQ(p.Lambda1_Lambda2(1, n), first ? 1.54056f : 0.0f);
    EXPECT_EQ(p.Lambda1_Lambda2(2, n), first ? 1.54439f : 0.0f);
    EXPECT_EQ(p.Lambda_Weights(1, n), first ? 1.0f : 0.0f);
    EXPECT_EQ(p.Lambda_Weights(2, n), first ? 0.5f : 0.0f);
  }
  const auto& ph = em::Phase_Tables;
  const auto& pp = em::Phase_Pattern_Tables;
  for (int k = 1; k <= em::Max_Phases; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ph.Spec_Slot_Base(k), 97);
    EXPECT_EQ(ph.Max_Amplitude(k), 2.0f);
    EXPECT_EQ(ph.Bvs_Max_Dist(k), 2.5f);
    EXPECT_EQ(ph.Nat(k), 0);
    EXPECT_TRUE(ph.Nvk_Negative(k).is_blank());
    for (int n = 1; n <= em::Max_Patterns; ++n) {
      EXPECT_EQ(pp.Jtyp(k, n), k == 1 && n == 1 ? 2 : 0);
      for (int s = 1; s <= 20; ++s) {
        float want = 0.0f;
        if (k == 1 && n == 1) {
          want = s == 1 ? 0.001f : s == 3 ? 0.004133f : s == 4 ? -0.007618f : s == 5 ? 0.006255f : s == 15 ? 0.018961f : 0.0f;
        }
        EXPECT_EQ(pp.Phase_Param_Value(k, s, n), want) << "slot " << s << " pattern " << n;
      }
    }
  }
  EXPECT_FALSE(em::Editor_Error_State.Flag);
}

TEST_F(ModelReset, TwiceIsOnceAndOnlyTheFixedTablesChange) {
  EXPECT_EQ(snapshot(), clean_);
  em::Editor_Reset_Job_Data();
  EXPECT_EQ(snapshot(), clean_);
  // No array allocated: none is made, the byte total stays.
  const std::int64_t total = em::Allocated_Memory;
  EXPECT_FALSE(em::Model_Arrays_Allocated);
  for (int i = 0; i < em::N_Model_Arrays; ++i) {
    em::With_Model_Array(i, [](auto& a) { EXPECT_FALSE(a.allocated()); });
  }
  EXPECT_EQ(em::Allocated_Memory, total);
}

// A model filled by the rule, then reset: every item but those the reader or
// the shell set before the call is what the reset of an empty model gives;
// the kept ones hold their values.
TEST_F(ModelReset, NothingOfTheEarlierFileSurvives) {
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  editor_model_test::fill_model();
  editor_model_test::fill_pattern_arrays();
  em::With_Model_Array(em::Array_Index("RJAC"), [](auto& a) { std::memset(static_cast<void*>(a.data()), 0x5A, a.size() * sizeof(*a.data())); });
  em::With_Model_Array(em::Array_Index("Code_ph"), [](auto& a) { std::memset(static_cast<void*>(a.data()), 7, a.size() * sizeof(*a.data())); });
  em::Set_Editor_Error("earlier failure");
  const Snapshot filled = snapshot();
  std::vector<em::WGHT_Record> wght(em::Refinement_Arrays.WGHT.data(),
                                    em::Refinement_Arrays.WGHT.data() + em::Refinement_Arrays.WGHT.size());
  const std::int64_t total = em::Allocated_Memory;

  em::Editor_Reset_Job_Data();

  const Snapshot after = snapshot();
  const auto& items = em::Model_Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].flat()) continue;
    if (kept_by_reset(items[i])) {
      EXPECT_EQ(after[i], filled[i]) << items[i].name << " not kept";
    } else {
      EXPECT_EQ(after[i], clean_[i]) << items[i].block << "." << items[i].name << " keeps the earlier file";
    }
  }
  for (int k = 1; k <= em::Max_Phases; ++k) {
    EXPECT_TRUE(em::Phase_Space_Group(k).Ops.empty()) << k;
    EXPECT_EQ(em::Phase_Space_Group(k).Number, 0);
    EXPECT_EQ(em::Phase_Magnetic_Group(k).Shubnikov_Number, 0);
    EXPECT_EQ(em::Phase_Cell(k).Volume, 0.0f);
    EXPECT_TRUE(em::Symmetry_Text_Lines.lines(k).empty());
  }
  EXPECT_FALSE(em::Editor_Error_State.Flag);
  EXPECT_TRUE(em::Editor_Error_State.Message.is_blank());
  // Arrays: cleared over their bounds (Code_ph to 1), shapes kept; WGHT as it was.
  for (int i = 0; i < em::N_Model_Arrays; ++i) {
    if (i == em::WGHT_Index) continue;
    em::With_Model_Array(i, [i](auto& a) {
      using T = typename std::remove_reference_t<decltype(a)>::value_type;
      ASSERT_TRUE(a.allocated());
      const bool code_ph = em::Array_Catalogue[static_cast<std::size_t>(i)].name == "Code_ph";
      T want{};
      if (code_ph) std::memset(static_cast<void*>(&want), 1, sizeof want);
      for (std::size_t e = 0; e < a.size(); ++e) {
        if (std::memcmp(&want, a.data() + e, sizeof(T)) != 0) {
          FAIL() << em::Array_Catalogue[static_cast<std::size_t>(i)].name << " element " << e;
        }
      }
    });
  }
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 3);
  ASSERT_EQ(em::Refinement_Arrays.WGHT.size(), wght.size());
  EXPECT_EQ(std::memcmp(em::Refinement_Arrays.WGHT.data(), wght.data(), wght.size() * sizeof(em::WGHT_Record)), 0);
  EXPECT_EQ(em::Allocated_Memory, total);
}

// The reset of a job the shell drops: nothing of the filled model is left
// but the file code (and the shape flag of a made table); every pattern slot
// is one to refine with weight 1, the data-file names and extensions blank.
TEST_F(ModelReset, TheWholeResetLeavesNothingOfTheJobBefore) {
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  editor_model_test::fill_model();
  const Snapshot filled = snapshot();
  em::Editor_Reset_Whole_Job();
  const Snapshot after = snapshot();
  const auto& items = em::Model_Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].flat()) continue;
    const std::string_view n = items[i].name;
    if (n == "File_Code" || n == "Laue_Names_Created") {
      EXPECT_EQ(after[i], filled[i]) << n << " not kept";
    } else if (n != "Pattern_Flags" && n != "W_PAT") {
      EXPECT_EQ(after[i], clean_[i]) << items[i].block << "." << n << " keeps the job before";
    }
  }
  for (int p = 1; p <= em::Max_Patterns; ++p) {
    EXPECT_EQ(em::Pattern_Tables.Pattern_Flags(p), 1) << p;
    EXPECT_EQ(em::Pattern_Tables.W_PAT(p), 1.0f) << p;
    EXPECT_TRUE(em::Pattern_Tables.Data_File_Ext(p).is_blank()) << p;
  }
  EXPECT_TRUE(em::Job_Controls.Job_Title.is_blank());
  EXPECT_FALSE(em::Job_Controls.Single_Pattern_Layout);
}

// One slot reset alone equals the same slot after the whole reset (slots 2
// on of an empty model), the pattern's W_PAT and flag apart; every other slot
// keeps its contents.
TEST_F(ModelReset, OneSlotIsResetAsTheWholeResetLeavesIt) {
  const struct {
    em::Slot_Kind kind;
    int slot;
  } cases[] = {{em::Slot_Kind::Pattern, 1}, {em::Slot_Kind::Pattern, 4}, {em::Slot_Kind::Pattern, 7},
               {em::Slot_Kind::Phase, 1},   {em::Slot_Kind::Phase, 2},   {em::Slot_Kind::Phase, 16}};
  const Snapshot reference = snapshot();
  const auto& items = em::Model_Items();
  for (const auto& c : cases) {
    const bool pattern = c.kind == em::Slot_Kind::Pattern;
    const std::string what = (pattern ? "pattern " : "phase ") + std::to_string(c.slot);
    SCOPED_TRACE(what);
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    editor_model_test::fill_model();
    editor_model_test::fill_pattern_arrays();
    const Snapshot filled = snapshot();
    const std::vector<float> filled_fobs(em::Refinement_Arrays.FOBS.data(),
                                         em::Refinement_Arrays.FOBS.data() + em::Refinement_Arrays.FOBS.size());
    if (pattern) {
      em::Editor_Reset_Pattern_Slot(c.slot);
    } else {
      em::Editor_Reset_Phase_Slot(c.slot);
    }
    const Snapshot now = snapshot();
    const int other = c.slot == 1 ? 2 : 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& it = items[i];
      if (!it.flat()) continue;
      if (it.dim_of(c.kind) < 0) {
        EXPECT_EQ(now[i], filled[i]) << it.name << " changed";
        continue;
      }
      const auto got = slot_bytes(it, c.kind, c.slot);
      if (pattern && (it.name == "W_PAT" || it.name == "Pattern_Flags")) {
        float w = 0.0f;
        int f = 0;
        if (it.name == "W_PAT") {
          std::memcpy(&w, got.data(), 4);
          EXPECT_EQ(w, 1.0f);
        } else {
          std::memcpy(&f, got.data(), 4);
          EXPECT_EQ(f, 1);
        }
        continue;
      }
      // The whole reset's slot 2 of an empty model.
      EXPECT_EQ(got, slot_bytes(it, c.kind, 2, reference[i].data())) << it.block << "." << it.name;
      EXPECT_EQ(slot_bytes(it, c.kind, other), slot_bytes(it, c.kind, other, filled[i].data()))
          << it.name << " slot " << other;
    }
    if (!pattern) {
      EXPECT_TRUE(em::Phase_Space_Group(c.slot).Ops.empty());
      EXPECT_EQ(em::Phase_Magnetic_Group(c.slot).Shubnikov_Number, 0);
      EXPECT_TRUE(em::Symmetry_Text_Lines.lines(c.slot).empty());
      EXPECT_EQ(em::Phase_Space_Group(other).Number, 100 + other);
    } else {
      // The slot's array columns cleared, its WGHT record new.
      auto& fobs = em::Refinement_Arrays.FOBS;
      if (c.slot <= fobs.extent(2)) {
        for (int r = 1; r <= fobs.extent(1); ++r) EXPECT_EQ(fobs(r, c.slot), 0.0f);
        const int keep = c.slot == 1 ? 2 : 1;
        EXPECT_EQ(std::memcmp(&fobs(1, keep), &filled_fobs[static_cast<std::size_t>((keep - 1) * fobs.extent(1))],
                              sizeof(float) * static_cast<std::size_t>(fobs.extent(1))),
                  0);
      }
      if (c.slot <= em::Refinement_Arrays.WGHT.extent(1)) {
        const em::WGHT_Record fresh{};
        EXPECT_EQ(std::memcmp(&em::Refinement_Arrays.WGHT(c.slot), &fresh, sizeof fresh), 0);
      }
    }
    em::Editor_Free_Refinement_Arrays();
  }
}

// The reset passes over the tables and arrays untouched since the last one;
// every way of writing into one (an element, the storage, a fill, a slot
// move, an array element or its storage) makes the next reset clear it.
TEST_F(ModelReset, WhatWasWrittenSinceTheLastResetIsClearedAgain) {
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  em::Editor_Reset_Job_Data();
  const Snapshot before = snapshot();
  em::Phase_Tables.Op_Rotation_Index(3, 2) = 7;
  em::Atom_Tables.Dep.data()[5] = 9;
  em::Job_Tables.Basis_Real.fill(2.0f);
  em::Phase_Tables.Nat(1) = 4;
  em::Move_Slots(em::Slot_Kind::Phase, 5, 1, 1);
  em::Refinement_Arrays.HSS(1) = 3.0f;
  em::Refinement_Arrays.FF.data()[0] = 4.0f;
  em::Editor_Reset_Job_Data();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(em::Phase_Tables.Nat(5), 0);
  EXPECT_EQ(em::Refinement_Arrays.HSS(1), 0.0f);
  EXPECT_EQ(em::Refinement_Arrays.FF.data()[0], 0.0f);
}
