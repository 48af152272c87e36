// The calculated pattern against cctbx and numpy: positions, multiplicities
// and peak factors of every reflection, the areas of isolated peaks and the
// whole profile, for every form of a job's occupancies and for the suite's
// examples; the supercell path against the plain one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>

#include "calculators/powder_calculator/tests/powder_fixture.h"
#include "library/math/math_core.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/uniform_random.h"

namespace {

using namespace powder_test;

// U = V = X = 0, W = 0.0025, sizes of 1e6 angstrom: near-Gaussian peaks of 0.05 degrees.
void sharp_peaks() {
  auto& c = pc::Powder_Conditions;
  c.U = c.V = c.X = 0.0f;
  c.W = 0.0025f;
  c.Size_L = c.Size_G = 1.0e6f;
}

double peak_factor(const qv::reflections::Hkl_Reflection_Type& r, float lambda) {
  const double st = r.S * lambda, ct = std::sqrt(1 - st * st);
  return r.Mult * pc::Powder_Conditions.Scale * double(r.Fc) * r.Fc * 0.5 / (ct * st * st);
}

// The same of a cctbx reference row: multiplicity, |F|^2 (times f2_scale),
// 1/V and the Lorentz-polarisation factor 0.5 / (cos sin^2).
template <class Row>
double reference_factor(const Row& row, double volume, double lambda, double f2_scale = 1.0) {
  const double st = lambda / (2 * row.d), ct = std::sqrt(1 - st * st);
  return row.mult * row.f2 * f2_scale / volume * 0.5 / (ct * st * st);
}

struct Case {
  const char* name;
  const char* radiation;
  int job;
  float lambda;
  double f_tolerance;  // relative, on the peak factor
  // cctbx's F sums every operator with the file's weights; the template's
  // weights are occupancy x site multiplicity (1, 1, 3), so its F of one
  // cell is cctbx's over the 48 general positions. The P 21/c weights are
  // the site's share (Mn 0.5 on 2a of 4): cctbx's F is one cell's.
  double per_cell;
};
const Case Cases[] = {
    {"SrTiO3", "NUC", 1, 1.56f, 1e-4, 48.0},
    {"SrTiO3", "XRA", 0, 1.5406f, 1e-3, 48.0},
    {"P21c", "NUC", 1, 1.56f, 1e-4, 1.0},
    {"P21c", "XRA", 0, 1.5406f, 1e-3, 1.0},
};

class Pattern : public Scratch {};

TEST_F(Pattern, ReflectionsAgreeWithCctbx) {
  for (const Case& k : Cases) {
    SCOPED_TRACE(std::string(k.name) + " " + k.radiation);
    load(k.name, k.job, k.lambda);
    sharp_peaks();
    std::string why;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    const Reference_Case& ref = reference_case(k.name, k.radiation);
    ASSERT_FALSE(ref.rows.empty());
    const float smax = pc::Powder_Conditions.Stl_Max;
    EXPECT_NEAR(pc::Powder_Conditions.Scale, 1.0 / ref.volume, 1e-6 / ref.volume);
    // Weak reflections are held to the error of one at 1e-4 of the strongest:
    // their single-precision sums cancel.
    const double f2_cell = 1.0 / (k.per_cell * k.per_cell);
    double strongest = 0;
    for (const auto& row : ref.rows)
      strongest = std::max(strongest, reference_factor(row, ref.volume, k.lambda, f2_cell));
    std::vector<int> seen(ref.rows.size(), 0);
    for (const auto& r : pc::Powder_Job.Sim_Reflections.Ref) {
      if (r.S == 0.0f) continue;
      const auto it = ref.index.find({r.H[0], r.H[1], r.H[2]});
      if (it == ref.index.end()) {
        EXPECT_GT(r.S, smax * (1 - 1e-5)) << "not in cctbx's list: " << r.H[0] << " " << r.H[1] << " " << r.H[2];
        continue;
      }
      const auto& row = ref.rows[static_cast<std::size_t>(it->second)];
      ++seen[static_cast<std::size_t>(it->second)];
      const double tth = 2.0 * qv::math::Asin_Degrees(r.S * k.lambda);
      EXPECT_NEAR(tth, row.tth, 1e-4) << row.h << " " << row.k << " " << row.l;
      EXPECT_EQ(r.Mult, row.mult) << row.h << " " << row.k << " " << row.l;
      const double want = reference_factor(row, ref.volume, k.lambda, f2_cell);
      EXPECT_NEAR(peak_factor(r, k.lambda), want, k.f_tolerance * std::max(want, 1e-4 * strongest))
          << row.h << " " << row.k << " " << row.l;
    }
    for (std::size_t i = 0; i < ref.rows.size(); ++i)
      if (0.5 / ref.rows[i].d < smax * (1 - 1e-5)) {
        EXPECT_EQ(seen[i], 1) << "cctbx's " << ref.rows[i].h << " " << ref.rows[i].k << " " << ref.rows[i].l;
      }
  }
}

// One structure in each form a job meets: the template job (the Template
// command's file with the structure's lines, occupancies given as occupancy
// x site multiplicity as the template gives them), a job in the library's
// share convention (occupancy x site multiplicity / general multiplicity),
// a job with the sites' occupancies (a full site 1), a bare structure file
// of the suite with them (Title, Cell, Spgr and Atom lines only, as the
// crystal calculator's rocksalt.cfl), that file saved by the calculator and
// opened again, cctbx's CIF with chemical occupancies, and that CIF job
// saved and opened again. Every form gives the same pattern file, the
// cctbx profile plus the default background of 20, and the same peak
// factors as cctbx's |F|^2 of one cell.
struct Site {
  const char* label;
  const char* symbol;
  float x, y, z;
  double u;    // Uiso, as the CIF gives it
  double occ;  // chemical occupancy
  int mult;    // site multiplicity
};
struct Occupancy_Case {
  const char* name;     // reference case; the CIF is data/<cif> (none: no CIF forms)
  const char* cif;
  const char* pattern;  // reference profile at the default conditions
  const char* cell;
  const char* group;
  int general;          // general multiplicity
  std::vector<Site> sites;
};
constexpr double Eight_Pi2 = 78.95683520871486;
const Occupancy_Case Occupancy_Cases[] = {
    {"SrTiO3_def", "SrTiO3_def_cctbx.cif", "SrTiO3_def_NUC_default",
     "Cell   3.9000   3.9000   3.9000   90.00   90.00   90.00", "Spgr  P m -3 m", 48,
     {{"Sr", "Sr", 0.5f, 0.5f, 0.5f, 0.0056, 0.9, 1},
      {"Ti", "Ti", 0.0f, 0.0f, 0.0f, 0.0043, 1.0, 1},
      {"O", "O", 0.5f, 0.0f, 0.0f, 0.0067, 0.95, 3}}},
    {"P21c_part", "P21c_part_cctbx.cif", "P21c_part_NUC_default",
     "Cell   5.1000   7.3000   6.2000   90.00  103.50   90.00", "Spgr  P 1 21/c 1", 4,
     {{"Mn1", "Mn", 0.0f, 0.0f, 0.0f, 0.0077, 0.7, 2},
      {"O1", "O", 0.231f, 0.118f, 0.307f, 0.0108, 1.0, 4},
      {"O2", "O", 0.652f, 0.371f, 0.094f, 0.0117, 0.8, 4},
      {"C1", "C", 0.417f, 0.213f, 0.781f, 0.0139, 1.0, 4}}},
    // The fully occupied structure of the references (Biso 0.61 .. 1.10).
    {"P21c", "P21c_cctbx.cif", "P21c_NUC_default",
     "Cell   5.1000   7.3000   6.2000   90.00  103.50   90.00", "Spgr  P 1 21/c 1", 4,
     {{"Mn1", "Mn", 0.0f, 0.0f, 0.0f, 0.61 / Eight_Pi2, 1.0, 2},
      {"O1", "O", 0.231f, 0.118f, 0.307f, 0.85 / Eight_Pi2, 1.0, 4},
      {"O2", "O", 0.652f, 0.371f, 0.094f, 0.92 / Eight_Pi2, 1.0, 4},
      {"C1", "C", 0.417f, 0.213f, 0.781f, 1.10 / Eight_Pi2, 1.0, 4}}},
    // The crystal calculator's rock salt (examples/crystal_calculator/rocksalt.cfl).
    {"NaCl", nullptr, "NaCl_NUC_default",
     "Cell   5.6402   5.6402   5.6402   90.00   90.00   90.00", "Spgr  F m -3 m", 192,
     {{"Na", "Na", 0.0f, 0.0f, 0.0f, 0.60 / Eight_Pi2, 1.0, 4},
      {"Cl", "Cl", 0.5f, 0.5f, 0.5f, 0.80 / Eight_Pi2, 1.0, 4}}},
};

// The template's lines (a blank POWfile: the pattern file is named from the
// job's code) with the structure's cell, group and atoms, each occupancy
// the chemical one times `factor(site)`.
std::string template_job(const Occupancy_Case& k, const std::function<double(const Site&)>& factor) {
  std::string out;
  for (const std::string& line : pc::Powder_Template_Lines()) {
    if (line.rfind("Cell", 0) == 0) {
      out += std::string(k.cell) + "\n";
    } else if (line.rfind("Spgr", 0) == 0) {
      out += std::string(k.group) + "\n";
    } else if (line.rfind("Atom", 0) == 0) {
      if (line.find(" Sr ") == std::string::npos) continue;  // all the atoms in place of the first
      for (const Site& a : k.sites) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Atom  %-4s %-3s %8.4f %8.4f %8.4f %10.6f %10.7f\n", a.label, a.symbol, a.x, a.y,
                      a.z, Eight_Pi2 * a.u, a.occ * factor(a));
        out += buf;
      }
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// A structure file of the suite: a title, the cell, the group and the
// atoms with their occupancies, no keyword of the calculator.
std::string structure_file(const Occupancy_Case& k) {
  std::string out = std::string("Title  ") + k.name + "\n" + k.cell + "\n" + k.group + "\n";
  for (const Site& a : k.sites) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Atom  %-4s %-3s %8.4f %8.4f %8.4f %10.6f %6.3f\n", a.label, a.symbol, a.x, a.y, a.z,
                  Eight_Pi2 * a.u, a.occ);
    out += buf;
  }
  return out;
}

// The values of a pattern file (after its title and range lines).
std::vector<double> pattern_file_values(const std::string& name) {
  std::istringstream in(read_file(name));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> y;
  for (double v = 0; in >> v;) y.push_back(v);
  return y;
}

TEST_F(Pattern, EveryOccupancyFormGivesOnePatternAndCctbxIntensities) {
  for (const Occupancy_Case& k : Occupancy_Cases) {
    SCOPED_TRACE(k.name);
    const Reference_Case& ref = reference_case(k.name, "NUC");
    ASSERT_FALSE(ref.rows.empty());
    auto want = reference_pattern(k.pattern);
    ASSERT_FALSE(want.empty());
    const double top = *std::max_element(want.begin(), want.end());
    const double general = k.general;
    reset_job();
    const struct {
      const char* form;
      std::string text;  // the job file, or empty for the CIF
      bool saved;        // saved by the calculator and opened again
    } forms[] = {
        {"template", template_job(k, [](const Site& a) { return double(a.mult); }), false},
        {"shares", template_job(k, [general](const Site& a) { return a.mult / general; }), false},
        {"occupancies", template_job(k, [](const Site&) { return 1.0; }), false},
        {"structure file", structure_file(k), false},
        {"structure file saved", structure_file(k), true},
        {"cif", "", false},
        {"cif saved", "", true},
    };
    for (const auto& f : forms) {
      SCOPED_TRACE(f.form);
      if (f.text.empty() && k.cif == nullptr) continue;
      reset_job();
      std::string code = std::string(k.name) + "_" + (f.text.empty() ? "cif" : f.form);
      std::replace(code.begin(), code.end(), ' ', '_');
      if (!f.text.empty()) {
        write_file(code + ".cfl", f.text);
        pc::Powder_Job.Input_File = code + ".cfl";
      } else {
        fs::copy_file(fs::path(QV_POWDER_DATA) / k.cif, code + ".cif", fs::copy_options::overwrite_existing);
        pc::Powder_Job.Input_File = code + ".cif";
      }
      pc::Powder_Job.File_Code = code;
      pc::Read_Powder_Input();
      ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
      if (f.saved) {
        // Grelland's job file of the import, saved under a name of its own
        // (Save as) and opened as a job.
        qv::guikit_session::test::Harness h;
        h.script().answer_file(code + "_saved.cfl");
        pc::Powder_Job.File_Code.blank();
        ASSERT_TRUE(pc::Save_Powder_Input());
        ASSERT_TRUE(h.passed()) << h.report();
        reset_job();
        pc::Powder_Job.Input_File = code + "_saved.cfl";
        pc::Powder_Job.File_Code = code + "_saved";
        pc::Read_Powder_Input();
        ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
      }
      // Neutrons at 1.56 over 1 to 140 degrees, background 20, in every form.
      const auto& c = pc::Powder_Conditions;
      EXPECT_EQ(c.Job, 1);
      EXPECT_FLOAT_EQ(c.Lambda, 1.56f);
      EXPECT_FLOAT_EQ(c.Bkg, 20.0f);
      std::string why;
      ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
      const std::string file(pc::Powder_Job.Pattern_File.trimmed());
      ASSERT_TRUE(pc::Write_Powder_Pattern_File(file, pc::Powder_Job.Sim_Pattern, c.Bkg, why)) << why;
      for (std::size_t i = 0; i < k.sites.size(); ++i)
        EXPECT_EQ(pc::Powder_Job.Atom_List.Atoms[i].Mult, k.sites[i].mult) << k.sites[i].label;

      // The written pattern: the cctbx profile on the background.
      const auto y = pattern_file_values(file);
      ASSERT_EQ(y.size(), want.size());
      double worst = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < y.size(); ++i)
        if (std::fabs(y[i] - 20.0 - want[i]) > worst) worst = std::fabs(y[i] - 20.0 - want[i]), at = i;
      EXPECT_LE(worst, 1e-4 * top) << "at 2theta " << 1.0 + 0.05 * double(at) << ": " << y[at] << " for "
                                   << want[at] + 20.0;

      // Each reflection's peak factor, with |F|^2 of one cell.
      double strongest = 0;
      for (const auto& row : ref.rows) strongest = std::max(strongest, reference_factor(row, ref.volume, 1.56));
      int checked = 0;
      for (const auto& r : pc::Powder_Job.Sim_Reflections.Ref) {
        const auto it = ref.index.find({r.H[0], r.H[1], r.H[2]});
        if (r.S == 0.0f || it == ref.index.end()) continue;
        const auto& row = ref.rows[static_cast<std::size_t>(it->second)];
        const double factor = reference_factor(row, ref.volume, 1.56);
        EXPECT_EQ(r.Mult, row.mult) << row.h << " " << row.k << " " << row.l;
        EXPECT_NEAR(peak_factor(r, 1.56f), factor, 1e-4 * std::max(factor, 1e-2 * strongest))
            << row.h << " " << row.k << " " << row.l;
        ++checked;
      }
      EXPECT_GE(checked, static_cast<int>(ref.rows.size()) - 1);
    }
  }
}

// The suite's examples as a user opens them: the crystal calculator's
// rocksalt.cfl (full sites, Occ 1.0) and the converter's quartz.cif (O12
// anisotropic with its U_iso_or_equiv) give cctbx's profiles of full NaCl
// and of quartz with each atom's U_iso_or_equiv, on the background.
TEST_F(Pattern, TheSuitesExamplesGiveCctbxPatterns) {
  const struct {
    const char* file;     // under examples/
    const char* pattern;  // reference profile at the default conditions
  } cases[] = {
      {"crystal_calculator/rocksalt.cfl", "NaCl_NUC_default"},
      {"cif_to_pcr/quartz.cif", "quartz_NUC_default"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    reset_job();
    const fs::path from = fs::path(QV_EXAMPLES) / k.file;
    fs::copy_file(from, from.filename(), fs::copy_options::overwrite_existing);
    pc::Powder_Job.Input_File = from.filename().string();
    pc::Powder_Job.File_Code = from.stem().string();
    pc::Read_Powder_Input();
    ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
    std::string why;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    const auto want = reference_pattern(k.pattern);
    const auto& y = pc::Powder_Job.Sim_Pattern.y_calc;
    ASSERT_EQ(y.size(), want.size());
    const double top = *std::max_element(want.begin(), want.end());
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
      if (std::fabs(y[i] - want[i]) > worst) worst = std::fabs(y[i] - want[i]), at = i;
    EXPECT_LE(worst, 1e-4 * top) << "at 2theta " << 1.0 + 0.05 * double(at) << ": " << y[at] << " for " << want[at];
    // The supercell of one cell, its atoms at their places, gives the same.
    pc::Powder_Job.Supercell_On = true;
    pc::Powder_Job.Supercell_Size = {1, 1, 1};
    pc::Powder_Job.Random_Box = 0.0f;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    ASSERT_EQ(y.size(), want.size());
    worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - want[i]));
    EXPECT_LE(worst, 1e-4 * top) << "supercell";
  }
}

// |Fc| of one cell in 10^-12 cm, by hand: Sr at 1/2 1/2 1/2, Ti at 0 0 0,
// O at 1/2 0 0, 0 1/2 0, 0 0 1/2 (Fermi lengths 0.702, -0.3438, 0.5803),
// each with exp(-B s^2); the template's O is written 3.000 (occupancy x 3),
// the listing's Mult is the site multiplicity.
TEST_F(Pattern, StructureFactorsOfOneCellAndSiteMultiplicities) {
  load("SrTiO3", 1, 1.56f);
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const int mult[] = {1, 1, 3};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pc::Powder_Job.Atom_List.Atoms[static_cast<std::size_t>(i)].Mult, mult[i]);
  EXPECT_FLOAT_EQ(pc::Powder_Job.Occupancy_Divisor, 48.0f);
  const auto hand = [](int h, int k, int l) {
    const double s2 = (h * h + k * k + l * l) / (4.0 * 3.9 * 3.9);
    const auto sg = [](int n) { return n % 2 == 0 ? 1.0 : -1.0; };
    return 0.702 * std::exp(-0.44 * s2) * sg(h + k + l) - 0.3438 * std::exp(-0.34 * s2) +
           0.5803 * std::exp(-0.53 * s2) * (sg(h) + sg(k) + sg(l));
  };
  int checked = 0;
  for (const auto& r : pc::Powder_Job.Sim_Reflections.Ref) {
    if (r.S <= 0.0f || r.S > 0.5f) continue;
    const double want = hand(r.H[0], r.H[1], r.H[2]);
    EXPECT_NEAR(r.Fc, std::fabs(want), 1e-5) << r.H[0] << " " << r.H[1] << " " << r.H[2];
    EXPECT_NEAR(r.F_Real, want, 1e-5) << r.H[0] << " " << r.H[1] << " " << r.H[2];
    ++checked;
  }
  EXPECT_GE(checked, 8);
  // The same structure with the site's share as occupancy (a CIF's way):
  // the same structure factors.
  const auto per_site = pc::Powder_Job.Sim_Reflections;
  auto& atoms = pc::Powder_Job.Atom_List.Atoms;
  atoms[0].Occ = 1.0f / 48;
  atoms[1].Occ = 1.0f / 48;
  atoms[2].Occ = 3.0f / 48;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  EXPECT_FLOAT_EQ(pc::Powder_Job.Occupancy_Divisor, 1.0f);
  ASSERT_EQ(pc::Powder_Job.Sim_Reflections.NRef, per_site.NRef);
  for (int i = 0; i < per_site.NRef; ++i)
    EXPECT_NEAR(pc::Powder_Job.Sim_Reflections.Ref[static_cast<std::size_t>(i)].Fc,
                per_site.Ref[static_cast<std::size_t>(i)].Fc, 1e-5);
}

// Which form a job's occupancies are in (the site's share occupancy x m /
// M, the site's occupancy, or the template's occupancy x m) is told by the
// fullest site: the form in which it comes nearest to full, over full
// counting double. Shares rounded to three decimals or refined over a full
// site stay shares; the template's form with partly occupied sites stays
// the template's form; a job that gives every site 1 gives full sites.
// |F(1 1 1)| of one cell by hand from the chemical occupancies the form
// gives (Fermi lengths 0.702, -0.3438, 0.5803; Sr and O signs -1).
TEST_F(Pattern, OccupancyFormIsToldByTheFullestSite) {
  using F = pc::Occupancy_Form;
  const struct {
    const char* what;
    float sr, ti, o;  // as the job gives them (sites of multiplicity 1, 1, 3 of 48)
    F form;
  } cases[] = {
      {"template", 1.0f, 1.0f, 3.0f, F::Template},
      {"template, partly occupied", 0.9f, 1.0f, 2.85f, F::Template},
      {"template, Sr at 0.2", 0.2f, 1.0f, 3.0f, F::Template},
      {"template, O at a half", 1.0f, 1.0f, 1.5f, F::Template},
      {"template, every site at a half", 0.5f, 0.5f, 1.5f, F::Template},
      {"shares", 1.0f / 48, 1.0f / 48, 3.0f / 48, F::Shares},
      {"shares to three decimals", 0.021f, 0.021f, 0.063f, F::Shares},
      {"shares refined 3 % over full", 0.0215f, 0.0208333f, 0.0625f, F::Shares},
      {"shares refined 20 % over full", 0.025f, 0.0208333f, 0.0625f, F::Shares},
      {"shares of a full general site refined to 1.002", 0.0208333f, 0.0208333f, 0.0625f * 1.002f, F::Shares},
      {"occupancies", 1.0f, 1.0f, 1.0f, F::Occupancies},
      {"occupancies, O at 0.9", 1.0f, 1.0f, 0.9f, F::Occupancies},
      {"occupancies, every site partly", 0.8f, 0.9f, 0.7f, F::Occupancies},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    load("SrTiO3", 1, 1.56f);
    auto& atoms = pc::Powder_Job.Atom_List.Atoms;
    atoms[0].Occ = k.sr, atoms[1].Occ = k.ti, atoms[2].Occ = k.o;
    std::string why;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    EXPECT_EQ(pc::Powder_Job.Occ_Form, k.form);
    EXPECT_FLOAT_EQ(pc::Powder_Job.Occupancy_Divisor, k.form == F::Template ? 48.0f : 1.0f);
    const auto chemical = [&](double occ, int m) {
      return k.form == F::Shares ? occ * 48 / m : k.form == F::Occupancies ? occ : occ / m;
    };
    const double s2 = 3 / (4.0 * 3.9 * 3.9);
    const double want = std::fabs(-chemical(k.sr, 1) * 0.702 * std::exp(-0.44 * s2) -
                                  chemical(k.ti, 1) * 0.3438 * std::exp(-0.34 * s2) -
                                  chemical(k.o, 3) * 3 * 0.5803 * std::exp(-0.53 * s2));
    bool found = false;
    for (const auto& r : pc::Powder_Job.Sim_Reflections.Ref)
      if (r.H == std::array<int, 3>{1, 1, 1}) {
        EXPECT_NEAR(r.Fc, want, 1e-5);
        found = true;
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(Pattern, ProfileAgreesWithNumpy) {
  for (const Case& k : Cases)
    for (const bool sharp : {true, false}) {
    SCOPED_TRACE(std::string(k.name) + " " + k.radiation + (sharp ? " sharp" : " default"));
    load(k.name, k.job, k.lambda);
    if (sharp) sharp_peaks();
    std::string why;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    auto want = reference_pattern(std::string(k.name) + "_" + k.radiation + (sharp ? "_sharp" : "_default"));
    for (double& v : want) v /= k.per_cell * k.per_cell;
    const auto& y = pc::Powder_Job.Sim_Pattern.y_calc;
    ASSERT_EQ(y.size(), want.size());
    const double top = *std::max_element(want.begin(), want.end());
    ASSERT_GT(top, 0);
    double worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - want[i]));
    EXPECT_LE(worst, 1e-4 * top);
  }
}

TEST_F(Pattern, IsolatedPeaksHoldTheirPeakFactor) {
  // On a 0.01 degree step the sum of a 0.05 degree peak over +-0.3 degrees
  // (six widths) is its area; no other reflection lies within 0.6 degrees.
  for (const Case& k : Cases) {
    SCOPED_TRACE(std::string(k.name) + " " + k.radiation);
    load(k.name, k.job, k.lambda);
    sharp_peaks();
    pc::Powder_Conditions.Step = 0.01f;
    std::string why;
    ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
    const auto& p = pc::Powder_Job.Sim_Pattern;
    std::vector<double> tth;
    for (const auto& r : pc::Powder_Job.Sim_Reflections.Ref)
      tth.push_back(r.S > 0 ? 2.0 * qv::math::Asin_Degrees(r.S * k.lambda) : -100.0);
    int checked = 0;
    for (std::size_t j = 0; j < tth.size(); ++j) {
      const auto& r = pc::Powder_Job.Sim_Reflections.Ref[j];
      if (tth[j] < 5 || tth[j] > 135 || r.Fc * r.Fc < 1e-6) continue;
      bool alone = true;
      for (std::size_t q = 0; q < tth.size(); ++q)
        if (q != j && std::fabs(tth[q] - tth[j]) < 0.6) alone = false;
      if (!alone) continue;
      double area = 0;
      for (int i = 0; i < p.npts; ++i)
        if (std::fabs(p.x[static_cast<std::size_t>(i)] - tth[j]) <= 0.3) area += p.y_calc[static_cast<std::size_t>(i)];
      area *= p.step;
      const double want = peak_factor(r, k.lambda);
      EXPECT_NEAR(area, want, 5e-3 * want) << r.H[0] << " " << r.H[1] << " " << r.H[2];
      ++checked;
    }
    EXPECT_GE(checked, 2);
  }
}

class Supercell : public Scratch {};

TEST_F(Supercell, OneCellIsTheFullCellAndThePlainPattern) {
  load("SrTiO3", 1, 1.56f);
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const auto plain = pc::Powder_Job.Sim_Pattern.y_calc;
  pc::Powder_Job.Supercell_On = true;
  pc::Powder_Job.Supercell_Size = {1, 1, 1};
  pc::Powder_Job.Random_Box = 0.0f;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const auto& atoms = pc::Powder_Job.Calc_Atoms;
  ASSERT_EQ(atoms.N_Atoms, 5);  // Sr, Ti and three O
  int oxygens = 0;
  for (const auto& a : atoms.Atoms) {
    EXPECT_TRUE(a.Label.trimmed().ends_with("_000000")) << a.Label.trimmed();
    // Occ x 48 / site multiplicity (1 x 48, 3 x 48 / 3) over the 48 general
    // positions, as the template's occupancies are occupancy x multiplicity.
    EXPECT_FLOAT_EQ(a.Occ, 1.0f) << a.Label.trimmed();
    if (a.Chem_Symbol.trimmed() == "O") ++oxygens;
  }
  EXPECT_EQ(oxygens, 3);
  EXPECT_EQ(pc::Powder_Job.P1_Group.Multiplicity, 1);
  const auto& y = pc::Powder_Job.Sim_Pattern.y_calc;
  ASSERT_EQ(y.size(), plain.size());
  const double top = *std::max_element(plain.begin(), plain.end());
  for (std::size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], plain[i], 1e-4 * top) << i;
}

TEST_F(Supercell, TwoByTwoByOneGivesFourTimesThePlainPattern) {
  // Scale is 1/V of the cell used: four cells sum to F^2 x 16 over 4 V.
  load("P21c", 1, 1.56f);
  pc::Powder_Conditions.Thmax = 70.0f;
  pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const auto plain = pc::Powder_Job.Sim_Pattern.y_calc;
  pc::Powder_Job.Supercell_On = true;
  pc::Powder_Job.Supercell_Size = {2, 2, 1};
  pc::Powder_Job.Random_Box = 0.0f;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  EXPECT_EQ(pc::Powder_Job.Calc_Atoms.N_Atoms, 4 * (2 + 4 + 4 + 4));
  const auto& y = pc::Powder_Job.Sim_Pattern.y_calc;
  ASSERT_EQ(y.size(), plain.size());
  const double top = *std::max_element(plain.begin(), plain.end());
  for (std::size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], 4.0 * plain[i], 4e-4 * top) << i;
}

TEST_F(Supercell, RandomDisplacementsAreUniformAndDampTheBraggPeaks) {
  load("SrTiO3", 1, 1.56f);
  pc::Powder_Conditions.Thmax = 60.0f;
  pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  auto& job = pc::Powder_Job;
  job.Supercell_On = true;
  job.Supercell_Size = {6, 6, 6};
  job.Random_Box = 0.0f;
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const auto ideal_atoms = job.Calc_Atoms;
  const auto ideal = job.Sim_Reflections;
  const float w = 0.3f;
  job.Random_Box = w;
  qv::runtime::Set_Random_Seed(20261228, 4711);
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  ASSERT_EQ(job.Calc_Atoms.N_Atoms, ideal_atoms.N_Atoms);
  ASSERT_EQ(job.Calc_Atoms.N_Atoms, 6 * 6 * 6 * 5);

  // Kolmogorov-Smirnov against the uniform distribution on [-w/2, w/2]
  // along each axis, at the 1 % level (critical value 1.628 / sqrt(n)).
  const double a = 3.9;
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double> u;
    for (int i = 0; i < job.Calc_Atoms.N_Atoms; ++i) {
      const double d = (job.Calc_Atoms.Atoms[static_cast<std::size_t>(i)].X[axis] -
                        ideal_atoms.Atoms[static_cast<std::size_t>(i)].X[axis]) * 6 * a;
      ASSERT_LE(std::fabs(d), w / 2 + 1e-5);
      u.push_back((d + w / 2) / w);
    }
    std::sort(u.begin(), u.end());
    double dmax = 0;
    const double n = static_cast<double>(u.size());
    for (std::size_t i = 0; i < u.size(); ++i)
      dmax = std::max({dmax, (i + 1) / n - u[i], u[i] - i / n});
    EXPECT_LT(dmax, 1.628 / std::sqrt(n)) << "axis " << axis;
  }

  // The Bragg reflections (super-cell indices divisible by 6): intensity times
  // the product of sinc^2(pi h_i w / a) over the axes, h the cell's indices.
  std::vector<std::pair<double, std::size_t>> bragg;
  for (std::size_t j = 0; j < ideal.Ref.size(); ++j) {
    const auto& h = ideal.Ref[j].H;
    if (h[0] % 6 == 0 && h[1] % 6 == 0 && h[2] % 6 == 0 && ideal.Ref[j].S > 0)
      bragg.emplace_back(ideal.Ref[j].Fc * ideal.Ref[j].Fc, j);
  }
  std::sort(bragg.rbegin(), bragg.rend());
  ASSERT_GE(bragg.size(), 10u);
  for (std::size_t q = 0; q < 10; ++q) {
    const std::size_t j = bragg[q].second;
    ASSERT_EQ(job.Sim_Reflections.Ref[j].H, ideal.Ref[j].H);
    double damp = 1;
    for (int axis = 0; axis < 3; ++axis) {
      const double x = M_PI * (ideal.Ref[j].H[axis] / 6) * w / a;
      const double s = x == 0 ? 1.0 : std::sin(x) / x;
      damp *= s * s;
    }
    const double ratio = double(job.Sim_Reflections.Ref[j].Fc) * job.Sim_Reflections.Ref[j].Fc / bragg[q].first;
    EXPECT_NEAR(ratio, damp, 0.05 * damp) << ideal.Ref[j].H[0] << " " << ideal.Ref[j].H[1] << " " << ideal.Ref[j].H[2];
  }
}

// The list an expansion fills may hold another calculation's records, more,
// fewer or as many, with fields the later steps set: every record comes out
// as into an empty list, and nothing is left beyond the count.
TEST_F(Supercell, AnExpansionIntoAUsedListEqualsOneIntoAnEmptyList) {
  pc::Full_Cell_Atoms cell;
  cell.position = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.25f}, {0.25f, 0.75f, 0.5f}};
  cell.species = {"Sr", "Ti", "O"};
  cell.occupancy = {1.0f, 0.5f, 3.0f};
  cell.biso = {0.4f, 0.3f, 0.7f};
  const std::array<int, 3> size{2, 3, 2};
  const std::array<float, 3> hw{0.02f, 0.03f, 0.01f};
  qv::atoms::Atom_Site_List_Type expected;
  qv::runtime::Set_Random_Seed(11, 13);
  ASSERT_EQ(pc::Build_Random_Supercell(cell, 3, size, hw, expected, false), 36);
  ASSERT_EQ(expected.Atoms.size(), 36u);
  EXPECT_EQ(expected.Atoms[35].Label.trimmed(), "O_010201");

  const auto dirty = [](int n) {
    qv::atoms::Atom_Site_List_Type list;
    qv::atoms::Allocate_Atom_List(n, list);
    for (auto& a : list.Atoms) {
      a.Label = "Stale_label";
      a.Z = 38;
      a.Mult = 4;
      a.Index = {1, 2, 3, 4, 5};
      a.U_Type = "b_ij";
      a.U[0] = 0.01f;
      a.Free_Var[3] = 2.0f;
      a.Info = "stale";
    }
    return list;
  };
  const struct {
    const char* what;
    int held;
  } cases[] = {{"empty", 0}, {"fewer", 20}, {"as many", 36}, {"more", 50}, {"over twice as many", 200}};
  for (const auto& c : cases) {
    auto list = dirty(c.held);
    qv::runtime::Set_Random_Seed(11, 13);
    ASSERT_EQ(pc::Build_Random_Supercell(cell, 3, size, hw, list, false), 36) << c.what;
    EXPECT_EQ(list.N_Atoms, 36) << c.what;
    ASSERT_EQ(list.Atoms.size(), 36u) << c.what;
    for (std::size_t i = 0; i < 36; ++i) {
      const auto& a = list.Atoms[i];
      const auto& e = expected.Atoms[i];
      EXPECT_EQ(a.Label, e.Label) << c.what << " " << i;
      EXPECT_EQ(a.Species, e.Species) << c.what << " " << i;
      EXPECT_EQ(a.Chem_Symbol, e.Chem_Symbol) << c.what << " " << i;
      for (int q = 0; q < 3; ++q) EXPECT_EQ(a.X[q], e.X[q]) << c.what << " " << i;
      EXPECT_EQ(a.Occ, e.Occ) << c.what << " " << i;
      EXPECT_EQ(a.Biso, e.Biso) << c.what << " " << i;
      EXPECT_EQ(a.Z, 0) << c.what << " " << i;
      EXPECT_EQ(a.Mult, 1) << c.what << " " << i;  // every site of P 1
      EXPECT_EQ(a.Index, (std::array<int, 5>{})) << c.what << " " << i;
      EXPECT_EQ(a.U_Type, "none") << c.what << " " << i;
      EXPECT_EQ(a.U[0], 0.0f) << c.what << " " << i;
      EXPECT_EQ(a.Free_Var[3], 0.0f) << c.what << " " << i;
      EXPECT_EQ(a.Info, "None") << c.what << " " << i;
    }
    // Storage is kept only while it is at most twice the need.
    EXPECT_LE(list.Atoms.capacity(), 72u) << c.what;
  }
}

TEST_F(Supercell, LabelsClockSeedAndLimits) {
  EXPECT_EQ(pc::Supercell_Label("O", 10, 0, 5), "O_100005");
  EXPECT_EQ(pc::Supercell_Label("Sr", 0, 1, 2), "Sr_000102");
  EXPECT_EQ(pc::Supercell_Label("Ti", 100, 3, 4), "Ti_**0304");

  // Two calculations of one job differ: the source is seeded from the clock.
  load("SrTiO3", 1, 1.56f);
  pc::Powder_Conditions.Thmax = 30.0f;
  pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  auto& job = pc::Powder_Job;
  job.Supercell_On = true;
  job.Supercell_Size = {2, 1, 1};
  job.Random_Box = 0.2f;
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why)) << why;
  const auto first = job.Calc_Atoms;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why)) << why;
  bool differ = false;
  for (int i = 0; i < first.N_Atoms; ++i)
    if (first.Atoms[static_cast<std::size_t>(i)].X[0] != job.Calc_Atoms.Atoms[static_cast<std::size_t>(i)].X[0])
      differ = true;
  EXPECT_TRUE(differ);
  // Positions are not brought back into the cell: atoms at 0 displaced
  // downwards keep their negative coordinates.
  bool negative = false;
  for (const auto& a : job.Calc_Atoms.Atoms) negative = negative || a.X[0] < 0 || a.X[1] < 0 || a.X[2] < 0;
  EXPECT_TRUE(negative);

  // A supercell beyond the limit is refused before anything is made.
  job.Supercell_Size = {200, 200, 200};
  const int before = job.Calc_Atoms.N_Atoms;
  EXPECT_FALSE(pc::Compute_Powder_Pattern(why));
  EXPECT_EQ(why, " => SuperCell too large: 40000000 atoms (limit 1000000)");
  EXPECT_EQ(job.Calc_Atoms.N_Atoms, before);
}

}  // namespace
