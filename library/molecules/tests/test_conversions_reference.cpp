// Every conversion against the numpy reference of tests/data: seeded random
// molecules in three cells, placed and unplaced, and one-atom cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/molecules/conversions.h"

namespace qv::molecules {
namespace {

// One parsed case of the data file. args keeps the rest of the case line unsplit, because each
// routine reads its own arguments from it. cell goes to Set_Cell_Params as two triples, elements 0
// to 2 and then 3 to 5. axes holds data only when has_axes is true.
struct Case {
  std::string routine, args;
  float cell[6]{};
  Molecule_Record_Type in, out;
  bool has_axes = false;
  Matrix3 axes;
};

// Reads one record by extraction alone, so line breaks in the data do not matter but the order of
// the fields does. The first word is read and dropped. The seven header fields come first because
// the atom count among them fixes how many atom rows follow the nine matrix elements.
Molecule_Record_Type Read_Molecule(std::istream& s) {
  std::string tag, kind, atype;
  int n = 0, placed = 0, conn = 0, euler = 0;
  s >> tag >> kind >> n >> placed >> conn >> euler >> atype;
  Molecule_Record_Type m;
  // Must precede the assignments below: it prepares the record for n atoms, and the loop further
  // down writes to rows 1 to n of its arrays.
  Reset_Molecule(m, n);
  m.Coordinates_Type = kind;
  m.Placed_In_Crystal = placed != 0;
  m.Has_Connectivity = conn != 0;
  m.Has_Euler_Matrix = euler != 0;
  m.Angles_Type = atype;
  for (float& a : m.Angles) s >> a;
  for (float& c : m.Centre) s >> c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s >> m.Euler_Matrix(i, j);
  for (int i = 1; i <= n; ++i) {
    std::string label, type;
    s >> label >> type;
    atom(m.Atom_Label, i) = label;
    atom(m.Atom_Type, i) = type;
    for (float& x : atom(m.Atom_Coords, i)) s >> x;
    for (int& k : atom(m.Atom_Connectivity, i)) s >> k;
    atom(m.Atom_Biso, i) = 0.5f + 0.01f * static_cast<float>(i);  // carried through
  }
  return m;
}

// Walks the data file line by line and switches to word extraction inside a case. Lines starting
// with "one " are handed over unparsed, and only when the caller passes a vector; a plain call
// skips them.
std::vector<Case> Load_Cases(std::vector<std::string>* one_lines = nullptr) {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/conversion_cases.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("one ", 0) == 0) {
      if (one_lines != nullptr) one_lines->push_back(line);
      continue;
    }
    // Also passes over the remainder of the line on which the previous case ended: the extractions
    // below stop right after a word, so the next getline returns what is left of that line.
    if (line.rfind("case ", 0) != 0) continue;
    Case c;
    std::istringstream h(line.substr(5));
    h >> c.routine;
    // The leading blank stays in args. That does no harm to the later extractions, and it
    // separates routine and arguments in the trace text of the first test.
    std::getline(h, c.args);
    std::string tag;
    f >> tag;
    for (float& v : c.cell) f >> v;
    f >> tag;  // in
    c.in = Read_Molecule(f);
    f >> tag;  // out
    c.out = Read_Molecule(f);
    for (int i = 1; i <= c.out.N_Atoms; ++i) atom(c.out.Atom_Biso, i) = 0.0f;  // matched by label below
    // The word after the output record is either the end of the case or "axes". In the second case
    // nine numbers and one more word follow, so both paths leave the stream just behind a closing
    // word.
    f >> tag;
    if (tag == "axes") {
      c.has_axes = true;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) f >> c.axes(i, j);
      f >> tag;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// The remainder to the nearest multiple of 360 lies in [-180, 180], so directions on either side
// of the wrap compare as close: 179 and -179 differ by 358, which becomes -2 and returns 2.
float Angle_Difference(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

// The differences between a result and the reference; empty when they agree
// within 1e-5 A (1e-6 in fractions) and 1e-3 degrees, with the same Conn,
// atom order and flags.
std::string Compare(const Molecule_Record_Type& got, const Molecule_Record_Type& want) {
  std::ostringstream e;
  // Returns at once, since the loop below uses want.N_Atoms to index the arrays of both records.
  if (got.N_Atoms != want.N_Atoms) return "atom count";
  if (got.Coordinates_Type.view() != want.Coordinates_Type.view()) e << " kind " << got.Coordinates_Type.view();
  if (got.Placed_In_Crystal != want.Placed_In_Crystal || got.Has_Euler_Matrix != want.Has_Euler_Matrix ||
      got.Has_Connectivity != want.Has_Connectivity)
    e << " flags";
  // The kind of the reference, not of the result, selects the tolerances; a differing kind has
  // already been reported above.
  const char k = want.Coordinates_Type.view()[0];
  // Stops adding atoms once the report reaches 400 characters, so a wholly wrong molecule still
  // gives a readable message.
  for (int i = 1; i <= want.N_Atoms && e.str().size() < 400; ++i) {
    if (atom(got.Atom_Label, i).trimmed() != atom(want.Atom_Label, i).trimmed()) e << " order@" << i;
    if (atom(got.Atom_Connectivity, i) != atom(want.Atom_Connectivity, i)) e << " conn@" << i;
    const Vector3 &g = atom(got.Atom_Coords, i), &w = atom(want.Atom_Coords, i);
    for (int c = 0; c < 3; ++c) {
      const auto j = static_cast<std::size_t>(c);
      // For kinds S and Z the first coordinate is a length and the other two are angles, which
      // need the wrapped difference and the tolerance in degrees.
      const bool angle = (k == 'S' || k == 'Z') && c > 0;
      const float d = angle ? Angle_Difference(g[j], w[j]) : std::fabs(g[j] - w[j]);
      const float tol = angle ? 1e-3f : (k == 'F' ? 1e-6f : 1e-5f);
      // Written as a negated "within tolerance" so that a NaN is reported; with d > tol a NaN
      // would pass unnoticed. The checks below use the same form.
      if (!(d <= tol)) e << " x" << c + 1 << "@" << i << " " << g[j] << " vs " << w[j];
    }
  }
  for (int c = 0; c < 3; ++c) {
    const auto j = static_cast<std::size_t>(c);
    if (!(std::fabs(got.Centre[j] - want.Centre[j]) <= 1e-6f)) e << " centre" << c + 1;
    if (!(Angle_Difference(got.Angles[j], want.Angles[j]) <= 1e-3f)) e << " angle" << c + 1;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!(std::fabs(got.Euler_Matrix(i, j) - want.Euler_Matrix(i, j)) <= 1e-5f)) e << " euler" << i << j;
  return e.str();
}

// Runs the case's routine on a copy of its input; the result and the error.
Molecule_Record_Type Run_Case(const Case& c, Matrix3* axes, bool& failed) {
  cell::Cell_Type cell;
  cell::Set_Cell_Params({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, cell, "A");
  // The case is const and shared between tests, and Connectivity works in place on its argument,
  // hence the copy.
  Molecule_Record_Type in = c.in, out;
  // The error state is global. Clearing it here makes the flag read at the end belong to this run
  // alone.
  Reset_Molecules_Error();
  std::istringstream a(c.args);
  const std::string& r = c.routine;
  // Dispatch is by exact name. Among the plain conversions only Cartesian_to_Zmatrix looks at the
  // arguments: the word "nocell" makes it receive a null cell pointer in place of the cell.
  if (r == "Zmatrix_to_Cartesian") Zmatrix_to_Cartesian(in, &out);
  else if (r == "Cartesian_to_Zmatrix") Cartesian_to_Zmatrix(in, &out, c.args.find("nocell") == std::string::npos ? &cell : nullptr);
  else if (r == "Cartesian_to_Fractional") Cartesian_to_Fractional(in, cell, &out);
  else if (r == "Fractional_to_Cartesian") Fractional_to_Cartesian(in, cell, &out);
  else if (r == "Cartesian_to_Spherical") Cartesian_to_Spherical(in, &out);
  else if (r == "Spherical_to_Cartesian") Spherical_to_Cartesian(in, &out);
  else if (r == "Fractional_to_Spherical") Fractional_to_Spherical(in, cell, &out);
  else if (r == "Fractional_to_Zmatrix") Fractional_to_Zmatrix(in, cell, &out);
  else if (r == "Zmatrix_to_Spherical") Zmatrix_to_Spherical(in, &out);
  else if (r == "Zmatrix_to_Fractional") Zmatrix_to_Fractional(in, cell, &out);
  else if (r == "Spherical_to_Fractional") Spherical_to_Fractional(in, cell, &out);
  else if (r == "Spherical_to_ZMatrix") Spherical_to_ZMatrix(in, &out);
  else if (r == "Fix_Reference" || r == "Fix_Orient_Cartesian") {
    // Three integers follow the name of either Fix routine. Only Fix_Orient_Cartesian is given
    // axes, so callers running other routines may pass null.
    int o = 0, x = 0, p = 0;
    a >> o >> x >> p;
    if (r == "Fix_Reference") Fix_Reference(in, &out, o, x, p);
    else Fix_Orient_Cartesian(in, &out, o, x, p, axes);
  } else if (r == "Connectivity") {
    float dmin = 0, dmax = 0;
    a >> dmin >> dmax;
    Connectivity(in, dmin, dmax);
    out = in;
  } else {
    // Does not stop the run: the test is marked as failed and the caller gets an untouched output
    // record.
    ADD_FAILURE() << "unknown routine " << r;
  }
  failed = Molecules_Error_State.flag;
  return out;
}

TEST(ConversionsReference, EveryConversionMatchesTheNumpyReference) {
  const std::vector<Case> cases = Load_Cases();
  // A data file that cannot be opened yields no cases, and the loop below would then pass without
  // comparing anything.
  ASSERT_GT(cases.size(), 300u);
  std::set<std::string> seen;
  for (const Case& c : cases) {
    Matrix3 axes;
    bool failed = false;
    const Molecule_Record_Type got = Run_Case(c, &axes, failed);
    seen.insert(c.routine);
    SCOPED_TRACE(c.routine + c.args + " N=" + std::to_string(c.in.N_Atoms));
    ASSERT_FALSE(failed) << Molecules_Error_State.message.trimmed();
    const std::string d = Compare(got, c.out);
    EXPECT_TRUE(d.empty()) << d;
    if (c.has_axes) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(axes(i, j), c.axes(i, j), 1e-5);
    }
  }
  // Run_Case knows fifteen names: twelve conversions, the two Fix routines and Connectivity. A new
  // branch there needs cases in the data and a higher count here.
  EXPECT_EQ(seen.size(), 15u);
}

// The comparison catches each kind of difference: the reference perturbed
// once in each compared field makes it report.
TEST(ConversionsReference, PerturbedReferenceIsCaught) {
  const std::vector<Case> cases = Load_Cases();
  // Each step must exceed the tolerance of the field it touches: 2e-5 against 1e-5 for a length,
  // 2e-3 against 1e-3 degrees for a torsion, 1e-5 against 1e-6 for the centre, 1e-4 against 1e-5
  // for the matrix.
  std::vector<std::function<void(Molecule_Record_Type&)>> perturb = {
      [](Molecule_Record_Type& m) { atom(m.Atom_Coords, m.N_Atoms)[0] += 2e-5f; },
      [](Molecule_Record_Type& m) { atom(m.Atom_Coords, m.N_Atoms)[2] += 2e-3f; },
      [](Molecule_Record_Type& m) { atom(m.Atom_Connectivity, m.N_Atoms)[0] += 1; },
      [](Molecule_Record_Type& m) { std::swap(atom(m.Atom_Label, 1), atom(m.Atom_Label, 2)); },
      [](Molecule_Record_Type& m) { m.Has_Connectivity = !m.Has_Connectivity; },
      [](Molecule_Record_Type& m) { m.Centre[1] += 1e-5f; },
      [](Molecule_Record_Type& m) { m.Euler_Matrix(2, 3) += 1e-4f; },
  };
  for (const char* routine : {"Cartesian_to_Zmatrix", "Fractional_to_Cartesian", "Zmatrix_to_Cartesian"}) {
    for (const Case& c : cases) {
      if (c.routine != routine || c.in.N_Atoms < 4) continue;
      bool failed = false;
      const Molecule_Record_Type got = Run_Case(c, nullptr, failed);
      // The unperturbed pair has to agree first; otherwise a difference found below would say
      // nothing about the perturbation.
      ASSERT_TRUE(Compare(got, c.out).empty());
      for (auto& p : perturb) {
        Molecule_Record_Type want = c.out;
        p(want);
        EXPECT_FALSE(Compare(got, want).empty()) << routine;
      }
      // One case per routine is enough, the first with at least four atoms.
      break;
    }
  }
}

// One atom: Cartesian_From_Zmatrix (torsions in (-540, 540)) and
// Zmatrix_From_Cartesian against the reference.
TEST(ConversionsReference, OneAtomRoutinesMatchTheReference) {
  std::vector<std::string> lines;
  Load_Cases(&lines);
  ASSERT_EQ(lines.size(), 400u);
  for (const std::string& l : lines) {
    std::istringstream s(l.substr(4));
    std::string what;
    s >> what;
    // Layout of a line: 0 to 2 the input triple, 3 to 11 the three reference atoms, 12 to 14 the
    // expected triple.
    float v[15];
    for (float& x : v) s >> x;
    const Vector3 a{v[3], v[4], v[5]}, b{v[6], v[7], v[8]}, c{v[9], v[10], v[11]};
    Reset_Molecules_Error();
    if (what == "place") {
      Vector3 d{};
      Cartesian_From_Zmatrix({v[0], v[1], v[2]}, d, a, b, c);
      for (int e = 0; e < 3; ++e) EXPECT_NEAR(d[static_cast<std::size_t>(e)], v[12 + e], 1e-5) << l;
    } else {
      Vector3 t{};
      Zmatrix_From_Cartesian(t, {v[0], v[1], v[2]}, a, b, c);
      EXPECT_NEAR(t[0], v[12], 1e-5) << l;
      // Angles go through Angle_Difference, so an expected 180 accepts a result of -180.
      EXPECT_LE(Angle_Difference(t[1], v[13]), 1e-3f) << l;
      EXPECT_LE(Angle_Difference(t[2], v[14]), 1e-3f) << l;
    }
    EXPECT_FALSE(Molecules_Error_State.flag);
  }
}

}  // namespace
}  // namespace qv::molecules
