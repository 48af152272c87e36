// The x-space of the main window: the check of a new profile by present
// and new variable, the titles and the X-space menu, the conversion of the
// whole list with its messages, and the dialogs and grids of the constants,
// played by the headless kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/scattering_variables/conversions.h"
#include "plotter/scattering_variables/resources.h"
#include "plotter/scattering_variables/xspace.h"

// Declared by hand here; resources() takes only the menus from this set.
const qv::guikit::Resource_Set& xspace_menu_resources();

namespace {

namespace gk = qv::guikit;
namespace ps = qv::plot_state;
namespace sv = qv::scattering_variables;
using qv::guikit_session::test::Harness;

// Joins the dialogs of this module with the X-space menu, since the tests need both in one set.
// The static is built at the first call and lives until the program ends, so the reference stays
// valid for every test.
const gk::Resource_Set& resources() {
  static const gk::Resource_Set set = [] {
    gk::Resource_Set s = scattering_variables_resources();
    const auto& m = xspace_menu_resources();
    s.menus.insert(s.menus.end(), m.menus.begin(), m.menus.end());
    return s;
  }();
  return set;
}

// gtest builds a new fixture for each TEST_F, so every test has its own harness and script. The
// plot state is global and outlives the fixture, which is why SetUp resets it.
struct XSpace : ::testing::Test {
  Harness h{resources()};
  void SetUp() override {
    ps::Reset_Plot_State();
    gk::open_main_window("Serapont-2006", 800, 600, 30001);
  }
};

// Builds a profile with all y equal to 1. c1 goes to wave[0], which is the wavelength for 2theta
// and dtt1 for TOF; c2 goes to wave[1], dtt2 for TOF. The default c1 of 0 counts as a missing
// constant, so a test that wants no dialog or grid must pass a positive one.
ps::Diffraction_Pattern_Type pattern(std::string_view var, std::vector<float> x = {10, 20, 30}, float c1 = 0,
                                     float c2 = 0) {
  ps::Diffraction_Pattern_Type p;
  p.scat_var = var;
  p.npts = static_cast<int>(x.size());
  p.x = x;
  p.y.assign(x.size(), 1.0f);
  p.has_x = p.has_y = true;
  p.wave[0] = c1;
  p.wave[1] = c2;
  return p;
}

// The separator between the lines of a message, the same character as in xspace.cpp.
const std::string CR = "\r";

// Goes through the branches of the check that convert nothing. A 2theta or TOF profile joining d,
// Q or s space needs its constant and changes its points, so that case has a test of its own
// further down.
TEST_F(XSpace, NewProfileByPresentAndNewVariable) {
  struct Row {
    const char* present;
    const char* added;
    bool failed;
    std::string message;
  };
  const std::string merge_sv = "It is not possible to merge different scattering variables";
  const std::string merge_x = "It is not possible to merge different x-spaces";
  const std::string not_permitted = "conversion of xspace is not permitted";
  // The texts are compared character by character, with their blanks and capitals: 2theta + TOF
  // ends in a blank while TOF + 2theta does not. A change of wording in xspace.cpp must be made
  // here too.
  const Row rows[] = {
      {"----", "2theta", false, "noerror"},
      {"----", "mono", false, "noerror"},
      {"----", "Energy", false, "noerror"},
      {"----", "d-space", true, "Unknown scattering variable: d-space"},
      {"----", "2THETA", true, "Unknown scattering variable: 2THETA"},
      {"2theta", "2theta", false, "noerror"},
      {"2theta", "TOF", true, "Present space: 2theta, file in TOF," + CR + merge_sv + " "},
      {"2theta", "mono", true, "Present Space: 2theta, file type Integrated Intensity," + CR + not_permitted},
      {"2theta", "Time", true, "Present Space: 2theta, file type: General Abcisa," + CR + merge_x},
      {"2theta", "2THETA", true, "Unknown scattering variable: 2THETA"},
      {"TOF", "2theta", true, "Present space: TOF, file in 2theta," + CR + merge_sv},
      {"TOF", "TOF", false, "noerror"},
      {"TOF", "mono", true, "Present space: TOF, file type Integrated Intensity," + CR + not_permitted},
      {"TOF", "Lambda", true, "Present Space: TOF, file type: General Abcisa," + CR + merge_x},
      {"mono", "2theta", true, "Present space: Integrated Intensity, file in 2theta," + CR + not_permitted},
      {"mono", "TOF", true, "Present space: Integrated Intensity, file in TOF," + CR + not_permitted},
      {"mono", "mono", true, "Present space: Integrated Intensity, file type Integrated Intensity," + CR +
                                 "only one profile of type Integrated Intensity can be plotted at same time"},
      {"mono", "r.l.u.", true, "Present Space: Integrated Intensity, file type: General Abcisa," + CR + merge_x},
      {"d-space", "mono", true, "Present space: d-spacing, file type Integrated Intensity," + CR +
                                    "only a single Integrated Intensity type is allowed at the same time"},
      {"q-space", "mono", true, "Present Space: q-space, file type Integrated Intensity ," + CR +
                                    "only one profile of type Integrated Intensity is allowed at same time"},
      {"s-space", "mono", true, "Present Space: s-space, file type Integrated Intensity," + CR +
                                    "only one Integrated Intensity pattern is allowed at the same time"},
      {"q-space", "Distance", true, "Present Space: q-space, file type: General Abcisa," + CR + merge_x},
      {"d-space", "d-space", true, "Unknown scattering variable: d-space"},
      {"s-space", "junk", true, "Unknown scattering variable: junk"},
      {"r.l.u.", "Time", true, "Present Space: r.l.u., file type General Abcisa " + CR + merge_x},
      {"r.l.u.", "2theta", true, "Present space: r.l.u., file in 2Theta," + CR + merge_x},
      {"Energy", "TOF", true, "Present space: Energy, file in TOF," + CR + merge_x},
      {"Energy", "mono", true, "Present Space: Energy, file type Integrated Intensity " + CR + merge_x},
      {"Energy", "Energy", false, "noerror"},
      {"Energy", "q-space", true, "Unknown scattering variable: q-space"},
      {"what", "2theta", true, "Serapont in unknown X-space "},
  };
  for (const Row& r : rows) {
    // Set anew for each row, because an accepted first profile changes it: after "----" + "2theta"
    // the present space is "2theta".
    ps::Present_XSpace = r.present;
    auto p = pattern(r.added, {10, 20, 30}, 1.54f);
    ps::Profile_Info_Type info;
    bool failed = false;
    std::string message;
    sv::Check_New_Profile_XSpace(p, info, failed, message);
    EXPECT_EQ(failed, r.failed) << r.present << " + " << r.added;
    EXPECT_EQ(message, r.message) << r.present << " + " << r.added;
    // A refusal leaves the x-space and the points as they were.
    if (r.failed) {
      // Compared only for refused rows, as an accepted first profile is meant to replace "----" by
      // its own variable.
      EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), r.present);
    }
    // Holds for the accepted rows as well: joining the same variable, or being the first profile,
    // converts nothing.
    EXPECT_EQ(p.x[0], 10.0f);
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// Relies on the reset leaving "----" as the present space. Only that branch of the check sets
// titles; with "2theta" already present the profile would be accepted and the titles left alone.
TEST_F(XSpace, FirstProfileSetsTitlesAndMenu) {
  bool failed = true;
  std::string message;
  auto p = pattern("2theta");
  ps::Profile_Info_Type info;
  sv::Check_New_Profile_XSpace(p, info, failed, message);
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "2theta");
  EXPECT_EQ(std::string(ps::X_Axis_Title.trimmed()), "2theta (deg)");
  EXPECT_EQ(std::string(ps::Y_Axis_Title.trimmed()), "Intensity (arb. units)");
  // For 2theta the item 40042 is ticked, and of the two Change items only the one for the
  // wavelength, 40087, is enabled; 40088 belongs to TOF. The three derived spaces, 40017, 40089
  // and 40081, become available.
  EXPECT_TRUE(gk::menu_checked(40042));
  EXPECT_TRUE(gk::menu_enabled(40087));
  EXPECT_FALSE(gk::menu_enabled(40088));
  EXPECT_TRUE(gk::menu_enabled(40017) && gk::menu_enabled(40089) && gk::menu_enabled(40081));

  // A general abscissa with a Y legend but no X legend: the legend is not used.
  ps::Present_XSpace = "----";
  auto t = pattern("Temperature");
  t.y_legend = "Counts";
  sv::Check_New_Profile_XSpace(t, info, failed, message);
  // Both titles are the defaults of the table. The check passes a Y legend on only together with
  // an X legend, so "Counts" is dropped here.
  EXPECT_EQ(std::string(ps::X_Axis_Title.trimmed()), "Temperature");
  EXPECT_EQ(std::string(ps::Y_Axis_Title.trimmed()), "F(Temperature)");
  EXPECT_FALSE(gk::menu_checked(40042));
  // A general abscissa cannot be converted, so the derived spaces and the Change items are off
  // again after having been on for 2theta.
  EXPECT_FALSE(gk::menu_enabled(40017) || gk::menu_enabled(40087));
  // Without this the present space would still be "Temperature"; the same profile would be
  // accepted as a match and its new legends never reach the titles.
  ps::Present_XSpace = "----";
  t.x_legend = "T (K)";
  sv::Check_New_Profile_XSpace(t, info, failed, message);
  EXPECT_EQ(std::string(ps::X_Axis_Title.trimmed()), "T (K)");
  EXPECT_EQ(std::string(ps::Y_Axis_Title.trimmed()), "Counts");
}

// Calls Set_Axis_Titles directly, one row after another without a reset, so each call must
// overwrite both titles of the one before.
TEST_F(XSpace, TitleTable) {
  // One byte each, as in Latin-1; a UTF-8 literal would give two bytes and the comparison would
  // fail.
  const std::string micro(1, static_cast<char>(181)), angstrom(1, static_cast<char>(197));
  struct Row {
    const char* variable;
    // True passes a kind to the call. Only its presence counts, and only for Distance, where the Y
    // title becomes "G(R) x 1000" instead of "G(R)".
    bool kind;
    const char* x_legend;
    const char* y_legend;
    std::string x, y;
  };
  // An X legend replaces the title of any variable, as in the first TOF row. A Y legend counts
  // only for the general abscissas: "ignored" is dropped for TOF and mono, while "I" is used for
  // r.l.u.
  const Row rows[] = {
      {"TOF", false, "Time of flight", nullptr, "Time of flight", "Intensity (arb. units)"},
      {"TOF", false, nullptr, "ignored", "TOF (" + micro + "sec)", "Intensity (arb. units)"},
      {"d-space", false, nullptr, nullptr, "d-spacing (" + angstrom + ")", "Intensity (arb. units)"},
      {"q-space", false, nullptr, nullptr, "Q (" + angstrom + "-1)", "Intensity (arb. units)"},
      {"s-space", false, nullptr, nullptr, "s (" + angstrom + "-1)", "Intensity (arb. units)"},
      {"mono", false, nullptr, "ignored", "sin(theta)/lambda", "Fcalc. - Fobs."},
      {"Distance", true, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R) x 1000"},
      {"Distance", false, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R)"},
      {"Energy", false, nullptr, nullptr, "Energy", "F(Energy)."},
      {"Time", false, nullptr, nullptr, "Time", "F(time)"},
      {"r.l.u.", false, nullptr, "I", "r.l.u.", "I"},
  };
  for (const Row& r : rows) {
    // A null pointer in the row becomes an absent optional, which is not the same as an empty
    // legend: an empty one would still replace the title.
    sv::Set_Axis_Titles(r.variable, r.kind ? std::optional<std::string_view>("PRF") : std::nullopt,
                        r.x_legend ? std::optional<std::string_view>(r.x_legend) : std::nullopt,
                        r.y_legend ? std::optional<std::string_view>(r.y_legend) : std::nullopt);
    EXPECT_EQ(std::string(ps::X_Axis_Title.trimmed()), r.x) << r.variable;
    EXPECT_EQ(std::string(ps::Y_Axis_Title.trimmed()), r.y) << r.variable;
  }
  // From here on the menu is tested, by moving from one space to another so that what the earlier
  // space switched on has to be switched off.
  sv::Set_Axis_Titles("TOF");
  EXPECT_TRUE(gk::menu_checked(40043) && gk::menu_enabled(40088));
  EXPECT_FALSE(gk::menu_enabled(40087));
  sv::Set_Axis_Titles("d-space");
  EXPECT_TRUE(gk::menu_checked(40017));
  // The tick of TOF and its Change item must go when d-space comes; d-space has no constant of its
  // own to change.
  EXPECT_FALSE(gk::menu_enabled(40087) || gk::menu_enabled(40088) || gk::menu_checked(40043));
  // A text outside the table: stored, titles kept, no tick, derived spaces off.
  sv::Set_Axis_Titles("Pressure");
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "Pressure");
  // This is the title left by the d-space call above, not by the last row of the table.
  EXPECT_EQ(std::string(ps::X_Axis_Title.trimmed()), "d-spacing (" + angstrom + ")");
  for (const int c : {40042, 40043, 40017, 40089, 40081}) EXPECT_FALSE(gk::menu_checked(c)) << c;
  for (const int c : {40017, 40089, 40081, 40087, 40088}) EXPECT_FALSE(gk::menu_enabled(c)) << c;
}

// The one case in which the check itself changes the points: the profile is brought into the
// present derived space, after asking for its constant if that is not positive.
TEST_F(XSpace, ProfileJoiningDerivedSpaceIsConverted) {
  ps::Present_XSpace = "d-space";
  auto p = pattern("2theta", {10, 20, 30}, 1.54f);
  ps::Profile_Info_Type info;
  bool failed = true;
  // Preset to a marker, because a successful join clears failed but leaves the message alone;
  // "noerror" is written only when no conversion is needed.
  std::string message = "before";
  sv::Check_New_Profile_XSpace(p, info, failed, message);
  EXPECT_FALSE(failed);
  EXPECT_EQ(message, "before");
  // The order of the points is reversed. A larger angle means a smaller d, so 30 degrees comes
  // first and 10 degrees last, and x still ascends.
  EXPECT_EQ(p.x[0], sv::TwoTheta_Value_To_D(30.0f, 1.54f));
  EXPECT_EQ(p.x[2], sv::TwoTheta_Value_To_D(10.0f, 1.54f));
  // It keeps its variable of origin.
  EXPECT_EQ(std::string(p.scat_var.trimmed()), "2theta");

  // Q-space, a TOF profile without dtt1: dialog 134; Cancel, then OK with 0.
  ps::Present_XSpace = "q-space";
  h.script().expect_shown(134).expect_text(134, 1315, "bank1.dat").set_real(134, 1317, 3.5).press(134, 2);
  // No constants are given, so wave[0] is 0 and the dialog has to open.
  auto t = pattern("TOF", {1000, 2000});
  // The name is shown in the dialog and put into the messages. It stays in info for the rest of
  // the test, which is why the 2theta profile below is also reported as bank1.dat.
  info.profile_file = "bank1.dat";
  sv::Check_New_Profile_XSpace(t, info, failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Load profile cancelled");
  EXPECT_EQ(t.wave[1], 3.5f);  // typed values stay after Cancel
  h.script().expect_shown(134).press(134, 1);
  sv::Check_New_Profile_XSpace(t, info, failed, message);
  EXPECT_TRUE(failed);
  // OK was pressed with dtt1 still 0. The check is repeated once after the dialog and then
  // refuses; the dialog does not open a second time.
  EXPECT_EQ(message, "vtt1 <= 0 - Value incorrect for bank1.dat" + CR + "Operation cancelled.");
  // dtt2 is set back to 0 because the 3.5 typed before Cancel is still in the profile and would
  // enter the conversion.
  h.script().expect_shown(134).set_real(134, 1316, 5000.0).set_real(134, 1317, 0.0).press(134, 1);
  sv::Check_New_Profile_XSpace(t, info, failed, message);
  EXPECT_FALSE(failed);
  // With dtt1 = 5000 the time 2000 gives d = 0.4 and Q = 2 pi / 0.4, about 15.7. The time 1000
  // gives d = 0.2 and about 31.4, so the point of 2000 comes first in ascending Q.
  EXPECT_FLOAT_EQ(t.x[0], static_cast<float>(sv::Two_Pi / (2000.0 / 5000.0)));
  // Dialog 124 for a 2theta profile without wavelength.
  h.script().expect_shown(124).set_real(124, 1314, 0.0).press(124, 1);
  // The present space is still q-space, so a 2theta profile with wavelength 0 leads to the dialog
  // too, this time the one with a single constant.
  auto a = pattern("2theta");
  sv::Check_New_Profile_XSpace(a, info, failed, message);
  EXPECT_EQ(message, "lambda<=0 - Value incorrect for bank1.dat" + CR + "Operation cancelled.");
  EXPECT_TRUE(h.passed()) << h.report();
}

// Puts a profile in slot k, counted from 1, with its file name. The number of profiles is only
// raised, so loading slot 1 again does not hide slot 2.
void load(int k, const ps::Diffraction_Pattern_Type& p, std::string_view file) {
  ps::Profile_Pattern(k) = p;
  ps::Profile_Info(k).profile_file = file;
  ps::nperfiles = std::max(ps::nperfiles, k);
}

TEST_F(XSpace, ConversionMessages) {
  // One profile with a valid wavelength, so that a refusal comes from the pair of spaces and not
  // from a missing constant, and no grid opens.
  load(1, pattern("2theta", {10, 20}, 1.54f), "a.dat");
  struct Row {
    const char* present;
    const char* target;
    bool mixed;
    std::string message;
  };
  const std::string mixed = "Profiles with diferent scat_var were loaded." + CR +
                            "Unable to converter xspace to scar_var of origin.";
  // The mixed rows start from d-space, which could otherwise go back to 2theta or TOF. The last
  // row shows that targets are case sensitive: "Q-space" is unknown while "q-space" is not.
  const Row rows[] = {
      {"2theta", "2theta", false, "Same xspace..."},
      {"d-space", "2theta", true, mixed},
      {"d-space", "TOF", true, mixed},
      {"TOF", "2theta", false, "Fault in Serapont: Impossible to convert TOF -> 2theta"},
      {"2theta", "TOF", false, "Fault in Serapont: Impossible to convert 2theta -> TOF"},
      {"mono", "2theta", false, "Conversion not possible"},
      {"mono", "d-space", false, "Conversion not possible"},
      {"mono", "q-space", false, "Conversion not possible"},
      {"mono", "s-space", false, "Conversion not posible"},
      {"----", "d-space", false, "Serapont in unknown xspace : ----"},
      {"----", "q-space", false, "Serapont in unknown xspace  : ----"},
      {"Energy", "2theta", false, "Serapont in unknown xspace : Energy"},
      {"2theta", "Q-space", false, "Unknown Xspace target"},
  };
  for (const Row& r : rows) {
    ps::Present_XSpace = r.present;
    ps::Plot_Limits.xspace_mixed = r.mixed;
    bool failed = false;
    std::string message;
    sv::Convert_XSpace(r.target, failed, message);
    EXPECT_TRUE(failed) << r.present << " -> " << r.target;
    EXPECT_EQ(message, r.message) << r.present << " -> " << r.target;
    // Every refusal must come before the first step is applied, so the point keeps its value
    // through all rows.
    EXPECT_EQ(ps::Profile_Pattern(1).x[0], 10.0f);
  }
  // Profiles of both origins in d-space: to Q works.
  ps::Plot_Limits.xspace_mixed = true;
  // Mixed origins forbid only the way back to 2theta or TOF. The stored 10 and 20 are simply taken
  // as d values here, and leaving d-space asks for no constant.
  ps::Present_XSpace = "d-space";
  bool failed = true;
  std::string message;
  sv::Convert_XSpace("q-space", failed, message);
  EXPECT_FALSE(failed);
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "q-space");
  EXPECT_TRUE(gk::menu_checked(40089));
}

// The grid lists all loaded profiles, not just those lacking a constant, hence two rows although
// only b.dat has none.
TEST_F(XSpace, MissingWavelengthAskedInTheGrid) {
  load(1, pattern("2theta", {10, 20}, 1.54f), "a.dat");
  load(2, pattern("2theta", {30, 40}, 0.0f), "b.dat");
  ps::Present_XSpace = "2theta";
  bool failed = false;
  std::string message;
  // OK without a correction: refused, naming the file, nothing converted.
  h.script().expect_shown(129).expect_rows(129, 1305, 2).expect_cell(129, 1305, 1, 2, "b.dat").press(129, 1);
  sv::Convert_XSpace("d-space", failed, message);
  EXPECT_TRUE(failed);
  // Only b.dat is named, as a.dat has its 1.54. The heading and each name end with a separator, so
  // the text ends with one.
  EXPECT_EQ(message, "Invalid value of wavelength found in:" + CR + "b.dat" + CR);
  EXPECT_EQ(ps::Profile_Pattern(1).x[0], 10.0f);
  // "Set all" with 1.2 then Cancel: no value changes.
  h.script().set_real(129, 1327, 1.2).press(129, 1328).expect_cell(129, 1305, 2, 1, "1.200000").press(129, 2);
  sv::Convert_XSpace("d-space", failed, message);
  EXPECT_EQ(message, "Conversion of xspace cancelled");
  // "Set all" fills the cells of the grid only, where row 1 already read 1.200000; the profiles
  // are written at OK, so Cancel keeps 1.54.
  EXPECT_EQ(ps::Profile_Pattern(1).wave[0], 1.54f);
  // "Set all" and OK: converted with the new wavelength.
  h.script().set_real(129, 1327, 1.2).press(129, 1328).press(129, 1);
  sv::Convert_XSpace("s-space", failed, message);
  EXPECT_FALSE(failed);
  // For 40 degrees and 1.2 the expected value is 2 sin(20) / 1.2, about 0.570. The point is last
  // again, since s grows with the angle as d falls.
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(2).x[1], 1.0f / sv::TwoTheta_Value_To_D(40.0f, 1.2f));
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "s-space");
  // The TOF grid of the menu command: Cancel gives failed.
  h.script().expect_shown(135).set_real(135, 1306, 4000.0).set_real(135, 1307, 2.0).press(135, 1328).press(135, 1);
  // The command does not look at the present space: the dtt grid opens although s-space is shown,
  // and its values go to the same wave entries as the wavelength.
  sv::Change_Dtt1_Dtt2(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ps::Profile_Pattern(2).wave[1], 2.0f);
  h.script().press(129, 2);
  sv::Change_Wavelength(failed);
  // For the two Change commands, failed means that the grid was left without OK.
  EXPECT_TRUE(failed);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
