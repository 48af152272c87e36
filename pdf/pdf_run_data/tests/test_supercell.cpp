// Lattice translations against their hand-derived cases and a brute force in
// double precision; super-cell atoms against cctbx's expansion to P 1
// (data/supercell_refs.txt, written by data/gen_supercell_refs.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type cl;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cl);
  return cl;
}

// Length of the translation t after the cell's orthogonalising matrix is applied, summed in double
// so that rounding in the sums does not blur the comparisons. The matrix counts its rows and
// columns from 1, the translation from 0, hence the j - 1.
double length(const cell::Cell_Type& cl, const Lattice_Translation& t) {
  double s = 0;
  for (int r = 1; r <= 3; ++r) {
    double v = 0;
    for (int j = 1; j <= 3; ++j) v += static_cast<double>(cl.Cr_Orth_cel(r, j)) * t[static_cast<std::size_t>(j - 1)];
    s += v * v;
  }
  return std::sqrt(s);
}

// The box the translations are scanned in: its count as the scan makes it,
// and a range beyond the limit stops the program before anything is held.
TEST(LatticeTranslations, TheBoxAndItsLimit) {
  const cell::Cell_Type cubic = make_cell(4, 4, 4, 90, 90, 90);
  // R = 10 + 4 sqrt 3 = 16.93: n = NINT(4.23) + 2 = 6, 13^3 points.
  EXPECT_EQ(Lattice_Translation_Box(cubic, 10.0f), 13LL * 13 * 13);
  // A zero edge gives no finite number of cells along it, so the count is the largest long long,
  // which is above whatever limit it is compared with.
  EXPECT_EQ(Lattice_Translation_Box(make_cell(0, 4, 4, 90, 90, 90), 10.0f), std::numeric_limits<long long>::max());
  runtime::Connect_Unit_To_Memory(6);
  // The stop path waits for one line on unit 5 before it ends; this newline answers it.
  runtime::Connect_Unit_To_Memory(5, "\n");
  // Throwing from the exit handler brings control back to the test in place of ending the process;
  // the status travels as the thrown int.
  runtime::Set_Exit_Handler([](int s) { throw s; });
  int status = -1;
  int n = 0;
  std::vector<Lattice_Translation> t;
  try {
    Get_Lattice_Translations(cubic, 0.0f, 1000.0f, n, t);
  } catch (int s) {
    status = s;
  }
  const std::string out = runtime::Memory_Unit_Output(6);
  // Units and exit handler are shared by the whole test program, so both are put back before the
  // checks; a later test would otherwise write into this memory unit or throw on a stop.
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  EXPECT_EQ(status, 1);
  // The figures follow from the cubic cell: 1000 + 4 sqrt 3 = 1006.93, a quarter of it rounds to
  // 252, plus 2 is 254, and (2 * 254 + 1)^3 = 509^3 = 131872229. A search is used because the stop
  // path writes other lines around this one.
  EXPECT_NE(out.find(" => The lattice translations up to 1006.93 angstrom would fill a box of 131872229 points: at "
                     "most 8000000 are allowed"),
            std::string::npos)
      << out;
  EXPECT_TRUE(t.empty());
}

TEST(LatticeTranslations, TheCubicCasesAndTheBodyDiagonal) {
  const cell::Cell_Type cubic = make_cell(4, 4, 4, 90, 90, 90);
  std::vector<Lattice_Translation> t;
  int n = 0;
  float dmax = 0;
  // The scan reaches rmax + dmax = 2 + 6.93 = 8.93 angstroms. The next shell, (2,1,0) at 4 sqrt 5
  // = 8.94, falls just outside, which leaves 32 translations and the origin.
  Get_Lattice_Translations(cubic, 1.0f, 2.0f, n, t, &dmax);
  EXPECT_NEAR(dmax, 4 * std::sqrt(3.0f), 1e-5);
  ASSERT_EQ(n, 33);
  EXPECT_EQ(t[0], (Lattice_Translation{0, 0, 0}));
  // Shells of 4, 4 sqrt 2, 4 sqrt 3 and 8 angstroms: 6, 12, 8 and 6.
  std::map<long, int> shells;
  // Lengths are rounded to thousandths of an angstrom to serve as whole-number keys; 4 sqrt 2 =
  // 5.65685 becomes 5657.
  for (int m = 1; m < n; ++m) ++shells[std::lround(length(cubic, t[static_cast<std::size_t>(m)]) * 1000)];
  EXPECT_EQ(shells, (std::map<long, int>{{4000, 6}, {5657, 12}, {6928, 8}, {8000, 6}}));
  Get_Lattice_Translations(cubic, 0.0f, 0.0f, n, t);
  // The origin, 6 edges and 12 face diagonals make 19. The eight translations of length 4 sqrt 3
  // lie on the upper limit itself, which is excluded.
  EXPECT_EQ(n, 19);
  const cell::Cell_Type hex = make_cell(3, 4, 5, 90, 90, 120);
  Get_Lattice_Translations(hex, 0.0f, 1.0f, n, t, &dmax);
  // dmax is the longest of the body diagonals, not simply a + b + c: at 120 degrees a - b is the
  // longer face diagonal, 9 + 16 + 12 = 37, and c adds 25 to make 62.
  EXPECT_NEAR(dmax, std::sqrt(62.0f), 1e-4);
  // rmin - dmax above 0.1 leaves the short ones out, the origin first still.
  Get_Lattice_Translations(cubic, 20.0f, 21.0f, n, t, &dmax);
  EXPECT_EQ(t[0], (Lattice_Translation{0, 0, 0}));
  for (int m = 1; m < n; ++m) EXPECT_GE(length(cubic, t[static_cast<std::size_t>(m)]), 20.0 - dmax - 1e-3);
}

TEST(LatticeTranslations, TriclinicCellsMatchABruteForce) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> len(3.0f, 9.0f), ang(70.0f, 115.0f), r(2.0f, 12.0f);
  for (int trial = 0; trial < 10; ++trial) {
    const cell::Cell_Type cl = make_cell(len(rng), len(rng), len(rng), ang(rng), ang(rng), ang(rng));
    if (cl.Volume <= 0) continue;
    const float rmin = r(rng), rmax = rmin + r(rng);
    std::vector<Lattice_Translation> t;
    int n = 0;
    float dmax = 0;
    Get_Lattice_Translations(cl, rmin, rmax, n, t, &dmax);
    // The same limits as the scan: the upper one is exclusive, the lower one is never below 0.1.
    // That floor shuts out the origin, so the expected list starts with its zero length already in
    // place.
    const double big = rmax + dmax, small = std::max<double>(rmin - dmax, 0.1);
    std::vector<double> want{0.0};
    // Edges are below 9 angstroms and rmax below 24, so the upper limit stays under 24 + 27 = 51;
    // with edges of at least 3 and these angles, forty cells each way reach beyond it.
    const int box = 40;
    for (int i = -box; i <= box; ++i)
      for (int j = -box; j <= box; ++j)
        for (int k = -box; k <= box; ++k) {
          const double d = length(cl, {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
          if (d >= small && d < big) want.push_back(d);
        }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(n, static_cast<int>(want.size())) << "trial " << trial;
    EXPECT_EQ(t[0], (Lattice_Translation{0, 0, 0}));
    // Lengths are compared, not vectors, since translations of equal length may come in either
    // order. Matching entry by entry against the sorted list also requires the result to run from
    // short to long.
    for (int m = 0; m < n; ++m)
      ASSERT_NEAR(length(cl, t[static_cast<std::size_t>(m)]), want[static_cast<std::size_t>(m)], 1e-3)
          << "trial " << trial << " entry " << m;
  }
}

// One reference structure: the atoms given to the generator, and the images expected from it,
// grouped under the label of the atom they come from.
struct Ref_Structure {
  std::string symbol;
  float cell[6];
  atoms::Atom_Site_List_Type atoms;
  std::map<std::string, std::vector<std::array<double, 9>>> images;  // x, y, z, U
};

// Reads one record a line, told apart by its first word. A structure line opens a new entry and
// the lines after it fill that entry, so it must come before any cell, atom or image line: back()
// needs an entry to exist.
std::vector<Ref_Structure> read_refs() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/supercell_refs.txt");
  std::vector<Ref_Structure> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      out.emplace_back();
      std::getline(s >> std::ws, out.back().symbol);
    } else if (key == "cell") {
      for (float& v : out.back().cell) s >> v;
    } else if (key == "atom") {
      atoms::Atom_Site_Type a;
      std::string label, el;
      s >> label >> el >> a.X[0] >> a.X[1] >> a.X[2];
      for (float& u : a.U) s >> u;
      a.Label = label;
      a.Chem_Symbol = el;
      a.Thermal_Type = "aniso";
      a.U_Type = "u_ij";
      a.Occ = 1.0f;
      out.back().atoms.Atoms.push_back(a);
      out.back().atoms.N_Atoms++;
    } else if (key == "image") {
      std::string label;
      std::array<double, 9> v{};
      s >> label;
      for (double& x : v) s >> x;
      out.back().images[label].push_back(v);
    }
  }
  return out;
}

// Distance between two fractional coordinates modulo 1, so that positions on either side of a cell
// face agree: 0.99999 and 0.00001 differ by 0.99998, which rounds to 1 and leaves 0.00002.
double frac_diff(double a, double b) {
  const double d = a - b;
  return std::fabs(d - std::round(d));
}

TEST(SupercellAtoms, UnitCellMatchesCctbxExpansion) {
  const auto refs = read_refs();
  ASSERT_EQ(refs.size(), 3u);
  // Each structure is taken by value because its atoms are given their multiplicity and occupancy
  // below, while refs stays constant.
  for (Ref_Structure ref : refs) {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(ref.symbol, g);
    ASSERT_GT(g.Multiplicity, 0) << ref.symbol;
    for (auto& a : ref.atoms.Atoms) {
      a.Mult = symmetry::Count_Position_Multiplicity(a.X, g);
      // The occupancy handed over is scaled by the site's share of the general multiplicity: 24
      // images in a group of 48 give 0.5, and the generated atoms must come back with 1.
      a.Occ = static_cast<float>(a.Mult) / static_cast<float>(g.Multiplicity);  // chemical occupancy 1
    }
    PDF_Phase_Type ph;
    atoms::Atom_Site_List_Type cell_atoms;
    Generate_Supercell_Atoms(1, ref.atoms, g, ph, cell_atoms);
    std::map<std::string, int> counts;
    for (int m = 0; m < cell_atoms.N_Atoms; ++m) {
      const auto& a = cell_atoms.Atoms[static_cast<std::size_t>(m)];
      const std::string label(runtime::Trim_Right(a.Label.view()));
      // Labels read parent, image number, cell indices, joined by underscores. Cutting at the
      // first one recovers the parent, so labels in the reference data must hold no underscore
      // themselves.
      const std::string parent = label.substr(0, label.find('_'));
      EXPECT_EQ(label.substr(label.size() - 7), "_000000");
      EXPECT_FLOAT_EQ(a.Occ, 1.0f) << label;  // the chemical occupancy
      ++counts[parent];
      // The cctbx image at the same place modulo 1, with the same U.
      bool found = false;
      for (const auto& im : ref.images.at(parent)) {
        if (frac_diff(im[0], a.X[0]) > 1e-5 || frac_diff(im[1], a.X[1]) > 1e-5 || frac_diff(im[2], a.X[2]) > 1e-5)
          continue;
        found = true;
        for (int k = 0; k < 6; ++k)
          EXPECT_NEAR(a.U[static_cast<std::size_t>(k)], im[static_cast<std::size_t>(3 + k)], 1e-6)
              << ref.symbol << " " << label << " U" << k;
      }
      EXPECT_TRUE(found) << ref.symbol << " " << label;
    }
    // The loop above shows that each generated atom has a reference image; the counts also catch
    // images that were never generated.
    for (const auto& [parent, images] : ref.images)
      EXPECT_EQ(counts[parent], static_cast<int>(images.size())) << ref.symbol << " " << parent;
  }
}

TEST(SupercellAtoms, SupercellShiftsAndOperatorTable) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("I m -3 m", g);
  atoms::Atom_Site_List_Type asym;
  atoms::Atom_Site_Type a;
  a.Label = "Fe1";
  a.Chem_Symbol = "Fe";
  a.X = {0.1f, 0.2f, 0.3f};  // general: M images, the centred ones included
  a.Mult = symmetry::Count_Position_Multiplicity(a.X, g);
  a.Occ = 1.0f;
  asym.Atoms.push_back(a);
  asym.N_Atoms = 1;
  Pdf_Run_Data = Pdf_Run_Data_Type{};
  PDF_Phase_Type ph;
  atoms::Atom_Site_List_Type one, two;
  // Filling the second phase first means that the later, larger call for phase 1 has to enlarge
  // the operator table without losing this column.
  Generate_Supercell_Atoms(2, asym, g, ph, one);  // phase 2 first
  const int k = one.N_Atoms;
  EXPECT_EQ(k, g.Multiplicity);
  // The table is stored column by column. With k rows the second phase begins at element k, which
  // is why it is read as k + m - 1 further down.
  const std::vector<int> phase2(Pdf_Run_Data.op_index.v.begin(), Pdf_Run_Data.op_index.v.end());
  ph.supcel = {2, 1, 1};
  Generate_Supercell_Atoms(1, asym, g, ph, two);
  ASSERT_EQ(two.N_Atoms, 2 * k);
  for (int m = 1; m <= k; ++m) {
    const auto& p = two.Atoms[static_cast<std::size_t>(m - 1)];
    // The second cell along a follows the complete first one, so the same image lies k places
    // later. Coordinates are fractions of the doubled cell, hence (x + 1) / 2 = x / 2 + 0.5.
    const auto& q = two.Atoms[static_cast<std::size_t>(m - 1 + k)];
    EXPECT_NEAR(q.X[0], p.X[0] + 0.5f, 1e-6);
    EXPECT_EQ(q.X[1], p.X[1]);
    // Halving a float is exact here, so equality is demanded; the sum with 0.5 above may round and
    // gets a tolerance.
    EXPECT_EQ(p.X[0], one.Atoms[static_cast<std::size_t>(m - 1)].X[0] / 2);
    EXPECT_EQ(Pdf_Run_Data.op_index(m, 1), Pdf_Run_Data.op_index(m + k, 1));
    EXPECT_EQ(Pdf_Run_Data.op_index(m, 2), phase2[static_cast<std::size_t>(k + m - 1)]);  // kept on growing
  }
  // Index k + 1 counts from 0, so this is the second image in the second cell, with cell indices
  // 01, 00, 00.
  EXPECT_EQ(std::string(runtime::Trim_Right(two.Atoms[static_cast<std::size_t>(k + 1)].Label.view())), "Fe1_002_010000");
}

// Every label and position of a super-cell, written out independently:
// labels of different lengths side by side (one cut to 8 characters), and a
// list used again for a smaller, a larger and a cache-sized super-cell gives
// what a fresh list gives.
TEST(SupercellAtoms, LabelsPositionsAndAReusedList) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P m -3 m", g);
  atoms::Atom_Site_List_Type asym;
  // One special and one general position: the oxygen has 3 images and the other site 48, so each
  // cell holds 51 atoms and a short label run stands beside a long one.
  const std::pair<const char*, atoms::Vector3> sites[] = {{"O", {0.5f, 0.5f, 0.0f}},
                                                          {"Fe123456789", {0.11f, 0.23f, 0.37f}}};
  for (const auto& [label, x] : sites) {
    atoms::Atom_Site_Type a;
    a.Label = label;
    a.Chem_Symbol = "Fe";
    a.X = x;
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, g);
    a.Occ = 1.0f;
    asym.Atoms.push_back(a);
  }
  asym.N_Atoms = 2;
  std::vector<int> mult;
  for (const auto& a : asym.Atoms) {
    int m = 0;
    std::vector<symmetry::Point> orbit;
    symmetry::Orbit_Switches sw;
    sw.no_reduction = true;
    symmetry::Build_Orbit(a.X, g, m, orbit, nullptr, sw);
    mult.push_back(m);
  }
  const int k = mult[0] + mult[1];
  // Walks the list in its required order: cells with i3 running fastest, then the two sites, then
  // the images of each. A fatal assertion in a lambda leaves only the lambda, so the test itself
  // goes on to its next step.
  auto check = [&](const atoms::Atom_Site_List_Type& list, std::array<int, 3> n) {
    ASSERT_EQ(list.N_Atoms, k * n[0] * n[1] * n[2]);
    // The vector must shrink along with N_Atoms when a reused list gets smaller; leftovers of the
    // larger super-cell would show up here.
    ASSERT_EQ(list.Atoms.size(), static_cast<std::size_t>(list.N_Atoms));
    int m = 0;
    for (int i1 = 0; i1 < n[0]; ++i1)
      for (int i2 = 0; i2 < n[1]; ++i2)
        for (int i3 = 0; i3 < n[2]; ++i3)
          for (int a = 0; a < 2; ++a)
            for (int j = 1; j <= mult[static_cast<std::size_t>(a)]; ++j, ++m) {
              const auto& t = list.Atoms[static_cast<std::size_t>(m)];
              char want[32];
              std::snprintf(want, sizeof want, "%s_%03d_%02d%02d%02d", a == 0 ? "O" : "Fe123456", j, i1, i2, i3);
              ASSERT_EQ(std::string(runtime::Trim_Right(t.Label.view())), want) << m;
              if (j == 1) {  // the first image is the site as given
                const atoms::Vector3& x = asym.Atoms[static_cast<std::size_t>(a)].X;
                // Exact equality holds only if the generator does the same float arithmetic,
                // adding the cell index before dividing: in the 2 x 3 x 1 super-cell the oxygen
                // with i1 = 1 has x = (0.5 + 1) / 2 = 0.75.
                EXPECT_EQ(t.X[0], (x[0] + static_cast<float>(i1)) / static_cast<float>(n[0])) << want;
                EXPECT_EQ(t.X[2], (x[2] + static_cast<float>(i3)) / static_cast<float>(n[2])) << want;
              }
            }
  };
  auto same = [](const atoms::Atom_Site_List_Type& p, const atoms::Atom_Site_List_Type& q) {
    ASSERT_EQ(p.Atoms.size(), q.Atoms.size());
    for (std::size_t m = 0; m < p.Atoms.size(); ++m) {
      const auto& a = p.Atoms[m];
      const auto& b = q.Atoms[m];
      ASSERT_TRUE(a.Label.view() == b.Label.view() && a.X == b.X && a.U == b.U && a.Occ == b.Occ &&
                  a.Mult == b.Mult && a.Info.view() == b.Info.view())
          << m;
    }
  };
  PDF_Phase_Type ph;
  // Lives outside the loop, so each pass starts from the atoms the previous size left behind.
  atoms::Atom_Site_List_Type reused;
  // The last two are larger than the caches (written with streaming
  // stores): one follows a smaller list (part written over, part appended),
  // the other a larger one.
  for (const std::array<int, 3> n :
       {std::array<int, 3>{2, 3, 1}, {1, 1, 1}, {1, 2, 3}, {4, 6, 7}, {6, 7, 8}, {6, 7, 7}}) {
    ph.supcel = n;
    Pdf_Run_Data = Pdf_Run_Data_Type{};
    atoms::Atom_Site_List_Type fresh;
    Generate_Supercell_Atoms(1, asym, g, ph, fresh);
    const std::vector<int> ops_fresh = Pdf_Run_Data.op_index.v;
    // The operator table is cleared before both calls, so each fills it from empty and the two
    // results can be compared element for element.
    Pdf_Run_Data = Pdf_Run_Data_Type{};
    Generate_Supercell_Atoms(1, asym, g, ph, reused);
    check(fresh, n);
    same(reused, fresh);
    EXPECT_EQ(Pdf_Run_Data.op_index.v, ops_fresh);
  }
}

}  // namespace
}  // namespace qv::pdf_run_data
