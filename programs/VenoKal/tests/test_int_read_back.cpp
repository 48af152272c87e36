// The refinement program's readers on what VenoKal writes: the
// integrated-intensity reader on code.int, where every reflection's indices,
// intensity, sigma and (for runs with a propagation vector) vector number
// equal VenoKal's groups; the reflections-file reader on the powder list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflection_lists/read_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"
// Runs the reduction on small inputs, writes its .int text to a temporary file and lets the
// refinement readers load that file into the global tables, where the numbers are compared. Those
// tables and arrays are shared by the whole process, so each test resets them, sets Run_Dimensions
// and allocates before reading, and puts the standard dimensions back afterwards. In the first
// test Read_Back does this for one run at a time; the powder test does it inline. The macro has to
// stand before the include below it.
#define REDUCTION_TEST_DATA_DIR QV_SOURCE_DIR "/reduction/tests/data"
#include "reduction/tests/reduction_checks.h"

using namespace qv;
using namespace reduction_checks;

namespace {

// Reflection capacity, and also the slot of the first reflection read: the integrated-intensity
// data are looked up from the top down, 2000, 1999 and so on.
constexpr int Maxr = 2000;

// Holds the global refinement state for one read-back, from constructor to destructor. Two of
// these must not be alive together, because both would use the same tables and the same file. The
// process id in the name keeps parallel test processes apart.
struct Read_Back {
  std::string base = ::testing::TempDir() + "qv_venokal_int_" + std::to_string(::getpid());
  Read_Back() {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    // The sizes must be in place before the allocation, which takes no arguments.
    tables::Run_Dimensions = {4000, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Job_Controls.Nph = 1;
    tables::Pattern_Tables(1).Npts = 0;
    // The reader gets its file through this code: for phase 1 it is the code followed by "1.hkl",
    // the name that read() writes and the destructor removes.
    tables::Run_File_Names.File_Code() = base + "_job";
  }
  ~Read_Back() {
    std::remove((base + "_job1.hkl").c_str());
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // The phase as the run had it, and code.int as the phase's file.
  // "" when the file reads; otherwise the reader's stop message.
  std::string read(const Program_Run& r, const std::string& code) {
    auto& ph = tables::Phase_Tables(1);
    symmetry::Set_SpaceGroup(r.run->s.spg_symbol, ph.Space_Group);
    const auto& p = r.run->s.cell_params;
    // Without a cell in the run, a 5 5 5 cube stands in, so that the phase still has a valid cell.
    if (r.run->s.cell_given)
      cell::Set_Cell_Params({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, tables::Phase_Cell[1]);
    else
      cell::Set_Cell_Params({5, 5, 5}, {90, 90, 90}, tables::Phase_Cell[1]);
    tables::Phase_Pattern_Tables(1, 1).Irf = 4;
    tables::Phase_Pattern_Tables(1, 1).Jtyp = 1;
    if (r.run->s.kvec_given) {
      const auto& kg = r.run->sym->kgroup;
      const bool averaged = r.run->s.domains_given;
      // A domain-averaged run uses the first arm alone, plus its negative when k and -k are not
      // equivalent; otherwise every arm of the star is a vector of its own.
      const int nk = averaged ? (kg.K_Equiv_Minus_K ? 1 : 2) : kg.Nk;
      ph.Nvk = nk;
      for (int i = 1; i <= nk; ++i) {
        const auto& k = kg.Star_Arms[averaged ? 0 : i - 1];
        // For the averaged case with two vectors, k = 0.5 0 0 gives Vk[1] = 0.5 0 0 and Vk[2] =
        // -0.5 0 0.
        const float sign = averaged && i == 2 ? -1.0f : 1.0f;
        tables::Phase_Line_Tables(1).Vk[i] = {sign * k[0], sign * k[1], sign * k[2]};
      }
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(base + "_job1.hkl") << r.file(code + ".int");
    qv::test::Capture cap;
    try {
      reflection_lists::Read_Int_Data(1, 1);
    } catch (const qv::test::Program_Stopped&) {
      // A stop without a message box still gives a text, so it cannot pass for the "" of success.
      return cap.boxes.empty() ? "stopped" : cap.boxes.back();
    }
    return "";
  }
};

reflections::Reflection_Code code_of(int j) {
  return reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(j, 1));
}

// The data lines of code.int after its header: indices, intensity, sigma, vector.
struct Line {
  int h, k, l, v;
  double i, s;
};
std::vector<Line> data_lines(const Program_Run& r, const std::string& code, bool kvec) {
  std::vector<Line> out;
  const auto lines = r.lines(code + ".int");
  for (const auto& l : lines) {
    // Comments, the format line and short header lines are passed over by their first character or
    // length; a longer title drops out below because its numbers do not parse.
    if (l.size() < 40 || l[0] == '!' || l[0] == '(') continue;
    // Zeroed, so v stays 0 in runs without a propagation vector.
    Line x{};
    std::istringstream in(l);
    if (kvec)
      in >> x.h >> x.k >> x.l >> x.v >> x.i >> x.s;
    else
      in >> x.h >> x.k >> x.l >> x.i >> x.s;
    if (in) out.push_back(x);
  }
  return out;
}

}  // namespace

TEST(IntReadBack, RefinementReadsWhatVenoKalWrites) {
  const std::string three_k = "k\nFile: k.col\nCode: k\nHKL_T 9\nSPGR P m m m\nKVEC 0.5 0 0\n";
  auto l9 = [](int n, double h, double k, double l, double i, double s, double tt) {
    char b[128];
    std::snprintf(b, sizeof b, "%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
    return std::string(b);
  };
  // With k = 0.5 0 0, 1.5 0 0 is 1 0 0 + k and -1.5 0 0 is its equivalent in P m m m. The fourth
  // line, 1 1 0, fits no integer indices plus or minus k.
  const std::string kdata = l9(1, 1.5, 0, 0, 100, 5, 10) + l9(2, -1.5, 0, 0, 110, 5, 10.05) + l9(3, 0.5, 1, 0, 80, 4, 12) +
                            l9(4, 1, 1, 0, 50, 3, 13) + l9(5, 2.5, 1, 1, 30, 3, 15);
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    bool kvec;
  } runs[] = {
      {"l0", {{"l0.red", data_file("golden/l0.red")}, {"l0.hkl", data_file("golden/l0.hkl")}}, false},
      {"l4", {{"l4.red", data_file("golden/l4.red")}, {"l4.col", data_file("golden/l4.col")}}, false},
      {"l8", {{"l8.red", data_file("golden/l8.red")}, {"l8.bpb", data_file("golden/l8.bpb")}}, false},
      {"twin", {{"twin.red", data_file("golden/twin.red")}, {"twin.col", data_file("golden/twin.col")}}, false},
      {"k", {{"k.red", three_k}, {"k.col", kdata}}, true},
      {"k_domains", {{"k.red", three_k + "DOMAI\n"}, {"k.col", kdata}}, true},
  };
  for (const auto& c : runs) {
    SCOPED_TRACE(c.name);
    // Both k runs name their code "k" in the control text, so both write k.int; the other runs use
    // their own name.
    const std::string code = std::string(c.name).starts_with("k") ? "k" : c.name;
    const Program_Run r = run_program(std::string("int_") + c.name, c.files, code);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto want = data_lines(r, code, c.kvec);
    // An empty list would let the loops below pass without comparing anything.
    ASSERT_FALSE(want.empty());
    Read_Back rb;
    ASSERT_EQ(rb.read(r, code), "") << r.file(code + ".int");
    const auto& R = dimensions::Refinement_Arrays;
    ASSERT_EQ(tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count, int(want.size()));
    for (std::size_t n = 0; n < want.size(); ++n) {
      // Line n of the file is in slot 2000 - n: the first line in 2000, the second in 1999.
      const int j = Maxr - int(n);
      const auto cd = code_of(j);
      EXPECT_EQ(cd.h, want[n].h) << n;
      EXPECT_EQ(cd.k, want[n].k) << n;
      EXPECT_EQ(cd.l, want[n].l) << n;
      // For intensities of zero or below only the indices and the vector number are compared.
      if (want[n].i > 0) {
        EXPECT_NEAR(R.FOBS(j, 1), want[n].i, 1e-4) << n;
        EXPECT_NEAR(R.SIGM(j, 1), want[n].s, 1e-4) << n;
      }
      if (c.kvec) {
        EXPECT_EQ(R.IHKL(j, 1), want[n].v) << n;
      }
    }
    // Flipping ratios: read as such, with the F8.5 column, sin^2 of the angle
    // between the scattering vector and the vertical field, as GAM.
    if (std::string(c.name) == "l8") {
      EXPECT_EQ(tables::Integrated_Intensity_Tables(1, 1).Itypdata, 2);
      const auto lines = r.lines(code + ".int");
      for (std::size_t n = 0; n < want.size(); ++n)
        EXPECT_NEAR(R.GAM(Maxr - int(n), 1), std::stod(lines[4 + n].substr(37, 8)), 1e-5) << lines[4 + n];
    }
    // The lines are VenoKal's groups (domain-averaged and twin runs aside).
    const std::string name = c.name;
    if (name == "l0" || name == "l4" || name == "l8" || name == "k") {
      const auto& w = *r.run->work;
      ASSERT_EQ(int(want.size()), w.n_indep);
      // Groups count from 1, so group 1 is in slot 2000; file order and group order must agree.
      for (int m = 1; m <= w.n_indep; ++m) {
        EXPECT_NEAR(R.FOBS(Maxr - m + 1, 1), w.group_inten[m], 1e-4);
        EXPECT_NEAR(R.SIGM(Maxr - m + 1, 1), w.group_sigma[m], 1e-4);
      }
    }
  }
}

TEST(IntReadBack, RefinementReadsThePowderList) {
  // Single measurements, so each group keeps its intensity and sigma: 400 +-
  // 20 is F = 20 and sigma(F) = 0.5; 100 +- 5 and 900 +- 30 give 10, 0.25 and
  // 30, 0.5. Friedel's law in P 1 makes each a pair.
  auto l0 = [](int h, int k, int l, double i, double s) {
    char b[64];
    std::snprintf(b, sizeof b, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, i, s);
    return std::string(b);
  };
  const Program_Run r = run_program(
      "int_powder",
      {{"p.red", "powder\nFile: p.hkl\nCode: p\nHKL_T 0\nCELL 5 6 7 90 90 90\nWAVE 1.0\nSPGR P 1\nPOWDE\n"},
       {"p.hkl", l0(1, 0, 0, 400, 20) + l0(0, 1, 0, 100, 5) + l0(0, 0, 1, 900, 30)}},
      "p");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string list = r.file("p.int");
  EXPECT_NE(list.find("\nIntensities to be read from Quorvane JBT=-3, IRF=2\n"), std::string::npos) << list;
  // The columns are h k l, multiplicity, F and sigma(F), with sigma(F) = sigma / (2 F): 20 / 40 =
  // 0.5.
  EXPECT_NE(list.find("   1   0   0     2       20.0000        0.5000\n"), std::string::npos) << list;
  EXPECT_NE(list.find("   0   1   0     2       10.0000        0.2500\n"), std::string::npos) << list;

  // The list as the reflections file of a phase without atoms (Jbt -3, Irf 2)
  // in a pattern that reaches every reflection: F^2 comes back.
  const std::string path = ::testing::TempDir() + "qv_venokal_powder_" + std::to_string(::getpid()) + ".hkl";
  std::ofstream(path) << list;
  constexpr int capacity = 500;
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {6000, capacity, 4, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Job_Controls.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  // 5751 points are (120 - 5) / 0.02 + 1, within the 6000 allocated. At this wavelength the three
  // reflections lie near 12.6, 14.8 and 17.7 degrees, inside the range.
  P.Uni = 0, P.Thmin = 5.0f, P.Step = 0.02f, P.Thmax = 120.0f, P.Npts = 5751, P.Step_Const = true;
  P.Lambda1 = 1.5406f, P.Lambda2 = 0.0f, P.Wdt = 8.0f, P.Pattern_Used = true;
  // Each abscissa is computed from its index, so rounding errors do not add up along the pattern.
  for (int i = 1; i <= P.Npts; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = 5.0f + 0.02f * float(i - 1);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = -3;
  ph.Spg_Symbol = "P 1";
  symmetry::Set_SpaceGroup("P 1", ph.Space_Group);
  auto& cell = tables::Phase_Cell[1];
  cell::Set_Cell_Params({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, cell);
  auto& pp = tables::Phase_Parameters;
  pp.Value(1, 1, 1) = 1.0f;
  pp.Value(1, 5, 1) = 0.01f;  // W
  // Taken from the cell set above, so Set_Cell_Params has to run first.
  pp.Value(1, 6, 1) = cell.GR(1, 1), pp.Value(1, 7, 1) = cell.GR(2, 2), pp.Value(1, 8, 1) = cell.GR(3, 3);
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 2, pn.Npr = 5, pn.Contribution = 1;
  pn.Hkl_File_Name = path;
  {
    // A stop is not caught here, unlike in Read_Back::read, so it fails the test as an exception.
    qv::test::Capture cap;
    reflection_lists::Read_Reflections(1, capacity, 1);
  }
  std::remove(path.c_str());
  ASSERT_EQ(pn.Nref, 3);
  const auto& R = dimensions::Refinement_Arrays;
  // Maps indices to slots, so the test does not depend on the order in which the reader stores the
  // reflections.
  std::map<std::array<int, 3>, int> at;
  for (int j = 1; j <= 3; ++j) {
    const auto cd = reflections::Decode_Reflection_Code(R.IREFS(j, 1));
    at[{cd.h, cd.k, cd.l}] = j;
  }
  const struct {
    std::array<int, 3> h;
    float f2;
  } want[] = {{{1, 0, 0}, 400}, {{0, 1, 0}, 100}, {{0, 0, 1}, 900}};
  for (const auto& w : want) {
    // Checked first, because at[] would insert a missing reflection with slot 0, which is not a
    // valid one here.
    ASSERT_EQ(at.count(w.h), 1u) << w.h[0] << w.h[1] << w.h[2];
    // The list holds F, the table F squared: 20.0000 comes back as 400.
    EXPECT_NEAR(R.FF(at[w.h], 1), w.f2, 1e-3) << w.h[0] << w.h[1] << w.h[2];
    EXPECT_EQ(R.MLT(at[w.h], 1), 2);
  }
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
}
