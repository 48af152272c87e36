// The listing of reflections with their structure factors against a golden
// file, and its titles by radiation code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/optimisation_sf/strf_listing.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::optimisation_sf;

namespace {

// Captures the printed reflection list as a string, through a unit connected to memory, and checks
// its layout. The text has to be fetched before the unit is closed. A list of three made-up
// reflections is compared with the golden file and measured line by line; an empty list leaves
// only the title and header, which are checked for each radiation code.
std::string listing(const reflections::Hkl_Reflection_List_Type& refl, std::optional<std::string_view> code) {
  constexpr int unit = 72;
  runtime::Connect_Unit_To_Memory(unit);
  EXPECT_EQ(List_Reflections_Strf(unit, refl, code), runtime::Io_Ok);
  std::string out = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  return out;
}

// The rows stretch the format: an index of -101 needs four characters, one row has zero s and |F|,
// and one has a negative real part.
reflections::Hkl_Reflection_List_Type three() {
  reflections::Hkl_Reflection_List_Type l;
  reflections::Init_Reflection_List(l, 3);
  l.Ref[0] = {{1, 0, 0}, 2, 0, 12.345678f, 0, 0.25f, 0, 359.99f, 12.3456f, -0.0432f, 0, 0};
  l.Ref[1] = {{-2, 13, -101}, 48, 0, 0.0f, 0, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0, 0};
  l.Ref[2] = {{0, 0, 4}, 6, 0, 1234.5f, 0, 0.71234f, 0, 180.0f, -1234.5f, 0.0f, 0, 0};
  return l;
}

TEST(StrfListing, MatchesItsGoldenFile) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/strf_listing.out");
  std::stringstream want;
  // If the file cannot be opened, `want` stays empty and the comparison fails.
  want << in.rdbuf();
  const std::string got = listing(three(), "XRA");
  EXPECT_EQ(got, want.str());
  // s = 0.25 gives d = 2.00000; s = 0 asterisks in the d field.
  EXPECT_NE(got.find("       0.25000       2.00000"), std::string::npos);
  // d is 1/(2s): 1/0.5 = 2 for the first row, but no finite value for s = 0.
  EXPECT_NE(got.find("       0.00000**************"), std::string::npos);
  for (std::size_t at = 0, end; (end = got.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = got.substr(at, end - at);
    // Passes over titles, underlines and empty lines, the longest being 56 characters; the header
    // and the rows must be 123 wide.
    if (line.size() > 60) {
      EXPECT_EQ(line.size(), 123u) << line;
    }
  }
}

// Only all-capital or all-small codes are recognised; "Nuc" and "NEU" get the X-ray title. An
// absent code gets it too, but without the two empty lines in front.
TEST(StrfListing, TitlesByRadiationCode) {
  reflections::Hkl_Reflection_List_Type none;
  const struct {
    std::optional<std::string_view> code;
    std::string head;
  } cases[] = {
      {"NUC", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=') + "\n\n"},
      {"nuc", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n"},
      {"ELE", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)\n    " + std::string(52, '=') + "\n\n"},
      {"ele", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)\n"},
      {"NEU", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=') + "\n\n"},
      {"Nuc", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n"},
      {std::nullopt, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=') + "\n\n   H"},
  };
  for (const auto& c : cases) {
    const std::string got = listing(none, c.code);
    // rfind from position 0 can match only at the start, so this tests the beginning of the text.
    EXPECT_EQ(got.rfind(c.head, 0), 0u) << (c.code ? *c.code : "absent") << "\n" << got;
    // The header and an empty line close an empty list.
    EXPECT_EQ(got.substr(got.size() - 125), "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase"
                                             "          F-Real        F-Imag       |Fc|^2      Num\n\n");
  }
}

}  // namespace
