// Fuzz target: the edit-format layer. The first line of the input is a
// format; it is parsed, written with a fixed list of every kind of value, and
// used to read the rest of the input as records into every kind of variable.
// Checks: every call ends with one of its documented statuses, a failed parse
// names a column of the text, and a write gives records only on success.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "platform/runtime/edit_format.h"

using namespace qv;

using namespace runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [format_text, records] = fuzz::split_first_line(fuzz::text_of(data, size));

  Edit_Format fmt;
  int column = 0;
  const int parsed = Parse_Edit_Format(format_text, fmt, &column);
  if (parsed != Io_Ok) {
    fuzz::require(parsed == Io_Bad_Format && !fmt.valid(), "a failed parse is Io_Bad_Format");
    fuzz::require(column >= 1 && static_cast<std::size_t>(column) <= format_text.size() + 1,
                  "the failing column lies in the format or just past it");
    return 0;
  }
  fuzz::require(fmt.valid(), "a parsed format holds a program");

  const Out_Item out[] = {42, -1.5f, 2.718281828459045, true, "text", std::complex<float>(1, -2),
                          -2147483647 - 1, 1.0e300, 0.0f, std::complex<double>(-0.0, 1e-300)};
  std::vector<std::string> recs;
  const int written = Format_Records(fmt, out, recs);
  fuzz::require(written == Io_Ok || written == Io_Bad_Format || written == Io_Format_Item_Mismatch ||
                    written == Io_Format_Limit,
                "a write ends with a documented status");
  fuzz::require(written == Io_Ok ? !recs.empty() : recs.empty(), "records are appended on success only");
  const std::string first = Format_Text(fmt, out);
  fuzz::require(written == Io_Ok ? first == recs.front() : first.empty(),
                "Format_Text gives the first record, or \"\" on failure");

  Fixed_Text<24> dest("unchanged");
  const int internal = Write_Internal(dest, fmt, out);
  fuzz::require(internal == Io_Ok || internal == Io_Record_Overflow || internal == written,
                "an internal write fails as the records do, or overflows");
  if (internal != Io_Ok && internal != Io_Record_Overflow)
    fuzz::require(dest == "unchanged", "a failed internal write leaves its text as it was");

  int i = 0;
  float f = 0;
  double d = 0;
  bool l = false;
  std::string s;
  Fixed_Text<6> t;
  std::complex<float> z;
  const In_Item in[] = {i, f, d, l, s, t, z, i};
  const int read = Read_Internal(records, fmt, in);
  fuzz::require(read == Io_Ok || read == Io_End_Of_File || read == Io_Bad_Integer || read == Io_Bad_Real ||
                    read == Io_Bad_Logical || read == Io_Bad_Format || read == Io_Format_Limit ||
                    read == Io_Format_Item_Mismatch,
                "a read ends with a documented status");
  return 0;
}
