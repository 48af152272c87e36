// FIX, VARY and EQUAL lines of magnetic atoms and their domains, the
// removal of a parameter among them, and the transfer of the vector back
// into them, with the vector and the codes checked after every text.
#include "library/refinement_codes/magnetic_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "library/refinement_codes/tests/structure_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// The text is read through the flag, so a stale message left behind by an earlier error reads as
// empty once the flag is down.
std::string message() {
  return Refcodes_Error_State.flag ? std::string(Refcodes_Error_State.message.trimmed()) : "";
}

// Starts each text from an empty vector and unset codes, then reads all its lines.
// Num_Constraint_Relations is not reset, so callers compare it before and after. The error state
// is not reset by a line of its own either, yet callers expect an empty message from a good text
// that follows a bad one, so the calls made here have to clear it.
void read(atoms::Magnetic_Atom_List_Type& atoms, magnetic::Magnetic_Domain_Set_Type& domains, std::string_view text,
          int capacity = 60) {
  Alloc_Refinable_Vector(capacity);
  // The count is set apart from the allocation: capacity is the room, Vector_Count the entries in
  // use.
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(atoms);
  Clear_Refinement_Codes(domains);
  const structure_files::File_Lines_Type lines = lines_of(text);
  Read_Magnetic_Code_Lines(lines, 1, lines.N_Lines, atoms, domains);
  // Also runs after a text that was refused part way, so whatever such a text leaves behind must
  // still be a consistent pair of vector and codes.
  EXPECT_EQ(vector_faults(atoms, domains), "") << text;
}

// Each row holds a text and the state expected after it. A code reads
// atom.set.slot=entry*multiplier, and an owner is the atom's number, or 0 for a population. Ties
// shrink the vector: "VARY rxyz Fe1" gives entries 1, 2, 3; "EQUAL Rx_Fe1 Ry_Fe1" then drops entry
// 2, gives Ry code 1 and moves Rz from 3 to 2, leaving two entries and one relation.
TEST(MagneticCodes, Lines) {
  const struct {
    const char* text;
    const char* entries;
    const char* values;
    const char* codes;
    const char* owners;
    const char* message;
    int relations;
  } cases[] = {
      // Every atom in its last coefficient set.
      {"VARY rxyz", "Rx_Fe1 Ry_Fe1 Rz_Fe1 Rx_Mn2 Ry_Mn2 Rz_Mn2", "3 -1 0.5 16.5 -5.5 2.75",
       "Fe1.2.R1=1 Fe1.2.R2=2 Fe1.2.R3=3 Mn2.1.R1=4 Mn2.1.R2=5 Mn2.1.R3=6", "1 1 1 2 2 2", "", 0},
      {"VARY rxyz 0 5 0.5 1", "Rx_Fe1[0,5,0.5,1] Ry_Fe1[0,5,0.5,1] Rz_Fe1[0,5,0.5,1] Rx_Mn2[0,5,0.5,1] "
       "Ry_Mn2[0,5,0.5,1] Rz_Mn2[0,5,0.5,1]", "3 -1 0.5 16.5 -5.5 2.75",
       "Fe1.2.R1=1 Fe1.2.R2=2 Fe1.2.R3=3 Mn2.1.R1=4 Mn2.1.R2=5 Mn2.1.R3=6", "1 1 1 2 2 2", "", 0},
      {"VARY Rx_Fe1 -3 3 0.1", "Rx_Fe1[-3,3,0.1,0]", "3", "Fe1.2.R1=1", "1", "", 0},
      // A crystal-frame and a spherical component share one slot; the
      // spherical code-name puts the modulus into the vector.
      {"VARY Rx_Fe1\nVARY Rm_Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1", "", 0},
      {"VARY Rm_Fe1\nVARY Rx_Fe1", "Rm_Fe1", "5", "Fe1.2.R1=1", "1", "", 0},
      {"VARY Ith_Mn2", "Ith_Mn2", "31", "Mn2.1.I3=1", "2", "", 0},
      {"VARY mxyz Fe1", "Rx_Fe1 Ry_Fe1 Rz_Fe1 Ix_Fe1 Iy_Fe1 Iz_Fe1", "3 -1 0.5 0.2 0.4 0.6",
       "Fe1.2.R1=1 Fe1.2.R2=2 Fe1.2.R3=3 Fe1.2.I1=4 Fe1.2.I2=5 Fe1.2.I3=6", "1 1 1 1 1 1", "", 0},
      {"VARY rxyz Fe1 ixyz Mn2", "Rx_Fe1 Ry_Fe1 Rz_Fe1 Ix_Mn2 Iy_Mn2 Iz_Mn2", "3 -1 0.5 1.1 2.2 3.3",
       "Fe1.2.R1=1 Fe1.2.R2=2 Fe1.2.R3=3 Mn2.1.I1=4 Mn2.1.I2=5 Mn2.1.I3=6", "1 1 1 2 2 2", "", 0},
      {"VARY mxyz\nFIX rxyz Fe1", "Ix_Fe1 Iy_Fe1 Iz_Fe1 Rx_Mn2 Ry_Mn2 Rz_Mn2 Ix_Mn2 Iy_Mn2 Iz_Mn2",
       "0.2 0.4 0.6 16.5 -5.5 2.75 1.1 2.2 3.3",
       "Fe1.2.I1=1 Fe1.2.I2=2 Fe1.2.I3=3 Mn2.1.R1=4 Mn2.1.R2=5 Mn2.1.R3=6 Mn2.1.I1=7 Mn2.1.I2=8 Mn2.1.I3=9",
       "1 1 1 2 2 2 2 2 2", "", 0},
      // Populations: all of them, or by label with fixed bounds.
      {"VARY magd", "dom1a dom1b dom2a dom2b", "0.625 0.375 0.25 0.75", "dom1a=1 dom1b=2 dom2a=3 dom2b=4",
       "0 0 0 0", "", 0},
      {"VARY magd dom2b 0.2 0.5", "dom2b[0,1,0.01,1]", "0.75", "dom2b=1", "0", "", 0},
      {"VARY magd\nFIX magd dom1b", "dom1a dom2a dom2b", "0.625 0.25 0.75", "dom1a=1 dom2a=2 dom2b=3", "0 0 0", "",
       0},
      // EQUAL follows the last piece read before it.
      {"VARY magd\nEQUAL dom1a dom2a 0.5", "dom1a dom1b dom2b", "0.625 0.375 0.75",
       "dom1a=1 dom1b=2 dom2a=1*0.5 dom2b=3", "0 0 0", "", 1},
      {"VARY rxyz Fe1\nEQUAL Rx_Fe1 Ry_Fe1", "Rx_Fe1 Rz_Fe1", "3 0.5", "Fe1.2.R1=1 Fe1.2.R2=1 Fe1.2.R3=2", "1 1",
       "", 1},
      {"VARY magd dom1a rxyz Fe1\nEQUAL Rx_Fe1 Rz_Fe1 -1", "dom1a[0,1,0.01,1] Rx_Fe1 Ry_Fe1", "0.625 3 -1",
       "Fe1.2.R1=2 Fe1.2.R2=3 Fe1.2.R3=2*-1 dom1a=1", "0 1 1", "", 1},
      {"EQUAL dom1a dom2a", "", "", "", "", "The name dom1a does not fit any known code-name of Talvex", 0},
      {"VARY magd\nEQUAL dom1a domXX", "dom1a dom1b dom2a dom2b", "0.625 0.375 0.25 0.75",
       "dom1a=1 dom1b=2 dom2a=3 dom2b=4", "0 0 0 0", " Domain label not found for domXX", 0},
      {"VARY magd dom1a\nEQUAL dom1b dom1a", "dom1a[0,1,0.01,1]", "0.625", "dom1a=1", "0",
       "No refinable parameter was selected for dom1b", 0},
      // The child's slot in the father's set, which the child must have.
      {"VARY Rx_Mn2\nEQUAL Rx_Mn2 Ry_Fe1", "Rx_Mn2", "16.5", "Fe1.1.R2=1 Mn2.1.R1=1", "2", "", 1},
      {"VARY rxyz Fe1\nEQUAL Rx_Fe1 Rx_Mn2", "Rx_Fe1 Ry_Fe1 Rz_Fe1", "3 -1 0.5",
       "Fe1.2.R1=1 Fe1.2.R2=2 Fe1.2.R3=3", "1 1 1", "No coefficient set for magnetic atom Mn2", 0},
      // C10_ to C12_ name no coefficient.
      {"FIX C10_Fe1", "", "", "", "", "Option not defined for this type of variable", 0},
      {"FIX C11_Fe1", "", "", "", "", "Option not defined for this type of variable", 0},
      {"FIX C12_Mn2", "", "", "", "", "Option not defined for this type of variable", 0},
      {"VARY C11_Fe1", "", "", "", "", "Option Not defined by this type of variables", 0},
      {"VARY C9_Fe1 C1_Fe1\nEQUAL C9_Fe1 C1_Fe1 2", "C9_Fe1", "2.09", "Fe1.2.C1=1*2 Fe1.2.C9=1", "1", "", 1},
      {"VARY C9_Fe1\nEQUAL C9_Fe1 C10_Fe1", "C9_Fe1", "2.09", "Fe1.2.C9=1", "1",
       "Incompatible Code-name for parameter name: C10_Fe1", 0},
      {"VARY C9_Fe1\nEQUAL C10_Fe1 C9_Fe1", "C9_Fe1", "2.09", "Fe1.2.C9=1", "1",
       "Incompatible Code-name for parameter name: C10_Fe1", 0},
      // Restraint keywords are passed over.
      {"AFIX Fe1 Mn2 Fe1 90 1\nDFIX 2.0 0.1 Fe1 Mn2\nVARY MagPh_Mn2", "MagPh_Mn2", "1.375", "Mn2.1.Ph=1", "2", "",
       0},
      {"VARY Q_Fe1", "", "", "", "", "Code-name not found for Q_Fe1", 0},
      {"VARY Rx_Co3", "", "", "", "", " Atom label not found for Rx_Co3", 0},
      {"VARY 1 2 3 4 5", "", "", "", "", "Only numbers in 1 2 3 4 5", 0},
      {"VARY Rx_Fe1\nEQUAL Rx_Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1", "EQUAL keyword needs two labels: Rx_Fe1", 0},
      {"VARY Rx_Fe1\nEQUAL Rx_Fe1 Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1", "No Talvex code-name was found for Fe1", 0},
      {"VARY Rx_Fe1\nEQUAL Rx_Fe9 Ry_Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1",
       " Atom label not found for Rx_Fe9 Ry_Fe1", 0},
      {"VARY Rx_Fe1\nEQUAL Rx_Fe1 Ry_Fe9", "Rx_Fe1", "3", "Fe1.2.R1=1", "1", " Atom label not found for Ry_Fe9", 0},
      {"VARY Rx_Fe1\nEQUAL Q_Fe1 Ry_Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1",
       "Code-name not found for parameter name: Q_Fe1", 0},
      {"VARY Rx_Fe1\nEQUAL Rx_Fe1 Q_Fe1", "Rx_Fe1", "3", "Fe1.2.R1=1", "1", "Code-name not found for Q_Fe1", 0},
      {"EQUAL Ry_Fe1 Rx_Fe1", "", "", "", "", "No refinable parameter was selected for Ry_Fe1", 0},
  };
  for (const auto& c : cases) {
    // Atoms and domains are made anew for each row, since reading writes codes and multipliers
    // into them.
    atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
    magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
    // The counter runs on over the rows, so the difference is what one text adds; a refused EQUAL
    // must add 0.
    const int before = Num_Constraint_Relations;
    read(atoms, domains, c.text);
    EXPECT_EQ(entries(), c.entries) << c.text;
    EXPECT_EQ(entry_values(), c.values) << c.text;
    // After a refused EQUAL the codes are still those the VARY line gave: with "EQUAL dom1a domXX"
    // the four populations keep codes 1 to 4.
    EXPECT_EQ(codes_of(atoms, domains), c.codes) << c.text;
    EXPECT_EQ(owners(), c.owners) << c.text;
    // Leading blanks belong to the message, as in " Atom label not found for Rx_Co3"; the trimming
    // leaves them in place.
    EXPECT_EQ(message(), c.message) << c.text;
    EXPECT_EQ(Num_Constraint_Relations - before, c.relations) << c.text;
  }
}

// Ni3 and Cobalt7 are copies of Mn2 appended as atoms 3 and 4, so they differ from it in label
// and, for Ni3, in the number of coefficient sets.
TEST(MagneticCodes, AtomsWithoutASetOrWithLongLabels) {
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  atoms.Atoms.push_back(atoms.Atoms[1]);
  atoms.Atoms[2].Label = "Ni3";
  atoms.Atoms[2].N_Coef_Sets = 0;
  atoms.Atoms.push_back(atoms.Atoms[1]);
  atoms.Atoms[3].Label = "Cobalt7";
  // N_Atoms is a field of its own that push_back does not change; it has to be raised by hand to
  // cover the two new atoms.
  atoms.N_Atoms = 4;
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  read(atoms, domains, "VARY rxyz\nVARY magd");
  EXPECT_EQ(message(), "No coefficient set for magnetic atom Ni3");
  EXPECT_EQ(Refcodes_Error_Line, 1);
  EXPECT_EQ(entries(), "Rx_Fe1 Ry_Fe1 Rz_Fe1 Rx_Mn2 Ry_Mn2 Rz_Mn2");
  read(atoms, domains, "VARY Rx_Ni3");
  EXPECT_EQ(message(), "No coefficient set for magnetic atom Ni3");
  // Too many sets are refused with the same message as none: 13 is one past the twelve slots that
  // the transfer test below walks through.
  atoms.Atoms[2].N_Coef_Sets = 13;
  read(atoms, domains, "VARY Rx_Mn2\nEQUAL Rx_Ni3 Rx_Mn2");
  EXPECT_EQ(message(), "No coefficient set for magnetic atom Ni3");
  // Labels are matched whole: Cobalt7 is named, Cobalt is no atom.
  read(atoms, domains, "VARY Rx_Cobalt7");
  // Ni3 still claims 13 sets here without causing an error, because a line that names one atom
  // does not check the others.
  EXPECT_EQ(message(), "");
  EXPECT_EQ(entries(), "Rx_Cobalt7");
  read(atoms, domains, "VARY Rx_Cobalt");
  EXPECT_EQ(message(), " Atom label not found for Rx_Cobalt");
  read(atoms, domains, "VARY Rx_Mn2\nEQUAL Rx_Mn2 Rx_Cobalt");
  EXPECT_EQ(message(), " Atom label not found for Rx_Cobalt");
}

// With room for four, the moment of Fe1 takes entries 1 to 3 and dom1a the fourth, so dom1b is the
// first without a place. The entries made before the failure stay.
TEST(MagneticCodes, FullVectorAndDirectCalls) {
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  read(atoms, domains, "VARY rxyz Fe1\nVARY magd", 4);
  EXPECT_EQ(entries(), "Rx_Fe1 Ry_Fe1 Rz_Fe1 dom1a");
  EXPECT_EQ(message(), "The refinable vector is full: no room for dom1b");
  EXPECT_EQ(Refcodes_Error_Line, 2);
  // Called directly, the setters have to check their own arguments, as no label lookup has done it
  // for them. Atom 3 is past the two atoms of the list, and each refusal replaces the message of
  // the one before.
  Set_Magnetic_Atom_Codes(1, "var", 3, 0, 0, 0, 0, 0, atoms);
  EXPECT_EQ(message(), "Number of atom no defined");
  Set_Domain_Codes(Directive_Magd, "var", 3, 1, 0, 0, 0, 0, domains);
  EXPECT_EQ(message(), "Number of domains no defined");
  // The domain numbers are valid this time, so it is the directive that is refused.
  Set_Domain_Codes(2, "var", 1, 1, 0, 0, 0, 0, domains);
  EXPECT_EQ(message(), "Option not defined");
}

// With p the position of the first lower-case d, a word counts up to character p + 8. For
// "xd12345678TAIL" p is 2, so ten characters are compared and TAIL falls away; they match the
// label "Xd12345678" because case is ignored.
TEST(MagneticCodes, PopulationWordsAreComparedOnTheirFirstPPlusEightCharacters) {
  magnetic::Magnetic_Domain_Set_Type d = chiral_domains();
  d.Domain_Labels[0][0] = "Xd12345678";  // "d" at position 2: ten characters compared
  Alloc_Refinable_Vector(10);
  Refinable_Vector.Vector_Count = 0;
  // Gives the relabelled population code 1, which the EQUAL calls below need: a father without a
  // code is refused.
  Set_Domain_Codes(Directive_Magd, "var", 1, 1, 0, 1, 0.01f, 1, d);
  // Taken ahead of all three EQUAL calls, so the difference of 1 at the end also shows that the
  // two refused ones counted nothing.
  const int before = Num_Constraint_Relations;
  Equal_Domain_Codes("xd12345678TAIL DOM2Btail 0.5", d);
  EXPECT_EQ(message(), "No Talvex code-name was found for DOM2Btail");  // no lower-case d
  // Here p is 1 and the limit 1 + 8 = 9, the full length of the word, so its tail takes part in
  // the comparison and dom2b is not recognised.
  Equal_Domain_Codes("xd12345678TAIL dom2btail 0.5", d);  // nine characters: "dom2btail"
  EXPECT_EQ(message(), " Domain label not found for dom2btail");
  Equal_Domain_Codes("xd12345678TAIL dom2b 0.5", d);
  EXPECT_EQ(message(), "");
  // The child takes over the code of its father, 1, and gets no entry of its own.
  EXPECT_EQ(d.Population_Codes[1][1], 1);
  EXPECT_EQ(d.Population_Multipliers[1][1], 0.5f);
  EXPECT_EQ(Num_Constraint_Relations - before, 1);
}

// Renumbering and matching are separate effects of a removal: codes above the removed one go down
// by one in any case, while the vector count goes down when a field held the code.
TEST(MagneticCodes, DomainRemovalRenumbersWithoutMatchAndSkipsRowTwoWithoutChirality) {
  magnetic::Magnetic_Domain_Set_Type d = chiral_domains();
  d.Chirality = false;
  Alloc_Refinable_Vector(10);
  Refinable_Vector.Vector_Count = 4;
  // Indexed by domain, then by chirality row: the 2 to be removed first sits in row 2 of domain 1,
  // which is passed over while Chirality is false.
  d.Population_Codes[0] = {4, 2};
  d.Population_Codes[1] = {3, 0};
  d.Population_Multipliers[0] = {1, 1};
  d.Population_Multipliers[1] = {1, 0};
  Remove_Domain_Code(2, d);  // row 2 is not looked at: no match
  // 4 became 3 and, in the second domain, 3 became 2, although no field matched code 2.
  EXPECT_EQ(d.Population_Codes[0][0], 3);
  EXPECT_EQ(d.Population_Codes[0][1], 2);
  EXPECT_EQ(d.Population_Codes[1][0], 2);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 4);
  // The field that began with code 4 now holds 3, so this call finds a match, clears its code and
  // multiplier and takes the count from 4 to 3.
  Remove_Domain_Code(3, d);
  EXPECT_EQ(d.Population_Codes[0][0], 0);
  EXPECT_EQ(d.Population_Multipliers[0][0], 0.0f);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 3);
}

// The bytes of a record, for bit-for-bit comparisons.
template <class T>
bool same_bytes(const T& a, const T& b) {
  // Stricter than comparing floats: 0.0 and -0.0 differ, while equal NaN patterns agree. It suits
  // types that hold their values directly, since a pointer inside would be compared by address.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A coefficient field compares by its entries (its storage is made on demand).
template <class T>
bool same_bytes(const atoms::Coef_Sets<T>& a, const atoms::Coef_Sets<T>& b) {
  // Being the more specialised template, this overload is chosen for Coef_Sets; the general one
  // would compare the bytes of the holder instead of its entries.
  return same_bytes(a.view(), b.view());
}

// Covers values alone. Codes, multipliers and standard deviations are left out, so a change in
// those has to be tested separately.
bool same_magnetic(const atoms::Magnetic_Atom_Type& a, const atoms::Magnetic_Atom_Type& b) {
  return same_bytes(a.Rk, b.Rk) && same_bytes(a.Ik, b.Ik) && same_bytes(a.Rk_Spher, b.Rk_Spher) &&
         same_bytes(a.Ik_Spher, b.Ik_Spher) && same_bytes(a.Mphask, b.Mphask) && same_bytes(a.Coef_BasF, b.Coef_BasF);
}

// VARY copies the current values into the vector with multiplier 1, so writing them straight back
// must reproduce every bit.
TEST(MagneticTransfer, ValueModeAfterReadingLeavesEveryField) {
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  read(atoms, domains, "VARY mxyz\nVARY MagPh_Fe1 MagPh_Mn2 C1_Fe1 C3_Fe1 C9_Mn2\nVARY magd");
  // Must stop the test on failure: without codes the transfer would have nothing to move, and the
  // comparisons below would pass for no reason.
  ASSERT_EQ(message(), "");
  const atoms::Magnetic_Atom_List_Type before = atoms;
  const magnetic::Magnetic_Domain_Set_Type domains_before = domains;
  magnetic::Magnetic_Model_Type model;
  // The frame has to fit the code-names read: mxyz put crystal-frame components into the vector,
  // and these must go back to Rk and Ik.
  model.Moment_Frame = "Crystal_Frame";
  Apply_Vector_To_Magnetic_Atoms(atoms, "V", model, domains);
  EXPECT_FALSE(Refcodes_Error_State.flag);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(same_magnetic(atoms.Atoms[i], before.Atoms[i]));
  EXPECT_TRUE(same_bytes(domains.Populations, domains_before.Populations));
}

TEST(MagneticTransfer, RandomValuesReachTheLastSetOnly) {
  // The frame name is matched with its case: "spherical_frame" is expected to act like the crystal
  // frame.
  for (const char* frame : {"Crystal_Frame", "Spherical_Frame", "spherical_frame"}) {
    atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
    magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
    read(atoms, domains, "VARY mxyz\nVARY MagPh_Fe1 C3_Fe1 C9_Mn2\nVARY magd\nEQUAL dom1a dom2b -0.5");
    ASSERT_EQ(message(), "");
    const atoms::Magnetic_Atom_List_Type before = atoms;
    // A fixed seed restarted for each frame gives all three the same values.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
      Refinable_Vector.values()(k) = u(random);
      // Each entry gets a different deviation, so one taken from the wrong entry would show.
      Refinable_Vector.sigmas()(k) = 0.01f * static_cast<float>(k);
    }
    magnetic::Magnetic_Model_Type model;
    model.Moment_Frame = frame;
    Apply_Vector_To_Magnetic_Atoms(atoms, "v", model, domains);
    const bool spherical = std::string_view(frame) == "Spherical_Frame";
    // Codes count from 1, as do the vector's accessors. A field with code 0 has no entry, so this
    // may be used just for fields that were varied.
    auto v = [](int code) { return Refinable_Vector.values()(code); };
    for (std::size_t i = 0; i < 2; ++i) {
      atoms::Magnetic_Atom_Type& a = atoms.Atoms[i];
      // The last set in use: index 1 for Fe1 with two sets, index 0 for Mn2 with one.
      const std::size_t k = static_cast<std::size_t>(a.N_Coef_Sets - 1);
      const atoms::Vector3& r = spherical ? a.Rk_Spher[k] : a.Rk[k];
      const atoms::Vector3& unchanged = spherical ? a.Rk[k] : a.Rk_Spher[k];
      const atoms::Vector3& unchanged_before = spherical ? before.Atoms[i].Rk[k] : before.Atoms[i].Rk_Spher[k];
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(r[c], a.Rk_Mult[k][c] * v(a.Rk_Code[k][c])) << frame;
        EXPECT_EQ(unchanged[c], unchanged_before[c]) << frame;
      }
      // Deviations of the moments are expected in the crystal frame; in the spherical frame Rk_Std
      // stays at zero.
      EXPECT_EQ(a.Rk_Std[k][0], spherical ? 0.0f : a.Rk_Mult[k][0] * Refinable_Vector.sigmas()(a.Rk_Code[k][0]));
      // The other sets are not touched.
      for (std::size_t s = 0; s < 12; ++s)
        if (s != k) {
          EXPECT_TRUE(same_bytes(a.Rk[s], before.Atoms[i].Rk[s]));
        }
    }
    atoms::Magnetic_Atom_Type& fe = atoms.Atoms[0];
    EXPECT_EQ(fe.Mphask[1], v(fe.Mphask_Code[1]));
    EXPECT_EQ(fe.Coef_BasF[1][2], v(fe.Coef_BasF_Code[1][2]));
    EXPECT_EQ(atoms.Atoms[1].Coef_BasF[0][8], v(atoms.Atoms[1].Coef_BasF_Code[0][8]));
    // The tied population is the plain product, not held between 0 and 1: a father of 0.8 gives
    // -0.4.
    EXPECT_EQ(domains.Populations[1][1], -0.5f * v(domains.Population_Codes[0][0]));
    // The multiplier keeps its sign here too. dom1a is entry 16, after twelve moment components, a
    // phase and two coefficients, so its deviation is 0.16 and that of dom2b -0.08.
    EXPECT_EQ(domains.Population_Sigmas[1][1], -0.5f * Refinable_Vector.sigmas()(domains.Population_Codes[0][0]));
  }
}

TEST(MagneticTransfer, ShiftsSigmasChiralityAndAtomsWithoutASet) {
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  read(atoms, domains, "VARY mxyz\nVARY MagPh_Fe1\nVARY magd\nEQUAL dom1a dom2a 2");
  ASSERT_EQ(message(), "");
  const atoms::Magnetic_Atom_List_Type before = atoms;
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
    Refinable_Vector.shifts()(k) = 0.125f * static_cast<float>(k);
    Refinable_Vector.sigmas()(k) = 0.5f;
  }
  magnetic::Magnetic_Model_Type model;
  // Switched off after reading, so dom1b does hold a code; that it stays put below is then due to
  // the transfer and not to a missing code.
  domains.Chirality = false;
  const magnetic::Magnetic_Domain_Set_Type domains_before = domains;
  // No mode given means shifts are added to the present values. The model is left at its defaults,
  // which act as the crystal frame here, since Rk is what moves.
  Apply_Vector_To_Magnetic_Atoms(atoms, std::nullopt, model, domains);
  atoms::Magnetic_Atom_Type& fe = atoms.Atoms[0];
  for (std::size_t c = 0; c < 3; ++c) {
    const float step = Refinable_Vector.shifts()(fe.Rk_Code[1][c]) * fe.Rk_Mult[1][c];
    EXPECT_EQ(fe.Rk[1][c], before.Atoms[0].Rk[1][c] + step);
    EXPECT_EQ(fe.Rk_Std[1][c], 0.5f);
  }
  // Row 1 only without chirality; the tied dom2a follows dom1a twice over.
  EXPECT_EQ(domains.Populations[0][1], domains_before.Populations[0][1]);
  // dom1a is entry 14, after twelve components and a phase, so its shift is 0.125 * 14 = 1.75 and
  // dom2a moves by 3.5.
  EXPECT_EQ(domains.Populations[1][0],
            domains_before.Populations[1][0] + Refinable_Vector.shifts()(domains.Population_Codes[0][0]) * 2.0f);

  // Another mode letter: no value moves; the Fourier deviations stay, the
  // phases and populations take theirs.
  atoms = before;
  // Zeroed so that a deviation written by the next call, which would be 0.5, could not be mistaken
  // for an old one.
  atoms.Atoms[0].Rk_Std[1] = {};
  Apply_Vector_To_Magnetic_Atoms(atoms, "x", model, domains);
  EXPECT_TRUE(same_magnetic(atoms.Atoms[0], before.Atoms[0]));
  EXPECT_EQ(atoms.Atoms[0].Rk_Std[1][0], 0.0f);
  EXPECT_EQ(atoms.Atoms[0].Mphask_Std[1], 0.5f);

  // An atom without a set is passed over; the populations still move.
  atoms = before;
  // The last set is found as N_Coef_Sets - 1, which for 0 would lie before the first, so the atom
  // has to be skipped.
  atoms.Atoms[0].N_Coef_Sets = 0;
  domains = domains_before;
  Apply_Vector_To_Magnetic_Atoms(atoms, "S", model, domains);
  // Unlike the reading of a VARY line, the transfer does not report an atom without a set as an
  // error.
  EXPECT_FALSE(Refcodes_Error_State.flag);
  EXPECT_TRUE(same_magnetic(atoms.Atoms[0], before.Atoms[0]));
  // Row 1 moves whatever Chirality says, so dom1a shows that the transfer went on past the skipped
  // atom.
  EXPECT_NE(domains.Populations[0][0], domains_before.Populations[0][0]);
}

}  // namespace
