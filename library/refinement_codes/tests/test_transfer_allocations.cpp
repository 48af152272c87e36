// The transfers into magnetic atoms with their domains, molecular crystals
// and molecules ask nothing of the heap: every heap request of this program
// is counted through a replaced operator new, and a call in value, shift and
// the no-change mode, on records with every field coded, adds none.
#include <gtest/gtest.h>

#include "cmake/heap_request_counter.h"
#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/refinable_vector.h"

using qv_test::Heap_Requests;

namespace {

using namespace qv;
using namespace qv::refinement_codes;

// Every code of a record numbered in turn.
struct Numbering {
  int code = 0;
  void operator()(int& c, float& m) {
    c = ++code;
    m = 1.0f;
  }
};

// The vector sized for the codes given, with values that move every field.
void fill_vector(int n) {
  Alloc_Refinable_Vector(n);
  Refinable_Vector.Vector_Count = n;
  for (int k = 1; k <= n; ++k) {
    Refinable_Vector.values()(k) = 0.01f * static_cast<float>(k);
    Refinable_Vector.shifts()(k) = 0.001f;
    Refinable_Vector.sigmas()(k) = 0.01f;
  }
}

void code_molecule(molecules::Molecule_Record_Type& m, Numbering& number) {
  for (int j = 0; j < m.N_Atoms; ++j) {
    const auto i = static_cast<std::size_t>(j);
    for (std::size_t k = 0; k < 3; ++k) number(m.Atom_Coords_Code[i][k], m.Atom_Coords_Mult[i][k]);
    number(m.Atom_Biso_Code[i], m.Atom_Biso_Mult[i]);
    number(m.Atom_Occ_Code[i], m.Atom_Occ_Mult[i]);
  }
  for (std::size_t k = 0; k < 3; ++k) number(m.Centre_Code[k], m.Centre_Mult[k]);
  for (std::size_t k = 0; k < 3; ++k) number(m.Angles_Code[k], m.Angles_Mult[k]);
}

// Heap requests made by `call` in each mode, after one call outside the count.
template <class Call>
void expect_no_request(const char* what, Call call) {
  for (const char* mode : {"v", "s", "x"}) {
    call(mode);
    const long before = Heap_Requests.load();
    for (int k = 0; k < 3; ++k) call(mode);
    EXPECT_EQ(Heap_Requests.load() - before, 0) << what << " in mode " << mode;
  }
}

TEST(TransferAllocations, MagneticAtomsAndDomainsInBothFrames) {
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(4, list);
  magnetic::Magnetic_Domain_Set_Type domains;
  domains.Domain_Count = 24;
  domains.Chirality = true;
  Numbering number;
  // The last coefficient set is the one transferred: sets 1, 5, 9 and 12.
  const int sets[] = {1, 5, 9, 12};
  for (std::size_t i = 0; i < 4; ++i) {
    atoms::Magnetic_Atom_Type& a = list.Atoms[i];
    a.N_Coef_Sets = sets[i];
    const auto s = static_cast<std::size_t>(a.N_Coef_Sets - 1);
    for (std::size_t c = 0; c < 3; ++c) number(a.Rk_Code[s][c], a.Rk_Mult[s][c]);
    for (std::size_t c = 0; c < 3; ++c) number(a.Ik_Code[s][c], a.Ik_Mult[s][c]);
    number(a.Mphask_Code[s], a.Mphask_Mult[s]);
    for (std::size_t c = 0; c < 12; ++c) number(a.Coef_BasF_Code[s][c], a.Coef_BasF_Mult[s][c]);
  }
  for (std::size_t d = 0; d < 24; ++d)
    for (std::size_t r = 0; r < 2; ++r) number(domains.Population_Codes[d][r], domains.Population_Multipliers[d][r]);
  fill_vector(number.code);
  for (const char* frame : {"Crystal_Frame", "Spherical_Frame"}) {
    magnetic::Magnetic_Model_Type model;
    model.Moment_Frame = frame;
    expect_no_request(frame, [&](const char* mode) { Apply_Vector_To_Magnetic_Atoms(list, mode, model, domains); });
  }
  // The transfer did reach the last field: the second population of domain 24.
  EXPECT_NE(domains.Populations[23][1], 0.0f);
}

TEST(TransferAllocations, MolecularCrystalAndMolecule) {
  molecules::Molecular_Crystal_Record_Type x;
  atoms::Atom_Site_List_Type free;
  atoms::Allocate_Atom_List(3, free);
  Numbering number;
  for (atoms::Atom_Site_Type& a : free.Atoms) {
    for (std::size_t j = 0; j < 3; ++j) number(a.X_Code[j], a.X_Mult[j]);
    number(a.Biso_Code, a.Biso_Mult);
    number(a.Occ_Code, a.Occ_Mult);
    for (std::size_t j = 0; j < 6; ++j) number(a.U_Code[j], a.U_Mult[j]);
  }
  x.Free_Atoms = free.Atoms;
  x.N_Free_Atoms = 3;
  x.Molecules.resize(3);
  for (molecules::Molecule_Record_Type& m : x.Molecules) {
    molecules::Reset_Molecule(m, 10);
    code_molecule(m, number);
  }
  x.N_Molecules = 3;
  molecules::Molecule_Record_Type one;
  molecules::Reset_Molecule(one, 25);
  Numbering own;
  code_molecule(one, own);
  fill_vector(std::max(number.code, own.code));
  expect_no_request("molecular crystal", [&](const char* mode) { Apply_Vector_To_Molecular_Crystal(x, mode); });
  expect_no_request("molecule", [&](const char* mode) { Apply_Vector_To_Molecule(one, mode); });
  EXPECT_NE(x.Molecules[2].Angles[2], 0.0f);
  EXPECT_NE(one.Angles[2], 0.0f);
}

}  // namespace
