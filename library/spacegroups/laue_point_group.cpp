#include "library/spacegroups/laue_point_group.h"

#include <functional>
#include <string_view>

#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"

namespace qv::symmetry {
namespace {

struct Counts {
  int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c6 = 0;  // proper rotations of order 1, 2, 3, 4, 6
  int m1 = 0, m2 = 0, m3 = 0, m4 = 0, m6 = 0;  // -1, mirrors, -3, -4, -6
};

// Table entries (signed, as find_rotation_entry gives them) of the
// operators 1..n of a kind, in Ops order, looked up in first..last.
class Entries {
 public:
  Entries(const SpaceGroup_Type& g, int n) : g_(g), n_(n) {}

  // Entry of the first operator of `kind`; 0 when none matches.
  int first(int kind, int lo, int hi) const {
    for (int i = 0; i < n_; ++i)
      if (Rotation_Order_Code(g_.Ops[static_cast<std::size_t>(i)].Rotation) == kind)
        return find_rotation_entry(g_.Ops[static_cast<std::size_t>(i)].Rotation, lo, hi);
    return 0;
  }
  // True when some operator of `kind` has an entry e (in lo..hi) with
  // test(e).
  bool any(int kind, int lo, int hi, const std::function<bool(int)>& test) const {
    for (int i = 0; i < n_; ++i) {
      const auto& r = g_.Ops[static_cast<std::size_t>(i)].Rotation;
      if (Rotation_Order_Code(r) == kind && test(find_rotation_entry(r, lo, hi))) return true;
    }
    return false;
  }

 private:
  const SpaceGroup_Type& g_;
  int n_;
};

bool in(int e, int lo, int hi) { return e >= lo && e <= hi; }

// The hexagonal-axes entry of a trigonal operator as the trigonal rules
// number it: a mirror -W (W entry k) becomes k - 12, so that 22-24 are the
// mirrors normal to a-b, a+2b, 2a+b.
int trigonal_e(int r) { return r < 0 ? -r - 12 : r; }

}  // namespace

void Get_Laue_And_Point_Group(const SpaceGroup_Type& group, runtime::Text_Ref laue, runtime::Text_Ref point_group) {
  laue.blank();
  point_group.blank();
  Reset_Symmetry_Error();
  const int n = group.Num_Reduced_Ops;
  if (n <= 0) {
    lib::Set_Error(Symmetry_Error_State, " No symmetry operators are given");
    return;
  }
  if (n > static_cast<int>(group.Ops.size())) {
    lib::Set_Error(Symmetry_Error_State, " More reduced operators than the group holds");
    return;
  }
  Counts k;
  for (int i = 0; i < n; ++i) {
    switch (Rotation_Order_Code(group.Ops[static_cast<std::size_t>(i)].Rotation)) {
      case 1: ++k.c1; break;
      case 2: ++k.c2; break;
      case 3: ++k.c3; break;
      case 4: ++k.c4; break;
      case 6: ++k.c6; break;
      case -1: ++k.m1; break;
      case -2: ++k.m2; break;
      case -3: ++k.m3; break;
      case -4: ++k.m4; break;
      case -6: ++k.m6; break;
      default:
        lib::Set_Error(Symmetry_Error_State, " Rotation Not Determined");
        return;
    }
  }
  const bool acentric = group.Centrosymmetry == 1;
  const int t3 = k.c3 + k.m3;
  const Entries entries(group, n);
  std::string_view lc, pg;

  if (t3 == 8) {  // cubic
    if (n == 12) {
      pg = acentric ? "23" : "m-3";
      lc = "m-3";
    } else if (n == 24) {
      if (acentric) {
        if (k.c4 == 6) pg = "432";
        if (k.m4 == 6) pg = "-43m";
      } else {
        pg = "m-3m";
      }
      lc = "m-3m";
    }
  } else if (k.c6 + k.m6 == 2) {  // hexagonal
    if (n == 6) {
      if (acentric) {
        if (k.c6 == 2) pg = "6";
        if (k.m6 == 2) pg = "-6";
      } else {
        pg = "6/m";
      }
      lc = "6/m";
    } else if (n == 12) {
      if (acentric) {
        if (k.m6 == 2) {
          // Two-folds along a, b, a+b (entries 31-33) or along a-b, a+2b,
          // 2a+b (34-36).
          const bool along_axes = entries.any(2, 25, 36, [](int e) { return in(e, 31, 33); });
          const bool along_diagonals = entries.any(2, 25, 36, [](int e) { return in(e, 34, 36); });
          if (along_axes) pg = "-62m";
          else if (along_diagonals) pg = "-6m2";
          else pg = entries.first(2, 25, 36) == 31 ? "-62m" : "-6m2";
        }
        if (k.c6 == 2 && k.c2 == 7) pg = "622";
        if (k.c6 == 2 && k.m2 == 6) pg = "6mm";
      } else {
        pg = "6/mmm";
      }
      lc = "6/mmm";
    }
  } else if (t3 != 2) {
    if (k.c4 + k.m4 == 2) {  // tetragonal
      if (n == 4) {
        if (acentric) {
          if (k.c4 == 2) pg = "4";
          if (k.m4 == 2) pg = "-4";
        } else {
          pg = "4/m";
        }
        lc = "4/m";
      } else if (n == 8) {
        if (acentric) {
          if (k.m4 == 2) {
            // Mirrors -W numbered E = 24 + k: 27-28 normal to b and a,
            // 37-38 normal to a+b and a-b.
            auto e_of = [](int r) { return r < 0 ? 24 - r : r; };
            const bool on_axes = entries.any(-2, 1, 24, [&](int r) { return in(e_of(r), 27, 28); });
            const bool on_diagonals = entries.any(-2, 1, 24, [&](int r) { return in(e_of(r), 37, 38); });
            if (on_axes) pg = "-4m2";
            else if (on_diagonals) pg = "-42m";
            else pg = e_of(entries.first(-2, 1, 24)) == 28 ? "-4m2" : "-42m";
          }
          if (k.c4 == 2 && k.c2 == 5) pg = "422";
          if (k.c4 == 2 && k.m2 == 4) pg = "4mm";
        } else {
          pg = "4/mmm";
        }
        lc = "4/mmm";
      }
    } else if (k.c2 + k.m2 == 3) {  // orthorhombic
      if (acentric) {
        if (k.c2 == 3) pg = "222";
        if (k.m2 == 2) {
          const int e = entries.first(2, 1, 24);
          pg = e == 4 ? "2mm" : (e == 3 ? "m2m" : "mm2");
        }
      } else {
        pg = "mmm";
      }
      lc = "mmm";
    } else if (k.c2 + k.m2 == 1) {  // monoclinic
      if (acentric) {
        if (k.c2 == 1) pg = "2";
        if (k.m2 == 1) pg = "m";
      } else {
        pg = "2/m";
      }
      lc = "2/m";
    } else if (n == 1) {  // triclinic
      pg = acentric ? "1" : "-1";
      lc = "-1";
    }
  } else {  // trigonal
    if (n == 3) {
      pg = acentric ? "3" : "-3";
      lc = "-3";
    } else if (n == 6 && group.Hexagonal_Axes) {
      // Two-folds along a-b, a+2b, 2a+b are entries 34-36; mirrors normal
      // to them have E 22-24.
      auto tertiary_two = [](int r) { return in(trigonal_e(r), 34, 36); };
      auto tertiary_mirror = [](int r) { return in(trigonal_e(r), 22, 24); };
      auto secondary_two = [](int r) { return in(trigonal_e(r), 31, 33); };
      auto secondary_mirror = [](int r) { return in(trigonal_e(r), 19, 21); };
      // Decides from the operators of one kind; when none lies along either
      // family, from the first of them as the single-operator rule does.
      auto tertiary = [&](int kind, const std::function<bool(int)>& t, const std::function<bool(int)>& s,
                          int first_value) {
        if (entries.any(kind, 25, 36, t)) return true;
        if (entries.any(kind, 25, 36, s)) return false;
        return trigonal_e(entries.first(kind, 25, 36)) == first_value;
      };
      if (acentric && k.c2 == 3) {
        const bool t = tertiary(2, tertiary_two, secondary_two, 34);
        pg = t ? "312" : "32";
        lc = t ? "-31m" : "-3m";
      } else if (acentric && k.m2 == 3) {
        const bool t = tertiary(-2, tertiary_mirror, secondary_mirror, 22);
        pg = t ? "31m" : "3m";
        lc = t ? "-31m" : "-3m";
      } else if (!acentric) {
        // A mirror -W is normal to the axis of W: without mirrors (a reduced
        // set read from "-P 3 2" holds only two-folds) the two-folds tell.
        const bool t = k.m2 > 0 ? tertiary(-2, tertiary_mirror, secondary_mirror, 22)
                                : tertiary(2, tertiary_two, secondary_two, 34);
        pg = t ? "-31m" : "-3m";
        lc = pg;
      }
    } else if (n == 6) {
      if (acentric) {
        if (k.c2 == 3) pg = "32";
        if (k.m2 == 3) pg = "3m";
      } else {
        pg = "-3m";
      }
      lc = "-3m";
    }
  }
  laue.assign(lc);
  point_group.assign(pg);
}

}  // namespace symmetry
