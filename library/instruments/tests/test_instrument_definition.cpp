// The instrument definition file: the keywords read, comments, continued
// value lists and skipped entries, and every refusal naming the file, the
// line and the keyword while the current instrument stays as it was.
#include "library/instruments/instrument_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "library/instruments/numor_records.h"
#include "library/instruments/tests/numor_test_support.h"

namespace qv::instruments {
namespace {

using ::testing::HasSubstr;
using test::data_file;

TEST(InstrumentDefinition, ReadsTheKeywordsAndKeepsTheStoredUB) {
  Current_Instrm = Instrm_Geometry_Type{};
  const auto ub = math3d::Matrix3<float>::from_rows({{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.25f}});
  // Stored before the file is read, to show that reading a definition replaces the instrument's
  // description but keeps the wavelength and the matrix.
  Update_Current_UB(1.18f, ub);
  Read_Current_Instrm(data_file("inst_y74.def"));
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  // A reference, not a copy, so the checks after the second file see what that read has left.
  const Instrm_Geometry_Type& in = Current_Instrm;
  EXPECT_TRUE(in.set);
  EXPECT_EQ(in.name.trimmed(), "Y74 four-circle with a banana");
  EXPECT_EQ(in.dim_xy, (std::array<float, 4>{1600, 400, 640, 256}));
  EXPECT_EQ(in.dist_det, 760.0f);
  EXPECT_EQ(in.gaps_det, (std::array<float, 2>{1.5625f, 2.5f}));
  EXPECT_EQ(in.det_type.trimmed(), "ipsd 3");
  EXPECT_EQ(in.det_off, (std::array<float, 3>{1.5f, -2.0f, 0.25f}));
  EXPECT_TRUE(in.ub_set);
  EXPECT_EQ(in.wave, 1.18f);
  EXPECT_EQ(in.ub, ub);

  // Lower-case keywords, comments, a value list over two lines, an entry of
  // another kind skipped, DET_TYPE and DET_OFF left out.
  Read_Current_Instrm(data_file("inst_flat.def"));
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  EXPECT_EQ(in.name.trimmed(), "Flat 2D");
  EXPECT_EQ(in.dim_xy, (std::array<float, 4>{100, 100, 32, 32}));
  EXPECT_EQ(in.dist_det, 488.0f);
  // The first file gave both a type and offsets. Finding them blank and zero shows that each read
  // starts from defaults, so an entry left out does not keep the previous instrument's value.
  EXPECT_TRUE(in.det_type.is_blank());
  EXPECT_EQ(in.det_off, (std::array<float, 3>{0, 0, 0}));
}

TEST(InstrumentDefinition, BadFilesNameTheLineAndTheKeywordAndChangeNothing) {
  Read_Current_Instrm(data_file("inst_y74.def"));
  ASSERT_FALSE(Numor_Error_State.flag);
  // A copy taken after a good read; each refused file is compared with it.
  const Instrm_Geometry_Type before = Current_Instrm;
  const struct {
    const char* file;
    const char* want;
  } cases[] = {
      {"bad_inst_few_values.def", "line 4: DIM_XY: value 4 of 4 does not read as a number: 'DIST_DET'"},
      {"bad_inst_unreadable.def", "line 3: DIST_DET: value 1 of 1 does not read as a number: '5.0x'"},
      {"bad_inst_zero_pixels.def", "line 3: DIM_XY: the pixel counts must be whole numbers from 1 to 1000000"},
      {"bad_inst_negative_pixels.def", "line 3: DIM_XY: the pixel counts must be whole numbers from 1 to 1000000"},
      {"bad_inst_ends_inside.def", "line 7: the file ends inside the values of DET_OFF (1 of 3)"},
      {"bad_inst_signature.def", "line 1: not the expected file (its first word must be QV_INSTRUMENT)"},
      {"bad_inst_missing.def", "line 4: DIST_DET is missing"},
      {"bad_inst_binary.def", " is not a text file: line 2 holds a NUL byte"},  // in the units' words
      {"no_such.def", "cannot be opened"},
  };
  for (const auto& c : cases) {
    Read_Current_Instrm(data_file(c.file));
    EXPECT_TRUE(Numor_Error_State.flag) << c.file;
    // The file's name is normally followed by a colon and the text, as in "no_such.def: cannot be
    // opened". A wanted text that begins with a space follows the name directly, as in
    // "bad_inst_binary.def is not a text file".
    EXPECT_THAT(std::string(Numor_Error_State.message.trimmed()), HasSubstr(std::string(c.file) + (c.want[0] == ' ' ? "" : ": ") + c.want))
        << c.file;
    EXPECT_EQ(Current_Instrm.name, before.name) << c.file;
    EXPECT_EQ(Current_Instrm.dim_xy, before.dim_xy) << c.file;
    EXPECT_EQ(Current_Instrm.det_off, before.det_off) << c.file;
  }
  // A failure on a fresh instrument never marks it as set.
  Current_Instrm = Instrm_Geometry_Type{};
  Read_Current_Instrm(data_file("bad_inst_ends_inside.def"));
  EXPECT_FALSE(Current_Instrm.set);
  EXPECT_TRUE(Current_Instrm.name.is_blank());
}

TEST(InstrumentDefinition, TheErrorStateBelongsToEachThread) {
  Read_Current_Instrm(data_file("bad_inst_missing.def"));
  ASSERT_TRUE(Numor_Error_State.flag);
  // The flag starts as true, so only the new thread's own clear state can turn it false, although
  // this thread has just failed.
  bool other_flag = true, other_set = true;
  std::thread t([&] {
    other_flag = Numor_Error_State.flag;
    Read_Current_Instrm(data_file("inst_flat.def"));
    other_set = Current_Instrm.set && !Numor_Error_State.flag;
  });
  // The two results are plain locals written by the thread, so they may be read only after the
  // join.
  t.join();
  EXPECT_FALSE(other_flag);
  EXPECT_TRUE(other_set);
  EXPECT_TRUE(Numor_Error_State.flag);  // this thread's failure stays
}

}  // namespace
}  // namespace qv::instruments
