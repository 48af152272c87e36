#include "calculators/powder_calculator/powder_calculation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <new>
#include <stdexcept>

#include "calculators/powder_calculator/powder_output.h"
#include "calculators/powder_calculator/profile_sum.h"
#include "library/math/math_core.h"
#include "library/messages/message_windows.h"
#include "library/optimisation_sf/species_tables.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_direct.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"

namespace qv::powder_calculator {

namespace {

constexpr float Supercell_Tolerance = 0.0011f;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

void seed_from_clock() {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t).count();
  runtime::Set_Random_Seed(static_cast<std::int32_t>(ns & 0x7fffffff) | 1,
                           static_cast<std::int32_t>((ns >> 31) & 0x7fffffff) | 1);
}

// Restores the library tolerance on every way out of the supercell path.
struct Tolerance_Guard {
  explicit Tolerance_Guard(float t) { math::Set_Math_Tolerance(t); }
  ~Tolerance_Guard() { math::Reset_Math_Tolerance(); }
};

// The list gets room for every lattice point of the sphere (the estimate
// with multiplicity 1): the estimate divided by the group's multiplicity
// undercounts where many reflections lie on special positions (P m -3 m,
// a = 3.9: room for 21 of 23), and a full list would lose its highest-angle
// reflections.
bool generate_reflections(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group, std::string& why) {
  auto& job = Powder_Job;
  const float smax = Powder_Conditions.Stl_Max;
  const std::int64_t room = reflections::Estimate_Max_Reflections(smax, cell.Volume, std::nullopt, 1);
  if (room > Max_Supercell_Reflections) {
    why = " => Too many reflections: " + std::to_string(room) + " expected (limit " +
          std::to_string(Max_Supercell_Reflections) + ")";
    return false;
  }
  reflections::Reflections_Error_State = {};
  reflections::Gen_Hkl_Reflection_List(cell, group, true, 0.0f, smax, "s", static_cast<int>(room) + 8,
                                       job.Sim_Reflections);
  if (reflections::Reflections_Error_State.flag) {
    why = trim(reflections::Reflections_Error_State.message.view());
    return false;
  }
  return true;
}

}  // namespace

std::string Supercell_Label(std::string_view species, int i, int j, int k) {
  return trim(species) + "_" + runtime::Format_Text("(3I2.2)", {i, j, k});
}

Full_Cell_Atoms Expand_Full_Cell(const atoms::Atom_Site_List_Type& list, const symmetry::SpaceGroup_Type& group) {
  Full_Cell_Atoms out;
  const int n = std::min<int>(list.N_Atoms, static_cast<int>(list.Atoms.size()));
  std::vector<symmetry::Point> orbit;
  for (int a = 0; a < n; ++a) {
    const auto& atom = list.Atoms[static_cast<std::size_t>(a)];
    int m = 0;
    symmetry::Build_Orbit(atom.X, group, m, orbit);
    for (int k = 0; k < m; ++k) {
      const auto& x = orbit[static_cast<std::size_t>(k)];
      const int site = symmetry::Count_Position_Multiplicity(x, group);
      out.position.push_back(x);
      out.species.emplace_back(atom.Chem_Symbol.view());
      out.biso.push_back(atom.Biso);
      out.occupancy.push_back(site > 0 ? atom.Occ * static_cast<float>(group.Multiplicity) / static_cast<float>(site)
                                       : atom.Occ);
    }
  }
  return out;
}

Occupancy_Form Take_Occupancy_Form(atoms::Atom_Site_List_Type& list, const symmetry::SpaceGroup_Type& group) {
  const int n = std::min<int>(list.N_Atoms, static_cast<int>(list.Atoms.size()));
  const double m = static_cast<double>(std::max(group.Multiplicity, 1));
  // The largest chemical occupancy in each form, in the order of the forms.
  constexpr Occupancy_Form forms[] = {Occupancy_Form::Shares, Occupancy_Form::Occupancies, Occupancy_Form::Template};
  double largest[3] = {0.0, 0.0, 0.0};
  bool any = false;
  for (int a = 0; a < n; ++a) {
    auto& atom = list.Atoms[static_cast<std::size_t>(a)];
    atom.Mult = symmetry::Count_Position_Multiplicity(atom.X, group);
    if (atom.Mult < 1) continue;
    const double occ = atom.Occ, site = atom.Mult;
    largest[0] = std::max(largest[0], occ * m / site);
    largest[1] = std::max(largest[1], occ);
    largest[2] = std::max(largest[2], occ / site);
    any = true;
  }
  if (!any) return Occupancy_Form::Shares;
  const auto distance = [](double q) {
    if (!(q > 0.0)) return HUGE_VAL;
    return q >= 1.0 ? 2.0 * std::log(q) : -std::log(q);
  };
  int best = 0;
  for (int f = 1; f < 3; ++f)
    if (distance(largest[f]) < distance(largest[best]) - 1.0e-6) best = f;
  return forms[best];
}

int Build_Random_Supercell(const Full_Cell_Atoms& cell_atoms, int count, const std::array<int, 3>& size,
                           const std::array<float, 3>& hw, atoms::Atom_Site_List_Type& out, bool seed) {
  const int total = size[0] * size[1] * size[2] * count;
  // Each record is made just before it is filled, so the list's memory is
  // written in one pass, never a default pass over the whole list first.
  // Storage that holds the records already (the last calculation's list,
  // if not more than twice the size) is kept: its pages are the process's
  // already, where fresh ones cost the system more than the expansion
  // itself (a page fault for every seven records). Any other list gets
  // room for all the records at once.
  const auto need = static_cast<std::size_t>(std::max(total, 0));
  const std::size_t room = out.Atoms.capacity();
  out.Atoms.clear();
  out.N_Atoms = 0;
  if (room < need || room / 2 > need) {
    out.Atoms.shrink_to_fit();
    try {
      out.Atoms.reserve(need);
    } catch (const std::bad_alloc&) {
      return 0;
    } catch (const std::length_error&) {
      return 0;
    }
  }
  static const atoms::Atom_Site_Type Default_Atom{};
  // The label of atom l is its species, "_" and the six digits of its
  // cell: the first part is made once per full-cell atom, the digits once
  // per cell.
  std::vector<std::string> prefix(static_cast<std::size_t>(std::max(count, 0)));
  for (int l = 0; l < count; ++l)
    prefix[static_cast<std::size_t>(l)] = trim(cell_atoms.species[static_cast<std::size_t>(l)].view()) + "_";
  if (seed) seed_from_clock();
  int n = 0;
  std::string label;
  for (int i = 0; i < size[0]; ++i)
    for (int j = 0; j < size[1]; ++j)
      for (int k = 0; k < size[2]; ++k) {
        const std::string suffix = runtime::Format_Text("(3I2.2)", {i, j, k});
        for (int l = 0; l < count; ++l) {
          const float u1 = runtime::Random_Uniform();
          const float u2 = runtime::Random_Uniform();
          const float u3 = runtime::Random_Uniform();
          const float d[3] = {(2.0f * u1 - 1.0f) * hw[0], (2.0f * u2 - 1.0f) * hw[1], (2.0f * u3 - 1.0f) * hw[2]};
          const int ijk[3] = {i, j, k};
          auto& a = out.Atoms.emplace_back(Default_Atom);
          const auto& p = cell_atoms.position[static_cast<std::size_t>(l)];
          const auto& sp = cell_atoms.species[static_cast<std::size_t>(l)];
          label.assign(prefix[static_cast<std::size_t>(l)]).append(suffix);
          a.Label = label;
          a.Chem_Symbol = sp.view();
          a.Species = sp.view();
          a.Mult = 1;  // every site of P 1
          for (int q = 0; q < 3; ++q)
            a.X[q] = (static_cast<float>(ijk[q]) + d[q] + p[q]) / static_cast<float>(size[q]);
          a.Occ = cell_atoms.occupancy[static_cast<std::size_t>(l)];
          a.Biso = cell_atoms.biso[static_cast<std::size_t>(l)];
          ++n;
        }
      }
  out.N_Atoms = n;
  return n;
}

bool Compute_Powder_Pattern(std::string& why, bool seed) {
  auto& job = Powder_Job;
  auto& c = Powder_Conditions;
  const symmetry::SpaceGroup_Type* group = &job.Space_Group;
  const cell::Cell_Type* used_cell = &job.Crystal_Cell;
  if (job.Space_Group.Multiplicity < 1) {
    why = " => The space group has no operators";
    return false;
  }
  job.Occ_Form = Take_Occupancy_Form(job.Atom_List, job.Space_Group);
  job.Occupancy_Divisor =
      job.Occ_Form == Occupancy_Form::Template ? static_cast<float>(job.Space_Group.Multiplicity) : 1.0f;
  // The atoms calculated: the job's, or, when they give the sites'
  // occupancies, their shares occupancy x Mult / M.
  atoms::Atom_Site_List_Type shares;
  const atoms::Atom_Site_List_Type* atom_list = &job.Atom_List;
  if (job.Occ_Form == Occupancy_Form::Occupancies) {
    shares = job.Atom_List;
    const float m = static_cast<float>(job.Space_Group.Multiplicity);
    for (auto& a : shares.Atoms)
      if (a.Mult > 0) a.Occ = a.Occ * static_cast<float>(a.Mult) / m;
    atom_list = &shares;
  }
  if (job.Supercell_On) {
    const auto& len = job.Crystal_Cell.Lengths;
    const auto& n = job.Supercell_Size;
    if (n[0] < 1 || n[1] < 1 || n[2] < 1) {
      why = " => The SuperCell dimensions must be at least 1";
      return false;
    }
    const float h = 0.5f * job.Random_Box;
    const std::array<float, 3> hw{h / len[0], h / len[1], h / len[2]};
    Tolerance_Guard tolerance(Supercell_Tolerance);
    // The count of the full cell first, so that a supercell beyond the
    // limits is refused before its tables are made.
    std::int64_t per_cell = 0;
    std::vector<symmetry::Point> orbit;
    for (int a = 0; a < atom_list->N_Atoms; ++a) {
      int m = 0;
      symmetry::Build_Orbit(atom_list->Atoms[static_cast<std::size_t>(a)].X, job.Space_Group, m, orbit);
      per_cell += m;
    }
    const std::int64_t total = per_cell * n[0] * n[1] * n[2];
    if (total > Max_Supercell_Atoms) {
      why = " => SuperCell too large: " + std::to_string(total) + " atoms (limit " +
            std::to_string(Max_Supercell_Atoms) + ")";
      return false;
    }
    cell::Vector3 big{len[0] * static_cast<float>(n[0]), len[1] * static_cast<float>(n[1]),
                      len[2] * static_cast<float>(n[2])};
    cell::Cell_Type super;
    cell::Set_Cell_Params(big, job.Crystal_Cell.Angles, super);
    if (cell::Cell_Error_State.flag) {
      why = trim(cell::Cell_Error_State.message.view());
      return false;
    }
    const std::int64_t refl = reflections::Estimate_Max_Reflections(c.Stl_Max, super.Volume, std::nullopt, 1);
    if (refl > Max_Supercell_Reflections) {
      why = " => SuperCell too large: " + std::to_string(total) + " atoms (limit " +
            std::to_string(Max_Supercell_Atoms) + "), " + std::to_string(refl) + " reflections expected (limit " +
            std::to_string(Max_Supercell_Reflections) + ")";
      return false;
    }
    job.Super_Cell = super;
    Full_Cell_Atoms full = Expand_Full_Cell(*atom_list, job.Space_Group);
    // Occupancies of one cell's atoms, whichever the file's convention.
    for (float& o : full.occupancy) o /= job.Occupancy_Divisor;
    symmetry::Set_SpaceGroup("P 1", job.P1_Group);
    if (Build_Random_Supercell(full, full.count(), n, hw, job.Calc_Atoms, seed) != total) {
      why = "Error allocating the atom list";
      return false;
    }
    if (!generate_reflections(job.Super_Cell, job.P1_Group, why)) return false;
    group = &job.P1_Group;
    used_cell = &job.Super_Cell;
  } else {
    atoms::Duplicate_Atom_List(*atom_list, job.Calc_Atoms);
    job.Calc_Atoms.N_Atoms = atom_list->N_Atoms;
    if (static_cast<int>(job.Calc_Atoms.Atoms.size()) < job.Calc_Atoms.N_Atoms) {
      why = "Error allocating the atom list";
      return false;
    }
    if (!generate_reflections(job.Crystal_Cell, job.Space_Group, why))
      return false;
  }

  // Scattering tables and structure factors.
  if (c.Job == 1)
    optimisation_sf::Set_Scattering_Tables(job.Calc_Atoms, "NUC");
  else
    optimisation_sf::Set_Scattering_Tables(job.Calc_Atoms, "XRA", c.Lambda);
  if (optimisation_sf::Strf_Error_State.flag) {
    why = trim(optimisation_sf::Strf_Error_State.message.view());
    return false;
  }
  const std::string_view radiation = c.Job == 1 ? "N" : "X";
  for (auto& r : job.Sim_Reflections.Ref) {
    float sf2 = 0.0f;
    std::complex<float> fc{};
    optimisation_sf::Calc_Strf_Hkl("P", radiation, r.H, r.S * r.S, job.Calc_Atoms, *group, sf2, std::nullopt, &fc);
    if (optimisation_sf::Strf_Error_State.flag) {
      why = trim(optimisation_sf::Strf_Error_State.message.view());
      return false;
    }
    // The structure factor of one cell (the supercell's atoms are one cell's already).
    const float f = job.Supercell_On ? 1.0f : job.Occupancy_Divisor;
    r.Fc = std::sqrt(sf2) / f;
    r.F_Real = fc.real() / f;
    r.F_Imag = fc.imag() / f;
    r.Phase = math::Atan2_Degrees(fc.imag(), fc.real());
  }
  c.Scale = used_cell->Recip_Volume;
  std::string error;
  if (!Sum_Powder_Profile(c, job.Sim_Reflections, job.Sim_Pattern, &error, used_cell)) {
    why = error;
    return false;
  }
  return true;
}

void Calc_Powder_Pattern() {
  auto& job = Powder_Job;
  job.Stop_Flag = 0;
  std::string why;
  if (!Compute_Powder_Pattern(why)) {
    messages::Show_Error(why);
    job.Stop_Flag = 1;
    return;
  }
  const std::string pattern = trim(job.Pattern_File.view());
  if (!Write_Powder_Pattern_File(pattern, job.Sim_Pattern, Powder_Conditions.Bkg, why) ||
      !Write_Powder_Listing(why)) {
    messages::Show_Error(why);
    job.Stop_Flag = 1;
  }
}

}  // namespace qv::powder_calculator
