// Arbitrary texts through the calculator's own readers of its fields: the
// group (number or symbol) with a setting, the setting of Metrics Data, the
// cell fields, the atom field and a family symbol. The first byte picks the
// reader; each gives a result or its module's error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calculators/cell_metrics_listing/cell_fields.h"
#include "calculators/magnetic_calculator/magnetic_calculator.h"
#include "library/structure/cell.h"
#include "library/structure/cell_settings.h"
#include "library/text/text_basics.h"

namespace mc = qv::magnetic_calculator;
namespace mg = qv::magnetic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (!mg::Magnetic_Database_Allocated) {
    mg::Load_Magnetic_Database_Text();
    // Without the database nothing here would be exercised: say so loudly.
    if (mg::Magnetic_Database_Error_State.flag) {
      std::fprintf(stderr, "%s\n", std::string(mg::Magnetic_Database_Error_State.message.trimmed()).c_str());
      std::abort();
    }
  }
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {  // Go!: the group field, then a fixed setting.
      mg::Magnetic_Space_Group_Type g;
      mg::Set_Magnetic_Group_From_Loaded_Database(qv::text::Remove_Blanks(text.substr(0, 40)), "b,c,a;0,0,1/2", g);
      break;
    }
    case 1: {  // Go!: a fixed group in the setting field.
      std::string setting = qv::text::Remove_Blanks(text.substr(0, 90));
      qv::math3d::Matrix3<float> m;
      qv::math3d::Vector3<float> o{};
      if (!setting.empty() && mc::Classify_Setting(setting, m, o) == mc::Setting_Kind::Standard)
        setting = "a,b,c;0,0,0";
      mg::Magnetic_Space_Group_Type g;
      mg::Set_Magnetic_Group_From_Loaded_Database("1200", setting, g);
      break;
    }
    case 2: {  // Metrics Data: the setting of a cell; Full Info's entry in it.
      qv::math3d::Matrix3<float> m;
      qv::math3d::Vector3<float> o{};
      if (mc::Classify_Setting(text.substr(0, 90), m, o, true) != mc::Setting_Kind::Other) break;
      qv::cell::Cell_Type c, n;
      qv::cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, c);
      qv::cell::Change_Cell_Setting(c, m, n);
      break;
    }
    case 3: {  // The cell fields.
      float a[3] = {};
      if (!qv::cell_metrics_listing::Read_Three_Reals(text.substr(0, 40), a)) break;
      qv::cell::Cell_Type c;
      qv::cell::Set_Cell_Params({a[0], a[1], a[2]}, {a[2], a[1], a[0]}, c);
      break;
    }
    default: {  // The atom field, under a group with centring and anti-centring.
      float v[6] = {};
      if (!mc::Read_Six_Reals(text.substr(0, 90), v)) break;
      static mg::Magnetic_Space_Group_Type g = [] {
        mg::Magnetic_Space_Group_Type r;
        mg::Set_Magnetic_Group_From_Loaded_Database("1200", "", r);
        return r;
      }();
      qv::math3d::Vector3<float> x{v[0], v[1], v[2]}, m{v[3], v[4], v[5]};
      int counter = 1;
      qv::math3d::Vector3<float> codes{1, 2, 3};
      mg::Get_Moment_Constraints(x, m, g, counter, codes);
      int count = 0;
      std::vector<qv::math3d::Vector3<float>> p, mm;
      mg::Calc_Magnetic_Orbit(x, m, g, count, p, mm);
      break;
    }
  }
  return 0;
}
