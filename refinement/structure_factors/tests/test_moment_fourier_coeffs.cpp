// The Fourier coefficients of spherical moments: components against numpy,
// their standard deviations from SVALX, the table entries by N_t and Jbt.
#include "refinement/structure_factors/moment_fourier_coeffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Picks the one row keyed "fourier" out of a file whose rows each start with a key. A missing file
// or row gives an empty vector, which the caller's size check turns into a failure before r is
// indexed.
std::vector<double> fourier_reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/object_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key != "fourier") continue;
    std::vector<double> v;
    for (double x; ss >> x;) v.push_back(x);
    return v;
  }
  return {};
}

// Builds phase 1 of pattern 1 in the shared tables. The phase's own cell and the cell held for the
// pattern are given apart, so a test can make them differ. The tables are global, so each fixture
// resets them first, and two must not be alive at once.
struct Fourier_Fixture {
  test::Listing_Files files;
  Fourier_Fixture(std::array<float, 6> own, std::array<float, 6> in_pattern) {
    tables::Reset_Job_Data();
    tables::Magnetic_Moment_Table.Clear();
    auto& cell = tables::Phase_Cell[1];
    cell::Set_Cell_Params({own[0], own[1], own[2]}, {own[3], own[4], own[5]}, cell, "A");
    auto& m = tables::Phase_Matrix_Tables[1].Orth_Cr_Copy;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = cell.Orth_Cr_cel(i + 1, j + 1);
    tables::Phase_Line_Tables(1, 1).Pattern_Cell = in_pattern;
    // With Jbt -1 atoms of N_t 3 count as magnetic too; the second test sets -5 to take them out
    // again.
    tables::Phase_Tables(1).Jbt = -1;
    auto& R = dimensions::Refinement_Arrays;
    R.SVALX.allocate({4}, 0);
  }
  // Fills slots 6 to 12 in the order Rm, Rphi, Rtheta, the same three of the imaginary part, then
  // the phase. Angles are in degrees: {2, 90, 90, ...} is a moment of 2 along y. Nat grows to k
  // and does not shrink.
  static tables::Atom_Entry& atom(int k, const char* label, int n_t, std::array<float, 7> v) {
    tables::Phase_Tables(1).Nat = std::max(tables::Phase_Tables(1).Nat, k);
    auto& a = tables::Atom_Tables(k);
    a = tables::Atom_Entry{};
    a.Label = label;
    a.N_t = n_t;
    for (int s = 0; s < 7; ++s) a.Value[static_cast<std::size_t>(6 + s)] = v[static_cast<std::size_t>(s)];
    return a;
  }
};

}  // namespace

TEST(MomentFourierCoeffs, ComponentsAndSigmasAgainstNumpy) {
  const auto r = fourier_reference();
  ASSERT_EQ(r.size(), 21u);
  Fourier_Fixture f({5, 6, 7, 80, 95, 100}, {float(r[0]), float(r[1]), float(r[2]), 80, 95, 100});
  auto& a = Fourier_Fixture::atom(1, "Fe1", 1,
                                  {float(r[3]), float(r[4]), float(r[5]), float(r[6]), float(r[7]), float(r[8]), 0.25f});
  // Ties Rm, Rphi and Rtheta to parameters 1 to 3, whose deviations are set in SVALX below. The
  // imaginary part keeps number 0, so it adds nothing to the sigmas.
  for (int s = 0; s < 3; ++s) a.Number[static_cast<std::size_t>(6 + s)] = s + 1;
  auto& S = dimensions::Refinement_Arrays.SVALX;
  S(1) = float(r[9]);
  S(2) = float(r[10]);
  S(3) = float(r[11]);
  structure_factors::Write_Moment_Fourier_Coeffs(1, 1, 0);
  const auto& e = tables::Magnetic_Moment_Table(1, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(e.Moment[static_cast<std::size_t>(i)], r[12 + static_cast<std::size_t>(i)], 2e-5);
    EXPECT_NEAR(e.Sigma[static_cast<std::size_t>(i)], r[18 + static_cast<std::size_t>(i)], 2e-6);
  }
  EXPECT_GT(std::fabs(e.Sigma[0] - r[18] * 1.001), 2e-6);  // a perturbed reference fails
  const auto out = f.files.lines(7);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[1], " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  EXPECT_EQ(out[3], "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  EXPECT_EQ(out[5], "     Fe1       2.3949    1.3286    0.9433   -0.2536    0.4495    0.8608    0.2500");
}

TEST(MomentFourierCoeffs, TableEntriesByKindAndTheEdgeCases) {
  {
    // Orthorhombic cell: the components are Rm s themselves; Rtheta 90,
    // Rphi 0, Rm 3 lists (3, 0, 0).
    Fourier_Fixture f({4, 5, 6, 90, 90, 90}, {4, 5, 6, 90, 90, 90});
    Fourier_Fixture::atom(1, "Mn1", 1, {3, 0, 90, 0, 0, 0, 0});
    Fourier_Fixture::atom(2, "O1", 0, {1, 0, 0, 0, 0, 0, 0});
    Fourier_Fixture::atom(3, "Mn2", 3, {2, 90, 90, 0, 0, 0, 0});
    Fourier_Fixture::atom(4, "Mn3", 2, {2, 0, 0, 0, 0, 0, 0});
    structure_factors::Write_Moment_Fourier_Coeffs(1, 1, 0);
    // Entries are numbered by the atoms that count and not by their place in the phase: O1 (N_t 0)
    // and Mn3 (N_t 2) get none, so entry 2 belongs to atom 3.
    EXPECT_EQ(tables::Magnetic_Moment_Table.Count(1), 2);  // Mn1 and, with Jbt -1, Mn2
    const auto& e1 = tables::Magnetic_Moment_Table(1, 1);
    EXPECT_NEAR(e1.Moment[0], 3.0f, 1e-6);
    EXPECT_NEAR(e1.Moment[1], 0.0f, 1e-6);
    EXPECT_NEAR(e1.Moment[2], 0.0f, 1e-6);
    EXPECT_NEAR(tables::Magnetic_Moment_Table(1, 2).Moment[1], 2.0f, 1e-6);
    for (float s : e1.Sigma) EXPECT_EQ(s, 0.0f);  // nothing refined
    const auto out = f.files.lines(7);
    EXPECT_EQ(out.size(), 9u);  // every atom listed
    EXPECT_EQ(out[5], "     Mn1       3.0000   -0.0000    0.0000    0.0000    0.0000    0.0000    0.0000");
  }
  {
    // N_t 3 counts only with Jbt -1 or -10; a phase with no atoms writes
    // the two header blocks.
    Fourier_Fixture f({4, 5, 6, 90, 90, 90}, {4, 5, 6, 90, 90, 90});
    tables::Phase_Tables(1).Jbt = -5;
    Fourier_Fixture::atom(1, "Mn2", 3, {2, 90, 90, 0, 0, 0, 0});
    structure_factors::Write_Moment_Fourier_Coeffs(1, 1, 0);
    EXPECT_EQ(tables::Magnetic_Moment_Table.Count(1), 0);
    // The second call appends to the same listing: five header lines and one atom from the first
    // call, five header lines alone from this one.
    tables::Phase_Tables(1).Nat = 0;
    structure_factors::Write_Moment_Fourier_Coeffs(1, 1, 0);
    EXPECT_EQ(f.files.lines(7).size(), 6u + 5u);
  }
}
