// Fuzz target: the free-format line reader. The first line of the input is
// the field-type string, the rest the file, read from a memory unit until the
// reader stops. Checks: each line accepted comes with a format that parses
// and reads that line into the items asked for (a number too large for its
// type may still be refused by the read); each failure but an empty numeric
// field leaves a report; the end of the file comes with the code -1 and an
// empty line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

using namespace qv;

namespace {

constexpr int Data_Unit = 41;

// Reads `line` with `format` into one variable per field type.
int read_back(const std::string& line, std::string_view types, std::string_view format) {
  const std::size_t n = types.size();
  std::vector<int> ints(n);
  std::vector<float> reals(n);
  std::vector<runtime::Fixed_Text<14>> words(n);
  std::vector<runtime::In_Item> items;
  for (std::size_t k = 0; k < n; ++k) {
    const char t = types[k];
    if (t == 'I' || t == 'i')
      items.emplace_back(ints[k]);
    else if (t == 'F' || t == 'f')
      items.emplace_back(reals[k]);
    else
      items.emplace_back(words[k]);
  }
  runtime::Edit_Format fmt;
  const int st = runtime::Parse_Edit_Format(format, fmt);
  if (st != runtime::Io_Ok) return st;
  return runtime::Read_Internal(line, fmt, items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [types_line, file] = fuzz::split_first_line(fuzz::text_of(data, size));
  const std::string_view types = types_line.substr(0, 40);
  fuzz::require(runtime::Connect_Unit_To_Memory(Data_Unit, file) == runtime::Io_Ok, "memory unit connects");
  text::Reset_FindFMT();
  runtime::Fixed_Text<120> format;
  std::string line;
  for (int k = 0; k < 50; ++k) {
    text::FindFMT(Data_Unit, line, types, format);
    const int code = text::FindFMT_Error_Code;
    if (code == 0) {
      // Trailing blanks of the field-type string ask for no item.
      const int st = read_back(line, runtime::Trim_Right(types), format.trimmed());
      fuzz::require(st == runtime::Io_Ok || st == runtime::Io_Bad_Integer || st == runtime::Io_Bad_Real,
                    "the format built reads its line");
      continue;
    }
    if (code == -1) {
      fuzz::require(line.empty(), "no line at the end of the file");
    } else {
      // A line the memory unit refuses (a NUL byte, no line end in the first
      // megabyte, a line past its limit) is a failed read.
      const bool refused = code == -runtime::Io_Not_Text - 100 || code == -runtime::Io_Record_Too_Long - 100;
      fuzz::require((code >= 1 && code <= 12) || refused, "a failure has a code of the table or is a refused read");
      // Code 8 from a numeric field (a line that begins with a tab) has none.
      if (code != 8)
        fuzz::require(text::FindFMT_Message_Lines.count >= 1, "a failure leaves a report");
    }
    break;
  }
  runtime::Close_Unit(Data_Unit);
  return 0;
}
