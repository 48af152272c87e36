/*
 * Turns a space-group description and a k-vector into the irreps of the little group, working on
 * rotations in integers and translations in twenty-fourths of the cell. The generators are closed
 * block by block into coset representatives, those that keep k are picked out, and a new generator
 * set chosen from them rebuilds the same group in an order suited to the irreps step. Both
 * closures go through Extend_Coset_Group, which needs the identity in slot 1 and counts slots from
 * 1. The run state gets its group first and its irreps last, so a failure between the two leaves
 * the group set but the irreps not handed over.
 */
#include "representations/representation_analysis/little_group.h"

#include <cmath>
#include <string>

#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/gk_irreps.h"

namespace qv::representation_analysis {

namespace {

// The largest crystallographic point group has 48 rotations, and one representative is kept per
// rotation.
constexpr int Max_Slot = 48;

Int_Seitz_Matrix identity_seitz() { return Int_Seitz_Matrix{}; }

// The text keeps its blank padding up to length, so the callers trim it when they print it.
std::string xyz_text(const Int_Seitz_Matrix& s, int length) {
  std::string t(static_cast<std::size_t>(length), ' ');
  runtime::Text_Ref ref(t);
  symmetry::Write_SymOp_Triplet(s.rotation(), s.translation(), ref);
  return t;
}

// The generator of an operator of SpG: its rotation, and its translation in
// twenty-fourths, which must be whole.
bool seitz_of_operator(const symmetry::Symmetry_Operator_Type& op, std::string_view text, Int_Seitz_Matrix& s) {
  math3d::Vector3<int> t24{};
  for (int i = 0; i < 3; ++i) {
    // Twenty-fourths make halves, thirds, quarters, sixths and eighths whole: 1/3 held as a float
    // gives about 8.0000002 and rounds to 8, while 0.3 gives 7.2 and is refused.
    const double x = 24.0 * static_cast<double>(op.Translation[static_cast<std::size_t>(i)]);
    const double n = std::round(x);
    // The finite test comes first because comparisons with a NaN are false and would let it
    // through; the bound of 1e6 keeps the cast to int in range.
    if (!std::isfinite(x) || std::abs(x - n) > 1e-3 || std::abs(n) > 1e6)
      return Report_Failure(" => The operator " + std::string(runtime::Trim_Right(text)) +
                            " has a translation that is no whole twenty-fourth of the cell: the group cannot be analysed");
    t24[static_cast<std::size_t>(i)] = static_cast<int>(n);
  }
  s = make_seitz(op.Rotation, t24);
  return true;
}

// Trace and determinant together tell the kind of a rotation whatever its axis: with determinant
// 1, trace 3 is the identity, -1 a twofold, 0 a threefold, 1 a fourfold and 2 a sixfold axis.
int trace(const Int_Seitz_Matrix& s) { return s(1, 1) + s(2, 2) + s(3, 3); }
int det(const Int_Seitz_Matrix& s) { return math3d::Determinant_3x3_Int(s.rotation()); }

// What the choice of generators needs to know of an element of G_k. The first three and proper are
// fixed by its rotation and may overlap; free changes, and is true while the subgroup generated so
// far does not contain the element.
struct Gk_Flags {
  bool diagonal = false;
  bool threefold = false;
  bool twofold = false;
  bool free = false;
  bool proper = false;
};

}  // namespace

bool Is_Reciprocal_Lattice_Vector(std::string_view lattice2, long h, long k, long l) {
  // A symbol shorter than two characters gives a blank here and so sets no condition.
  const char c = lattice2.size() >= 2 ? lattice2[1] : ' ';
  if (c == 'A') return (k + l) % 2 == 0;
  if (c == 'B') return (h + l) % 2 == 0;
  if (c == 'C') return (h + k) % 2 == 0;
  // A negative sum is no trouble, since only a zero remainder counts: (1,0,1) gives 0 and passes,
  // (1,0,0) gives -1 and fails.
  if (lattice2 == "HR") return (-h + k + l) % 3 == 0;
  // Two even sums are enough, because they make h + l even as well.
  if (c == 'F') return (h + k) % 2 == 0 && (k + l) % 2 == 0;
  if (c == 'I') return (h + k + l) % 2 == 0;
  return true;
}

// The lattice decides borderline points. For k = (0.5,0,0) and the inversion, the difference is
// (-1,0,0): a reciprocal vector of a primitive lattice, so the inversion belongs to G_k, but not
// of a C lattice, where h + k is odd.
bool Leaves_K_Invariant(const Int_Seitz_Matrix& s, const math3d::Vector3<float>& kvec, std::string_view lattice2) {
  long hkl[3];
  for (int j = 1; j <= 3; ++j) {
    double d = -static_cast<double>(kvec[static_cast<std::size_t>(j - 1)]);
    for (int i = 1; i <= 3; ++i) d += s(i, j) * static_cast<double>(kvec[static_cast<std::size_t>(i - 1)]);
    const double n = std::round(d);
    // Written as a negated "less than" so that a NaN component also rejects the element.
    if (!(std::abs(d - n) < 1e-4)) return false;
    hkl[j - 1] = static_cast<long>(n);
  }
  return Is_Reciprocal_Lattice_Vector(lattice2, hkl[0], hkl[1], hkl[2]);
}

void Find_Char_Positions(std::string_view text, char c, std::vector<int>& positions, int& count) {
  // The vector is never shortened: entries past count are zero, so callers must go by count and
  // not by its size.
  positions.assign(positions.size(), 0);
  count = 0;
  std::vector<int> found;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == c) found.push_back(static_cast<int>(i) + 1);
  count = static_cast<int>(found.size());
  if (positions.size() < found.size()) positions.resize(found.size(), 0);
  for (std::size_t i = 0; i < found.size(); ++i) positions[i] = found[i];
}

bool Get_Space_Group_Generators(Irreps_Run_State& st, int unit, std::string_view spg_text, bool generators_given,
                                std::optional<std::string_view> symbol, std::vector<Int_Seitz_Matrix>& spg_gen) {
  spg_gen.clear();
  // The error state is shared, so an earlier failure left in it would make the test after the
  // build reject a good group.
  symmetry::Reset_Symmetry_Error();
  st.SpG = symmetry::SpaceGroup_Type{};
  std::string what;  // the text the group is built from, for the messages
  if (generators_given) {
    const std::string_view used = runtime::Trim_Right(spg_text);
    std::vector<int> pos;
    int n_sep = 0;
    Find_Char_Positions(used, ';', pos, n_sep);
    std::vector<std::string> gens;
    std::size_t from = 0;
    for (int i = 0; i < n_sep; ++i) {
      // Positions count from 1. In "x,y,z+1/2;-x,-y,-z" the separator is at position 10, so the
      // first text is the 9 characters before it and the next one starts at index 10.
      const std::size_t at = static_cast<std::size_t>(pos[static_cast<std::size_t>(i)] - 1);
      gens.emplace_back(spg_text.substr(from, at - from));
      from = at + 1;
    }
    // The last text has no separator after it, so there is one text more than there are
    // separators.
    gens.emplace_back(from <= spg_text.size() ? spg_text.substr(from) : std::string_view());
    if (static_cast<int>(gens.size()) > Max_Generator_Texts)
      return Report_Failure(" => " + std::to_string(gens.size()) +
                            " generators are given separated by \";\": at most 8 are taken, the group is not built");
    // Each generator in a field of its own, left-adjusted; 30 characters,
    // or as many as the longest text needs, so that none is cut.
    int len = 30;
    for (auto& g : gens) {
      g = std::string(runtime::Trim_Right(runtime::Adjust_Left(g)));
      len = std::max(len, static_cast<int>(g.size()));
    }
    std::string buf;
    // Padding each text to len puts them at equal distances in one buffer, the layout the text
    // array is told to read: three texts of width 30 fill 90 characters.
    for (const auto& g : gens) buf += g + std::string(static_cast<std::size_t>(len) - g.size(), ' ');
    const text::Const_Text_Array texts(buf.data(), static_cast<int>(gens.size()), len);
    symmetry::Set_SpaceGroup(spg_text, st.SpG, texts, static_cast<int>(gens.size()), std::string_view("gen"));
    what = "the generators \"" + std::string(used) + "\"";
  } else if (symbol) {
    const std::string sym = runtime::Adjust_Left(*symbol);
    symmetry::Set_SpaceGroup(sym, st.SpG, std::nullopt, std::nullopt, std::string_view("ITC"));
    what = "the symbol \"" + std::string(runtime::Trim_Right(sym)) + "\"";
  } else {
    const std::string sym = runtime::Adjust_Left(spg_text);
    symmetry::Set_SpaceGroup(sym, st.SpG, std::nullopt, std::nullopt, std::nullopt, true);
    what = "the symbol \"" + std::string(runtime::Trim_Right(sym)) + "\"";
  }
  // A raised flag is not the only sign of failure: a group without operators is refused too, since
  // the code below indexes into them.
  if (symmetry::Symmetry_Error_State.flag || st.SpG.Multiplicity < 1 || st.SpG.Ops.empty()) {
    std::string why(runtime::Trim_Right(runtime::Adjust_Left(symmetry::Symmetry_Error_State.message.view())));
    if (why.empty()) why = "no operators";
    return Report_Failure(" => The space group cannot be built from " + what + ": " + why);
  }
  symmetry::Print_SpaceGroup_Info(st.SpG, unit, true);

  const symmetry::SpaceGroup_Type& g = st.SpG;
  const int n_red = std::min(g.Num_Reduced_Ops, static_cast<int>(g.Ops.size()));
  // The clamp keeps operators 2 to num_gen + 1 within the reduced ones, even if the stored counts
  // disagree with the operator list.
  const int num_gen = std::clamp(g.Num_Generators, 0, std::max(n_red - 1, 0));
  for (int h = 2; h <= num_gen + 1; ++h) {
    Int_Seitz_Matrix s;
    if (!seitz_of_operator(g.Ops[static_cast<std::size_t>(h - 1)], g.Op_Texts[static_cast<std::size_t>(h - 1)].view(), s))
      return false;
    spg_gen.push_back(s);
  }
  // Either value means the group has an inversion, which is the operator right after the reduced
  // ones. For 2 its translation is set to zero; for 0 it is read from the operator and must be
  // whole twenty-fourths.
  const bool centric = g.Centrosymmetry == 0 || g.Centrosymmetry == 2;
  if (centric) {
    // Without this test the index n_red would run past the end of the operators.
    if (n_red >= static_cast<int>(g.Ops.size())) return Report_Failure(" => The centric space group has no inversion operator");
    Int_Seitz_Matrix inv;
    if (g.Centrosymmetry == 2) {
      inv = make_seitz(g.Ops[static_cast<std::size_t>(n_red)].Rotation, {0, 0, 0});
    } else if (!seitz_of_operator(g.Ops[static_cast<std::size_t>(n_red)], g.Op_Texts[static_cast<std::size_t>(n_red)].view(), inv)) {
      return false;
    }
    spg_gen.push_back(inv);
  }
  const int n_spg_gen = static_cast<int>(spg_gen.size());
  put_line(unit, "");
  put_formatted(unit, "(a,i3)", {" => Number of generators of space group: ", n_spg_gen});
  put_line(unit, "");
  // Index h counts from 0 in the texts, so GEN(1) shows operator 2; the identity, operator 1, is
  // not listed.
  for (int h = 1; h <= num_gen; ++h)
    put_formatted(unit, "(a,i1,a,a)", {" GEN(", h, "): ", g.Op_Texts[static_cast<std::size_t>(h)].view()});
  if (centric) put_formatted(unit, "(a,i1,a,a)", {" GEN(", n_spg_gen, "): ", g.Op_Texts[static_cast<std::size_t>(n_red)].view()});
  return true;
}

// With H the identity alone and g a fourfold rotation, g, g^2 and g^3 go into slots 2, 3 and 4;
// g^4 has the rotation of slot 1, so the work ends with next = 5. The blocks make up a whole group
// when gH = Hg, so the order in which generators are added matters. If g is already listed,
// nothing is written and next stays as it was.
bool Extend_Coset_Group(const Seitz_Table& source, int s, Seitz_Table& dest, int& next, int start) {
  // A copy, not a reference: when source and dest are one table, the blocks written below may
  // reach slot s.
  const Int_Seitz_Matrix g = source[static_cast<std::size_t>(s)];
  const int n_h = start - 1;
  int i = next;
  Int_Seitz_Matrix x = g;  // the power of g that opens the block at position i
  for (;;) {
    // The slot read is the start of the previous block, since i - start + 1 equals i - n_h. With
    // start = 3 the blocks open at 3, 5 and 7, and the one at 7 takes g times slot 5.
    if (i > start) x = seitz_product(g, dest[static_cast<std::size_t>(i - start + 1)]);
    // This must come before the test for room: a group of exactly 48 elements arrives here with i
    // = 49 and ends well, because the next power repeats a rotation.
    for (int m = 1; m < i && m <= Max_Slot; ++m)
      if (dest[static_cast<std::size_t>(m)].same_rotation(x)) return true;
    if (i + n_h - 1 > Max_Slot) {
      lib::Set_Error(Irreps_Error_State,
                     " => The closure of the generators passes 48 operators without a lattice translation: "
                     "they make no space group");
      return false;
    }
    dest[static_cast<std::size_t>(i)] = x;
    // Slot 1 of H is the identity, so x itself opens the block and the products start from the
    // second element.
    for (int m = 2; m <= n_h; ++m)
      dest[static_cast<std::size_t>(i + m - 1)] = seitz_product(x, dest[static_cast<std::size_t>(m)]);
    next = i + n_h;
    i = next;
  }
}

bool Make_Space_Group_Cosets(Irreps_Run_State& st, int unit, std::string_view spg_text, bool generators_given,
                             std::optional<std::string_view> symbol, Seitz_Table& spg_coset_reps,
                             int& n_spg_cosets) {
  std::vector<Int_Seitz_Matrix> spg_gen;
  if (!Get_Space_Group_Generators(st, unit, spg_text, generators_given, symbol, spg_gen)) return false;
  const int n_gen = static_cast<int>(spg_gen.size());
  spg_coset_reps.fill(Int_Seitz_Matrix{});
  // The closure fills the table from the bottom while the generators wait at the top, so one table
  // serves for both.
  for (int i = 1; i <= n_gen; ++i) spg_coset_reps[static_cast<std::size_t>(49 - i)] = spg_gen[static_cast<std::size_t>(i - 1)];
  spg_coset_reps[1] = identity_seitz();
  // The closure starts from the group that holds only the identity, and each generator extends
  // what the earlier ones built.
  int next = 2;
  for (int i = 1; i <= n_gen; ++i) {
    const int start = next;
    if (!Extend_Coset_Group(spg_coset_reps, 49 - i, spg_coset_reps, next, start))
      return Report_Failure(std::string(Irreps_Error_State.message.trimmed()));
  }
  n_spg_cosets = next - 1;

  put_line(unit, "");
  put_line(unit, "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " + std::string(spg_text));
  put_line(unit, "");
  put_line(unit, "  Num          Symmetry-Element                  Eqv. Positions ");
  put_line(unit, " -------------------------------------------------------------- ");
  for (int i = 1; i <= n_spg_cosets; ++i) {
    const Int_Seitz_Matrix& rep = spg_coset_reps[static_cast<std::size_t>(i)];
    const std::string text = xyz_text(rep, 30);
    // The symbol of the group's own operator of this coset, the one with
    // the same rotation (the closure need not list the cosets in the order
    // of the group's operators).
    std::string_view own = text;
    // In a centred group several operators share a rotation, and the first is taken. The symbol
    // therefore comes from that operator while the triplet printed beside it is the closure's own,
    // and their translations may differ.
    for (std::size_t o = 0; o < st.SpG.Ops.size() && o < st.SpG.Op_Texts.size(); ++o)
      if (st.SpG.Ops[o].Rotation == rep.rotation()) {
        own = st.SpG.Op_Texts[o].view();
        break;
      }
    runtime::Fixed_Text<40> sym;
    symmetry::Make_Text_SymOp_Symbol(own, sym);
    put_formatted(unit, "(a,i3,a,a40,a)", {" (", i, ")   ", sym, runtime::Trim_Right(text)});
  }
  put_list(unit, {});
  return true;
}

bool Calc_Little_Group_Irreps(Irreps_Run_State& st, int unit, const math3d::Vector3<float>& kvec,
                              std::string_view k_label, std::string_view spg_text, bool generators_given,
                              std::optional<std::string_view> symbol) {
  put_list(unit, {});
  put_line(unit, "  ");
  Seitz_Table spg_coset_reps;
  int n_spg_cosets = 0;
  if (!Make_Space_Group_Cosets(st, unit, spg_text, generators_given, symbol, spg_coset_reps, n_spg_cosets))
    return false;

  // The lattice symbol and k.
  std::string lattice2(st.SpG.Lattice_Symbol.view());
  put_list(unit, {});
  put_formatted(unit, "(2a)", {" => The lattice symbol is ", lattice2});
  // Done after the symbol is listed, so the listing shows it as stored; the lattice test knows
  // upper-case letters only.
  lattice2 = text::Upper_Case(lattice2);
  put_list(unit, {});
  put_list(unit, {});
  put_list(unit, {" The conventional k-vector is"});
  put_formatted(unit, "(3(a,f9.5))", {"   ", kvec[0], "   ", kvec[1], "   ", kvec[2]});
  put_list(unit, {});

  const std::string label2(runtime::Fixed_Text<2>(k_label).view());
  put_line(unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + label2);
  put_line(unit, "");

  // G_k: the representatives that leave k invariant modulo the reciprocal
  // lattice of the centred lattice.
  Seitz_Table gk_elements;
  std::array<Gk_Flags, Seitz_Slots> gk_flags{};
  gk_elements[1] = identity_seitz();
  int n_gk = 1;
  int inversion = 0;
  // Slot 1 is left out because the identity keeps k whatever it is; its flags stay false.
  for (int g = 2; g <= n_spg_cosets; ++g) {
    const Int_Seitz_Matrix& s = spg_coset_reps[static_cast<std::size_t>(g)];
    if (!Leaves_K_Invariant(s, kvec, lattice2)) continue;
    ++n_gk;
    gk_elements[static_cast<std::size_t>(n_gk)] = s;
    Gk_Flags& f = gk_flags[static_cast<std::size_t>(n_gk)];
    // Rotations that only keep or reverse each axis: twofold axes and mirrors along the cell axes,
    // and the inversion.
    f.diagonal = s(1, 2) == 0 && s(1, 3) == 0 && s(2, 1) == 0 && s(2, 3) == 0 && s(3, 1) == 0 && s(3, 2) == 0;
    // A zero trace holds for threefold rotations and for their products with the inversion; proper
    // separates the two.
    f.threefold = trace(s) == 0;
    f.twofold = det(s) == 1 && trace(s) == -1;
    f.free = true;
    f.proper = det(s) >= 1;
    // Its slot is kept because the inversion is the first choice if an improper generator is
    // needed.
    if (det(s) == -1 && trace(s) == -3) inversion = n_gk;
  }

  // The generators of G_k, by class, proper ones first.
  Seitz_Table gk_reps;
  gk_reps[1] = identity_seitz();
  int next = 2;
  int n_gk_gen = 0;
  // Entry l is the slot in gk_reps of generator l; entry 0 is the identity's, which leaves room
  // for 8 generators.
  std::array<int, 9> gk_gen_index{};
  gk_gen_index[0] = 1;
  auto has_class = [&](int c, int k) {
    const Gk_Flags& f = gk_flags[static_cast<std::size_t>(k)];
    switch (c) {
      case 0: return f.diagonal;
      case 1: return f.threefold;
      case 2: return f.twofold;
      default: return f.free;
    }
  };
  // Adds element k to the group built in gk_reps and clears free for the elements now covered. In
  // 222, once two of the twofold axes are in, the third is their product, so it is no longer free
  // and is not taken.
  auto add_generator = [&](int k) {
    // Taken before the closure moves next on: it is the slot where the new generator lands,
    // provided k is still free.
    const int start = next;
    if (!Extend_Coset_Group(gk_elements, k, gk_reps, next, start)) return false;
    ++n_gk_gen;
    gk_gen_index[static_cast<std::size_t>(n_gk_gen)] = start;
    for (int e = 2; e <= n_gk; ++e)
      for (int v = start - 1; v <= next - 1; ++v)
        if (gk_elements[static_cast<std::size_t>(e)].same_rotation(gk_reps[static_cast<std::size_t>(v)]))
          gk_flags[static_cast<std::size_t>(e)].free = false;
    return true;
  };
  for (int c = 0; c < 4; ++c)
    for (int k = 2; k <= n_gk; ++k) {
      // Each addition may clear free for elements further on, so the flag is read anew at each
      // step.
      const Gk_Flags& f = gk_flags[static_cast<std::size_t>(k)];
      if (has_class(c, k) && f.free && f.proper && n_gk_gen < 8 && !add_generator(k))
        return Report_Failure(std::string(Irreps_Error_State.message.trimmed()));
    }
  // Improper elements make up half of a group that has them, so once the proper half is complete
  // one of them gives the rest. In 4mm the diagonal twofold and then a fourfold give 4 elements,
  // and a diagonal mirror brings them to 8.
  if (next - 1 < n_gk) {
    int pick = inversion;
    for (int c = 0; c < 4 && pick == 0; ++c)
      for (int k = 2; k <= n_gk && pick == 0; ++k)
        if (has_class(c, k) && gk_flags[static_cast<std::size_t>(k)].free) pick = k;
    if (pick == 0 || n_gk_gen >= 8 || !add_generator(pick))
      return Report_Failure(" => The little group cannot be generated from its elements");
  }
  // Compares the rebuilt group with the elements picked out, and so also catches a closure that
  // goes beyond them.
  if (next - 1 != n_gk) return Report_Failure(" => The little group cannot be generated from its elements");
  // Where only the identity keeps k, it stands in as the one generator, so that the listing and
  // the irreps step have an entry to use.
  if (n_gk_gen == 0) gk_gen_index[1] = 1;

  const int n = std::max(n_gk_gen, 1);
  if (n >= 2) {
    put_formatted(unit, "(2a,i1,a)", {" The little group can ", "be generated from the following ", n, " elements:-"});
  } else {
    put_formatted(unit, "(2a)", {" The little group can be ", "generated from the following elements: "});
  }
  put_line(unit, "");
  for (int l = 1; l <= n; ++l)
    put_formatted(unit, "(a,i1,a,a)", {"  => GENk(", l, "): ",
                                        runtime::Trim_Right(xyz_text(gk_reps[static_cast<std::size_t>(gk_gen_index[static_cast<std::size_t>(l)])], 40))});

  Irreps_Level lev_final;
  int order = 0;
  // Cleared so that the message reported on failure belongs to this step.
  Reset_Irreps_Error();
  // A chain that ends without an error but short of the whole of G_k also counts as a failure.
  if (!Build_Gk_Irreps(kvec, gk_gen_index, n, n_gk, n_gk_gen, gk_reps, order, lev_final) || order != n_gk)
    return Report_Failure(Irreps_Error_State.flag ? std::string(Irreps_Error_State.message.trimmed())
                                                  : std::string(" => The chain of subgroups does not reach G_k"));

  put_line(unit, "");
  put_line(unit, " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + label2);
  put_line(unit, "");
  for (int v = 1; v <= order; ++v)
    put_formatted(unit, "(a,i2,a,a)", {"  Operator of Gk Number(", v, "): ",
                                        runtime::Trim_Right(xyz_text(gk_reps[static_cast<std::size_t>(v)], 30))});

  // Hand-over to the run state.
  st.n_irreps = lev_final.count;
  st.n_ops = order;
  for (int nu = 1; nu <= st.n_irreps; ++nu) {
    st.irrep_dim(nu) = lev_final.dim[static_cast<std::size_t>(nu)];
    st.irrep_phase_lines(nu) = false;
  }
  // Operators are handed over in the order of gk_reps, that of the regenerated group, which is the
  // order the irrep matrices follow, and not in that of the space group's cosets.
  for (int w = 1; w <= order; ++w) {
    const Int_Seitz_Matrix& s = gk_reps[static_cast<std::size_t>(w)];
    st.op_rot(w) = s.rotation();
    st.op_trans(w) = s.translation();
    st.op_name(w) = runtime::Format_Text("(a,i2,a)", {"SYMM_K(", w, ")"});
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      const int d = st.irrep_dim(nu);
      for (int i = 1; i <= d; ++i)
        for (int j = 1; j <= d; ++j) {
          st.irrep_mod(i, j, nu, w) = lev_final.mod(i, j, nu, w);
          // Phases are held in twenty-fourths of a turn up to here: 6 becomes 0.25, a quarter
          // turn.
          st.irrep_phase(i, j, nu, w) = lev_final.phase(i, j, nu, w) / 24.0f;
        }
    }
  }
  return true;
}

}  // namespace qv::representation_analysis
