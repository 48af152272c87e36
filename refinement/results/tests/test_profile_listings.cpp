// The profile-parameter listings of a powder phase against the listings
// gen_profile_listings.f90 writes with gfortran's edit formats from the same
// slots (data/profile_listings/).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "refinement/results/cell_results.h"
#include "refinement/results/profile_listings.h"
#include "refinement/results/profile_results.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// A file that cannot be opened is reported by name without ending the test, and an empty vector
// comes back. An existing empty file passes the check, as the .rpa files of cases with rpa 0 need.
std::vector<std::string> golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/profile_listings/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Defaults describe a plain case, so each entry in cases() sets just what differs. The struct does
// not own name: the characters must outlive the case.
struct Case {
  const char* name;
  int uni = 0, str = 0, npr = 7, rpa = 1, sol = 0, mods = 0, size = 0, strain = 0, lam2 = 0, phsh = 0, nor = 0,
      naxes = 0, nint = 0, nsp = 0;
};

// Each slot gets its own value, so a listing that reads a neighbouring slot differs from the
// golden file. The step of 1/16 is exact in binary: slot 48 gives 0, slot 85 gives 2.3125.
float v(int j) { return static_cast<float>(j) * 0.0625f - 3.0f; }
float sg(int j) { return static_cast<float>(j) * 5.0e-4f; }

// Call it after Job_Fixture is constructed; it writes into the global tables that the listing
// functions read.
void set_up(const Case& c) {
  auto& P = tables::Pattern_Tables(1);
  P.Uni = c.uni;
  P.Ratio_Was_Negative = c.lam2;
  P.Nor = c.nor;
  auto& ph = tables::Phase_Tables(1);
  ph.Str = c.str;
  ph.Sol = c.sol;
  ph.Special_Reflection_Base = 100;
  auto& L = tables::Phase_Line_Tables(1);
  L.ModS = c.mods;
  L.Size_Model = c.size;
  L.Strain_Model = c.strain;
  for (int k = 1; k <= 10; ++k) {
    L.Shift_Conditions[static_cast<std::size_t>(k)] = {k, -k, 2 * k, k + 1, k - 1};
    const float fk = static_cast<float>(k);
    L.Size_Conditions[static_cast<std::size_t>(k)].r = {fk, 0.5f * fk, -1.0f * fk, 2.0f, 0.25f};
  }
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Irf = 0;
  pp.Npr = c.npr;
  pp.Ph_Shift = c.phsh;
  pp.Nsp_Ref = c.nsp;
  tables::Job_Controls.Rpa = c.rpa;
  auto& S = results::Cycle_Results_State;
  // Value, shift and sigma of one slot differ too: slot 16 holds -2.0, 0.016 and 0.008.
  for (int j = 1; j <= 200; ++j) {
    tables::Phase_Parameters.Value(1, j, 1) = v(j);
    S.Profile_Shift[static_cast<std::size_t>(j)] = static_cast<float>(j) * 1.0e-3f;
    S.Profile_Sigma[static_cast<std::size_t>(j)] = sg(j);
  }
  for (int k = 1; k <= 6; ++k) {
    results::Cell_Results.cell[static_cast<std::size_t>(k - 1)] = 4.0f + static_cast<float>(k) / 8.0f;
    results::Cell_Results.sigma[static_cast<std::size_t>(k - 1)] = static_cast<float>(k) / 4000.0f;
  }
  auto& M = results::Multiaxial_Copies;
  // The copies are global, so they are cleared first; otherwise axes of an earlier case with a
  // larger naxes would remain.
  M = {};
  M.naxes = c.naxes;
  auto& LP = tables::Phase_Line_Tables(1, 1);
  LP.naxes = c.naxes;
  LP.N_Int_steps = c.nint;
  // Axis a takes r from slot 83 + 2a and the fraction from 84 + 2a: axis 2 uses slots 87 and 88,
  // giving 2.4375 and 2.5.
  for (int a = 1; a <= c.naxes; ++a) {
    const auto A = static_cast<std::size_t>(a);
    LP.Pref_Hkl[A] = {static_cast<float>(a), 0.0f, 1.0f};
    M.r[A] = v(83 + 2 * a);
    M.sigma_r[A] = sg(83 + 2 * a);
    M.fraction[A] = v(84 + 2 * a);
    M.sigma_fraction[A] = sg(84 + 2 * a);
  }
  auto& I = tables::Special_Reflection_Indices;
  I = {};
  if (c.nsp > 0) {
    I.E = c.nsp;
    I.Nph = 1;
    I.NPATT = 1;
    // Four integers per reflection for one phase and one pattern, so nsp 2 needs 8. The storage
    // must have its size before the loop writes through the indices.
    I.data_.assign(static_cast<std::size_t>(4 * c.nsp), 0);
    for (int r = 1; r <= c.nsp; ++r) {
      I(1, r, 1, 1) = r;
      I(2, r, 1, 1) = -r;
      I(3, r, 1, 1) = 2 * r;
      I(4, r, 1, 1) = 0;
    }
  }
}

// The first two writers take no switches and are skipped instead; the other three receive both.
// The call order fixes the order of lines that the golden files are compared with.
void write_all(bool main_switch, bool summary_switch) {
  if (main_switch) results::Write_Profile_Main_Listing(1, 1);
  if (summary_switch) results::Write_Profile_Summary_Listing(1, 1);
  results::Write_Phase_Shift_Listing(1, 1, main_switch, summary_switch);
  results::Write_Multiaxial_Listing(1, 1, main_switch, summary_switch);
  results::Write_Microstructure_Listings(1, 1, main_switch, summary_switch);
}

std::vector<Case> cases() {
  std::vector<Case> c;
  Case x{"cw0"};
  x.sol = 1, x.mods = 112, x.size = 30, x.phsh = 1;
  c.push_back(x);
  // Assigning a fresh Case returns every field to its default, so no setting carries over from the
  // case before.
  x = Case{"cw1"};
  x.str = 1, x.npr = 11, x.lam2 = 1, x.sol = 1, x.mods = -3, x.size = -3, x.strain = 9;
  c.push_back(x);
  x = Case{"tof1"};
  x.uni = 1, x.str = 1, x.npr = 9, x.strain = 1, x.nsp = 2;
  c.push_back(x);
  x = Case{"tof0"};
  x.uni = 1, x.npr = 11, x.sol = 1, x.mods = 101, x.size = 15, x.nor = 3, x.naxes = 2, x.nint = 5;
  c.push_back(x);
  x = Case{"cw3"};
  x.str = 3, x.npr = 5, x.sol = 1, x.mods = 1, x.nor = 2, x.naxes = 1;
  c.push_back(x);
  x = Case{"cw4"};
  x.str = 4;
  c.push_back(x);
  x = Case{"cwx"};
  x.strain = 10;
  c.push_back(x);
  // The cases point into these strings, so the vector is static to outlive the return and reserved
  // to keep the 15 names from moving. A second call clears them and leaves the names of earlier
  // cases dangling.
  static std::vector<std::string> names;
  names.clear();
  names.reserve(20);
  for (int m = -2; m <= 14; ++m) {
    if (m == -1 || m == 0) continue;
    names.push_back("shkl" + std::to_string(m));
    x = Case{names.back().c_str()};
    x.str = 1, x.strain = m, x.npr = 5, x.rpa = 0;
    c.push_back(x);
  }
  return c;
}

}  // namespace

// Every case: the three files byte for byte.
TEST(ProfileListings, MatchTheGfortranListings) {
  for (const Case& c : cases()) {
    // Fresh fixtures for each case keep its lines apart from those of the case before.
    test::Job_Fixture job;
    test::Listing_Files files;
    set_up(c);
    write_all(true, true);
    const std::string base = std::string("profile_") + c.name;
    EXPECT_EQ(files.lines(7), golden(base + ".out")) << c.name;
    EXPECT_EQ(files.lines(8), golden(base + ".sum")) << c.name;
    EXPECT_EQ(files.lines(2), golden(base + ".rpa")) << c.name;
  }
}

// A time-of-flight phase with Str 1 gets no strain piece and an archive
// record ending on a bare "STRA ".
TEST(ProfileListings, TofStrainModelEndsTheArchiveRecordOnStra) {
  // This checks the committed file alone; the byte comparison above ties it to the writer.
  const auto rpa = golden("profile_tof1.rpa");
  ASSERT_GE(rpa.size(), 8u);
  EXPECT_EQ(rpa[7], "STRA ");
  EXPECT_EQ(rpa[6].rfind("XYPA ", 0), 0u);
}

// The switches select the files; integrated-intensity phases are not
// listed here; no archive without Rpa.
TEST(ProfileListings, SwitchesAndPhaseKinds) {
  Case c{"cw1"};
  c.str = 1, c.npr = 11, c.lam2 = 1, c.sol = 1, c.mods = -3, c.size = -3, c.strain = 9, c.phsh = 1, c.nor = 2,
  c.naxes = 1;
  {
    test::Job_Fixture job;
    test::Listing_Files files;
    set_up(c);
    write_all(true, false);
    EXPECT_FALSE(files.lines(7).empty());
    EXPECT_TRUE(files.lines(8).empty());
    // Rpa is still 1 here, so the empty archive shows that it follows the summary switch.
    EXPECT_TRUE(files.lines(2).empty());
  }
  {
    test::Job_Fixture job;
    test::Listing_Files files;
    set_up(c);
    // These follow set_up because it would put back Irf 0 and the case's own Nor and Ph_Shift.
    tables::Phase_Pattern_Tables(1, 1).Irf = -4;
    tables::Pattern_Tables(1).Nor = 0;
    tables::Phase_Pattern_Tables(1, 1).Ph_Shift = 0;
    write_all(true, true);
    EXPECT_TRUE(files.lines(7).empty());
    EXPECT_TRUE(files.lines(8).empty());
  }
  {
    test::Job_Fixture job;
    test::Listing_Files files;
    // Both switches are on below, so Rpa 0 alone must keep the archive empty.
    c.rpa = 0;
    set_up(c);
    write_all(true, true);
    EXPECT_TRUE(files.lines(2).empty());
  }
}
