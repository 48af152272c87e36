// The cost terms against cctbx and numpy (committed by
// data/gen_cost_reference.py), and the single-parameter path against a full
// evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/optimisation_sf/alloc_tables.h"
#include "optimiser/annealing/annealing.h"
#include "library/optimisation_sf/strf_data.h"
#include "optimiser_fixture.h"

namespace qv::structure_optimiser {
namespace {

using namespace testing;
namespace rc = refinement_codes;

// One line of the reference file whose first word is "config": nine coordinates and the cost
// values for them. The order of `x` must be that of the refinable vector built from `vary_xyz` (x,
// y, z of Zn1, then S1, then O1), as the tests pass it straight to the cost function.
struct Reference_Config {
  std::array<float, 9> x{};
  double c0 = 0, c1 = 0, c7 = 0;
  std::array<double, 4> profile{};  // no WEIGHT, kinds 0, 1, 2
};

// Only the values in `configs` depend on coordinates that a test sets. The others belong to one
// fixed geometry each, the atoms as written in the job text of the test that uses them.
struct Reference {
  std::vector<Reference_Config> configs;
  double c2 = 0, c3 = 0, c4 = 0, torsion = 0, c9 = 0;
};

// The first word of a line decides how the rest is read, and a line with another first word is
// skipped. A value that was never read stays 0, which expect_relative cannot accept.
Reference read_reference() {
  Reference r;
  std::istringstream in(read_file(data_file("cost_reference.txt")));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key, bar;
    s >> key;
    if (key == "config") {
      Reference_Config c;
      for (float& v : c.x) s >> v;
      // `bar` swallows the separator word before and after the three structure-factor costs.
      // Without it the next number would be read from the separator and the stream would fail.
      s >> bar >> c.c0 >> c.c1 >> c.c7 >> bar;
      for (double& v : c.profile) s >> v;
      r.configs.push_back(c);
    } else if (key == "restraints") {
      std::string w;
      // Four words are read into `w` and dropped, so the values wanted are the fifth to the eighth
      // after the key.
      s >> w >> w >> w >> w >> r.c2 >> r.c3 >> r.c4 >> r.torsion;
    } else if (key == "anti_bump") {
      std::string w;
      s >> w >> r.c9;
    }
  }
  return r;
}

// Gives nine parameters, three per atom, so index 0 is x of Zn1, 4 is y of S1 and 8 is z of O1.
// The tests below pick parameters by these indices.
const std::string vary_xyz = "VARY xyz Zn1 0 1 0.1 1 S1 0 1 0.1 1 O1 0 1 0.1 1\n";

// The job of the structure-factor terms with the observations of `hkl`.
void sf_job(const std::string& opti, const std::string& hkl, bool groups) {
  // `opti` comes without a line end, so the newline before "radi" is what closes the cost command.
  load_job(std::string(zso_structure) + vary_xyz + opti + "\nradi xray\n");
  auto& run = Optimiser_Run;
  // The grouped reader fills two lists, the groups and their reflections; the plain one fills the
  // reflections only. The tables below need the reflections in either case.
  if (groups)
    Read_Intensity_Groups(data_file(hkl), run.cell, run.space_group, true, run.observation_groups, run.reflections);
  else
    Read_Intensity_Observations(data_file(hkl), run.cell, run.space_group, true, run.reflections);
  ASSERT_FALSE(Observations_Error_State.flag) << Observations_Error_State.message.trimmed();
  // The tables are built from the reflection list and the atoms, so this has to follow both the
  // job and the observations, and be repeated whenever either is loaded again.
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
  ASSERT_FALSE(optimisation_sf::Strf_Error_State.flag);
}

// `tol` is relative to `want`. The second check can hold only while `tol` stays below about 0.005:
// with want 100 and tol 2e-3, got lies within 99.8 to 100.2, at least 0.8 from 101 and so outside
// the 0.2 allowed. A `want` of 0 fails in any case, since the first check then needs got equal to
// 0 and the second needs it different.
void expect_relative(double got, double want, double tol, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), tol * std::fabs(want)) << what << ": " << got << " against " << want;
  // The same comparison rejects a reference off by 1 percent.
  EXPECT_GT(std::fabs(got - want * 1.01), tol * std::fabs(want)) << what;
}

TEST(CostTerms, StructureFactorTermsMatchCctbx) {
  const Reference ref = read_reference();
  ASSERT_EQ(ref.configs.size(), 5u);
  const struct {
    int term;
    const char* opti;
    const char* file;
    bool groups;
  } cases[] = {{0, "opti f2obs-f2cal", "zso_f2.hkl", false},
               {1, "opti fobs-fcal", "zso_f.hkl", false},
               {7, "opti fofc-powder", "zso_groups.hkl", true}};
  // Each case loads its job afresh with a single term switched on, which is why the total cost can
  // be compared with that one term.
  for (const auto& c : cases) {
    sf_job(c.opti, c.file, c.groups);
    ASSERT_EQ(Optimiser_Run.reflections.NRef, 247) << c.file;
    // Inside this loop `rc` is the configuration and hides the namespace alias of the same name.
    for (const Reference_Config& rc : ref.configs) {
      float cost = 0;
      General_Cost_Function(rc.x, cost);
      const double want = c.term == 0 ? rc.c0 : c.term == 1 ? rc.c1 : rc.c7;
      expect_relative(Cost_Setup.term_cost[static_cast<std::size_t>(c.term)], want, 2e-4, c.opti);
      EXPECT_FLOAT_EQ(cost, Cost_Setup.term_cost[static_cast<std::size_t>(c.term)]);  // weight 1
    }
  }
}

TEST(CostTerms, ProfileTermsMatchNumpyForEveryWeight) {
  const Reference ref = read_reference();
  // Both profile terms are on, so the total holds the value twice; the test therefore looks at the
  // single terms and not at `cost`.
  sf_job("opti powder_profile powder_wprofile", "zso_f.hkl", false);
  Read_Spr_Observations(data_file("zso.spr"));
  ASSERT_FALSE(Observations_Error_State.flag) << Observations_Error_State.message.trimmed();
  ASSERT_EQ(Observation_Data.npoints, 90);
  // `column` is the index into Reference_Config::profile. Column 0 is the case without a WEIGHT
  // line, and kind k with the line is column k + 1, so kind 0 appears twice with different
  // expected values.
  const struct {
    bool given;
    int kind;
    int column;
  } weights[] = {{false, 0, 0}, {true, 0, 1}, {true, 1, 2}, {true, 2, 3}};
  for (const auto& w : weights) {
    // The weight is set directly in the run data between evaluations, which saves reading the job
    // and the observations again for each formula.
    Optimiser_Run.weight_given = w.given;
    Optimiser_Run.weight_kind = w.kind;
    for (const Reference_Config& rc : ref.configs) {
      float cost = 0;
      General_Cost_Function(rc.x, cost);
      // Terms 10 and 11 give the same value; the WEIGHT line alone chooses the formula.
      EXPECT_EQ(Cost_Setup.term_cost[10], Cost_Setup.term_cost[11]);
      expect_relative(Cost_Setup.term_cost[10], rc.profile[static_cast<std::size_t>(w.column)], 2e-4,
                      "profile weight column " + std::to_string(w.column));
    }
  }
}

TEST(CostTerms, RestraintTermsMatchNumpyGeometry) {
  const Reference ref = read_reference();
  // The symmetry copies stand in different places on purpose: second in a distance, third and
  // second in an angle, third and fourth in the torsion. A copy handled wrongly in one place then
  // shows up in that term.
  load_job(std::string(zso_structure) +
           "DFIX 2.10 0.02 Zn1 O1\n"
           "DFIX 1.50 0.01 S1 O1_2.555\n"
           "DFIX 3.00 0.05 Zn1 S1_3.556\n"
           "AFIX 109.5 0.5 O1 S1 O1_3.545\n"
           "AFIX 95.0 1.0 Zn1 O1_4.565 S1\n"
           "TFIX 60.0 1.0 Zn1 S1 O1_2.555 Zn1_4.655\n"
           "opti dis-restr ang-restr tor-restr\n");
  // The counts come first so that a restraint line the reader did not take is reported as such and
  // not as a wrong cost.
  ASSERT_EQ(rc::Num_Dist_Restraints, 3);
  ASSERT_EQ(rc::Num_Angle_Restraints, 2);
  ASSERT_EQ(rc::Num_Torsion_Restraints, 1);
  float cost = 0;
  // The job has no VARY line, hence no parameters to pass; the empty span evaluates the atoms
  // where the job text puts them.
  General_Cost_Function(std::span<const float>(), cost);
  expect_relative(Cost_Setup.term_cost[2], ref.c2, 1e-5, "distances");
  expect_relative(Cost_Setup.term_cost[3], ref.c3, 1e-4, "angles");
  expect_relative(Cost_Setup.term_cost[4], ref.c4, 1e-4, "torsions");
  // The sign the restraint report shows.
  EXPECT_NEAR(rc::Torsion_Restraints[0].Ang_calc, ref.torsion, 2e-3);
}

TEST(CostTerms, AntiBumpCountsEveryPairOfTheTwoSpecies) {
  const Reference ref = read_reference();
  load_job("Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\n"
           "Spgr   P 21 21 21\n"
           "Atom  Si1  Si  0.11 0.23 0.37 0.5 1.0 0.0 4.0\n"
           "Atom  O1   O   0.31 0.12 0.45 0.5 1.0 0.0 -2.0\n"
           "Atom  O2   O   0.05 0.47 0.29 0.5 1.0 0.0 -2.0\n"
           "damin Si O 1.5 6\n"
           "opti anti_bump\n");
  // One damin line names two species and counts once, although it covers two atom pairs here, Si1
  // with O1 and Si1 with O2.
  ASSERT_EQ(Cost_Setup.anti_bump_count, 1);
  float cost = 0;
  General_Cost_Function(std::span<const float>(), cost);
  expect_relative(Cost_Setup.term_cost[9], ref.c9, 1e-5, "anti-bump");
}

// The job of the two-path test: every term but the groups' on.
const std::string all_terms_job = std::string(
    "Cell   5.6000   7.3000   8.9000  90.000  90.000  90.000\n"
    "Spgr   P 21 21 21\n"
    "Atom  Zn1  Zn    0.1200   0.3100   0.0700  0.78957  1.0 0.0  2.0\n"
    "Atom  S1   S     0.4100   0.1800   0.3300  0.78957  1.0 0.0  6.0\n"
    "Atom  O1   O     0.2700   0.6200   0.2100  0.78957  1.0 0.0 -2.0\n"
    "Atom  O2   O     0.6200   0.2700   0.4100  0.78957  1.0 0.0 -2.0\n") +
    "VARY xyz Zn1 0 1 0.1 1 S1 0 1 0.1 1 O1 0 1 0.1 1 O2 0 1 0.1 1\n"
    "VARY biso Zn1 0.1 3 0.1 S1 0.1 3 0.1 O1 0.1 3 0.1\n"
    "VARY occ Zn1 0.5 1.0 0.1 O2 0.5 1.0 0.1\n"
    "DFIX 1.50 0.01 S1 O1_2.555\n"
    "AFIX 109.5 0.5 O1 S1 O2\n"
    "TFIX 60.0 1.0 Zn1 S1 O1_2.555 O2\n"
    "damin Zn O 1.9 6\n"
    "coordination  4 4 2 2\n"
    "opti f2obs-f2cal 1 fobs-fcal 1 dis-restr 1 ang-restr 1 tor-restr 1 bond-valence 1 bvs_coulomb 1 1"
    " coordination 1 anti_bump 1 powder_profile 1 powder_wprofile 1\n"
    "radi xray\n";

TEST(CostPaths, SingleMovesAgreeWithFullEvaluations) {
  load_job(all_terms_job);
  // Term 7 is left out because it needs grouped observations, and this test reads single
  // reflections.
  for (int k : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11}) ASSERT_EQ(Cost_Setup.term_active[static_cast<std::size_t>(k)], 1) << k;
  auto& run = Optimiser_Run;
  Read_Intensity_Observations(data_file("zso_f.hkl"), run.cell, run.space_group, true, run.reflections);
  Read_Spr_Observations(data_file("zso.spr"));
  ASSERT_FALSE(Observations_Error_State.flag);
  run.weight_given = true;
  run.weight_kind = 2;
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
  auto& rv = rc::Refinable_Vector;
  const int n = rv.Vector_Count;
  // Twelve coordinates of four atoms, three thermal parameters and two occupancies.
  ASSERT_EQ(n, 12 + 3 + 2);
  std::vector<float> v(rv.Vector_Values.begin(), rv.Vector_Values.begin() + n);
  float c_full = 0, c_move = 0;
  General_Cost_Function(v, c_full);
  EXPECT_EQ(Last_Cost_Path(), Cost_Path::Full);
  // Unchanged values, and a move of exactly 1e-5, take the full path.
  General_Cost_Function(v, c_move);
  EXPECT_EQ(Last_Cost_Path(), Cost_Path::Full);
  EXPECT_EQ(c_move, c_full);
  std::vector<float> w = v;
  // Starting from exactly 0 makes the next difference exactly 1.0e-5f, with no rounding from a
  // subtraction. The step then sits right on the threshold, and the full path shows that a
  // parameter counts as moved only above it.
  w[0] = 0.0f;
  General_Cost_Function(w, c_move);
  w[0] = 1.0e-5f;
  General_Cost_Function(w, c_move);
  EXPECT_EQ(Last_Cost_Path(), Cost_Path::Full);
  // The cost function compares with the values of its last call, so `v` has to match them;
  // otherwise the first random move below would differ in parameter 0 as well.
  v = w;

  std::mt19937 gen(12345);
  int coords = 0, thermal = 0, full = 0;
  for (int move = 0; move < 2000; ++move) {
    const int k = std::uniform_int_distribution<int>(0, n - 1)(gen);
    // The bounds are indexed from 1, with the lower limit in row 1 and the upper in row 2, while
    // `k` counts from 0.
    const float lo = rv.bounds()(1, k + 1), hi = rv.bounds()(2, k + 1);
    v[static_cast<std::size_t>(k)] = std::uniform_real_distribution<float>(lo, hi)(gen);
    General_Cost_Function(v, c_move);
    const Cost_Path path = Last_Cost_Path();
    const std::string name(rv.Vector_Names[static_cast<std::size_t>(k)].trimmed());
    // A name starts with the kind of parameter, not with the atom, so 'O' means an occupancy here
    // and not oxygen. Occupancies have no short path and are expected to recompute everything.
    const Cost_Path want = name[0] == 'B' ? Cost_Path::Thermal
                           : name[0] == 'O' ? Cost_Path::Full
                                            : Cost_Path::Coordinates;
    ASSERT_EQ(path, want) << name;
    coords += path == Cost_Path::Coordinates;
    thermal += path == Cost_Path::Thermal;
    full += path == Cost_Path::Full;
    // A copy, as the next call overwrites the term values in Cost_Setup.
    const auto terms = Cost_Setup.term_cost;
    // This also renews whatever the short paths build on, so each move here starts from a full
    // calculation. Errors that add up over many moves are the business of run_trials below.
    General_Cost_Function(v, c_full);  // nothing moved: everything again
    ASSERT_EQ(Last_Cost_Path(), Cost_Path::Full);
    ASSERT_NEAR(c_move, c_full, 1e-5 * std::fabs(c_full)) << "move " << move << " of " << name;
    // The absolute 1e-6 is for terms that are zero or nearly so, term 7 among them, where a
    // relative tolerance would leave no room.
    for (int t = 0; t < N_Cost_Terms; ++t)
      ASSERT_NEAR(terms[static_cast<std::size_t>(t)], Cost_Setup.term_cost[static_cast<std::size_t>(t)],
                  1e-5 * std::fabs(Cost_Setup.term_cost[static_cast<std::size_t>(t)]) + 1e-6)
          << "term " << t << " after move " << move << " of " << name;
  }
  // With 17 parameters, 2000 even draws give about 1412 coordinate, 353 thermal and 235 occupancy
  // moves. The limits lie well below, since the standard fixes the generator's numbers but not how
  // the distributions use them.
  EXPECT_GT(coords, 1000);
  EXPECT_GT(thermal, 200);
  EXPECT_GT(full, 100);
}

TEST(CostPaths, TwoMovesRefreshThreeTakeTheFullPath) {
  load_job(std::string(zso_structure) + vary_xyz + "opti fobs-fcal\nradi xray\n");
  auto& run = Optimiser_Run;
  Read_Intensity_Observations(data_file("zso_f.hkl"), run.cell, run.space_group, true, run.reflections);
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
  std::vector<float> v(rc::Refinable_Vector.Vector_Values.begin(), rc::Refinable_Vector.Vector_Values.begin() + 9);
  float c = 0, again = 0;
  General_Cost_Function(v, c);
  EXPECT_NEAR(c, 0.0f, 0.02f);  // the true structure
  // Two atoms, then one atom twice, then three parameters.
  const std::vector<std::vector<int>> moves = {{0, 4}, {3, 5}, {0, 4, 8}};
  const Cost_Path want[] = {Cost_Path::Coordinates, Cost_Path::Coordinates, Cost_Path::Full};
  for (std::size_t m = 0; m < moves.size(); ++m) {
    // The shifts add up from one case to the next. Only the parameters listed differ from the
    // previous call, because the repeated call below leaves the values alone.
    for (int k : moves[m]) v[static_cast<std::size_t>(k)] += 0.01f;
    General_Cost_Function(v, c);
    EXPECT_EQ(Last_Cost_Path(), want[m]) << m;
    // The cost must have left the near-zero value of the true structure, or the relative
    // comparison below would say little.
    EXPECT_GT(c, 0.5f) << m;
    General_Cost_Function(v, again);
    EXPECT_EQ(Last_Cost_Path(), Cost_Path::Full);
    EXPECT_NEAR(c, again, 1e-5f * again) << m;
  }
}

// The annealing's pattern of calls on the job loaded: a trial moves one
// parameter; a rejected trial (70 %) is put back only in the caller's
// values, so that the next call moves two. Every 50 trials the last trial is
// evaluated again with nothing moved (everything computed afresh) and its
// cost and every term must agree; the next call then moves one parameter,
// or two after a rejection, as before.
struct Trial_Counts {
  std::map<Cost_Path, int> paths;
  // `two_moved` counts the trials that follow a rejection. If such a trial draws the same
  // parameter again, it is counted too, although only one value changed.
  int rejected = 0, two_moved = 0;
};

// Leaves the function at the first failed ASSERT, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well. The first evaluation and the fresh ones are not entered in `counts.paths`.
void run_trials(int steps, unsigned seed, Trial_Counts& counts) {
  auto& rv = rc::Refinable_Vector;
  const int n = rv.Vector_Count;
  std::vector<float> current(rv.Vector_Values.begin(), rv.Vector_Values.begin() + n), trial = current;
  float cost = 0, fresh = 0;
  General_Cost_Function(current, cost);
  std::mt19937 gen(seed);
  bool last_rejected = false;
  for (int step = 1; step <= steps; ++step) {
    const int k = std::uniform_int_distribution<int>(0, n - 1)(gen);
    const float lo = rv.bounds()(1, k + 1), hi = rv.bounds()(2, k + 1);
    // Starting again from `current` is what puts a rejected trial back; the cost function is not
    // told and finds two changed values at its next call.
    trial = current;
    // Small steps mostly, as at low temperature, and now and then a jump.
    const float span = std::uniform_int_distribution<int>(0, 3)(gen) == 0 ? hi - lo : 0.05f * (hi - lo);
    float v = current[static_cast<std::size_t>(k)] + std::uniform_real_distribution<float>(-span, span)(gen);
    // One shift is enough, since the step is never longer than the range. With limits 0 and 1,
    // 0.95 + 0.10 = 1.05 becomes 0.05.
    if (v < lo) v += hi - lo;  // periodic, as the annealing keeps coordinates
    if (v > hi) v -= hi - lo;
    trial[static_cast<std::size_t>(k)] = v;
    General_Cost_Function(trial, cost);
    ++counts.paths[Last_Cost_Path()];
    counts.two_moved += last_rejected;
    last_rejected = std::uniform_real_distribution<float>(0, 1)(gen) < 0.7f;
    if (last_rejected)
      ++counts.rejected;
    else
      current = trial;
    if (step % 50 != 0) continue;
    const auto terms = Cost_Setup.term_cost;
    // It has to be `trial`, even after a rejection: those are the values of the last call, and
    // only unchanged values force the full path.
    General_Cost_Function(trial, fresh);
    ASSERT_EQ(Last_Cost_Path(), Cost_Path::Full);
    ASSERT_NEAR(cost, fresh, 2e-6 * std::fabs(fresh)) << "step " << step;
    for (int t = 0; t < N_Cost_Terms; ++t)
      ASSERT_NEAR(terms[static_cast<std::size_t>(t)], Cost_Setup.term_cost[static_cast<std::size_t>(t)],
                  2e-6 * std::fabs(Cost_Setup.term_cost[static_cast<std::size_t>(t)]) + 1e-6)
          << "term " << t << " at step " << step;
  }
}

TEST(CostPaths, AcceptedAndRejectedTrialsMatchAFreshCalculation) {
  {
    // Adds the name of the job to failures inside run_trials, which both blocks share.
    SCOPED_TRACE("every term, four atoms");
    load_job(all_terms_job);
    auto& run = Optimiser_Run;
    Read_Intensity_Observations(data_file("zso_f.hkl"), run.cell, run.space_group, true, run.reflections);
    Read_Spr_Observations(data_file("zso.spr"));
    ASSERT_FALSE(Observations_Error_State.flag);
    run.weight_given = true;
    run.weight_kind = 2;
    optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
    Trial_Counts counts;
    ASSERT_NO_FATAL_FAILURE(run_trials(3000, 2718, counts));
    EXPECT_GT(counts.rejected, 1800);
    EXPECT_GT(counts.two_moved, 1800);
    // About 0.3 of the trials follow an acceptance and move one coordinate with chance 12/17; the
    // other 0.7 need two coordinate draws in a row, (12/17) squared. Together that is 0.56 of
    // 3000, some 1680 trials.
    EXPECT_GT(counts.paths[Cost_Path::Coordinates], 1500);
    EXPECT_GT(counts.paths[Cost_Path::Thermal], 50);
    // Both means that a coordinate and a thermal parameter changed in the same call, which happens
    // here only after a rejection.
    EXPECT_GT(counts.paths[Cost_Path::Both], 100);
    // Only the occupancies (2 of 17 parameters) and their put-backs take the full path.
    EXPECT_LT(counts.paths[Cost_Path::Full], 3000 * 2 * 2 / 17 + 60);
  }
  {
    // Eight atoms in a larger cell, whose neighbour rows hold a few atoms
    // each: two moved atoms that are neighbours, with neighbours of their
    // own that the other one lacks.
    SCOPED_TRACE("neighbour terms, eight atoms");
    // No structure-factor or profile term is on, so this job needs neither observations nor
    // tables. The last number of each Atom line is the charge that the bond-valence terms work
    // with.
    load_job(
        "Cell   9.1000  10.3000  11.2000  90.000  90.000  90.000\n"
        "Spgr   P 21 21 21\n"
        "Atom  Zn1  Zn    0.1200   0.3100   0.0700  0.5  1.0 0.0  2.0\n"
        "Atom  Zn2  Zn    0.6100   0.8200   0.4300  0.5  1.0 0.0  2.0\n"
        "Atom  S1   S     0.4100   0.1800   0.3300  0.5  1.0 0.0  6.0\n"
        "Atom  O1   O     0.2700   0.4200   0.2100  0.5  1.0 0.0 -2.0\n"
        "Atom  O2   O     0.5200   0.2700   0.4100  0.5  1.0 0.0 -2.0\n"
        "Atom  O3   O     0.3300   0.0700   0.3900  0.5  1.0 0.0 -2.0\n"
        "Atom  O4   O     0.7400   0.6900   0.5100  0.5  1.0 0.0 -2.0\n"
        "Atom  O5   O     0.4800   0.1600   0.1900  0.5  1.0 0.0 -2.0\n"
        "VARY xyz Zn1 0 1 0.1 1 Zn2 0 1 0.1 1 S1 0 1 0.1 1 O1 0 1 0.1 1\n"
        "VARY xyz O2 0 1 0.1 1 O3 0 1 0.1 1 O4 0 1 0.1 1 O5 0 1 0.1 1\n"
        "dmax 2.6\n"
        "damin O O 2.4 6\n"
        "coordination 4 4 4 2 2 2 2 2\n"
        "opti bond-valence 1 bvs_coulomb 1 1 coordination 1 anti_bump 1\n");
    ASSERT_EQ(rc::Refinable_Vector.Vector_Count, 24);
    Trial_Counts counts;
    ASSERT_NO_FATAL_FAILURE(run_trials(6000, 31416, counts));
    EXPECT_GT(counts.two_moved, 3600);
    EXPECT_LT(counts.paths[Cost_Path::Full], 10);  // trials that moved nothing
  }
}

// The annealers on the cost function: a rejection costs no full
// recomputation (only the first call and the changes of configuration take
// the full path), and the best cost they report is that of a fresh
// calculation of the best configuration.
TEST(CostPaths, AnnealersRecomputeEverythingOnlyAtTheirStarts) {
  struct Case {
    const char* name;
    int nconf;
  } cases[] = {{"one configuration", 1}, {"three configurations", 3}};
  for (const Case& cs : cases) {
    std::string job = all_terms_job;
    // Cuts the occupancy line with its line end, leaving 17 - 2 = 15 parameters. Occupancy moves
    // take the full path by themselves and would hide what is counted here.
    job.erase(job.find("VARY occ"), job.find('\n', job.find("VARY occ")) + 1 - job.find("VARY occ"));
    load_job(job);
    auto& run = Optimiser_Run;
    Read_Intensity_Observations(data_file("zso_f.hkl"), run.cell, run.space_group, true, run.reflections);
    Read_Spr_Observations(data_file("zso.spr"));
    ASSERT_FALSE(Observations_Error_State.flag);
    optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
    auto& rv = rc::Refinable_Vector;
    const int n = rv.Vector_Count;
    ASSERT_EQ(n, 15);
    annealing::Anneal_Conditions_Type cond;
    cond.T_ini = 2.0f;
    cond.anneal = 0.5f;
    cond.num_temps = 6;
    cond.nm_cycl = 8;
    cond.num_conf = cs.nconf;
    cond.seed = 11;
    cond.accept = 1.0e-6f;
    // This view and the spans below own nothing and point into the refinable vector, whose storage
    // must not be reallocated while they are in use.
    const lib::Matrix_View<const float> bounds(rv.Vector_Bounds.data(), 3, n);
    const std::span<const int> bcond(rv.Vector_Conditions.data(), static_cast<std::size_t>(n));
    const std::span<const annealing::Vector_Name_Text> names(rv.Vector_Names.data(), static_cast<std::size_t>(n));
    const std::span<const float> values(rv.Vector_Values.data(), static_cast<std::size_t>(n));
    std::vector<float> last(values.begin(), values.end());
    int calls = 0, full = 0, rejections = 0;
    const annealing::Cost_Function_Callback cost = [&](std::span<const float> v, float& c) {
      int moved = 0;
      // Uses the threshold of the cost function itself, so both agree on what has moved. The count
      // must come before `last` is overwritten.
      for (int i = 0; i < n; ++i) moved += std::fabs(v[static_cast<std::size_t>(i)] - last[static_cast<std::size_t>(i)]) > 1e-5f;
      rejections += moved == 2;  // the previous trial put back, and a new one
      std::copy_n(v.begin(), n, last.begin());
      General_Cost_Function(v, c);
      ++calls;
      // Last_Cost_Path describes the latest call only and has to be read at once. The limit
      // checked below is 2 for one configuration and 3 * (6 + 1) + 1 = 22 for three.
      full += Last_Cost_Path() == Cost_Path::Full;
    };
    Captured_Output out;
    float best = 0;
    std::vector<float> best_values;  // of the one-configuration run
    if (cs.nconf == 1) {
      annealing::Anneal_State_Type st;
      annealing::Set_Anneal_State(n, bcond, bounds, names, values, st);
      annealing::Simanneal_Gen(cost, cond, st, Listing_Unit);
      best = st.cost;
      // Copied out because `st` ends with this block, while the values are needed for the check
      // after the run.
      best_values.assign(st.config.begin(), st.config.begin() + n);
    } else {
      annealing::Anneal_Multi_State_Type st;
      annealing::Set_Anneal_Multi_State(n, cs.nconf, bcond, bounds, names, values, st);
      annealing::SimAnneal_MultiConf(cost, cond, st, Listing_Unit);
    }
    ASSERT_FALSE(annealing::Anneal_Error_State.flag) << cs.name;
    // Six temperatures of eight cycles, each trying all 15 parameters: 720 trials per
    // configuration. The start evaluations come on top, hence "greater than".
    EXPECT_GT(calls, cs.nconf * 6 * 8 * 15) << cs.name;
    EXPECT_GT(rejections, calls / 4) << cs.name;
    // The first call of each configuration at each temperature, and the last one.
    EXPECT_LE(full, cs.nconf == 1 ? 2 : cs.nconf * (6 + 1) + 1) << cs.name;
    if (cs.nconf != 1) continue;  // the multi-configuration routine reports the cost of its last call
    float fresh = 0;
    // The first call may take a short path from wherever the annealing stopped; the second finds
    // nothing moved and computes everything afresh.
    General_Cost_Function(best_values, fresh);
    General_Cost_Function(best_values, fresh);
    EXPECT_EQ(Last_Cost_Path(), Cost_Path::Full);
    EXPECT_NEAR(best, fresh, 2e-6f * std::fabs(fresh)) << cs.name;
  }
}

TEST(CostPaths, NoTermGivesZero) {
  load_job(std::string(zso_structure) + vary_xyz);
  // A start value other than 0 shows that the function writes the result even when it has no term
  // to add.
  float c = -1;
  General_Cost_Function(std::vector<float>(9, 0.5f), c);
  EXPECT_EQ(c, 0.0f);
}

}  // namespace
}  // namespace qv::structure_optimiser

namespace qv::structure_optimiser {
namespace {

using namespace testing;

TEST(CostTerms, BondValenceCoulombAndCoordinationMatchTheScript) {
  std::istringstream in(read_file(data_file("bvs_cost_reference.txt")));
  std::map<std::string, std::array<double, 3>> ref;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and those starting with "#" are skipped; the others hold a name and the values
    // of terms 5, 6 and 8, in this order.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    std::array<double, 3> v{};
    s >> name >> v[0] >> v[1] >> v[2];
    ref[name] = v;
  }
  ASSERT_EQ(ref.size(), 2u);
  const struct {
    const char* name;
    std::string job;
  } cases[] = {
      // Occupancy 0: the reader puts in the site's share of the general position.
      {"rutile",
       "Cell 4.594 4.594 2.959 90 90 90\nSpgr P 42/m n m\n"
       "Atom Ti1 Ti 0.0 0.0 0.0 0.5 0.0 0.0 4.0\nAtom O1 O 0.3053 0.3053 0.0 0.5 0.0 0.0 -2.0\n"
       "dmax 3.0\ncoordination 4 2\n"},
      {"geikielite",
       "Cell 5.054 5.054 13.898 90 90 120\nSpgr R -3\n"
       "Atom Mg1 Mg 0.0 0.0 0.3557 0.5 0.0 0.0 2.0\nAtom Ti1 Ti 0.0 0.0 0.1451 0.5 0.0 0.0 4.0\n"
       "Atom O1 O 0.3174 0.0206 0.2466 0.5 0.0 0.0 -2.0\n"
       "dmax 3.2\ncoordination 6 4 3\n"},
  };
  for (const auto& c : cases) {
    // Made before the job is loaded, so that console and listing output of both the reading and
    // the evaluation goes to memory.
    Captured_Output out;
    load_job(c.job + "opti bond-valence bvs_coulomb coordination\n");
    // `at` throws for a name that the file does not have, where `[]` would add an entry of zeros.
    const auto& want = ref.at(c.name);
    float cost = 0;
    General_Cost_Function(std::span<const float>(), cost);
    // term_cost(5) keeps the value of term 6's bond-valence part, the same sum here.
    // C5 is a sum of small differences of single-precision sums near the charges.
    expect_relative(Cost_Setup.term_cost[5], want[0], 2e-3, std::string(c.name) + " C5");
    expect_relative(Cost_Setup.term_cost[6], want[1], 1e-4, std::string(c.name) + " C6");
    expect_relative(Cost_Setup.term_cost[8], want[2], 1e-5, std::string(c.name) + " C8");
    // Term 5 and term 6 each add the bond-valence part.
    const auto& w = Cost_Setup.term_weight;
    // The bond-valence sum enters twice, both times with the weight of term 5; `w[6]` applies to
    // the Coulomb part alone. With all weights 1 the total is 2 C5 + C6 + C8.
    EXPECT_NEAR(cost, (w[5] + w[5]) * want[0] + w[6] * want[1] + w[8] * want[2], 1e-4 * cost) << c.name;
  }
}

}  // namespace
}  // namespace qv::structure_optimiser
