// Fuzz target: the reader of one irreps block (the first line is its
// header) and the listing of what it read. Checks: a block is read whole
// or refused with a message naming its line; what is read stays within the
// bounds and is finite; the listing of any block that reads runs through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_blocks.h"
#include "representations/representation_analysis/irreps_listing.h"

using namespace qv;
using namespace qv::representation_analysis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::text_of(data, size);
  auto st = std::make_unique<Irreps_Run_State>();
  st->input_file = "block.smb";
  while (!text.empty()) {
    const auto [line, rest] = fuzz::split_first_line(text);
    std::string l(line.substr(0, Input_Line_Length));
    const std::size_t k = l.find_first_not_of(' ');
    st->Input_Lines.push_back(k == std::string::npos ? std::string() : l.substr(k));
    text = rest;
  }
  if (st->Input_Lines.empty()) return 0;
  const std::string& head = st->Input_Lines[0];
  std::string key = text::Upper_Case(head.substr(0, head.find(' ')));
  if (key != "LITTLE_GROUP" && key != "FULL_GROUP_IR" && key != "EXTENDED_LITTLE_GROUP") key = "LITTLE_GROUP";
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  runtime::Connect_Unit_To_Memory(Console_Unit);
  Reset_Irreps_Error();
  const bool ok = Read_Irreps_Block(*st, 1, key);
  if (!ok) {
    fuzz::require(std::string(Irreps_Error_State.message.trimmed()).starts_with(" => Input error: block.smb, line "),
                  "a refused block names its line");
  } else {
    fuzz::require(st->n_ops >= 1 && st->n_ops <= Max_Ops && st->n_irreps >= 0 && st->n_irreps <= Max_Irreps,
                  "counts within the bounds");
    for (int op = 1; op <= st->n_ops; ++op) {
      for (float t : st->op_trans(op)) fuzz::require(std::isfinite(t) && std::abs(t) < 1000, "translations bounded");
      for (int j = 1; j <= st->n_irreps; ++j)
        for (int r = 1; r <= st->irrep_dim(j); ++r)
          for (int c = 1; c <= st->irrep_dim(j); ++c)
            fuzz::require(std::isfinite(st->irrep_mod(r, c, j, op)), "matrix elements finite");
    }
    math::Set_Math_Tolerance(0.001f);
    Write_Irreps(*st);
    math::Reset_Math_Tolerance();
  }
  runtime::Close_Unit(Listing_Unit);
  runtime::Close_Unit(Console_Unit);
  return 0;
}
