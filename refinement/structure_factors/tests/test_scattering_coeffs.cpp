// The species of a pattern from the library tables: X-ray, electron, neutron
// and magnetic branches, objects, user entries, the listing, the failures
// and the interpolation of tabulated species.
#include "refinement/structure_factors/scattering_coeffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/chem_tables.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using structure_factors::Get_Scattering_Coeffs;

namespace {

struct Exit_Called {
  int status;
};

// Records the message lines and boxes; the stop box ends in Exit_Called.
struct Recorder {
  std::string window;
  std::vector<std::string> boxes;
  Recorder() {
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      boxes.emplace_back(t);
                                    }});
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
  }
  ~Recorder() {
    run_services::Set_Message_Sink({});
    runtime::Set_Exit_Handler({});
    structure_factors::Object_Form_Factor = &structure_factors::Object_Form_Factor_Dispatch;
  }
};

void noop_object(bool, int, int, int, int, float, const float*, float&, float&, float*, float*) {}

struct Atom_Line {
  const char* label;
  const char* typ;
  int N_t = 0;
};

// Phases 1.. with the given atoms, every phase in patterns 1 and 2.
void set_phases(const std::vector<std::vector<Atom_Line>>& phases, int jbt = 0) {
  chem_tables::Set_Element_Table();
  chem_tables::Set_Xray_FF_Table();
  chem_tables::Set_Anomalous_Table();
  chem_tables::Set_MagFF_Tables();
  auto& st = tables::Scattering_Tables;
  std::fill(st.entry_.begin(), st.entry_.end(), tables::Scattering_Entry{});
  std::fill(st.atom_species_.begin(), st.atom_species_.end(), 0);
  std::fill(st.atom_mag_species_.begin(), st.atom_mag_species_.end(), 0);
  st.Species_Count = {};
  for (int n = 1; n <= 3; ++n) tables::Pattern_Tables(n).Nsc = 0;  // a test's tabulated entries
  int k = 0;
  for (std::size_t p = 0; p < phases.size(); ++p) {
    auto& ph = tables::Phase_Tables(int(p) + 1);
    ph = tables::Phase_Entry{};
    ph.Nat = int(phases[p].size());
    ph.Jbt = jbt;
    tables::Phase_Symmetry_Tables(int(p) + 1).Nsym = 1;
    for (int n = 1; n <= 2; ++n) tables::Phase_Pattern_Tables(int(p) + 1, n).Contribution = 1;
    for (const auto& a : phases[p]) {
      auto& at = tables::Atom_Tables(++k);
      at = tables::Atom_Entry{};
      at.Label = a.label;
      at.Typ = a.typ;
      at.N_t = a.N_t;
    }
  }
}

// Runs the set-up of phase iph for pattern n with unit 7 on a scratch
// listing and returns the listing.
std::string listed(int n, int iph, int nsc, int w, int jtyp, bool* ok = nullptr) {
  // One file per test: CTest runs the tests of this program side by side.
  const std::string path = ::testing::TempDir() + "/scattering_listing_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  if (runtime::Open_Unit(7, path, o) != runtime::Io_Ok) {
    ADD_FAILURE() << "the scratch listing cannot be opened: " << path;
    if (ok != nullptr) *ok = false;
    return {};
  }
  bool r = false;
  try {
    r = Get_Scattering_Coeffs(n, iph, tables::Phase_Tables(iph).Nat, nsc, w, jtyp);
  } catch (const Exit_Called&) {
    r = false;
  }
  runtime::Close_Unit(7);
  if (ok != nullptr) *ok = r;
  std::ifstream in(path);
  if (!in.is_open()) ADD_FAILURE() << "the scratch listing cannot be read: " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string golden(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScatteringCoeffs, XrayBranchWithUserEntryAndObject) {
  Recorder rec;
  set_phases({{{"Fe1", "FE+3"}, {"O1", "O"}, {"Ga1", "Ga"}, {"As1", "As"}, {"Mn1", "MN"}, {"Cu1", "SPHS"}, {"O2", "o"}}});
  structure_factors::Object_Form_Factor = noop_object;
  auto& st = tables::Scattering_Tables;
  st(1, 1).Name = "MN";  // a kind-2 user entry, f' and f'' as read, listed with them
  st(1, 1).Type = 2;
  st(1, 1).Real1 = -0.5f;
  st(1, 1).Real2 = 2.5f;
  ASSERT_TRUE(structure_factors::Report_Missing_Scattering(1, 1));
  EXPECT_EQ(st(1, 1).Name.view(), "mn  ");
  EXPECT_EQ(st(1, 1).Real1, -0.5f);
  const std::string out = listed(1, 1, 1, 3, 0);
  structure_factors::Object_Form_Factor = nullptr;
  EXPECT_EQ(out, golden("scattering_xray.out"));
  EXPECT_EQ(st.Species_Count[1], 6);
  // Atom -> species: the user entry for MN, one O species for O and o, the
  // object's chemical species negative.
  const int want[] = {2, 3, 4, 5, 1, -6, 3};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(st.Atom_Species(k, 1), want[k - 1]) << k;
  // fe+3: the tables' coefficients (it1992 Fe3+), f(0) summed in order, Z,
  // f' and f'' of Cu K-alpha.
  const auto& fe = st(2, 1);
  EXPECT_EQ(fe.Name.view(), "fe+3");
  const float a[] = {11.1764f, 4.6147f, 7.3863f, 0.3005f, 3.3948f, 11.6729f, 0.0724f, 38.5566f, 0.9707f};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(fe.Coeff[std::size_t(i + 1)], a[i], 1e-4) << i;
  float f0 = fe.Coeff[1];
  f0 += fe.Coeff[3];
  f0 += fe.Coeff[5];
  f0 += fe.Coeff[7];
  f0 += fe.Coeff[9];
  EXPECT_EQ(fe.Coeff[10], f0);
  EXPECT_EQ(fe.Coeff[11], 26.0f);
  EXPECT_NEAR(fe.Real1, -1.179f, 1e-3);
  EXPECT_NEAR(fe.Real2, 3.204f, 1e-3);
  // The object's species: copper from its label, f' f'' from the table.
  EXPECT_EQ(st(6, 1).Name.view(), "cu  ");
  EXPECT_EQ(st(6, 1).Coeff[11], 29.0f);
}

TEST(ScatteringCoeffs, ElectronLinesEndInTwoZeros) {
  Recorder rec;
  set_phases({{{"Fe1", "FE+3"}, {"O1", "O"}}});
  const std::string out = listed(1, 1, 0, 3, 4);
  EXPECT_NE(out.find("Mott-Bethe"), std::string::npos);
  EXPECT_NE(out.find(" FE+3 "), std::string::npos);
  EXPECT_NE(out.find("  26.0000   0.0000   0.0000\n"), std::string::npos) << out;
  EXPECT_EQ(tables::Scattering_Tables(1, 1).Real1, 0.0f);
  EXPECT_EQ(tables::Scattering_Tables(1, 1).Real2, 0.0f);
}

TEST(ScatteringCoeffs, NeutronLengthsAndMagneticObject) {
  Recorder rec;
  set_phases({{{"Fe1", "Fe"}, {"O1", "O"}, {"Ti1", "Ti"}, {"Fe2", "FE3+"}, {"Fe3", "MPOL"}, {"O2", "O"}}}, 10);
  structure_factors::Object_Form_Factor = noop_object;
  const std::string out = listed(1, 1, 0, 0, 1);
  structure_factors::Object_Form_Factor = nullptr;
  EXPECT_EQ(out, golden("scattering_neutron.out"));
  auto& st = tables::Scattering_Tables;
  EXPECT_NEAR(st(1, 1).Real1, 0.945f, 1e-6);
  EXPECT_NEAR(st(2, 1).Real1, 0.5803f, 1e-6);
  EXPECT_NEAR(st(3, 1).Real1, -0.3438f, 1e-6);
  EXPECT_EQ(st(4, 1).Name.view(), "FE3+");  // a species of its own, iron's length
  EXPECT_NEAR(st(4, 1).Real1, 0.945f, 1e-6);
  // The MPOL atom: its chemical species from the label, then MFE3 with
  // <j0>, <j2>, <j4> and no <j6>.
  EXPECT_EQ(st.Atom_Species(5, 1), -5);
  EXPECT_EQ(st(5, 1).Name.view(), "FE  ");
  const int j = -st.Atom_Mag_Species(5, 1);
  ASSERT_GT(j, 0);
  EXPECT_EQ(st(j, 1).Name.view(), "MFE3");
  const float j0[] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(st(j, 1).Coeff[std::size_t(i + 1)], j0[i], 1e-4) << i;
  EXPECT_NE(st(j, 1).Coeff[8], 0.0f);
  EXPECT_NE(st(j, 1).Coeff[15], 0.0f);
  for (int i = 22; i <= 28; ++i) EXPECT_EQ(st(j, 1).Coeff[std::size_t(i)], 0.0f);
  // Non-magnetic atoms take their nuclear species for the magnetic one.
  EXPECT_EQ(st.Atom_Mag_Species(2, 1), 2);
}

TEST(ScatteringCoeffs, SpeciesSharedBetweenPhasesAndCountRestart) {
  Recorder rec;
  set_phases({{{"O1", "O"}, {"Si1", "Si"}}, {{"O2", "O"}, {"Al1", "Al"}}});
  auto& st = tables::Scattering_Tables;
  listed(1, 1, 0, 3, 0);
  const std::string second = listed(1, 2, 0, 3, 0);
  EXPECT_EQ(st.Species_Count[1], 3);
  EXPECT_EQ(st.Atom_Species(3, 1), st.Atom_Species(1, 1));
  EXPECT_EQ(second.find(" O   "), std::string::npos);  // nothing listed for O again
  // Phase 1 absent from pattern 2: phase 2 starts that pattern's count at 0.
  tables::Phase_Pattern_Tables(1, 2).Contribution = 0;
  st.Species_Count[2] = 29;  // left by an earlier run
  listed(2, 2, 0, 3, 0);
  EXPECT_EQ(st.Species_Count[2], 2);
  EXPECT_EQ(st.Atom_Species(3, 2), 1);
}

TEST(ScatteringCoeffs, FailuresStopWithTheirTexts) {
  const struct { int jtyp; const char* typ; const char* line; const char* box; } cases[] = {
      {0, "Xx", " => Scattering coefficients NOT FOUND for * Xx   *", " Some scattering coefficients NOT FOUND"},
      {0, "O2-", " => Scattering coefficients NOT FOUND for * O2-  *", " Some scattering coefficients NOT FOUND"},
      {1, "O2-", " => Scattering length NOT FOUND for *O2-  *", " Some scattering length NOT FOUND"},
      {1, "Q", " => Scattering length NOT FOUND for *Q    *", " Some scattering length NOT FOUND"},
  };
  for (const auto& c : cases) {
    Recorder rec;
    set_phases({{{"A1", c.typ}}});
    bool ok = true;
    const std::string out = listed(1, 1, 0, 3, c.jtyp, &ok);
    EXPECT_FALSE(ok) << c.typ;
    EXPECT_NE(out.find(std::string(c.line) + "\n"), std::string::npos) << out;
    EXPECT_NE(rec.window.find(c.line), std::string::npos) << rec.window;
    ASSERT_EQ(rec.boxes.size(), 1u) << c.typ;
    EXPECT_EQ(rec.boxes[0], c.box);
  }
  // The 31st species, whichever branch makes it.
  for (const int jtyp : {0, 1}) {
    Recorder rec;
    chem_tables::Set_Element_Table();
    std::vector<std::string> names;  // H to Ga: 31 elements
    for (int z = 1; z <= 31; ++z) names.emplace_back(chem_tables::Element_Table.row(z)->Symbol.trimmed());
    std::vector<Atom_Line> atoms;
    for (const auto& s : names) atoms.push_back({"A1", s.c_str()});
    set_phases({atoms});
    bool ok = true;
    listed(1, 1, 0, 3, jtyp, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(rec.window.find(" => Maximum number of chemical species: 30"), std::string::npos) << rec.window;
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0], " Too many chemical species");
    EXPECT_LE(tables::Scattering_Tables.Species_Count[1], 30);
  }
  // Operators outside 1..Nsym stop; an object atom is taken (its routines
  // are installed from the start).
  for (const char* typ : {"O", "SPHS"}) {
    Recorder rec;
    set_phases({{{"Cu1", typ}}});
    const bool bad = std::string(typ) == "O";
    if (bad) tables::Atom_Tables(1).Fin = 3;
    bool ok = true;
    listed(1, 1, 0, 3, 0, &ok);
    EXPECT_EQ(ok, !bad) << typ;
    EXPECT_EQ(rec.window.find("Phase 1, atom Cu1") != std::string::npos, bad) << rec.window;
  }
}

TEST(ScatteringCoeffs, Interpolation) {
  auto& e = tables::Scattering_Tables(1, 1);
  e = tables::Scattering_Entry{};
  const float x[] = {100, 200, 400}, y[] = {8, 6, 2};
  for (int i = 0; i < 3; ++i) e.Table_X[std::size_t(i + 1)] = x[i], e.Table_Y[std::size_t(i + 1)] = y[i];
  const struct { int points; float t, preset, want; } cases[] = {
      {3, 50, 1, 8},   {3, 100, 1, 8}, {3, 150, 1, 7}, {3, 200, 1, 6}, {3, 300, 1, 4},
      {3, 400, 1, 2},  {3, 900, 1, 2}, {1, 10, 1, 8},  {1, 900, 1, 8},
  };
  for (const auto& c : cases) {
    e.N_Points = c.points;
    float f = c.preset;
    structure_factors::Interpolate_Scat_Factor(1, c.t, 1, f);
    EXPECT_FLOAT_EQ(f, c.want) << c.points << " " << c.t;
  }
  // No interval holds t (only a NaN abscissa gets past the end tests): f
  // keeps the preset.
  float f = 1.0f;
  structure_factors::Interpolate_Scat_Factor(1, std::nanf(""), 1, f);
  EXPECT_EQ(f, 1.0f);
}

}  // namespace

namespace {

TEST(ScatteringCoeffs, TabulatedEntriesWithoutPointsOrOrderAreReported) {
  Recorder rec;
  set_phases({{{"O1", "O"}}});
  tables::Pattern_Tables(1).Nsc = -2;
  auto& st = tables::Scattering_Tables;
  st(1, 1).Name = "aa";
  st(2, 1).Name = "bb";
  st(2, 1).N_Points = 2;
  st(2, 1).Table_X[1] = 300;
  st(2, 1).Table_X[2] = 100;
  listed(1, 1, 2, 3, 0);
  tables::Pattern_Tables(1).Nsc = 0;
  EXPECT_NE(rec.window.find(" => Pattern# 1: tabulated scattering factor 1 (aa) has no points"), std::string::npos)
      << rec.window;
  EXPECT_NE(rec.window.find(" => Pattern# 1: tabulated scattering factor 2 (bb) has abscissae that do not ascend"),
            std::string::npos);
  EXPECT_EQ(st.Atom_Species(1, 1), 3);
}

}  // namespace

namespace {

TEST(ScatteringCoeffs, XrayFactorsMatchIt1992) {
  // The species' coefficients evaluated as the kernels do against cctbx's
  // it1992 f(s) (xray_ff_it1992.txt, gen_xray_ff.py), s up to 1.5 A^-1.
  Recorder rec;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/xray_ff_it1992.txt");
  std::string sym;
  int rows = 0;
  while (in >> sym) {
    std::vector<double> want(16);
    for (auto& v : want) in >> v;
    set_phases({{{"A1", sym.c_str()}}});
    listed(1, 1, 0, 3, 0);
    const auto& c = tables::Scattering_Tables(1, 1).Coeff;
    for (int i = 0; i < 16; ++i) {
      const float s2 = float(0.01 * i * i);
      const float f = c[1] * std::exp(-c[2] * s2) + c[3] * std::exp(-c[4] * s2) + c[5] * std::exp(-c[6] * s2) +
                      c[7] * std::exp(-c[8] * s2) + c[9];
      EXPECT_NEAR(f, want[std::size_t(i)], 1e-3) << sym << " s " << 0.1 * i;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 7);
}

}  // namespace

namespace {

// Reference files of gen_neutron_magnetic.py: element -> length (fm), and
// "symbol block" -> the seven coefficients.
std::map<std::string, double> neutron_lengths() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/neutron_lengths.txt");
  std::map<std::string, double> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string e;
    double b = 0;
    is >> e >> b;
    out[e] = b;
  }
  return out;
}
std::map<std::string, std::vector<double>> magnetic_blocks() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/magnetic_ff.txt");
  std::map<std::string, std::vector<double>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string sym, block;
    is >> sym >> block;
    std::vector<double> v(7);
    for (auto& x : v) is >> x;
    out[sym + " " + block] = v;
  }
  return out;
}

// One job in three patterns: 1 X-rays at 1.5406 A (column 3), 2 neutrons,
// 3 electrons. Phase 1 (in all three): FE+3, O, Ga, As, Ti, an atom of the
// user entry MN and one of the user entry XX, and a copper object. Phase 2
// (Jbt 10, neutrons only): an MPOL atom labelled Fe3. User entries: in the
// X-ray and electron patterns (Nsc -2) 1 = xx tabulated, 2 = MN of kind 2;
// in the neutron pattern (Nsc 2) both with their own lengths.
void shared_job() {
  set_phases({{{"Fe1", "FE+3"}, {"O1", "O"}, {"Ga1", "Ga"}, {"As1", "As"}, {"Ti1", "Ti"},
               {"Mn1", "MN"}, {"X1", "XX"}, {"Cu1", "SPHS"}},
              {{"Fe3", "MPOL"}}});
  tables::Phase_Tables(2).Jbt = 10;
  for (int n = 1; n <= 3; ++n) tables::Phase_Pattern_Tables(1, n).Contribution = 1;
  tables::Phase_Pattern_Tables(2, 1).Contribution = 0;
  tables::Phase_Pattern_Tables(2, 2).Contribution = 1;
  tables::Phase_Pattern_Tables(2, 3).Contribution = 0;
  auto& st = tables::Scattering_Tables;
  for (int n : {1, 3}) {
    tables::Pattern_Tables(n).Nsc = -2;
    auto& xx = st(1, n);
    xx.Name = "xx";  // X-ray symbols are matched in lower case
    xx.N_Points = 3;
    const float x[] = {0, 1000, 3000}, y[] = {5, 3, 1};
    for (int i = 0; i < 3; ++i) xx.Table_X[std::size_t(i + 1)] = x[i], xx.Table_Y[std::size_t(i + 1)] = y[i];
    xx.Real1 = 0.25f;
    auto& mn = st(2, n);
    mn.Name = "MN";
    mn.Type = 2;
    mn.Real1 = -0.5f;
    mn.Real2 = 2.5f;
  }
  tables::Pattern_Tables(2).Nsc = 2;
  st(1, 2).Name = "XX";
  st(1, 2).Real1 = 0.5f;
  st(2, 2).Name = "MN";
  st(2, 2).Real1 = -0.373f;
}

TEST(ScatteringCoeffs, OneJobInThreeRadiations) {
  Recorder rec;
  structure_factors::Object_Form_Factor = noop_object;
  shared_job();
  auto& st = tables::Scattering_Tables;
  // Set-up order: the kind-2 entries, then phase by phase, pattern by pattern.
  for (int n : {1, 3}) ASSERT_TRUE(structure_factors::Report_Missing_Scattering(2, n));
  const int jtyp[] = {0, 0, 1, 4}, column[] = {0, 3, 0, 3};
  std::string out[4];
  for (int n = 1; n <= 3; ++n) {
    out[n] = listed(n, 1, 2, column[n], jtyp[n]);
  }
  const std::string mag = listed(2, 2, 2, 0, 1);
  structure_factors::Object_Form_Factor = nullptr;
  // The kind-2 entry needs no points: no warning beside the tabulated one.
  EXPECT_EQ(rec.window.find("tabulated scattering factor"), std::string::npos) << rec.window;
  EXPECT_TRUE(rec.boxes.empty());

  // X-rays: the species in order, the user entries first.
  const char* xray_names[] = {"xx", "mn", "fe+3", "o", "ga", "as", "ti", "cu"};
  EXPECT_EQ(st.Species_Count[1], 8);
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(st(j, 1).Name.trimmed(), xray_names[j - 1]) << j;
  const int xray_atoms[] = {3, 4, 5, 6, 7, 2, 1, -8};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(st.Atom_Species(k, 1), xray_atoms[k - 1]) << k;
  // Coefficients equal the library table's rows; the kind-2 entry keeps the
  // f' and f'' it was given; the tabulated entry is left as read.
  for (int j = 2; j <= 8; ++j) {
    const int row = chem_tables::find_xray_ff_entry(st(j, 1).Name.view());
    ASSERT_NE(row, 0) << j;
    const auto& x = *chem_tables::Xray_FF_Table.row(row);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(st(j, 1).Coeff[std::size_t(2 * i + 1)], x.A[std::size_t(i)]) << j;
      EXPECT_EQ(st(j, 1).Coeff[std::size_t(2 * i + 2)], x.B[std::size_t(i)]) << j;
    }
    EXPECT_EQ(st(j, 1).Coeff[9], x.C) << j;
  }
  EXPECT_EQ(st(2, 1).Real1, -0.5f);
  EXPECT_EQ(st(2, 1).Real2, 2.5f);
  EXPECT_EQ(st(1, 1).N_Points, 3);
  EXPECT_EQ(st(1, 1).Coeff[1], 0.0f);
  float f = 1.0f;
  structure_factors::Interpolate_Scat_Factor(1, 2000.0f * 0.25f, 1, f);  // s = 0.25: R* = 500
  EXPECT_FLOAT_EQ(f, 4.0f);
  // Fe f' and f'' at 1.5406 A, also listed.
  EXPECT_NEAR(st(3, 1).Real1, -1.179f, 1e-3);
  EXPECT_NEAR(st(3, 1).Real2, 3.204f, 1e-3);
  EXPECT_NE(out[1].find(" FE+3 "), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("  -1.1790   3.2040\n"), std::string::npos) << out[1];

  // Electrons: the same species from the same table rows, f' and f'' 0 and
  // two zeros closing each line of the table's species; the object's copper
  // keeps its anomalous terms.
  EXPECT_EQ(st.Species_Count[3], 8);
  for (int j = 3; j <= 7; ++j) {
    EXPECT_EQ(st(j, 3).Name.view(), st(j, 1).Name.view()) << j;
    EXPECT_EQ(st(j, 3).Coeff, st(j, 1).Coeff) << j;
    EXPECT_EQ(st(j, 3).Real1, 0.0f) << j;
    EXPECT_EQ(st(j, 3).Real2, 0.0f) << j;
  }
  EXPECT_NE(st(8, 3).Real2, 0.0f);
  int zero_endings = 0;
  for (std::size_t at = out[3].find("   0.0000   0.0000\n"); at != std::string::npos;
       at = out[3].find("   0.0000   0.0000\n", at + 1))
    ++zero_endings;
  EXPECT_EQ(zero_endings, 5) << out[3];

  // Neutrons: lengths of cctbx's neutron_news_1992_table (fm / 10); FE+3
  // finds iron by its first two characters; the user entries keep theirs.
  const auto b = neutron_lengths();
  const struct { int k; const char* element; } nuclear[] = {{1, "Fe"}, {2, "O"}, {3, "Ga"}, {4, "As"}, {5, "Ti"}};
  for (const auto& c : nuclear) {
    const int j = st.Atom_Species(c.k, 2);
    ASSERT_GT(j, 2) << c.element;
    EXPECT_NEAR(st(j, 2).Real1, b.at(c.element) / 10, 1e-6) << c.element;
  }
  EXPECT_EQ(st(st.Atom_Species(1, 2), 2).Name.view(), "FE+3");
  EXPECT_EQ(st.Atom_Species(6, 2), 2);
  EXPECT_EQ(st.Atom_Species(7, 2), 1);
  EXPECT_NEAR(st(-st.Atom_Species(8, 2), 2).Real1, b.at("Cu") / 10, 1e-6);  // the object's Fermi length
  // The MPOL atom of phase 2: iron from its label, then MFE3 with
  // periodictable's <j0>, <j2>, <j4> and no <j6>.
  const auto mff = magnetic_blocks();
  const int fe = -st.Atom_Species(9, 2);
  ASSERT_GT(fe, 0);
  EXPECT_EQ(st(fe, 2).Name.view(), "FE  ");
  EXPECT_NEAR(st(fe, 2).Real1, b.at("Fe") / 10, 1e-6);
  const int j = -st.Atom_Mag_Species(9, 2);
  ASSERT_GT(j, 0);
  EXPECT_EQ(st(j, 2).Name.view(), "MFE3");
  const char* blocks[] = {"j0", "j2", "j4"};
  for (int blk = 0; blk < 3; ++blk) {
    const auto& want = mff.at(std::string("MFE3 ") + blocks[blk]);
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(st(j, 2).Coeff[std::size_t(7 * blk + i + 1)], want[std::size_t(i)], 1e-4) << blocks[blk] << i;
  }
  for (int i = 22; i <= 28; ++i) EXPECT_EQ(st(j, 2).Coeff[std::size_t(i)], 0.0f);
  EXPECT_NE(mag.find(" MFE3 <j0>:    0.3972  13.2442"), std::string::npos) << mag;
}

TEST(ScatteringCoeffs, MagneticObjectOfAVanadiumLabel) {
  // An MPOL atom labelled V3 gives "MV3 " with <j0>, <j2> and <j4> of
  // periodictable's V3+.
  Recorder rec;
  structure_factors::Object_Form_Factor = noop_object;
  set_phases({{{"V3", "MPOL"}}}, 10);
  listed(1, 1, 0, 0, 1);
  structure_factors::Object_Form_Factor = nullptr;
  auto& st = tables::Scattering_Tables;
  const int j = -st.Atom_Mag_Species(1, 1);
  ASSERT_GT(j, 0);
  EXPECT_EQ(st(j, 1).Name.view(), "MV3 ");
  const auto mff = magnetic_blocks();
  const char* blocks[] = {"j0", "j2", "j4"};
  for (int blk = 0; blk < 3; ++blk) {
    const auto& want = mff.at(std::string("MV3 ") + blocks[blk]);
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(st(j, 1).Coeff[std::size_t(7 * blk + i + 1)], want[std::size_t(i)], 1e-4) << blocks[blk] << i;
  }
}

}  // namespace
