// Strain, size and shift models: every analytic derivative against a central
// difference, the edge cases of the models as one table, and the invariance
// of every Laue-class form on the reflections equivalent under its class
// (the rotations of laue_rotations.txt, made by gen_laue_rotations.py from
// the cctbx tables).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using cycle::Microstructure_Derivatives;
using cycle::Reciprocal_Form;

namespace {

constexpr int P = 1, N = 1;
// Scale of the expected strain values for models 13 and 7 further down; the expected value of
// model 9 is written without it.
constexpr float Kappa0 = 1.8203744e-4f;

// Puts the global tables into a known state for one test and restores them at the end of its
// scope. The tables are shared by the whole process, so two of these must not be alive at once:
// the second would replace the arrays of the first, and the first destructor to run would free
// them for both.
struct Job {
  Job() {
    tables::Run_Dimensions = {50, 40, 30, 8, 1};
    dimensions::Free_Refinement_Arrays();
    dimensions::Allocate_Refinement_Arrays();
    auto& pat = tables::Pattern_Tables(N);
    pat.Uni = 0;
    pat.Lambda1 = 1.5406f;
    pat.Lambda2 = 1.5444f;
    pat.Dtt1eff = 5000.0f;
    // The strain, size and shift slots written by the tests lie between 18 and 84, so this
    // clearing keeps values of an earlier test out of the model sums.
    for (int s = 1; s <= 100; ++s) tables::Phase_Parameters.Value(P, s, N) = 0.0f;
    tables::Phase_Line_Tables(P) = {};
    tables::Phase_Tables(P).Str = 0;
    set_cell(5.1f, 6.2f, 7.3f, 81.0f, 97.0f, 103.0f);
  }
  ~Job() {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Pattern_Tables(N) = {};
    tables::Phase_Tables(P).Str = 0;
    tables::Phase_Line_Tables(P) = {};
  }
  // Three copies of the cell have to agree: the phase cell, the pattern cell and G. Lengths
  // already derived through sq(), such as Axial_Strain_Length2, are not refreshed here and must be
  // computed again after a call if the test still needs them.
  void set_cell(float a, float b, float c, float al, float be, float ga, std::string_view frame = {}) {
    auto& cell = tables::Phase_Cell[P];
    cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cell, frame);
    tables::Phase_Line_Tables(P, N).Pattern_Cell = {a, b, c, al, be, ga};
    // The cross terms are doubled because the quadratic form takes kl, hl and hk once each, while
    // the symmetric tensor holds each of them twice.
    G = reflections::Make_Reciprocal_Form(cell.GR(1, 1), cell.GR(2, 2), cell.GR(3, 3), 2 * cell.GR(2, 3),
                                          2 * cell.GR(1, 3), 2 * cell.GR(1, 2));
  }
  // 1/d^2 of a reflection in the current cell. In the cubic cell of edge 4 used below, (1,1,1)
  // gives 3/16 = 0.1875. The indices are floats because HKL also holds a non-integer reflection.
  float sq(float h, float k, float l) const { return reflections::Form_Value(G, h, k, l); }
  Reciprocal_Form G{};
};

// A reference into the global parameter table, so a write takes effect at the next model call;
// check_fd relies on this to move one parameter at a time.
float& slot(int s) { return tables::Phase_Parameters.Value(P, s, N); }

using Eval = std::function<float(Microstructure_Derivatives&)>;

// Every derivative entry i (of slot first + i - 1) against a central
// difference of the value, within 2e-3 of the largest entry.
void check_fd(const std::string& what, int first, int count, const Eval& eval) {
  Microstructure_Derivatives D{};
  eval(D);
  // With an all-zero analytic vector the tolerance falls to 2e-33, so the differences must vanish
  // as well; a model that leaves its derivatives at zero cannot pass by default.
  float big = 1e-30f;
  for (int i = 0; i < count; ++i) big = std::max(big, std::fabs(D[static_cast<std::size_t>(i)]));
  for (int i = 0; i < count; ++i) {
    float& v = slot(first + i);
    // The step is absolute up to a magnitude of 1 and relative above it: 0.4 moves by 0.001, 20
    // would move by 0.02. A much smaller step would drown in single-precision rounding.
    const float v0 = v, step = 1e-3f * std::max(1.0f, std::fabs(v0));
    // The shifted evaluations write their derivatives too; they go to a scratch vector so that D
    // keeps the ones taken at v0.
    Microstructure_Derivatives scratch{};
    v = v0 + step;
    const float up = eval(scratch);
    v = v0 - step;
    const float down = eval(scratch);
    // Restored from the saved copy, not by adding the step back, so that the next entry is
    // differenced from exactly the same base point.
    v = v0;
    const float fd = (up - down) / (2 * step);
    EXPECT_NEAR(D[static_cast<std::size_t>(i)], fd, 2e-3f * big) << what << " parameter " << i + 1;
  }
}

void fill_slots(int first, int count, float base) {
  // The cycles of 5 and 3 coincide only every 15 slots, so 15 neighbours get 15 different values
  // and a swap of two parameters shows. From base 0.4 the first five are 0.40, 0.48, 0.56, 0.79
  // and 0.87. The lowest value is base - 0.1, still positive for the bases used here.
  for (int i = 0; i < count; ++i) slot(first + i) = base + 0.13f * static_cast<float>(i % 5) - 0.05f * (i % 3);
}

// Within a row no two indices have the same magnitude, so a form with h, k and l interchanged is
// not hidden by symmetry.
const float HKL[][3] = {{1, 2, 3}, {-2, 1, 4}, {3, -1, 2}, {2.4f, 0.3f, -1.0f}};

TEST(Microstructure, StrainDerivativesOfEveryFamilyAgreeWithCentralDifferences) {
  Job job;
  auto& line = tables::Phase_Line_Tables(P);
  line.Axial_Strain_Vector = {1, 1, 0};
  line.Axial_Strain_Length2 = job.sq(1, 1, 0);
  // str and model select the code path, count is how many slots from 18 on are compared. B1 needs
  // the most, 15, which is why 15 slots are filled for each case.
  struct Case { int str, model, count; const char* name; } cases[] = {
      {0, 1, 1, "A1"}, {0, 2, 1, "A2"}, {0, 3, 1, "A3"}, {0, 4, 2, "A4"}, {0, 5, 3, "A5"}, {0, 6, 3, "A6"},
      {0, 7, 1, "A7"}, {0, 8, 3, "A8"}, {0, 9, 4, "A9"}, {0, 10, 6, "A10"}, {0, 11, 8, "A11"},
      {1, 1, 15, "B1"}, {1, 2, 9, "B2"}, {1, -2, 9, "B-2"}, {1, 3, 6, "B3"}, {1, 5, 4, "B5"}, {1, 7, 4, "B7"},
      {1, 9, 3, "B9"}, {1, 14, 2, "B14"},
      {4, 1, 6, "C1"}, {4, 2, 9, "C2"}, {4, -2, 9, "C-2"}, {4, 4, 8, "C4"}, {4, 7, 7, "C7"}, {4, 13, 5, "C13"},
      {2, 0, 10, "D mono"}, {1, 0, 10, "D from Str 1"}};
  for (const auto& c : cases) {
    tables::Phase_Tables(P).Str = c.str;
    line.Strain_Model = c.model;
    fill_slots(18, 15, 0.4f);
    tables::Phase_Symmetry_Tables(P).Laue_Class_Number = 2;
    for (const auto& h : HKL) {
      const float SQ = job.sq(h[0], h[1], h[2]);
      check_fd(c.name, 18, c.count, [&](Microstructure_Derivatives& D) {
        float v = 0;
        cycle::STRAIN(N, 1, h[0], h[1], h[2], P, v, SQ, job.G, &D);
        return v;
      });
    }
  }
  // The hexagonal variance form.
  job.set_cell(4.1f, 4.1f, 6.7f, 90, 90, 120);
  // Slots 18 to 20 still hold 0.40, 0.48 and 0.56 from the last case above, since check_fd
  // restores whatever it moves. The derivatives are thus taken at non-zero parameters.
  tables::Phase_Tables(P).Str = 3;
  tables::Phase_Symmetry_Tables(P).Laue_Class_Number = 12;
  for (const auto& h : HKL) {
    const float SQ = job.sq(h[0], h[1], h[2]);
    check_fd("D hex", 18, 3, [&](Microstructure_Derivatives& D) {
      float v = 0;
      cycle::STRAIN(N, 1, h[0], h[1], h[2], P, v, SQ, job.G, &D);
      return v;
    });
  }
}

TEST(Microstructure, SizeAndShiftDerivativesAgreeWithCentralDifferences) {
  Job job;
  auto& line = tables::Phase_Line_Tables(P);
  line.Platelet_Vector = {0, 0, 1};
  line.Platelet_Length2 = job.sq(0, 0, 1);
  line.Shift_Axis = {1, 0, 1};
  line.Shift_Axis_Length2 = job.sq(1, 0, 1);
  struct Case { int str, model, count; const char* name; } size_cases[] = {
      {2, 0, 6, "quadratic"}, {0, 1, 1, "platelet"}, {0, -1, 1, "needle"}, {0, 12, 1, "h odd"},
      {0, -40, 1, "isotropic"}, {0, 15, 9, "harmonics 15"}, {0, 17, 5, "harmonics 17"}, {0, 22, 6, "harmonics 22"}};
  for (const auto& c : size_cases) {
    tables::Phase_Tables(P).Str = c.str;
    line.Size_Model = c.model;
    fill_slots(51, 9, 0.3f);
    for (const auto& h : HKL) {
      const float SQ = job.sq(h[0], h[1], h[2]);
      check_fd(c.name, 51, c.count, [&](Microstructure_Derivatives& D) {
        float v = 0;
        cycle::Calc_Size_Broadening(N, 1, 1, h[0], h[1], h[2], P, v, SQ, job.G, &D);
        return v;
      });
    }
  }
  tables::Phase_Tables(P).Str = 0;
  struct Shift_Case { int mods, first, count; const char* name; } shift_cases[] = {
      {1, 38, 1, "cos"}, {-1, 38, 1, "sin"}, {101, 64, 6, "101 quadratic"}, {101, 70, 15, "101 quartic"},
      {107, 64, 2, "107 quadratic"}, {107, 70, 4, "107 quartic"}, {114, 70, 2, "114 quartic"}};
  for (const auto& c : shift_cases) {
    line.ModS = c.mods;
    // 47 slots from 38 reach 84, the last quartic slot of ModS 101. The quadratic and quartic
    // terms are therefore both non-zero while either group is being differenced.
    fill_slots(38, 47, 0.2f);
    for (const auto& h : HKL) {
      const float SQ = job.sq(h[0], h[1], h[2]);
      // Position of the first quartic entry in the packed derivative vector: 6, 2 or 1 quadratic
      // entries come before it. For ModS 101, slot 72 has its derivative in all[8], and the copy
      // below moves it to D[2], where check_fd looks for it.
      const int offset = c.first == 70 ? (c.mods == 101 ? 6 : c.mods == 107 ? 2 : 1) : 0;
      // The Laue forms pack the quartic entries after the quadratic ones.
      Microstructure_Derivatives full{};
      float v0 = 0;
      cycle::Calc_Hkl_Shift(N, 1, 1, h[0], h[1], h[2], P, 0.3f, v0, SQ, job.G, &full);
      check_fd(c.name, c.first, c.count, [&](Microstructure_Derivatives& D) {
        Microstructure_Derivatives all{};
        float v = 0;
        cycle::Calc_Hkl_Shift(N, 1, 1, h[0], h[1], h[2], P, 0.3f, v, SQ, job.G, &all);
        // The vector has 21 entries, so stopping at 21 - offset keeps the shifted index inside it;
        // the tail of D stays zero and is not compared.
        for (int i = 0; i < 21 - offset; ++i) D[static_cast<std::size_t>(i)] = all[static_cast<std::size_t>(i + offset)];
        return v;
      });
    }
  }
}

TEST(Microstructure, EdgeCasesOfTheModels) {
  Job job;
  auto& line = tables::Phase_Line_Tables(P);
  auto strain = [&](int str, int model, float h, float k, float l) {
    tables::Phase_Tables(P).Str = str;
    line.Strain_Model = model;
    // Started at -1 so that an expected 0 proves the model wrote its result, also on the paths
    // that have nothing to add.
    float v = -1;
    cycle::STRAIN(N, 1, h, k, l, P, v, job.sq(h, k, l), job.G);
    return v;
  };
  auto size = [&](int model, float h, float k, float l, Microstructure_Derivatives* D = nullptr) {
    tables::Phase_Tables(P).Str = 0;
    line.Size_Model = model;
    float v = -1;
    cycle::Calc_Size_Broadening(N, 1, 1, h, k, l, P, v, job.sq(h, k, l), job.G, D);
    return v;
  };
  auto shift = [&](int mods, float h, float k, float l, float t) {
    line.ModS = mods;
    float v = -1;
    Microstructure_Derivatives D;
    // Filled with a non-zero value so that a zero shift has to clear the whole vector; stale
    // derivatives would otherwise pass unnoticed. For a non-zero shift the loop below checks
    // nothing.
    D.fill(7.0f);
    cycle::Calc_Hkl_Shift(N, 1, 1, h, k, l, P, t, v, job.sq(h, k, l), job.G, &D);
    for (float d : D) EXPECT_TRUE(v != 0.0f || d == 0.0f) << mods;
    return v;
  };
  job.set_cell(4.0f, 4.0f, 4.0f, 90, 90, 90);
  slot(18) = 0.7f;  // S_400 / e / P1
  slot(19) = 0.3f;  // S_220
  const float SQ111 = job.sq(1, 1, 1);
  // At (1,1,1) the sum of fourth powers and the sum of paired squares are both 3, so the numerator
  // is 3 * 0.7 + 3 * 0.3 = 3. Divided by 0.1875^2 this gives 85.33 times Kappa0.
  EXPECT_FLOAT_EQ(strain(1, 13, 1, 1, 1), Kappa0 * (3 * 0.7f + 3 * 0.3f) / (SQ111 * SQ111));
  // Model 7 along and across its axis.
  line.Axial_Strain_Vector = {0, 0, 1};
  line.Axial_Strain_Length2 = job.sq(0, 0, 1);
  // (0,0,2) is parallel to the axis, so the full square of slot 18 is left; (1,1,0) is
  // perpendicular to it and must give nothing.
  EXPECT_NEAR(strain(0, 7, 0, 0, 2), Kappa0 * 0.7f * 0.7f, 1e-10f);
  EXPECT_NEAR(strain(0, 7, 1, 1, 0), 0.0f, 1e-12f);
  // Model 9 carries no kappa: the same in a time-of-flight pattern.
  slot(20) = 0.2f;
  slot(21) = 0.1f;
  const float m9 = strain(0, 9, 1, 2, 3);
  tables::Pattern_Tables(N).Uni = 1;
  EXPECT_EQ(strain(0, 9, 1, 2, 3), m9);
  const float N2 = 14.0f * 14.0f;
  // N2 is the square of 1 + 4 + 9. The four terms are 0.7, 0.12398, 0.04082 and 0.00204, together
  // 0.86684.
  EXPECT_NEAR(m9, 0.7f + 0.3f * 81 / N2 + 0.2f * (4 + 36) / N2 + 0.1f * 4 / N2, 1e-6f);
  // The size and shift checks that follow are written for a wavelength pattern, so the
  // time-of-flight setting must not stay behind.
  tables::Pattern_Tables(N).Uni = 0;
  EXPECT_EQ(strain(4, -1, 1, 2, 3), 0.0f);

  // Size: antiphase domains, the isotropic codes, a class model, the odd-h row.
  const float ks = 0.036475625f * 1.5406f;
  slot(51) = 2.0f;
  slot(52) = 5.0f;
  // Indices that are all odd or all even, (1,1,1) and (2,0,0), get no broadening; the mixed ones,
  // (1,1,0) and (2,1,0), get the full value of slot 51.
  EXPECT_EQ(size(-14, 1, 1, 1), 0.0f);
  EXPECT_EQ(size(-14, 2, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(size(-14, 1, 1, 0), ks * 2.0f);
  EXPECT_FLOAT_EQ(size(-14, 2, 1, 0), ks * 2.0f);
  EXPECT_FLOAT_EQ(size(40, 1, 2, 3), ks * 2.0f);
  Microstructure_Derivatives D;
  EXPECT_FLOAT_EQ(size(2, 0, 0, 3), ks * 2.0f);
  EXPECT_EQ(size(2, 1, 0, 3, &D), 0.0f);
  EXPECT_EQ(D[0], 0.0f);
  // The last five numbers a, b, c, m, r ask for ah + bk + cl = mn + r with some integer n. Row 1
  // wants h = 2n + 1, which 3 meets with n = 1; row 2 wants k = 1 exactly. The first row that
  // holds supplies the width, from slot 51 or 52, and its derivative goes to the entry of that
  // row. Rows count from 1.
  line.Size_Conditions[1] = {{0, 0, 0}, {1, 0, 0, 2, 1}};
  line.Size_Conditions[2] = {{0, 0, 0}, {0, 1, 0, 0, 1}};
  line.Size_Condition_Zero_Count = 0;
  EXPECT_FLOAT_EQ(size(-2, 3, 0, 1), ks * 2.0f);  // odd h: row 1
  EXPECT_FLOAT_EQ(size(-2, 2, 1, 0, &D), ks * 5.0f);  // even h, k rounds to 1: row 2
  EXPECT_EQ(D[0], 0.0f);
  EXPECT_FLOAT_EQ(D[1], ks);
  EXPECT_EQ(size(-2, 2, 2, 0), 0.0f);
  line.Size_Conditions[1] = {{1, 0, 3}, {1, 0, 0, 0, 0}};  // sign pattern: h > 0, k = 0, l > 0
  // 0 = n holds for every reflection, so the sign pattern alone decides. (-1,0,2) fails it, and
  // also fails row 2 because k is 0.
  line.Size_Conditions[1].r = {0, 0, 0, 1, 0};
  EXPECT_FLOAT_EQ(size(-2, 1, 0, 2), ks * 2.0f);
  EXPECT_FLOAT_EQ(size(-2, -1, 0, 2), 0.0f);

  // Shifts: ModS 0, 3, 115; 103 with D2_200 alone; the condition row with h = 0.
  slot(64) = 0.5f;
  for (int mods : {0, 3, 115}) EXPECT_EQ(shift(mods, 1, 2, 3, 0.4f), 0.0f);
  // Only slot 64 is set so far, and it goes with h^2 = 4. With 1/d^2 = 6/16 the shift is 0.02 *
  // 0.4 * 4 * 0.5 / 0.375 = 0.04267.
  EXPECT_FLOAT_EQ(shift(103, 2, 1, 1, 0.4f), 0.02f * 0.4f * 4.0f * 0.5f / job.sq(2, 1, 1));
  line.Shift_Conditions[1] = {1, 0, 0, 2, 1};
  line.Shift_Conditions[2] = {0, 1, 0, 0, 1};
  slot(65) = 0.25f;
  EXPECT_EQ(shift(-2, 0, 1, 0, 0.4f), 0.0f);  // h = 0 ends the search before row 2
  EXPECT_FLOAT_EQ(shift(-2, 3, 0, 0, 0.4f), 0.02f * 0.4f * 0.5f / job.sq(3, 0, 0));
  // Now h = 3n + 3, which a zero sum meets with n = -1 and h = 6 with n = 1. A zero sum is thus no
  // reason in itself to reject a row; compare the search that ended above.
  line.Shift_Conditions[1] = {1, 0, 0, 3, 3};
  EXPECT_FLOAT_EQ(shift(-1 - 1, 0, 2, 5, 0.4f), 0.02f * 0.4f * 0.5f / job.sq(0, 2, 5));  // sum 0
  EXPECT_FLOAT_EQ(shift(-2, 6, 0, 0, 0.4f), 0.02f * 0.4f * 0.5f / job.sq(6, 0, 0));
}

TEST(Microstructure, TheUserShiftNeedsATwoThetaPattern) {
  Job job;
  tables::Phase_Line_Tables(P).ModS = 2;
  std::string why;
  EXPECT_TRUE(cycle::Check_Shift_Model(P, N, why));
  tables::Pattern_Tables(N).Uni = 2;
  EXPECT_FALSE(cycle::Check_Shift_Model(P, N, why));
  EXPECT_EQ(why, " => Phase  1: the shift model ModS = 2 needs a wavelength; pattern  1 has Uni = 2");
  // Never a wavelength outside 1..2: an energy-dispersive group gives no shift.
  dimensions::Refinement_Arrays.FHASEN(1, N) = 2.0f;
  tables::Phase_Parameters.Value(P, 38, N) = 0.5f;
  float v = -1;
  cycle::Calc_Hkl_Shift(N, 1, 5, 1, 1, 1, P, 0.5f, v, job.sq(1, 1, 1), job.G);
  EXPECT_EQ(v, 0.0f);
  tables::Pattern_Tables(N).Uni = 0;
  cycle::Calc_Hkl_Shift(N, 1, 1, 1, 1, 1, P, 0.5f, v, job.sq(1, 1, 1), job.G);
  // By Bragg's law s2 is sin^2 theta, a quarter of lambda^2 / d^2, so the root in the next line is
  // tan theta.
  const float s2 = job.sq(1, 1, 1) * 1.5406f * 1.5406f / 4;
  EXPECT_FLOAT_EQ(v, 0.5f * 2.0f * std::sqrt(s2 / (1 - s2)));
}

// ---- Invariance on equivalent reflections ----------------------------------

struct Laue_Setting {
  // Matches a label in Models; the cell belongs to the same class, and each R holds nine integers
  // row by row, applied to (h,k,l) as a row vector.
  std::string label;
  float cell[6];
  std::vector<std::array<int, 9>> R;
};

// One header line with label, six cell values and a count n, then n lines of nine integers. If the
// file cannot be opened the list is empty, and the size assertion in the test reports it.
std::vector<Laue_Setting> read_settings() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/laue_rotations.txt");
  std::vector<Laue_Setting> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Laue_Setting g;
    int n = 0;
    s >> g.label;
    for (float& c : g.cell) s >> c;
    s >> n;
    // The count is tested before getline; the other way round, the end of each block would swallow
    // the header of the next setting.
    for (int i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream r(line);
      std::array<int, 9> m{};
      for (int& v : m) r >> v;
      g.R.push_back(m);
    }
    out.push_back(g);
  }
  return out;
}

struct Class_Models {
  const char* label;
  int laue, strain, size, shift;
};
// One row per setting of the file. The negative codes belong to the second monoclinic setting; a
// size code of 0 means that no size model is evaluated for that row.
const Class_Models Models[] = {
    {"-1", 1, 1, 22, 101},   {"2/m_b", 2, 2, 15, 102}, {"2/m_c", 2, -2, 0, -102}, {"mmm", 3, 3, 18, 103},
    {"4/m", 4, 4, 21, 104},  {"4/mmm", 5, 5, 21, 105}, {"-3R", 6, 6, 20, 106},    {"-3mR", 7, 7, 16, 107},
    {"-3", 8, 8, 20, 108},   {"-3m1", 9, 9, 16, 109},  {"-31m", 10, 10, 16, 110}, {"6/m", 11, 11, 19, 111},
    {"6/mmm", 12, 12, 19, 112}, {"m-3", 13, 13, 17, 113}, {"m-3m", 14, 14, 17, 114}};

// Every family B monomial (Str 1), every harmonic (Str 4, size codes) and
// every shift form of a class's code: the derivative vector, which holds
// each form times factors of 1/d, is the same on h and on every h R.
TEST(Microstructure, EveryLaueFormTakesOneValueOnEquivalentReflections) {
  const auto settings = read_settings();
  ASSERT_EQ(settings.size(), 15u);
  Job job;
  auto& line = tables::Phase_Line_Tables(P);
  for (const char* frame : {"C", "A"}) {
    for (const auto& g : settings) {
      const Class_Models* m = nullptr;
      for (const auto& c : Models)
        if (g.label == c.label) m = &c;
      ASSERT_NE(m, nullptr) << g.label;
      job.set_cell(g.cell[0], g.cell[1], g.cell[2], g.cell[3], g.cell[4], g.cell[5], frame);
      tables::Phase_Symmetry_Tables(P).Laue_Class_Number = m->laue;
      line.Strain_Model = m->strain;
      line.Size_Model = m->size;
      line.ModS = m->shift;
      for (int s = 18; s <= 32; ++s) slot(s) = 0.0f;
      slot(18) = 1.0f;  // T = Y00 for the harmonics
      // Four derivative vectors for one reflection: strain with Str 1, strain with Str 4, size,
      // shift. Str is global, so it is set before each group. With no size code the third vector
      // stays zero on both sides and compares equal.
      auto vectors = [&](float h, float k, float l) {
        std::array<Microstructure_Derivatives, 4> v{};
        const float SQ = job.sq(h, k, l);
        float x = 0;
        tables::Phase_Tables(P).Str = 1;
        cycle::STRAIN(N, 1, h, k, l, P, x, SQ, job.G, &v[0]);
        tables::Phase_Tables(P).Str = 4;
        cycle::STRAIN(N, 1, h, k, l, P, x, SQ, job.G, &v[1]);
        tables::Phase_Tables(P).Str = 0;
        if (m->size != 0) cycle::Calc_Size_Broadening(N, 1, 1, h, k, l, P, x, SQ, job.G, &v[2]);
        cycle::Calc_Hkl_Shift(N, 1, 1, h, k, l, P, 0.5f, x, SQ, job.G, &v[3]);
        return v;
      };
      int failures = 0;
      for (int h = -5; h <= 5; ++h)
        for (int k = -5; k <= 5; ++k)
          for (int l = -5; l <= 5; ++l) {
            // At the origin 1/d^2 is 0, and the forms are divided by powers of it.
            if (h == 0 && k == 0 && l == 0) continue;
            const auto ref = vectors(h, k, l);
            for (const auto& R : g.R) {
              const float hp = h * R[0] + k * R[3] + l * R[6], kp = h * R[1] + k * R[4] + l * R[7],
                          lp = h * R[2] + k * R[5] + l * R[8];
              const auto v = vectors(hp, kp, lp);
              for (int f = 0; f < 4; ++f)
                for (int i = 0; i < 21; ++i) {
                  const float a = ref[f][i], b = v[f][i];
                  // The limit is absolute below a magnitude of 1 and relative above. The increment
                  // is reached only on a mismatch, so each one is counted but just the first three
                  // per setting are printed.
                  if (std::fabs(a - b) > 1e-5f * std::max(1.0f, std::fabs(a)) && ++failures <= 3) {
                    ADD_FAILURE() << g.label << " frame " << frame << " form " << f << " entry " << i + 1 << " at ("
                                  << h << "," << k << "," << l << "): " << a << " vs " << b;
                  }
                }
            }
          }
      EXPECT_EQ(failures, 0) << g.label << " frame " << frame;
    }
  }
}

}  // namespace
