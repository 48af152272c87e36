// The vector put back into atom lists and non-atomic lists: the round trip
// after reading, positions and displacements that stay on their sites
// (cctbx's special operators and stabilizers in tests/data), shift mode
// moving only what depends on the moved entry, standard deviations, the
// modes, and a code beyond the vector.
#include "library/refinement_codes/apply_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// Holds one site of apply_vector_sites.txt. x and beta go into the atom before its codes are read;
// op and rotations serve as the check afterwards: op has to map the position onto itself and the
// rotations have to leave the tensor unchanged.
struct Site_Data {
  std::string symbol, label, wyckoff;
  atoms::Vector3 x{};
  atoms::Tensor6 beta{};
  double op[12] = {};                  // rotation row by row, then translation
  std::vector<std::array<int, 9>> rotations;  // the stabilizer without the identity
};

// Groups the sites by the first field of their line, the fixture name. Sites keep the file's order
// and read_fixture makes atom i from site i, so the tests can compare list.Atoms[i] with sites[i].
// A file that cannot be opened gives an empty map, and data.at then throws in the tests.
std::map<std::string, std::vector<Site_Data>> site_data() {
  std::map<std::string, std::vector<Site_Data>> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/apply_vector_sites.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    // Splitting at '|' yields no part after a final separator, so a line that ends there has seven
    // fields and leaves rotations empty. Shorter lines are skipped.
    if (f.size() < 7) continue;
    Site_Data d;
    d.symbol = f[1];
    d.label = f[2];
    d.wyckoff = f[3];
    std::istringstream xs(f[4]), bs(f[5]), os(f[6]);
    for (float& v : d.x) xs >> v;
    for (float& v : d.beta) bs >> v;
    for (double& v : d.op) os >> v;
    if (f.size() > 7) {
      std::stringstream rs(f[7]);
      for (std::string r; std::getline(rs, r, ',');) {
        std::istringstream is(r);
        std::array<int, 9> m{};
        for (int& v : m) is >> v;
        d.rotations.push_back(m);
      }
    }
    out[f[0]].push_back(d);
  }
  return out;
}

struct Fixture {
  const char* name;
  const char* lines;  // FIX, VARY and EQUAL lines
};

// Later tests take p21c by its index 3, so a new fixture belongs at the end. Within a fixture the
// order of lines matters as well: EQUAL and FIX work on codes that the VARY lines before them have
// given out.
const Fixture Fixtures[] = {
    {"quartz", "VARY xyz\nVARY bani\nVARY occ O"},
    {"p321", "VARY all"},
    {"fm3m", "VARY xyz\nVARY bani\nVARY biso Na"},
    {"p21c", "VARY xyz\nVARY biso\nVARY occ\nEQUAL X_O1 X_O2 -1\nEQUAL B_O1 B_O2 0.5\nFIX occ Fe1"},
};

// The atoms of a fixture, read with its lines into a fresh vector.
atoms::Atom_Site_List_Type read_fixture(const Fixture& f, const std::vector<Site_Data>& sites) {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    atoms::Atom_Site_Type& a = list.Atoms[i];
    a.Label = sites[i].label;
    a.X = sites[i].x;
    a.U = sites[i].beta;
    a.U_Type = "beta";
    a.Occ = 0.25f * static_cast<float>(i + 1);
    // Dividing by 1, 2, 4 changes only the exponent of the float: 0.8, 0.4, 0.2. The 0.5 tie
    // between the second and third atoms thus holds to the last bit, which the exact round trip
    // needs.
    a.Biso = 0.8f / static_cast<float>(1 << i);  // O2 of p21c: half of O1, as its tie says
  }
  fresh_vector(list, 100);
  const auto text = lines_of(f.lines);
  Read_Atom_Code_Lines(text, 1, text.N_Lines, list, space_group(sites.front().symbol));
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not compile
  // in a function that returns a list.
  EXPECT_FALSE(Refcodes_Error_State.flag) << f.name << ": " << Refcodes_Error_State.message.trimmed();
  EXPECT_GT(Refinable_Vector.Vector_Count, 0) << f.name;
  return list;
}

// Comparing bit patterns is stricter than ==: 0 and -0 differ, and a NaN equals itself.
std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every refinable value of the list, in field order, as bits.
std::vector<std::uint32_t> value_bits(atoms::Atom_Site_List_Type& list) {
  std::vector<std::uint32_t> out;
  // Fields 1 to 3 are the coordinates, 4 is Biso, 5 the occupancy and 6 to 11 the tensor, the
  // numbering sigma_of uses below. Field f of atom index i lands at 11 * i + f - 1, so Biso of the
  // second atom is element 14.
  for (atoms::Atom_Site_Type& a : list.Atoms)
    for (int f = 1; f <= 11; ++f) out.push_back(bits(atom_field(a, f).value));
  return out;
}

// First the untouched vector has to reproduce the atoms bit by bit. Then random vectors are
// written, with values far from those read, and the site symmetry has to hold for whatever
// position and tensor come out.
TEST(ApplyVector, RoundTripAndSites) {
  const auto data = site_data();
  std::mt19937 rng(20261227);
  for (const Fixture& f : Fixtures) {
    const auto& sites = data.at(f.name);
    atoms::Atom_Site_List_Type list = read_fixture(f, sites);
    const auto before = value_bits(list);
    Apply_Vector_To_Atoms(list, "V");
    EXPECT_EQ(value_bits(list), before) << f.name;
    EXPECT_FALSE(Refcodes_Error_State.flag);

    for (int trial = 0; trial < 20; ++trial) {
      for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
        // Names beginning with B cover both Biso and the tensor coefficients; they get small
        // positive values. Coordinates and occupancies are drawn from -1 to 1.
        const bool is_b = Refinable_Vector.names()(k).view().substr(0, 1) == "B";
        std::uniform_real_distribution<float> u(is_b ? 0.001f : -1.0f, is_b ? 0.05f : 1.0f);
        Refinable_Vector.values()(k) = u(rng);
      }
      Apply_Vector_To_Atoms(list, "v");
      for (std::size_t i = 0; i < sites.size(); ++i) {
        const atoms::Atom_Site_Type& a = list.Atoms[i];
        const Site_Data& s = sites[i];
        for (int r = 0; r < 3; ++r) {
          // Row r of the operator is op[3r] to op[3r + 2] and its translation op[9 + r], so row 1
          // uses op[3], op[4], op[5] and op[10]. No lattice translation is taken off: the operator
          // has to fix the point itself, even when x lies outside the cell.
          double y = s.op[9 + r];
          for (int c = 0; c < 3; ++c) y += s.op[3 * r + c] * a.X[static_cast<std::size_t>(c)];
          EXPECT_NEAR(y, a.X[static_cast<std::size_t>(r)], 1e-6) << f.name << " " << s.label << " " << s.wyckoff;
        }
        // R beta R^t = beta for every rotation of the stabilizer.
        const auto& u = a.U;
        // The six coefficients are stored as 11, 22, 33, 12, 13, 23; the check needs them as a
        // full symmetric matrix.
        const double b[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
        double scale = 0.0;
        // The tolerance follows the largest coefficient of the atom, since a fixed 1e-6 would be
        // loose for coefficients that are themselves very small.
        for (float v : u) scale = std::max(scale, std::fabs(static_cast<double>(v)));
        for (const auto& m : s.rotations)
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) {
              double t = 0.0;
              for (int j = 0; j < 3; ++j)
                for (int l = 0; l < 3; ++l) t += m[3 * p + j] * b[j][l] * m[3 * q + l];
              EXPECT_NEAR(t, b[p][q], 1e-6 * scale) << f.name << " " << s.label << " " << s.wyckoff;
            }
      }
      if (std::string(f.name) == "p21c") {  // the EQUAL ties
        // Exact equality is justified because multiplying by -1 or 0.5 does not round values of
        // this size.
        EXPECT_EQ(list.Atoms[2].X[0], -list.Atoms[1].X[0]);
        EXPECT_EQ(list.Atoms[2].Biso, 0.5f * list.Atoms[1].Biso);
      }
    }
  }
}

// Every Wyckoff position with a free coordinate, of every setting of the
// table (cctbx, tests/data/site_constraints.txt), put in an atom list with
// some of its images by the group's operators, so that the ties appear with
// their constant parts in every form (x, x+1/2, z; -x+1/2, x, z; ...). An
// unchanged vector in value mode leaves every atom exactly where it was; a
// changed one keeps each atom on its own site.
TEST(ApplyVector, TiesKeepTheirConstantParts) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/site_constraints.txt");
  ASSERT_TRUE(in.good());
  using Rot = std::array<std::array<int, 3>, 3>;
  // Space groups are kept by symbol, so lines that share a setting build its operators once.
  std::map<std::string, symmetry::SpaceGroup_Type> groups;
  std::mt19937 rng(7411);
  std::uniform_real_distribution<float> step(-0.05f, 0.05f);
  int sites = 0, offsets = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    // Lines with 0 or 3 in the fourth field are passed over: without a free coordinate nothing
    // would move, and with three free ones no coordinate is tied to another.
    if (f.size() < 5 || std::stoi(f[3]) == 0 || std::stoi(f[3]) == 3) continue;
    std::vector<Rot> rotations;
    if (f.size() > 5) {
      std::stringstream rs(f[5]);
      for (std::string r; std::getline(rs, r, ',');) {
        Rot m{};
        // Nine characters give the matrix row by row, with '-' standing for -1. "100-10001" reads
        // as the rows (1, 0, 0), (-1, 1, 0), (0, 0, 1).
        for (std::size_t k = 0; k < 9; ++k) m[k / 3][k % 3] = r[k] == '-' ? -1 : r[k] - '0';
        rotations.push_back(m);
      }
    }
    auto it = groups.find(f[0]);
    if (it == groups.end()) {
      symmetry::SpaceGroup_Type g;
      symmetry::Set_SpaceGroup(f[0], g, std::nullopt, std::nullopt, "HAL");
      it = groups.emplace(f[0], std::move(g)).first;
    }
    const symmetry::SpaceGroup_Type& g = it->second;
    atoms::Vector3 x{};
    std::istringstream xs(f[2]);
    xs >> x[0] >> x[1] >> x[2];

    // The representative and its images by up to five further operators,
    // each with its stabilizer's rotations G R G^-1.
    struct Image {
      atoms::Vector3 x;
      std::vector<Rot> rot;
    };
    std::vector<Image> images{{x, rotations}};
    // Spreads the picks over the operator list. Multiplicity 192 gives stride 32 and operators 32,
    // 64, 96, 128, 160; multiplicity 4 would give 0, which max raises to 1, for operators 1, 2, 3.
    // Starting at stride leaves out operator 0.
    const int stride = std::max(1, g.Multiplicity / 6);
    for (int o = stride; o < g.Multiplicity && images.size() < 6; o += stride) {
      const symmetry::Symmetry_Operator_Type& op = g.Ops[static_cast<std::size_t>(o)];
      Image im;
      Rot gm{}, gi{};
      for (int i = 0; i < 3; ++i) {
        double v = op.Translation[static_cast<std::size_t>(i)];
        for (int j = 0; j < 3; ++j) {
          gm[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = op.Rotation(i + 1, j + 1);
          v += op.Rotation(i + 1, j + 1) * x[static_cast<std::size_t>(j)];
        }
        // Bringing the image into the cell is one source of constant parts: an image coordinate of
        // -0.2 is stored as 0.8, so a tie y = -x becomes y = 1 - x.
        im.x[static_cast<std::size_t>(i)] = static_cast<float>(v - std::floor(v));
      }
      // The inverse of an integer rotation of determinant +-1: its adjugate over the determinant.
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
          // The row and column indices are exchanged, which transposes the cofactors into the
          // adjugate. Taking them cyclically also supplies the signs, so no separate factor of -1
          // appears.
          const std::size_t i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
          gi[i][j] = gm[i1][j1] * gm[i2][j2] - gm[i1][j2] * gm[i2][j1];
        }
      // The first row of the matrix times the first column of its adjugate is the determinant. As
      // it is 1 or -1, multiplying by it below equals dividing by it.
      const int det = gm[0][0] * gi[0][0] + gm[0][1] * gi[1][0] + gm[0][2] * gi[2][0];
      for (auto& row : gi)
        for (int& v : row) v *= det;
      // If R fixes the representative, G R G^-1 fixes its image under G. Translations are not
      // carried along, because the later check derives them from the image's own position.
      for (const Rot& r : rotations) {
        Rot c{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
              for (std::size_t l = 0; l < 3; ++l) c[i][l] += gm[i][j] * r[j][k] * gi[k][l];
        im.rot.push_back(c);
      }
      images.push_back(im);
    }

    atoms::Atom_Site_List_Type list;
    atoms::Allocate_Atom_List(static_cast<int>(images.size()), list);
    for (std::size_t i = 0; i < images.size(); ++i) {
      list.Atoms[i].Label = "A" + std::to_string(i + 1);
      list.Atoms[i].X = images[i].x;
    }
    fresh_vector(list, 40);
    Read_Atom_Code_Lines(lines_of("VARY xyz"), 1, 1, list, g);
    ASSERT_FALSE(Refcodes_Error_State.flag) << line;
    ++sites;
    const atoms::Atom_Site_List_Type read = list;
    // Counts pairs of coordinates in one atom that share a code but differ by more than their
    // multipliers explain. With x = 0.2, y = 0.8 and multipliers 1 and -1, the remainder is 0.8 +
    // 0.2 = 1, so the pair counts.
    for (const atoms::Atom_Site_Type& a : read.Atoms)
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t l = 0; l < j; ++l)
          if (a.X_Code[j] > 0 && a.X_Code[j] == a.X_Code[l] &&
              std::fabs(a.X[j] - a.X_Mult[j] / a.X_Mult[l] * a.X[l]) > 1e-4f)
            ++offsets;

    // Entry times multiplier alone would fail here: for y = 1 - x with x = 0.2 it gives -0.2,
    // where 0.8 has to come back.
    Apply_Vector_To_Atoms(list, "V");
    for (std::size_t i = 0; i < images.size(); ++i)
      for (std::size_t j = 0; j < 3; ++j)
        ASSERT_EQ(bits(list.Atoms[i].X[j]), bits(read.Atoms[i].X[j]))
            << line << " image " << i << " coordinate " << j + 1 << ": " << list.Atoms[i].X[j] << " for "
            << read.Atoms[i].X[j];

    for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) Refinable_Vector.values()(k) += step(rng);
    Apply_Vector_To_Atoms(list, "v");
    for (std::size_t i = 0; i < images.size(); ++i) {
      const atoms::Vector3& p = read.Atoms[i].X;
      const atoms::Vector3& q = list.Atoms[i].X;
      for (const Rot& r : images[i].rot)
        for (std::size_t row = 0; row < 3; ++row) {
          // R q + (p - R p) is q again, within a lattice translation.
          double v = -(static_cast<double>(q[row]) - p[row]);
          // With d = q - p the condition R q + p - R p = q becomes R d - d = 0, so v starts at -d
          // and gains R d. Subtracting the nearest integer allows for a lattice translation.
          for (std::size_t c = 0; c < 3; ++c) v += r[row][c] * (static_cast<double>(q[c]) - p[c]);
          EXPECT_NEAR(v - std::round(v), 0.0, 2e-6) << line << " image " << i << " row " << row;
        }
    }
  }
  // These two limits keep the test from passing on an empty or shortened table, where the loop
  // above would check little or nothing.
  EXPECT_GT(sites, 1000);
  EXPECT_GT(offsets, 100);  // the table does hold ties with constant parts
}

// One entry at a time gets a shift. Moves accumulate in list from round to round, so expected is
// copied afresh from its current state before each call.
TEST(ApplyVector, ShiftModeMovesOnlyWhatDependsOnTheEntry) {
  const auto data = site_data();
  for (const Fixture& f : Fixtures) {
    atoms::Atom_Site_List_Type list = read_fixture(f, data.at(f.name));
    const int n = Refinable_Vector.Vector_Count;
    std::fill(Refinable_Vector.Vector_Shifts.begin(), Refinable_Vector.Vector_Shifts.end(), 0.0f);
    const auto start = value_bits(list);
    Apply_Vector_To_Atoms(list);
    EXPECT_EQ(value_bits(list), start) << f.name << ": all shifts 0";
    for (int k = 1; k <= n; ++k) {
      const float shift = 0.0137f * static_cast<float>(k);
      Refinable_Vector.shifts()(k) = shift;
      atoms::Atom_Site_List_Type expected = list;
      for (atoms::Atom_Site_Type& a : expected.Atoms)
        for (int fi = 1; fi <= 11; ++fi) {
          const Atom_Field e = atom_field(a, fi);
          // e is const, yet its value refers to the atom's own field, so this writes into
          // expected. The expression has to stay in this form, because the result is compared by
          // bits and another order of operations could round differently.
          if (e.code == k) e.value = e.value + shift * e.multiplier;
        }
      Apply_Vector_To_Atoms(list, k % 2 ? "s" : "  S");
      EXPECT_EQ(value_bits(list), value_bits(expected)) << f.name << " entry " << k;
      // Without this reset the next round would move the fields of this entry too, and expected
      // accounts for entry k alone.
      Refinable_Vector.shifts()(k) = 0.0f;
    }
  }
}

TEST(ApplyVector, SigmasAndModes) {
  const auto data = site_data();
  atoms::Atom_Site_List_Type list = read_fixture(Fixtures[3], data.at("p21c"));
  for (atoms::Atom_Site_Type& a : list.Atoms) {
    // 7 marks a standard deviation as untouched: fields with code 0 have to keep it in every mode,
    // while coded fields have to lose it.
    a.X_Sigma = {7, 7, 7};
    a.Biso_Sigma = a.Occ_Sigma = 7;
    a.U_Sigma.fill(7);
  }
  // Values, shifts and sigmas are set so that the modes give different results: for entry 1 and
  // multiplier 1, value mode writes 1.5 and shift mode adds 1 to the old value.
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
    Refinable_Vector.sigmas()(k) = 0.001f * static_cast<float>(k);
    Refinable_Vector.values()(k) = 0.5f + static_cast<float>(k);
    Refinable_Vector.shifts()(k) = 1.0f;
  }
  auto sigma_of = [](atoms::Atom_Site_Type& a, int f) -> float& {
    if (f <= 3) return a.X_Sigma[static_cast<std::size_t>(f - 1)];
    if (f == 4) return a.Biso_Sigma;
    if (f == 5) return a.Occ_Sigma;
    return a.U_Sigma[static_cast<std::size_t>(f - 6)];
  };
  // A missing mode means shift, but an empty, blank or unknown one changes no value. Leading
  // blanks and letter case do not matter.
  const struct {
    std::optional<std::string_view> mode;
    char kind;  // 'v' value, 's' shift, 'n' neither
  } modes[] = {{"x", 'n'}, {"", 'n'}, {"   ", 'n'}, {" v", 'v'}, {"Value", 'v'},
               {std::nullopt, 's'}, {"shift", 's'}};
  for (const auto& m : modes) {
    atoms::Atom_Site_List_Type l = list;
    Apply_Vector_To_Atoms(l, m.mode);
    EXPECT_FALSE(Refcodes_Error_State.flag);
    for (std::size_t i = 0; i < l.Atoms.size(); ++i)
      for (int f = 1; f <= 11; ++f) {
        const Atom_Field e = atom_field(l.Atoms[i], f);
        const float old = atom_field(list.Atoms[i], f).value;
        const std::string what = std::string(m.mode.value_or("(none)")) + " atom " + std::to_string(i + 1) +
                                 " field " + std::to_string(f);
        if (e.code == 0) {
          EXPECT_EQ(bits(e.value), bits(old)) << what;
          EXPECT_EQ(sigma_of(l.Atoms[i], f), 7.0f) << what;
          continue;
        }
        const float expected = m.kind == 'v'   ? Refinable_Vector.values()(e.code) * e.multiplier
                               : m.kind == 's' ? old + 1.0f * e.multiplier
                                               : old;
        EXPECT_EQ(bits(e.value), bits(expected)) << what;
        // Checked for all modes, including those that leave the values alone: the standard
        // deviation is written wherever there is a code.
        EXPECT_EQ(bits(sigma_of(l.Atoms[i], f)), bits(e.multiplier * Refinable_Vector.sigmas()(e.code))) << what;
      }
  }
  // The tie of factor -1 gives a negative standard deviation.
  Apply_Vector_To_Atoms(list, "x");
  EXPECT_LT(list.Atoms[2].X_Sigma[0], 0.0f);
  EXPECT_EQ(list.Atoms[2].X_Sigma[0], -list.Atoms[1].X_Sigma[0]);
}

TEST(ApplyVector, CodeBeyondTheVectorStopsAtOnce) {
  const auto data = site_data();
  atoms::Atom_Site_List_Type list = read_fixture(Fixtures[3], data.at("p21c"));
  // Biso is field 4, so the bad code is met after the third atom's coordinates and before its
  // occupancy and tensor.
  list.Atoms[2].Biso_Code = Refinable_Vector.Vector_Count + 1;
  for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) Refinable_Vector.values()(k) = 0.125f * k;
  atoms::Atom_Site_List_Type done = list;
  Apply_Vector_To_Atoms(done, "V");
  EXPECT_TRUE(Refcodes_Error_State.flag);
  EXPECT_EQ(Refcodes_Error_State.message, "Number of Refinable parameters is wrong");
  for (int i = 0; i < 3; ++i)
    for (int f = 1; f <= 11; ++f) {
      const Atom_Field e = atom_field(done.Atoms[static_cast<std::size_t>(i)], f);
      // i counts from 0, so the first two atoms are done completely and the third up to field 3.
      // What was written before the error stays; later fields keep their old values.
      const bool visited = i < 2 || f <= 3;
      const float expected = visited && e.code > 0 ? Refinable_Vector.values()(e.code) * e.multiplier
                                                   : atom_field(list.Atoms[static_cast<std::size_t>(i)], f).value;
      EXPECT_EQ(bits(e.value), bits(expected)) << "atom " << i + 1 << " field " << f;
    }
  EXPECT_NE(done.Atoms[2].X[1], list.Atoms[2].X[1]);  // atom 3's coordinates did move

  // An empty list changes nothing and clears the state.
  atoms::Atom_Site_List_Type empty;
  Apply_Vector_To_Atoms(empty, "v");
  EXPECT_FALSE(Refcodes_Error_State.flag);

  // A count beyond the arrays reads nothing outside them.
  Alloc_Refinable_Vector(2);
  // Code 4 lies within the count of 5 but beyond the two allocated entries, so comparing codes
  // with the count alone would not catch it.
  Refinable_Vector.Vector_Count = 5;
  atoms::Atom_Site_List_Type one = atom_list({{"A", {0.1f, 0.2f, 0.3f}}});
  one.Atoms[0].X_Code = {1, 2, 4};
  one.Atoms[0].X_Mult = {1, 1, 1};
  Apply_Vector_To_Atoms(one, "v");
  EXPECT_EQ(Refcodes_Error_State.message, "Number of Refinable parameters is wrong");
  EXPECT_EQ(one.Atoms[0].X[2], 0.3f);
}

TEST(ApplyVector, NonFiniteValuesPropagate) {
  Alloc_Refinable_Vector(3);
  Refinable_Vector.Vector_Count = 3;
  Refinable_Vector.values()(1) = std::numeric_limits<float>::quiet_NaN();
  Refinable_Vector.values()(2) = std::numeric_limits<float>::infinity();
  Refinable_Vector.shifts()(3) = -std::numeric_limits<float>::infinity();
  atoms::Atom_Site_List_Type one = atom_list({{"A", {0.1f, 0.2f, 0.3f}}});
  one.Atoms[0].X_Code = {1, 2, 0};
  // The multiplier -1 turns the infinite second entry into -infinity, which shows that the sign is
  // applied to non-finite values too.
  one.Atoms[0].X_Mult = {1, -1, 0};
  one.Atoms[0].Occ_Code = 3;
  one.Atoms[0].Occ_Mult = 1;
  Apply_Vector_To_Atoms(one, "v");
  EXPECT_TRUE(std::isnan(one.Atoms[0].X[0]));
  EXPECT_EQ(one.Atoms[0].X[1], -std::numeric_limits<float>::infinity());
  // Without a mode the shift is added, and the occupancy becomes -infinity. Non-finite results
  // raise no error flag.
  Apply_Vector_To_Atoms(one);
  EXPECT_EQ(one.Atoms[0].Occ, -std::numeric_limits<float>::infinity());
  EXPECT_FALSE(Refcodes_Error_State.flag);
}

TEST(ApplyVector, Globals) {
  Global_Param_List_Type list = two_phase_params();
  Alloc_Refinable_Vector(40);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(list);
  Read_Global_Code_Lines(lines_of("GVARY Scalef\nGVARY cell"), 1, 2, list, "Tetragonal   P 4", 2);
  // In the tetragonal cell a and b share code 2 and c has its own, so three entries serve four
  // parameters of phase 2.
  ASSERT_EQ(codes_of(list), "Scalef_02=1 Cell-a_02=2 Cell-b_02=2 Cell-c_02=3");
  const Global_Param_List_Type read = list;
  Apply_Vector_To_Globals(list, "v");
  for (std::size_t i = 0; i < list.Params.size(); ++i) EXPECT_EQ(bits(list.Params[i].Value), bits(read.Params[i].Value));

  for (int k = 1; k <= 3; ++k) {
    Refinable_Vector.values()(k) = 2.0f * k;
    // Entry 2 alone is shifted. With the multiplier -1 set below, Cell-a_02 has to fall by 0.25
    // while Cell-b_02 rises by 0.25.
    Refinable_Vector.shifts()(k) = k == 2 ? 0.25f : 0.0f;
    Refinable_Vector.sigmas()(k) = 0.01f * k;
  }
  list.Params[17].Multiplier = -1.0f;  // Cell-a_02 with a sign, to see it carried
  Global_Param_List_Type shifted = list;
  Apply_Vector_To_Globals(shifted);
  for (std::size_t i = 0; i < list.Params.size(); ++i) {
    const Global_Param_Type& p = list.Params[i];
    const Global_Param_Type& s = shifted.Params[i];
    const float moved = p.Code == 2 ? p.Value + 0.25f * p.Multiplier : p.Value;
    EXPECT_EQ(bits(s.Value), bits(moved)) << p.Name.trimmed();
    EXPECT_EQ(s.Sigma, p.Code > 0 ? p.Multiplier * 0.01f * static_cast<float>(p.Code) : 0.0f) << p.Name.trimmed();
  }
  Global_Param_List_Type valued = list;
  Apply_Vector_To_Globals(valued, "V");
  // Entries hold 2, 4 and 6. Indices 15, 17, 18 and 19 are Scalef_02 and the three cell lengths,
  // and Cell-a_02 comes out as 4 * -1 = -4.
  EXPECT_EQ(valued.Params[15].Value, 2.0f);
  EXPECT_EQ(valued.Params[17].Value, -4.0f);
  EXPECT_EQ(valued.Params[18].Value, 4.0f);
  EXPECT_EQ(valued.Params[19].Value, 6.0f);

  list.Params[18].Code = 4;  // Cell-b_02 beyond the vector: Cell-a_02 done, Cell-c_02 not
  Apply_Vector_To_Globals(list, "V");
  EXPECT_EQ(Refcodes_Error_State.message, "Number of Refinable parameters is wrong");
  EXPECT_EQ(list.Params[17].Value, -4.0f);
  EXPECT_EQ(list.Params[19].Value, read.Params[19].Value);
}

}  // namespace
