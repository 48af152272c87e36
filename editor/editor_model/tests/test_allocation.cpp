/*
 * Checks how the model's arrays are allocated, counted and released, by comparing extents and the
 * running byte counter with a reference table and by forcing failures. The counter, the
 * dimensions, the error state and the arrays are globals shared by the tests, so the fixture
 * resets them around each test. Dimensions are set first, then the allocation is called, and the
 * arrays must be freed before the next successful full allocation. Two hooks show what happens
 * inside a call: one receives the name of the array about to be allocated and may refuse it, the
 * other receives the message lines.
 */
#include "editor/editor_model/allocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"

namespace em = qv::editor_model;

namespace {

// The expected extents, first dimension first, and the bytes the counter should grow by for one
// array.
struct Reference_Row {
  std::vector<long long> extents;
  long long bytes = 0;
};
// Reference rows keyed by array name, with the total the file gives for one set of dimensions.
struct Reference_Set {
  std::map<std::string, Reference_Row> rows;
  long long total = 0;
};

// array_reference.txt, made by gen_array_reference.py from array_table.csv:
// "<T R P O N> <name> <extents> : <bytes>" and "<T R P O N> total <bytes>".
std::map<std::string, Reference_Set> read_reference() {
  // The open is not checked here: a missing file yields an empty map, which the size assertion in
  // the first test turns into a failure.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/array_reference.txt");
  std::map<std::string, Reference_Set> sets;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string t, r, p, o, n, name;
    s >> t >> r >> p >> o >> n >> name;
    // The key is rebuilt with single spaces, so lookups must spell it the same way, as in "70000
    // 20000 500 2024 1". operator[] creates the set at its first line, and later lines add to it,
    // so row and total lines may come in any order.
    Reference_Set& set = sets[t + " " + r + " " + p + " " + o + " " + n];
    if (name == "total") {
      s >> set.total;
      continue;
    }
    Reference_Row row;
    std::string word;
    while (s >> word && word != ":") row.extents.push_back(std::stoll(word));
    s >> row.bytes;
    set.rows[name] = row;
  }
  return sets;
}

// Gives each test empty arrays, the initial counter and a cleared error state, and collects the
// reported lines in messages_.
class Allocation : public ::testing::Test {
 protected:
  void SetUp() override {
    em::Editor_Free_Refinement_Arrays();
    // Set explicitly because releasing arrays does not take their bytes off the counter; the
    // failure test below relies on that.
    em::Allocated_Memory = em::Initial_Allocated_Memory;
    em::Reset_Editor_Error();
    em::Set_Editor_Message_Recorder([this](std::string_view t) { messages_.emplace_back(t); });
  }
  void TearDown() override {
    // Both hooks may hold lambdas that capture this fixture, so they are removed before it is
    // destroyed; otherwise a later call would reach a dead object.
    em::Set_Editor_Allocation_Check({});
    em::Set_Editor_Message_Recorder({});
    em::Editor_Free_Refinement_Arrays();
    em::Allocated_Memory = em::Initial_Allocated_Memory;
    em::Run_Dimensions = em::Run_Dimensions_Type{};
    em::Reset_Editor_Error();
  }
  // The counter as each allocation is asked for, by name.
  void record_counter() {
    asked_.clear();
    // Runs before the array's bytes are added, so the difference between two neighbouring entries
    // is the size counted for the earlier array. Returning true lets the allocation go on.
    em::Set_Editor_Allocation_Check([this](std::string_view name) {
      asked_.emplace_back(std::string(name), em::Allocated_Memory);
      return true;
    });
  }
  std::vector<std::string> messages_;
  std::vector<std::pair<std::string, std::int64_t>> asked_;
};

std::vector<long long> extents_of(int index) {
  return em::With_Model_Array(index, [](auto& a) {
    std::vector<long long> e;
    for (int d = 1; d <= std::remove_reference_t<decltype(a)>::rank; ++d) e.push_back(a.extent(d));
    return e;
  });
}

}  // namespace

// Every array's extents and the bytes it counts, for two sets of dimensions
// and three numbers of patterns, against the table evaluated by the script.
TEST_F(Allocation, ExtentsAndCountedBytesFollowTheTable) {
  const auto reference = read_reference();
  ASSERT_EQ(reference.size(), 6u);
  for (const auto& [key, set] : reference) {
    SCOPED_TRACE(key);
    std::istringstream s(key);
    em::Run_Dimensions_Type d;
    s >> d.MaxPOINT >> d.MaxREFLX >> d.MaxPARAM >> d.MaxOVERL >> d.NPATT;
    em::Run_Dimensions = d;
    // The arrays of the previous round must go first, since allocating while they exist is
    // refused. The counter keeps its old bytes, hence the differences against before.
    em::Editor_Free_Refinement_Arrays();
    const std::int64_t before = em::Allocated_Memory;
    record_counter();
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    EXPECT_TRUE(em::Model_Arrays_Allocated);
    ASSERT_EQ(asked_.size(), 53u);
    EXPECT_EQ(em::Allocated_Memory - before, set.total);
    for (int i = 0; i < em::N_Model_Arrays; ++i) {
      const std::string name(em::Array_Catalogue[static_cast<std::size_t>(i)].name);
      ASSERT_EQ(asked_[static_cast<std::size_t>(i)].first, name) << "allocation order";
      // The last array has no following request, so the final counter closes its interval.
      const std::int64_t next = i + 1 < em::N_Model_Arrays ? asked_[static_cast<std::size_t>(i) + 1].second
                                                           : em::Allocated_Memory;
      const Reference_Row& row = set.rows.at(name);
      EXPECT_EQ(next - asked_[static_cast<std::size_t>(i)].second, row.bytes) << name;
      EXPECT_EQ(extents_of(i), row.extents) << name;
    }
    EXPECT_EQ(em::Refinement_Arrays.VALX.lower(), 0);
    // Fresh WGHT records: false and (0.2, 0, 0, 0, 0, 1/3).
    for (int p = 1; p <= d.NPATT; ++p) {
      EXPECT_EQ(em::Refinement_Arrays.WGHT(p).WGHT_Refine, 0);
      EXPECT_EQ(em::Refinement_Arrays.WGHT(p).WGHT_Values[0], 0.2f);
      EXPECT_EQ(em::Refinement_Arrays.WGHT(p).WGHT_Values[5], 1.0f / 3.0f);
    }
  }
}

TEST_F(Allocation, EdgesOfTheDimensions) {
  // MaxPARAM 0: VALX and SVALX hold index 0 alone, the other parameter arrays nothing.
  em::Run_Dimensions = {7, 3, 0, 5, 1};
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  EXPECT_EQ(em::Refinement_Arrays.VALX.size(), 1u);
  EXPECT_EQ(em::Refinement_Arrays.SVALX.size(), 1u);
  EXPECT_EQ(em::Refinement_Arrays.NAMPAR.size(), 0u);
  EXPECT_EQ(em::Refinement_Arrays.RJAC.size(), 0u);
  em::Editor_Free_Refinement_Arrays();
  // A negative dimension: empty arrays, its negative counts added all the same.
  em::Run_Dimensions = {-3, 3, 2, 5, 2};
  const std::int64_t before = em::Allocated_Memory;
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  EXPECT_EQ(em::Refinement_Arrays.TXV.size(), 0u);
  EXPECT_EQ(em::Refinement_Arrays.VAR.extent(2), 2);
  const std::int64_t point_bytes = 4 * -3 * (6 * 2) + 4 * -3 * 2;  // six T x N arrays and VAR
  // Changes just the dimensions passed to the byte formula, not the arrays already made: with
  // MaxPOINT 0 the point arrays count nothing, which leaves the sum of the others.
  em::Run_Dimensions.MaxPOINT = 0;
  std::int64_t others = 0;
  for (int i = 0; i < em::N_Model_Arrays; ++i) others += em::Array_Bytes_Counted(i, em::Run_Dimensions);
  EXPECT_EQ(em::Allocated_Memory - before, others + point_bytes);
}

// A failure at IREFS: the three lines with the total before IREFS, every array
// released, the error state holding the lines, the call returning.
TEST_F(Allocation, FailureReleasesEverythingAndReports) {
  em::Run_Dimensions = {70000, 20000, 500, 2024, 1};
  const auto reference = read_reference().at("70000 20000 500 2024 1");
  std::int64_t before_irefs = em::Initial_Allocated_Memory;
  // IREFS is entry 21 counting from 0, so entries 0 to 20 are the ones counted before the failure.
  for (int i = 0; i < 21; ++i) before_irefs += reference.rows.at(std::string(em::Array_Catalogue[i].name)).bytes;
  em::Set_Editor_Allocation_Check([](std::string_view name) { return name != "IREFS"; });
  EXPECT_FALSE(em::Editor_Allocate_Refinement_Arrays());
  const std::string total = std::to_string(before_irefs);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], (" => Error allocating IREFS" + std::string(80, ' ')).substr(0, 80));
  // The total is right-aligned in ten columns and the line padded to 80. The padding expression
  // needs a total of at most ten digits, because 10 - total.size() is unsigned.
  EXPECT_EQ(messages_[1], ("    Already allocated memory: " + std::string(10 - total.size(), ' ') + total + " bytes" +
                           std::string(80, ' '))
                              .substr(0, 80));
  EXPECT_EQ(messages_[2], ("    Deallocation of memory and stop proceeds" + std::string(80, ' ')).substr(0, 80));
  EXPECT_TRUE(em::Editor_Error_State.Flag);
  EXPECT_EQ(em::Editor_Error_State.Message.trimmed(),
            " => Error allocating IREFS\n    Already allocated memory: " + std::string(10 - total.size(), ' ') +
                total + " bytes\n    Deallocation of memory and stop proceeds");
  EXPECT_FALSE(em::Model_Arrays_Allocated);
  for (int i = 0; i < em::N_Model_Arrays; ++i) {
    EXPECT_FALSE(em::With_Model_Array(i, [](auto& a) { return a.allocated(); })) << em::Array_Catalogue[i].name;
  }
  // The counter still includes the released arrays.
  EXPECT_EQ(em::Allocated_Memory, before_irefs);
}

TEST_F(Allocation, ImpossibleSizesAndTotalsBeyond32Bits) {
  // 4 x 2e9 x 7 bytes of SPEC_REF is more than any machine here: refused
  // before the allocator is asked, with the running total in I10.
  em::Run_Dimensions = {70000, 2000000000, 500, 2024, 7};
  // Starts above the 32-bit range; the arrays before SPEC_REF add 5126788 bytes, giving the
  // 5005126788 expected below, which fills the ten columns exactly.
  em::Allocated_Memory = 5000000000LL;
  EXPECT_FALSE(em::Editor_Allocate_Refinement_Arrays());
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0].substr(0, 30), " => Error allocating SPEC_REF ");
  EXPECT_EQ(messages_[1].substr(0, 46), "    Already allocated memory: 5005126788 bytes");
  // Asked again while allocated: refused at NAMPAR, everything released.
  messages_.clear();
  em::Run_Dimensions = {7, 3, 2, 5, 1};
  ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
  EXPECT_FALSE(em::Editor_Allocate_Refinement_Arrays());
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0].substr(0, 27), " => Error allocating NAMPAR");
  EXPECT_FALSE(em::Refinement_Arrays.IWW.allocated());
}

TEST_F(Allocation, AnnealingShapeOfY) {
  for (int npatt : {1, 5}) {
    SCOPED_TRACE(npatt);
    em::Run_Dimensions = {7, 3, 2, 5, npatt};
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    const std::int64_t before = em::Allocated_Memory;
    ASSERT_TRUE(em::Editor_Allocate_SA_Work());
    EXPECT_EQ(em::Refinement_Arrays.Y.extent(1), 7);
    EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 2);
    // Y goes from NPATT columns to 2, but the counter drops by the old size, 28 bytes for one
    // pattern and 140 for five, and the new 7 x 2 array is not added.
    EXPECT_EQ(em::Allocated_Memory, before - 4 * 7 * npatt);
    em::Editor_Free_Refinement_Arrays();
  }
  // Y not allocated: made, the total unchanged.
  const std::int64_t before = em::Allocated_Memory;
  ASSERT_TRUE(em::Editor_Allocate_SA_Work());
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 2);
  EXPECT_EQ(em::Allocated_Memory, before);
  // Its failure is reported under Y_SimAnneal.
  em::Set_Editor_Allocation_Check([](std::string_view name) { return name != "Y_SimAnneal"; });
  EXPECT_FALSE(em::Editor_Allocate_SA_Work());
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0].substr(0, 32), " => Error allocating Y_SimAnneal");
  EXPECT_FALSE(em::Refinement_Arrays.Y.allocated());
}

TEST_F(Allocation, FreeingNothingSaysNothing) {
  // SetUp has already freed the arrays, so this is a second release in a row and must change
  // nothing.
  em::Editor_Free_Refinement_Arrays();
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(em::Model_Arrays_Allocated);
  EXPECT_EQ(em::Allocated_Memory, em::Initial_Allocated_Memory);
}
