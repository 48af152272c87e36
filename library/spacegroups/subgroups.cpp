/*
 * Lists distinct subgroups of a parent group by generating groups from its centring translations
 * plus none, one or two further operators, with and without the inversion. Each candidate is built
 * directly in the first free element of the output, and a failed or repeated one is wiped so that
 * the element is used again; accepted groups therefore stay contiguous. Operators are passed on
 * and compared as texts. The parent is read through a reference during the whole run, so it must
 * not be an element of the output span, which is cleared first.
 */
#include "library/spacegroups/subgroups.h"

#include <algorithm>
#include <string>

#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/text_basics.h"

namespace qv::symmetry {
namespace {

constexpr int Subgroup_Text_Length = 30;
constexpr int Max_Subgroup_Texts = 192;
using Gen_Text = runtime::Fixed_Text<Subgroup_Text_Length>;

class Lister {
 public:
  Lister(const SpaceGroup_Type& parent, std::span<SpaceGroup_Type> out) : parent_(parent), out_(out) {}

  int count() const { return count_; }
  bool full() const { return full_; }

  // Builds base + extra into the next free element; true when it is a new
  // subgroup (then counted and identified).
  bool candidate(const std::vector<Gen_Text>& base, std::initializer_list<int> extra, bool inversion) {
    if (full_) return false;
    // Full means that a candidate came when no element was free; it is not built, so it might have
    // been a repeat. A span filled exactly by the last candidate does not count as full.
    if (count_ >= static_cast<int>(out_.size())) {
      full_ = true;
      return false;
    }
    std::vector<Gen_Text> gens = base;
    for (int e : extra) gens.emplace_back(text_of(e));
    if (inversion) gens.emplace_back(text_of(inversion_));
    if (static_cast<int>(gens.size()) > Max_Subgroup_Texts) return false;
    SpaceGroup_Type& g = out_[static_cast<std::size_t>(count_)];
    Set_SpaceGroup(" ", g, text::Const_Text_Array(gens), static_cast<int>(gens.size()), "gen");
    const bool built = !Symmetry_Error_State.flag && g.Multiplicity > 0;
    bool is_new = built;
    // Different generators can give the same operators in another order, so whole text sets are
    // compared, and only between groups of equal Multiplicity.
    for (int j = 0; j < count_ && is_new; ++j) {
      const SpaceGroup_Type& o = out_[static_cast<std::size_t>(j)];
      if (o.Multiplicity == g.Multiplicity &&
          text::Equal_Text_Sets(o.Op_Texts, o.Multiplicity, g.Op_Texts, g.Multiplicity))
        is_new = false;
    }
    if (!is_new) {
      g = SpaceGroup_Type{};
      return false;
    }
    Identify_Tabulated_Setting(g);
    ++count_;
    return true;
  }

  void set_inversion(int k) { inversion_ = k; }

 private:
  std::string_view text_of(int k) const {  // parent operator k (1-based)
    return parent_.Op_Texts[static_cast<std::size_t>(k - 1)].view();
  }
  const SpaceGroup_Type& parent_;
  std::span<SpaceGroup_Type> out_;
  int count_ = 0;
  int inversion_ = 0;
  bool full_ = false;
};

}  // namespace

void Enumerate_Subgroups(const SpaceGroup_Type& Parent_Group, std::span<SpaceGroup_Type> Subgroups,
                         int& Num_Subgroups, std::vector<std::vector<bool>>* Membership) {
  for (SpaceGroup_Type& g : Subgroups) g = SpaceGroup_Type{};
  Num_Subgroups = 0;
  const SpaceGroup_Type& p = Parent_Group;
  const int held = std::min({p.Multiplicity, static_cast<int>(p.Op_Texts.size()), static_cast<int>(p.Ops.size())});
  const bool centric = p.Centrosymmetry != 1;
  // v counts the operators before the first centring copy: the reduced ones, then, for a centric
  // group, their products with the inversion, which is itself operator Num_Reduced_Ops + 1.
  const int v = std::min(centric ? 2 * p.Num_Reduced_Ops : p.Num_Reduced_Ops, held);
  if (v < 1) return;
  const bool has_inversion = centric && p.Num_Reduced_Ops + 1 <= held;

  // The identity moved by each further centring vector.
  std::vector<Gen_Text> base;
  for (int i = 2; i <= p.Num_Lattice_Points; ++i) {
    // Each centring vector adds a block of v operators that starts with its pure translation: with
    // 4 reduced operators and a centre, v is 8 and the second block starts at operator 9.
    const int k = (i - 1) * v + 1;
    if (k > held) break;
    base.emplace_back(p.Op_Texts[static_cast<std::size_t>(k - 1)].view());
  }

  Lister list(p, Subgroups);
  list.set_inversion(p.Num_Reduced_Ops + 1);
  // The inversion is added only after a new plain group. A repeated one either had its inversion
  // variant tried at its first appearance or already contains the inversion.
  if (list.candidate(base, {}, false) && has_inversion) list.candidate(base, {}, true);
  for (int e = 2; e <= v && !list.full(); ++e)
    if (list.candidate(base, {e}, false) && has_inversion) list.candidate(base, {e}, true);
  // Starting g above i takes each unordered pair once: v = 8 gives 21 pairs.
  for (int i = 2; i <= v - 1 && !list.full(); ++i)
    for (int g = i + 1; g <= v && !list.full(); ++g)
      if (list.candidate(base, {i, g}, false) && has_inversion) list.candidate(base, {i, g}, true);
  Num_Subgroups = list.count();
  // After an overflow the list is incomplete, and Membership keeps what the caller had in it.
  if (Membership == nullptr || list.full()) return;

  Membership->assign(static_cast<std::size_t>(std::max(p.Multiplicity, 0)),
                     std::vector<bool>(static_cast<std::size_t>(Num_Subgroups), false));
  for (int i = 0; i < Num_Subgroups; ++i) {
    const SpaceGroup_Type& s = Subgroups[static_cast<std::size_t>(i)];
    const int n_sub = std::min(s.Multiplicity, static_cast<int>(s.Op_Texts.size()));
    for (int j = 0; j < held; ++j)
      for (int k = 0; k < n_sub; ++k)
        if (runtime::Text_Equal(s.Op_Texts[static_cast<std::size_t>(k)].view(),
                                p.Op_Texts[static_cast<std::size_t>(j)].view())) {
          (*Membership)[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = true;
          break;
        }
  }
}

}  // namespace qv::symmetry
