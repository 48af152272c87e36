#include "library/refinement_codes/apply_vector.h"

#include <algorithm>

#include "library/refinement_codes/molecule_codes.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"

namespace qv::refinement_codes {

namespace {

enum class Mode { Shift, Value, Neither };

Mode mode_of(std::optional<std::string_view> text) {
  if (!text) return Mode::Shift;
  const std::size_t first = text->find_first_not_of(' ');
  if (first == std::string_view::npos) return Mode::Neither;
  const char c = (*text)[first];
  if (c == 'v' || c == 'V') return Mode::Value;
  if (c == 's' || c == 'S') return Mode::Shift;
  return Mode::Neither;
}

// One pass of the transfer over the vector as it stands.
class Transfer {
 public:
  explicit Transfer(Mode mode)
      : mode_(mode),
        count_(Refinable_Vector.Vector_Count),
        values_(Refinable_Vector.Vector_Values.data()),
        shifts_(Refinable_Vector.Vector_Shifts.data()),
        sigmas_(Refinable_Vector.Vector_Sigmas.data()) {
    // Never read beyond the arrays, whatever Vector_Count claims.
    const auto held = [](const std::vector<float>& v) { return static_cast<int>(v.size()); };
    if (held(Refinable_Vector.Vector_Values) < count_) count_ = held(Refinable_Vector.Vector_Values);
    if (held(Refinable_Vector.Vector_Shifts) < count_) count_ = held(Refinable_Vector.Vector_Shifts);
    if (held(Refinable_Vector.Vector_Sigmas) < count_) count_ = held(Refinable_Vector.Vector_Sigmas);
  }

  // False (with the error set) when the code lies beyond the vector.
  bool field(float& value, float& sigma, float multiplier, int code) { return move(value, &sigma, multiplier, code); }

  // A field without a standard deviation, or one whose deviation is kept.
  bool value_only(float& value, float multiplier, int code) { return move(value, nullptr, multiplier, code); }

  // A field whose standard deviation is set only when a value is moved.
  bool moved_field(float& value, float& sigma, float multiplier, int code) {
    return move(value, mode_ == Mode::Neither ? nullptr : &sigma, multiplier, code);
  }

  // The three coordinates of one atom (sigma null: the deviations are kept).
  // A coordinate that shares its code with an earlier coordinate of the same
  // atom follows that one with the constant part of the site kept: on the
  // site x, x+1/2, z the value mode puts y back at x + 1/2, not at x. It
  // moves by the leading coordinate's move times the ratio of the
  // multipliers, so an unchanged vector leaves it exactly where it was.
  bool coordinates(atoms::Vector3& x, atoms::Vector3* sigma, const atoms::Vector3& multiplier,
                   const atoms::Int3& code) {
    if (mode_ != Mode::Value) {
      for (std::size_t j = 0; j < 3; ++j)
        if (!move(x[j], sigma ? &(*sigma)[j] : nullptr, multiplier[j], code[j])) return false;
      return true;
    }
    const atoms::Vector3 before = x;
    for (std::size_t j = 0; j < 3; ++j) {
      std::size_t lead = 0;
      while (lead < j && !(code[lead] == code[j] && multiplier[lead] != 0.0f)) ++lead;
      if (lead == j || code[j] <= 0) {
        if (!move(x[j], sigma ? &(*sigma)[j] : nullptr, multiplier[j], code[j])) return false;
        continue;
      }
      // The leading coordinate has been checked and moved already.
      const float step = (x[lead] - before[lead]) * (multiplier[j] / multiplier[lead]);
      x[j] = x[j] + step;
      if (sigma) (*sigma)[j] = multiplier[j] * sigmas_[static_cast<std::size_t>(code[j] - 1)];
    }
    return true;
  }

 private:
  bool move(float& value, float* sigma, float multiplier, int code) {
    if (code <= 0) return true;
    if (code > count_) {
      set_refcodes_error("Number of Refinable parameters is wrong");
      return false;
    }
    const auto k = static_cast<std::size_t>(code - 1);
    if (mode_ == Mode::Value) {
      value = values_[k] * multiplier;
    } else if (mode_ == Mode::Shift) {
      const float step = shifts_[k] * multiplier;
      value = value + step;
    }
    if (sigma) *sigma = multiplier * sigmas_[k];
    return true;
  }

  Mode mode_;
  int count_;
  const float* values_;
  const float* shifts_;
  const float* sigmas_;
};

template <class T>
int held(int count, const std::vector<T>& v) {
  return std::clamp(count, 0, static_cast<int>(v.size()));
}

// The atom fields of a molecule, then its centre, angles and tensors (S row
// by row).
bool molecule_fields(Transfer& t, molecules::Molecule_Record_Type& m) {
  const int n = molecule_atom_count(m);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    if (!t.coordinates(m.Atom_Coords[j], nullptr, m.Atom_Coords_Mult[j], m.Atom_Coords_Code[j])) return false;
    if (!t.value_only(m.Atom_Biso[j], m.Atom_Biso_Mult[j], m.Atom_Biso_Code[j])) return false;
    if (!t.value_only(m.Atom_Occ[j], m.Atom_Occ_Mult[j], m.Atom_Occ_Code[j])) return false;
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (!t.value_only(m.Centre[k], m.Centre_Mult[k], m.Centre_Code[k])) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (!t.value_only(m.Angles[k], m.Angles_Mult[k], m.Angles_Code[k])) return false;
  for (std::size_t k = 0; k < 6; ++k)
    if (!t.value_only(m.T_Tensor[k], m.T_Tensor_Mult[k], m.T_Tensor_Code[k])) return false;
  for (std::size_t k = 0; k < 6; ++k)
    if (!t.value_only(m.L_Tensor[k], m.L_Tensor_Mult[k], m.L_Tensor_Code[k])) return false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!t.value_only(m.S_Tensor(i, j), m.S_Tensor_Mult(i, j), m.S_Tensor_Code(i, j))) return false;
  return true;
}

}  // namespace

void Apply_Vector_To_Atoms(atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  const int n = atoms::atom_count(atoms);
  for (int i = 0; i < n; ++i) {
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    if (!t.coordinates(a.X, &a.X_Sigma, a.X_Mult, a.X_Code)) return;
    if (!t.field(a.Biso, a.Biso_Sigma, a.Biso_Mult, a.Biso_Code)) return;
    if (!t.field(a.Occ, a.Occ_Sigma, a.Occ_Mult, a.Occ_Code)) return;
    for (std::size_t j = 0; j < 6; ++j)
      if (!t.field(a.U[j], a.U_Sigma[j], a.U_Mult[j], a.U_Code[j])) return;
  }
}

void Apply_Vector_To_Globals(Global_Param_List_Type& list, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  const int n = global_count(list);
  for (int i = 0; i < n; ++i) {
    Global_Param_Type& p = list.Params[static_cast<std::size_t>(i)];
    if (!t.field(p.Value, p.Sigma, p.Multiplier, p.Code)) return;
  }
}

void Apply_Vector_To_Magnetic_Atoms(atoms::Magnetic_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                                    const magnetic::Magnetic_Model_Type& model,
                                    magnetic::Magnetic_Domain_Set_Type& domains) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  const bool spherical = model.Moment_Frame.view() == "Spherical_Frame";
  const int n = held(atoms.N_Atoms, atoms.Atoms);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    atoms::Magnetic_Atom_Type& a = atoms.Atoms[i];
    // An atom without a coefficient set has no column to receive the vector.
    if (a.N_Coef_Sets < 1 || a.N_Coef_Sets > atoms::Max_Coef_Sets) continue;
    const auto k = static_cast<std::size_t>(a.N_Coef_Sets - 1);
    atoms::Vector3& r = spherical ? a.Rk_Spher[k] : a.Rk[k];
    atoms::Vector3& rs = spherical ? a.Rk_Spher_Std[k] : a.Rk_Std[k];
    atoms::Vector3& im = spherical ? a.Ik_Spher[k] : a.Ik[k];
    atoms::Vector3& is = spherical ? a.Ik_Spher_Std[k] : a.Ik_Std[k];
    // The rows of set k taken once (each coefficient field is reached through its storage).
    atoms::Vector3& rm = a.Rk_Mult[k];
    atoms::Int3& rc = a.Rk_Code[k];
    atoms::Vector3& imm = a.Ik_Mult[k];
    atoms::Int3& imc = a.Ik_Code[k];
    for (std::size_t c = 0; c < 3; ++c)
      if (!t.moved_field(r[c], rs[c], rm[c], rc[c])) return;
    for (std::size_t c = 0; c < 3; ++c)
      if (!t.moved_field(im[c], is[c], imm[c], imc[c])) return;
    if (!t.field(a.Mphask[k], a.Mphask_Std[k], a.Mphask_Mult[k], a.Mphask_Code[k])) return;
    auto& bf = a.Coef_BasF[k];
    auto& bfs = a.Coef_BasF_Std[k];
    auto& bfm = a.Coef_BasF_Mult[k];
    auto& bfc = a.Coef_BasF_Code[k];
    for (std::size_t c = 0; c < static_cast<std::size_t>(atoms::Max_Coef_Sets); ++c)
      if (!t.field(bf[c], bfs[c], bfm[c], bfc[c])) return;
  }
  const int nd = std::clamp(domains.Domain_Count, 0, magnetic::Max_Domains);
  const std::size_t rows = domains.Chirality ? 2 : 1;
  for (std::size_t d = 0; d < static_cast<std::size_t>(nd); ++d)
    for (std::size_t r = 0; r < rows; ++r)
      if (!t.field(domains.Populations[d][r], domains.Population_Sigmas[d][r], domains.Population_Multipliers[d][r],
                   domains.Population_Codes[d][r]))
        return;
}

void Apply_Vector_To_Molecular_Crystal(molecules::Molecular_Crystal_Record_Type& crystal,
                                       std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  const int nf = held(crystal.N_Free_Atoms, crystal.Free_Atoms);
  for (std::size_t i = 0; i < static_cast<std::size_t>(nf); ++i) {
    atoms::Atom_Site_Type& a = crystal.Free_Atoms[i];
    if (!t.coordinates(a.X, nullptr, a.X_Mult, a.X_Code)) return;
    if (!t.value_only(a.Biso, a.Biso_Mult, a.Biso_Code)) return;
    if (!t.value_only(a.Occ, a.Occ_Mult, a.Occ_Code)) return;
    for (std::size_t j = 0; j < 6; ++j)
      if (!t.value_only(a.U[j], a.U_Mult[j], a.U_Code[j])) return;
  }
  const int nm = held(crystal.N_Molecules, crystal.Molecules);
  for (std::size_t m = 0; m < static_cast<std::size_t>(nm); ++m)
    if (!molecule_fields(t, crystal.Molecules[m])) return;
}

void Apply_Vector_To_Molecule(molecules::Molecule_Record_Type& molecule, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  molecule_fields(t, molecule);
}

}  // namespace qv::refinement_codes
