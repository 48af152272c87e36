// The formula text and the density of an atom list, the replicated
// super-cell atoms, and the release of a pattern's arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/structure/chem_tables.h"
#include "pdf/pdf_engine/atom_utilities.h"
#include "pdf/pdf_run_data/pdf_pattern.h"

namespace qv::pdf_engine {
namespace {

// Checks the helpers that turn atoms into a formula, densities and a super cell, and the release
// of a pattern's arrays. list_of makes lists with just a symbol and an occupancy, enough for the
// first two. The super-cell test also reads op_index in the shared run data, and its later calls
// reuse the same input and output, so their order matters.
atoms::Atom_Site_List_Type list_of(const std::vector<std::pair<const char*, float>>& atoms) {
  atoms::Atom_Site_List_Type l;
  atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), l);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    l.Atoms[i].Chem_Symbol = atoms[i].first;
    l.Atoms[i].Occ = atoms[i].second;
  }
  return l;
}

TEST(AtomUtilities, FormulaAndDensity) {
  struct Case {
    std::vector<std::pair<const char*, float>> atoms;
    int m;
    const char* formula;
  };
  // Occupancies of equal symbols are summed, then multiplied by m: (0.5 + 0.5) x 4 = 4 for Fe.
  // Symbols that differ in case stay separate.
  const Case cases[] = {
      {{{"Fe", 0.5f}, {"Fe", 0.5f}, {"O", 1.5f}}, 4, "Fe4.000O6.000"},
      {{{"FE", 1.0f}, {"Fe", 1.0f}}, 1, "FE1.000Fe1.000"},
      {{}, 1, ""},
  };
  for (const Case& c : cases) {
    std::string f = "old";
    Build_Formula_String(list_of(c.atoms), c.m, f);
    EXPECT_EQ(f, c.formula);
  }
  const float a = chem_tables::Find_Atomic_Weight("Ni");
  // The weight is part of the expected density below, so a failed lookup has to end the test here.
  ASSERT_GT(a, 58.0f);
  float nd = -1, dens = -1;
  Atom_List_Density(list_of({{"Ni", 1}, {"Ni", 1}, {"Ni", 1}, {"Ni", 1}}), 1, 43.76f, nd, dens);
  EXPECT_NEAR(dens, 1.66058f * 4.0f * a / 43.76f, 1e-5f);
  EXPECT_NEAR(nd, 4.0f / 43.76f, 1e-7f);
  // nd and dens still hold the nickel results, so the zeros show that an empty list writes both.
  Atom_List_Density(list_of({}), 1, 43.76f, nd, dens);
  EXPECT_EQ(nd, 0.0f);
  EXPECT_EQ(dens, 0.0f);
}

TEST(AtomUtilities, ReplicatedSupercell) {
  Cell_Atom_Arrays c;
  c.label = {"O1", "ABCDEFGHIJKLMNO"};  // 15 characters: cut to 13
  c.symbol = {"O", "Fe"};
  c.species = {"O-2", "Fe3+"};
  c.thermal = {"isotr", "aniso"};
  c.occ = {1.0f, 0.5f};
  c.biso = {0.4f, 0.6f};
  c.x = {{0.5f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}};
  c.u = {{}, {0.01f, 0.02f, 0.03f, 0, 0, 0}};
  c.tag = {3, 7};
  pdf_run_data::Pdf_Run_Data.nphase = 2;
  pdf_run_data::PDF_Phase_Type ph;
  ph.supcel = {2, 1, 1};
  atoms::Atom_Site_List_Type out;
  ASSERT_EQ(Replicate_Supercell_Atoms(2, c, 2, ph, out), 4);
  EXPECT_EQ(out.N_Atoms, 4);
  EXPECT_EQ(out.Atoms[0].Label.trimmed(), "O1_000000");
  EXPECT_EQ(out.Atoms[2].Label.trimmed(), "O1_010000");
  // Coordinates become fractions of the doubled cell: 0.5 / 2 = 0.25 in the first copy, (0.5 + 1)
  // / 2 = 0.75 in the second.
  EXPECT_FLOAT_EQ(out.Atoms[0].X[0], 0.25f);
  EXPECT_FLOAT_EQ(out.Atoms[2].X[0], 0.75f);
  EXPECT_EQ(out.Atoms[1].Label.trimmed(), "ABCDEFGHIJKLM_000000");
  EXPECT_EQ(out.Atoms[3].Thermal_Type.view(), "aniso");
  EXPECT_EQ(out.Atoms[3].Species.trimmed(), "Fe3+");
  EXPECT_FLOAT_EQ(out.Atoms[3].U[2], 0.03f);
  EXPECT_EQ(out.Atoms[3].Mult, 1);
  const auto& tags = pdf_run_data::Pdf_Run_Data.op_index;
  EXPECT_EQ(tags.rows, 4);
  EXPECT_EQ(tags.cols, 2);
  // Row is the atom and column the phase, both from 1; atom 4 is the second copy of the atom
  // tagged 7.
  EXPECT_EQ(tags(4, 2), 7);
  EXPECT_EQ(tags(3, 2), 3);
  EXPECT_EQ(tags(3, 1), 0);
  // A cell index of 100 does not fit its two digits.
  ph.supcel = {101, 1, 1};
  ASSERT_EQ(Replicate_Supercell_Atoms(1, c, 1, ph, out), 101);
  EXPECT_EQ(out.Atoms[100].Label.trimmed(), "O1_**0000");
  // Arrays shorter than the count give an empty list.
  c.tag.clear();
  EXPECT_EQ(Replicate_Supercell_Atoms(1, c, 2, ph, out), 0);
  EXPECT_EQ(out.N_Atoms, 0);
}

TEST(AtomUtilities, DeallocatePattern) {
  pdf_run_data::PDF_Pattern_Type p;
  pdf_run_data::Deallocate_PDF_Pattern(p);  // never allocated
  EXPECT_TRUE(p.r.empty());
  pdf_run_data::Allocate_PDF_Pattern(p, 5);
  pdf_run_data::Deallocate_PDF_Pattern(p);
  EXPECT_TRUE(p.r.empty() && p.gobs.empty() && p.gcalc.empty() && p.sigma.empty());
  // Clearing alone would leave the capacity, so this shows that the storage itself is given back.
  EXPECT_EQ(p.r.capacity(), 0u);
}

}  // namespace
}  // namespace qv::pdf_engine
