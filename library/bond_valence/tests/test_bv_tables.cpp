// The fixed bond-valence tables: key lists, telling rows, look-ups by first
// match, whole-table invariants, the ion-property rules and the two
// relations of the ion-parameter table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/bond_valence/bond_valence.h"
#include "library/structure/chem_tables.h"

using namespace qv;
using namespace qv::bond_valence;

namespace {

// One anion column of a record as plain numbers. A ref of -1 marks a cation that no record
// carries, while a ref of 0 marks a record that has no values for that anion.
struct Pair {
  float r0, b;
  int ref;
};

// Scans from the first record and stops at the first equal key, so a repeated cation yields its
// earliest record. The table must be set beforehand, and the anion must be a listed four-character
// key whenever the cation is found.
Pair bv_pair(std::string_view cation, std::string_view anion) {
  for (const auto& r : BV_Param_Table) {
    if (r.Symb.view() == cation) {
      // The index counts from 1, with 0 for an unknown anion, while the record's arrays count from
      // 0: "O-2 " gives k = 1 and reads element 0.
      const int k = BV_Anion_Index(anion);
      return {r.R0[k - 1], r.B[k - 1], r.Refnum[k - 1]};
    }
  }
  return {-1, -1, -1};
}

// The result points into the table itself, so it must not outlive a Free_Ion_Property_Table. Keys
// compare with case and padding, so "B+3 " is found and "B+3" gives null.
const Ion_Property_Type* ion(std::string_view key) {
  for (const auto& r : Ion_Property_Table) {
    if (r.Symb.view() == key) return &r;
  }
  return nullptr;
}

// Works as ion does, on the soft table. Null means that no record carries the key; a record
// without values for some anion is still returned, with zeros in that column.
const Soft_BV_Param_Type* soft(std::string_view key) {
  for (const auto& r : Soft_BV_Table) {
    if (r.Symb.view() == key) return &r;
  }
  return nullptr;
}

}  // namespace

TEST(BVTables, AnionListAndReferences) {
  EXPECT_EQ(BV_Anion_Index("O-2 "), 1);
  EXPECT_EQ(BV_Anion_Index("SE-1"), 14);
  EXPECT_EQ(BV_Anion_Index("O-2"), 0);   // three characters: no match
  EXPECT_EQ(BV_Anion_Index("cl-1"), 0);  // case counts
  // Numbers without an entry, 0 included, give a text instead of an error, so the reference of an
  // empty pair can be looked up like any other.
  EXPECT_EQ(BV_Reference(0), "Unknown");
  EXPECT_EQ(BV_Reference(99), "Unknown");
  EXPECT_NE(BV_Reference(2).find("B47"), std::string_view::npos);
  EXPECT_NE(BV_Reference(1).find("B41"), std::string_view::npos);
  EXPECT_FLOAT_EQ(BV_Anion_Radius[0], 1.40f);
  EXPECT_FLOAT_EQ(BV_Anion_Radius[1], 1.19f);
}

TEST(BVTables, BVParamKeysTellingRowsAndFirstMatch) {
  // The tables are shared by all tests in the process. Freeing first makes Set build this one
  // anew, whichever test ran before.
  Free_BV_Param_Table();
  Set_BV_Param_Table();
  // An assertion that ends the test, because the rows up to 247 are dereferenced below and row
  // gives null past the end.
  ASSERT_EQ(BV_Param_Table.size(), 247);
  EXPECT_EQ(BV_Param_Table.row(1)->Symb.view(), "AC+3");
  EXPECT_EQ(BV_Param_Table.row(18)->Symb.view(), "B+3 ");
  EXPECT_EQ(BV_Param_Table.row(43)->Symb.view(), "CF+3");
  EXPECT_EQ(BV_Param_Table.row(247)->Symb.view(), "ZR+4");
  EXPECT_EQ(BV_Param_Table.row(248), nullptr);
  // Keys ascend except the repeated record 43.
  for (int i = 2; i <= 247; ++i) {
    // Record 43 takes part in two comparisons, as the later key at i = 43 and as the earlier one
    // at i = 44, so both are left out. The order is strict elsewhere, so a second repeated
    // neighbour would fail.
    if (i == 43 || i == 44) continue;
    EXPECT_LT(BV_Param_Table.row(i - 1)->Symb.view(), BV_Param_Table.row(i)->Symb.view()) << i;
  }
  const Pair cf = bv_pair("CF+3", "CL-1");
  EXPECT_FLOAT_EQ(cf.r0, 2.45f);
  EXPECT_FLOAT_EQ(cf.b, 0.37f);
  EXPECT_EQ(cf.ref, 2);
  // A pair without parameters has R0 and reference 0 but still carries the width 0.37. Whether a
  // pair is held must therefore be read from R0 or Refnum, never from B.
  const Pair febr = bv_pair("FE+3", "BR-1");
  EXPECT_EQ(febr.r0, 0.0f);
  EXPECT_FLOAT_EQ(febr.b, 0.37f);
  EXPECT_EQ(febr.ref, 0);
  EXPECT_EQ(BV_Reference(febr.ref), "Unknown");
  struct Case {
    const char* cation;
    const char* anion;
    Pair want;
  };
  // The last two rows are pairs without parameters, so they expect 0, 0.37 and 0; the others pair
  // R0 with widths from 0.3 to 0.94.
  const Case cases[] = {{"FE+3", "O-2 ", {1.759f, 0.37f, 1}}, {"FE+3", "N-3 ", {1.815f, 0.37f, 10}},
                        {"H+1 ", "O-2 ", {0.569f, 0.94f, 5}}, {"H+1 ", "F-1 ", {0.70779f, 0.558f, 34}},
                        {"U+6 ", "O-2 ", {2.051f, 0.519f, 18}}, {"GA+1", "SE-1", {2.55f, 0.37f, 5}},
                        {"U+2 ", "O-1 ", {2.08f, 0.37f, 5}},    {"ZR+4", "H-1 ", {1.79f, 0.37f, 2}},
                        {"MO+9", "O-2 ", {1.879f, 0.3f, 26}},  {"PB+2", "N-3 ", {2.18f, 0.4f, 5}},
                        {"AG+1", "BR-1", {0.0f, 0.37f, 0}},    {"CO+1", "O-2 ", {0.0f, 0.37f, 0}}};
  for (const Case& c : cases) {
    const Pair p = bv_pair(c.cation, c.anion);
    EXPECT_FLOAT_EQ(p.r0, c.want.r0) << c.cation << c.anion;
    EXPECT_FLOAT_EQ(p.b, c.want.b) << c.cation << c.anion;
    EXPECT_EQ(p.ref, c.want.ref) << c.cation << c.anion;
  }
  // Wrong case and a missing blank both miss the cation, which gives the -1 record before the
  // anion is looked at. The padded key on the last line shows that the blank alone decides.
  EXPECT_EQ(bv_pair("fe+3", "O-2 ").ref, -1);
  EXPECT_EQ(bv_pair("B+3", "O-2 ").ref, -1);
  EXPECT_GT(bv_pair("B+3 ", "O-2 ").r0, 1.0f);
}

TEST(BVTables, BVParamWholeTableInvariants) {
  // Set is enough without a Free, since it also restores the contents of a table that is already
  // allocated.
  Set_BV_Param_Table();
  int pairs = 0;
  for (const auto& r : BV_Param_Table) {
    for (int k = 0; k < N_BV_Anions; ++k) {
      const float r0 = r.R0[static_cast<std::size_t>(k)], b = r.B[static_cast<std::size_t>(k)];
      const int ref = r.Refnum[static_cast<std::size_t>(k)];
      // The comparison with 0 is exact because an empty slot stores a plain zero. R0 and the
      // reference must be empty together, or a reader testing one would take the other as valid.
      EXPECT_EQ(r0 == 0.0f, ref == 0) << r.Symb.view() << k;
      EXPECT_GE(r0, 0.0f);
      EXPECT_GE(ref, 0);
      EXPECT_LE(ref, 35);
      // Empty slots keep the default width and are not counted. Held ones must lie in the table's
      // R0 range, whose lower end 0.569 is the value of H+1 with O-2.
      if (ref == 0) {
        EXPECT_FLOAT_EQ(b, 0.37f);
      } else {
        ++pairs;
        EXPECT_GE(r0, 0.569f);
        EXPECT_LE(r0, 3.18f);
      }
    }
  }
  // The pairs held (the provenance file lists the 14 that no source gives).
  EXPECT_EQ(pairs, 1298);
}

TEST(BVTables, SetAndFreeRestore) {
  Free_BV_Param_Table();
  Free_BV_Param_Table();  // no effect when absent
  EXPECT_FALSE(BV_Param_Table.allocated());
  Set_BV_Param_Table();
  // Spoils one value to show that the second Set writes the contents again. The unchanged address
  // of row 1 shows that it does so in place, so pointers to rows survive a repeated Set.
  BV_Param_Table.row(72)->R0[0] = 9.0f;
  const BV_Param_Type* before = BV_Param_Table.row(1);
  Set_BV_Param_Table();
  EXPECT_EQ(BV_Param_Table.row(1), before);  // allocated once
  EXPECT_FLOAT_EQ(BV_Param_Table.row(72)->R0[0], 1.759f);
  // Each pair holds the setter first and the freeing routine second. Running each twice shows that
  // freeing an absent table and setting a present one are both allowed; the sizes below would
  // reveal records added twice.
  for (auto set_free : {std::pair{&Set_Soft_BV_Table, &Free_Soft_BV_Table},
                        std::pair{&Set_Ion_Property_Table, &Free_Ion_Property_Table},
                        std::pair{&Set_Ion_Param_Table, &Free_Ion_Param_Table}}) {
    set_free.second();
    set_free.second();
    set_free.first();
    set_free.first();
  }
  EXPECT_EQ(Soft_BV_Table.size(), 168);
  EXPECT_EQ(Ion_Property_Table.size(), 183);
  EXPECT_EQ(Ion_Param_Table.size(), 132);
  // Leaves the soft table absent for whatever test follows, which is why the tests that need a
  // table set it themselves. A row of an absent table is null.
  Free_Soft_BV_Table();
  EXPECT_EQ(Soft_BV_Table.row(1), nullptr);
}

TEST(BVTables, SoftTableRowsAndInvariants) {
  Set_Soft_BV_Table();
  ASSERT_EQ(Soft_BV_Table.size(), 168);
  for (int i = 2; i <= 168; ++i) {
    // Strict order also means that no key occurs twice, so the first match of soft is the only
    // one.
    EXPECT_LT(Soft_BV_Table.row(i - 1)->Symb.view(), Soft_BV_Table.row(i)->Symb.view()) << i;
  }
  EXPECT_EQ(Soft_BV_Table.row(65)->Symb.view(), "LI+1");
  EXPECT_EQ(Soft_BV_Table.row(50)->Symb.view(), "H+1 ");
  EXPECT_EQ(Soft_BV_Table.row(92)->Symb.view(), "OS+5");
  const auto* al = soft("AL+3");
  ASSERT_NE(al, nullptr);
  EXPECT_FLOAT_EQ(al->R0[1], 1.4197f);
  EXPECT_FLOAT_EQ(al->B[1], 0.519f);
  // Nc may be 0 in a pair that is held, so the loop below leaves it out of the fields that must be
  // non-zero together.
  EXPECT_EQ(al->Nc[1], 0.0f);
  EXPECT_FLOAT_EQ(al->Rcut[1], 5.5f);
  EXPECT_EQ(al->Refnum[1], 34);
  const auto* li = soft("LI+1");
  EXPECT_FLOAT_EQ(li->R0[8], 1.1543f);
  EXPECT_EQ(li->Refnum[8], 34);
  // A key in the wrong case and one longer than the four stored characters both miss, while the
  // padded "K+1 " is found.
  EXPECT_EQ(soft("Ag+1"), nullptr);
  EXPECT_EQ(soft("K+1x"), nullptr);
  ASSERT_NE(soft("K+1 "), nullptr);
  const auto* fe = soft("FE+3");
  EXPECT_FLOAT_EQ(fe->R0[0], 1.7084f);
  EXPECT_FLOAT_EQ(fe->B[0], 0.42f);  // 1/2.380952
  EXPECT_EQ(fe->Refnum[0], 33);
  // Held pairs: R0, B, Rcut and Refnum non-zero together, within the stated ranges.
  for (const auto& r : Soft_BV_Table) {
    for (int k = 0; k < N_BV_Anions; ++k) {
      const auto u = static_cast<std::size_t>(k);
      // R0 decides whether a pair is held; the other fields are then checked against it. Empty
      // slots store exact zeros, so no tolerance is needed.
      const bool held = r.R0[u] != 0.0f;
      EXPECT_EQ(held, r.B[u] != 0.0f) << r.Symb.view() << k;
      EXPECT_EQ(held, r.Rcut[u] != 0.0f) << r.Symb.view() << k;
      EXPECT_EQ(held, r.Refnum[u] != 0) << r.Symb.view() << k;
      if (!held) {
        EXPECT_EQ(r.Nc[u], 0.0f);
        continue;
      }
      EXPECT_GE(r.R0[u], 0.66653f);
      EXPECT_LE(r.R0[u], 2.82304f);
      EXPECT_GE(r.B[u], 0.315f);
      EXPECT_LE(r.B[u], 0.786f);
      EXPECT_GE(r.Rcut[u], 4.0f);
      EXPECT_LE(r.Rcut[u], 8.0f);
      // Cut-offs are multiples of one half. Halves are exact in binary, so the remainder can be
      // compared with 0 without a tolerance.
      EXPECT_EQ(std::fmod(r.Rcut[u], 0.5f), 0.0f);
      EXPECT_GE(r.Refnum[u], 33);
      EXPECT_LE(r.Refnum[u], 35);
      // Only the first nine anion columns, k = 0 to 8, may hold soft parameters, although the
      // arrays span all N_BV_Anions.
      if (k >= 9) ADD_FAILURE() << "pair with anion " << k + 1;
    }
  }
}

TEST(BVTables, IonPropertyRules) {
  // The atomic numbers that the rules are checked against come from the element table, so it must
  // be set before the loop.
  chem_tables::Set_Element_Table();
  Set_Ion_Property_Table();
  ASSERT_EQ(Ion_Property_Table.size(), 183);
  EXPECT_EQ(Ion_Property_Table.row(1)->Symb.view(), "H+1 ");
  EXPECT_EQ(Ion_Property_Table.row(183)->Symb.view(), "DU-1");
  for (const auto& r : Ion_Property_Table) {
    const std::string key(r.Symb.view());
    // Splits the key at its sign: "FE+3" gives sg = 2, symbol "FE" and charge 3, and "AR-0" gives
    // charge 0. A single digit is read, so charges stay below 10.
    const std::size_t sg = key.find_first_of("+-");
    const std::string sym = key.substr(0, sg);
    const int charge = (key[sg] == '-' ? -1 : 1) * (key[sg + 1] - '0');
    EXPECT_EQ(r.Charge, charge) << key;
    // These two keys name no element, so they carry Z = -1 with fixed block and group, and skip
    // the rules that start from an atomic number.
    if (sym == "NH" || sym == "DU") {
      EXPECT_EQ(r.Z, -1);
      EXPECT_EQ(r.Block, 0);
      EXPECT_EQ(r.Group, 1);
      continue;
    }
    // D and HX count as hydrogen and OX as oxygen, so these special keys obey the rules of their
    // element.
    const std::string el = sym == "HX" || sym == "D" ? "H" : sym == "OX" ? "O" : sym;
    int z = 0;
    for (const auto& e : chem_tables::Element_Table) {
      if (e.Symbol.trimmed() == el) z = e.Atomic_Number;
    }
    // z stays 0 when no symbol matches; stopping here keeps the rules below from judging a record
    // by a number that was never found.
    ASSERT_GT(z, 0) << key;
    EXPECT_EQ(r.Z, z) << key;
    // Each bound is the last atomic number of a period: iron, z = 26, passes 18 and stops at 36,
    // which gives 4.
    const int period = z <= 2 ? 1 : z <= 10 ? 2 : z <= 18 ? 3 : z <= 36 ? 4 : z <= 54 ? 5 : z <= 86 ? 6 : 7;
    EXPECT_EQ(r.Princ_Qn, period) << key;  // LI+1 and B+3 too: their period, 2
    // Lutetium, z = 71, counts as d here and lanthanum, z = 57, as f. Blocks run 0 for hydrogen, 1
    // for the remaining elements, 2 for d and 3 for f, so lithium has block 1.
    const bool d = (z >= 21 && z <= 30) || (z >= 39 && z <= 48) || (z >= 71 && z <= 80);
    const bool f = (z >= 57 && z <= 70) || z == 90 || z == 92;
    EXPECT_EQ(r.Block, el == "H" ? 0 : d ? 2 : f ? 3 : 1) << key;
    EXPECT_GE(r.Group, 0);
    EXPECT_LE(r.Group, 8);
    EXPECT_GT(r.Mass, 0.9f);
  }
  struct Row {
    const char* key;
    int common, group;
    float mass, radius, softness;
  };
  // The common oxidation state belongs to the element and not to the ion of the key: N-3 has 5,
  // TA+2 has 5 and O+6 has -2.
  const Row rows[] = {{"LI+1", 1, 1, 6.941f, 1.31f, 0.02847f},      {"N-3 ", 5, 5, 14.0067f, 1.32f, 0.197f},
                      {"AR-0", 0, 8, 39.948f, 0.0f, 0.99999f},       {"FE+3", 3, 8, 55.845f, 1.26f, 0.08271f},
                      {"CU+2", 2, 1, 63.546f, 1.21f, 0.12091f},      {"LA+3", 3, 0, 138.906f, 1.81f, 0.065f},
                      {"TB+4", 3, 0, 158.9254f, 1.61f, 0.99999f},    {"LU+3", 3, 3, 174.967f, 1.61f, 0.0822f},
                      {"NH+1", 1, 1, 18.04f, 2.1f, 0.06993f},        {"D+1 ", 1, 1, 2.0141f, 0.37f, 0.0f},
                      {"HX+1", 1, 1, 1.008f, 0.37f, 0.0f},           {"DU-1", -1, 1, 1.0079f, 0.0f, 0.0f},
                      {"TA+2", 5, 5, 180.948f, 1.31f, 0.32162f},     {"O+6 ", -2, 6, 15.9994f, 0.74f, 0.00333f}};
  for (const Row& w : rows) {
    const auto* r = ion(w.key);
    ASSERT_NE(r, nullptr) << w.key;
    EXPECT_EQ(r->Common_Ox, w.common) << w.key;
    EXPECT_EQ(r->Group, w.group) << w.key;
    EXPECT_NEAR(r->Mass, w.mass, 0.01f) << w.key;
    EXPECT_FLOAT_EQ(r->Radius, w.radius) << w.key;
    EXPECT_FLOAT_EQ(r->Softness, w.softness) << w.key;
  }
  EXPECT_EQ(ion("LI+1")->Princ_Qn, 2);
  EXPECT_EQ(ion("B+3 ")->Princ_Qn, 2);
  // The loop skips these two keys before the period rule, so their quantum numbers are checked
  // here.
  EXPECT_EQ(ion("NH+1")->Princ_Qn, 4);
  EXPECT_EQ(ion("DU-1")->Princ_Qn, 1);
  EXPECT_EQ(ion("fe+3"), nullptr);
  EXPECT_EQ(ion("B+3"), nullptr);
  const auto *o = ion("O-2 "), *ox = ion("OX-2");
  EXPECT_EQ(o->Radius, ox->Radius);
  EXPECT_EQ(o->Softness, ox->Softness);
  EXPECT_EQ(o->Princ_Qn, ox->Princ_Qn);
}

TEST(BVTables, GetIonRadius) {
  Set_Ion_Property_Table();
  float r = 0.0f;
  // AR-0 and DU-1 are in the table with radius 0, and the last two keys match no record. In all
  // these cases the routine gives 1.0, so a caller never receives a zero radius for them.
  for (const char* k : {"AR-0", "KR-0", "DU-1", "XX+1", "fe+3"}) {
    Get_Ion_Radius(k, r);
    EXPECT_FLOAT_EQ(r, 1.0f) << k;
  }
  Get_Ion_Radius("FE+3", r);
  EXPECT_FLOAT_EQ(r, 1.26f);
  Get_Ion_Radius("O-2 ", r);
  EXPECT_FLOAT_EQ(r, 1.33f);
}

// Relation 1 (the softness O-2 pair) and relation 2 (Rmin, D0 from the ion
// properties) on every record that holds values, RE+3 excepted.
TEST(BVTables, IonParamRelations) {
  // The relations join three tables, so all of them must be set, whatever earlier tests freed.
  Set_Ion_Param_Table();
  Set_Soft_BV_Table();
  Set_Ion_Property_Table();
  ASSERT_EQ(Ion_Param_Table.size(), 132);
  EXPECT_EQ(Ion_Param_Table.row(9)->Symb.view(), "NH4+1");
  EXPECT_EQ(Ion_Param_Table.row(132)->Symb.view(), "W+6  ");
  int held = 0;
  for (const auto& r : Ion_Param_Table) {
    // A record is held exactly when its reference is 33; the others need only a D0 of 0 and take
    // no part in the relations.
    EXPECT_EQ(r.Held, r.Refnum == 33) << r.Symb.view();
    if (!r.Held) {
      EXPECT_EQ(r.D0, 0.0f);
      continue;
    }
    ++held;
    // Counted as held, but compared with its stored numbers only, before the look-ups in the other
    // two tables.
    if (r.Symb.view() == "RE+3 ") {
      EXPECT_FLOAT_EQ(r.D0, 0.81067f);
      EXPECT_FLOAT_EQ(r.Rmin, 2.33218f);
      continue;
    }
    // Keys here have five characters against four in the other tables, so "W+6  " is cut to "W+6
    // ". Cutting "NH4+1" would give "NH4+", which loses the charge, hence the explicit "NH+1".
    const std::string k4 = r.Symb.view() == "NH4+1" ? "NH+1" : std::string(r.Symb.view().substr(0, 4));
    const auto* s = soft(k4);
    const auto* p = ion(k4);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(r.Nc, s->Nc[0]) << k4;
    EXPECT_FLOAT_EQ(r.R0, s->R0[0]) << k4;
    EXPECT_FLOAT_EQ(r.Rcut, s->Rcut[0]) << k4;
    // Alpha is the reciprocal of the width, as in 1/0.42 = 2.380952 for FE+3.
    EXPECT_NEAR(r.Alpha, 1.0 / s->B[0], 1e-6) << k4;
    const double b = 1.0 / r.Alpha, v = p->Charge;
    const double n = k4 == "NH+1" ? 4 : p->Princ_Qn;
    // For FE+3 the bracket is 0.9185 + 0.2285 * |0.08271 - 0.14752| = 0.93331, which scales R0 =
    // 1.7084 to 1.5945. The logarithm then lengthens this when the charge is below Nc and shortens
    // it when above.
    const double rmin = r.R0 * (0.9185 + 0.2285 * std::fabs(p->Softness - 0.14752)) - b * std::log(v / r.Nc);
    EXPECT_NEAR(r.Rmin, rmin, 1e-5) << k4;
    // Blocks 0 and 1 take v / sqrt(2n), the d and f blocks sqrt(2v) / sqrt(n). With b = 0.42, v =
    // 3, n = 4 and rmin = 1.86647, the second form gives 2.54016 * 2.44949 / (1.86647 * 2) =
    // 1.66681.
    const double d0 = p->Block <= 1 ? 14.4 * b * b * v / (rmin * std::sqrt(2 * n))
                                    : 14.4 * b * b * std::sqrt(2 * v) / (rmin * std::sqrt(n));
    EXPECT_NEAR(r.D0, d0, 2e-5 * d0) << k4;
  }
  EXPECT_EQ(held, 12);
  const Ion_Param_Type& fe = *Ion_Param_Table.row(40);
  EXPECT_FLOAT_EQ(fe.D0, 1.66681f);
  EXPECT_FLOAT_EQ(fe.Rmin, 1.86647f);
  EXPECT_FLOAT_EQ(fe.Alpha, 2.380952f);
}
