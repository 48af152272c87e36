// The clearing of the codes of every kind of container and the transfer of
// the vector into molecular crystals and molecules.
#include <gtest/gtest.h>

#include <cstring>

#include "library/refinement_codes/tests/structure_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// Compares the stored bits, so this is stricter than ==: 0.0f and -0.0f differ, and a NaN equals
// an identical NaN. T must hold its data directly, since memcmp would compare only the addresses
// in a type that points to its data.
template <class T>
bool same_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A coefficient field compares by its entries (its storage is made on demand).
template <class T>
bool same_bytes(const atoms::Coef_Sets<T>& a, const atoms::Coef_Sets<T>& b) {
  return same_bytes(a.view(), b.view());
}

// Returns void because ASSERT_FALSE needs it. A failed assertion leaves only this helper, and the
// calling test runs on with whatever codes were read.
void read_crystal(molecules::Molecular_Crystal_Record_Type& x, std::string_view text) {
  const structure_files::File_Lines_Type lines = lines_of(text);
  Read_Molecular_Crystal_Code_Lines(lines, 1, lines.N_Lines, x);
  ASSERT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
}

TEST(Completions, ClearingKeepsValuesAndSkipsArraysThatAreNotThere) {
  Alloc_Refinable_Vector(80);
  Refinable_Vector.Vector_Count = 0;
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  read_crystal(x, "VARY xyz C1 bani C1\nVARY MOL all O1\nVARY MOL2 xyz C1");
  // These codes are written by hand, without the reader, so that the T and S tensors of the second
  // molecule also have something to clear.
  x.Molecules[1].T_Tensor_Code[2] = 1;
  x.Molecules[1].S_Tensor_Code(3, 1) = 2;
  x.Molecules[1].S_Tensor_Mult(3, 1) = 1;
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  {
    // Vector_Count is not reset after the crystal was read, so the magnetic codes continue its
    // numbering and the two domain codes come out as 46 and 47.
    const structure_files::File_Lines_Type lines = lines_of("VARY mxyz\nVARY MagPh_Fe1 C9_Fe1\nVARY magd");
    Read_Magnetic_Code_Lines(lines, 1, lines.N_Lines, atoms, domains);
    ASSERT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
  }
  // A code in a set beyond N_Coef_Sets, and in the second row of a domain
  // beyond the count, are cleared too.
  atoms.Atoms[1].Rk_Code[5][1] = 3;
  // The count is lowered after the codes were given, which puts domain 2 outside the range that is
  // cleared: its codes 46 and 47 survive.
  domains.Domain_Count = 1;
  // The copies are taken after reading, so a later difference in a value can come only from the
  // clearing.
  const auto x_before = x;
  const auto atoms_before = atoms;
  const auto domains_before = domains;
  Clear_Refinement_Codes(x);
  Clear_Refinement_Codes(atoms);
  Clear_Refinement_Codes(domains);
  EXPECT_EQ(codes_of(x), "");
  EXPECT_EQ(codes_of(atoms, domains), "dom2a=46 dom2b=47");  // domain 2 is not counted
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(same_bytes(x.Free_Atoms[i].X, x_before.Free_Atoms[i].X));
    EXPECT_TRUE(same_bytes(x.Free_Atoms[i].U, x_before.Free_Atoms[i].U));
    EXPECT_TRUE(same_bytes(x.Molecules[i].Centre, x_before.Molecules[i].Centre));
    EXPECT_EQ(x.Molecules[i].Atom_Coords, x_before.Molecules[i].Atom_Coords);
    EXPECT_TRUE(same_bytes(atoms.Atoms[i].Rk, atoms_before.Atoms[i].Rk));
    EXPECT_TRUE(same_bytes(atoms.Atoms[i].Coef_BasF, atoms_before.Atoms[i].Coef_BasF));
  }
  EXPECT_TRUE(same_bytes(domains.Populations, domains_before.Populations));
  // Clearing does not give numbers back. To number again from 1, a caller must also set
  // Vector_Count to 0, as is done for the next crystal.
  EXPECT_EQ(Refinable_Vector.Vector_Count, 47);  // the vector is not touched

  // Free atoms counted but not allocated: skipped; the molecules are cleared.
  molecules::Molecular_Crystal_Record_Type y = two_molecule_crystal();
  Refinable_Vector.Vector_Count = 0;
  read_crystal(y, "VARY MOL cent");
  y.Free_Atoms.clear();
  Clear_Refinement_Codes(y);
  EXPECT_EQ(codes_of(y), "");
}

TEST(Completions, CrystalTransferKeepsTheFreeAtomsDeviations) {
  Alloc_Refinable_Vector(80);
  Refinable_Vector.Vector_Count = 0;
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  read_crystal(x, "VARY xyz C1 bani C1\nVARY MOL all O1\nVARY MOL2 Theta_C1\nEQUAL B11_C1 B22_C1 -0.5");
  for (std::size_t i = 0; i < 2; ++i) {
    x.Free_Atoms[i].X_Sigma = {0.25f, 0.5f, 0.75f};
    x.Free_Atoms[i].U_Sigma.fill(0.125f);
    x.Free_Atoms[i].Occ_Sigma = 0.0625f;
  }
  // Values k + 0.5 are exact in float and differ for each code, so a wrong index shows. The
  // deviation 9 equals none of those stored above, so a copied one would show too.
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
    Refinable_Vector.values()(k) = 0.5f + static_cast<float>(k);
    Refinable_Vector.sigmas()(k) = 9.0f;
  }
  const auto before = x;
  Apply_Vector_To_Molecular_Crystal(x, "V");
  EXPECT_FALSE(Refcodes_Error_State.flag);
  auto v = [](int code) { return Refinable_Vector.values()(code); };
  const atoms::Atom_Site_Type& c1 = x.Free_Atoms[0];
  for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(c1.U[j], c1.U_Mult[j] * v(c1.U_Code[j])) << j;
  // EQUAL ties B22 to the code of B11 with factor -0.5: if that code were 4, the vector would hold
  // 4.5 and U[1] would become -2.25.
  EXPECT_EQ(c1.U[1], -0.5f * v(c1.U_Code[0]));
  EXPECT_TRUE(same_bytes(c1.X_Sigma, before.Free_Atoms[0].X_Sigma));
  EXPECT_TRUE(same_bytes(c1.U_Sigma, before.Free_Atoms[0].U_Sigma));
  EXPECT_EQ(c1.Occ_Sigma, before.Free_Atoms[0].Occ_Sigma);
  for (std::size_t m = 0; m < 2; ++m) {
    const molecules::Molecule_Record_Type& mol = x.Molecules[m];
    // The multiplier is left out here, so the check also requires it to be 1 for each centre
    // coordinate.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(mol.Centre[k], v(mol.Centre_Code[k]));
    EXPECT_EQ(mol.Angles[0], v(mol.Angles_Code[0]));
  }
  EXPECT_EQ(x.Molecules[0].Atom_Coords[1][2], v(x.Molecules[0].Atom_Coords_Code[1][2]));
  EXPECT_TRUE(same_bytes(x.Free_Atoms[1].X, before.Free_Atoms[1].X));  // Fe1 carries no code
}

TEST(Completions, MoleculeTransfer) {
  // Without atoms: the centre, angles and tensors follow their codes; S row by row.
  molecules::Molecule_Record_Type m = molecule({});
  Alloc_Refinable_Vector(10);
  Refinable_Vector.Vector_Count = 4;
  // Entry k holds k, so the results can be followed by hand: the centre is 2 * 1 = 2, L is -1 * 3
  // = -3 and S(1,2) is 0.5 * 4 = 2.
  for (int k = 1; k <= 4; ++k) Refinable_Vector.values()(k) = static_cast<float>(k);
  m.Centre_Code[1] = 1;
  m.Centre_Mult[1] = 2.0f;
  m.Angles_Code[2] = 2;
  m.Angles_Mult[2] = 1.0f;
  m.L_Tensor_Code[5] = 3;
  m.L_Tensor_Mult[5] = -1.0f;
  m.S_Tensor_Code(1, 2) = 4;
  m.S_Tensor_Mult(1, 2) = 0.5f;
  // The leading blank and the lower case must be accepted just as the plain "V" is.
  Apply_Vector_To_Molecule(m, " v");
  EXPECT_EQ(m.Centre[1], 2.0f);
  EXPECT_EQ(m.Angles[2], 2.0f);
  EXPECT_EQ(m.L_Tensor[5], -3.0f);
  EXPECT_EQ(m.S_Tensor(1, 2), 2.0f);
  // S need not be symmetric, so an exchange of row and column would show here.
  EXPECT_EQ(m.S_Tensor(2, 1), 0.0f);
  // A code beyond the vector stops the transfer there.
  m.S_Tensor_Code(1, 1) = 5;
  // Code 5 is within the 10 entries allocated but above Vector_Count, which is 4: the count is the
  // limit, not the storage.
  m.S_Tensor_Mult(1, 1) = 1.0f;
  // Zeroed so that its return to 2 proves the centre was written before the bad code was met;
  // nothing is rolled back on the error.
  m.Centre[1] = 0.0f;
  Apply_Vector_To_Molecule(m, "v");
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Number of Refinable parameters is wrong");
  EXPECT_EQ(m.Centre[1], 2.0f);
  EXPECT_EQ(m.S_Tensor(1, 2), 2.0f);
}

}  // namespace
