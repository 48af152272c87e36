// Deleting and copying patterns and phases: every item of the model filled
// by a rule, and after the operation every entry equal to the rule's value of
// the slot it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_model/tests/model_fill.h"

namespace em = qv::editor_model;
using editor_model_test::expect_model;
using editor_model_test::expect_pattern_array;
using editor_model_test::same_slot;
using editor_model_test::Slot_Map;

namespace {

// The model, its allocated arrays and the counts are process-wide, so the fixture builds them anew
// for each case and returns them to their initial state afterwards. Slots are compared by where
// their value came from: a map takes a slot number after the operation and gives the slot whose
// filled value it must hold.
class ModelMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    em::Set_Editor_Message_Recorder([this](std::string_view t) { messages_.emplace_back(t); });
  }
  void TearDown() override {
    em::Set_Editor_Message_Recorder({});
    em::Editor_Free_Refinement_Arrays();
    em::Allocated_Memory = em::Initial_Allocated_Memory;
    em::Run_Dimensions = em::Run_Dimensions_Type{};
    em::Editor_Reset_Job_Data();
    em::Job_Controls.Nph = 0;
  }
  // A model of `npatt` patterns with arrays, every item by the rule.
  void start_patterns(int npatt) {
    // Arrays of the previous case have another pattern count, so they are released before the
    // dimensions change.
    em::Editor_Free_Refinement_Arrays();
    em::Run_Dimensions = {7, 3, 2, 5, npatt};
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    editor_model_test::fill_model();
    editor_model_test::fill_pattern_arrays();
    // Only messages of the operation under test may remain, since the refusal tests compare the
    // whole list.
    messages_.clear();
  }
  // A model of phases with the atom counts `nat`, every item by the rule.
  void start_phases(const std::vector<int>& nat) {
    // The fill also writes Nph and Nat, so the counts of the case have to be set after it. They
    // then no longer follow the rule, which is why the phase tests pass "Nat" and "Nph" to
    // expect_model as exceptions and check them separately.
    editor_model_test::fill_model();
    em::Job_Controls.Nph = static_cast<int>(nat.size());
    for (std::size_t k = 0; k < nat.size(); ++k) em::Phase_Tables.Nat(static_cast<int>(k) + 1) = nat[k];
    nat_ = nat;
    messages_.clear();
  }
  std::vector<std::string> messages_;
  std::vector<int> nat_;
};

// The deletion's map: slots i to n - 1 take the next slot's entries, slot n
// keeps its own.
Slot_Map deletion(int i, int n) {
  // Deleting slot 2 of 3 gives 1, 3, 3 for slots 1 to 3: the last slot is not cleared, and slots
  // beyond n are untouched. The numbers are captured by value, so the map stays valid after this
  // function returns.
  return [i, n](int s) { return s >= i && s < n ? s + 1 : s; };
}

}  // namespace

// The model's fixed per-pattern set is the table of 160 items, in order,
// with their elements and extents.
TEST_F(ModelMoves, PerPatternSetIsTheTable) {
  // Comment lines, blank lines and the heading that starts with "number" are skipped; the rest
  // must come to 160 rows.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/per_pattern_items.csv");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("number", 0) == 0) continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    rows.push_back(f);
  }
  ASSERT_EQ(rows.size(), 160u);
  // Indexed directly by item number from 1 to 160, with entry 0 left empty. Items numbered 0 are
  // outside the table and are passed over.
  std::vector<const em::Model_Item*> set(161, nullptr);
  for (const auto& it : em::Model_Items()) {
    if (it.number == 0) continue;
    ASSERT_EQ(set[static_cast<std::size_t>(it.number)], nullptr) << it.name << " numbered twice";
    set[static_cast<std::size_t>(it.number)] = &it;
  }
  for (const auto& r : rows) {
    const auto* it = set[static_cast<std::size_t>(std::stoi(r[0]))];
    ASSERT_NE(it, nullptr) << r[1];
    EXPECT_EQ(it->name, r[1]);
    std::string element;
    // Text items carry their length in the name, so an element of 16 bytes reads "text16" and a
    // changed length fails as a changed type would.
    switch (it->element) {
      case em::Element_Kind::Integer: element = "integer"; break;
      case em::Element_Kind::Real: element = "real"; break;
      case em::Element_Kind::Text: element = "text" + std::to_string(it->element_bytes); break;
      default: element = "other"; break;
    }
    EXPECT_EQ(element, r[2]) << r[1];
    const em::Item_Layout l = it->layout();
    std::string extents;
    // Extents are joined by single blanks as in the table, so extents 3 and 7 read "3 7".
    for (int d = 0; d < l.rank; ++d) extents += (d ? " " : "") + std::to_string(l.extents[static_cast<std::size_t>(d)]);
    EXPECT_EQ(extents, r[3]) << r[1];
    // The dimension index counts from 0: an item of rank 2 has its patterns in dimension 1.
    EXPECT_EQ(it->pattern_dim, l.rank - 1) << r[1] << ": the pattern is the last index";
  }
}

TEST_F(ModelMoves, DeletingAPatternMovesEveryItem) {
  // Covers the first, a middle and the last pattern, and the largest model of 7.
  const struct {
    int npatt, i;
  } cases[] = {{3, 1}, {3, 2}, {7, 1}, {4, 4}};
  for (const auto& c : cases) {
    const std::string what = "delete " + std::to_string(c.i) + " of " + std::to_string(c.npatt);
    SCOPED_TRACE(what);
    start_patterns(c.npatt);
    ASSERT_TRUE(em::Editor_Delete_Pattern(c.i));
    // The deletion moves entries and shrinks the arrays but leaves the pattern count as it was.
    EXPECT_EQ(em::Run_Dimensions.NPATT, c.npatt);
    // Int, Anm, the VARY lines, the resolution and Laue values travel too.
    expect_model(deletion(c.i, c.npatt), same_slot, same_slot, what);
    const int i = c.i, n = c.npatt;
    // The allocated arrays really lose a slot, unlike the fixed tables, so no duplicate stays at
    // the end: deleting 2 of 3 leaves two slots holding the old 1 and 3.
    auto map = [i](int k) { return k < i ? k : k + 1; };
    for (int index : em::Pattern_Array_Indices) {
      // The Y array has at least two pattern slots. With two patterns, a deletion would leave 2
      // slots here and 1 in the other arrays.
      expect_pattern_array(index, index == em::Y_Index ? std::max(2, n - 1) : n - 1, map, what);
    }
    expect_pattern_array(em::WGHT_Index, n - 1, map, what + " WGHT");
  }
}

TEST_F(ModelMoves, CopyingAPatternCopiesEveryItem) {
  // The first case fills the seventh and last pattern slot; the second grows a model of one
  // pattern.
  const struct {
    int npatt, ip;
  } cases[] = {{6, 6}, {1, 1}, {3, 2}};
  for (const auto& c : cases) {
    const std::string what = "copy " + std::to_string(c.ip) + " of " + std::to_string(c.npatt);
    SCOPED_TRACE(what);
    start_patterns(c.npatt);
    ASSERT_TRUE(em::Editor_Copy_Pattern(c.ip));
    EXPECT_EQ(em::Run_Dimensions.NPATT, c.npatt);
    const int n = c.npatt + 1, ip = c.ip;
    // Only the new slot n changes. Copying 2 of 3 gives slot 4 the values of slot 2, and slots 1
    // to 3 keep theirs.
    auto map = [n, ip](int s) { return s == n ? ip : s; };
    expect_model(map, same_slot, same_slot, what);
    for (int index : em::Pattern_Array_Indices) {
      expect_pattern_array(index, index == em::Y_Index ? std::max(2, n) : n, map, what);
    }
    expect_pattern_array(em::WGHT_Index, n, map, what + " WGHT");
  }
}

TEST_F(ModelMoves, PatternRefusalsChangeNothing) {
  const struct {
    const char* what;
    int npatt;
    bool copy;
    int number;
    std::string message;
  } cases[] = {
      {"copy an eighth", 7, true, 1,
       " => Error copying the Pattern. You already have the maximum number of patterns allowed!"},
      {"copy pattern 0", 3, true, 0, " => Error copying the Pattern. Pattern number out of range!"},
      {"copy pattern 4 of 3", 3, true, 4, " => Error copying the Pattern. Pattern number out of range!"},
      {"delete pattern 0", 3, false, 0, " => Error deleting the Pattern. Pattern number out of range!"},
      {"delete pattern 4 of 3", 3, false, 4, " => Error deleting the Pattern. Pattern number out of range!"},
      {"delete the only one", 1, false, 1,
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_patterns(c.npatt);
    // Equal memory before and after shows that the refusal comes before any array is enlarged.
    const std::int64_t before = em::Allocated_Memory;
    EXPECT_FALSE(c.copy ? em::Editor_Copy_Pattern(c.number) : em::Editor_Delete_Pattern(c.number));
    // Exactly one message is expected, so a second check that also reports would fail.
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    EXPECT_EQ(em::Allocated_Memory, before);
    expect_model(same_slot, same_slot, same_slot, c.what);
    expect_pattern_array(em::Array_Index("REFS"), c.npatt, same_slot, c.what);
  }
  // A copy whose arrays cannot grow copies nothing.
  start_patterns(2);
  // Turns down the array KR alone, so the increase fails part of the way through. The model and KR
  // must then still be those of two patterns.
  em::Set_Editor_Allocation_Check([](std::string_view name) { return name != "KR"; });
  EXPECT_FALSE(em::Editor_Copy_Pattern(1));
  // The check is process-wide and would make allocations in later tests fail.
  em::Set_Editor_Allocation_Check({});
  expect_model(same_slot, same_slot, same_slot, "failed increase");
  expect_pattern_array(em::Array_Index("KR"), 2, same_slot, "failed increase");
}

TEST_F(ModelMoves, DeletingAPhaseMovesItsTablesAndAtoms) {
  const struct {
    std::vector<int> nat;
    int phase;
  } cases[] = {
      {{2, 3, 1}, 1},                                              // atoms 3 to 830 to 1 to 828
      {{2, 3, 1}, 3},                                              // the last phase
      {{2, 0, 4}, 2},                                              // a phase without atoms
      {std::vector<int>(16, 1), 2},                                // a full model
  };
  for (const auto& c : cases) {
    const std::string what = "delete phase " + std::to_string(c.phase) + " of " + std::to_string(c.nat.size());
    SCOPED_TRACE(what);
    start_phases(c.nat);
    ASSERT_TRUE(em::Editor_Delete_Phase(c.phase));
    const int nph = static_cast<int>(c.nat.size());
    // As with patterns, the count in use is not lowered by the deletion.
    EXPECT_EQ(em::Job_Controls.Nph, nph);
    int first = 0;
    for (int k = 1; k < c.phase; ++k) first += c.nat[static_cast<std::size_t>(k - 1)];
    const int gone = c.nat[static_cast<std::size_t>(c.phase - 1)];
    // Atoms of all phases lie one after another in one table, so the whole tail moves down by the
    // number removed. For the third phase of {2, 3, 1}, first is 5 and gone is 1: slots 6 to 829
    // take 7 to 830, and slot 830 keeps its entry. With no atoms to remove the map changes
    // nothing.
    const Slot_Map atoms = [first, gone](int s) {
      return s > first && s <= em::Max_Atoms - gone ? s + gone : s;
    };
    expect_model(same_slot, deletion(c.phase, nph), atoms, what, {"Nat", "Nph"});
    for (int k = 1; k <= nph; ++k) {
      // Nat moves like the other phase tables, last slot included: deleting phase 1 of {2, 3, 1}
      // leaves 3, 1, 1.
      const int from = deletion(c.phase, nph)(k);
      EXPECT_EQ(em::Phase_Tables.Nat(k), c.nat[static_cast<std::size_t>(from - 1)]) << k;
    }
  }
}

TEST_F(ModelMoves, CopyingAPhaseCopiesItsTablesAndAtoms) {
  const struct {
    std::vector<int> nat;
    int ip;
  } cases[] = {
      {{2, 3}, 1},    // atom slots 6 to 830 take slots 1 to 825
      {{2, 3}, 2},    // the last phase: its atoms right after it
      {{2, 0}, 2},    // no atoms: the slots after the last atom take the entries from the phase's position
      {{826, 2}, 2},  // 828 atoms and 2 more: exactly 830
  };
  for (const auto& c : cases) {
    const std::string what = "copy phase " + std::to_string(c.ip) + " of " + std::to_string(c.nat.size());
    SCOPED_TRACE(what);
    start_phases(c.nat);
    ASSERT_TRUE(em::Editor_Copy_Phase(c.ip));
    const int nph = static_cast<int>(c.nat.size()), n = nph + 1;
    int in_use = 0, first = 0;
    for (int k = 1; k <= nph; ++k) in_use += c.nat[static_cast<std::size_t>(k - 1)];
    for (int k = 1; k < c.ip; ++k) first += c.nat[static_cast<std::size_t>(k - 1)];
    // Every slot behind the atoms in use is filled, not just those of the copied phase. For phase
    // 2 of {2, 3}, in_use is 5 and first is 2, so slots 6 to 8 take atoms 3 to 5, and slot 9 takes
    // what slot 6 held before the copy. For {2, 0} both are 2 and each slot keeps its own entry.
    const Slot_Map atoms = [in_use, first](int s) { return s > in_use ? first + s - in_use : s; };
    const Slot_Map phases = [n, ip = c.ip](int s) { return s == n ? ip : s; };
    expect_model(same_slot, phases, atoms, what, {"Nat", "Nph"});
    EXPECT_EQ(em::Phase_Tables.Nat(n), c.nat[static_cast<std::size_t>(c.ip - 1)]);
    // The new phase is filled in slot n, but the count still excludes it.
    EXPECT_EQ(em::Job_Controls.Nph, nph);
  }
  // The copy's space group has operators of its own.
  start_phases({2, 3});
  ASSERT_TRUE(em::Editor_Copy_Phase(1));
  // Changing and then emptying the copy's operators must not reach phase 1, which still has its
  // one operator with the filled translation 0.125. A copy that shared the list would fail here.
  em::Phase_Space_Group(3).Ops[0].Translation[0] = 0.75f;
  em::Phase_Space_Group(3).Ops.clear();
  EXPECT_EQ(em::Phase_Space_Group(1).Ops.size(), 1u);
  EXPECT_EQ(em::Phase_Space_Group(1).Ops[0].Translation[0], 0.125f);
}

// The special reflections of a phase sit behind those of the phases ahead
// of it in the same pattern (the reader's and the writer's layout): a phase
// that moves down or is copied to the end takes its values along.
TEST_F(ModelMoves, SpecialReflectionsFollowTheirPhase) {
  // The position of a block depends on the counts of the phases ahead, so moving a phase means
  // moving its values to other slot numbers as well as to another phase index.
  auto& t = em::Phase_Pattern_Tables;
  const std::vector<int> counts = {2, 1, 3};
  // Wipes the filled values first, so that a nonzero entry can only come from a block written
  // below, and gives reflections to pattern 2 alone.
  auto setup = [&] {
    start_phases({1, 1, 1});
    for (int p = 1; p <= em::Max_Phases; ++p) {
      em::Phase_Tables.Spec_Slot_Base(p) = 97 + p;  // Furth differs by phase
      for (int n = 1; n <= em::Max_Patterns; ++n) {
        t.Nsp_Ref(p, n) = 0;
        for (int s = 1; s <= em::N_Phase_Slots; ++s) {
          t.Phase_Param_Value(p, s, n) = 0.0f;
          t.Phase_Param_Code(p, s, n) = 0.0f;
          t.Phase_Param_Number(p, s, n) = 0;
        }
      }
    }
    int before = 0;
    for (int p = 1; p <= 3; ++p) {
      t.Nsp_Ref(p, 2) = counts[static_cast<std::size_t>(p - 1)];
      for (int k = 1; k <= counts[static_cast<std::size_t>(p - 1)]; ++k)
        for (int i = 0; i < 5; ++i) {
          // Five slots for each reflection, counted on through the phases. Phase 2 has base 99 and
          // two reflections ahead of it, so its first one starts at 99 + 5 * 3 - 4 = 110 and ends
          // at 114.
          const int slot = em::Phase_Tables.Spec_Slot_Base(p) + 5 * (before + k) - 4 + i;
          // The numbers spell out their origin: item 3 of reflection 1 of phase 2 has value 213,
          // code -213 and parameter number 2013, so a misplaced entry shows where it came from.
          t.Phase_Param_Value(p, slot, 2) = 100.0f * p + 10.0f * k + i;
          t.Phase_Param_Code(p, slot, 2) = -(100.0f * p + 10.0f * k + i);
          t.Phase_Param_Number(p, slot, 2) = 1000 * p + 10 * k + i;
        }
      before += counts[static_cast<std::size_t>(p - 1)];
    }
  };
  // Where the writer looks for reflection k of phase p: the value it finds.
  auto value_at = [&](int p, int k, int i) {
    // Uses the counts and the base as they stand after the operation; a negative count adds no
    // reflections.
    int before = 0;
    for (int q = 1; q < p; ++q) before += std::max(t.Nsp_Ref(q, 2), 0);
    const int slot = em::Phase_Tables.Spec_Slot_Base(p) + 5 * (before + k) - 4 + i;
    return std::tuple(t.Phase_Param_Value(p, slot, 2), t.Phase_Param_Code(p, slot, 2), t.Phase_Param_Number(p, slot, 2));
  };
  // Phase p must now hold the block that setup wrote for phase `from`. The number of reflections
  // compared is the count found at p.
  auto expect_block = [&](int p, int from) {
    for (int k = 1; k <= t.Nsp_Ref(p, 2); ++k)
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(value_at(p, k, i), std::tuple(100.0f * from + 10.0f * k + i, -(100.0f * from + 10.0f * k + i),
                                               1000 * from + 10 * k + i))
            << "phase " << p << " (was " << from << ") reflection " << k << " item " << i;
  };
  setup();
  ASSERT_TRUE(em::Editor_Delete_Phase(1));
  // With the first phase's two reflections gone, the other two blocks start two reflections
  // earlier than before.
  expect_block(1, 2);
  expect_block(2, 3);
  // Nothing is left behind the moved block of the last phase.
  const int base = em::Phase_Tables.Spec_Slot_Base(2);
  // The last phase now ends at reflection 1 + 3 = 4, its old block at 2 + 1 + 3 = 6. The ten slots
  // between must be 0, or stale values would lie behind the block.
  for (int s = base + 5 * (1 + 3) + 1; s <= base + 5 * (2 + 1 + 3); ++s) EXPECT_EQ(t.Phase_Param_Value(2, s, 2), 0.0f) << s;

  setup();
  // The copy becomes phase 4 and has all six reflections of the others ahead of it, so its single
  // reflection is the seventh in the layout, whereas in phase 2 it was the third.
  ASSERT_TRUE(em::Editor_Copy_Phase(2));
  // The copy leaves the count at 3, so the test raises it as the caller has to.
  em::Job_Controls.Nph = 4;
  expect_block(4, 2);
  expect_block(2, 2);
  expect_block(3, 3);

  // A copy whose block would run past the slots is refused, nothing moved.
  setup();
  // Phase 3 itself still fits: with base 100 and three reflections ahead, its block ends at least
  // five slots before the end of the table. A copy would start behind that block and need as many
  // slots again.
  t.Nsp_Ref(3, 2) = (em::N_Phase_Slots - 120) / 5;
  const float before_copy = t.Phase_Param_Value(4, 1, 2);
  EXPECT_FALSE(em::Editor_Copy_Phase(3));
  EXPECT_EQ(t.Phase_Param_Value(4, 1, 2), before_copy);
}

TEST_F(ModelMoves, PhaseRefusalsChangeNothing) {
  // The limits are tried just past their edge: 825 + 3 atoms and a copy of the 3 make 831 against
  // 830 slots. In the last row the counts already add up to 840, so the deletion is refused
  // although phase 2 exists. With no phase at all, the message about that comes instead of the one
  // about the range.
  const struct {
    const char* what;
    std::vector<int> nat;
    bool copy;
    int number;
    std::string message;
  } cases[] = {
      {"a 17th phase", std::vector<int>(16, 1), true, 1,
       " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {"828 atoms and 3 more", {825, 3}, true, 2,
       " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
      {"copy phase 0", {1, 2}, true, 0, " => Error copying the Phase. Phase number out of range!"},
      {"copy phase 3 of 2", {1, 2}, true, 3, " => Error copying the Phase. Phase number out of range!"},
      {"no phase", {}, false, 1, " => Error deleting Phase. None phase is defined at the moment!"},
      {"delete phase 3 of 2", {1, 2}, false, 3, " => Error deleting Phase. Phase number out of range!"},
      {"atoms past the table", {800, 40}, false, 2, " => Error deleting Phase. Atom counts out of range!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_phases(c.nat);
    EXPECT_FALSE(c.copy ? em::Editor_Copy_Phase(c.number) : em::Editor_Delete_Phase(c.number));
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    expect_model(same_slot, same_slot, same_slot, c.what, {"Nat", "Nph"});
  }
}
