// State vectors: building, checking, boundary conditions, seeding, listings.
#include <string>
#include <thread>
#include <vector>

#include "anneal_fixture.h"
#include "platform/runtime/uniform_random.h"

namespace qv::annealing {
namespace {

using testing::Captured_Output;
using testing::make_multi_state;
using testing::make_state;
using testing::Parameter;

// Builds single and multiple state records, checks them against conditions, and exercises the
// boundary rule, the seeding and the listings. Refusals are reported through Anneal_Error_State,
// which each thread has for itself, and leave the records as they were; several tests therefore
// keep a copy or start from known contents to compare with afterwards. Building a record and
// checking it are separate steps: the setters limit the counts, while Check_Anneal_Input tests
// them again for records altered by hand and fills in defaults.
const std::string too_many = " => Too many parameters! Simulated Anneling module limited to   80 parameters";

// Gives n identical, valid parameters, so that the count is the only thing a caller varies.
std::vector<Parameter> many(int n) {
  std::vector<Parameter> ps;
  for (int i = 0; i < n; ++i) ps.push_back({"p", 0.0f, 1.0f, 0.1f, 0.5f});
  return ps;
}

TEST(AnnealState, EightyParametersAndNoMore) {
  lib::Clear_Error(Anneal_Error_State);
  Anneal_State_Type s = make_state(many(80));
  EXPECT_FALSE(Anneal_Error_State.flag);
  EXPECT_EQ(s.npar, 80);
  const Anneal_State_Type before = make_state({{"keep", 0, 2, 0.5f, 1}});
  // Starts from a valid record of one parameter, so that a refused call which wrote anything into
  // npar or the first name would show.
  Anneal_State_Type t = before;
  std::vector<int> bcond(81, 0);
  // The arrays really hold 81 entries; only the limit of 80 can be the reason for the refusal.
  std::vector<float> bounds(3 * 81, 1.0f), values(81, 0.5f);
  std::vector<Vector_Name_Text> names(81);
  Set_Anneal_State(81, bcond, lib::Matrix_View<const float>(bounds.data(), 3, 81), names, values, t);
  EXPECT_TRUE(Anneal_Error_State.flag);
  EXPECT_EQ(Anneal_Error_State.message.trimmed(), too_many);
  EXPECT_EQ(t.npar, 1);
  // Names are stored right-adjusted in 15 characters: 11 blanks and "keep".
  EXPECT_EQ(t.par_name[0].trimmed(), "           keep");
  Anneal_Multi_State_Type m;
  Set_Anneal_Multi_State(81, 2, bcond, lib::Matrix_View<const float>(bounds.data(), 3, 81), names, values, m);
  EXPECT_EQ(Anneal_Error_State.message.trimmed(), too_many);
  // The record was fresh, so npar is still its initial 0.
  EXPECT_EQ(m.npar, 0);
}

TEST(AnnealState, BuildsFromTheVector) {
  std::vector<int> bcond = {1, 0}, codes = {0, 1};
  std::vector<float> bounds = {0, 1, 0.1f, -2, 3, 0.25f}, values = {0.3f, -1.5f};
  std::vector<Vector_Name_Text> names = {"X_Atom1_long_name_beyond", "Occ"};
  Anneal_State_Type s;
  // A leftover cost, to show that building the record resets it to 0.
  s.cost = 9;
  Set_Anneal_State(2, bcond, lib::Matrix_View<const float>(bounds.data(), 3, 2), names, values, s,
                   std::span<const int>(codes));
  EXPECT_EQ(s.npar, 2);
  // A longer name is cut to its first 15 characters; a shorter one, as below, is padded on the
  // left.
  EXPECT_EQ(std::string(s.par_name[0].view()), "X_Atom1_long_na");
  EXPECT_EQ(std::string(s.par_name[1].view()), "            Occ");
  EXPECT_EQ(s.code[0], 0);
  EXPECT_EQ(s.code[1], 1);
  EXPECT_EQ(s.code[2], 1);  // every unused code is 1 too
  EXPECT_EQ(s.bcond[0], 1);
  EXPECT_FLOAT_EQ(s.high[1], 3);
  EXPECT_FLOAT_EQ(s.step[1], 0.25f);
  // The given values go into both config, the best configuration, and state, the current one.
  EXPECT_FLOAT_EQ(s.config[1], -1.5f);
  EXPECT_FLOAT_EQ(s.state[0], 0.3f);
  EXPECT_EQ(s.cost, 0);

  Anneal_Multi_State_Type m;
  Set_Anneal_Multi_State(2, 3, bcond, lib::Matrix_View<const float>(bounds.data(), 3, 2), names, values, m);
  EXPECT_EQ(m.nconf, 3);
  // The first index is the configuration, the second the parameter. All three configurations
  // receive the same values, and state[3], past the last one in use, stays 0.
  EXPECT_FLOAT_EQ(m.state[2][1], -1.5f);
  EXPECT_FLOAT_EQ(m.step[2][1], 0.25f);
  EXPECT_FLOAT_EQ(m.state[3][1], 0.0f);
}

TEST(AnnealState, MultiStateRefusesConfigurationCounts) {
  const struct {
    int nconf;
    const char* message;
  } cases[] = {
      {31, " => Too many configurations! Simulated Anneling module limited to   30 configurations"},
      {0, " => At least one configuration is needed"},
      {-2, " => At least one configuration is needed"},
  };
  for (const auto& c : cases) {
    // The record holds two configurations and the name "a", while the refused call brings "b";
    // either one changing would betray a partial write.
    Anneal_Multi_State_Type m = make_multi_state({{"a", 0, 1, 0.1f, 0.5f}}, 2);
    const Anneal_Multi_State_Type before = m;
    std::vector<int> bcond = {0};
    std::vector<float> bounds = {0, 1, 0.1f}, values = {0.5f};
    std::vector<Vector_Name_Text> names = {"b"};
    lib::Clear_Error(Anneal_Error_State);
    Set_Anneal_Multi_State(1, c.nconf, bcond, lib::Matrix_View<const float>(bounds.data(), 3, 1), names, values, m);
    EXPECT_EQ(Anneal_Error_State.message.trimmed(), c.message) << c.nconf;
    EXPECT_EQ(m.nconf, 2) << c.nconf;
    EXPECT_EQ(m.par_name[0], before.par_name[0]);
  }
  // A record made by hand is refused by the check as well.
  Anneal_Multi_State_Type m = make_multi_state({{"a", 0, 1, 0.1f, 0.5f}}, 2);
  // Setting the field directly bypasses the setter's limit, so the check has to catch it before
  // loops run over 40 configurations.
  m.nconf = 40;
  Anneal_Conditions_Type c = testing::make_conditions(5, 0.9f, 3, 10, 0, 0, 1);
  EXPECT_FALSE(Check_Anneal_Input(c, m));
  EXPECT_TRUE(testing::contains(Anneal_Error_State.message.str(), "limited to   30 configurations"));
}

TEST(AnnealState, CheckRefusesAndChangesNothing) {
  const struct {
    const char* what;
    int npar, nm_cycl, num_therm;
    const char* message;
  } cases[] = {
      {"no parameters", 0, 10, 0, " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR"},
      {"one cycle", 2, 1, 0,
       " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL"},
      {"no cycle after the thermalisation", 2, 10, 10, " Too many thermalisation cycles: PROVIDE NUM_THERM < NM_CYCL"},
      {"thermalisation beyond the cycles", 2, 10, 12, " Too many thermalisation cycles: PROVIDE NUM_THERM < NM_CYCL"},
      {"a record made by hand with 81 parameters", 81, 10, 0,
       " => Too many parameters! Simulated Anneling module limited to   80 parameters"},
  };
  for (const auto& c : cases) {
    // The blank name and the equal limits of "b" would be changed by a check that succeeds (to a
    // name such as Par_1, and to code 0), so they reveal whether a refused one altered the state.
    Anneal_State_Type s = make_state({{"", 0, 1, 0.1f, 0.5f}, {"b", 1, 1, 0.1f, 1}});
    s.npar = c.npar;
    // The temperature of -1, factor 0 and algorithm -3 would be replaced by defaults on success. A
    // refusal must come before any of these replacements.
    Anneal_Conditions_Type cond = testing::make_conditions(-1, 0, 0, c.nm_cycl, -3, 0, 0);
    // With 10 cycles, 10 thermalisation cycles are already refused, since no cycle would remain
    // after them; 9 would be the largest number allowed.
    cond.num_therm = c.num_therm;
    const Anneal_State_Type s0 = s;
    const Anneal_Conditions_Type c0 = cond;
    lib::Clear_Error(Anneal_Error_State);
    EXPECT_FALSE(Check_Anneal_Input(cond, s)) << c.what;
    EXPECT_EQ(Anneal_Error_State.message.trimmed(), c.message) << c.what;
    EXPECT_EQ(cond.T_ini, c0.T_ini);
    EXPECT_EQ(cond.nalgor, c0.nalgor);
    EXPECT_EQ(s.code, s0.code);
    EXPECT_TRUE(s.par_name[0].is_blank());
  }
}

TEST(AnnealState, CheckPutsTheDefaultsInPlace) {
  std::vector<Parameter> ps = many(7);
  for (auto& p : ps) p.name = "";
  ps[3].low = ps[3].high = 0.4f;  // equal limits: never moved, whatever the code
  Anneal_State_Type s = make_state(ps);
  // Values out of range are replaced, not refused: -1 becomes a temperature of 5, 0.001 a factor
  // of 0.9, -4 temperatures become 1 and algorithm -1 becomes 0. The 2 cycles are the smallest
  // number accepted.
  Anneal_Conditions_Type c = testing::make_conditions(-1, 0.001f, -4, 2, -1, 0, 0);
  c.num_therm = -2;
  c.initconfig = -1;
  c.accept = 0;
  c.cost_function_name = "";
  // Raised beforehand to show that an accepted input clears both the flag and the message.
  lib::Set_Error(Anneal_Error_State, "earlier");
  ASSERT_TRUE(Check_Anneal_Input(c, s));
  EXPECT_FALSE(Anneal_Error_State.flag);
  EXPECT_TRUE(Anneal_Error_State.message.is_blank());
  EXPECT_FLOAT_EQ(c.T_ini, 5.0f);
  EXPECT_FLOAT_EQ(c.anneal, 0.9f);
  EXPECT_FLOAT_EQ(c.accept, 0.01f);
  EXPECT_EQ(c.num_temps, 1);
  EXPECT_EQ(c.num_therm, 0);
  EXPECT_EQ(c.initconfig, 0);
  EXPECT_EQ(c.nalgor, 0);
  EXPECT_EQ(c.cost_function_name.trimmed(), "Unnamed Cost_function");
  // Generated names count from 1, so index 6 becomes Par_7.
  EXPECT_EQ(s.par_name[6].trimmed(), "Par_7");
  EXPECT_EQ(s.par_name[0].trimmed(), "Par_1");
  // Equal limits set the code to 0, which marks a fixed parameter; its neighbour keeps 1.
  EXPECT_EQ(s.code[3], 0);
  EXPECT_EQ(s.code[2], 1);
}

TEST(AnnealState, BoundaryConditions) {
  const struct {
    float v;
    int bcond;
    float want;
  } cases[] = {
      {-0.3f, 1, 0.7f}, {-1.5f, 1, -0.5f}, {1.2f, 1, 0.2f}, {2.7f, 1, 1.7f},  // one wrap at most each way
      {0.4f, 1, 0.4f},  {-0.3f, 0, 0.0f},  {1.2f, 0, 1.0f}, {0.4f, 0, 0.4f},
  };
  for (const auto& c : cases) {
    float v[] = {c.v};
    const float low[] = {0}, high[] = {1};
    const int bcond[] = {c.bcond};
    Apply_Anneal_Boundaries(1, v, low, high, bcond);
    EXPECT_NEAR(v[0], c.want, 1e-6f) << c.v << " bcond " << c.bcond;
  }
  // Only the first n values are touched.
  float v[] = {-0.3f, -0.3f};
  const float low[] = {0, 0}, high[] = {1, 1};
  const int bcond[] = {1, 1};
  Apply_Anneal_Boundaries(1, v, low, high, bcond);
  EXPECT_FLOAT_EQ(v[1], -0.3f);
}

TEST(AnnealState, SeedFixesTheSequence) {
  // Seeds afresh and takes eight numbers, so equal vectors mean that the whole start of the
  // sequence agrees, not just one draw.
  auto draws = [](int seed) {
    const int s[] = {seed};
    Seed_Anneal_Random(s);
    std::vector<float> r;
    for (int i = 0; i < 8; ++i) r.push_back(runtime::Random_Uniform());
    return r;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  EXPECT_NE(draws(0), draws(0));  // the clocks: runs differ
}

TEST(AnnealState, ErrorStateIsPerThread) {
  lib::Clear_Error(Anneal_Error_State);
  std::thread([] {
    Anneal_State_Type s;
    // Zero parameters provoke a refusal, which raises the flag in the new thread only. The join
    // comes before the last check, so the refusal has certainly happened by then.
    s.npar = 0;
    Anneal_Conditions_Type c;
    Check_Anneal_Input(c, s);
    EXPECT_TRUE(Anneal_Error_State.flag);
  }).join();
  EXPECT_FALSE(Anneal_Error_State.flag);
}

TEST(AnnealState, ListingsByteForByte) {
  Anneal_State_Type s = make_state({{"X_Atom1_long_name", 0, 1, 0.1f, 0.25f, 1}, {"Occ", -20, 1, 0.05f, -12.5f}});
  // Makes the best value differ from the current -12.5, so that the listing shows which of the two
  // each column prints.
  s.config[1] = 0.75f;
  Anneal_Multi_State_Type m = make_multi_state({{"X_Atom1_long_name", 0, 1, 0.1f, 0.25f, 1}, {"Occ", -20, 1, 0.05f, -12.5f}}, 2);
  // Only the second configuration changes, which tells the two Value&Step pairs apart.
  m.state[1][1] = 0.5f;
  m.cost[0] = 1.5f;
  m.cost[1] = -0.25f;
  Captured_Output out;
  // The trailing blanks of the title are dropped in the listing. Names appear left-adjusted
  // although they are stored right-adjusted, cut to 8 characters here and to 12 in the multi-state
  // listing.
  Write_Anneal_State(testing::listing_unit, s, "INITIAL STATE   ");
  Write_Anneal_Multi_State(testing::listing_unit, m, "FINAL STATE");
  const std::string single =
      "\n"
      "     =================================================\n"
      "     => SIMULATED ANNEALING STATE VECTOR: INITIAL STATE\n"
      "     =================================================\n"
      "\n"
      "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   BestConf\n"
      "     1   X_Atom1_     0.25000     0.00000     1.00000      1     0.10000      1     0.25000\n"
      "     2   Occ        -12.50000   -20.00000     1.00000      0     0.05000      1     0.75000\n";
  const std::string multi_head =
      "\n"
      "     =========================================================\n"
      "     => SIMULATED ANNEALING MULTI-STATE VECTOR: FINAL STATE\n"
      "     =========================================================\n"
      "\n"
      "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf      Value&Step Conf# 1      Value&Step Conf# 2\n"
      "     1   X_Atom1_long     0.00000     1.00000     1     1     0.25000     0.25000     0.10000     0.25000     0.10000\n"
      "     2   Occ            -20.00000     1.00000     0     1   -12.50000   -12.50000     0.05000     0.50000     0.05000\n";
  EXPECT_EQ(out.listing(), single + multi_head);

  // Connects the same units again while `out` is still alive; the listing starts empty, so only
  // the next call's text is compared.
  Captured_Output again;
  // The last argument adds the block of costs, which the call above leaves out by default.
  Write_Anneal_Multi_State(testing::listing_unit, m, "FINAL STATE", true);
  EXPECT_EQ(again.listing(), multi_head +
                                 "\n"
                                 "  ==> Cost Function values of the different configurations\n"
                                 "\n"
                                 "      Cost# 1:    1.5000      Cost# 2:   -0.2500\n");
}

}  // namespace
}  // namespace qv::annealing
