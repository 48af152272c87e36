// The chemical formula parser: groups, multipliers, amounts, capacity and
// the stop on a formula whose numbers do not read.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pdf/pdf_run_data/chemical_formula.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

// Symbols are compared at full width with their padding blank, so "C " and "Co" stay distinct.
struct Entry {
  std::string symbol;
  float amount;
};

// An n below 1 gives an empty list, which the capacity test takes as the refusal; starting at -1
// covers an n left unwritten.
std::vector<Entry> parse(std::string_view formula, int* species = nullptr, int capacity = 20) {
  std::vector<Element_Symbol> s(static_cast<std::size_t>(capacity));
  std::vector<float> a(static_cast<std::size_t>(capacity));
  int n = -1, sp = -1;
  Parse_Chemical_Formula(formula, s, a, &n, &sp);
  if (species) *species = sp;
  std::vector<Entry> out;
  for (int i = 0; i < n; ++i) out.push_back({std::string(s[static_cast<std::size_t>(i)].view()), a[static_cast<std::size_t>(i)]});
  return out;
}

TEST(ChemicalFormula, GroupsMultipliersAndAmounts) {
  const struct {
    const char* formula;
    // Entries stay in formula order and repeats are not merged; a group's multiplier scales each
    // amount, so O in (PO4)2 is 4 x 2 = 8.
    std::vector<Entry> want;
    // Counts distinct symbols, not entries: Ca(OH)2(H2O)4 has five entries but three species, and
    // the blank in "Fe2 O3" counts as one.
    int species;
  } cases[] = {
      {"Ca3(PO4)2", {{"Ca", 3}, {"P ", 2}, {"O ", 8}}, 3},
      {"Ca(OH)2(H2O)4", {{"Ca", 1}, {"O ", 2}, {"H ", 2}, {"H ", 8}, {"O ", 4}}, 3},
      {"(SiO2)3", {{"Si", 3}, {"O ", 6}}, 2},
      {"Fe2 O3", {{"Fe", 2}, {"  ", 1}, {"O ", 3}}, 3},
      {"CO", {{"C ", 1}, {"O ", 1}}, 2},
      {"Co", {{"Co", 1}}, 1},
      {"fe2o3", {{"fe", 2}, {"o ", 3}}, 2},
      {"H0.333333", {{"H ", 0.3333f}}, 1},
      {"(H2O)0.5", {{"H ", 1}, {"O ", 0.5f}}, 2},
      {"2(H2O)", {{"H ", 2}, {"O ", 1}}, 2},
  };
  for (const auto& c : cases) {
    int species = -1;
    const auto got = parse(c.formula, &species);
    // Must be fatal, since the loop indexes c.want by the size of got.
    ASSERT_EQ(got.size(), c.want.size()) << c.formula;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].symbol, c.want[i].symbol) << c.formula << " entry " << i;
      EXPECT_FLOAT_EQ(got[i].amount, c.want[i].amount) << c.formula << " entry " << i;
    }
    EXPECT_EQ(species, c.species) << c.formula;
  }
}

TEST(ChemicalFormula, StopsAtTheCapacity) {
  runtime::Connect_Unit_To_Memory(6);
  std::string parts;
  for (int i = 0; i < 11; ++i) parts += "(H)";  // 21 parts
  // Without the first "(", 11 H and the 10 empty gaps between them make 21, one over the default
  // capacity of 20.
  EXPECT_TRUE(parse(parts.substr(1)).empty());
  // More entries over all groups than the capacity: no write past it.
  EXPECT_TRUE(parse("HHeLiBe", nullptr, 3).empty());
  EXPECT_EQ(runtime::Memory_Unit_Output(6),
            " Formula is too long! Limited to  20 elements\n Formula is too long! Limited to   3 elements\n");
  runtime::Reset_All_Units();
}

TEST(ChemicalFormula, ANumberThatDoesNotReadStopsTheProgram) {
  struct Stopped {
    int status;
  };
  // The first has a number with two decimal points, the second has letters straight after a
  // group's multiplier.
  for (const char* f : {"Na1.2.3Cl", "(NaCl)2Na"}) {
    runtime::Connect_Unit_To_Memory(6);
    // The stop waits for a line of standard input, so unit 5 is in memory too.
    runtime::Connect_Unit_To_Memory(5);
    // Throwing carries the status out of parse and keeps the test process alive.
    runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
    // Stays -1 if parse returns normally, which fails the status check.
    int status = -1;
    try {
      parse(f);
    } catch (const Stopped& s) {
      status = s.status;
    }
    const std::string out = runtime::Memory_Unit_Output(6);
    runtime::Reset_All_Units();
    runtime::Set_Exit_Handler({});
    EXPECT_EQ(status, 1) << f;
    EXPECT_NE(out.find(" => Error reading the chemical formula: " + std::string(f)), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace qv::pdf_run_data
