// Fuzz target: the user lines of the bond-valence pair parameters
// ("cation anion d0 [B0]", Set_User_BV_Params) and of the bond-valence
// energy ("cation anion Nc R0 Rcut D0 Rmin Alpha", Set_User_BVEL_Params),
// every line of the input given to both, for a configuration of Li+1, Fe+3,
// O-2 and F-1 whose pair tables are set once. Checks: no crash; a message
// only with the flag; after lines both readers accept, every pair of the
// tables finite and every B0 above 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/bond_valence/bv_config.h"
#include "library/bond_valence/bv_energy.h"

using namespace qv;
using namespace qv::bond_valence;

namespace {

const BV_Config_Type& configuration() {
  static const BV_Config_Type c = [] {
    BV_Config_Type k;
    const struct {
      const char *label, *symbol;
      float charge;
    } ions[] = {{"Li1", "Li", 1}, {"Fe1", "Fe", 3}, {"O1", "O", -2}, {"F1", "F", -1}};
    Allocate_BV_Config(4, k);
    for (int i = 0; i < 4; ++i) {
      atoms::Atom_Site_Type& a = k.Atoms[static_cast<std::size_t>(i)];
      atoms::Init_Atom_Record(a);
      a.Label = ions[i].label;
      a.Chem_Symbol = ions[i].symbol;
      a.Charge = ions[i].charge;
      a.Mult = 1;
    }
    Set_Config_Species(k);
    fuzz::require(!BV_Error_State.flag, "the configuration is set");
    return k;
  }();
  return c;
}

// Fresh pair tables for every input: a line accepted by an earlier input
// must not stand in for this one's.
void set_tables(const BV_Config_Type& c) {
  const int n = c.Num_Species;
  BV_Pair_D0.allocate(n, n, 0.0f);
  BV_Pair_B0.allocate(n, n, 0.37f);
  BV_Pair_Refnum.allocate(n, n, 0);
  for (auto* t : {&BVEL_Pair_Nc, &BVEL_Pair_R0, &BVEL_Pair_Rcut, &BVEL_Pair_D0, &BVEL_Pair_Rmin, &BVEL_Pair_Alpha})
    t->allocate(n, n, 0.0f);
}

void require_state() {
  fuzz::require(BV_Error_State.flag || BV_Error_State.message.is_blank(), "a message only with the flag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const BV_Config_Type& c = configuration();
  std::vector<std::string> lines;
  for (std::string_view rest = fuzz::text_of(data, size); !rest.empty();) {
    const std::size_t k = rest.find('\n');
    lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  set_tables(c);
  const int n = c.Num_Species;

  Reset_BV_Error();
  Set_User_BV_Params(c, lines);
  require_state();
  if (!BV_Error_State.flag)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        fuzz::require(std::isfinite(BV_Pair_D0(i, j)), "finite d0");
        fuzz::require(BV_Pair_B0(i, j) > 0.0f && std::isfinite(BV_Pair_B0(i, j)), "B0 above 0");
      }

  Reset_BV_Error();
  Set_User_BVEL_Params(c, lines);
  require_state();
  if (!BV_Error_State.flag)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        for (auto* t : {&BVEL_Pair_Nc, &BVEL_Pair_R0, &BVEL_Pair_Rcut, &BVEL_Pair_D0, &BVEL_Pair_Rmin, &BVEL_Pair_Alpha})
          fuzz::require(std::isfinite((*t)(i, j)), "finite energy parameters");
  return 0;
}
