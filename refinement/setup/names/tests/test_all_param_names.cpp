// The list of all names of a composite job, every name read back to the item
// that wrote it, and the parser's cases.
#include <string>

#include <gtest/gtest.h>

#include "refinement/setup/names/names.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using names::Param_Name_Record;

namespace {

// The run tables are globals shared by all tests, so SetUp puts back default ones before each
// test. The job itself is built only when a test calls composite(), which relies on those defaults
// for every field it does not set.
class AllNames : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Phase_Pattern_Tables = tables::Phase_Pattern_Tables_Type{};
    tables::Pattern_Tables = tables::Pattern_Tables_Type{};
    tables::Phase_Line_Tables = tables::Phase_Line_Tables_Type{};
    tables::Atom_Tables = tables::Atom_Tables_Type{};
    tables::Job_Controls = tables::Job_Controls_Type{};
    tables::Run_Dimensions = tables::Run_Dimensions_Type{};
  }
  // Phases 1 to 12 (1, 9, 10 and 12 with atoms of every N_t and every
  // description), patterns 1 to 12 of every kind of data.
  void composite() {
    auto& jc = tables::Job_Controls;
    jc.Nph = 12;
    tables::Run_Dimensions.NPATT = 12;
    const struct {
      int phase, jbt, isy, hel, nvk;
      const char* flag;
      std::vector<std::pair<const char*, int>> atoms;  // label, N_t
    } ph[] = {
        {1, 1, 0, 0, 2, "N", {{"Fe1", 1}, {"O1", 0}, {"O10", 2}}},
        {9, -4, 0, 0, 0, "N", {{"RGB_O1", 0}, {"C1", 0}}},
        {10, -1, -2, 0, 1, "Y", {{"Mn", 3}, {"X", 4}}},
        {12, 5, 0, 0, 0, "N", {{"Cu2", 1}, {"Bi", 5}}},
    };
    // Atom numbers run on across the phases: Fe1, O1 and O10 of phase 1 are 1 to 3, RGB_O1 and C1
    // of phase 9 are 4 and 5, Mn and X are 6 and 7, Cu2 and Bi are 8 and 9. The parser cases
    // expect these numbers.
    int atom = 0;
    for (int p = 1; p <= 12; ++p) tables::Phase_Tables(p).Nat = 0;
    for (const auto& d : ph) {
      auto& e = tables::Phase_Tables(d.phase);
      e.Jbt = d.jbt;
      e.Isy = d.isy;
      e.Hel = d.hel;
      e.Nvk = d.nvk;
      e.Nvk_Opposites = d.flag;
      e.Nat = static_cast<int>(d.atoms.size());
    }
    // Atoms follow phase by phase.
    for (int p = 1; p <= 12; ++p)
      for (const auto& d : ph)
        if (d.phase == p)
          for (const auto& [label, nt] : d.atoms) {
            auto& a = tables::Atom_Tables(++atom);
            a.Label = label;
            a.N_t = nt;
          }
    auto& p1 = tables::Phase_Tables(1);
    p1.Furth = 2;
    p1.Special_Reflection_Base = 99;
    auto& tls = tables::Phase_Line_Tables(1).TLS_Names;
    // Entry 0 is left empty because the further names count from 1. They answer to slots 98 and
    // 99, so Tls22 reads back as slot 99 and the first special reflection starts at slot 100.
    tls.resize(3);
    tls[1] = "Tls11";
    tls[2] = "Tls22";
    tables::Phase_Pattern_Tables(1, 1).Nsp_Ref = 1;
    tables::Phase_Tables(10).N_Domains = 2;
    tables::Phase_Pattern_Tables(10, 12).Irf = 4;
    tables::Phase_Pattern_Tables(9, 1).Irf = 4;
    tables::Phase_Line_Tables(12).ModS = 101;
    // Both arrays are indexed by pattern number, with entry 0 as filler. The sign of nba goes to
    // Background_Sign and its size to Nba, so -3 becomes Nba 3 with sign -1.
    const int uni[] = {0, 0, 1, 2, 0, 0, 1, 10, 0, 0, 2, 0, 1};
    const int nba[] = {0, 0, 5, -1, -3, -4, 1, -2, 0, 2, 1, -5, 3};
    for (int n = 1; n <= 12; ++n) {
      auto& p = tables::Pattern_Tables(n);
      p.Uni = uni[n];
      p.Nba = std::abs(nba[n]);
      p.Background_Sign = nba[n] < 0 ? -1 : 1;
      tables::Phase_Pattern_Tables(1, n).Npr = n % 2 == 0 ? 11 : 5;
    }
  }
};

// What the list holds for the composite job, counted independently of the
// writer: (13 + b) per pattern, the atom slots by N_t, three per vector, and
// 1800 slots of every phase in every pattern.
TEST_F(AllNames, ListHoldsExactlyTheNamesWritten) {
  composite();
  // Starts at -1 so that a call leaving it untouched could not pass for a result.
  int count = -1;
  names::Build_All_Param_Names(count);
  // Background names per pattern, to be kept in step with nba in composite(). Here 0 gives six
  // names, 2, 3 and 5 give as many, and 1 gives none; with a negative sign 1 and 4 give 18, 3
  // gives 12, and 2 and 5 give none.
  const int b[] = {0, 6, 5, 18, 12, 18, 0, 0, 6, 2, 0, 0, 3};
  int globals = 0;
  for (int n = 1; n <= 12; ++n) globals += 13 + b[n];
  // Fe1 12, O1 5, O10 18 | RGB_O1 15, C1 15 | Mn 18, X 32 | Cu2 12, Bi 32.
  const int atoms = 12 + 5 + 18 + 15 + 15 + 18 + 32 + 12 + 32;
  // The vectors of a flagged phase are all named: 2 + 1 vectors.
  const int vectors = 3 * 3;
  // Worked out: 12 * 13 + 70 = 226 globals, 159 atom slots, 9 vector components and 259200 phase
  // slots make 259594 entries. Slots without a name count too, since each keeps its place as a
  // blank entry.
  EXPECT_EQ(count, globals + atoms + vectors + 1800 * 12 * 12);
  EXPECT_EQ(static_cast<int>(names::All_Param_Names.size()), count);
  EXPECT_EQ(names::All_Param_Names.front().trimmed(), "Zero_pat1");
  EXPECT_EQ(names::All_Param_Names.back().trimmed(), "Chir_frac_ph12_pat12");  // slot 1800 of phase 12
}

// The list carries no description of its entries, so the loops below rebuild the writer's order:
// globals by pattern, then each phase's atoms followed by its vectors, then the phase slots. One
// entry too many or too few shifts every later comparison.
TEST_F(AllNames, EveryNameWrittenReadsBackToItsOwnItem) {
  composite();
  int count = 0;
  names::Build_All_Param_Names(count);
  // Walk the list in the writer's order, knowing what each entry is.
  std::size_t i = 0;
  int checked = 0;
  // Takes the next list entry and compares what the parser makes of it with the wanted record.
  // ASSERT_LT leaves just the lambda, so it prevents a read past the end while the outer loops run
  // on.
  auto expect = [&](Param_Name_Record want) {
    ASSERT_LT(i, names::All_Param_Names.size());
    const auto text = names::All_Param_Names[i++].trimmed();
    // A blank entry has already moved the cursor on, so the walk stays in step although there is
    // nothing to parse.
    if (text.empty()) return;
    Param_Name_Record got;
    int status = -1;
    names::Parse_Param_Name(text, got, status);
    ++checked;
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(got.kind, want.kind) << text;
    EXPECT_EQ(got.slot, want.slot) << text;
    EXPECT_EQ(got.atom, want.atom) << text;
    EXPECT_EQ(got.vector, want.vector) << text;
    EXPECT_EQ(got.phase, want.phase) << text;
    EXPECT_EQ(got.pattern, want.pattern) << text;
  };
  const int b[] = {0, 6, 5, 18, 12, 18, 0, 0, 6, 2, 0, 0, 3};
  for (int n = 1; n <= 12; ++n)
    for (int s = 1; s <= 13 + b[n]; ++s) expect({1, s, 0, 0, 0, n});
  // Phase and slot count of each atom, in the order composite() numbers them; the counts are the
  // terms of the atom sum in the test above.
  const std::pair<int, int> atoms[] = {{1, 12}, {1, 5}, {1, 18}, {9, 15}, {9, 15}, {10, 18}, {10, 32}, {12, 12}, {12, 32}};
  int a = 0, last_phase = 0;
  for (const auto& [p, m] : atoms) {
    // A phase's vectors follow its last atom, so they are expected when the phase changes: six
    // entries on going from 1 to 9, three on going from 10 to 12. Phase 12 has no vectors, so
    // nothing is left over after the loop.
    if (p != last_phase && last_phase != 0) {
      for (int v = 1; v <= tables::Phase_Tables(last_phase).Nvk; ++v)
        for (int c = 1; c <= 3; ++c) expect({4, c, 0, v, last_phase, 0});
    }
    last_phase = p;
    ++a;
    for (int s = 1; s <= m; ++s) expect({2, s, a, 0, p, 0});
  }
  for (int n = 1; n <= 12; ++n)
    for (int p = 1; p <= 12; ++p)
      for (int s = 1; s <= 1800; ++s) expect({3, s, 0, 0, p, n});
  EXPECT_EQ(i, names::All_Param_Names.size());
  // Guards against a list so full of blanks that the walk would pass with hardly a name parsed.
  EXPECT_GT(checked, 4000);
}

// With Cry 3 the list starts with the 35 atom slots of phase 1, so Scale_ph1_pat1 stands at index
// 35. The other 40 entries are 20 slots for each of two phases; neither the 12 patterns nor the
// two vectors of phase 1 add to them.
TEST_F(AllNames, SearchRunsListAtomsAndTwentyPhaseSlots) {
  composite();
  tables::Job_Controls.Cry = 3;
  tables::Job_Controls.Nph = 2;
  tables::Phase_Tables(2).Nat = 0;
  int count = 0;
  names::Build_All_Param_Names(count);
  EXPECT_EQ(count, 12 + 5 + 18 + 40);
  EXPECT_EQ(names::All_Param_Names[0].trimmed(), "X_Fe1_ph1");
  EXPECT_EQ(names::All_Param_Names[35].trimmed(), "Scale_ph1_pat1");
}

// The record's fields run kind, slot, atom, vector, phase, pattern. Kind 1 is a global slot, 2 an
// atom slot, 3 a phase slot and 4 a vector component.
struct Parse_Case {
  const char* name;
  int status;
  Param_Name_Record r;
};

TEST_F(AllNames, ParserCases) {
  composite();
  // Many rows are pairs where one name begins like another: Lambda and Lambda_rat, Dtt1 and Dtt1t.
  // X_RGB_O1_ph9 must be slot 1 of the atom labelled RGB_O1, and X_RGB_RGB_O1_ph9 its slot 12.
  // Background k sits at slot 14 + k, so Bck_12 is 26, while Bck_287 would need slot 301, beyond
  // the 300 global slots.
  const Parse_Case cases[] = {
      {"Bck_12_pat2", 0, {1, 26, 0, 0, 0, 2}},
      {"  bck_12_PAT2", 0, {1, 26, 0, 0, 0, 2}},
      {"Lambda_rat_pat1", 0, {1, 13, 0, 0, 0, 1}},
      {"Lambda_pat1", 0, {1, 9, 0, 0, 0, 1}},
      {"Dtt1t_pat1", 0, {1, 5, 0, 0, 0, 1}},
      {"Dtt1_pat1", 0, {1, 2, 0, 0, 0, 1}},
      {"Laue_Abs_27_pat1", 0, {1, 39, 0, 0, 0, 1}},
      {"Rx_O1_ph1", 0, {2, 6, 2, 0, 1, 0}},
      {"X_O1_ph1", 0, {2, 1, 2, 0, 1, 0}},
      {"X_O10_ph1", 0, {2, 1, 3, 0, 1, 0}},
      {"X_RGB_RGB_O1_ph9", 0, {2, 12, 4, 0, 9, 0}},
      {"X_RGB_O1_ph9", 0, {2, 1, 4, 0, 9, 0}},
      {"X_C1_ph9", 0, {2, 1, 5, 0, 9, 0}},
      {"FF3_X_ph10", 0, {2, 21, 7, 0, 10, 0}},
      {"Mphas_Cu2_ph12", 0, {2, 8, 8, 0, 12, 0}},
      {"Scale10_ph1_pat1", 0, {3, 23, 0, 0, 1, 1}},
      {"Scale1_ph1_pat1", 0, {3, 1, 0, 0, 1, 1}},
      {"Chir_frac_ph2_pat1", 0, {3, 1800, 0, 0, 2, 1}},
      {"Shift2_ph1_pat1", 0, {3, 39, 0, 0, 1, 1}},
      {"Dom_x9_ph10_pat12", 0, {3, 23, 0, 0, 10, 12}},
      {"Shf7_ph1_pat1", 0, {3, 70, 0, 0, 1, 1}},
      {"D4_Shf1_ph12_pat3", 0, {3, 70, 0, 0, 12, 3}},
      {"PO_Frac_5_ph1_pat1", 0, {3, 94, 0, 0, 1, 1}},
      {"Tls22_ph1_pat1", 0, {3, 99, 0, 0, 1, 1}},
      {"DUS1_ref2_ph1_pat1", 0, {3, 99 + 5 + 4, 0, 0, 1, 1}},
      {"DHG2_ref1_ph1_pat1", 0, {3, 100, 0, 0, 1, 1}},
      {"Kz_1_ph1", 0, {4, 3, 0, 1, 1, 0}},
      {"Kx_10_ph12", 0, {4, 1, 0, 10, 12, 0}},
      // Nothing of the job, or out of range.
      {"Nothing_pat1", 1, {}},
      {"X_Zz_ph1", 1, {}},
      {"X_O1_ph99", 1, {}},
      {"Scale_ph1_pat81", 1, {}},
      {"Bck_287_pat1", 1, {}},
      {"Scale_phx_pat1", 1, {}},
      {"", 1, {}},
      {"Kx_0_ph1", 1, {}},
  };
  for (const auto& c : cases) {
    // The nines make sure that a failed parse clears the record: the rows with status 1 expect an
    // empty one, not leftovers from the caller.
    Param_Name_Record got{9, 9, 9, 9, 9, 9};
    int status = -1;
    names::Parse_Param_Name(c.name, got, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(got.kind, c.r.kind) << c.name;
    EXPECT_EQ(got.slot, c.r.slot) << c.name;
    EXPECT_EQ(got.atom, c.r.atom) << c.name;
    EXPECT_EQ(got.vector, c.r.vector) << c.name;
    EXPECT_EQ(got.phase, c.r.phase) << c.name;
    EXPECT_EQ(got.pattern, c.r.pattern) << c.name;
  }
}

}  // namespace
