/*
 * Fills per-thread pair tables of Morse parameters for a bond-valence configuration, then scans a
 * grid over the unit cell to map either the site energy or the bond-valence sum of a chosen test
 * ion. Set_Config_BVEL_Params allocates and fills the energy tables from built-in data, turning to
 * user lines for a cation it cannot find, and must run before Compute_BVEL_Map with the same
 * configuration. Compute_BVS_Map reads the d0/B0 pair tables instead. Both maps go through
 * prepare, which finds the test ion and expands the atoms to the cell, and both end in a text map
 * and a binary grid. Failures are reported through BV_Error_State followed by an early return, so
 * the caller has to test its flag.
 */
#include "library/bond_valence/bv_energy.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "library/atoms/cell_atoms.h"
#include "library/bond_valence/bv_user_lines.h"
#include "library/math/math_core.h"
#include "library/math/sorting.h"
#include "library/structure_files/grid_export.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::bond_valence {

using detail::radius_line;
using detail::read_real;
using detail::user_line_pair;

namespace {

using runtime::Format_Text;
using runtime::Out_Item;
using runtime::Write_Record;

// Brings a symbol to the fixed form used for comparison, upper case and exactly four characters:
// "li+1" becomes "LI+1", "o-2" becomes "O-2 " with a trailing blank, and longer input is cut.
std::string key4(std::string_view word) {
  std::string k = text::Upper_Case(word.substr(0, std::min<std::size_t>(4, word.size())));
  k.resize(4, ' ');
  return k;
}

// Writes both (i, j) and (j, i), so a map may look up a pair with the test ion as first index
// whether it is the cation or the anion. BV_Pair_Refnum is shared with the d0/B0 tables, so after
// a call it refers to the source of the energy parameters.
void store(int i, int j, float nc, float r0, float rcut, float d0, float rmin, float alpha, int ref) {
  for (auto [p, q] : {std::pair{i, j}, std::pair{j, i}}) {
    BVEL_Pair_Nc(p, q) = nc;
    BVEL_Pair_R0(p, q) = r0;
    BVEL_Pair_Rcut(p, q) = rcut;
    BVEL_Pair_D0(p, q) = d0;
    BVEL_Pair_Rmin(p, q) = rmin;
    BVEL_Pair_Alpha(p, q) = alpha;
    BV_Pair_Refnum(p, q) = ref;
  }
}

// Linear search for an exact match, padding included; null when there is none. The pointer leads
// into Ion_Property_Table and must not be used after that table is freed.
const Ion_Property_Type* ion_property(std::string_view key) {
  for (const auto& r : Ion_Property_Table) {
    if (r.Symb.view() == key) return &r;
  }
  return nullptr;
}

}  // namespace

// Reads lines of the form cation, anion, Nc, R0, Rcut, D0, Rmin, alpha, so eight words are needed
// and a ninth is ignored. Blank lines are passed over. The first bad line ends the run, and the
// pairs stored from earlier lines stay in the tables.
void Set_User_BVEL_Params(const BV_Config_Type& c, const std::vector<std::string>& given) {
  for (const std::string& line : given) {
    runtime::Fixed_Text<12> words[9];
    int nw = 0;
    text::Split_Into_Words(line, text::Text_Array(words), nw);
    if (nw > 9) nw = 9;
    if (nw <= 0) continue;
    if (nw < 8) {
      lib::Set_Error(BV_Error_State, "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
      return;
    }
    int p = 0, q = 0;
    if (!user_line_pair(c, words[0].view(), words[1].view(), p, q)) return;
    float v[6] = {};
    for (int k = 0; k < 6; ++k) {
      if (!read_real(words[k + 2].trimmed(), v[k])) {
        lib::Set_Error(BV_Error_State, "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters are not valid numbers in: " +
                                           std::string(runtime::Trim_Right(line)));
        return;
      }
    }
    // This function allocates nothing: the tables must already have the size set by
    // Set_Config_BVEL_Params. Anions follow the cations in the species order, so a square table
    // that holds (q, q) has room for the cation index too.
    if (!BVEL_Pair_D0.holds(q, q)) {
      lib::Set_Error(BV_Error_State, " The bond-valence energy tables are not set for this configuration");
      return;
    }
    // The six numbers go to store in the order they were read; reference number 0 marks a pair
    // that came from a user line.
    store(p, q, v[0], v[1], v[2], v[3], v[4], v[5], 0);
  }
}

// Resets all pair tables to zero and fills the cation-anion pairs, either by deriving Rmin and D0
// from softness data or by copying the ready values for oxides. Pairs of two cations or two anions
// stay at zero, which does no harm because the energy map uses these tables only between ions of
// opposite sign.
void Set_Config_BVEL_Params(const BV_Config_Type& c, const std::vector<std::string>* given, bool soft) {
  if (c.Num_Species <= 0) {
    lib::Set_Error(BV_Error_State, " The number of different species is zero, tables cannot be set");
    return;
  }
  const int n = c.Num_Species;
  for (auto* t : {&BVEL_Pair_Nc, &BVEL_Pair_R0, &BVEL_Pair_Rcut, &BVEL_Pair_D0, &BVEL_Pair_Rmin, &BVEL_Pair_Alpha}) {
    t->allocate(n, n, 0.0f);
  }
  BV_Pair_Refnum.allocate(n, n, 0);
  // Decides what happens to a cation without built-in data: an error when there are no user lines,
  // otherwise the whole user list is applied and the caller moves on to the next cation. The error
  // flag has to be clear on entry, since one left from an earlier failure would read here as a bad
  // user line.
  auto missing = [&](const Ion_Key& name) {
    if (!given) {
      lib::Set_Error(BV_Error_State, " Cation not found on the internal list: " + std::string(name.view()));
      return false;
    }
    Set_User_BVEL_Params(c, *given);
    return !BV_Error_State.flag;
  };
  if (soft) {
    Set_Ion_Property_Table();
    Set_Soft_BV_Table();
    for (int i = 1; i <= c.Num_Cations; ++i) {
      const Ion_Key& name = c.Species[static_cast<std::size_t>(i - 1)];
      const Soft_BV_Param_Type* sr = nullptr;
      for (const auto& r : Soft_BV_Table) {
        if (r.Symb.view() == name.view()) {
          sr = &r;
          break;
        }
      }
      // The softness route needs two records for a cation, the bond-valence parameters and the ion
      // properties; lacking either one, it counts as missing.
      const Ion_Property_Type* ci = ion_property(name.view());
      if (!sr || !ci) {
        if (!missing(name)) return;
        continue;
      }
      for (int k = 1; k <= c.Num_Anions; ++k) {
        const int j = c.Num_Cations + k;
        const Ion_Key& an = c.Species[static_cast<std::size_t>(j - 1)];
        // The anion index is 1-based with 0 for unknown, hence the test before the lookup and the
        // shift by one for the parameter arrays below.
        const int a = BV_Anion_Index(an.view());
        const Ion_Property_Type* ai = a ? ion_property(an.view()) : nullptr;
        if (!ai) {
          lib::Set_Error(BV_Error_State, " Anion not found on the internal list: " + std::string(an.view()));
          return;
        }
        const auto u = static_cast<std::size_t>(a - 1);
        const float r0 = sr->R0[u], b = sr->B[u];
        float nc = sr->Nc[u];
        // R0 and B both at zero mean that the table has no entry for this pair. Stopping here also
        // keeps 1 / b below from dividing by zero for such an entry.
        if (r0 + b < 1.0e-5f) {
          lib::Set_Error(BV_Error_State, " Bond-Valence parameters not found for pair: " +
                                             std::string(name.trimmed()) + "-" +
                                             std::string(BV_Anion_List[u].view()));
          return;
        }
        const float alpha = 1.0f / b;
        // An absent coordination number is replaced by 6, so the logarithm below never divides by
        // zero.
        if (nc < 0.1f) nc = 6.0f;
        const auto vc = static_cast<float>(ci->Charge);
        const auto va = static_cast<float>(ai->Charge);
        // The softness difference scales R0, and the logarithm moves the minimum by the ratio of
        // cation charge to coordination number. With charge 1, coordination 6 and b = 0.5, ln(1/6)
        // is -1.792, so Rmin grows by 0.896 angstrom; when charge and coordination are equal the
        // shift is zero.
        const float rmin = (0.9185f + 0.2285f * std::fabs(ci->Softness - ai->Softness)) * r0 - b * std::log(vc / nc);
        // Geometric mean of the two principal quantum numbers, the same scaling the Coulomb
        // weights use in Compute_BVEL_Map.
        const float nn = std::sqrt(static_cast<float>(ci->Princ_Qn) * static_cast<float>(ai->Princ_Qn));
        float d0 = 0.0f;
        // Blocks 0 and 1 take the full charge product, the others its square root. For charges +2
        // and -2 with all else equal, the charge factor is 4 / 2 = 2 in the first form and 2 x
        // 1.414 = 2.83 in the second.
        if (ci->Block <= 1) {
          d0 = 14.4f * std::fabs(vc * va) * b * b / (nn * 2.0f * rmin);
        } else {
          // The d-block and f-block form carries sqrt(2) in the numerator, so
          // that the route agrees with the oxide table it was fitted to.
          d0 = 14.4f * std::sqrt(std::fabs(vc * va)) * b * b * std::sqrt(2.0f) / (nn * rmin);
        }
        store(i, j, nc, r0, sr->Rcut[u], d0, rmin, alpha, sr->Refnum[u]);
      }
    }
    // The tables can be released only after the loop, because sr, ci and ai point into them.
    Free_Soft_BV_Table();
    Free_Ion_Property_Table();
  } else {
    Set_Ion_Param_Table();
    for (int i = 1; i <= c.Num_Cations; ++i) {
      const Ion_Key& name = c.Species[static_cast<std::size_t>(i - 1)];
      // Symbols in this table are one character wider than the species key, so a blank is
      // appended; without it the exact comparison would not match.
      const std::string key5 = std::string(name.view()) + " ";
      const Ion_Param_Type* rec = nullptr;
      for (const auto& r : Ion_Param_Table) {
        if (r.Symb.view() == key5) {
          rec = &r;
          break;
        }
      }
      if (rec && !rec->Held) rec = nullptr;  // a key without values counts as missing
      if (!rec) {
        if (!missing(name)) return;
        continue;
      }
      for (int k = 1; k <= c.Num_Anions; ++k) {
        const int j = c.Num_Cations + k;
        const Ion_Key& an = c.Species[static_cast<std::size_t>(j - 1)];
        // The built-in parameters of this route cover oxides only, so another anion is an error
        // even when user lines were given. The soft route accepts the anions known to
        // BV_Anion_Index.
        if (an.view() != "O-2 ") {
          lib::Set_Error(BV_Error_State, " Anion not found on the internal list: " + std::string(an.view()));
          return;
        }
        store(i, j, rec->Nc, rec->R0, rec->Rcut, rec->D0, rec->Rmin, rec->Alpha, rec->Refnum);
      }
    }
    Free_Ion_Param_Table();
  }
}

// ---------------------------------------------------------------- maps

namespace {

// State handed from prepare to a map: a is a private copy of the atoms and b its expansion over
// the cell. The test ion is described by its 1-based species number t, charge qt, radius rt and
// sign st. The quantum numbers nq (by species, 0-based) and nt (test ion) are filled for the
// energy map only.
struct Map_Setup {
  atoms::Atom_Site_List_Type a, b;
  std::string key;
  int t = 0;
  float qt = 0.0f, rt = 0.0f;
  int st = 1;
  std::vector<float> nq;  // principal quantum number per species
  float nt = 0.0f;
  std::size_t npoints = 0;
};

bool set_error(const std::string& m) {
  lib::Set_Error(BV_Error_State, m);
  return false;
}

// Steps shared by the two maps: the local list, the test ion, the expanded
// list. False with BV_Error_State set on failure.
bool prepare(const BV_Config_Type& c, const symmetry::SpaceGroup_Type& sg, int nx, int ny, int nz,
             std::string_view ion, float dmax, bool energy, Map_Setup& m) {
  // Written as a negated comparison so that NaN is refused as well; infinity is caught by the
  // second test, since it would give an unbounded range of translations.
  if (!(dmax > 0.0f) || !std::isfinite(dmax)) return set_error(" The distance cut-off Dmax must be above 0");
  // The counts drive direct indexing from here on, so they must not exceed the arrays they
  // describe.
  if (c.Num_Atoms > static_cast<int>(c.Atoms.size()) ||
      c.Num_Species > static_cast<int>(c.Species.size()) ||
      c.Num_Species > static_cast<int>(c.Species_Radius.size())) {
    return set_error(" The configuration is not set up");
  }
  // The product is formed in double because it can exceed int: a 2000 x 2000 x 2000 grid has 8.0e9
  // points and is refused here. The callers have already ruled out sizes of zero or less.
  const double np = static_cast<double>(nx) * ny * nz;
  if (np > 2.0e9) return set_error(" The grid of " + std::to_string(nx) + "x" + std::to_string(ny) + "x" +
                                   std::to_string(nz) + " points cannot be allocated");
  m.npoints = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
  m.key = key4(ion);
  // The sign may stand no later than the third character, leaving room for the digit: "LI+1"
  // passes, "FE+" fails because a blank follows the sign. Compute_BVS_Map relies on this when it
  // reads the valence from the symbol.
  const std::size_t sign = m.key.find_first_of("+-");
  if (sign == std::string::npos || sign + 1 >= 4 || m.key[sign + 1] < '0' || m.key[sign + 1] > '9') {
    return set_error(" The test ion " + std::string(ion) + " has no charge digit after its sign");
  }
  atoms::Allocate_Atom_List(c.Num_Atoms, m.a);
  for (int i = 0; i < c.Num_Atoms; ++i) m.a.Atoms[static_cast<std::size_t>(i)] = c.Atoms[static_cast<std::size_t>(i)];
  if (energy) {
    // The soft route of Set_Config_BVEL_Params frees this table when it finishes, so it may have
    // to be loaded again here.
    if (!Ion_Property_Table.allocated()) Set_Ion_Property_Table();
    m.nq.assign(static_cast<std::size_t>(c.Num_Species), 0.0f);
    for (int s = 1; s <= c.Num_Species; ++s) {
      const std::string up = text::Upper_Case(c.Species[static_cast<std::size_t>(s - 1)].view());
      for (const auto& r : Ion_Property_Table) {
        if (r.Symb.view() == up) {
          m.nq[static_cast<std::size_t>(s - 1)] = static_cast<float>(r.Princ_Qn);
          break;
        }
      }
      // Stays 0 when the test ion is not among the species or has no record, and that zero is
      // refused further down.
      if (up == m.key) m.nt = m.nq[static_cast<std::size_t>(s - 1)];
    }
  }
  bool found = false;
  // The test ion must occur among the atoms, as its charge comes from an atom and its radius from
  // that atom's species. Atoms of this species are made inactive in the local copy, so the
  // caller's configuration is left as it was.
  for (auto& at : m.a.Atoms) {
    const int s = at.Index[0];
    if (s < 1 || s > c.Num_Species) continue;
    if (runtime::Trim_Right(c.Species[static_cast<std::size_t>(s - 1)].view()) == runtime::Trim_Right(m.key)) {
      at.Active = false;
      m.qt = at.Charge;
      m.rt = c.Species_Radius[static_cast<std::size_t>(s - 1)];
      m.t = s;
      m.st = m.qt >= 0.0f ? 1 : -1;
      found = true;
    }
  }
  if (!found) return set_error("The point atom " + std::string(ion) + " is not in the Species Table");
  atoms::Expand_Atoms_To_Cell(sg, m.a, m.b, true);
  // Both maps use Index[0] - 1 as an array index without further tests, so an expanded atom with a
  // species number out of range has to be stopped here.
  for (int i = 0; i < m.b.N_Atoms; ++i) {
    const auto& at = m.b.Atoms[static_cast<std::size_t>(i)];
    if (at.Index[0] < 1 || at.Index[0] > c.Num_Species) {
      return set_error("The atom " + std::string(at.Label.trimmed()) + " is not in the Species Table");
    }
  }
  // The Coulomb weight divides by the square root of the product of two quantum numbers, so a zero
  // in either would make it infinite. Only species that occur in the expanded list are checked.
  if (energy) {
    if (m.nt <= 0.0f) {
      return set_error(" The species " + std::string(runtime::Trim_Right(m.key)) +
                       " has no principal quantum number in the ion-property table");
    }
    for (int i = 0; i < m.b.N_Atoms; ++i) {
      const int s = m.b.Atoms[static_cast<std::size_t>(i)].Index[0];
      if (m.nq[static_cast<std::size_t>(s - 1)] <= 0.0f) {
        return set_error(" The species " + std::string(c.Species[static_cast<std::size_t>(s - 1)].trimmed()) +
                         " has no principal quantum number in the ion-property table");
      }
    }
  }
  return true;
}

// Translation range for coordinate u and half-width du.
void t_range(double u, double du, int& lo, int& hi) {
  // trunc rounds toward zero, so a lower bound that is not positive needs one more cell. For u =
  // 0.25 and du = 0.5 the bounds are -0.25 and 0.75, giving lo = -1 and hi = 0. An atom at 0.9 is
  // then also tried at -0.1, which is nearer to the point.
  const double a = u - du, b = u + du;
  lo = static_cast<int>(std::trunc(a)) - (a > 0.0 ? 0 : 1);
  hi = static_cast<int>(std::trunc(b));
}

struct Cart {
  double x, y, z;
};

// Multiplies by the orthogonalisation matrix, whose indices are 1-based. The transform is linear,
// so atoms, grid points and lattice translations can be converted separately and simply added
// inside the loops.
Cart to_cart(const cell::Cell_Type& cell, double f1, double f2, double f3) {
  const auto& m = cell.Cr_Orth_cel;
  return {m(1, 1) * f1 + m(1, 2) * f2 + m(1, 3) * f3, m(2, 1) * f1 + m(2, 2) * f2 + m(2, 3) * f3,
          m(3, 1) * f1 + m(3, 2) * f2 + m(3, 3) * f3};
}

// Volume from lengths and angles in double precision; with three right angles the root is 1 and
// the product of the lengths remains. The absolute value keeps rounding from putting a negative
// number under the root.
double cell_volume(const cell::Cell_Type& cell) {
  const double ca = math::Cos_Degrees(static_cast<double>(cell.Angles[0]));
  const double cb = math::Cos_Degrees(static_cast<double>(cell.Angles[1]));
  const double cg = math::Cos_Degrees(static_cast<double>(cell.Angles[2]));
  return static_cast<double>(cell.Lengths[0]) * cell.Lengths[1] * cell.Lengths[2] *
         std::sqrt(std::fabs(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg));
}

// The lattice translations of the cut-off box of point p, as Cartesian vectors.
void translations(const cell::Cell_Type& cell, double px, double py, double pz, double dmax, std::vector<Cart>& tv) {
  // The box is centred on the grid point, so the list is rebuilt for each point and then shared by
  // all atoms. Clearing tv keeps its capacity, which avoids a new allocation at every point.
  int lx, hx, ly, hy, lz, hz;
  t_range(px, dmax / cell.Lengths[0], lx, hx);
  t_range(py, dmax / cell.Lengths[1], ly, hy);
  t_range(pz, dmax / cell.Lengths[2], lz, hz);
  tv.clear();
  for (int tz = lz; tz <= hz; ++tz) {
    for (int ty = ly; ty <= hy; ++ty) {
      for (int tx = lx; tx <= hx; ++tx) tv.push_back(to_cart(cell, tx, ty, tz));
    }
  }
}

// Returns the unit number, or -1 with BV_Error_State set. An existing file of that name is
// replaced, and closing the unit is left to the caller.
int open_text(const std::string& name) {
  int u = -1;
  text::Get_Free_Unit(u);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (u < 0 || runtime::Open_Unit(u, name, o) != runtime::Io_Ok) {
    lib::Set_Error(BV_Error_State, "Error opening the file: " + name);
    return -1;
  }
  return u;
}

void write_values(int u, const std::vector<float>& e) {
  // Ten values to a record, the last one shorter when needed: 25 values give records of 10, 10 and
  // 5. The values are written in storage order, with x running fastest, then y, then z.
  constexpr std::size_t per_line = 10;
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format("(10g14.5)", fmt);
  std::vector<Out_Item> items;
  items.reserve(per_line);
  for (std::size_t i = 0; i < e.size(); i += per_line) {
    items.clear();
    for (std::size_t k = i; k < std::min(e.size(), i + per_line); ++k) items.emplace_back(e[k]);
    Write_Record(u, Format_Text(fmt, items));
  }
}

void write_head(int u, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg, float dmax) {
  Write_Record(u, Format_Text("(a,3f12.4,3x,3f8.3)", {"CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                                                     cell.Angles[0], cell.Angles[1], cell.Angles[2]}));
  Write_Record(u, "SPGR  " + std::string(sg.HM_Symbol.trimmed()));
  Write_Record(u, Format_Text("(a,f10.4,a)", {" => Global distance cutoff:", dmax, " angstroms"}));
}

// Gives the grid size followed by the first and last index along each axis; a 40 x 40 x 40 grid is
// written as 40 40 40 0 39 0 39 0 39.
void write_grid_line(int u, int nx, int ny, int nz) {
  Write_Record(u, "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  Write_Record(u, Format_Text("(a,9i6)", {"GRID ", nx, ny, nz, 0, nx - 1, 0, ny - 1, 0, nz - 1}));
}

// Writes the grid through the export module; its failure becomes ours.
void export_grid(const std::vector<float>& e, int nx, int ny, int nz, const cell::Cell_Type& cell,
                 std::string_view title, const std::string& name) {
  // The export module keeps its own error state. Its code is cleared first, so that a -1
  // afterwards can only come from this call, and on success the earlier state is put back
  // unchanged.
  auto& es = structure_files::Export_Error_State;
  const auto saved = es;
  es.code = 0;
  structure_files::Write_Binary_Grid(e, {nx, ny, nz}, cell, title, name, "P");
  if (es.code == -1) {
    lib::Set_Error(BV_Error_State, std::string(es.message.trimmed()));
  } else {
    es = saved;
  }
}

}  // namespace

// Energy of the test ion at each grid point: a Morse term for neighbours of opposite sign plus a
// screened Coulomb repulsion from those of the same sign. An empty configuration or a grid size
// below 1 returns quietly with the map cleared. The text file is written only when opt.outp is
// set, the binary grid in either case; if the text file cannot be opened, neither the map nor the
// grid is delivered.
void Compute_BVEL_Map(const BV_Config_Type& c, const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                      std::string_view code, int nx, int ny, int nz, std::string_view ion, float dmax,
                      const BVEL_Map_Options& opt) {
  if (opt.map) opt.map->clear();
  if (c.Num_Atoms <= 0 || nx <= 0 || ny <= 0 || nz <= 0) return;
  Map_Setup m;
  if (!prepare(c, sg, nx, ny, nz, ion, dmax, true, m)) return;
  // Tests the size only. That the tables were filled for this very configuration remains the
  // caller's duty.
  if (BVEL_Pair_D0.n1 < c.Num_Species || BVEL_Pair_D0.n2 < c.Num_Species) {
    lib::Set_Error(BV_Error_State, " The bond-valence energy tables are not set for this configuration");
    return;
  }
  std::vector<float> e;
  std::vector<std::int16_t> cnt;
  try {
    e.assign(m.npoints, 0.0f);
    cnt.assign(m.npoints, 0);
  } catch (const std::bad_alloc&) {
    lib::Set_Error(BV_Error_State, " The grid of " + std::to_string(m.npoints) + " points cannot be allocated");
    return;
  }

  // Per-atom constants, outside the point and translation loops.
  struct Atom_Term {
    // Whatever does not depend on distance is folded in here once per atom, since the loops below
    // run over points, atoms and translations.
    Cart x;
    double rho, w, d, r, alpha, ec;
    bool same;
  };
  std::vector<Atom_Term> at;
  at.reserve(static_cast<std::size_t>(m.b.N_Atoms));
  const double dm = dmax;
  for (int i = 0; i < m.b.N_Atoms; ++i) {
    const auto& a = m.b.Atoms[static_cast<std::size_t>(i)];
    const int s = a.Index[0];
    const double occ = a.Free_Var[0];
    Atom_Term t{};
    t.x = to_cart(cell, a.X[0], a.X[1], a.X[2]);
    // Screening length, 0.74 times the sum of the two radii: radii of 0.6 and 1.2 give 1.332
    // angstrom.
    t.rho = 0.74 * (static_cast<double>(m.rt) + c.Species_Radius[static_cast<std::size_t>(s - 1)]);
    // Charge product times occupancy, divided by the geometric mean of the quantum numbers.
    // Charges 1 and 2, occupancy 0.5 and quantum numbers 2 and 3 give 1 / 2.449 = 0.408.
    t.w = static_cast<double>(a.Charge) * m.qt * occ /
          std::sqrt(static_cast<double>(m.nt) * m.nq[static_cast<std::size_t>(s - 1)]);
    t.d = static_cast<double>(BVEL_Pair_D0(m.t, s)) * occ;
    t.r = BVEL_Pair_Rmin(m.t, s);
    t.alpha = BVEL_Pair_Alpha(m.t, s);
    // Value of the screened term at the cut-off. Subtracting it lets the repulsion fall to zero at
    // Dmax instead of ending in a step.
    t.ec = t.rho > 0.0 ? std::erfc(dm / t.rho) / dm : 0.0;
    // A charge of zero counts as positive, by the same rule that sets m.st.
    t.same = (a.Charge >= 0.0f ? 1 : -1) == m.st;
    // Only the repulsion divides by the screening length; an atom of opposite sign may have zero
    // here, as it uses the Morse constants alone.
    if (t.same && !(t.rho > 0.0)) {
      lib::Set_Error(BV_Error_State, " The atom " + std::string(a.Label.trimmed()) + " has no effective radius");
      return;
    }
    at.push_back(t);
  }
  std::vector<Cart> tv;
  // The slack keeps a neighbour lying at Dmax from being lost to rounding in the square; the
  // comparison after the square root has the last word.
  const double dm2 = dm * dm * (1.0 + 1.0e-12);
  std::size_t idx = 0;
  for (int k = 0; k < nz; ++k) {
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i, ++idx) {
        const double px = static_cast<double>(i) / nx, py = static_cast<double>(j) / ny,
                     pz = static_cast<double>(k) / nz;
        translations(cell, px, py, pz, dm, tv);
        const Cart p = to_cart(cell, px, py, pz);
        double morse = 0.0, coul = 0.0;
        long count = 0;
        for (const Atom_Term& a : at) {
          const double vx = a.x.x - p.x, vy = a.x.y - p.y, vz = a.x.z - p.z;
          for (const Cart& t : tv) {
            const double dx = vx + t.x, dy = vy + t.y, dz = vz + t.z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 > dm2) continue;  // beyond Dmax (the floor of 0.0001 below Dmax changes nothing)
            double d = std::sqrt(d2);
            // A grid point can coincide with an atom, and the floor keeps the division by d finite
            // there.
            if (d < 0.0001) d = 0.0001;
            if (d > dm) continue;
            ++count;
            if (a.same) {
              coul += a.w * (std::erfc(d / a.rho) / d - a.ec);
            } else {
              // Morse well with its bottom at Rmin: there x is 0 and the term is -D0. With alpha =
              // 2 and d half an angstrom beyond Rmin, x is exp(-1) - 1 = -0.632 and the term is
              // -0.60 D0.
              const double x = std::exp(a.alpha * (a.r - d)) - 1.0;
              morse += a.d * (x * x - 1.0);
            }
          }
        }
        // The Coulomb sum is converted to eV only here, once per point, so that it can be added to
        // the Morse sum.
        e[idx] = static_cast<float>(morse + 14.399645 * coul);
        // The number of terms is capped at 32767, because a long cut-off could exceed what 16 bits
        // hold.
        cnt[idx] = static_cast<std::int16_t>(std::min<long>(count, std::numeric_limits<std::int16_t>::max()));
      }
    }
  }

  // The volume analysis needs all four pointers; with one of them null it is left out and the
  // others are not written.
  const bool window = opt.delta && opt.vol && opt.emin && opt.npix;
  float emin = 0.0f, vol = 0.0f;
  int npix = 0;
  if (window) {
    emin = e[0];
    for (float v : e) emin = std::min(emin, v);
    // A point is accessible when its energy lies within delta of the lowest one, limit included.
    // The volume is the accessible share of the cell: 1200 of 64000 points in a cell of 400 cubic
    // angstroms give 7.5.
    const float top = emin + *opt.delta;
    for (float v : e) npix += v <= top ? 1 : 0;
    vol = static_cast<float>(npix * cell_volume(cell) / static_cast<double>(m.npoints));
    *opt.emin = emin;
    *opt.npix = npix;
    *opt.vol = vol;
  }
  const std::string stem(runtime::Trim_Right(code));
  if (opt.outp) {
    const int u = open_text(stem + ".map");
    if (u < 0) return;
    Write_Record(u, "BVEL Map Calculations using Vark_NEL Program");
    Write_Record(u, "BVEL Map for species " + std::string(c.Species[static_cast<std::size_t>(m.t - 1)].trimmed()));
    write_head(u, cell, sg, dmax);
    Write_Record(u, " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
                    "D0*[{exp(alpha(dmin-d))-1}^2-1]");
    Write_Record(u, "   (data read from internal table or provided by the user)");
    Write_Record(u, "");
    for (int i = 1; i <= c.Num_Cations; ++i) {
      for (int j = c.Num_Cations + 1; j <= c.Num_Species; ++j) {
        Write_Record(u, Format_Text("(a,i3,a,a4,a,i3,a,a4)", {"   Type", i, ": ", c.Species[static_cast<std::size_t>(i - 1)],
                                                             " with type", j, ": ",
                                                             c.Species[static_cast<std::size_t>(j - 1)]}));
        Write_Record(u, Format_Text("(3(a,f9.5))", {"    D0  =", BVEL_Pair_D0(i, j), "       Rmin =",
                                                   BVEL_Pair_Rmin(i, j), "  Alpha =", BVEL_Pair_Alpha(i, j)}));
        Write_Record(u, Format_Text("(3(a,f9.5),a,a)", {"  Av. Coord.=", BVEL_Pair_Nc(i, j), "    R0  =",
                                                       BVEL_Pair_R0(i, j), "   R-cutoff =", BVEL_Pair_Rcut(i, j),
                                                       "   => Reference: ", BV_Reference(BV_Pair_Refnum(i, j))}));
        Write_Record(u, radius_line(c, i, j));
        Write_Record(u, "");
      }
    }
    Write_Record(u, Format_Text("(a,i3,a)", {"   Principal Quantum Number (test ion): ",
                                             static_cast<int>(std::lround(m.nt)),
                                             " for species: " + std::string(runtime::Trim_Right(
                                                                    text::Upper_Case(ion)))}));
    for (int s = 1; s <= c.Num_Species; ++s) {
      Write_Record(u, Format_Text("(a,i3,a,a)", {"   Principal Quantum Number: ",
                                                 static_cast<int>(std::lround(m.nq[static_cast<std::size_t>(s - 1)])),
                                                 " for species: ", c.Species[static_cast<std::size_t>(s - 1)]}));
    }
    Write_Record(u, " List of atoms  ");
    Write_Record(u, "      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy ");
    // Inactive atoms, that is those of the test species, are left out of this listing.
    for (const auto& a : m.a.Atoms) {
      if (!a.Active) continue;
      Write_Record(u, Format_Text("(a5,2a6,t20,6f12.5)", {"Atom ", std::string(a.Label.trimmed()),
                                                         " " + std::string(a.Species.view()), a.X[0], a.X[1], a.X[2],
                                                         a.Biso, a.Occ, a.Free_Var[0]}));
    }
    Write_Record(u, "");
    Write_Record(u, " Expanded List of atoms  ");
    Write_Record(u, "    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int n = 0; n < m.b.N_Atoms; ++n) {
      const auto& a = m.b.Atoms[static_cast<std::size_t>(n)];
      Write_Record(u, Format_Text("(i5,3a6,t23,6f12.5)", {n + 1, " Atom ", std::string(a.Label.trimmed()),
                                                         " " + std::string(a.Species.view()), a.X[0], a.X[1], a.X[2],
                                                         a.Biso, a.Occ, a.Free_Var[0]}));
    }
    if (window) {
      Write_Record(u, "");
      Write_Record(u, Format_Text("(a,f10.4,a)", {"Value of delta for volumen calculation:", *opt.delta, " eV"}));
      Write_Record(u, Format_Text("(a,f10.4,a)", {"Available volume for ion mobility in the unit cell:", vol,
                                                 " angstroms^3"}));
      // The percentage refers to the volume stored in the cell record, and a stored volume of zero
      // prints 0 instead of dividing by it.
      Write_Record(u, Format_Text("(a,f10.4,a)", {"Volume  fraction for ion mobility in the unit cell:",
                                                 cell.Volume > 0.0f ? 100.0f * vol / cell.Volume : 0.0f, "%"}));
      Write_Record(u, Format_Text("(a,f10.4,a,i8)", {"Minum Energy (in eV):", emin,
                                                    "  Number of pixels with Emin < Energy < Emin+Delta: ", npix}));
    }
    write_grid_line(u, nx, ny, nz);
    // The value behind opt.outp picks the layout: false writes one line per point with its
    // fractional coordinates and number of terms, true a compact block of energies.
    if (!*opt.outp) {
      Write_Record(u, "    X         Y         Z        Energy(eV)   #Contr.Terms");
      std::size_t q = 0;
      // These loops must nest as in the calculation, because q counts through the stored values in
      // the same order.
      for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
          for (int i = 0; i < nx; ++i, ++q) {
            Write_Record(u, Format_Text("(3f10.5,f14.6,i12)",
                                        {static_cast<float>(i) / static_cast<float>(nx),
                                         static_cast<float>(j) / static_cast<float>(ny),
                                         static_cast<float>(k) / static_cast<float>(nz), e[q],
                                         static_cast<int>(cnt[q])}));
          }
        }
      }
    } else {
      Write_Record(u, "DENSITY_MAP");
      write_values(u, e);
    }
    runtime::Close_Unit(u);
  }
  if (opt.map) *opt.map = e;
  export_grid(e, nx, ny, nz, cell, "Bond Valence Energy Landscape", stem + "_bvel");
}

// Bond-valence sum of the test ion at each grid point. Without delta, every sum is stored and the
// points close to the ideal valence are gathered as candidate sites. With delta, a point keeps its
// sum only if it is near the ideal valence and clear of like-charged ions; the others stay at
// zero. The text map is always written here, and failing to open it ends the call before the map
// and grid are delivered.
void Compute_BVS_Map(const BV_Config_Type& c, const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                     std::string_view code, int nx, int ny, int nz, std::string_view ion, float dmax,
                     const float* delta, float* vol, std::vector<float>* map) {
  if (map) map->clear();
  if (c.Num_Atoms <= 0 || nx <= 0 || ny <= 0 || nz <= 0) return;
  Map_Setup m;
  if (!prepare(c, sg, nx, ny, nz, ion, dmax, false, m)) return;
  if (BV_Pair_D0.n1 < c.Num_Species || BV_Pair_D0.n2 < c.Num_Species) {
    lib::Set_Error(BV_Error_State, " The bond-valence pair tables are not set for this configuration");
    return;
  }
  std::vector<float> s;
  try {
    s.assign(m.npoints, 0.0f);
  } catch (const std::bad_alloc&) {
    lib::Set_Error(BV_Error_State, " The grid of " + std::to_string(m.npoints) + " points cannot be allocated");
    return;
  }
  // The ideal valence is the digit after the sign, taken without the sign: "CA+2" gives 2 and "O-2
  // " also 2. prepare has matched this symbol to a key with such a digit, so the position exists.
  const std::string tsym(c.Species[static_cast<std::size_t>(m.t - 1)].view());
  std::size_t sp = tsym.find('+');
  if (sp == std::string::npos) sp = tsym.find('-');
  const float vt = static_cast<float>(tsym[sp + 1] - '0');

  struct Atom_Term {
    Cart x;
    double c, d0, b0, occ;
    bool same;
  };
  std::vector<Atom_Term> at;
  for (int i = 0; i < m.b.N_Atoms; ++i) {
    const auto& a = m.b.Atoms[static_cast<std::size_t>(i)];
    const int sn = a.Index[0];
    Atom_Term t{};
    t.x = to_cart(cell, a.X[0], a.X[1], a.X[2]);
    // Contact distance for the repulsion, slightly below the sum of the two radii.
    t.c = 0.99 * (static_cast<double>(m.rt) + c.Species_Radius[static_cast<std::size_t>(sn - 1)]);
    t.d0 = BV_Pair_D0(m.t, sn);
    t.b0 = BV_Pair_B0(m.t, sn);
    t.occ = a.Free_Var[0];
    t.same = (a.Charge >= 0.0f ? 1 : -1) == m.st;
    // B0 is a divisor in the valence formula, so an unset pair must be refused. Ions of the same
    // sign are exempt, because they enter only through the contact distance.
    if (!t.same && !(t.b0 > 0.0)) {
      lib::Set_Error(BV_Error_State, " The pair of the test ion with atom " + std::string(a.Label.trimmed()) +
                                         " has no bond-valence parameters");
      return;
    }
    at.push_back(t);
  }
  // A possible site in fractional coordinates, with its valence sum and the distance of that sum
  // from the ideal valence.
  struct Candidate {
    float x, y, z, sum, dev;
  };
  std::vector<Candidate> pos;
  if (!delta) pos.reserve(static_cast<std::size_t>(nx));
  int n_ok = 0;
  std::vector<Cart> tv;
  const double dm = dmax;
  const double dm2 = dm * dm * (1.0 + 1.0e-12);
  std::size_t idx = 0;
  for (int k = 0; k < nz; ++k) {
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i, ++idx) {
        const double px = static_cast<double>(i) / nx, py = static_cast<double>(j) / ny,
                     pz = static_cast<double>(k) / nz;
        translations(cell, px, py, pz, dm, tv);
        const Cart p = to_cart(cell, px, py, pz);
        double sigma = 0.0, rep = 0.0;
        for (const Atom_Term& a : at) {
          const double vx = a.x.x - p.x, vy = a.x.y - p.y, vz = a.x.z - p.z;
          for (const Cart& t : tv) {
            const double dx = vx + t.x, dy = vy + t.y, dz = vz + t.z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 > dm2) continue;  // beyond Dmax (the floor of 0.0001 below Dmax changes nothing)
            double d = std::sqrt(d2);
            if (d < 0.0001) d = 0.0001;
            if (d > dm) continue;
            if (a.same) {
              // Builds the 18th power by multiplication as x^2 times x^16. It is so steep that one
              // neighbour stays under the 0.01 limit used below only when x is at most about
              // 0.774: for radii adding to 2.0, c is 1.98 and the neighbour must be about 2.56
              // angstrom away or more.
              const double x = a.c / d, x2 = x * x, x8 = (x2 * x2) * (x2 * x2);
              rep += x2 * x8 * x8;
            } else {
              // The Zachariasen valence weighted by occupancy; a fully occupied neighbour at
              // exactly d0 adds 1.
              sigma += a.occ * std::exp((a.d0 - d) / a.b0);
            }
          }
        }
        // Close to an atom the exponential can grow beyond the range of float or even to infinity,
        // so the sum is capped before the conversion.
        const auto sg_f = static_cast<float>(std::min(sigma, 1.0e30));
        const float dev = std::fabs(sg_f - vt);
        const math3d::Vector3<float> pf{static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
        if (!delta) {
          // Points within 0.15 of the ideal valence become candidates until the list has nx
          // entries; after that the list no longer changes.
          if (dev < 0.15f && static_cast<int>(pos.size()) < nx) {
            bool near = false;
            for (auto& q : pos) {
              const math3d::Vector3<float> qf{q.x, q.y, q.z};
              const Cart dq = to_cart(cell, pf[0] - qf[0], pf[1] - qf[1], pf[2] - qf[2]);
              if (std::sqrt(dq.x * dq.x + dq.y * dq.y + dq.z * dq.z) < 0.8) {
                // Neighbouring grid points usually belong to one site, so a point less than 0.8
                // angstrom from a listed candidate adds no entry. It takes over that entry when
                // its deviation is smaller and is dropped otherwise.
                if (std::fabs(vt - q.sum) > dev) q = {pf[0], pf[1], pf[2], sg_f, dev};
                near = true;
                break;
              }
            }
            if (!near) pos.push_back({pf[0], pf[1], pf[2], sg_f, dev});
          }
          s[idx] = sg_f;
        } else if (dev <= *delta && rep <= 0.01) {
          // Points failing the test keep the zero given at allocation, so in this mode a zero in
          // the map also means rejected.
          s[idx] = sg_f;
          ++n_ok;
        }
      }
    }
  }
  // SORT leaves the candidates in place and returns their ranking by deviation, counted from 1;
  // hence the subtraction when the list is printed.
  std::vector<int> order(pos.size());
  if (!delta && !pos.empty()) {
    std::vector<float> devs;
    for (const auto& q : pos) devs.push_back(q.dev);
    math::SORT(lib::Vector_View<const float>(devs.data(), static_cast<int>(devs.size())),
               static_cast<int>(devs.size()), lib::Vector_View<int>(order.data(), static_cast<int>(order.size())));
  }
  float volume = 0.0f;
  if (delta && vol) {
    // Accepted points as a share of all points, times the cell volume, in the same way as in the
    // energy map.
    volume = static_cast<float>(n_ok * cell_volume(cell) / static_cast<double>(m.npoints));
    *vol = volume;
  }
  const std::string stem(runtime::Trim_Right(code));
  const int u = open_text(stem + ".map");
  if (u < 0) return;
  Write_Record(u, "BVS Map Calculations using Vark_NEL Program");
  Write_Record(u, "BVS Map for species " + std::string(runtime::Trim_Right(tsym)));
  write_head(u, cell, sg, dmax);
  Write_Record(u, "");
  Write_Record(u, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  Write_Record(u, "   (data read from internal table or provided by the user)");
  Write_Record(u, "");
  const int lu = u;
  Write_BV_Pair_Listing(c, &lu, nullptr);
  Write_Record(u, "! List ot atoms  ");
  // This list comes from the caller's configuration, so it includes the atoms of the test species.
  for (int n = 0; n < c.Num_Atoms; ++n) {
    const auto& a = c.Atoms[static_cast<std::size_t>(n)];
    Write_Record(u, Format_Text("(a,t20,5f12.5)", {"Atom " + std::string(a.Label.trimmed()) + "  " +
                                                       std::string(a.Species.view()),
                                                   a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}));
  }
  if (delta && vol) {
    Write_Record(u, "");
    Write_Record(u, Format_Text("(a,f10.4,a)", {"Value of delta for volumen calculation:", *delta, " eV"}));
    Write_Record(u, Format_Text("(a,f10.4,a)", {"Available volume for ion mobility in the unit cell:", volume,
                                               " angstroms^3"}));
    Write_Record(u, Format_Text("(a,f10.4,a)", {"Volume  fraction for ion mobility in the unit cell:",
                                               cell.Volume > 0.0f ? 100.0f * volume / cell.Volume : 0.0f, "%"}));
  } else if (!delta) {
    Write_Record(u, "! List ot favourable positions for inserting the species " + std::string(runtime::Trim_Right(tsym)));
    for (std::size_t q = 0; q < pos.size(); ++q) {
      const Candidate& cd = pos[static_cast<std::size_t>(order[q] - 1)];
      Write_Record(u, Format_Text("(a,i4,a,3f10.5,a,f8.3)", {"#", static_cast<int>(q + 1), "  Position: (", cd.x, cd.y,
                                                             cd.z, ")  Valence: ", cd.sum}));
    }
  }
  write_grid_line(u, nx, ny, nz);
  Write_Record(u, "DENSITY_MAP");
  write_values(u, s);
  runtime::Close_Unit(u);
  // The caller's copy is made before the export, so it is filled even when writing the binary grid
  // fails.
  if (map) *map = s;
  export_grid(s, nx, ny, nz, cell, "Bond Valence Map", stem + "_bvs");
}

}  // namespace qv::bond_valence
