// The observation readers and the two reflection listings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "optimiser_fixture.h"

namespace qv::structure_optimiser {
namespace {

using namespace testing;

// Orthorhombic, so that s orders the reflections without ties.
void orthorhombic() { load_job("Cell 5.6 7.3 8.9 90 90 90\nSpgr P 21 21 21\nAtom Zn1 Zn 0.1 0.2 0.3 0.5 1.0\n"); }

const char* header_lines =
    "Title line\n"
    "second line\n"
    "  1.5406  0 0\n"
    "  0  2  1   120.0   2.0  0 0 0   27.5\n"
    "  1  0  1   -15.0   1.0  0 0 0   19.3\n"
    "  0  1  1    50.0   1.5  0 0 0   15.2\n";

// The same three reflections are read with and without a header. Which layout applies depends on
// the extension, its case and the reader called, so the files differ in name as well as in
// content.
TEST(IntensityFiles, HeaderByNameForEachReader) {
  Scratch_Dir dir("intensity_headers");
  orthorhombic();
  const std::string plain = "  0  2  1   120.0   2.0\n  1  0  1    15.0   1.0\n  0  1  1    50.0   1.5\n";
  write_file("obs.int", header_lines);
  write_file("obs.INT", plain);
  write_file("obs.hkl", plain);
  auto& run = Optimiser_Run;
  // With a header: file order, the negative value raised, s from 2theta.
  Observation_Data.wavelength = 0;
  Read_Intensity_Observations("obs.int", run.cell, run.space_group, true, run.reflections);
  ASSERT_FALSE(Observations_Error_State.flag);
  // All three header lines must be consumed before the list starts, otherwise the count or the
  // first indices would differ.
  ASSERT_EQ(run.reflections.NRef, 3);
  EXPECT_FLOAT_EQ(Observation_Data.wavelength, 1.5406f);
  EXPECT_EQ(run.reflections.Ref[0].H, (reflections::Hkl{0, 2, 1}));
  // The -15.0 of the file is replaced by 1.0e-5 and the reflection stays in the list, so the later
  // entries keep their positions.
  EXPECT_FLOAT_EQ(run.reflections.Ref[1].Fobs, 1.0e-5f);
  // s is sin(theta)/wavelength: theta is 13.75 degrees, which gives about 0.1543. The cell would
  // give about 0.1481 for 0 2 1, so the tolerance separates the two sources.
  EXPECT_NEAR(run.reflections.Ref[0].S, std::sin(27.5 / 2 * M_PI / 180) / 1.5406, 1e-6);
  // The raised value is what enters the sum: 120 + 50 + 0.00001. With the -15 of the file it would
  // be 155.
  EXPECT_NEAR(Observation_Data.observed_sum, 170.00001f, 1e-4f);
  // The angles run parallel to the reflections, which is possible here because the list stays in
  // file order.
  ASSERT_EQ(Observation_Data.two_theta.size(), 3u);
  EXPECT_FLOAT_EQ(Observation_Data.two_theta[2], 15.2f);
  // ".INT" has no header for this reader: five values a line, ordered by s.
  for (const char* name : {"obs.INT", "obs.hkl"}) {
    // Cleared again, since the header file has just left 1.5406 here and the check for 0 below
    // would otherwise prove nothing.
    Observation_Data.wavelength = 0;
    Read_Intensity_Observations(name, run.cell, run.space_group, true, run.reflections);
    ASSERT_EQ(run.reflections.NRef, 3) << name;
    // From the cell, s is about 0.089 for 0 1 1, 0.105 for 1 0 1 and 0.148 for 0 2 1, so the last
    // line of the file comes first.
    EXPECT_EQ(run.reflections.Ref[0].H, (reflections::Hkl{0, 1, 1})) << name;
    EXPECT_EQ(run.reflections.Ref[2].H, (reflections::Hkl{0, 2, 1})) << name;
    EXPECT_EQ(Observation_Data.wavelength, 0.0f) << name;
    // The three angles of the header file must not survive into a reading that supplies none.
    EXPECT_TRUE(Observation_Data.two_theta.empty());
    EXPECT_EQ(run.reflections.Ref[0].Mult, 4) << name;  // 0kl in mmm with Friedel mates
  }
  // A folder's ".int" says nothing of the file in it.
  std::filesystem::create_directories("runs.int");
  write_file("runs.int/obs.hkl", plain);
  Read_Intensity_Observations("runs.int/obs.hkl", run.cell, run.space_group, true, run.reflections);
  ASSERT_FALSE(Observations_Error_State.flag);
  // Taken as a header file, the first two lines would be passed over as titles, so a count of 3
  // shows that the folder's name was ignored.
  EXPECT_EQ(run.reflections.NRef, 3);
  EXPECT_EQ(run.reflections.Ref[0].H, (reflections::Hkl{0, 1, 1}));
  // The group reader takes ".INT" as a header file.
  write_file("groups.INT", std::string("Title\nsecond\n 0.7093\n") + "  0  1  1    50.0   1.5  1\n");
  Read_Intensity_Groups("groups.INT", run.cell, run.space_group, true, run.observation_groups, run.reflections);
  EXPECT_FALSE(Observations_Error_State.flag);
  EXPECT_FLOAT_EQ(Observation_Data.wavelength, 0.7093f);
  // A single line with a positive value both opens and closes its group.
  EXPECT_EQ(run.observation_groups.N_Groups, 1);
}

TEST(IntensityFiles, FirstUnreadableReflectionLineEndsTheList) {
  Scratch_Dir dir("intensity_end");
  orthorhombic();
  write_file("obs.hkl", "  0  2  1   120.0   2.0\n  1  0  x    15.0   1.0\n  0  1  1    50.0   1.5\n");
  Read_Intensity_Observations("obs.hkl", Optimiser_Run.cell, Optimiser_Run.space_group, true, Optimiser_Run.reflections);
  EXPECT_FALSE(Observations_Error_State.flag);
  EXPECT_EQ(Optimiser_Run.reflections.NRef, 1);
}

// A line with a zero value joins the open group, and the first positive value closes it and
// becomes the Gobs of the whole group. The six lines therefore give a group of three with 5.2, a
// group of two with 3.1, and one line left open at the end.
TEST(GroupFiles, GroupsClosedByPositiveLinesAndSharedEquivalents) {
  Scratch_Dir dir("groups");
  orthorhombic();
  write_file("obs.hkl",
             "  0  1  1   0.0  0.0  1\n"
             "  1  0  1   0.0  0.0  1\n"
             "  1  2  3   5.2  0.3  1\n"
             "  0  2  1   0.0  0.0  2\n"
             " -1  2  3   3.1  0.2  2\n"
             "  1  1  1   0.0  0.0  3\n");
  auto& run = Optimiser_Run;
  Read_Intensity_Groups("obs.hkl", run.cell, run.space_group, true, run.observation_groups, run.reflections);
  ASSERT_FALSE(Observations_Error_State.flag);
  const auto& g = run.observation_groups;
  // The last line, 1 1 1 with code 3, has no positive line after it, so it forms no third group.
  ASSERT_EQ(g.N_Groups, 2);
  EXPECT_EQ(g.Groups[0].count, 3);
  EXPECT_FLOAT_EQ(g.Groups[0].Gobs, 5.2f);
  EXPECT_FLOAT_EQ(g.Groups[0].SGobs, 0.3f);
  EXPECT_EQ(g.Groups[1].count, 2);
  EXPECT_FLOAT_EQ(g.Groups[1].Gobs, 3.1f);
  EXPECT_EQ(g.Groups[1].code[0], 2);
  // Only the closing values count: 5.2 + 3.1.
  EXPECT_NEAR(Observation_Data.observed_sum, 8.3f, 1e-5f);
  // 1 2 3 and -1 2 3 are one reflection; the trailing 1 1 1 is in the list
  // without a group. Five distinct reflections in order of s.
  ASSERT_EQ(run.reflections.NRef, 5);
  // Strictly increasing, which relies on the orthorhombic cell giving no two of these reflections
  // the same s.
  for (int i = 1; i < 5; ++i) EXPECT_LT(run.reflections.Ref[i - 1].S, run.reflections.Ref[i].S);
  // Group indices are positions in the ordered list counted from 1, hence the - 1 wherever Ref is
  // addressed below. They have to agree with the list after ordering, not with the line numbers of
  // the file.
  const int shared = g.Groups[0].index[2];
  EXPECT_EQ(g.Groups[1].index[1], shared);
  EXPECT_EQ(run.reflections.Ref[static_cast<std::size_t>(shared - 1)].H, (reflections::Hkl{1, 2, 3}));
  EXPECT_EQ(run.reflections.Ref[static_cast<std::size_t>(g.Groups[0].index[0] - 1)].H, (reflections::Hkl{0, 1, 1}));
  // The observed value belongs to the group, so the single reflections carry none.
  for (const auto& r : run.reflections.Ref) EXPECT_EQ(r.Fobs, 0.0f);
}

std::string spr(const std::string& points) {
  return " title\n     3    12  2theta\n line 3\n line 4\n" + points;
}
// The third and fourth numbers of a point line are its first and last reflection, and last - first
// + 1 contributions follow: 2, 9 and 8 here. A line holds eight of them, so the ninth of point 2
// needs a line of its own.
const std::string three_points =
    "  1  1  1  2  100.0  4.0  0  10  20.0\n"
    "                            1.0000      2.0000\n"
    "  2  2  1  9  200.0  9.0  0  10  20.1\n"
    "                            1.0000      2.0000      3.0000      4.0000      5.0000      6.0000      7.0000"
    "      8.0000\n"
    "                            9.5000\n"
    "  3  3  5 12  300.0 16.0  0  10  20.2\n"
    "                            1.0000      1.0000      1.0000      1.0000      1.0000      1.0000      1.0000"
    "      1.0000\n";

// Reading stops at the first point whose last reflection lies above the kept limit. The points end
// at 2, 9 and 12: a limit of 9 keeps two points with 100 + 200, a limit of 5 keeps one.
TEST(ProfileFiles, PointsContributionsAndTheKeptReflections) {
  Scratch_Dir dir("spr");
  write_file("prof.spr", spr(three_points));
  const struct {
    int kept;
    int npoints;
    float sum_yobs;
  } cases[] = {{0, 3, 600.0f}, {9, 2, 300.0f}, {5, 1, 100.0f}};
  for (const auto& c : cases) {
    Reset_Optimiser_Run();
    Optimiser_Run.kept_reflections = c.kept;
    Read_Spr_Observations("prof");  // ".spr" appended
    ASSERT_FALSE(Observations_Error_State.flag) << Observations_Error_State.message.trimmed();
    const auto& od = Observation_Data;
    EXPECT_EQ(od.npoints, c.npoints) << c.kept;
    EXPECT_FLOAT_EQ(od.sum_yobs, c.sum_yobs) << c.kept;
    // The point that stops the reading still counts in the mean; the divisor is line 2's count.
    EXPECT_FLOAT_EQ(od.mean_sigma2, (c.npoints == 3 ? 29.0f : c.npoints == 2 ? 29.0f : 13.0f) / 3.0f) << c.kept;
    if (c.kept == 0) {
      EXPECT_EQ(Optimiser_Run.kept_reflections, 12);
    }
    // With a limit of 5 there is no second point to look at.
    if (od.profile_points.size() < 2) continue;
    const auto& p = od.profile_points[1];
    EXPECT_EQ(p.nref, 9);
    ASSERT_EQ(p.contrib.size(), 9u);
    // Entry 7 is the last of a full line and entry 8 the first of the next, so the pair checks the
    // step between lines.
    EXPECT_FLOAT_EQ(p.contrib[7], 8.0f);
    EXPECT_FLOAT_EQ(p.contrib[8], 9.5f);
    EXPECT_FLOAT_EQ(p.x, 20.1f);
  }
  // A name with any extension is used as it stands.
  Read_Spr_Observations("prof.dat");
  EXPECT_EQ(Observations_Error_State.message.trimmed(), " Error reading the profile intensity file: prof.dat");
}

TEST(ObservationErrors, EachNamesTheFileTheLineAndWhatWasExpected) {
  Scratch_Dir dir("observation_errors");
  orthorhombic();
  const struct {
    const char* file;
    std::string text;
    bool profile;
    const char* want;
  } cases[] = {
      {"none.hkl", "", false, "  Error opening the file: none.hkl"},
      {"w.int", "t\nt\n lambda\n 0 1 1 5 1 0 0 0 10\n", false, "w.int: line 3: the wavelength"},
      {"w.int", "t\nt\n", false, "w.int: line 3: the wavelength"},
      {"c.spr", " t\n three 12\n", true, "c.spr: line 2: the number of points"},
      {"p.spr", spr("  1  1  1  2  abc  4.0  0  10  20.0\n"), true, "p.spr: line 5: a point line was expected"},
      {"s.spr", spr(three_points.substr(0, three_points.find("  3  3"))), true,
       "s.spr: line 10: the file ends before point 3 of 3"},
      {"k.spr", spr("  1  1  1  2  100.0  4.0  0  10  20.0\n"), true,
       "k.spr: line 6: the file ends before the contributions of point 1"},
      {"f.spr", spr("  1  1  1  2  100.0  4.0  0  10  20.0\n                            1.0000      x.0000\n"), true,
       "f.spr: line 6: 2 contribution values (F12.4 after 24 columns) were expected"},
      // NaN and infinities read as numbers: refused with the field.
      {"n.hkl", "  0  2  1   120.0   2.0\n  1  0  1     NaN   1.0\n", false,
       "n.hkl: line 2: Fobs is not a finite number (NaN)"},
      {"i.hkl", "  0  2  1     Inf   2.0\n", false, "i.hkl: line 1: Fobs is not a finite number (Infinity)"},
      {"s.hkl", "  0  2  1   120.0   nan\n", false, "s.hkl: line 1: sigma is not a finite number (NaN)"},
      {"t.int", "t\nt\n 1.5406\n  0 2 1 120.0 2.0 0 0 0 -Infinity\n", false,
       "t.int: line 4: 2theta is not a finite number (-Infinity)"},
      {"g.grp", "  0  2  1   inf   2.0  1\n", false, "g.grp: line 1: Gobs is not a finite number (Infinity)"},
      {"y.spr", spr("  1  1  1  2  NaN  4.0  0  10  20.0\n"), true, "y.spr: line 5: yobs is not a finite number (NaN)"},
      {"v.spr", spr("  1  1  1  2  100.0  4.0  0  10  20.0\n                            1.0000         NaN\n"), true,
       "v.spr: line 6: a contribution is not a finite number (NaN)"},
  };
  for (const auto& c : cases) {
    // An empty text leaves the file unwritten, which is how none.hkl comes to be missing.
    if (!c.text.empty()) write_file(c.file, c.text);
    if (c.profile)
      Read_Spr_Observations(c.file);
    else if (std::string(c.file).find(".grp") != std::string::npos)
      Read_Intensity_Groups(c.file, Optimiser_Run.cell, Optimiser_Run.space_group, true, Optimiser_Run.observation_groups,
                            Optimiser_Run.reflections);
    else
      Read_Intensity_Observations(c.file, Optimiser_Run.cell, Optimiser_Run.space_group, true, Optimiser_Run.reflections);
    ASSERT_TRUE(Observations_Error_State.flag) << c.file;
    // Only the start of the message is compared, so a row may leave out whatever follows the
    // expected text.
    EXPECT_EQ(Observations_Error_State.message.trimmed().substr(0, std::string_view(c.want).size()), c.want)
        << Observations_Error_State.message.trimmed();
  }
}

reflections::Hkl_Reflection_Type refl(int h, int k, int l, int mult, float s, float fo, float sfo, float fc) {
  reflections::Hkl_Reflection_Type r;
  r.H = {h, k, l};
  r.Mult = mult;
  r.S = s;
  r.Fobs = fo;
  r.SFobs = sfo;
  r.Fc = fc;
  return r;
}

TEST(ReflectionListings, ReflectionFitGolden) {
  Captured_Output out;
  reflections::Hkl_Reflection_List_Type list;
  list.NRef = 2;
  list.Ref = {refl(0, 1, 1, 4, 0.1105f, 64.5f, 1.3f, 32.0f), refl(1, 0, 1, 4, 0.1152f, 10.0f, 0.0f, 6.0f)};
  // The scale divides the observed column, 64.5 / 2 = 32.25, while Delta is Fobs - scale * |Fc| =
  // 64.5 - 64 = 0.5 and SFobs is printed as given. The zero sigma of the second row acts as
  // 0.0001, so -2 becomes -20000, which fills its column and leaves no blank before it. The
  // R-factor is 2.5 / 74.5.
  Cost_Setup.strf_scale = 2.0f;
  List_Reflection_Fit(Listing_Unit, list, "XRA");
  EXPECT_EQ(out.listing(),
            "\n\n"
            "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n"
            "    =================================================\n"
            "\n"
            "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     Delta/Sigma\n"
            "\n"
            "   0   1   1    4     0.11050    32.25000     1.30000    32.00000     0.50000     0.38462\n"
            "   1   0   1    4     0.11520     5.00000     0.00000     6.00000    -2.00000-20000.00000\n"
            "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} =      3.35570\n");
}

TEST(ReflectionListings, GroupFitGoldenAndItsScale) {
  Captured_Output out;
  reflections::Hkl_Reflection_List_Type list;
  list.NRef = 3;
  list.Ref = {refl(0, 1, 1, 4, 0.11f, 0, 0, 3.0f), refl(1, 0, 1, 4, 0.12f, 0, 0, 1.0f),
              refl(0, 0, 2, 2, 0.13f, 0, 0, 4.0f)};
  Observation_Group_List g;
  g.N_Groups = 2;
  g.Groups.resize(2);
  g.Groups[0].count = 2;
  // Positions in list.Ref counted from 1, as the group reader stores them.
  g.Groups[0].index = {1, 2};
  g.Groups[0].Gobs = 9.0f;
  g.Groups[0].SGobs = 0.5f;
  g.Groups[1].count = 1;
  g.Groups[1].index = {3};
  g.Groups[1].Gobs = 7.0f;
  g.Groups[1].SGobs = 0.2f;
  // Must be set by hand because no file is read. It is the sum of both Gobs, 9 + 7, and the
  // listing derives its scale from it.
  Observation_Data.observed_sum = 16.0f;
  List_Group_Fit(Listing_Unit, g, list, "NUC");
  // The listing sets the scale itself: 16 / (3 + 1 + 4) = 2. Here Gobs, SGobs and Delta are all
  // divided by it: 9 / 2 - (3 + 1) = 0.5, and 0.5 / 0.25 = 2. The R-factor is (0.5 + 0.5) / 8.
  EXPECT_FLOAT_EQ(Cost_Setup.strf_scale, 2.0f);
  EXPECT_EQ(out.listing(),
            "\n\n"
            "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)\n"
            "    ===================================================================\n"
            "\n"
            "   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    Delta/Sigma\n"
            "\n"
            "   0   1   1    4     0.11000                             3.00000\n"
            "   1   0   1    4     0.12000                             1.00000\n"
            "                                  4.50000     0.25000     4.00000     0.50000     2.00000\n"
            "   0   0   2    2     0.13000                             4.00000\n"
            "                                  3.50000     0.10000     4.00000    -0.50000    -5.00000\n"
            "  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} =     12.50000\n");
}

}  // namespace
}  // namespace qv::structure_optimiser
