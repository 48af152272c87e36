/*
 * Fills the work tables that follow from the reflection list: rotated indices and translation
 * phases per operator, and form factors or scattering lengths per atom. Build_Reflection_Tables
 * drives the work: it checks the radiation code and the table sizes, zeroes the anomalous terms,
 * fills the operator tables, runs the fill for one radiation and multiplies in the symmetry
 * factors. The two form-factor fills can also be called alone and then leave unscaled values. All
 * of them work on the shared Strf_Work_Tables, which must already be allocated for the same lists.
 */
#include "library/optimisation_sf/reflection_tables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/lane_math.h"
#include "library/optimisation_sf/species_tables.h"
#include "library/structure/chem_tables.h"

namespace qv::optimisation_sf {
namespace {

using atoms::Atom_Site_List_Type;
using reflections::Hkl_Reflection_List_Type;

constexpr std::string_view Misfit = "Structure-factor tables do not match the lists";

// The tables' atom and reflection counts are those of the lists.
bool atom_tables_fit(const Hkl_Reflection_List_Type& reflections, const Atom_Site_List_Type& atoms) {
  // The operator count is not compared, because the form-factor fills do not depend on it.
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  return t.Allocated && t.N_Ref == reflection_count(reflections) && t.N_At == atoms::atom_count(atoms);
}

// f0(s) = sum a_i exp(-b_i s^2) + c of a record, in double.
double form_factor(const chem_tables::Xray_FF_Coeff_Type& rec, double s2) {
  // At s2 = 0 each exponential is 1, so the result is C plus the four A.
  double f = rec.C;
  for (int i = 0; i < 4; ++i) f += double(rec.A[i]) * std::exp(-double(rec.B[i]) * s2);
  return f;
}

void scale(std::vector<float>& v, float m) {
  for (float& x : v) x *= m;
}

}  // namespace

// A misfit returns without setting an error, so a caller that must know checks first, as
// Build_Reflection_Tables does.
void fill_operator_tables(const Hkl_Reflection_List_Type& reflections, const symmetry::SpaceGroup_Type& group) {
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  if (!t.Allocated || t.N_Ref != reflection_count(reflections) || t.N_Op != sum_op_count(group)) return;
  const auto n8 = static_cast<std::size_t>(t.N_Ref8);
  for (int q = 1; q <= t.N_Op; ++q) {
    const symmetry::Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(q - 1)];
    // The translation in fixed-point turns: h . t modulo one turn is then
    // exact integer arithmetic modulo 2^32.
    const std::uint32_t T[3] = {math::lanes::fixed_turn(double(op.Translation[0])),
                                math::lanes::fixed_turn(double(op.Translation[1])),
                                math::lanes::fixed_turn(double(op.Translation[2]))};
    // Each operator owns four consecutive planes of N_Ref8 entries. With N_Ref8 = 16, operator 2
    // starts at element 64. Entries beyond N_Ref are not written here.
    std::uint32_t* plane = t.Op_Planes.data() + 4 * static_cast<std::size_t>(q - 1) * n8;
    for (int r = 1; r <= t.N_Ref; ++r) {
      const reflections::Hkl& h = reflections.Ref[static_cast<std::size_t>(r - 1)].H;
      const reflections::Hkl hr = reflections::Transform_Hkl(h, op.Rotation);
      t.HR[t.op_at(q, r)] = hr;
      // HTR keeps the plain product in turns, not reduced modulo one; the reduced form is in the
      // fourth plane.
      t.HTR[t.op_at(q, r)] = float(h[0]) * op.Translation[0] + float(h[1]) * op.Translation[1] +
                             float(h[2]) * op.Translation[2];
      const auto i = static_cast<std::size_t>(r - 1);
      for (std::size_t p = 0; p < 3; ++p) plane[p * n8 + i] = static_cast<std::uint32_t>(hr[p]);
      // Negative indices wrap modulo 2^32, which is the same as modulo one turn: h = -1 times a
      // quarter turn (2^30) gives 3 * 2^30, three quarters of a turn.
      plane[3 * n8 + i] = static_cast<std::uint32_t>(h[0]) * T[0] + static_cast<std::uint32_t>(h[1]) * T[1] +
                          static_cast<std::uint32_t>(h[2]) * T[2];
    }
  }
}

// Stores f0(s) + f' in AF0 and leaves f'' in AFPP. AFP is added as it stands, so without a
// wavelength its earlier contents count; Build_Reflection_Tables zeroes it beforehand. A missing
// species leaves AF0 unchanged, but the listing is still written.
void Tabulate_Xray_Form_Factors(const Hkl_Reflection_List_Type& reflections, const Atom_Site_List_Type& atoms,
                                std::optional<float> wavelength, std::optional<int> unit) {
  Strf_Error_State.flag = false;
  if (!atom_tables_fit(reflections, atoms)) {
    lib::Set_Error(Strf_Error_State, Misfit);
    return;
  }
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  // A named object, so it lives until the function returns, past every use of the table's rows
  // below.
  const Chem_Table_Use table(Chem_Table_Use::Xray_FF);
  const Species_Lookup found = look_up_species(atoms);
  if (unit) write_xray_title(*unit);
  if (wavelength) {
    // Without a column for this wavelength the fill goes on with the terms already stored; the
    // listing mentions it, and no error is set.
    const int column = anomalous_column(*wavelength);
    if (column > 0)
      set_anomalous_terms(atoms, column, t.AFP, t.AFPP);
    else if (unit)
      write_missed_lambda(*unit, false);
  } else if (unit) {
    write_missed_lambda(*unit, true);
  }
  if (found.last_missing != 0) {
    lib::Set_Error(Strf_Error_State, "The Species " + found.missing_key + " was not found");
  } else {
    // f0 depends only on the species and s, so it is computed once per species and shared: 200
    // atoms of 4 species need 4 evaluations a reflection.
    std::vector<double> f0(found.species_record.size());
    for (int r = 1; r <= t.N_Ref; ++r) {
      const double s = reflections.Ref[static_cast<std::size_t>(r - 1)].S;
      for (std::size_t k = 0; k < f0.size(); ++k)
        f0[k] = form_factor(*chem_tables::Xray_FF_Table.row(found.species_record[k]), s * s);
      for (int i = 1; i <= t.N_At; ++i) {
        const auto a = static_cast<std::size_t>(i - 1);
        // Species numbers are 1-based, hence the - 1.
        t.AF0[t.at(i, r)] = static_cast<float>(f0[static_cast<std::size_t>(found.species[a] - 1)] + double(t.AFP[a]));
      }
    }
  }
  if (unit) write_xray_species(*unit, atoms, found, t.AFP, t.AFPP);
}

void Tabulate_Electron_Form_Factors(const Hkl_Reflection_List_Type& reflections, const Atom_Site_List_Type& atoms,
                                    std::optional<int> unit) {
  Strf_Error_State.flag = false;
  if (!atom_tables_fit(reflections, atoms)) {
    lib::Set_Error(Strf_Error_State, Misfit);
    return;
  }
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  const Chem_Table_Use table(Chem_Table_Use::Xray_FF);
  const Species_Lookup found = look_up_species(atoms);
  if (unit) write_electron_title(*unit);
  if (found.last_missing != 0) {
    lib::Set_Error(Strf_Error_State, "The Species " + found.missing_key + " was not found");
  } else {
    // Mott-Bethe: f_e = 0.023934 (Z - f_x) / s^2, s in 1/angstrom, f_e in angstrom.
    constexpr double mott_bethe = 0.023934f;
    std::vector<double> zf(found.species_record.size());
    bool undefined = false;
    for (int r = 1; r <= t.N_Ref; ++r) {
      const reflections::Hkl_Reflection_Type& ref = reflections.Ref[static_cast<std::size_t>(r - 1)];
      const double s2 = double(ref.S) * double(ref.S);
      if (s2 == 0.0) {
        // The 000 reflection (or a record without its s): no electron factor.
        for (int i = 1; i <= t.N_At; ++i) t.AF0[t.at(i, r)] = 0.0f;
        // Only the first such reflection is named in the message. The loop goes on, so the
        // remaining reflections still get their factors.
        if (!undefined)
          lib::Set_Error(Strf_Error_State, "Electron scattering factor undefined at s = 0 for reflection " +
                                               std::to_string(ref.H[0]) + " " + std::to_string(ref.H[1]) + " " +
                                               std::to_string(ref.H[2]));
        undefined = true;
        continue;
      }
      for (std::size_t k = 0; k < zf.size(); ++k) {
        const chem_tables::Xray_FF_Coeff_Type& rec = *chem_tables::Xray_FF_Table.row(found.species_record[k]);
        zf[k] = double(rec.Z) - form_factor(rec, s2);
      }
      for (int i = 1; i <= t.N_At; ++i) {
        const auto a = static_cast<std::size_t>(i - 1);
        // Equals Z - (f0 + f'). With Z = 6, f0 = 2, f' = 0 and s2 = 0.25, AF0 becomes 0.023934 * 4
        // / 0.25 = 0.382944.
        const double z_f = zf[static_cast<std::size_t>(found.species[a] - 1)] - double(t.AFP[a]);
        t.AF0[t.at(i, r)] = static_cast<float>(mott_bethe * z_f / s2);
      }
    }
  }
  if (unit) write_electron_species(*unit, atoms, found);
}

void Build_Reflection_Tables(const Hkl_Reflection_List_Type& reflections, const Atom_Site_List_Type& atoms,
                             const symmetry::SpaceGroup_Type& group, std::optional<std::string_view> radiation,
                             std::optional<float> wavelength, std::optional<int> unit) {
  Radiation code;
  if (!accept_radiation_code(radiation, code)) return;
  Strf_Work_Tables_Type& t = Strf_Work_Tables;
  if (!strf_tables_fit(reflections, atoms, group)) {
    lib::Set_Error(Strf_Error_State, Misfit);
    return;
  }
  // Cleared before any table changes and set again only at the end, so a half-filled set is not
  // marked as built.
  t.Built = false;
  // Every build starts from zero anomalous terms and lengths, so that a
  // second build gives the same tables and no radiation's terms (Fermi
  // lengths, f', f'' already multiplied) are read by another's.
  std::fill(t.AFP.begin(), t.AFP.end(), 0.0f);
  std::fill(t.AFPP.begin(), t.AFPP.end(), 0.0f);
  fill_operator_tables(reflections, group);
  const bool origin = group.Centrosymmetry == 2;
  const int n_lat = group.Num_Lattice_Points;
  switch (code) {
    case Radiation::Xrays:
      Tabulate_Xray_Form_Factors(reflections, atoms, wavelength, unit);
      // With the centre at the origin, atoms at x and -x contribute in pairs, so the sum over the
      // reduced operators counts twice; each lattice point repeats it once more. A centred group
      // with 4 lattice points scales by 2 * 4 = 8.
      if (origin) {
        scale(t.AF0, 2.0f);
        scale(t.AFPP, 2.0f);
      }
      if (n_lat >= 2) {
        scale(t.AF0, float(n_lat));
        scale(t.AFPP, float(n_lat));
      }
      break;
    case Radiation::Electrons:
      Tabulate_Electron_Form_Factors(reflections, atoms, unit);
      if (origin) {
        scale(t.AF0, 2.0f);
        std::fill(t.AFPP.begin(), t.AFPP.end(), 0.0f);
      }
      if (n_lat >= 2) {
        scale(t.AF0, float(n_lat));
        std::fill(t.AFPP.begin(), t.AFPP.end(), 0.0f);
      }
      break;
    case Radiation::Neutrons:
      // Neutron lengths do not vary with s, so one value per atom in AFP is enough; AF0 is not
      // written in this case.
      fill_fermi_lengths(atoms, t.AFP, unit);
      if (origin) scale(t.AFP, 2.0f);
      if (n_lat >= 2) scale(t.AFP, float(n_lat));
      break;
    case Radiation::Unknown:
      break;
  }
  // An error inside a fill does not stop the scaling above; it shows here, as Built staying false.
  // Built_For tells readers what AFP holds: lengths for neutrons, f' for X-rays.
  t.Built = !Strf_Error_State.flag;
  t.Built_For = code;
}

}  // namespace qv::optimisation_sf
