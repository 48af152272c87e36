// The places of the searched parameters, their shifts and the kept
// solutions: where a parameter's places are found, how a move reaches every
// one of them (the domain populations kept in [0, 1] by halving, never
// without end), how a rejected move is put back exactly, how the table of
// kept solutions shifts and how a solution is applied and drawn.
#include "refinement/searches/parameter_places.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/runtime/uniform_random.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/tests/search_fixture.h"

using namespace qv;
namespace st = search_test;
using searches::Code_Lists;

namespace {

class Places : public ::testing::Test {
 protected:
  void SetUp() override {
    st::Fresh();
    st::Phase(1, 3, 2.0f);
  }
  void TearDown() override { st::Release(); }
  float& V(int a, int s) { return tables::Atom_Tables(a).Value[static_cast<std::size_t>(s)]; }
  tables::Magnetic_Domain_Set_Type& domains(int nd, bool chirality) {
    tables::Phase_Tables(1).Domain_Set_Index = 1;
    auto& set = tables::Magnetic_Domain_Sets[1];
    set.nd = nd;
    set.Chirality = chirality;
    return set;
  }
};

TEST_F(Places, ListsHoldFirstPlacesAtKAndFurtherPlacesAfterNre) {
  // Parameter 1 in three atom slots, 2 in one, 3 in two; 4 in an atom slot
  // and a phase slot (the atom wins); 5 only in a phase slot, 6 nowhere.
  st::Refine_Atom(1, 1, 1), st::Refine_Atom(2, 2, 1, -1.0f), st::Refine_Atom(3, 3, 1, 0.5f);
  st::Refine_Atom(1, 4, 2);
  st::Refine_Atom(2, 1, 3), st::Refine_Atom(3, 1, 3);
  st::Refine_Atom(1, 5, 4), st::Refine_Phase(1, 3, 4);
  st::Refine_Phase(1, 2, 5);
  for (int k = 1; k <= 6; ++k) st::Limit(k, k, 0.0f, 1.0f);
  searches::Build_Code_Lists(1, 1, 0, 3);
  const auto& L = Code_Lists;
  EXPECT_EQ(L.Code_Count, (std::vector<int>{0, 3, 1, 2, 1, -1, 0}));
  EXPECT_EQ(L.Atom_Code_List, (std::vector<int>{0, 65 + 1, 65 + 4, 130 + 1, 65 + 5, 0, 0, 130 + 2, 195 + 3, 195 + 1}));
  EXPECT_EQ(L.Phase_Code_List[5], 2);
  // A sweep: parameter 1 moves its three places and takes two further
  // entries, parameter 2 none, parameter 3 one.
  int jlink = 6;
  float d = 0.1f;
  bool halved = true;
  const float x1 = V(1, 1), y2 = V(2, 2), z3 = V(3, 3);
  searches::Apply_Config_Shift(1, 1, 1, jlink, L.Code_Count[1], L, d, halved);
  EXPECT_FALSE(halved);
  EXPECT_EQ(jlink, 8);
  EXPECT_FLOAT_EQ(V(1, 1), x1 + 0.1f);
  EXPECT_FLOAT_EQ(V(2, 2), y2 - 0.1f);
  EXPECT_FLOAT_EQ(V(3, 3), z3 + 0.05f);
  searches::Apply_Config_Shift(1, 1, 2, jlink, L.Code_Count[2], L, d, halved);
  EXPECT_EQ(jlink, 8);
  const float x3 = V(3, 1);
  searches::Apply_Config_Shift(1, 1, 3, jlink, L.Code_Count[3], L, d, halved);
  EXPECT_EQ(jlink, 9);
  EXPECT_FLOAT_EQ(V(3, 1), x3 + 0.1f);
  // No place: nothing moves.
  const auto before = tables::Atom_Tables(1).Value;
  searches::Apply_Config_Shift(1, 1, 6, jlink, 0, L, d, halved);
  EXPECT_EQ(tables::Atom_Tables(1).Value, before);
}

TEST_F(Places, SetValueMovesLaterPlacesByTheirMultipliersAndTakeReadsFirstPlaces) {
  st::Refine_Atom(1, 1, 1), st::Refine_Atom(2, 1, 1, -1.0f);
  st::Refine_Phase(1, 4, 2);
  st::Limit(1, 1, 0.0f, 1.0f), st::Limit(2, 2, 0.0f, 1.0f);
  V(1, 1) = 0.3f, V(2, 1) = 0.7f;
  tables::Phase_Parameters.Value(1, 4, 1) = 0.25f;
  std::vector<float> c;
  searches::Take_Model_Values(1, 1, 0, 3, c);
  EXPECT_EQ(c, (std::vector<float>{0.0f, 0.3f, 0.25f}));
  searches::Set_Parameter_Value(1, 1, 0, 3, 1, 0.5f);
  EXPECT_FLOAT_EQ(V(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(V(2, 1), 0.5f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.DERIV(1), 0.3f);
}

TEST_F(Places, DomainMovesCompensateWithTheLastDomainAndHalveAtMostThirtyTimes) {
  struct Case {
    bool chirality;
    int code;  // d or N + d
    float p_shifted, p_comp, delta;
    float want_delta, want_shifted, want_comp;
    bool want_halved;
  };
  // Three domains; the last compensates: pop(3,1), or pop(3,2) with
  // chirality.
  const Case cases[] = {
      {false, 1, 0.3f, 0.4f, 0.1f, 0.1f, 0.4f, 0.3f, false},
      {false, 1, 0.3f, 0.4f, 0.8f, 0.4f, 0.7f, 0.0f, true},     // 0.8 -> 0.4 keeps pop(3) at 0
      {false, 3, 0.4f, 0.4f, 0.3f, 0.3f, 0.4f, 0.4f, false},   // the compensating one itself
      {true, 3 + 2, 0.2f, 0.1f, 0.05f, 0.05f, 0.25f, 0.05f, false},
      {false, 1, 0.3f, 1.5f, 0.1f, 0.0f, 0.3f, 1.5f, true},    // already outside: 30 halvings, no step
  };
  for (const auto& c : cases) {
    auto& set = domains(3, c.chirality);
    st::Limit(1, 7, 0.0f, 1.0f);
    const int d = c.code <= 3 ? c.code : c.code - 3;
    const std::size_t col = c.code <= 3 ? 0 : 1;
    set.Population_Number[static_cast<std::size_t>(d)][col] = 7;
    set.Population_Code[static_cast<std::size_t>(d)][col] = 1.0f;
    auto& comp = set.Population[3][c.chirality ? 1 : 0];
    auto& shifted = set.Population[static_cast<std::size_t>(d)][col];
    shifted = c.p_shifted;
    comp = c.p_comp;
    searches::Build_Code_Lists(1, 1, 0, 3);
    ASSERT_EQ(Code_Lists.Domain_Code_List[1], c.code);
    int jlink = 1;
    float delta = c.delta;
    bool halved = false;
    searches::Apply_Config_Shift(1, 1, 1, jlink, Code_Lists.Code_Count[1], Code_Lists, delta, halved);
    EXPECT_FLOAT_EQ(delta, c.want_delta) << c.code;
    EXPECT_EQ(halved, c.want_halved) << c.code;
    EXPECT_FLOAT_EQ(shifted, c.want_shifted) << c.code;
    EXPECT_FLOAT_EQ(comp, c.want_comp) << c.code;
    set = {};
  }
}

TEST_F(Places, RejectedMovesPutEveryPlaceBackBitForBit) {
  // Nine parameters over coordinates (tied with multipliers 0.5 and -1),
  // a phase slot and a domain population; 10^5 moves, every second one
  // undone. The first places (multiplier 1) hold Config_Current exactly, and
  // an undone move leaves the whole model as it found it.
  for (int a = 1; a <= 3; ++a)
    for (int s = 1; s <= 3; ++s) st::Refine_Atom(a, s, 3 * (a - 1) + s);
  st::Refine_Atom(1, 4, 1, 0.5f), st::Refine_Atom(2, 4, 5, -1.0f);
  st::Refine_Phase(1, 12, 10);
  auto& set = domains(2, false);
  set.Population[1] = {0.6f, 0.0f}, set.Population[2] = {0.4f, 0.0f};
  set.Population_Number[1][0] = 11, set.Population_Code[1][0] = 1.0f;
  for (int k = 1; k <= 11; ++k) st::Limit(k, k, 0.0f, 1.0f);
  searches::Build_Code_Lists(1, 1, 0, 3);
  std::vector<float> current;
  searches::Take_Model_Values(1, 1, 0, 3, current);
  searches::Move_Record undo;
  undo.reserve(Code_Lists.Max_Move_Places);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-0.05f, 0.05f);
  auto snapshot = [&] {
    std::vector<float> v;
    for (int a = 1; a <= 3; ++a)
      for (float x : tables::Atom_Tables(a).Value) v.push_back(x);
    v.push_back(tables::Phase_Parameters.Value(1, 12, 1));
    for (const auto& p : set.Population) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  int jlink = 11;
  for (int move = 0; move < 100000; ++move) {
    const int k = 1 + move % 11;
    if (k == 1) jlink = 11;
    float delta = u(gen);
    bool halved = false;
    const auto before = move % 2 ? snapshot() : std::vector<float>{};
    searches::Apply_Config_Shift(1, 1, k, jlink, Code_Lists.Code_Count[static_cast<std::size_t>(k)], Code_Lists, delta,
                                 halved, &undo);
    if (move % 2) {
      searches::Undo_Config_Shift(undo);
      ASSERT_EQ(std::memcmp(before.data(), snapshot().data(), before.size() * sizeof(float)), 0) << move;
    } else {
      current[static_cast<std::size_t>(k)] += delta;
    }
  }
  for (int k = 1; k <= 9; ++k) {
    const float x = V((k - 1) / 3 + 1, (k - 1) % 3 + 1);
    EXPECT_EQ(std::memcmp(&x, &current[static_cast<std::size_t>(k)], sizeof x), 0) << k;
  }
  const float ph = tables::Phase_Parameters.Value(1, 12, 1);
  EXPECT_EQ(std::memcmp(&ph, &current[10], sizeof ph), 0);
  EXPECT_NEAR(set.Population[1][0] + set.Population[2][0], 1.0f, 1e-5f);  // sums keep only rounding
}

TEST_F(Places, KeptSolutionsShiftDownAndApplyLinkedPlaces) {
  auto& J = tables::Job_Controls;
  auto& costs = dimensions::Solution_Costs;
  auto& R = dimensions::Refinement_Arrays;
  J.Nsolu = 3;
  st::Refine_Atom(1, 1, 1), st::Refine_Atom(2, 1, 1, 0.5f);
  // Parameter 2 lives only in the domains: kept and applied, never drawn.
  auto& set = domains(2, false);
  set.Population[1] = {0.6f, 0.0f}, set.Population[2] = {0.4f, 0.0f};
  set.Population_Number[1][0] = 2, set.Population_Code[1][0] = 1.0f;
  st::Limit(1, 1, 0.0f, 1.0f), st::Limit(2, 2, 0.0f, 1.0f);
  costs[1] = 5, costs[2] = 7, costs[3] = 9;
  R.SOLUC(1, 1) = 0.11f, R.SOLUC(1, 2) = 0.22f, R.SOLUC(1, 3) = 0.33f;
  V(1, 1) = 0.4f, V(2, 1) = 0.9f;
  searches::Write_Config_Params(1, 1, 1, 1, 0, 3, 4.0f, false);
  EXPECT_EQ((std::vector<float>{costs[1], costs[2], costs[3]}), (std::vector<float>{4, 5, 7}));
  EXPECT_EQ((std::vector<float>{R.SOLUC(1, 1), R.SOLUC(1, 2), R.SOLUC(1, 3)}), (std::vector<float>{0.4f, 0.11f, 0.22f}));
  EXPECT_FLOAT_EQ(R.SOLUC(2, 1), 0.6f);
  // Solution 1 with x moved by +0.2 moves the tied x by +0.1.
  R.SOLUC(1, 1) = 0.6f, R.SOLUC(2, 1) = 0.3f;
  searches::Apply_Best_Solution(1, 1, 0, 3);
  EXPECT_FLOAT_EQ(V(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(V(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(set.Population[1][0], 0.3f);
  // A draw: one deviate per limited parameter, the domains untouched.
  runtime::Set_Random_Seed(3, 4);
  const float u = runtime::Random_Uniform();
  runtime::Set_Random_Seed(3, 4);
  st::Limit(1, 1, 0.2f, 0.6f);
  searches::Set_Random_Config(1, 1, 0, 3);
  EXPECT_FLOAT_EQ(V(1, 1), 0.2f + 0.4f * u);
  EXPECT_FLOAT_EQ(V(2, 1), 1.0f + 0.5f * (V(1, 1) - 0.6f));
  EXPECT_FLOAT_EQ(set.Population[1][0], 0.3f);
  // Nsolu above the table keeps within its ten columns.
  J.Nsolu = 12;
  EXPECT_EQ(searches::Kept_Solution_Count(), 10);
  searches::Write_Config_Params(1, 11, 1, 1, 0, 3, 1.0f, false);  // no column 11: nothing kept
  EXPECT_FLOAT_EQ(costs[1], 4.0f);
}

}  // namespace
