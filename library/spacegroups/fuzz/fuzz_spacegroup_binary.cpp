// Fuzz target: the binary reader of a space group, and both listings of
// whatever it reads. Checks: a group read as ok has its counts within
// bounds and arrays of their size, writes back to the very bytes it was
// read from (the logical word aside, which is written all bits set), and
// lists in both forms without error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/spacegroups/spacegroup_binary.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 91;
  const std::string_view bytes = fuzz::text_of(data, size);
  runtime::Connect_Unit_To_Memory(unit, bytes);
  symmetry::SpaceGroup_Type g;
  bool ok = false;
  symmetry::Read_SpaceGroup_Binary(g, unit, ok);
  runtime::Close_Unit(unit);
  fuzz::require(g.Ops.size() <= symmetry::Max_Binary_Operators, "no more operators than the bound");
  fuzz::require(g.Centring_Vectors.size() <= symmetry::Max_Binary_Lattice_Points, "no more vectors than the bound");
  if (ok) {
    fuzz::require(static_cast<int>(g.Ops.size()) == g.Multiplicity, "Ops has Multiplicity entries");
    fuzz::require(static_cast<int>(g.Centring_Vectors.size()) == g.Num_Lattice_Points, "one vector a lattice point");
    runtime::Connect_Unit_To_Memory(unit);
    fuzz::require(symmetry::Write_SpaceGroup_Binary(g, unit) == runtime::Io_Ok, "the group writes");
    std::string out = runtime::Memory_Unit_Output(unit);
    fuzz::require(out.size() <= bytes.size(), "the group read is no longer than its input");
    std::string in(bytes.substr(0, out.size()));
    in.replace(157, 4, out.substr(157, 4));
    fuzz::require(in == out, "the bytes read are the bytes written");
    runtime::Close_Unit(unit);
  }
  runtime::Connect_Unit_To_Memory(unit);
  fuzz::require(symmetry::Print_SpaceGroup_Info(g, unit) == runtime::Io_Ok, "the short listing writes");
  fuzz::require(symmetry::Print_SpaceGroup_Info(g, unit, true) == runtime::Io_Ok, "the full listing writes");
  fuzz::require(symmetry::Print_Wyckoff_Positions(g.Wyckoff, "fuzz", unit, true) == runtime::Io_Ok,
                "the sorted positions write");
  runtime::Close_Unit(unit);
  return 0;
}
