// The Wyckoff table against the groups it describes: every text read by the
// library's operator reader, expanded under the operators of its setting (the
// cctbx operators of spacegroups_ref.txt) and compared with the cctbx
// multiplicities of wyckoff_reference.tsv; the origin-choice and axes pairs
// compared slot by slot.
#include "library/spacegroups/wyckoff_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tests/reference_data.h"

using namespace qv;

namespace {

using symmetry::Symmetry_Operator_Type;
using Point = math3d::Vector3<float>;
using Ops = std::vector<Symmetry_Operator_Type>;

// Generic values of the free parameters: no relation to any symmetry element
// of any group, so a text takes the site symmetry of its whole line or plane.
constexpr Point generic = {0.1371f, 0.2629f, 0.3817f};
// Two coordinates agree modulo 1 within this. Single-precision images of the
// generic point carry errors near 1e-7, while distinct points of the table's
// groups at these values lie at least 0.005 apart.
constexpr float tol = 1.0e-4f;

bool same_mod_1(float a, float b) {
  const float d = a - b;
  return std::fabs(d - std::round(d)) < tol;
}

bool same_site(const Point& a, const Point& b) {
  return same_mod_1(a[0], b[0]) && same_mod_1(a[1], b[1]) && same_mod_1(a[2], b[2]);
}

using sg_test::split;

// The tab-separated fields of each data line of tests/data/<name>.
std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
  std::vector<std::vector<std::string>> lines;
  for (const auto& line : sg_test::data_lines(std::string(QV_TEST_DATA_DIR) + "/" + name))
    lines.push_back(split(line, '\t'));
  return lines;
}

// A position text, or a shift such as "1/4,3/4,0", as the group construction
// reads it: with the determinant check off, since a point or line has a
// singular matrix. The point of the text at parameters v is op applied to v.
std::optional<Symmetry_Operator_Type> read_position(std::string_view text) {
  Symmetry_Operator_Type op;
  symmetry::Read_SymOp_String(text, 1, op.Rotation, &op.Translation, false);
  if (symmetry::Symmetry_Error_State.flag) return std::nullopt;
  return op;
}

int letters(std::string_view text) {
  int n = 0;
  for (char c : {'x', 'y', 'z'}) n += text.find(c) != std::string_view::npos;
  return n;
}

// The images of p under the operators, one per point modulo 1.
std::vector<Point> orbit(const Ops& ops, const Point& p) {
  std::vector<Point> out;
  for (const auto& g : ops) {
    const Point q = symmetry::Apply_SymOp_To_Point(g, p);
    bool seen = false;
    for (const Point& o : out) seen = seen || same_site(o, q);
    if (!seen) out.push_back(q);
  }
  return out;
}

// Whether q lies, modulo 1, on the line or plane locus(v) = R v + t of a
// text. Each coordinate of a table text holds at most one parameter, and
// each parameter stands alone in some coordinate, which gives its value up
// to 1/|coefficient| ("2x"); every candidate is then put back into all three
// coordinates.
bool on_locus(const Point& q, const Symmetry_Operator_Type& locus) {
  std::vector<std::vector<float>> candidates(3, std::vector<float>{0.0f});
  for (int j = 1; j <= 3; ++j) {
    int row = 0;
    for (int i = 1; i <= 3; ++i) {
      if (locus.Rotation(i, j) == 0) continue;
      bool alone = true;
      for (int k = 1; k <= 3; ++k) alone = alone && (k == j || locus.Rotation(i, k) == 0);
      if (alone && (row == 0 || std::abs(locus.Rotation(i, j)) < std::abs(locus.Rotation(row, j)))) row = i;
    }
    bool used = false;
    for (int i = 1; i <= 3; ++i) used = used || locus.Rotation(i, j) != 0;
    if (!used) continue;
    if (row == 0) {
      ADD_FAILURE() << "parameter " << j << " stands alone in no coordinate";
      return false;
    }
    const int c = locus.Rotation(row, j);
    auto& v = candidates[static_cast<std::size_t>(j - 1)];
    v.clear();
    for (int s = 0; s < std::abs(c); ++s)
      v.push_back((q[static_cast<std::size_t>(row - 1)] - locus.Translation[static_cast<std::size_t>(row - 1)] +
                   static_cast<float>(s)) / static_cast<float>(c));
  }
  for (float x : candidates[0])
    for (float y : candidates[1])
      for (float z : candidates[2])
        if (same_site(symmetry::Apply_SymOp_To_Point(locus, {x, y, z}), q)) return true;
  return false;
}

// Whether some operator takes q onto the locus. When q's multiplicity is
// that of the locus's generic points, this puts q in the locus's Wyckoff
// position: a point of the locus with the same site-symmetry order has the
// same site-symmetry group.
bool reaches_locus(const Ops& ops, const Point& q, const Symmetry_Operator_Type& locus) {
  for (const auto& g : ops)
    if (on_locus(symmetry::Apply_SymOp_To_Point(g, q), locus)) return true;
  return false;
}

// What is wrong with `text` as a special position of multiplicity `mult`
// (centring included) in the group `ops`, or "" when nothing is. The
// dimension of the subspace fixed by the site-symmetry group G is the mean
// trace of its rotations (the multiplicity of the trivial representation in
// the 3-D one), an integer, which must be the number of letters.
std::string position_fault(const Ops& ops, std::string_view text, int mult) {
  const auto locus = read_position(text);
  if (!locus) return "unreadable: " + std::string(symmetry::Symmetry_Error_State.message.trimmed());
  const Point p = symmetry::Apply_SymOp_To_Point(*locus, generic);
  const int n = static_cast<int>(orbit(ops, p).size());
  if (n != mult) return "orbit of " + std::to_string(n) + ", multiplicity " + std::to_string(mult);
  int order = 0, traces = 0;
  for (const auto& g : ops) {
    if (!same_site(symmetry::Apply_SymOp_To_Point(g, p), p)) continue;
    ++order;
    traces += g.Rotation(1, 1) + g.Rotation(2, 2) + g.Rotation(3, 3);
  }
  if (order < 2) return "fixed by no operator but the identity";
  if (traces % order != 0) return "site operators form no group";
  if (traces / order != letters(text))
    return "fixed subspace of dimension " + std::to_string(traces / order) + ", " +
           std::to_string(letters(text)) + " letters";
  return "";
}

// Whether the generic point of text a lies in the Wyckoff position of text b
// (both of multiplicity mult).
bool share_position(const Ops& ops, std::string_view a, std::string_view b) {
  const auto la = read_position(a);
  const auto lb = read_position(b);
  if (!la || !lb) return false;
  return reaches_locus(ops, symmetry::Apply_SymOp_To_Point(*la, generic), *lb);
}

// Whether the generic point of `text`, taken to the other setting by `to`,
// has multiplicity `mult` there and lies in the position of `other`.
bool corresponds(std::string_view text, const Symmetry_Operator_Type& to, const Ops& ops, std::string_view other,
                 int mult) {
  const auto a = read_position(text);
  const auto b = read_position(other);
  if (!a || !b) return false;
  const Point q = symmetry::Apply_SymOp_To_Point(to, symmetry::Apply_SymOp_To_Point(*a, generic));
  return static_cast<int>(orbit(ops, q).size()) == mult && reaches_locus(ops, q, *b);
}

// One Wyckoff row with the operators of its setting and the cctbx
// multiplicities of its letters a, b, ...
struct Row {
  int row = 0;
  std::string key;
  Ops ops;
  std::vector<std::string> texts;  // from the compiled table
  std::vector<int> mults;
};

Symmetry_Operator_Type to_symop(const sg_test::Op& op) {
  Symmetry_Operator_Type g;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) g.Rotation(i + 1, j + 1) = op.r[static_cast<std::size_t>(3 * i + j)];
    g.Translation[static_cast<std::size_t>(i)] = static_cast<float>(op.t[static_cast<std::size_t>(i)]) / 24.0f;
  }
  return g;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> all = [] {
    sg_tables::Fill_Wyckoff_Table();
    std::vector<Row> v;
    const auto& settings = sg_test::reference_settings();
    for (const auto& f : read_tsv("wyckoff_reference.tsv")) {
      Row r;
      r.row = std::stoi(f.at(0));
      r.key = f.at(1);
      const std::size_t setting = static_cast<std::size_t>(std::stoi(f.at(5)));
      EXPECT_TRUE(setting >= 1 && setting <= settings.size()) << r.key;
      if (setting < 1 || setting > settings.size()) continue;
      for (const auto& op : settings[setting - 1].ops) r.ops.push_back(to_symop(op));
      if (!f.at(6).empty())
        for (const auto& m : split(f.at(6), ',')) r.mults.push_back(std::stoi(m));
      const sg_tables::Wyckoff_Set_Type* set = sg_tables::wyckoff_set(r.row);
      EXPECT_NE(set, nullptr) << r.row;
      if (set == nullptr) continue;
      EXPECT_EQ(set->Spg_Symbol.trimmed(), r.key) << r.row;
      for (int k = 1; k <= set->Num_Orbits; ++k) r.texts.emplace_back(sg_tables::orbit_position(*set, k)->trimmed());
      EXPECT_EQ(r.texts.size(), r.mults.size()) << r.key;
      v.push_back(std::move(r));
    }
    return v;
  }();
  return all;
}

const Row* row_by_key(const std::string& key) {
  for (const Row& r : rows())
    if (r.key == key) return &r;
  ADD_FAILURE() << "no row '" << key << "'";
  return nullptr;
}

// Each text is a special position whose orbit has the multiplicity of its
// letter, and whose letters span the subspace its site symmetry fixes; the
// multiplicities never decrease along a row.
TEST(WyckoffCrystallography, EveryTextIsTheSpecialPositionOfItsLetter) {
  ASSERT_EQ(rows().size(), 273u);
  int texts = 0;
  for (const Row& r : rows()) {
    if (r.texts.size() != r.mults.size()) continue;  // reported when the rows were read
    for (std::size_t k = 0; k < r.texts.size(); ++k) {
      EXPECT_EQ(position_fault(r.ops, r.texts[k], r.mults[k]), "")
          << "row " << r.row << " " << r.key << " text " << k + 1 << " " << r.texts[k];
      if (k > 0) {
        EXPECT_LE(r.mults[k - 1], r.mults[k]) << "row " << r.row << " " << r.key << " text " << k + 1;
      }
      ++texts;
    }
  }
  EXPECT_EQ(texts, 1783);
}

TEST(WyckoffCrystallography, NoTwoTextsShareAPosition) {
  for (const Row& r : rows()) {
    if (r.texts.size() != r.mults.size()) continue;
    for (std::size_t a = 0; a < r.texts.size(); ++a)
      for (std::size_t b = 0; b < r.texts.size(); ++b)
        if (a != b && r.mults[a] == r.mults[b]) {
          EXPECT_FALSE(share_position(r.ops, r.texts[a], r.texts[b]))
              << "row " << r.row << " " << r.key << ": " << r.texts[a] << " lies in " << r.texts[b];
        }
  }
}

// Text k of each ":1" row, moved by the pair's origin shift, lies in the
// position of text k of the plain row. All 24 pairs have the same
// multiplicities slot by slot.
TEST(WyckoffCrystallography, OriginChoicePairsCorrespondSlotBySlot) {
  int pairs = 0;
  for (const Row& r : rows()) {
    if (r.key.size() < 2 || r.key.substr(r.key.size() - 2) != ":1") continue;
    const Row* plain = row_by_key(r.key.substr(0, r.key.size() - 2));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(r.mults, plain->mults) << r.key;
    ++pairs;
  }
  EXPECT_EQ(pairs, 24);
  int shifted = 0;
  for (const auto& f : read_tsv("wyckoff_origin_shifts.tsv")) {
    ASSERT_EQ(f.size(), 2u);
    const Row* one = row_by_key(f[0] + ":1");
    const Row* two = row_by_key(f[0]);
    const auto shift = read_position(f[1]);
    ASSERT_TRUE(one && two && shift) << f[0];
    ASSERT_EQ(one->texts.size(), two->texts.size()) << f[0];
    Symmetry_Operator_Type move = *shift;
    move.Rotation = math3d::Matrix3<int>::identity();
    for (std::size_t k = 0; k < one->texts.size(); ++k)
      EXPECT_TRUE(corresponds(one->texts[k], move, two->ops, two->texts[k], two->mults[k]))
          << f[0] << " text " << k + 1 << ": " << one->texts[k] << " + (" << f[1] << ") misses " << two->texts[k];
    ++shifted;
  }
  EXPECT_EQ(shifted, 19);
}

// (x+z, -x+y+z, -y+z) takes text k of each hexagonal "R" row into the
// position of text k of its ":R" row, whose cell holds a third of the
// points.
TEST(WyckoffCrystallography, AxesPairsCorrespondSlotBySlot) {
  Symmetry_Operator_Type to_rhombohedral;
  to_rhombohedral.Rotation = math3d::Matrix3<int>::from_rows({{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}});
  int pairs = 0;
  for (const Row& r : rows()) {
    if (r.key.size() < 2 || r.key.substr(r.key.size() - 2) != ":R") continue;
    const Row* hex = row_by_key(r.key.substr(0, r.key.size() - 2));
    ASSERT_NE(hex, nullptr);
    ASSERT_EQ(hex->texts.size(), r.texts.size()) << r.key;
    for (std::size_t k = 0; k < r.texts.size(); ++k) {
      EXPECT_EQ(hex->mults[k], 3 * r.mults[k]) << r.key << " text " << k + 1;
      EXPECT_TRUE(corresponds(hex->texts[k], to_rhombohedral, r.ops, r.texts[k], r.mults[k]))
          << r.key << " text " << k + 1 << ": " << hex->texts[k] << " misses " << r.texts[k];
    }
    ++pairs;
  }
  EXPECT_EQ(pairs, 7);
}

// The checks above catch the slips a transcription makes.
TEST(WyckoffCrystallography, ChecksCatchTranscriptionSlips) {
  const Row* p2m = row_by_key("P 2/M");
  const Row* pn3 = row_by_key("P N -3");
  const Row* pn3_1 = row_by_key("P N -3:1");
  const Row* p4mmm = row_by_key("P 4/M M M");
  ASSERT_TRUE(p2m && pn3 && pn3_1 && p4mmm);
  const struct {
    const Row* row;
    const char* text;
    int mult;
    const char* fault;
  } slips[] = {
      {p2m, "0,y,1/4", 4, "fixed by no operator but the identity"},  // 1/2 miscopied: a general point
      {p2m, "0,y,0", 1, "orbit of 2, multiplicity 1"},                // a line among the points
      {p2m, "x,1/2,0", 2, "fixed subspace of dimension 2, 1 letters"},  // a letter lost from "x,1/2,z"
      {p2m, "x;0,z", 2, "unreadable:  Invalid character... ; in operator string"},
  };
  for (const auto& s : slips) EXPECT_EQ(position_fault(s.row->ops, s.text, s.mult), s.fault) << s.text;
  // The four-fold axis makes "x,0,0" and "0,y,0" one position of P 4/m m m;
  // "0,0,0" and "1/2,1/2,1/2" are two.
  EXPECT_TRUE(share_position(p4mmm->ops, "x,0,0", "0,y,0"));
  EXPECT_FALSE(share_position(p4mmm->ops, "0,0,0", "1/2,1/2,1/2"));
  // A shift off by (1/2,1/2,1/2), a translation of the normalizer, takes
  // "1/4,1/4,1/4" of origin choice 1 to 1/2,1/2,1/2 (the third position)
  // instead of 0,0,0 (the second).
  Symmetry_Operator_Type shift;
  shift.Rotation = math3d::Matrix3<int>::identity();
  shift.Translation = {0.25f, 0.25f, 0.25f};
  EXPECT_FALSE(corresponds(pn3_1->texts[1], shift, pn3->ops, pn3->texts[1], pn3->mults[1]));
  shift.Translation = {0.75f, 0.75f, 0.75f};
  EXPECT_TRUE(corresponds(pn3_1->texts[1], shift, pn3->ops, pn3->texts[1], pn3->mults[1]));
}

}  // namespace
