// The numor readers: every instrument's numor read back as the generator
// wrote it, the header-only read, the refusals of the dispatch, and each
// departure from the layout refused with its file, line and expectation.
#include "library/instruments/numor_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "library/instruments/tests/numor_test_support.h"

namespace qv::instruments {
namespace {

using ::testing::HasSubstr;
using test::data_file;

// The error state is shared by the readers, so this is the message of the latest call and has to
// be taken before the next one.
std::string message() { return std::string(Numor_Error_State.message.trimmed()); }

// Works for both record types because they name their sizes, their value lists and their accessors
// alike. The floats are compared exactly, without a tolerance.
template <class Numor>
void expect_frames_and_counts(const Numor& r, const test::Expected_Numor& e) {
  EXPECT_EQ(r.n_frames, e.n_frames);
  EXPECT_EQ(r.n_counts, e.n_counts);
  EXPECT_EQ(r.n_values, e.n_values);
  EXPECT_EQ(r.frames, e.frames);
  EXPECT_EQ(r.counts, e.counts);
  // The accessors index value k of frame f as the header says.
  EXPECT_EQ(r.frame_value(e.n_values, e.n_frames), e.frames.back());
  // Counts lie frame after frame, and both accessor arguments start at 1. With 12 counts a frame,
  // count(1, 2) is counts[12]; a numor of one frame falls back to count(1, 1), which is counts[0].
  EXPECT_EQ(r.count(1, 2 <= e.n_frames ? 2 : 1), e.counts[2 <= e.n_frames ? e.n_counts : 0]);
}

TEST(NumorFiles, EveryInstrumentReadsBackWhatTheGeneratorWrote) {
  const auto all = test::expected_numors();
  // Without this check a shortened list of expectations would let the loop pass with instruments
  // left out.
  ASSERT_EQ(all.size(), 9u);
  for (const auto& e : all) {
    SCOPED_TRACE(e.name);
    const std::string file = data_file(e.name);
    const auto& t = e.texts;
    const auto& v = e.reals;
    // The family picks both the record type and the reader; whatever is not powder is read as a
    // single-crystal numor.
    if (e.family == "powder") {
      Numor_Powder_Type r;
      Read_Powder_Numor(file, e.code, r);
      ASSERT_FALSE(Numor_Error_State.flag) << message();
      EXPECT_EQ(r.numor, e.number);
      // The expected header is cut to 84 characters for a powder record and to 32 for a
      // single-crystal one before it is compared.
      EXPECT_EQ(r.header.trimmed(), t.at("header").substr(0, 84));
      EXPECT_EQ(r.title.trimmed(), t.at("title"));
      EXPECT_EQ(r.scan_type.trimmed(), t.at("scan_type"));
      EXPECT_EQ(r.instrument.trimmed(), t.at("instrument"));
      // The expected reals are one flat list in a fixed order. For powder they end with the scan
      // values at 7 to 9, so a change of that order in the generator must be followed here.
      EXPECT_EQ(r.wave, v[0]);
      EXPECT_EQ(r.monitor, v[1]);
      EXPECT_EQ(r.time, v[2]);
      EXPECT_EQ(r.temperatures, (std::array<float, 3>{v[3], v[4], v[5]}));
      EXPECT_EQ(r.magnetic_field, v[6]);
      EXPECT_EQ(r.scan_values, (std::array<float, 3>{v[7], v[8], v[9]}));
      expect_frames_and_counts(r, e);
    } else {
      Numor_SXTAL_Type r;
      Read_SXTAL_Numor(file, e.code, r);
      ASSERT_FALSE(Numor_Error_State.flag) << message();
      EXPECT_EQ(r.numor, e.number);
      EXPECT_EQ(r.header.trimmed(), t.at("header").substr(0, 32));
      EXPECT_EQ(r.title.trimmed(), t.at("title"));
      EXPECT_EQ(r.scan_type.trimmed(), t.at("scan_type"));
      EXPECT_EQ(r.instrument.trimmed(), t.at("instrument"));
      EXPECT_EQ(r.wave, v[0]);
      EXPECT_EQ(r.monitor, v[1]);
      EXPECT_EQ(r.time, v[2]);
      EXPECT_EQ(r.temperatures, (std::array<float, 3>{v[3], v[4], v[5]}));
      EXPECT_EQ(r.magnetic_field, v[6]);
      // The voltmeter takes place 7 in the single-crystal list, which moves the scan values from 7
      // to 9, as for powder, to 8 to 10.
      EXPECT_EQ(r.voltmeter, v[7]);
      EXPECT_EQ(r.scan_values, (std::array<float, 3>{v[8], v[9], v[10]}));
      EXPECT_EQ(r.hkl_min, (std::array<float, 3>{v[11], v[12], v[13]}));
      EXPECT_EQ(r.hkl_max, (std::array<float, 3>{v[14], v[15], v[16]}));
      EXPECT_EQ(r.angles, (std::array<float, 4>{v[17], v[18], v[19], v[20]}));
      // The matrix counts from 1 and its elements are listed row by row from place 21: ub(2, 3) is
      // v[21 + 3 + 2] = v[26], and the last one, ub(3, 3), is v[29].
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(r.ub(i, j), v[static_cast<std::size_t>(21 + 3 * (i - 1) + j - 1)]);
      expect_frames_and_counts(r, e);
    }
  }
}

TEST(NumorFiles, HeaderOnlyReadsTheSizesButNoFrames) {
  Numor_SXTAL_Type r;
  // The last argument asks for the header only. The sizes are set all the same, but both lists
  // stay empty, so frame_value and count have nothing to index after such a read.
  Read_SXTAL_Numor(data_file("y74_000204"), "y74", r, true);  // any case of the code
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(r.numor, 204);
  EXPECT_EQ(r.scan_type.trimmed(), "q-scan");
  EXPECT_EQ(r.n_frames, 2);
  EXPECT_EQ(r.n_counts, 24);
  EXPECT_EQ(r.n_values, 8);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_TRUE(r.counts.empty());
}

TEST(NumorFiles, DispatchRefusesCompressedNamesAndOtherInstruments) {
  Numor_Powder_Type p;
  Numor_SXTAL_Type s;
  p.numor = s.numor = 7;  // every call starts from an empty record

  // A blank file name, or a blank instrument code as in the next call, is no error: the reader
  // returns with the flag down and the record emptied.
  Read_Powder_Numor("   ", "Y5K", p);
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(p.numor, 0);
  Read_SXTAL_Numor(data_file("y3k_000201"), "  ", s);
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(s.numor, 0);

  // trimmed() takes off trailing blanks only, so the leading blank is part of the comparison, here
  // and in the dispatch messages below.
  const std::string compressed = " Numor file is compressed. Please uncompress the numor before to use this routine";
  // The refusal expected is about the name and not "cannot be opened", so the .Z ending has to be
  // looked at before the file is.
  Read_Powder_Numor("/data/Y5K/001234.Z", "Y5K", p);
  EXPECT_EQ(message(), compressed);
  Read_SXTAL_Numor("001234.Z", "Y74", s);
  EXPECT_EQ(message(), compressed);

  // The numor itself is one that reads well under its own code, so the refusal can only come from
  // the instrument code.
  Read_Powder_Numor(data_file("y5k_000101"), "MERV", p);
  EXPECT_EQ(message(), " Not Implemented for the Powder Instrument name: MERV");
  Read_Powder_Numor(data_file("y3k_000201"), "Y3K", p);  // a single-crystal code
  EXPECT_EQ(message(), " Not Implemented for the Powder Instrument name: Y3K");
  Read_SXTAL_Numor(data_file("y5k_000101"), "Y5K", s);
  EXPECT_EQ(message(), " Not Implemented for the SXTAL Instrument name: Y5K");

  // Only the end of the message is matched, because the directory in front of the name depends on
  // where the test data lie.
  Read_Powder_Numor(data_file("no_such_numor"), "Y5K", p);
  EXPECT_THAT(message(), HasSubstr("no_such_numor: cannot be opened"));
}

TEST(NumorFiles, DeparturesFromTheLayoutNameTheFileTheLineAndTheExpectation) {
  const struct {
    const char* file;
    const char* code;
    const char* want;  // after "<file>: "
  } cases[] = {
      {"bad_no_r_block", "Y5K", "line 1: expected the R block (a line of 80 R)"},
      {"bad_a_counts", "Y5K", "line 4: the A block of the run header of 80 characters needs 1 line, not 2"},
      {"bad_long_line", "Y5K", "line 7: 81 characters; numor lines hold at most 80"},
      {"bad_i_value", "Y5K", "line 23: I block value 3 (columns 17-24) does not read as an integer: '12a'"},
      {"bad_f_value", "Y5K", "line 14: F block value 2 (columns 17-32) does not read as a finite real: '1.0E+0x.00000'"},
      {"bad_header_count", "Y5K",
       "line 11: I block value 4 (columns 25-32) is blank: the line holds fewer values than the block's count"},
      {"bad_i_count", "Y5K", "line 22: the I block of frame 1 holds 22 values; 12 expected"},
      {"bad_truncated", "Y5K",
       "line 31: the file ends inside the I block of frame 2 (its 12 values need at least 84 more bytes; 81 are left)"},
      {"bad_huge_frames", "Y5K",
       "line 15: the file ends before the 1000000 frames of 12 counts that the header announces"},
      {"bad_set_number", "Y5K", "line 26: data set 2 is numbered 1"},
      {"bad_trailing", "Y5K", "line 35: unexpected text after the last data set"},
      // Refused by the units, in their words (the file, then why).
      {"bad_binary", "Y5K", " is not a text file: line 2 holds a NUL byte"},
      {"bad_sxtal_row", "Y74", "line 11: a frame of a single-crystal numor holds at least 8 values, not 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A wanted text that begins with a blank comes from the units and follows the file name
    // directly, as in "bad_binary is not a text file"; the others get ": " in between.
    const std::string want = std::string(c.file) + (c.want[0] == ' ' ? "" : ": ") + c.want;
    if (std::string(c.code) == "Y74") {
      Numor_SXTAL_Type r;
      Read_SXTAL_Numor(data_file(c.file), c.code, r);
      EXPECT_TRUE(Numor_Error_State.flag);
      EXPECT_THAT(message(), HasSubstr(want));
      EXPECT_TRUE(r.frames.empty() && r.counts.empty() && r.n_frames == 0);
    } else {
      Numor_Powder_Type r;
      Read_Powder_Numor(data_file(c.file), c.code, r);
      EXPECT_TRUE(Numor_Error_State.flag);
      EXPECT_THAT(message(), HasSubstr(want));
      // Some of these numors fail only in their second frame, bad_truncated for one. The frame
      // read before the fault must be dropped too, so that no caller takes half a numor for a
      // whole one.
      EXPECT_TRUE(r.frames.empty() && r.counts.empty() && r.n_frames == 0);
    }
  }
  // A refused numor keeps what its header gave: the number and the title.
  Numor_Powder_Type r;
  Read_Powder_Numor(data_file("bad_i_value"), "Y5K", r);
  EXPECT_EQ(r.numor, 301);
  EXPECT_EQ(r.title.trimmed(), "Bad numors start here");
}

}  // namespace
}  // namespace qv::instruments
