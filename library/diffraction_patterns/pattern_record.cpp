/*
 * Sizes, fills and frees the point arrays of a pattern record and writes the module's error state.
 * Allocation gives the arrays one common length and raises their presence flags; the mode call can
 * later release the optional ones, lowering each flag with its array. Failures go to the
 * thread-local Pattern_Error_State and not to a return value, so a caller must look there after
 * allocating.
 */
#include "library/diffraction_patterns/pattern_record.h"

#include <new>
#include <string>

#include "library/text/text_basics.h"

namespace qv::diffraction_patterns {

namespace {

template <class T>
void free_array(std::vector<T>& v, bool& flag) {
  // Swapping with an empty temporary gives the memory back when the statement ends; clear() would
  // keep the capacity.
  std::vector<T>().swap(v);
  flag = false;
}

}  // namespace

void Reset_Pattern_Error() { lib::Clear_Error(Pattern_Error_State); }

void Set_Pattern_Error(std::string_view message, int line) {
  if (line <= 0) {
    lib::Set_Error(Pattern_Error_State, message);
    return;
  }
  const std::string suffix = " (line " + std::to_string(line) + ")";
  const std::size_t room = static_cast<std::size_t>(lib::Error_Message_Length) - suffix.size();
  std::string text(message.substr(0, std::min(message.size(), room)));
  lib::Set_Error(Pattern_Error_State, text + suffix);
}

void Allocate_Pattern_Arrays(Diffraction_Pattern_Type& p, std::optional<int> npts) {
  if (npts) p.npts = *npts;
  const int n = p.npts;
  if (n < 1) {
    lib::Set_Error(Pattern_Error_State, " Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  try {
    p.y.assign(size, 0.0f);
    p.has_y = true;
    p.y_calc.assign(size, 0.0f);
    p.has_y_calc = true;
    p.y_back.assign(size, 0.0f);
    p.has_y_back = true;
    p.x.assign(size, 0.0f);
    p.has_x = true;
    p.sigma.assign(size, 0.0f);
    p.has_sigma = true;
    p.sigma_given = false;
    p.status.assign(size, 1);
    p.has_status = true;
    p.n_contrib.assign(size, 0);
  } catch (const std::bad_alloc&) {
    // Memory can run out midway, with some arrays at the new size and others still at an old one,
    // so they are all dropped together.
    free_array(p.y, p.has_y);
    free_array(p.y_calc, p.has_y_calc);
    free_array(p.y_back, p.has_y_back);
    free_array(p.x, p.has_x);
    free_array(p.sigma, p.has_sigma);
    free_array(p.status, p.has_status);
    std::vector<int>().swap(p.n_contrib);
    lib::Set_Error(Pattern_Error_State, " Not enough memory to allocate Diffraction_Pattern arrays");
  }
}

void Set_Pattern_Arrays_Mode(Diffraction_Pattern_Type& p, std::string_view mode) {
  const std::string word(runtime::Trim_Right(text::Upper_Case(mode)));
  if (word == "DATA") {
    free_array(p.y_calc, p.has_y_calc);
    free_array(p.y_back, p.has_y_back);
    free_array(p.sigma, p.has_sigma);
    free_array(p.status, p.has_status);
  } else if (word == "DATAS") {
    free_array(p.y_calc, p.has_y_calc);
    free_array(p.y_back, p.has_y_back);
    free_array(p.status, p.has_status);
  } else if (word == "RIETV") {
    free_array(p.status, p.has_status);
  } else if (word == "GRAPH") {
    free_array(p.y_calc, p.has_y_calc);
    free_array(p.y_back, p.has_y_back);
  }
}

}  // namespace qv::diffraction_patterns
