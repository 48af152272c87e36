/*
 * Ends the program after showing a message and waiting for input, and splits packed 64-bit codes
 * into four fields. The two jobs are independent; splitting a list also updates the shared
 * Last_Unpacked.
 */
#include "pdf/pdf_run_data/program_stop.h"

#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {

void Stop_With_Message(std::string_view message) {
  runtime::Write_Record(6, "");
  runtime::Write_Record(6, " => " + std::string(runtime::Trim_Right(message)));
  runtime::Write_Record(6, " => Program terminated! ");
  runtime::Write_Record(6, "");
  runtime::Write_Record(6, " => Press <enter> to finish ");
  // Flushed before the read so that the prompt is visible while the program waits. The read's
  // status is ignored, so end of input also leads to the stop.
  runtime::Flush_Unit(6);
  std::string answer;
  runtime::Read_Record(5, answer);
  runtime::Program_Stop(1);
}

// Fields of 10, 10, 20 and 14 bits from the lowest bit up; bits 54 to 63 are dropped. For example,
// 3147777 = 1 + 2 * 2^10 + 3 * 2^20 gives {1, 2, 3, 0}.
std::array<std::int64_t, 4> Unpack_Code(std::int64_t code) {
  const auto u = static_cast<std::uint64_t>(code);
  return {static_cast<std::int64_t>(u & 0x3FFu), static_cast<std::int64_t>((u >> 10) & 0x3FFu),
          static_cast<std::int64_t>((u >> 20) & 0xFFFFFu), static_cast<std::int64_t>((u >> 40) & 0x3FFFu)};
}

std::vector<std::array<std::int64_t, 4>> Unpack_Codes(const std::vector<std::int64_t>& codes) {
  std::vector<std::array<std::int64_t, 4>> out;
  out.reserve(codes.size());
  for (std::int64_t c : codes) out.push_back(Unpack_Code(c));
  // An empty list leaves the previous value in place.
  if (!out.empty()) Last_Unpacked = out.back();
  return out;
}

}  // namespace qv::pdf_run_data
