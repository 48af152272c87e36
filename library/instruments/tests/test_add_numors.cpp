// Adding numors into a pattern: the reset of the pattern, the list errors,
// the title, the wavelength and initial-angle checks of Y5R and Y83, the
// normalisation checks, the refusal of the combination and the empty Y8R
// pattern.
#include "library/instruments/add_numors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::instruments {
namespace {

using diffraction_patterns::Diffraction_Pattern_Type;

Numor_Powder_Type numor(int number, const char* code, float wave = 1.28f, float angle = 10.0f) {
  Numor_Powder_Type r;
  r.numor = number;
  r.instrument = code;
  r.title = "Sample at 300 K";
  r.wave = wave;
  r.monitor = 1.0e5f;
  r.time = 60.0f;
  r.n_frames = 1;
  r.n_values = 4;
  r.frames = {0.0f, 1.0e5f, 500.0f, angle};
  return r;
}

// A pattern holding points and a title, so that the reset shows.
Diffraction_Pattern_Type used_pattern() {
  Diffraction_Pattern_Type p;
  p.title = "old pattern";
  p.xmin = 1;
  p.xmax = 100;
  diffraction_patterns::Allocate_Pattern_Arrays(p, 10);
  return p;
}

std::string message() { return std::string(Numor_Error_State.message.trimmed()); }

TEST(AddNumors, ListErrorsAndTheTitle) {
  std::vector<Numor_Powder_Type> list = {numor(12, "Y8R"), numor(13, "Y8R"), numor(15, "Y8R"), numor(16, "Y8R")};
  bool active[] = {true, false, true, false};
  bool none[] = {false, false, false, false};
  Diffraction_Pattern_Type p = used_pattern();

  Add_Numors_To_Pattern(list, 0, active, p);
  EXPECT_EQ(message(), " Number of Numors in the List was zero!");
  EXPECT_EQ(p.npts, 0);
  EXPECT_FALSE(p.has_x);
  EXPECT_TRUE(p.x.empty());
  EXPECT_TRUE(p.title.is_blank());

  Add_Numors_To_Pattern(list, 4, none, p);
  EXPECT_EQ(message(), " Number of active Numors in the List was zero!");

  list[0].instrument.blank();
  Add_Numors_To_Pattern(list, 4, active, p);
  EXPECT_EQ(message(), " The Instrument name for the first active numor was empty!");
  list[0].instrument = "Y8R";

  // Y8R: the title alone, no points, no error.
  p = used_pattern();
  Add_Numors_To_Pattern(list, 4, active, p);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(p.title.trimmed(), "Sample at 300 K Numors added from      12 to      15");
  EXPECT_EQ(p.npts, 0);
  EXPECT_TRUE(p.y.empty());
  EXPECT_EQ(p.xmin, 0.0f);
  EXPECT_EQ(p.xmax, 0.0f);

  // A blank title leaves the rule alone; an instrument without a reader too.
  list[0].title.blank();
  list[0].instrument = "MERV";
  Add_Numors_To_Pattern(list, 2, active, p);
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(p.title.trimmed(), " Numors added from      12 to      12");
}

TEST(AddNumors, Y5RAndY83NeedOneWavelengthAndOneInitialAngle) {
  bool all[] = {true, true, true};
  const struct {
    const char* code;
    float wave2, angle2;
    const char* message;
  } cases[] = {
      {"Y5R", 1.2801f, 10.0f, "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {"Y83", 1.28f, 10.5f, "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
      {"y5r", 1.28005f, 10.0005f, "Add_Numors_To_Pattern: adding the counts of Y5R numors onto a pattern is not available"},
  };
  for (const auto& c : cases) {
    std::vector<Numor_Powder_Type> list = {numor(1, c.code), numor(2, c.code, c.wave2, c.angle2), numor(3, c.code)};
    Diffraction_Pattern_Type p = used_pattern();
    Add_Numors_To_Pattern(list, 3, all, p);
    EXPECT_EQ(message(), c.message) << c.code;
    EXPECT_EQ(p.title.trimmed(), "Sample at 300 K Numors added from       1 to       3");
    EXPECT_EQ(p.npts, 0);
    EXPECT_TRUE(p.x.empty());
  }
}

TEST(AddNumors, NormalisationNeedsAMonitorOrATimeAndTheCombinationIsRefused) {
  bool all[] = {true, true};
  std::vector<Numor_Powder_Type> list = {numor(5, "Y5K"), numor(6, "Y5K")};
  Diffraction_Pattern_Type p;
  list[1].monitor = 0;
  Add_Numors_To_Pattern(list, 2, all, p, 1.0e5f);
  EXPECT_EQ(message(), "Add_Numors_To_Pattern: numor 6 has no monitor to normalise to");
  Add_Numors_To_Pattern(list, 2, all, p, -60.0f);  // by time: the monitor does not matter
  EXPECT_EQ(message(), "Add_Numors_To_Pattern: adding the counts of Y5K numors onto a pattern is not available");
  list[0].time = 0;
  Add_Numors_To_Pattern(list, 2, all, p, -60.0f);
  EXPECT_EQ(message(), "Add_Numors_To_Pattern: numor 5 has no counting time to normalise to");
  list = {numor(7, "Y1K")};
  Add_Numors_To_Pattern(list, 1, all, p, std::nullopt, 3);
  EXPECT_EQ(message(), "Add_Numors_To_Pattern: adding the counts of Y1K numors onto a pattern is not available");
  EXPECT_EQ(p.title.trimmed(), "Sample at 300 K Numors added from       7 to       7");
}

}  // namespace
}  // namespace qv::instruments
