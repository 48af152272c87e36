// Arbitrary texts through the calculator's own readers of its fields: the
// group symbol, the generator list, the setting, three reals (cell and
// coordinates) and a representative position. The first byte picks the
// reader; each gives a result or its module's error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calculators/cell_metrics_listing/cell_fields.h"
#include "calculators/symmetry_calculator/symmetry_calculator.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/cell_settings.h"

namespace sc = qv::symmetry_calculator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte, and size - 1 would wrap round to a huge length. An input
  // of one byte gives the chosen reader an empty text.
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The remainder maps every byte value to one of the five readers: 7 % 5 = 2 picks the setting.
  // The cuts to 40, 512 and 90 characters equal the lengths at which the dialog code reads the
  // matching fields, but here the text is not padded with blanks.
  switch (data[0] % 5) {
    case 0: {
      qv::symmetry::SpaceGroup_Type g;
      qv::symmetry::Set_SpaceGroup(text.substr(0, 40), g);
      break;
    }
    case 1: {
      sc::Generator_List gens;
      const int n = sc::Split_Generators(text.substr(0, 512), gens);
      qv::symmetry::SpaceGroup_Type g;
      // As in Group_From_Generators, the symbol is 20 blanks and n tells how many entries of the
      // fixed array are in use.
      qv::symmetry::Set_SpaceGroup(std::string(20, ' '), g, qv::text::Const_Text_Array(gens), n, "gen");
      break;
    }
    case 2: {
      qv::math3d::Matrix3<float> m;
      qv::math3d::Vector3<float> o{};
      if (!sc::Read_Setting_Text(text.substr(0, 90), m, o)) break;
      qv::symmetry::SpaceGroup_Type g, moved;
      qv::symmetry::Set_SpaceGroup("P 21/c", g);
      qv::symmetry::NonConv_SpaceGroup_Type s;
      // The group change, the cell change and the position transform all take the same matrix, and
      // none waits for the success of the one before.
      qv::symmetry::Setting_Change_NonConv(m, o, g, s);
      qv::cell::Cell_Type c, n;
      qv::cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, c);
      qv::cell::Change_Cell_Setting(c, m, n);
      std::string out;
      sc::Transform_Position_Text("x,1/4,z", m, o, out);
      break;
    }
    case 3: {
      float v[3] = {};
      if (!qv::cell_metrics_listing::Read_Three_Reals(text.substr(0, 90), v)) break;
      qv::cell::Cell_Type c;
      // The same three reals serve first as cell lengths, so zero or negative lengths can occur,
      // and then as coordinates.
      qv::cell::Set_Cell_Params({v[0], v[1], v[2]}, {90, 90, 90}, c);
      qv::symmetry::SpaceGroup_Type g;
      qv::symmetry::Set_SpaceGroup("F m -3 m", g);
      int m = 0;
      std::vector<qv::symmetry::Point> orbit;
      qv::symmetry::Build_Orbit({v[0], v[1], v[2]}, g, m, orbit);
      break;
    }
    default: {
      std::string out;
      sc::Transform_Position_Text(text.substr(0, 40), qv::math3d::Matrix3<float>::identity(), {0.25f, 0, 0}, out);
      break;
    }
  }
  return 0;
}
