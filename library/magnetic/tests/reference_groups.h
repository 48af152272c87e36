// Operator sets of magnetic groups as exact keys, and spglib's groups with
// the change of setting that carries each database group into spglib's
// setting (database_reference.txt, setting_transformations.txt).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/magnetic/magnetic.h"

namespace ref_groups {

using qv::magnetic::Magnetic_Space_Group_Type;
using I3 = qv::math3d::Matrix3<int>;

// Rotation row by row, translation in 1/Denominator modulo 1, time reversal.
constexpr int Denominator = 1440;
using Key = std::tuple<std::array<int, 9>, std::array<int, 3>, int>;
using Key_Set = std::set<Key>;

inline int in_units(double x) {
  // Rounding to the nearest unit absorbs float error, so 1/3 held as a float still gives 480. The
  // second remainder below brings negatives into 0..1439: -1/4 gives -360, then 1080, the same as
  // 3/4.
  long n = std::lround(x * Denominator);
  return static_cast<int>(((n % Denominator) + Denominator) % Denominator);
}

inline I3 adjugate(const I3& a) {
  I3 b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Cyclic indices give each cofactor its sign without a separate factor, and taking rows from
      // j and columns from i transposes the result. For i = 1, j = 2: b(1,2) = a(3,2) a(1,3) -
      // a(3,3) a(1,2).
      const int r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
      b(i, j) = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  return b;
}

// The operators of a record, optionally carried by (P, p): W' = P^-1 W P,
// w' = P^-1 (w + (W - I) p), for det P = +-1 (P^-1 = det adj P).
inline Key_Set keys_of(const Magnetic_Space_Group_Type& g, const std::optional<std::pair<I3, std::array<double, 3>>>& change = {}) {
  // Being a set, the result does not depend on operator order, and operators that differ by whole
  // cell translations share one key.
  Key_Set out;
  for (int i = 0; i < g.Multiplicity; ++i) {
    const auto& op = g.Operators[static_cast<std::size_t>(i)];
    double W[3][3], w[3];
    for (int r = 0; r < 3; ++r) {
      w[r] = op.Translation[static_cast<std::size_t>(r)];
      for (int c = 0; c < 3; ++c) W[r][c] = op.Rotation(r + 1, c + 1);
    }
    if (change) {
      const I3& P = change->first;
      const auto& p = change->second;
      const I3 adj = adjugate(P);
      const int d = qv::math3d::Determinant_3x3_Int(P);
      double Pi[3][3], Wn[3][3], u[3], wn[3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) Pi[r][c] = static_cast<double>(adj(r + 1, c + 1)) / d;
      // u is w + (W - I) p, still in the old basis; the next loop applies P^-1 to it.
      for (int r = 0; r < 3; ++r) {
        u[r] = w[r];
        for (int c = 0; c < 3; ++c) u[r] += (W[r][c] - (r == c ? 1 : 0)) * p[static_cast<std::size_t>(c)];
      }
      for (int r = 0; r < 3; ++r) {
        wn[r] = 0;
        for (int c = 0; c < 3; ++c) {
          wn[r] += Pi[r][c] * u[c];
          double s = 0;
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) s += Pi[r][k] * W[k][l] * P(l + 1, c + 1);
          Wn[r][c] = s;
        }
      }
      // W and w are replaced only now, because the elements of Wn are summed from the old W.
      for (int r = 0; r < 3; ++r) {
        w[r] = wn[r];
        for (int c = 0; c < 3; ++c) W[r][c] = Wn[r][c];
      }
    }
    std::array<int, 9> R{};
    for (int k = 0; k < 9; ++k) R[static_cast<std::size_t>(k)] = static_cast<int>(std::lround(W[k / 3][k % 3]));
    // A negative phase marks time reversal and becomes 1, the form in which reference() stores the
    // last number of an operator line.
    const float phase = g.Magnetic_Operators[static_cast<std::size_t>(i)].Phase;
    out.insert({R, {in_units(w[0]), in_units(w[1]), in_units(w[2])}, phase < 0 ? 1 : 0});
  }
  return out;
}

struct Ref_Group {
  std::string bns, og;
  int type = 0, number = 0;
  Key_Set ops;
};

inline const std::vector<Ref_Group>& reference() {
  // Parsed once, on the first call; later calls return the same vector.
  static const std::vector<Ref_Group> all = [] {
    std::vector<Ref_Group> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/database_reference.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string head;
      s >> head;
      if (head == "#") continue;
      if (head == "group") {
        Ref_Group r;
        int uni = 0, n = 0;
        s >> uni >> r.bns >> r.og >> r.type >> r.number >> n;
        v.push_back(r);
        continue;
      }
      std::array<int, 9> R{};
      // The first word packs the rotation row by row, one character per element: "+000-000-" is
      // the diagonal matrix 1, -1, -1.
      for (int k = 0; k < 9; ++k) R[static_cast<std::size_t>(k)] = head[static_cast<std::size_t>(k)] == '-' ? -1 : head[static_cast<std::size_t>(k)] == '+' ? 1 : 0;
      int a = 0, b = 0, c = 0, tr = 0;
      s >> a >> b >> c >> tr;
      // The operator joins the group opened last, so a group line has to come first. Numerators
      // are 24ths: 6 becomes 360, as in_units(0.25) gives. They are not reduced here, so only
      // values in 0..23 can equal a key from keys_of.
      v.back().ops.insert({R, {a * Denominator / 24, b * Denominator / 24, c * Denominator / 24}, tr});
    }
    return v;
  }();
  return all;
}

// Per group, the change into spglib's setting, or none.
inline const std::vector<std::optional<std::pair<I3, std::array<double, 3>>>>& changes() {
  static const auto all = [] {
    std::vector<std::optional<std::pair<I3, std::array<double, 3>>>> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/setting_transformations.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      int g = 0;
      std::string bns;
      s >> g >> bns;
      if (line.find("none") != std::string::npos) {
        // The empty entry keeps the group's place, so positions in the vector follow the order of
        // the data lines.
        v.emplace_back();
        continue;
      }
      I3 P;
      for (int k = 0; k < 9; ++k) s >> P(k / 3 + 1, k % 3 + 1);
      std::array<double, 3> p{};
      for (double& x : p) {
        int e = 0;
        s >> e;
        // Origins are read in eighths, which a double holds exactly: 2 gives 0.25.
        x = e / 8.0;
      }
      v.emplace_back(std::make_pair(P, p));
    }
    return v;
  }();
  return all;
}

}  // namespace ref_groups
