// The listings: golden files of the parameter listing (parameters,
// constraints, the three restraint blocks), the non-atomic listing, the
// restraint fit report and the vector dump, checked column by column by
// hand; the edge cases of their layouts; operator texts read back; and a
// unit that is not open.
#include "library/refinement_codes/listings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "library/refinement_codes/tests/refcodes_fixtures.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

constexpr int Unit = 77;

std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with the golden file; a difference also leaves the output in
// <name>.new in the current folder, for review.
void expect_golden(const std::string& out, const std::string& name) {
  const std::string want = golden(name);
  EXPECT_EQ(out, want) << name;
  if (out != want) std::ofstream(name + ".new") << out;
}

// What `write` sends to a memory unit.
template <class F>
std::string captured(F write) {
  runtime::Connect_Unit_To_Memory(Unit);
  EXPECT_EQ(write(Unit), runtime::Io_Ok);
  std::string out = runtime::Memory_Unit_Output(Unit);
  runtime::Close_Unit(Unit);
  return out;
}

void clear_module() {
  Alloc_Refinable_Vector(0);
  Refinable_Vector.Vector_Count = 0;
  Num_Constraint_Relations = 0;
  Alloc_Restraint_Lists(lines_of(""));
}

// C1, O2 and O10 of a P 1 21/c 1 structure, an atom whose field names are
// long, and their codes, ties and restraints.
atoms::Atom_Site_List_Type listed_atoms() {
  clear_module();
  atoms::Atom_Site_List_Type list = atom_list({{"Fe1", {0, 0, 0}},
                                               {"C1", {0.1f, 0.2f, 0.3f}},
                                               {"O2", {0.4f, 0.15f, 0.05f}},
                                               {"O10", {0.3f, 0.35f, 0.45f}},
                                               {"Oxygen_cage_12", {0.05f, 0.6f, 0.7f}}});
  const auto text = lines_of(
      "VARY xyz C1\n"
      "VARY occ Fe1 0.1 1.0 0.01 1\n"
      "VARY biso O2\n"
      "VARY occ O10 -100 1000\n"
      "EQUAL X_C1 X_O2 -1\n"
      "EQUAL B_O2 B_O10 0.5\n"
      "DFIX 1.5 0.02 C1 O2_2.556 C1 O2\n"
      "AFIX 109.5 1.0 C1 O2_3 O10_2.455\n"
      "TFIX 60 2 C1 O2 O10_4.656 Fe1");
  Alloc_Restraint_Lists(text);
  Alloc_Refinable_Vector(20);
  Read_Atom_Code_Lines(text, 1, text.N_Lines, list, space_group("P 1 21/c 1"));
  EXPECT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
  // An 18-character field name, tied to the Biso of O2.
  list.Atoms[4].U_Code[0] = list.Atoms[2].Biso_Code;
  list.Atoms[4].U_Mult[0] = 0.25f;
  return list;
}

TEST(Listings, RefinableParamsGolden) {
  atoms::Atom_Site_List_Type list = listed_atoms();
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const std::string out = captured([&](int u) { return List_Refinable_Params(list, g, u); });
  expect_golden(out, "list_refinable_params.txt");

  // Restraint atoms outside this list, and codes that name no operator of
  // the group or do not read, are shown as they are stored.
  Dist_Restraints.push_back({2.5f, 0.0f, 0.01f, {2, 9}, "7.555"});
  Dist_Restraints.push_back({2.5f, 0.0f, 0.01f, {0, 3}, "x.5a"});
  Num_Dist_Restraints = static_cast<int>(Dist_Restraints.size());
  ASSERT_EQ(Num_Dist_Restraints, 4);
  const std::string bad = captured([&](int u) { return List_Refinable_Params(list, g, u); });
  EXPECT_NE(bad.find("      3     2.5000     0.010     C1       #9: 7.555\n"), std::string::npos) << bad;
  EXPECT_NE(bad.find("      4     2.5000     0.010     #0       O2: x.5a\n"), std::string::npos) << bad;
}

TEST(Listings, OperatorTextsReadBack) {
  atoms::Atom_Site_List_Type list = listed_atoms();
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const std::string out = captured([&](int u) { return List_Refinable_Params(list, g, u); });
  // Each operator text of the listing is operator n of the group with the
  // code's lattice translation added.
  const struct {
    const char* code;
    int op;
    math3d::Vector3<float> t;
  } codes[] = {{"2.556", 2, {0, 0, 1}}, {"3", 3, {0, 0, 0}}, {"2.455", 2, {-1, 0, 0}}, {"4.656", 4, {1, 0, 1}}};
  std::istringstream lines(out);
  std::vector<std::string> texts;
  for (std::string line; std::getline(lines, line);)  // the restraint rows
    for (std::size_t p = line.find(": "); line.size() > 7 && std::isdigit(static_cast<unsigned char>(line[6])) &&
                                          p != std::string::npos;
         p = line.find(": ", p + 2)) {
      if (p + 2 >= line.size() || line[p + 2] == ' ') continue;  // an atom without a code
      const std::size_t end = line.find(' ', p + 2);
      texts.push_back(line.substr(p + 2, end == std::string::npos ? std::string::npos : end - p - 2));
    }
  ASSERT_EQ(texts.size(), 4u) << out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    math3d::Matrix3<int> r;
    math3d::Vector3<float> t{};
    symmetry::Read_SymOp_String(texts[i], 1, r, &t);
    const symmetry::Symmetry_Operator_Type& op = g.Ops[static_cast<std::size_t>(codes[i].op - 1)];
    EXPECT_EQ(r, op.Rotation) << texts[i];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t[k], op.Translation[k] + codes[i].t[k], 1e-6) << texts[i];
  }
}

TEST(Listings, LayoutEdges) {
  clear_module();
  atoms::Atom_Site_List_Type list = atom_list({{"C1", {0.1f, 0.2f, 0.3f}}});
  const symmetry::SpaceGroup_Type g = space_group("P 1");
  // Nothing to list: nothing written.
  EXPECT_EQ(captured([&](int u) { return List_Refinable_Params(list, g, u); }), "");
  EXPECT_EQ(captured([&](int u) { return Report_Restraint_Fit(list, u); }), "");
  EXPECT_EQ(captured([](int u) { return List_Refinable_Vector(u); }), "");
  Global_Param_List_Type globals = two_phase_params();
  EXPECT_EQ(captured([&](int u) { return List_Global_Params(globals, u); }), "");
  // Constraints without parameters: the block's heading alone.
  Num_Constraint_Relations = 2;
  EXPECT_EQ(captured([&](int u) { return List_Refinable_Params(list, g, u); }),
            " \n => Constraints relations:     2\n \n       N.Constr     Name      Father    Factor\n"
            "    =============================================\n");
  // The column header is 123 characters; its rule 124.
  Num_Constraint_Relations = 0;
  Alloc_Refinable_Vector(1);
  Refinable_Vector.Vector_Count = 1;
  const std::string head = captured([&](int u) { return List_Refinable_Params(list, g, u); });
  std::istringstream lines(head);
  std::vector<std::string> l;
  for (std::string s; std::getline(lines, s);) l.push_back(s);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3].size(), 123u);
  EXPECT_EQ(l[3].substr(117, 6), "N.Atom");
  EXPECT_EQ(l[4], " " + std::string(123, '='));
}

// The relation rows of the constraint block: the field the parameter is
// named after is the father and gets none; a Biso or occupancy father ends
// the atom's fields for that parameter.
TEST(Listings, ConstraintFathers) {
  const struct {
    const char* name;          // of entry 1
    std::vector<int> c1, o2;   // codes of fields 1..11 (x, y, z, Biso, Occ, U11 ... U23) of C1 and O2
    std::vector<std::string> rows;
  } cases[] = {
      {"X_C1", {1, 1, 1}, {}, {"Y_C1", "Z_C1"}},
      {"X_C1", {1}, {1}, {"X_O2"}},
      {"X_C1", {1}, {}, {}},                                     // held by one field only
      {"Occ_C1", {0, 0, 0, 0, 1, 1}, {0, 0, 0, 1}, {"B_O2"}},  // U11 of C1 follows its occupancy father
      {"B_C1", {0, 0, 0, 1, 1}, {}, {}},                        // Biso before occupancy: the father stops it
      {"Scale", {1, 0, 0, 0, 0, 1}, {}, {"X_C1", "B11_C1"}},   // a name none of its fields bears
  };
  const symmetry::SpaceGroup_Type g = space_group("P 1");
  for (const auto& c : cases) {
    clear_module();
    Alloc_Refinable_Vector(1);
    set_vector_entry(1, 0.5f, c.name, 0, 0, 0, 0, 1);
    Refinable_Vector.Vector_Count = 1;
    Num_Constraint_Relations = 1;
    atoms::Atom_Site_List_Type list = atom_list({{"C1", {0.1f, 0.2f, 0.3f}}, {"O2", {0.3f, 0.2f, 0.1f}}});
    for (std::size_t i = 0; i < 2; ++i) {
      const std::vector<int>& codes = i == 0 ? c.c1 : c.o2;
      for (std::size_t f = 0; f < codes.size(); ++f) {
        const Atom_Field e = atom_field(list.Atoms[i], static_cast<int>(f) + 1);
        e.code = codes[f];
        e.multiplier = 0.5f;
      }
    }
    const std::string out = captured([&](int u) { return List_Refinable_Params(list, g, u); });
    const std::size_t block = out.find("=====\n", out.find("N.Constr"));
    ASSERT_NE(block, std::string::npos) << out;
    std::istringstream lines(out.substr(block + 6));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(runtime::Adjust_Left(line.substr(20, 10)));
    for (std::string& r : rows) r.resize(static_cast<std::size_t>(runtime::Trimmed_Length(r)));
    EXPECT_EQ(rows, c.rows) << c.name << "\n" << out;
  }
}

TEST(Listings, GlobalParamsGolden) {
  clear_module();
  // Ten parameters, three refined; a negative code gets no row.
  Global_Param_List_Type list = two_phase_params();
  list.Params.erase(list.Params.begin() + 1, list.Params.begin() + 5);  // Scalef_01, the cell, Size_01, Strain_01, Extinct_01
  list.Params.resize(10);
  list.Count = 10;
  Alloc_Refinable_Vector(10);
  Read_Global_Code_Lines(lines_of("GVARY Scalef 0.5 1.5 0.01\nGVARY Cell-c Size 10 1000"), 1, 2, list);
  ASSERT_EQ(codes_of(list), "Scalef_01=1 Cell-c_01=2 Size_01=3");
  list.Params[9].Code = -1;
  const std::string out = captured([&](int u) { return List_Global_Params(list, u); });
  expect_golden(out, "list_global_params.txt");
  std::istringstream lines(out);
  std::vector<std::string> l;
  for (std::string s; std::getline(lines, s);) l.push_back(s);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[1], " => Non-atomic refinable Parameters:    10");
  EXPECT_EQ(l[3].size(), 130u);
  EXPECT_EQ(l[3].substr(116), "Order in Model");
  EXPECT_EQ(l[4], " " + std::string(125, '='));
}

TEST(Listings, RestraintFitGolden) {
  clear_module();
  atoms::Atom_Site_List_Type list = atom_list({{"Abcdef", {0, 0, 0}},
                                               {"Abcdefghij", {0.1f, 0, 0}},
                                               {"Abcdefghijklmno", {0.2f, 0, 0}},
                                               {"O1", {0.3f, 0, 0}}});
  Dist_Restraints = {{1.5f, 1.4873f, 0.02f, {1, 2}, "2.556"},
                     {2.1f, 2.1f, 0.01f, {2, 1}, "12.545"},
                     {1.9f, 0.0f, 0.03f, {4, 3}, ""}};
  Num_Dist_Restraints = 3;
  Angle_Restraints = {{109.5f, 107.25f, 1.0f, {1, 2, 3}, {"3.555", ""}},
                      {120.0f, 121.3f, 0.5f, {4, 1, 2}, {"", "2"}}};
  Num_Angle_Restraints = 2;
  Torsion_Restraints = {{60.0f, 55.5f, 2.0f, {1, 2, 3, 4}, {"", "4.656", "2.455"}}};
  Num_Torsion_Restraints = 1;
  const std::string report = captured([&](int u) { return Report_Restraint_Fit(list, u); });
  expect_golden(report, "restraint_fit.txt");
  // The costs are numpy's float32 sums of the terms in list order.
  std::istringstream costs(golden("restraint_fit_costs.txt"));
  for (std::string line; std::getline(costs, line);) EXPECT_NE(report.find(line + "\n"), std::string::npos) << line;

  // Only angles: the angle section alone, from its empty line.
  Num_Dist_Restraints = Num_Torsion_Restraints = 0;
  const std::string angles = captured([&](int u) { return Report_Restraint_Fit(list, u); });
  EXPECT_EQ(angles.substr(0, 2), "\n ");
  EXPECT_EQ(angles.find("Distance"), std::string::npos);
}

TEST(Listings, RefinableVectorGolden) {
  clear_module();
  atoms::Atom_Site_List_Type list = listed_atoms();
  expect_golden(captured([](int u) { return List_Refinable_Vector(u); }), "list_refinable_vector.txt");
}

TEST(Listings, AUnitNotOpenIsReported) {
  atoms::Atom_Site_List_Type list = listed_atoms();
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  runtime::Close_Unit(Unit);
  EXPECT_EQ(List_Refinable_Params(list, g, Unit), runtime::Io_Not_Connected);
  EXPECT_EQ(List_Refinable_Vector(Unit), runtime::Io_Not_Connected);
  EXPECT_EQ(Report_Restraint_Fit(list, Unit), runtime::Io_Not_Connected);
  Global_Param_List_Type globals = two_phase_params();
  globals.Params[0].Code = 1;
  EXPECT_EQ(List_Global_Params(globals, Unit), runtime::Io_Not_Connected);
}

}  // namespace
