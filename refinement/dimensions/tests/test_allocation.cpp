#include "refinement/dimensions/allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <complex>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/stop.h"
#include "refinement/dimensions/array_catalogue.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/run_arrays_access.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::dimensions;
using run_services_test::Recording_Sink;

namespace {

struct Totals_Case {
  tables::Run_Dimensions_Type dims;
  std::int64_t total;
};

// array_totals.txt, written by gen_array_totals.py from the catalogue's
// amounts, apart from the C++.
struct Reference {
  std::vector<Totals_Case> passes;
  std::int64_t before_fhasen = 0;
};

Reference reference() {
  Reference r;
  std::ifstream in(QV_TEST_DATA_DIR "/array_totals.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    Totals_Case c;
    if (line.rfind("before FHASEN", 0) == 0) {
      std::string w1, w2;
      s >> w1 >> w2 >> c.dims.MaxPOINT >> c.dims.MaxREFLX >> c.dims.MaxPARAM >> c.dims.MaxOVERL >> c.dims.NPATT >>
          r.before_fhasen;
      continue;
    }
    s >> c.dims.MaxPOINT >> c.dims.MaxREFLX >> c.dims.MaxPARAM >> c.dims.MaxOVERL >> c.dims.NPATT >> c.total;
    r.passes.push_back(c);
  }
  return r;
}

struct Exit_Called {
  int status;
};

class Allocation : public ::testing::Test {
 protected:
  void SetUp() override {
    Free_Refinement_Arrays();
    tables::Reset_Run_State();
  }
  void TearDown() override {
    Set_Allocation_Check({});
    runtime::Set_Exit_Handler({});
    Free_Refinement_Arrays();
    tables::Reset_Run_State();
  }
  // Runs `f`, which must end the program; gives the exit status.
  template <class F>
  static int exit_status_of(F f) {
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
    int status = -1;
    try {
      f();
    } catch (const Exit_Called& e) {
      status = e.status;
    }
    runtime::Set_Exit_Handler({});
    return status;
  }
  static bool none_allocated() {
    bool any = false;
    for (int i = 0; i < Run_Array_Count; ++i) {
      With_Run_Array(Refinement_Arrays, i, [&](auto& a) { any = any || a.allocated(); });
    }
    return !any && !Run_Arrays_Allocated;
  }
};

}  // namespace

TEST_F(Allocation, TotalsMatchTheIndependentCatalogue) {
  const Reference ref = reference();
  ASSERT_EQ(ref.passes.size(), 8u);
  EXPECT_EQ(ref.passes[0].total, 111128961);
  EXPECT_EQ(ref.passes[1].total - ref.passes[0].total, 165 * 20000 + 24 * 70000 + 25);
  for (const auto& c : ref.passes) {
    EXPECT_EQ(Fixed_Tables_Bytes + Catalogue_Total(c.dims), c.total) << c.dims.MaxPOINT << " x " << c.dims.NPATT;
  }
  // The small ones are allocated for real, twice, with a free in between.
  for (std::size_t k = 0; k < 6; ++k) {
    tables::Run_Dimensions = ref.passes[k].dims;
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes);
      Allocate_Refinement_Arrays();
      EXPECT_TRUE(Run_Arrays_Allocated);
      EXPECT_EQ(Array_Memory_Total, ref.passes[k].total) << "case " << k << " pass " << pass;
      Free_Refinement_Arrays();
    }
  }
  EXPECT_TRUE(none_allocated());
  Free_Refinement_Arrays();  // a second call changes nothing
  EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes);
}

TEST_F(Allocation, ShapesAndStartingValues) {
  tables::Run_Dimensions = {70000, 20000, 500, 2024, 1};
  Allocate_Refinement_Arrays();
  auto& a = Refinement_Arrays;
  EXPECT_EQ(a.VAR.extent(1), 70000);
  EXPECT_EQ(a.VAR.extent(2), 2);  // at least two columns
  EXPECT_EQ(a.Y.extent(2), 1);
  EXPECT_EQ(a.VALX.lower(), 0);
  EXPECT_EQ(a.VALX.size(), 501u);
  EXPECT_EQ(a.Code_ph.extent(2), 80);
  EXPECT_EQ(a.Aux_Arr.extent(1), 4);
  EXPECT_EQ(a.Mhv.extent(1), 3);
  EXPECT_EQ(a.REFS.extent(1), 20000);
  EXPECT_EQ(a.REFS.extent(2), 6);
  EXPECT_EQ(a.REFS.extent(3), 1);
  EXPECT_EQ(a.RJAC.extent(1), 500);
  EXPECT_EQ(a.DERSTO.extent(2), 500);
  ASSERT_EQ(a.WGHT.size(), 1u);
  const std::array<float, 7> w{0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f};
  EXPECT_EQ(a.WGHT(1).field, w);
  bool zero = true;
  for (int j = 1; j <= 20000; ++j) {
    for (int i = 1; i <= 4; ++i) zero = zero && a.Aux_Arr(i, j) == 0.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(a.NAMPAR(500).is_blank());
  // Column-major: the six values of one reflection are MaxREFLX apart, and
  // one pattern's slab is contiguous.
  a.REFS(7, 2, 1) = 1.5f;
  EXPECT_EQ(a.REFS.data()[6 + 20000], 1.5f);
  EXPECT_EQ(a.REFS.view().slab(1)(7, 2), 1.5f);
  EXPECT_EQ(&a.REFS.view().column(2, 1)(1), a.REFS.data() + 20000);
  a.VALX(0) = 2.0f;
  EXPECT_EQ(a.VALX.view()(1), 2.0f);

  // No parameters: empty parameter arrays, VALX and SVALX keep VALX(0).
  Free_Refinement_Arrays();
  tables::Run_Dimensions.MaxPARAM = 0;
  Allocate_Refinement_Arrays();
  EXPECT_EQ(a.NAMPAR.size(), 0u);
  EXPECT_EQ(a.RJAC.size(), 0u);
  EXPECT_EQ(a.VALX.size(), 1u);
  EXPECT_EQ(a.SVALX.size(), 1u);
  // Extents below zero count as zero.
  Free_Refinement_Arrays();
  tables::Run_Dimensions = {-5, 10, -1, 3, 1};
  Allocate_Refinement_Arrays();
  EXPECT_EQ(a.Y.size(), 0u);
  EXPECT_EQ(a.VALX.size(), 1u);
  EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes + Catalogue_Total(tables::Run_Dimensions));
}

// A second run's arrays start from zeros (and blanks, and the WGHT record's
// fields) again, on storage the first run wrote into: small arrays come back
// from the heap, large ones from fresh pages.
TEST_F(Allocation, ReallocatedArraysStartFromTheirValuesAgain) {
  for (const tables::Run_Dimensions_Type dims :
       {tables::Run_Dimensions_Type{40, 30, 6, 20, 1}, tables::Run_Dimensions_Type{70000, 20000, 500, 2024, 1}}) {
    auto& a = Refinement_Arrays;
    for (int run = 0; run < 2; ++run) {
      tables::Run_Dimensions = dims;
      Allocate_Refinement_Arrays();
      bool clean = true;
      for (int i = 1; i <= dims.MaxPOINT; ++i) clean = clean && a.Y(i, 1) == 0.0f && a.IWW(i, 1) == 0;
      for (int k = 1; k <= dims.MaxREFLX; ++k) clean = clean && a.REFS(k, 2, 1) == 0.0f && a.IREFS(k, 1) == 0;
      for (int q = 1; q <= dims.MaxPARAM; ++q) clean = clean && a.RJAC(q, q) == 0.0f && a.NAMPAR(q).is_blank();
      EXPECT_TRUE(clean) << "run " << run << ", " << dims.MaxPOINT << " points";
      EXPECT_EQ(a.WGHT(1).field[1], 0.2f);
      for (int i = 1; i <= dims.MaxPOINT; ++i) {
        a.Y(i, 1) = 7.0f;
        a.IWW(i, 1) = 3;
      }
      for (int k = 1; k <= dims.MaxREFLX; ++k) {
        a.REFS(k, 2, 1) = 1.0f;
        a.IREFS(k, 1) = -1;
      }
      for (int q = 1; q <= dims.MaxPARAM; ++q) {
        a.RJAC(q, q) = 2.0f;
        a.NAMPAR(q) = "Scale";
      }
      a.WGHT(1).field[1] = 9.0f;
      Free_Refinement_Arrays();
    }
  }
}

// The next run of the same dimensions keeps every array: no allocation is
// asked for (a new one gave the pages of the large arrays back to the system
// and took them again, page by page, at every file of a series), the storage
// is the same, every element is back at its starting value and the total is
// that of one allocation pass. A change of a dimension allocates again the
// arrays whose shape it changes, and only those.
TEST_F(Allocation, SameDimensionsKeepTheArraysCleared) {
  auto& a = Refinement_Arrays;
  tables::Run_Dimensions = {70000, 20000, 500, 2024, 1};
  Allocate_Refinement_Arrays();
  const std::int64_t total = Array_Memory_Total;
  const float* y = a.Y.data();
  const float* rjac = a.RJAC.data();
  a.Y(70000, 1) = 7.0f;
  a.RJAC(500, 500) = 2.0f;
  a.NAMPAR(3) = "Scale";
  a.Aux_Arr(4, 20000) = 1.0f;
  a.WGHT(1).field[1] = 9.0f;
  a.Mhv(3, 1) = {1.0f, -1.0f};
  std::vector<std::string> asked;
  Set_Allocation_Check([&](std::string_view name) {
    asked.emplace_back(name);
    return true;
  });
  Allocate_Refinement_Arrays();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(a.Y.data(), y);
  EXPECT_EQ(a.RJAC.data(), rjac);
  EXPECT_EQ(a.Y(70000, 1), 0.0f);
  EXPECT_EQ(a.RJAC(500, 500), 0.0f);
  EXPECT_TRUE(a.NAMPAR(3).is_blank());
  EXPECT_EQ(a.Aux_Arr(4, 20000), 0.0f);
  EXPECT_EQ(a.WGHT(1).field[1], 0.2f);
  EXPECT_EQ(a.Mhv(3, 1), std::complex<float>());
  EXPECT_EQ(Array_Memory_Total, total);
  // Two patterns: the per-pattern arrays and WGHT again; VAR keeps its two
  // columns, Code_ph its 80.
  tables::Run_Dimensions.NPATT = 2;
  Allocate_Refinement_Arrays();
  EXPECT_EQ(asked.size(), 30u);
  EXPECT_TRUE(std::find(asked.begin(), asked.end(), "WGHT") != asked.end());
  EXPECT_TRUE(std::find(asked.begin(), asked.end(), "VAR") == asked.end());
  EXPECT_TRUE(std::find(asked.begin(), asked.end(), "Code_ph") == asked.end());
  EXPECT_EQ(a.Y.extent(2), 2);
  EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes + Catalogue_Total(tables::Run_Dimensions));
  tables::Run_Dimensions.NPATT = 1;
  asked.clear();
  Allocate_Refinement_Arrays();
  EXPECT_EQ(asked.size(), 30u);
  EXPECT_EQ(Array_Memory_Total, total);
  // The annealing shape of Y (two columns, whatever NPATT is): Y alone is
  // allocated again by the next run.
  Allocate_SA_Work();
  asked.clear();
  Allocate_Refinement_Arrays();
  EXPECT_EQ(asked, std::vector<std::string>{"Y"});
  EXPECT_EQ(a.Y.extent(2), 1);
  EXPECT_EQ(Array_Memory_Total, total);
}

TEST_F(Allocation, AnnealingWorkReshapesYAndFreesConsistently) {
  tables::Run_Dimensions = {70000, 20000, 500, 2024, 3};
  Allocate_Refinement_Arrays();
  const std::int64_t before = Array_Memory_Total;
  Allocate_SA_Work();
  EXPECT_EQ(before - Array_Memory_Total, 840000);  // 12 x MaxPOINT
  EXPECT_EQ(Refinement_Arrays.Y.extent(1), 70000);
  EXPECT_EQ(Refinement_Arrays.Y.extent(2), 2);
  // Freeing takes off only what was added: the fixed share is left.
  Free_Refinement_Arrays();
  EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes);
}

TEST_F(Allocation, FailureReportsTheArrayAndTheTotalSoFar) {
  Recording_Sink sink;
  Set_Allocation_Check([](std::string_view name) { return name != "FHASEN"; });
  const int status = exit_status_of([] { Allocate_Refinement_Arrays(); });
  EXPECT_EQ(status, 1);
  // The lines as given to Write_Message (the window drops leading blanks).
  EXPECT_EQ(sink.window, " => Error allocating FHASEN\r\n => Already allocated memory:  " +
                             std::to_string(reference().before_fhasen) +
                             " bytes\r\n => Deallocation of memory and stop proceeds\r\n");
  EXPECT_TRUE(none_allocated());
  EXPECT_EQ(Array_Memory_Total, Fixed_Tables_Bytes);
}

TEST_F(Allocation, ImpossibleSizesNeverReachTheAllocator) {
  Recording_Sink sink;
  // 2e9 points x 80 patterns: 640 GB for TXV alone.
  tables::Run_Dimensions = {2000000000, 20000, 500, 2024, 80};
  EXPECT_EQ(exit_status_of([] { Allocate_Refinement_Arrays(); }), 1);
  EXPECT_EQ(sink.window.rfind(" => Error allocating TXV\r\n", 0), 0u) << sink.window;
  EXPECT_TRUE(none_allocated());
  // MaxPARAM of INT_MAX: NAMPAR alone would take 43 GB.
  sink.window.clear();
  tables::Run_Dimensions = {10, 10, INT_MAX, 10, 1};
  EXPECT_EQ(exit_status_of([] { Allocate_Refinement_Arrays(); }), 1);
  EXPECT_EQ(sink.window.rfind(" => Error allocating NAMPAR\r\n", 0), 0u) << sink.window;
}

TEST_F(Allocation, TotalsBeyondFourBytesKeepTheirLayouts) {
  const struct {
    std::int64_t total;
    const char* field;
  } cases[] = {
      {111128961, " 111128961"},
      {2147483647, "2147483647"},
      {5000000000, "5000000000"},
      {12345678901, "**********"},
  };
  for (const auto& c : cases) {
    Recording_Sink sink;
    EXPECT_EQ(exit_status_of([&] { Report_Allocation_Failure("BIG", c.total); }), 1);
    EXPECT_NE(sink.window.find("Already allocated memory: " + std::string(c.field) + " bytes"), std::string::npos)
        << sink.window;
  }
  // The annealing Y writes the total in free format (12 columns).
  Recording_Sink sink;
  tables::Run_Dimensions = {70000, 20000, 500, 2024, 1};
  Allocate_Refinement_Arrays();
  Set_Allocation_Check([](std::string_view name) { return name != "Y_SimAnneal"; });
  EXPECT_EQ(exit_status_of([] { Allocate_SA_Work(); }), 1);
  EXPECT_EQ(sink.window, " => Error allocating Y_SimAnneal\r\n => Already allocated memory:    110848961 bytes\r\n"
                         " => Deallocation of memory and stop proceeds\r\n");
  EXPECT_TRUE(none_allocated());
}
