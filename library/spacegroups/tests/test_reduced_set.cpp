#include "library/spacegroups/reduced_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tests/interpreter_support.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

namespace {

using namespace symmetry;
using sg_test::Op_Set;

struct Reduced {
  int family = -1, code = -1, lattice = -1, n = 0, n_gen = -1, n_centring = -1;
  std::vector<math3d::Matrix3<int>> rots;
  std::vector<math3d::Vector3<float>> trans;
  std::vector<math3d::Vector3<float>> vectors;
  runtime::Fixed_Text<2> lattice_symbol;
  runtime::Fixed_Text<1> letter;
  math3d::Vector3<float> centre{};
  bool failed = false;
  std::string message;
  Op_Set group;
  bool exact = true;
};

Reduced reduce_ops(std::vector<math3d::Matrix3<int>> rots, std::vector<math3d::Vector3<float>> trans) {
  Reduced r;
  r.n = static_cast<int>(rots.size());
  rots.resize(std::max<std::size_t>(rots.size(), 24));
  trans.resize(rots.size());
  r.rots = std::move(rots);
  r.trans = std::move(trans);
  Reset_Symmetry_Error();
  Generate_Reduced_Set(r.family, r.code, r.lattice, r.n, r.rots, r.trans, r.lattice_symbol, r.centre, r.n_gen,
                       r.letter, &r.n_centring, &r.vectors);
  r.failed = Symmetry_Error_State.flag;
  r.message = std::string(Symmetry_Error_State.message.trimmed());
  if (!r.failed) r.group = sg_test::complete(r.n, r.rots, r.trans, r.code, r.centre, &r.exact);
  return r;
}

Reduced reduce_texts(const std::vector<std::string>& texts) {
  std::vector<math3d::Matrix3<int>> rots(texts.size());
  std::vector<math3d::Vector3<float>> trans(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    Read_SymOp_String(texts[k], 1, rots[k], &trans[k]);
    EXPECT_FALSE(Symmetry_Error_State.flag) << texts[k];
  }
  return reduce_ops(rots, trans);
}

std::vector<std::string> split_generators(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ';') {
      out.push_back(cur);
      cur.clear();
    } else if (c != ' ') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The tabulated generators of every type give the group of its IT setting.
TEST(ReducedSet, EveryTypeFromItsGenerators) {
  for (int number = 1; number <= 230; ++number) {
    runtime::Fixed_Text<130> text;
    sg_tables::Get_IT_Generators(std::to_string(number), text);
    ASSERT_FALSE(sg_tables::Tables_Error_State.flag) << number;
    const std::vector<std::string> gens = split_generators(text.trimmed());
    const Reduced r = reduce_texts(gens);
    ASSERT_FALSE(r.failed) << number << ": " << r.message;
    const sg_test::Ref_Row* row = sg_test::reference_row(sg_test::it_standard_rows()[static_cast<std::size_t>(number - 1)]);
    ASSERT_NE(row, nullptr) << number;
    EXPECT_TRUE(r.exact) << number;
    EXPECT_EQ(r.group, row->op_set) << number << " " << text.trimmed();
    EXPECT_EQ(sg_test::raw_count(r.n, r.code), static_cast<std::size_t>(row->order)) << number;
    EXPECT_EQ(r.family, sg_test::system_number(row->system)) << number;
    EXPECT_EQ(r.letter(1), sg_test::hall_letter(row->hall)) << number;
    EXPECT_EQ(r.code != 1, row->centric) << number;
    EXPECT_EQ(r.n_centring, row->n_ltr - 1) << number;
  }
}

TEST(ReducedSet, EdgeCases) {
  const struct Case {
    std::vector<std::string> gens;
    char letter;
    int lattice, code, n, n_gen;
    const char* symbol;
  } cases[] = {
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, 'P', 1, 2, 2, 1, "mP"},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z"}, 'F', 7, 2, 24, 4, "cF"},
      {{"x+1/2,y+1/2,z", "-x,-y+1/2,z+1/2", "-x,y+1/2,-z+1/2", "-x,-y,-z"}, 'C', 4, 2, 4, 2, "oC"},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}, 'F', 7, 1, 1, 0, "aF"},
      {{"x+1/2,y,z"}, 'Z', 8, 1, 1, 0, "aZ"},
      {{"-y,x,z+1/4", "-y+1/2,x+1/2,z+3/4"}, 'I', 5, 1, 4, 1, "tI"},
      {{"-x,-y,z", "x,y,-z"}, 'P', 1, 2, 2, 1, "mP"},
      {{"-y,x,z", "-y,x,-z"}, 'P', 1, 2, 4, 2, "tP"},
      {{}, 'P', 1, 1, 1, 0, "aP"},
      {{"x,y,z"}, 'P', 1, 1, 1, 0, "aP"},
      // A whole-cell translation is no centring.
      {{"x,y,z+1", "-x,-y,z"}, 'P', 1, 1, 2, 1, "mP"},
  };
  for (const Case& c : cases) {
    const Reduced r = reduce_texts(c.gens);
    const std::string name = c.gens.empty() ? "(none)" : c.gens.front();
    ASSERT_FALSE(r.failed) << name << ": " << r.message;
    EXPECT_EQ(r.letter(1), c.letter) << name;
    EXPECT_EQ(r.lattice, c.lattice) << name;
    EXPECT_EQ(r.code, c.code) << name;
    EXPECT_EQ(r.n, c.n) << name;
    EXPECT_EQ(r.n_gen, c.n_gen) << name;
    EXPECT_EQ(r.lattice_symbol, c.symbol) << name;
    EXPECT_EQ(sg_test::to_op(r.rots[0], r.trans[0]), sg_test::identity_op()) << name;
    EXPECT_EQ(static_cast<int>(r.vectors.size()), r.n_centring) << name;
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, r.n_centring + 1) << name;
  }
  const Reduced z = reduce_texts({"x+1/2,y,z"});
  ASSERT_EQ(z.vectors.size(), 1u);
  EXPECT_EQ(z.vectors[0], (math3d::Vector3<float>{0.5f, 0.0f, 0.0f}));
}

// Halving must keep one of each pair +-R: both lists make the 8 distinct
// operators of -P 4.
TEST(ReducedSet, InversionReachedByProductsKeepsEveryRotation) {
  const sg_test::Ref_Row* p4m = nullptr;
  for (const auto& row : sg_test::reference_rows())
    if (row.hall == "-P 4") p4m = &row;
  ASSERT_NE(p4m, nullptr);
  for (const std::vector<std::string>& gens :
       {std::vector<std::string>{"-y,x,z", "x,y,-z"}, std::vector<std::string>{"-y,x,z", "-y,x,-z"}}) {
    const Reduced r = reduce_texts(gens);
    ASSERT_FALSE(r.failed) << gens[1] << ": " << r.message;
    EXPECT_EQ(r.code, 2) << gens[1];
    EXPECT_EQ(r.n, 4) << gens[1];
    EXPECT_EQ(r.group, p4m->op_set) << gens[1];
    EXPECT_EQ(r.group.size(), 8u) << gens[1];
  }
}

// Groups in a doubled cell have the unconventional centring of the old cell
// edge; their generators (every operator of the group, plus that centring)
// give the whole group back.
TEST(ReducedSet, UnconventionalLatticesOfDoubledCells) {
  int checked = 0;
  for (const auto& s : sg_test::reference_settings()) {
    for (int axis = 0; axis < 3; ++axis) {
      // x' = D x with D = diag(1/2) along `axis`: R' = D R D^-1, t' = D t.
      std::vector<sg_test::Op> ops;
      bool fits = true;
      for (const sg_test::Op& op : s.ops) {
        sg_test::Op o = op;
        for (int i = 0; i < 3 && fits; ++i)
          for (int j = 0; j < 3; ++j) {
            const int v = op.r[static_cast<std::size_t>(3 * i + j)];
            if (i == axis && j != axis) {
              if (v % 2 != 0) fits = false;
              o.r[static_cast<std::size_t>(3 * i + j)] = v / 2;
            } else if (j == axis && i != axis) {
              o.r[static_cast<std::size_t>(3 * i + j)] = 2 * v;
            }
          }
        // The new translation must stay in twelfths: t/2 with t in sixths.
        if (op.t[static_cast<std::size_t>(axis)] % 4 != 0) fits = false;
        o.t[static_cast<std::size_t>(axis)] = op.t[static_cast<std::size_t>(axis)] / 2;
        ops.push_back(o);
      }
      if (!fits) continue;
      std::vector<sg_test::Op> expected = ops;
      for (const sg_test::Op& o : ops) {
        sg_test::Op moved = o;
        moved.t[static_cast<std::size_t>(axis)] = sg_test::mod24(moved.t[static_cast<std::size_t>(axis)] + 12);
        expected.push_back(moved);
      }
      std::vector<math3d::Matrix3<int>> rots;
      std::vector<math3d::Vector3<float>> trans;
      auto add = [&](const sg_test::Op& o) {
        rots.push_back(symop_test::from_rows(o.r));
        trans.push_back(symop_test::from_24ths(o.t));
      };
      sg_test::Op centring = sg_test::identity_op();
      centring.t[static_cast<std::size_t>(axis)] = 12;
      add(centring);
      for (const sg_test::Op& o : ops) add(o);
      const Reduced r = reduce_ops(rots, trans);
      ASSERT_FALSE(r.failed) << s.hall << " axis " << axis << ": " << r.message;
      EXPECT_EQ(r.lattice, 8) << s.hall;
      EXPECT_EQ(r.group, sg_test::canonical(expected)) << s.hall << " axis " << axis;
      EXPECT_EQ(sg_test::raw_count(r.n, r.code), 2u * s.ops.size()) << s.hall << " axis " << axis;
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
}

// The generators of a group as Set_SpaceGroup hands a built group back in
// mode GEN: one operator per pair +-R (its whole reduced set, so that the
// generators hold the powers of one another), the inversion when centric,
// and, when asked, the centring translations.
std::vector<sg_test::Op> full_reduced_set(const sg_test::Ref_Row& row, bool with_centring) {
  std::vector<sg_test::Op> reps, inversion, centrings;
  auto minus = [](std::array<int, 9> r) {
    for (int& v : r) v = -v;
    return r;
  };
  const sg_test::Op id = sg_test::identity_op();
  for (const sg_test::Op& op : row.ops) {
    if (op.r == id.r) {
      if (op.t != id.t) centrings.push_back(op);
      continue;
    }
    if (op.r == minus(id.r)) {
      if (inversion.empty()) inversion.push_back(op);
      continue;
    }
    bool seen = false;
    for (const sg_test::Op& r : reps) seen = seen || r.r == op.r || r.r == minus(op.r);
    if (!seen) reps.push_back(op);
  }
  std::vector<sg_test::Op> gens = {id};
  gens.insert(gens.end(), reps.begin(), reps.end());
  gens.insert(gens.end(), inversion.begin(), inversion.end());
  if (with_centring) gens.insert(gens.end(), centrings.begin(), centrings.end());
  return gens;
}

Reduced reduce_test_ops(const std::vector<sg_test::Op>& gens) {
  std::vector<math3d::Matrix3<int>> rots;
  std::vector<math3d::Vector3<float>> trans;
  for (const sg_test::Op& o : gens) {
    math3d::Matrix3<int> m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = o.r[static_cast<std::size_t>(3 * i + j)];
    rots.push_back(m);
    trans.push_back({static_cast<float>(o.t[0]) / 24.0f, static_cast<float>(o.t[1]) / 24.0f,
                     static_cast<float>(o.t[2]) / 24.0f});
  }
  return reduce_ops(rots, trans);
}

// Each of the 612 groups from its whole reduced set: powers that differ
// from a given operator by a centring vector (the cube of 4- of I 41/a is
// 4+ plus (1/2, 1/2, 1/2)) are the same coset, so no coset is held twice
// and the cubic I and F groups fit the table. Without the centring
// translations the products make them, and they go to the lattice: the
// group is the closure of the generators, every reduced operator but the
// first has a rotation of its own, and none is a pure translation.
TEST(ReducedSet, EveryGroupFromItsWholeReducedSet) {
  for (const sg_test::Ref_Row& row : sg_test::reference_rows()) {
    const std::size_t n_reduced =
        static_cast<std::size_t>(row.order / (row.n_ltr * (row.centric ? 2 : 1)));
    for (const bool with_centring : {true, false}) {
      const std::vector<sg_test::Op> gens = full_reduced_set(row, with_centring);
      const std::string what = row.hall + (with_centring ? "" : " without its centring");
      const Reduced r = reduce_test_ops(gens);
      ASSERT_FALSE(r.failed) << what << ": " << r.message;
      const sg_test::Op_Set group = with_centring ? row.op_set : sg_test::closure(gens);
      EXPECT_TRUE(r.exact) << what;
      EXPECT_EQ(r.group, group) << what;
      EXPECT_EQ(sg_test::raw_count(r.n, r.code), group.size()) << what;
      for (int k = 1; k < r.n; ++k) {
        const sg_test::Op op = sg_test::to_op(r.rots[static_cast<std::size_t>(k)], r.trans[static_cast<std::size_t>(k)]);
        EXPECT_NE(op.r, sg_test::identity_op().r) << what << ": operator " << k + 1;
      }
      if (group == row.op_set) {
        EXPECT_EQ(static_cast<std::size_t>(r.n), n_reduced) << what;
        EXPECT_EQ(r.letter(1), sg_test::hall_letter(row.hall)) << what;
      }
    }
  }
}

// The two faults in numbers: I 41/a ("-I 4ad") gave 5 reduced operators
// from its whole reduced set, and a pure translation among the operators
// without its centring; I a -3 d overflowed the table.
TEST(ReducedSet, CentredGroupsFromTheirWholeReducedSet) {
  const struct Case {
    std::vector<std::string> gens;
    char letter;
    int n, order;
  } cases[] = {
      {{"x,y,z", "-y+3/4,x+1/4,z+1/4", "-x+1/2,-y,z+1/2", "y+1/4,-x+1/4,z+1/4", "-x,-y,-z", "x+1/2,y+1/2,z+1/2"},
       'I', 4, 16},
      {{"x,y,z", "-y+3/4,x+1/4,z+1/4", "-x+1/2,-y,z+1/2", "y+1/4,-x+1/4,z+1/4", "-x,-y,-z"}, 'I', 4, 16},
  };
  for (const Case& c : cases) {
    const Reduced r = reduce_texts(c.gens);
    const std::string name = std::to_string(c.gens.size()) + " generators";
    ASSERT_FALSE(r.failed) << name << ": " << r.message;
    EXPECT_EQ(r.letter(1), c.letter) << name;
    EXPECT_EQ(r.code, 2) << name;
    EXPECT_EQ(r.n, c.n) << name;
    EXPECT_EQ(r.group.size(), static_cast<std::size_t>(c.order)) << name;
    EXPECT_EQ(sg_test::raw_count(r.n, r.code), static_cast<std::size_t>(c.order)) << name;
  }
  const sg_test::Ref_Row* ia3d = nullptr;
  for (const auto& row : sg_test::reference_rows())
    if (row.hall == "-I 4bd 2c 3") ia3d = &row;
  ASSERT_NE(ia3d, nullptr);
  const Reduced r = reduce_test_ops(full_reduced_set(*ia3d, true));
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.n, 24);
  EXPECT_EQ(r.group, ia3d->op_set);
}

TEST(ReducedSet, Errors) {
  // A non-crystallographic rotation fills the table; it never loops.
  const Reduced r = reduce_texts({"2x,y,z"});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, " Dimension of Table exceeded (II): 25");
  EXPECT_EQ(r.n, 1);  // the number of generators given

  // Too many distinct rotations among the generators.
  std::vector<math3d::Matrix3<int>> many;
  for (int k = 0; k < 30; ++k) {
    math3d::Matrix3<int> m = math3d::Matrix3<int>::identity();
    m(1, 2) = k + 1;
    many.push_back(m);
  }
  EXPECT_EQ(reduce_ops(many, std::vector<math3d::Vector3<float>>(30)).message, " Dimension of Table exceeded (I)");

  math3d::Matrix3<int> huge = math3d::Matrix3<int>::identity();
  huge(2, 3) = 1 << 30;
  EXPECT_EQ(reduce_ops({huge}, {{0.0f, 0.0f, 0.0f}}).message,
            " Reduced set: rotation of generator 1 has an element beyond 2^26");
  EXPECT_EQ(reduce_ops({math3d::Matrix3<int>::identity(), huge}, {{0.0f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f}}).message,
            " Reduced set: translation of generator 2 is out of range");

  // Arrays shorter than the 24 operators the result may need.
  int family, code, lattice, n = 1, n_gen;
  std::vector<math3d::Matrix3<int>> rots(10, math3d::Matrix3<int>::identity());
  std::vector<math3d::Vector3<float>> trans(10);
  runtime::Fixed_Text<2> symbol;
  runtime::Fixed_Text<1> letter;
  math3d::Vector3<float> centre;
  Reset_Symmetry_Error();
  Generate_Reduced_Set(family, code, lattice, n, rots, trans, symbol, centre, n_gen, letter);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Reduced set: 1 generators given, the arrays hold 10 (at least 24 needed)");

  // More pure translations than the lattice can hold.
  std::vector<math3d::Matrix3<int>> shifts(200, math3d::Matrix3<int>::identity());
  std::vector<math3d::Vector3<float>> steps;
  for (int k = 0; k < 200; ++k) steps.push_back({0.5f + static_cast<float>(k), 0.0f, 0.0f});
  EXPECT_EQ(reduce_ops(shifts, steps).message, " Reduced set: more than 192 pure translations");
}

// Centrings that no conventional letter names: a vector below 1/24 or with
// negative components, and I together with A.
TEST(ReducedSet, UnusualCentrings) {
  // (-1/2, 0, 0) is (1/2, 0, 0) of the next cell.
  const Reduced neg = reduce_texts({"x-1/2,y,z", "-x,-y,z"});
  ASSERT_FALSE(neg.failed) << neg.message;
  EXPECT_EQ(neg.group, sg_test::closure({sg_test::op_of("x+1/2,y,z"), sg_test::op_of("-x,-y,z")}));

  // I and A together make (1/2, 0, 0) as well: no conventional lattice.
  const Reduced ia = reduce_texts({"x,y+1/2,z+1/2", "x+1/2,y+1/2,z+1/2", "-x,-y,z"});
  ASSERT_FALSE(ia.failed) << ia.message;
  EXPECT_EQ(ia.lattice, 8);
  EXPECT_EQ(ia.group, sg_test::closure({sg_test::op_of("x,y+1/2,z+1/2"), sg_test::op_of("x+1/2,y+1/2,z+1/2"),
                                        sg_test::op_of("-x,-y,z")}));

  // Two inversions that differ by (1/2, 0, 0): that is a centring, not lost.
  const Reduced two = reduce_texts({"-x,-y,-z", "-x+1/2,-y,-z", "-x,-y,z"});
  ASSERT_FALSE(two.failed) << two.message;
  EXPECT_EQ(two.lattice, 8);
  EXPECT_EQ(two.group, sg_test::closure({sg_test::op_of("-x,-y,-z"), sg_test::op_of("-x+1/2,-y,-z"),
                                         sg_test::op_of("-x,-y,z")}));
  EXPECT_EQ(sg_test::raw_count(two.n, two.code), two.group.size());

  // A vector of less than 1/24: no twelfths to reduce by, and no crash.
  const Reduced tiny = reduce_texts({"x+1/48,y,z", "-x,-y,z"});
  EXPECT_FALSE(tiny.failed) << tiny.message;
}

// A centring given with rotations that move it: the lattice is closed under
// them (A beside a cubic three-fold is F; C beside a four-fold about x is F
// too), and the completed set is the generated group.
TEST(ReducedSet, CentringsMovedByTheRotations) {
  const struct {
    std::vector<std::string> generators;
    int lattice;
  } cases[] = {
      {{"-y,x,z", "x,-y,-z", "z,x,y", "-x,-y,-z", "x,y+1/2,z+1/2"}, 7},
      {{"x+1/2,y+1/2,z", "x,-z,y"}, 7},
      {{"x,y+1/2,z+1/2", "z,x,y"}, 7},
  };
  for (const auto& c : cases) {
    const Reduced r = reduce_texts(c.generators);
    ASSERT_FALSE(r.failed) << r.message;
    EXPECT_EQ(r.lattice, c.lattice) << c.generators.front();
    std::vector<sg_test::Op> ops;
    for (const std::string& g : c.generators) ops.push_back(sg_test::op_of(g));
    EXPECT_EQ(r.group, sg_test::closure(ops)) << c.generators.front();
    EXPECT_EQ(sg_test::raw_count(r.n, r.code), r.group.size()) << c.generators.front();
  }
}

// Opposite rotations with equal translations t meet in the inversion
// (-I, 2t). The reduction first puts -1 at the origin; the closure's inversion check must
// then find the translation the group really holds (4_1 with -1 at z = 1/4
// is I-centred), so the completed set is still the generated group.
TEST(ReducedSet, OppositeRotationsWithEqualTranslations) {
  const struct {
    std::vector<std::string> gens;
  } cases[] = {
      {{"-y,x,z+1/4", "y,-x,-z+1/4"}},     // -1 at (0, 0, 1/4)
      {{"-x,-y,z+1/3", "x,y,-z+1/3"}},     // -1 at (0, 0, 1/3)
      {{"-x,-y,z", "x,y,-z"}},             // -1 at the origin, as before
      {{"-x,-y,z+1/2", "x,y,-z+1/2"}},     // 2t is a lattice vector
  };
  for (const auto& c : cases) {
    const Reduced r = reduce_texts(c.gens);
    ASSERT_FALSE(r.failed) << c.gens[0] << ": " << r.message;
    std::vector<sg_test::Op> ops;
    for (const auto& g : c.gens) ops.push_back(sg_test::op_of(g));
    EXPECT_EQ(r.group, sg_test::closure(ops)) << c.gens[0];
    EXPECT_EQ(sg_test::raw_count(r.n, r.code), r.group.size()) << c.gens[0];
  }
}

// Any generators end in a result or a message: small random rotations
// (mostly not crystallographic) and translations of any size.
TEST(ReducedSet, AnyGeneratorsEndInAResultOrAMessage) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> element(-2, 2), count(0, 6), twelfths(-30, 30);
  std::uniform_real_distribution<float> any(-1.0e9f, 1.0e9f);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = count(rng);
    std::vector<math3d::Matrix3<int>> rots(static_cast<std::size_t>(n));
    std::vector<math3d::Vector3<float>> trans(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      const bool identity = rng() % 4 == 0;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) rots[static_cast<std::size_t>(k)](i, j) = identity ? (i == j) : element(rng);
      for (float& t : trans[static_cast<std::size_t>(k)]) t = rng() % 8 == 0 ? any(rng) : static_cast<float>(twelfths(rng)) / 12.0f;
    }
    const Reduced r = reduce_ops(rots, trans);
    if (!r.failed) {
      EXPECT_GE(r.n, 1);
      EXPECT_LE(r.n, 24);
      EXPECT_GE(r.lattice, 1);
      EXPECT_LE(r.lattice, 8);
    }
  }
}

// A failure the caller met before (such as an unreadable generator text)
// is not cleared by a call that itself succeeds, whose lattice set-up clears
// the state.
TEST(ReducedSet, KeepsAnEarlierFailure) {
  std::vector<math3d::Matrix3<int>> rots(24);
  std::vector<math3d::Vector3<float>> trans(24);
  Read_SymOp_String("-x,y,-z", 1, rots[0], &trans[0]);
  Read_SymOp_String("x,y,q", 1, rots[1], &trans[1]);
  ASSERT_TRUE(Symmetry_Error_State.flag);
  const std::string message(Symmetry_Error_State.message.trimmed());
  int family, code, lattice, n = 1, n_gen;
  runtime::Fixed_Text<2> symbol;
  runtime::Fixed_Text<1> letter;
  math3d::Vector3<float> centre;
  Generate_Reduced_Set(family, code, lattice, n, rots, trans, symbol, centre, n_gen, letter);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), message);
  EXPECT_EQ(n, 2);
}

}  // namespace
