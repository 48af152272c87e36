// The refinable vector: allocation, removal of a parameter, clearing the
// codes of an atom list, the code-name tables and the field names.
#include "library/refinement_codes/refinable_vector.h"

#include <thread>

#include <gtest/gtest.h>

#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/refcodes_error.h"

using namespace qv;
using namespace qv::refinement_codes;

namespace {

// Gives every array its own scale, so that a mix-up between arrays or slots shows: entry 2 has
// value 2, bounds -2 and 2, step 0.2, condition 2, owner 20, shift 200 and sigma 2000. The
// function returns void because ASSERT_TRUE needs it; a failure there leaves this helper but not
// the calling test.
void fill_three() {
  Alloc_Refinable_Vector(5);
  Refinable_Vector.Vector_Count = 3;
  for (int k = 1; k <= 3; ++k) {
    const float f = static_cast<float>(k);
    ASSERT_TRUE(set_vector_entry(k, f, "P" + std::to_string(k), -f, f, f / 10, k, 10 * k));
    Refinable_Vector.shifts()(k) = 100 * f;
    Refinable_Vector.sigmas()(k) = 1000 * f;
  }
}

TEST(RefinableVector, AllocationKeepsTheCountAndRefillsTheArrays) {
  fill_three();
  // Smaller than before but still above the count, so all four slots can be checked for old
  // contents.
  Alloc_Refinable_Vector(4);
  auto& v = Refinable_Vector;
  EXPECT_EQ(v.Vector_Capacity, 4);
  EXPECT_EQ(v.Vector_Count, 3);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(v.values()(k), 0.0f);
    EXPECT_TRUE(v.names()(k).is_blank());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(v.bounds()(i, k), 0.0f);
    EXPECT_EQ(v.conditions()(k) + v.owners()(k), 0);
    EXPECT_EQ(v.shifts()(k) + v.sigmas()(k), 0.0f);
  }
  // Zero and negative sizes both give capacity 0 and empty arrays. The count still says 3, so it
  // must not be used as a loop limit until it is set again.
  for (int n : {0, -3}) {
    Alloc_Refinable_Vector(n);
    EXPECT_EQ(v.Vector_Capacity, 0) << n;
    EXPECT_TRUE(v.Vector_Values.empty() && v.Vector_Names.empty() && v.Vector_Bounds.empty() &&
                v.Vector_Conditions.empty() && v.Vector_Owners.empty() && v.Vector_Shifts.empty() &&
                v.Vector_Sigmas.empty())
        << n;
    EXPECT_EQ(v.Vector_Count, 3) << n;
  }
  // The vector outlives the test, and allocation would carry the count of 3 into the next one.
  v.Vector_Count = 0;
}

// Removing entry 1 moves entries 2 and 3 down by one and blanks slot 3. Shifts and sigmas stay by
// position: slot 1 then holds P2 with value 2, but still the shift 100.
TEST(RefinableVector, RemovalMovesFiveArraysAndLeavesShiftsAndSigmas) {
  auto& v = Refinable_Vector;
  fill_three();
  Remove_Vector_Param(1);
  EXPECT_EQ(v.Vector_Count, 2);
  for (int k = 1; k <= 2; ++k) {
    // The number the entry had before the removal.
    const float f = static_cast<float>(k + 1);
    EXPECT_EQ(v.values()(k), f);
    EXPECT_EQ(v.names()(k), "P" + std::to_string(k + 1));
    EXPECT_EQ(v.bounds()(1, k), -f);
    EXPECT_EQ(v.bounds()(3, k), f / 10);
    EXPECT_EQ(v.conditions()(k), k + 1);
    EXPECT_EQ(v.owners()(k), 10 * (k + 1));
  }
  EXPECT_EQ(v.values()(3), 0.0f);
  EXPECT_TRUE(v.names()(3).is_blank());
  EXPECT_EQ(v.bounds()(2, 3), 0.0f);
  EXPECT_EQ(v.owners()(3), 0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(v.shifts()(k), 100.0f * static_cast<float>(k));
    EXPECT_EQ(v.sigmas()(k), 1000.0f * static_cast<float>(k));
  }
  // The last one: blanked, the count lowered.
  Remove_Vector_Param(2);
  EXPECT_EQ(v.Vector_Count, 1);
  EXPECT_TRUE(v.names()(2).is_blank());
  EXPECT_EQ(v.names()(1), "P2");
  // Outside 1..Vector_Count: nothing changes.
  for (int n : {0, -1, 2, 7}) {
    Remove_Vector_Param(n);
    EXPECT_EQ(v.Vector_Count, 1) << n;
    EXPECT_EQ(v.names()(1), "P2") << n;
  }
  // A count kept over a smaller allocation: no entry beyond the arrays is read.
  v.Vector_Count = 4;
  Alloc_Refinable_Vector(2);
  Remove_Vector_Param(1);
  // The count drops from 4 to 3 although the arrays hold only two entries.
  EXPECT_EQ(v.Vector_Count, 3);
  v.Vector_Count = 0;
}

TEST(RefinableVector, AnEntryBeyondTheCapacityIsRefused) {
  Alloc_Refinable_Vector(1);
  // The error state persists between calls, so it is cleared before the check and again after it.
  Reset_Refcodes_Error();
  EXPECT_TRUE(set_vector_entry(1, 0.5f, "X_O1", 0, 1, 0, 0, 1));
  EXPECT_FALSE(set_vector_entry(2, 0.5f, "Y_O1", 0, 1, 0, 0, 1));
  EXPECT_TRUE(Refcodes_Error_State.flag);
  EXPECT_EQ(Refcodes_Error_State.message, "The refinable vector is full: no room for Y_O1");
  Reset_Refcodes_Error();
}

TEST(RefinableVector, ClearingTouchesCodesAndMultipliersOnly) {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  // Both atoms get the same contents; the second lies beyond the count set below and shows what an
  // untouched atom looks like.
  for (auto& a : list.Atoms) {
    a.X = {0.1f, 0.2f, 0.3f};
    a.X_Code = {1, 2, 3};
    a.X_Mult = {1, -1, 0.5f};
    a.Occ = 0.5f;
    a.Occ_Code = 4;
    a.Occ_Mult = 1;
    a.Biso = 0.7f;
    a.Biso_Code = 5;
    a.Biso_Mult = 1;
    a.U = {1, 2, 3, 4, 5, 6};
    a.U_Sigma = {1, 1, 1, 1, 1, 1};
    a.U_Code = {6, 7, 8, 9, 10, 11};
    a.U_Mult = {1, 1, 1, 0.5f, 1, 1};
  }
  list.N_Atoms = 1;  // the count is what the loop trusts
  Clear_Refinement_Codes(list);
  const auto& a = list.Atoms[0];
  EXPECT_EQ(a.X_Code, (atoms::Int3{0, 0, 0}));
  EXPECT_EQ(a.X_Mult, (atoms::Vector3{0, 0, 0}));
  EXPECT_EQ(a.Occ_Code + a.Biso_Code, 0);
  EXPECT_EQ(a.Occ_Mult + a.Biso_Mult, 0.0f);
  EXPECT_EQ(a.U_Code, (atoms::Int6{}));
  EXPECT_EQ(a.U_Mult, (atoms::Tensor6{}));
  EXPECT_EQ(a.X, (atoms::Vector3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(a.Occ, 0.5f);
  EXPECT_EQ(a.Biso, 0.7f);
  EXPECT_EQ(a.U, (atoms::Tensor6{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(a.U_Sigma[0], 1.0f);
  EXPECT_EQ(list.Atoms[1].X_Code, (atoms::Int3{1, 2, 3}));
  list.N_Atoms = 0;
  // With a count of 0 even the first atom is out of reach.
  Clear_Refinement_Codes(list);  // nothing to do
  EXPECT_EQ(list.Atoms[1].Occ_Code, 4);
}

// The lookup ignores case, counts from 1 and returns 0 when nothing fits. It needs the whole name
// with its underscore: B1_ is not taken as the start of B11_, and Occ without the underscore is
// not found.
TEST(RefinableVector, CodeNamesAndFieldNames) {
  EXPECT_EQ(Code_Names.size(), 21u);
  EXPECT_EQ(Magnetic_Code_Names.size(), 25u);
  const struct {
    const char* part;
    int index;
  } cases[] = {{"X_", 1}, {"z_", 3}, {"B_", 4}, {"OCC_", 5}, {"b11_", 6}, {"B23_", 11}, {"bns_", 12},
               {"Xc_", 13}, {"Th_S_", 21}, {"B1_", 0}, {"X", 0}, {"", 0}, {"Occ", 0}};
  for (const auto& c : cases) EXPECT_EQ(find_code_name(c.part), c.index) << c.part;
  for (int i = 1; i <= 21; ++i) {
    EXPECT_LE(code_name(i).size(), 6u) << i;
    EXPECT_EQ(code_name(i).back(), '_') << i;
  }
  // This table is indexed directly and so from 0, unlike code_name, which counts from 1 and gives
  // an empty name at 0 and 22.
  EXPECT_EQ(Magnetic_Code_Names[12], "MagPh_");
  EXPECT_EQ(Magnetic_Code_Names[24], "C12_");
  EXPECT_TRUE(code_name(0).empty() && code_name(22).empty());
  // Trailing blanks of both parts are dropped before they are joined.
  EXPECT_EQ(field_name("X_    ", "O1   "), "X_O1");
  // The joined name is cut at 20 characters: 4 from B23_ and 16 from the label.
  EXPECT_EQ(field_name("B23_", "Oxygen_in_the_cage_12"), "B23_Oxygen_in_the_ca");
}

TEST(RefinableVector, TheStateIsPerThread) {
  Alloc_Refinable_Vector(3);
  int other = -1;
  std::thread t([&] {
    Alloc_Refinable_Vector(7);
    Refinable_Vector.Vector_Count = 2;
    // Copied out inside the thread, since its vector is not visible from outside.
    other = Refinable_Vector.Vector_Capacity;
  });
  // The join has to come before other is read, or the two threads would race on it.
  t.join();
  EXPECT_EQ(other, 7);
  EXPECT_EQ(Refinable_Vector.Vector_Capacity, 3);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 0);
}

}  // namespace
