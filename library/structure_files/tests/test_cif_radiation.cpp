#include "library/structure_files/cif_radiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

bool read(const std::string& items, CIF_Radiation& r) {
  // The error state outlives a call, so it is cleared here to keep message() about this read
  // alone.
  Reset_Structure_Files_Error();
  const auto lines = sf_test::lines_of("data_x\n" + items);
  return Read_CIF_Radiation(lines, static_cast<int>(lines.size()), r);
}

}  // namespace

// A single wavelength is given as both Lambda1 and Lambda2 with Ratio 0, and with none all three
// are 0. For two lines the ratio is the weaker weight over the stronger, 0.5 / 1.0 = 0.5. A
// subscript in the tube name, as in K\a~1~, selects that line alone, so one wavelength comes back
// instead of two.
TEST(CifRadiation, WavelengthsTypesAndProbes) {
  using P = CIF_Probe;
  const struct {
    std::string items;
    P probe;
    int n;
    float l1, l2, ratio;
    int notes;
  } cases[] = {
      {"_diffrn_radiation_wavelength 0.71073\n_diffrn_radiation_type 'Mo K\\a'\n", P::Xray, 1, 0.71073f, 0.71073f, 0, 0},
      {"_diffrn_radiation_wavelength.value 1.594\n_diffrn_radiation.probe neutron\n", P::Neutron, 1, 1.594f, 1.594f, 0, 0},
      {"_diffrn_radiation.type 'Neutron'\n_diffrn_radiation_wavelength 2.4(1)\n", P::Neutron, 1, 2.4f, 2.4f, 0, 0},
      {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_wt\n1.540560 1.0\n1.544390 0.5\n", P::Unknown,
       2, 1.54056f, 1.54439f, 0.5f, 0},
      // the line of largest weight is the first
      {"loop_\n_diffrn_radiation_wavelength.id\n_diffrn_radiation_wavelength.value\n_diffrn_radiation_wavelength.wt\n"
       "a 1.544390 0.5\nb 1.540560 1.0\n_diffrn_radiation_type CuK\\a\n",
       P::Xray, 2, 1.54056f, 1.54439f, 0.5f, 0},
      // a tube named without a wavelength gives its K-alpha lines
      {"_diffrn_radiation_type 'Cu K\\a'\n", P::Xray, 2, 1.54059f, 1.54431f, 0.5f, 0},
      {"_diffrn_radiation_type 'Cu K\\a~1~'\n", P::Xray, 1, 1.54059f, 1.54059f, 0, 0},
      {"_diffrn_radiation_type synchrotron\n_diffrn_radiation_wavelength 0.4123\n", P::Xray, 1, 0.4123f, 0.4123f, 0, 0},
      {"_cell_length_a 5\n", P::Unknown, 0, 0, 0, 0, 0},
      {"_diffrn_radiation_wavelength ?\n_diffrn_radiation_type ?\n", P::Unknown, 0, 0, 0, 0, 1},
      // not understood: kept at the default, with a note naming the line
      {"_diffrn_radiation_type laser\n", P::Unknown, 0, 0, 0, 0, 1},
      {"_diffrn_radiation_probe gamma\n", P::Unknown, 0, 0, 0, 0, 1},
      // the probe decides
      {"_diffrn_radiation_type 'Mo K\\a'\n_diffrn_radiation_probe neutron\n_diffrn_radiation_wavelength 1.2\n",
       P::Neutron, 1, 1.2f, 1.2f, 0, 1},
      {"_diffrn_radiation_probe electron\n_diffrn_radiation_wavelength 0.0251\n", P::Electron, 1, 0.0251f, 0.0251f, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh record for each case keeps values or notes of the one before from passing as
    // results.
    CIF_Radiation r;
    ASSERT_TRUE(read(c.items, r)) << c.items << message();
    EXPECT_EQ(r.Probe, c.probe) << c.items;
    EXPECT_EQ(r.N_Wavelengths, c.n) << c.items;
    EXPECT_FLOAT_EQ(r.Lambda1, c.l1) << c.items;
    EXPECT_FLOAT_EQ(r.Lambda2, c.l2) << c.items;
    EXPECT_FLOAT_EQ(r.Ratio, c.ratio) << c.items;
    // The first note is printed on failure, guarded because indexing an empty vector is undefined.
    EXPECT_EQ(static_cast<int>(r.Notes.size()), c.notes) << c.items << (r.Notes.empty() ? "" : r.Notes[0]);
  }
  CIF_Radiation r;
  read("_diffrn_radiation_type laser\n", r);
  ASSERT_EQ(r.Notes.size(), 1u);
  EXPECT_EQ(r.Notes[0], "line 2: _diffrn_radiation_type 'laser' names no radiation this suite knows");
  // The same record is filled again, and the checks below see only what the second text gives.
  read("_diffrn_radiation_wavelength 0.71073\n_diffrn_radiation_type 'Mo K\\a'\n", r);
  // The anode is taken from 'Mo K\a' and held in capitals.
  EXPECT_EQ(r.Anode, "MO");
  EXPECT_EQ(r.Wavelength_Line, 2);
}

TEST(CifRadiation, BadValuesAreRefusedWithTheirLine) {
  const struct {
    std::string items;
    std::string message;
  } cases[] = {
      {"_diffrn_radiation_wavelength 0\n",
       " => Line 2: _diffrn_radiation_wavelength: '0' is not a wavelength (a number of angstroms above 0)"},
      {"_diffrn_radiation_wavelength -0.71\n",
       " => Line 2: _diffrn_radiation_wavelength: '-0.71' is not a wavelength (a number of angstroms above 0)"},
      {"_cell_length_a 5\n_diffrn_radiation_wavelength.value Mo\n",
       " => Line 3: _diffrn_radiation_wavelength.value: 'Mo' is not a wavelength (a number of angstroms above 0)"},
      {"_diffrn_radiation_wavelength nan\n",
       " => Line 2: _diffrn_radiation_wavelength: 'nan' is not a wavelength (a number of angstroms above 0)"},
      {"_diffrn_radiation_wavelength 1e30\n",
       " => Line 2: _diffrn_radiation_wavelength: '1e30' is not a wavelength (a number of angstroms above 0)"},
      {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_wt\n1.54 1.0\n1.55 -1\n",
       " => Line 6: _diffrn_radiation_wavelength_wt: '-1' is not a weight above 0"},
      {"_diffrn_radiation_wavelength 0.71073\n_diffrn_radiation_wavelength.value 0.70930\n",
       " => _diffrn_radiation_wavelength (line 2) and _diffrn_radiation_wavelength.value (line 3) give different "
       "values"},
  };
  for (const auto& c : cases) {
    CIF_Radiation r;
    EXPECT_FALSE(read(c.items, r)) << c.items;
    EXPECT_EQ(message(), c.message);
  }
}
