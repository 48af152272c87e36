#include "library/refinement_codes/apply_vector.h"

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
  bool field(float& value, float& sigma, float multiplier, int code) {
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
    sigma = multiplier * sigmas_[k];
    return true;
  }

 private:
  Mode mode_;
  int count_;
  const float* values_;
  const float* shifts_;
  const float* sigmas_;
};

}  // namespace

void Apply_Vector_To_Atoms(atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode) {
  Reset_Refcodes_Error();
  Transfer t(mode_of(mode));
  const int n = atoms::atom_count(atoms);
  for (int i = 0; i < n; ++i) {
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < 3; ++j)
      if (!t.field(a.X[j], a.X_Sigma[j], a.X_Mult[j], a.X_Code[j])) return;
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

}  // namespace qv::refinement_codes
