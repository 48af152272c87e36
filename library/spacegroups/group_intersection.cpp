/*
 * Finds the common subgroup of several groups and the multiplication table of one. The
 * intersection takes the smallest group as reference, keeps those of its operator texts that the
 * other groups hold too, and hands them as generators to Set_SpaceGroup. The table multiplies
 * pairs of operators and looks each product up by rotation, then by translation modulo the
 * lattice. Both functions clear Symmetry_Error_State first, so an earlier message must be read
 * before the call.
 */
#include "library/spacegroups/group_intersection.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {
namespace {

constexpr int Max_Common_Ops = 192;
constexpr int Common_Text_Length = 40;

// Caps the operator count at the shorter of Ops and Op_Texts, and at zero from below, so that a
// loop up to it can index either array whatever Multiplicity says.
int held(const SpaceGroup_Type& g) {
  return std::clamp(g.Multiplicity, 0, static_cast<int>(std::min(g.Ops.size(), g.Op_Texts.size())));
}

}  // namespace

void Intersect_SpaceGroups(std::span<const SpaceGroup_Type> Groups, SpaceGroup_Type& Common) {
  Common = SpaceGroup_Type{};
  Reset_Symmetry_Error();
  if (Groups.empty()) {
    lib::Set_Error(Symmetry_Error_State, " Intersect_SpaceGroups: no group given");
    return;
  }
  // A common subgroup cannot have more operators than the smallest group, so the texts of that
  // group are the only candidates. The strict comparison keeps the first of equally small groups.
  std::size_t k = 0;
  for (std::size_t j = 1; j < Groups.size(); ++j)
    if (Groups[j].Multiplicity < Groups[k].Multiplicity) k = j;

  // The identity is entered beforehand, which is why both operator loops start at 2: the first
  // operator of a group is taken to be x,y,z and is not compared.
  std::vector<runtime::Fixed_Text<Common_Text_Length>> texts{runtime::Fixed_Text<Common_Text_Length>("x,y,z")};
  const SpaceGroup_Type& ref = Groups[k];
  for (int i = 2; i <= held(ref) && static_cast<int>(texts.size()) < Max_Common_Ops; ++i) {
    const runtime::Fixed_Text<Common_Text_Length> c(ref.Op_Texts[static_cast<std::size_t>(i - 1)].view());
    bool everywhere = true;
    for (std::size_t j = 0; j < Groups.size() && everywhere; ++j) {
      if (j == k) continue;
      bool found = false;
      for (int m = 2; m <= held(Groups[j]) && !found; ++m)
        found = runtime::Text_Equal(Groups[j].Op_Texts[static_cast<std::size_t>(m - 1)].view(), c.view());
      everywhere = found;
    }
    if (everywhere) texts.push_back(c);
  }
  Set_SpaceGroup(" ", Common, text::Const_Text_Array(texts), static_cast<int>(texts.size()), "GEN");
}

void Build_Multiplication_Table(const SpaceGroup_Type& Group, std::vector<std::vector<int>>& Table, bool All_Ops) {
  Reset_Symmetry_Error();
  std::string letter(Group.Bravais_Letter.view());
  int d = Group.Centrosymmetry == 1 ? Group.Num_Reduced_Ops : 2 * Group.Num_Reduced_Ops;
  if (All_Ops) {
    // Under the letter P only whole-cell differences match, so centring copies count as operators
    // of their own.
    letter = "P";
    d = Group.Multiplicity;
  }
  d = std::clamp(d, 0, static_cast<int>(Group.Ops.size()));
  Table.assign(static_cast<std::size_t>(d), std::vector<int>(static_cast<std::size_t>(d), 0));

  // The lattice points of a Z group are its own, never those of the group
  // built last.
  std::vector<std::array<float, 3>> points;
  const bool own_points = letter == "Z";
  if (own_points) points.assign(Group.Centring_Vectors.begin(), Group.Centring_Vectors.end());
  if (own_points && points.empty()) points.push_back({0.0f, 0.0f, 0.0f});

  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      const Symmetry_Operator_Type& a = Group.Ops[static_cast<std::size_t>(i)];
      const Symmetry_Operator_Type& b = Group.Ops[static_cast<std::size_t>(j)];
      Symmetry_Operator_Type p;
      for (int r = 1; r <= 3; ++r) {
        // The product is (Ra Rb, Ra tb + ta), its translation left unreduced: -x,y+1/2,-z with
        // itself gives the identity rotation and (0,1,0), a whole cell that the lattice test has
        // to absorb.
        float t = a.Translation[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= 3; ++c) {
          int s = 0;
          for (int m = 1; m <= 3; ++m) s += a.Rotation(r, m) * b.Rotation(m, c);
          p.Rotation(r, c) = s;
          t += static_cast<float>(a.Rotation(r, c)) * b.Translation[static_cast<std::size_t>(c - 1)];
        }
        p.Translation[static_cast<std::size_t>(r - 1)] = t;
      }
      // Operators count from 1, which leaves 0 free for "no match".
      int found = 0;
      for (int k = 0; k < d && found == 0; ++k) {
        const Symmetry_Operator_Type& o = Group.Ops[static_cast<std::size_t>(k)];
        if (!(o.Rotation == p.Rotation)) continue;
        const std::array<float, 3> v{p.Translation[0] - o.Translation[0], p.Translation[1] - o.Translation[1],
                                     p.Translation[2] - o.Translation[2]};
        const bool lattice = own_points ? Test_Lattice_Translation(v, std::span<const std::array<float, 3>>(points))
                                        : Test_Lattice_Translation(v, letter);
        if (lattice) found = k + 1;
      }
      if (found == 0) {
        lib::Set_Error(Symmetry_Error_State, " Problems constructing the multiplication Table of the space group: " +
                                                 std::string(Group.HM_Symbol.trimmed()));
        return;
      }
      Table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = found;
    }
}

}  // namespace qv::symmetry
