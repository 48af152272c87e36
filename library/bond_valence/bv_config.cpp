/*
 * Sorts the atoms of a configuration into ion species with radii, fills the shared pair tables of
 * d0 and b0, and works out bond-valence sums, instability indices and fit costs from them.
 * Set_Config_Species has to come first, because it numbers the species; Set_Config_BV_Params then
 * sizes and fills the pair tables. The sums read both, together with the coordination tables,
 * which must already cover the same atoms. Species numbers start at 1, with cations before anions.
 * Failures are reported through BV_Error_State and not by a return value, so callers have to look
 * at its flag.
 */
#include "library/bond_valence/bv_config.h"

#include <cmath>
#include <string>

#include "library/bond_valence/bv_user_lines.h"
#include "library/geometry/coordination.h"
#include "library/math/sorting.h"
#include "library/structure/chem_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::bond_valence {

using detail::radius_line;
using detail::read_real;
using detail::user_line_pair;

namespace {

using runtime::Format_Text;
using runtime::Write_Record;

// Builds the four-character key by which the parameter tables are searched: "Fe" with 3 gives
// "FE+3", and "O" with -2 gives "O-2" and a blank. The charge must be a single digit other than 0,
// and a symbol of more than two letters would push the digit out of the key.
std::string species_name(std::string_view chem_symbol, int q) {
  std::string s = text::Remove_Blanks(text::Upper_Case(chem_symbol));
  s.resize(static_cast<std::size_t>(runtime::Trimmed_Length(s)));
  s += q > 0 ? '+' : '-';
  s += static_cast<char>('0' + (q < 0 ? -q : q));
  s.resize(4, ' ');
  return s;
}

std::string label20(const atoms::Atom_Site_Type& a) { return std::string(a.Label.view()); }

// Stores both orders of the pair, so a sum can look it up as (centre, neighbour) whether the
// centre is a cation or an anion.
void set_pair(int i, int j, float d0, float b0, int ref) {
  BV_Pair_D0(i, j) = d0;
  BV_Pair_D0(j, i) = d0;
  BV_Pair_B0(i, j) = b0;
  BV_Pair_B0(j, i) = b0;
  BV_Pair_Refnum(i, j) = ref;
  BV_Pair_Refnum(j, i) = ref;
}

// Turns a tolerance in percent into the factor applied to the sum of two radii. 5 gives 1.05,
// while 0.1 or less, negative values included, falls back to 20 percent and gives 1.2.
float bond_limit(float tolerance) {
  const float del = tolerance / 100.0f;
  return 1.0f + (static_cast<double>(del) <= 0.001 ? 0.20f : del);
}

// The number must also lie within the radius list, since the sums index Species_Radius with it
// directly.
bool species_ok(const BV_Config_Type& c, int s) {
  return s >= 1 && s <= c.Num_Species && s <= static_cast<int>(c.Species_Radius.size());
}

// Every atom and every neighbour carries a species number; the tables cover
// the atoms. Sets BV_Error_State naming the first offender.
bool check_inputs(const BV_Config_Type& c, bool pairs_needed) {
  const auto& ct = geometry::Coordination_Tables;
  if (c.Num_Atoms > static_cast<int>(c.Atoms.size())) {
    lib::Set_Error(BV_Error_State, " The configuration holds fewer atoms than Num_Atoms");
    return false;
  }
  // Comes before the loop below, which reads the coordination tables for each atom up to
  // Num_Atoms.
  if (c.Num_Atoms > 0 && ct.Coord_Atoms < c.Num_Atoms) {
    lib::Set_Error(BV_Error_State, " The coordination tables do not cover the atoms of the configuration");
    return false;
  }
  // The tables are shared and may have been sized for a configuration with fewer species; looking
  // up a pair would then run past their end.
  if (pairs_needed && (BV_Pair_D0.n1 < c.Num_Species || BV_Pair_D0.n2 < c.Num_Species)) {
    lib::Set_Error(BV_Error_State, " The bond-valence pair tables are not set for this configuration");
    return false;
  }
  for (int i = 1; i <= c.Num_Atoms; ++i) {
    const auto& a = c.Atoms[static_cast<std::size_t>(i - 1)];
    if (!species_ok(c, a.Index[0])) {
      lib::Set_Error(BV_Error_State, " The atom " + std::string(a.Label.trimmed()) + " has no species index");
      return false;
    }
    const int nn = ct.Coordination_Number[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= nn; ++j) {
      // Neighbours are stored as atom numbers starting at 1. Both the number and the species of
      // the neighbour are checked, so the sums can use them without further tests.
      const int k = ct.Neighbour_Index(j, i);
      if (k < 1 || k > c.Num_Atoms || !species_ok(c, c.Atoms[static_cast<std::size_t>(k - 1)].Index[0])) {
        lib::Set_Error(BV_Error_State, " A neighbour of atom " + std::string(a.Label.trimmed()) +
                                           " has no species index");
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void Reset_BV_Error() { lib::Clear_Error(BV_Error_State); }

// A negative count becomes 0. The atom vector only grows, so it may hold more records than
// Num_Atoms, and loops must stop at Num_Atoms and not at the vector's size.
void Allocate_BV_Config(int n, BV_Config_Type& config) {
  config.Num_Atoms = n < 0 ? 0 : n;
  config.Num_Species = config.Num_Anions = config.Num_Cations = 0;
  config.Tolerance = 20.0f;
  config.N_Atoms_UCell = 0.0f;
  if (static_cast<int>(config.Atoms.size()) < config.Num_Atoms) {
    config.Atoms.resize(static_cast<std::size_t>(config.Num_Atoms));
  }
  // Records reused from an earlier call are initialised as well, so no old atom data carries over.
  for (int i = 0; i < config.Num_Atoms; ++i) atoms::Init_Atom_Record(config.Atoms[static_cast<std::size_t>(i)]);
}

void Free_BV_Config(BV_Config_Type& config) {
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<atoms::Atom_Site_Type>().swap(config.Atoms);
  config.Num_Atoms = config.Num_Species = config.Num_Anions = config.Num_Cations = 0;
}

void Get_Ion_Radius(std::string_view key, float& radius) {
  radius = 1.0f;
  std::string k(key.substr(0, std::min<std::size_t>(4, key.size())));
  k.resize(4, ' ');
  for (const Ion_Property_Type& r : Ion_Property_Table) {
    if (r.Symb.view() == k) {
      if (r.Radius >= 0.01f) radius = r.Radius;
      return;
    }
  }
}

// Works in order: occupancies, atoms per cell, species names, sorted lists, radii and last the
// species number of each atom. If an atom is refused, the old species lists stay in place, but the
// tolerance and the occupancies in Free_Var may already be new.
void Set_Config_Species(BV_Config_Type& c, const Species_Options& opt) {
  if (c.Num_Atoms <= 0) return;
  if (c.Num_Atoms > static_cast<int>(c.Atoms.size())) {
    lib::Set_Error(BV_Error_State, " The configuration holds fewer atoms than Num_Atoms");
    return;
  }
  if (opt.tolerance) c.Tolerance = *opt.tolerance;
  const int n = c.Num_Atoms;

  // Site occupancies.
  if (opt.general_multiplicity) {
    // Occ here is a fraction of the general multiplicity, and m / Mult turns it into a site
    // occupancy. With m = 192 and Mult = 4, an Occ of 0.0208333 becomes 1.
    const float m = static_cast<float>(*opt.general_multiplicity);
    for (int i = 0; i < n; ++i) {
      const auto& a = c.Atoms[static_cast<std::size_t>(i)];
      // Checked for all atoms before the first division by Mult, so a refusal here leaves the
      // occupancies untouched.
      if (a.Mult < 1) {
        lib::Set_Error(BV_Error_State, " The Atom " + label20(a) + "has a multiplicity below 1");
        return;
      }
    }
    float g1 = 1.0f;
    if (opt.normalise_to_first) {
      const auto& a1 = c.Atoms[0];
      const float f1 = a1.Occ * m / static_cast<float>(a1.Mult);
      // Written as a negated comparison so that NaN is refused along with 0 and negative values;
      // the reciprocal is taken just below.
      if (!(f1 > 0.0f)) {
        lib::Set_Error(BV_Error_State, " The Atom " + label20(a1) + "has site occupancy 0: no reference");
        return;
      }
      g1 = 1.0f / f1;
    }
    for (int i = 0; i < n; ++i) {
      auto& a = c.Atoms[static_cast<std::size_t>(i)];
      const float g = m / static_cast<float>(a.Mult) * g1;
      // The first two Free_Var slots carry the site occupancy and its sigma from here on. The sums
      // read these and not Occ.
      a.Free_Var[0] = a.Occ * g;
      a.Free_Var[1] = a.Occ_Sigma * g;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      auto& a = c.Atoms[static_cast<std::size_t>(i)];
      a.Free_Var[0] = a.Occ;
      a.Free_Var[1] = a.Occ_Sigma;
    }
  }
  // Occupancy times multiplicity, summed over the atoms, is the divisor of the normalised indices.
  // Two half-occupied sites and one full site, each of multiplicity 4, give 2 + 2 + 4 = 8.
  float total = 0.0f;
  for (int i = 0; i < n; ++i) {
    const auto& a = c.Atoms[static_cast<std::size_t>(i)];
    total += a.Free_Var[0] * static_cast<float>(a.Mult);
  }
  c.N_Atoms_UCell = total;

  if (opt.soft && !Ion_Property_Table.allocated()) Set_Ion_Property_Table();

  std::vector<runtime::Fixed_Text<4>> cations, anions;
  std::vector<std::string> names(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto& a = c.Atoms[static_cast<std::size_t>(i)];
    // Tested before rounding, because lround has no defined result for NaN or infinity.
    if (!std::isfinite(a.Charge)) {
      lib::Set_Error(BV_Error_State, " The Atom " + label20(a) + "has not charge");
      return;
    }
    // Charges are rounded to the nearest integer for the species name: 2.6 counts as 3, and 0.4
    // becomes 0 and is refused.
    const long q = std::lround(a.Charge);
    if (q == 0) {
      lib::Set_Error(BV_Error_State, " The Atom " + label20(a) + "has not charge");
      return;
    }
    // The species name has room for one digit only.
    if (q > 9 || q < -9) {
      lib::Set_Error(BV_Error_State, " The Atom " + label20(a) + "has a charge beyond 9 in magnitude");
      return;
    }
    const std::string name = species_name(a.Chem_Symbol.view(), static_cast<int>(q));
    names[static_cast<std::size_t>(i)] = name;
    auto& list = q < 0 ? anions : cations;
    bool found = false;
    for (const auto& s : list) found = found || s.view() == name;
    // A species already listed is passed over before the limit is tested, so more atoms of known
    // species are accepted even when the list is full.
    if (found) continue;
    if (static_cast<int>(cations.size() + anions.size()) >= Max_BV_Species) {
      lib::Set_Error(BV_Error_State, " The Atom " + label20(a) + "brings a species beyond the 50 allowed");
      return;
    }
    list.emplace_back(name);
  }
  // Cations and anions are sorted separately and then joined, so cations keep the low numbers and
  // the numbering does not depend on the order of the atoms. Li, Fe and O give FE+3 as 1, LI+1 as
  // 2 and O-2 as 3.
  math::Sort_Text_List(lib::Vector_View<runtime::Fixed_Text<4>>(cations.data(), static_cast<int>(cations.size())));
  math::Sort_Text_List(lib::Vector_View<runtime::Fixed_Text<4>>(anions.data(), static_cast<int>(anions.size())));
  c.Num_Cations = static_cast<int>(cations.size());
  c.Num_Anions = static_cast<int>(anions.size());
  c.Num_Species = c.Num_Cations + c.Num_Anions;
  c.Species.assign(cations.begin(), cations.end());
  c.Species.insert(c.Species.end(), anions.begin(), anions.end());
  c.Species_Radius.assign(static_cast<std::size_t>(c.Num_Species), 0.0f);

  for (int s = 0; s < c.Num_Cations; ++s) {
    const std::string_view nm = c.Species[static_cast<std::size_t>(s)].view();
    const std::size_t plus = nm.find('+');
    const std::string_view sym = nm.substr(0, plus);
    // Reads the charge back from the name: "FE+3" splits into "FE" and 3.
    const int charge = nm[plus + 1] - '0';
    float r = 0.0f;
    // Ionic radii are the default. The soft option changes the radius only together with the
    // covalent one, and then the ion property table is used.
    if (!opt.covalent) {
      r = chem_tables::Find_Ionic_Radius(sym, charge);
    } else if (!opt.soft) {
      r = chem_tables::Find_Covalent_Radius(sym);
    } else {
      Get_Ion_Radius(nm, r);
    }
    // A cation without a usable radius gets 0.8, so its bond cutoff does not shrink to the anion
    // radius alone.
    if (r < 0.01f) r = 0.8f;
    c.Species_Radius[static_cast<std::size_t>(s)] = r;
  }
  for (int s = c.Num_Cations; s < c.Num_Species; ++s) {
    const std::string_view nm = c.Species[static_cast<std::size_t>(s)].view();
    const int k = BV_Anion_Index(nm);
    if (k == 0) continue;  // no radius; the parameter set-up rejects it
    float r = 0.0f;
    if (!opt.covalent) {
      r = BV_Anion_Radius[static_cast<std::size_t>(k - 1)];
    } else if (!opt.soft) {
      r = chem_tables::Find_Covalent_Radius(nm.substr(0, nm.find('-')));
    } else {
      Get_Ion_Radius(nm, r);
    }
    c.Species_Radius[static_cast<std::size_t>(s)] = r;
  }
  // The numbers can be given only now, since sorting has moved the species. The names saved for
  // each atom link it to its final place.
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < c.Num_Species; ++s) {
      if (c.Species[static_cast<std::size_t>(s)].view() == names[static_cast<std::size_t>(i)]) {
        c.Atoms[static_cast<std::size_t>(i)].Index[0] = s + 1;
        break;
      }
    }
  }
}

// The range test comes first so that the lookup stays inside the table. A d0 of 0 is the value the
// tables are allocated with and stands for a pair without parameters.
bool BV_Pair_Has_Params(int i, int j) { return BV_Pair_D0.holds(i, j) && BV_Pair_D0(i, j) > 0.0f; }

// Each line holds two ions, d0 and, if wanted, b0, which otherwise is 0.37. Blank lines are
// skipped. Reading stops at the first bad line, and pairs from the lines before it stay stored.
void Set_User_BV_Params(const BV_Config_Type& c, const std::vector<std::string>& given) {
  for (std::size_t l = 0; l < given.size(); ++l) {
    runtime::Fixed_Text<10> words[5];
    int nw = 0;
    text::Split_Into_Words(given[l], text::Text_Array(words), nw);
    if (nw > 5) nw = 5;
    if (nw <= 0) continue;
    if (nw < 3) {
      lib::Set_Error(BV_Error_State, "Cation-Anion D0,b parameters must be provided");
      return;
    }
    if (c.Num_Species <= 0) {
      lib::Set_Error(BV_Error_State, "The given Cation or Anion cannot be found in the atom list");
      return;
    }
    int lo = 0, hi = 0;
    if (!user_line_pair(c, words[0].view(), words[1].view(), lo, hi)) return;
    float d0 = 0.0f, b0 = 0.37f;
    // A b0 that is not above 0 is refused because the exponent divides by it; the negated
    // comparison also refuses NaN.
    if (!read_real(words[2].trimmed(), d0) || (nw > 3 && !read_real(words[3].trimmed(), b0)) || !(b0 > 0.0f)) {
      lib::Set_Error(BV_Error_State, "Cation-Anion D0,b parameters are not valid numbers in: " +
                                         std::string(runtime::Trim_Right(given[l])));
      return;
    }
    // hi is the larger species number, so a table that holds (hi, hi) also holds (lo, hi) and its
    // mirror.
    if (!BV_Pair_D0.holds(hi, hi)) {
      lib::Set_Error(BV_Error_State, " The bond-valence pair tables are not set for this configuration");
      return;
    }
    set_pair(lo, hi, d0, b0, 0);
  }
}

// Allocates the pair tables with d0 = 0 and b0 = 0.37, then fills the cation-anion pairs from the
// internal tables. Pairs of like charge keep the starting values. Given lines are read only when a
// cation is in none of the tables searched.
void Set_Config_BV_Params(const BV_Config_Type& c, const std::vector<std::string>* given, bool soft) {
  if (c.Num_Species <= 0) {
    lib::Set_Error(BV_Error_State, " The number of different species is zero, tables cannot be set");
    return;
  }
  BV_Pair_D0.allocate(c.Num_Species, c.Num_Species, 0.0f);
  BV_Pair_B0.allocate(c.Num_Species, c.Num_Species, 0.37f);
  BV_Pair_Refnum.allocate(c.Num_Species, c.Num_Species, 0);
  Set_BV_Param_Table();
  if (soft) Set_Soft_BV_Table();
  for (int ci = 1; ci <= c.Num_Cations; ++ci) {
    const Ion_Key& name = c.Species[static_cast<std::size_t>(ci - 1)];
    const Soft_BV_Param_Type* sr = nullptr;
    const BV_Param_Type* br = nullptr;
    if (soft) {
      for (const auto& r : Soft_BV_Table) {
        if (r.Symb.view() == name.view()) {
          sr = &r;
          break;
        }
      }
    }
    for (const auto& r : BV_Param_Table) {
      if (r.Symb.view() == name.view()) {
        br = &r;
        break;
      }
    }
    if (!sr && !br) {
      if (!given) {
        lib::Set_Error(BV_Error_State, " Cation not found on the internal list: " + std::string(name.view()));
        return;
      }
      // This applies the whole set of given lines and not just those for the current cation. With
      // several unlisted cations the same lines are read again and store the same values.
      Set_User_BV_Params(c, *given);
      if (BV_Error_State.flag) return;
      continue;
    }
    for (int a = 1; a <= c.Num_Anions; ++a) {
      const int j = c.Num_Cations + a;
      const Ion_Key& an = c.Species[static_cast<std::size_t>(j - 1)];
      const int k = BV_Anion_Index(an.view());
      if (k == 0) {
        lib::Set_Error(BV_Error_State, " Anion not found on the internal list: " + std::string(an.view()));
        return;
      }
      const auto u = static_cast<std::size_t>(k - 1);
      // The soft row is preferred when it has a positive d0 for this anion, and otherwise the
      // ordinary row is used. If only a soft row exists and its d0 is not positive, that d0 is
      // stored with b0 = 0.37, which keeps the divisor of the exponent above 0.
      if (sr && (sr->R0[u] > 0.0f || !br)) {
        set_pair(ci, j, sr->R0[u], sr->R0[u] > 0.0f ? sr->B[u] : 0.37f, sr->Refnum[u]);
      } else {
        set_pair(ci, j, br->R0[u], br->B[u], br->Refnum[u]);
      }
    }
  }
  // The parameter tables are needed only during the search; the chosen values have been copied
  // into the pair tables.
  Free_BV_Param_Table();
  if (soft) Free_Soft_BV_Table();
}

// The sigma follows from the derivative of the exponential, whose size is s / b0. With d0 = 1.8, d
// = 2.17 and b0 = 0.37 the valence is exp(-1) = 0.368, and a distance sigma of 0.01 gives 0.0099.
// b0 must not be 0.
void Calc_Bond_Valence(float d0, float b0, float d, float sd, float& s, float& ss) {
  s = std::exp((d0 - d) / b0);
  ss = s * sd / b0;
}

namespace {

// A null unit drops the line, so callers can write without testing for a report first.
void write(const int* unit, const std::string& line) {
  if (unit) Write_Record(*unit, line);
}

std::string pair_lines(const BV_Config_Type& c, int i, int j) {
  return Format_Text("(a,i3,a,a4,a,i3,a,a4,a,f6.3,a,f6.3,a,a)",
                     {"   Type", i, ": ", c.Species[static_cast<std::size_t>(i - 1)], " with type", j, ": ",
                      c.Species[static_cast<std::size_t>(j - 1)], " d0=", BV_Pair_D0(i, j), "    B0=",
                      BV_Pair_B0(i, j), "   => Reference: ", BV_Reference(BV_Pair_Refnum(i, j))});
}

// Used for sigmas printed in brackets as units of the last digit: 0.0012 times 10000 prints as
// (12).
int nint(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// The pair listing shared by the report and the sum map; a pair without
// parameters is flagged.
void Write_BV_Pair_Listing(const BV_Config_Type& c, const int* unit, std::vector<std::string>* lines) {
  for (int i = 1; i <= c.Num_Cations; ++i) {
    for (int j = c.Num_Cations + 1; j <= c.Num_Species; ++j) {
      std::vector<std::string> block{pair_lines(c, i, j)};
      if (!BV_Pair_Has_Params(i, j)) {
        block.emplace_back("   => Warning: no bond-valence parameters for this pair: its bonds count with d0 = 0");
      }
      block.push_back(radius_line(c, i, j));
      block.emplace_back("");
      // The same block goes to the unit and to the list of lines, and either of them may be null.
      for (const auto& l : block) {
        write(unit, l);
        if (lines) lines->push_back(l);
      }
    }
  }
}

// Sums the valences around each atom and reports in three places: the optional unit, a summary
// file that is opened on every call that passes the input checks, and the optional indices.
// Whether n_given is null selects the source of the parameters; the number it points to is not
// read.
void Calc_BVS(BV_Config_Type& c, const int* unit, const int* n_given, const std::vector<std::string>* given,
              const std::string* file_code, BVS_Indices* indices) {
  Reset_BV_Error();
  // Cleared at the start so that an early return leaves zeros and not the values of a previous
  // call.
  if (indices) *indices = {};
  const float limit = bond_limit(c.Tolerance);
  if (!check_inputs(c, true)) return;
  const auto& ct = geometry::Coordination_Tables;

  if (unit) {
    write(unit, "");
    write(unit, "  ------------------------------------------------");
    write(unit, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    write(unit, "  ------------------------------------------------");
    write(unit, "");
  }
  if (n_given) {
    write(unit, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    write(unit, "   (read from external conditions)");
    write(unit, "");
    // Given values go into the shared pair tables and stay in force for later calls.
    if (given) Set_User_BV_Params(c, *given);
  } else {
    write(unit, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    write(unit, "   (data read from internal table)");
    write(unit, "");
  }
  // A bad given line does not stop the calculation. The sums go on with the pairs as they stand,
  // and the saved message is raised again at the end.
  const bool user_error = BV_Error_State.flag;
  const std::string user_message(BV_Error_State.message.view());
  if (unit) Write_BV_Pair_Listing(c, unit, nullptr);

  const std::string name =
      file_code ? std::string(runtime::Trim_Right(*file_code)) + "_sum.bvs" : std::string("summary.bvs");
  int lun = -1;
  text::Get_Free_Unit(lun);
  runtime::Open_Options oo;
  oo.status = runtime::File_Status::Replace;
  oo.action = runtime::File_Action::Write;
  // lun starts at -1, so a search that finds no free unit is refused here just like a failed
  // opening.
  if (lun < 0 || runtime::Open_Unit(lun, name, oo) != runtime::Io_Ok) {
    lib::Set_Error(BV_Error_State, "Error opening the file: " + name);
    return;
  }
  Write_Record(lun, "  Subroutine Calc_BVS (version: March-2005)");
  if (file_code) {
    Write_Record(lun, "  Title: Summary of Bond-Valence calculations for file: " +
                          std::string(runtime::Trim_Right(*file_code)) + ".cfl");
  } else {
    Write_Record(lun, "  Title: Summary of Bond-Valence calculations ");
  }
  Write_Record(lun, "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

  const std::string rule = "    " + std::string(67, '-');
  float g0 = 0.0f, ga = 0.0f, gb = 0.0f, gc = 0.0f;
  for (int i = 1; i <= c.Num_Atoms; ++i) {
    const auto& ai = c.Atoms[static_cast<std::size_t>(i - 1)];
    const float q = ai.Charge;
    const int sgn = q < 0.0f ? -1 : 1;
    const int p = ai.Index[0];
    const float oi = ai.Free_Var[0];
    if (unit) {
      write(unit, "");
      write(unit, "");
      write(unit, rule);
      write(unit, Format_Text("(a,a4,a,f6.3,a,i3,a)", {" => Bond-valence and coordination of atom: ", ai.Label,
                                                       " occupancy: ", oi, "(", nint(ai.Free_Var[1] * 1000.0f),
                                                       ")"}));
      write(unit, rule);
      write(unit, "");
    }
    // For the counted neighbours, e adds up occupancies, sd and sd2 distances and their squares, v
    // the valences and ss2 their squares. ssd2 and sss2 collect squared sigmas, as independent
    // errors add in squares.
    int nb = 0, pk_last = 0;
    float e = 0.0f, sd = 0.0f, sd2 = 0.0f, ssd2 = 0.0f, v = 0.0f, ss2 = 0.0f, sss2 = 0.0f;
    const int nn = ct.Coordination_Number[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= nn; ++j) {
      const int k = ct.Neighbour_Index(j, i);
      const float d = ct.Neighbour_Distance(j, i);
      const float sdd = ct.Neighbour_Distance_Sigma(j, i);
      const auto& ak = c.Atoms[static_cast<std::size_t>(k - 1)];
      const int pk = ak.Index[0];
      const int sk_sign = ak.Charge < 0.0f ? -1 : 1;
      // Only neighbours of opposite charge sign form bonds.
      if (sk_sign == sgn) continue;
      const float rr = c.Species_Radius[static_cast<std::size_t>(p - 1)] +
                       c.Species_Radius[static_cast<std::size_t>(pk - 1)];
      // The cutoff is the sum of the two radii times the tolerance factor: radii of 0.8 and 1.4
      // with 20 percent reach 2.64.
      if (d > rr * limit) continue;
      const float ok = ak.Free_Var[0];
      ++nb;
      e += ok;
      sd += d;
      sd2 += d * d;
      ssd2 += sdd * sdd;
      const float b0 = BV_Pair_B0(p, pk);
      const float s = std::exp((BV_Pair_D0(p, pk) - d) / b0);
      // The valence is weighted by the neighbour's occupancy, so a half-occupied site contributes
      // half a bond.
      const float sk = ok * s;
      v += sk;
      ss2 += sk * sk;
      const float ss = ok * s * sdd / b0;
      sss2 += ss * ss;
      // The predicted distance below uses the parameters of the last counted neighbour, so it
      // holds only where the neighbours are all of one species, as the report tells its reader.
      pk_last = pk;
      if (unit) {
        write(unit, Format_Text("(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)",
                                {" (", ai.Label, ")-(", ak.Label, ") :", d, "(", nint(sdd * 10000.0f), ")  ", sk,
                                 "(", nint(ss * 1000.0f), ")"}));
      }
    }
    // Leaves before the divisions by the number of bonds. The atom adds nothing to the indices but
    // still counts in their divisors.
    if (nb == 0) {
      if (unit) {
        write(unit, " => Warning!! atom: " + label20(ai) + " is non-coordinated");
        write(unit, "     Increase the tolerance factor for ionic radii");
      }
      continue;
    }
    const float fn = static_cast<float>(nb);
    const float dm = sd / fn;
    // Sigma of the mean distance in units of 0.0001, rounded by adding 0.5: six distances with
    // sigma 0.002 give 0.00082, printed as (8).
    const int sdm = static_cast<int>(std::sqrt(ssd2) / fn * 10000.0f + 0.5f);
    // The relative spread of the distances, as mean square over squared mean less 1. Distances of
    // 1.9 and 2.1 give 4.01 / 4 - 1 = 0.0025, printed as 25.
    const float dist = ((sd2 / fn) / (dm * dm) - 1.0f) * 10000.0f;
    const int sv = static_cast<int>(std::sqrt(sss2) * 1000.0f + 0.5f);
    const float r1 = v - std::fabs(q);
    const float pdev = std::fabs(r1 / q) * 100.0f;
    const float sm = v / fn;
    // Rounding can make the variance of nearly equal valences slightly negative, and fabs keeps
    // the square root defined.
    const float r2 = std::sqrt(std::fabs(ss2 / fn - sm * sm));
    // If all counted neighbours have occupancy 0, e is 0 and both the division and the logarithm
    // would break down.
    const bool have_s = e >= 1.0e-6f;
    float s_single = 0.0f, dp = 0.0f;
    if (have_s) {
      s_single = std::fabs(q) / e;
      // Solves s = exp((d0 - d) / b0) for d. A charge of 2 shared by an effective six neighbours
      // gives S = 0.333, and the distance is the one at which a single bond has that valence.
      dp = BV_Pair_D0(p, pk_last) - BV_Pair_B0(p, pk_last) * std::log(s_single);
    }
    // The same product of multiplicity and occupancy makes up N_Atoms_UCell, so the weighted
    // indices are averages per atom of the cell.
    const float w = static_cast<float>(ai.Mult) * oi;
    g0 += r1 * r1;
    ga += std::fabs(r1) * w;
    gb += pdev * w;
    gc += r1 * r1 * w;
    if (unit) {
      write(unit, "");
      write(unit, Format_Text("(a,i5,a,f5.2,a,a4)", {" Coordination number: ", nb, "      Eff.Coor. number: ", e,
                                                     "  for atom: ", ai.Label}));
      write(unit, Format_Text("(a,f8.4,a,i4,a,f8.3,a)",
                              {" Average distance  :", dm, "(", sdm, ")  Distortion:  ", dist, " xE-04"}));
      if (have_s) {
        write(unit, Format_Text("(a,f8.4,a,f6.3)",
                                {" Predicted distance:", dp, "        Single bond-valence S=", s_single}));
      } else {
        write(unit, " Predicted distance and single bond-valence not computed: the counted neighbours have"
                    " occupancy 0");
      }
      write(unit, Format_Text("(a,f8.3)", {"                                      Valence: ", q}));
      write(unit, Format_Text("(a,f8.3,a,i3,a)", {"                                         Sums: ", v, "(", sv,
                                                  ")"}));
      write(unit, Format_Text("(a,2f8.3)", {" Deviation from the Valence Sum Rule (r1,%dev):", r1, pdev}));
      write(unit, " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
      write(unit, Format_Text("(a,f8.3)", {" Deviation from the Equal Valence Rule    (r2):", r2}));
      write(unit, " {r2=<sij-<sij>>rms}");
      Write_Record(lun, Format_Text("(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,f12.3,f12.3,a,i3,a)",
                                    {ai.Label, e, dm, "(", sdm, ")", dist, q, v, "(", sv, ")"}));
    }
  }
  BVS_Indices gi;
  // Without atoms or occupied sites the divisors would be 0, so the indices keep their initial
  // values and the report carries a warning.
  const bool degenerate = c.Num_Atoms <= 0 || !(c.N_Atoms_UCell > 0.0f);
  if (!degenerate) {
    gi.GII_Old = 100.0f * std::sqrt(g0 / static_cast<float>(c.Num_Atoms));
    gi.GII_a = 100.0f * ga / c.N_Atoms_UCell;
    // Not multiplied by 100 like the other three, because pdev is already a percentage.
    gi.GII_b = gb / c.N_Atoms_UCell;
    gi.GII_c = 100.0f * std::sqrt(gc / c.N_Atoms_UCell);
  }
  if (indices) *indices = gi;
  std::vector<std::string> idx{
      Format_Text("(a,f7.2,a)", {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
                                 gi.GII_Old, " /100"}),
      Format_Text("(a,f7.2,a)", {" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
                                 gi.GII_a, " /100"}),
      Format_Text("(a,f7.2,a)", {" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
                                 gi.GII_b, " %"}),
      Format_Text("(a,f7.2,a)", {" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
                                 gi.GII_c, " /100"})};
  if (unit) {
    write(unit, "");
    for (const char* l : {" => Lines concerning predicted average distances and single",
                          "    bond-valence values, as well as the deviations from the",
                          "    Equal Valence Rule,  apply only to those central atoms",
                          "    having N coordination-atoms of the same chemical species. ",
                          "    (The term 'single bond-valence' refers to the valence value",
                          "    of a single bond for a regular polyhedron, so S=Valence/N)"}) {
      write(unit, l);
    }
    write(unit, "");
    write(unit, "");
    for (const char* l :
         {" => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
          "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
          "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
          "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0"}) {
      write(unit, l);
    }
    write(unit, "");
    if (degenerate) {
      write(unit, " => Warning: Num_Atoms or N_Atoms_UCell is 0: the instability indices are set to 0");
    }
    for (const auto& l : idx) write(unit, l);
  }
  for (const auto& l : idx) Write_Record(lun, l);
  runtime::Flush_Unit(lun);
  runtime::Close_Unit(lun);
  // Raised last, so that the caller sees the input error even though the report was completed.
  if (user_error) lib::Set_Error(BV_Error_State, user_message);
}

// Gives the instability index as a cost: the mean absolute deviation as in GII(a), or the root
// mean square as in GII(c) when rms is set. It writes no report. Like charges add a repulsion,
// which is returned separately and only if asked for.
void Calc_BVS_Cost(BV_Config_Type& c, float& cost, float* repulsion, bool rms) {
  cost = 0.0f;
  if (repulsion) *repulsion = 0.0f;
  if (!check_inputs(c, true)) return;
  const auto& ct = geometry::Coordination_Tables;
  const float limit = bond_limit(c.Tolerance);
  float sabs = 0.0f, ssq = 0.0f, rep = 0.0f;
  for (int i = 1; i <= c.Num_Atoms; ++i) {
    auto& ai = c.Atoms[static_cast<std::size_t>(i - 1)];
    // Such an atom is skipped as a centre but still counts as a neighbour of the others.
    if (ai.Free_Var[4] > 0.01f) continue;
    const int pi = ai.Index[0];
    const int si = ai.Charge < 0.0f ? -1 : 1;
    const float ri = c.Species_Radius[static_cast<std::size_t>(pi - 1)];
    float v = 0.0f, o = 0.0f;
    const int nn = ct.Coordination_Number[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= nn; ++j) {
      const int k = ct.Neighbour_Index(j, i);
      const float d = ct.Neighbour_Distance(j, i);
      const auto& ak = c.Atoms[static_cast<std::size_t>(k - 1)];
      const int pk = ak.Index[0];
      const float r = ri + c.Species_Radius[static_cast<std::size_t>(pk - 1)];
      if ((ak.Charge < 0.0f ? -1 : 1) == si) {
        const float x = 0.8f * r / d;
        const float x2 = x * x;
        const float x8 = (x2 * x2) * (x2 * x2);
        // x to the power 18, built from squares. The term is 1 at 0.8 times the radius sum and has
        // dropped to 0.018 at the full sum, so only close contacts of like charges matter.
        rep += x2 * x8 * x8;
      } else if (d <= r * limit) {
        o += ak.Free_Var[0];
        v += ak.Free_Var[0] * std::exp((BV_Pair_D0(pi, pk) - d) / BV_Pair_B0(pi, pk));
      }
    }
    // Leaves the effective coordination number in the atom for the caller.
    ai.Free_Var[2] = o;
    const float dev = v - std::fabs(ai.Charge);
    const float w = static_cast<float>(ai.Mult) * ai.Free_Var[0];
    sabs += std::fabs(dev) * w;
    ssq += dev * dev * w;
  }
  // Stored before the return below, so the repulsion is delivered even when no site is occupied.
  if (repulsion) *repulsion = rep;
  if (!(c.N_Atoms_UCell > 0.0f)) return;  // no occupied site: cost 0
  cost = rms ? 100.0f * std::sqrt(ssq / c.N_Atoms_UCell) : 100.0f * sabs / c.N_Atoms_UCell;
}

// Differs from Calc_BVS_Cost in three ways: each atom serves as a centre, the cost is always the
// mean absolute deviation, and the repulsion has an added charge term.
void Calc_BVS_Cost_Repulsion(BV_Config_Type& c, float& cost, float& repulsion) {
  cost = 0.0f;
  repulsion = 0.0f;
  if (!check_inputs(c, true)) return;
  const auto& ct = geometry::Coordination_Tables;
  const float limit = bond_limit(c.Tolerance);
  float sabs = 0.0f, rep = 0.0f;
  for (int i = 1; i <= c.Num_Atoms; ++i) {
    auto& ai = c.Atoms[static_cast<std::size_t>(i - 1)];
    const int pi = ai.Index[0];
    const int si = ai.Charge < 0.0f ? -1 : 1;
    const float ri = c.Species_Radius[static_cast<std::size_t>(pi - 1)];
    float v = 0.0f, o = 0.0f;
    const int nn = ct.Coordination_Number[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= nn; ++j) {
      const int k = ct.Neighbour_Index(j, i);
      const float d = ct.Neighbour_Distance(j, i);
      const auto& ak = c.Atoms[static_cast<std::size_t>(k - 1)];
      const int pk = ak.Index[0];
      const float r = ri + c.Species_Radius[static_cast<std::size_t>(pk - 1)];
      if ((ak.Charge < 0.0f ? -1 : 1) == si) {
        const float x = r / d;
        const float x2 = x * x;
        const float x8 = (x2 * x2) * (x2 * x2);
        // Charges of equal sign make the product positive, so both parts push apart. The steep
        // part is not scaled by 0.8 here and reaches 1 at the radius sum itself: two charges of 2
        // at d = r = 2.8 give 1.43 + 1 = 2.43.
        rep += ai.Charge * ak.Charge / d + x2 * x8 * x8;
      } else if (d <= r * limit) {
        o += ak.Free_Var[0];
        v += ak.Free_Var[0] * std::exp((BV_Pair_D0(pi, pk) - d) / BV_Pair_B0(pi, pk));
      }
    }
    ai.Free_Var[2] = o;
    sabs += std::fabs(v - std::fabs(ai.Charge)) * static_cast<float>(ai.Mult) * ai.Free_Var[0];
  }
  repulsion = rep;
  // Without an occupied site the cost stays 0 and the division is avoided.
  if (!(c.N_Atoms_UCell > 0.0f)) return;
  cost = 100.0f * sabs / c.N_Atoms_UCell;
}

}  // namespace qv::bond_valence
