/*
 * Links the annealing parameters to the model values they drive and moves those values.
 * Build_Code_Lists searches the phase once and notes where each parameter stands;
 * Apply_Config_Shift then steps a parameter straight from those lists, and Undo_Config_Shift
 * restores what the step recorded. Take_Model_Values and Set_Parameter_Value walk the model itself
 * and do not need the lists. The lists must be built for the phase before its first shift, and a
 * sweep must take the parameters in the order 1..Nre, because the further places are found by one
 * running index.
 */
#include "refinement/searches/parameter_places.h"

#include <algorithm>
#include <cstdlib>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/searches/model_walk.h"
#include "refinement/tables/job_controls.h"

namespace qv::searches {

namespace {

auto& arrays() { return dimensions::Refinement_Arrays; }

// A refined-parameter number that the per-parameter run arrays hold.
bool in_table(int p) {
  // Both arrays must hold p, since Set_Parameter_Value writes IANA(p) and SHF(p) without another
  // test. lower + extent is one past the last valid index.
  const auto& R = arrays();
  return p >= 1 && R.IANA.allocated() && p < R.IANA.lower() + R.IANA.extent(1) && R.SHF.allocated() &&
         p < R.SHF.lower() + R.SHF.extent(1);
}

int nre() { return std::max(tables::Job_Controls.Nre, 0); }

// IANA is the "first place already met" flag of Set_Parameter_Value. The clear ends at the smaller
// of the parameter count and the end of the array.
void clear_iana() {
  auto& R = arrays();
  if (!R.IANA.allocated()) return;
  const int top = std::min(tables::Job_Controls.Number_Of_Refined_Parameters, R.IANA.lower() + R.IANA.extent(1) - 1);
  for (int p = 1; p <= top; ++p) R.IANA(p) = 0;
}

// Must run before v is changed. A full record takes no further entry, so it has to be reserved
// with at least Max_Move_Places.
void keep(Move_Record* undo, float& v) {
  if (!undo || undo->count >= static_cast<int>(undo->place.size())) return;
  undo->place[static_cast<std::size_t>(undo->count)] = &v;
  undo->before[static_cast<std::size_t>(undo->count)] = v;
  ++undo->count;
}

}  // namespace

void Build_Code_Lists(int n, int iph, int natoff, int nat) {
  auto& L = Code_Lists;
  const int N = nre();
  const auto size = static_cast<std::size_t>(N + 1);
  L.Code_Count.assign(size, 0);
  L.Atom_Code_List.assign(size, 0);
  L.Phase_Code_List.assign(size, 0);
  L.Domain_Code_List.assign(size, 0);
  // Two is the minimum because a domain move changes the shifted population and the compensating
  // one, although the parameter counts a single place.
  L.Max_Move_Places = 2;
  const auto* set = detail::Domain_Set_Of(iph);
  const int nd = set ? detail::Domain_Count(*set) : 0;
  std::vector<int> found;
  for (int k = 1; k <= N; ++k) {
    const int p = arrays().ILI(k);
    auto* list = &L.Atom_Code_List;
    int sign = 1;
    found.clear();
    if (p >= 1) {
      // Slot 7 of atom 3 gives 65 * 3 + 7 = 202, which Apply_Config_Shift splits again into 202 /
      // 65 = 3 and 202 % 65 = 7. The split needs slot numbers below 65.
      for (int a = natoff + 1; a <= detail::Last_Atom(natoff, nat); ++a)
        for (int s = 1; s <= tables::N_Atom_Slots; ++s)
          if (tables::Atom_Tables(a).Number[static_cast<std::size_t>(s)] == p) found.push_back(65 * a + s);
      if (found.empty()) {
        list = &L.Phase_Code_List;
        sign = -1;
        for (int s = 1; s <= tables::N_Phase_Slots; ++s)
          if (tables::Phase_Parameters.Number(iph, s, n) == p) found.push_back(s);
      }
      // Reached only when neither atoms nor phase parameters hold p; sign is already -1 from the
      // phase branch.
      if (found.empty() && set) {
        list = &L.Domain_Code_List;
        for (int d = 1; d <= nd; ++d)
          for (int c = 0; c < 2; ++c)
            if (set->Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] == p)
              found.push_back(c == 0 ? d : nd + d);
      }
    }
    const int count = static_cast<int>(found.size());
    L.Code_Count[static_cast<std::size_t>(k)] = sign * count;
    if (count == 0) continue;
    (*list)[static_cast<std::size_t>(k)] = found[0];
    // All three lists grow together, so one running index fits each of them. With Nre = 3, three
    // places for parameter 1 and two for parameter 2, parameter 1 uses entries 1, 4 and 5 and
    // parameter 2 uses entries 2 and 6.
    for (int f = 1; f < count; ++f) {
      for (auto* l : {&L.Atom_Code_List, &L.Phase_Code_List, &L.Domain_Code_List}) l->push_back(0);
      list->back() = found[static_cast<std::size_t>(f)];
    }
    L.Max_Move_Places = std::max(L.Max_Move_Places, count);
  }
}

void Take_Model_Values(int n, int iph, int natoff, int nat, std::vector<float>& config) {
  const int N = nre();
  config.assign(static_cast<std::size_t>(N + 1), 0.0f);
  const int top = std::max(0, tables::Job_Controls.Number_Of_Refined_Parameters);
  std::vector<float> first(static_cast<std::size_t>(top + 1), 0.0f);
  std::vector<char> seen(static_cast<std::size_t>(top + 1), 0);
  // Only the first place met counts; later ones may differ from it by their multipliers.
  detail::Walk_Places(n, iph, natoff, nat, detail::All, [&](float& v, int p, float) {
    if (p < 1 || p > top || seen[static_cast<std::size_t>(p)]) return;
    seen[static_cast<std::size_t>(p)] = 1;
    first[static_cast<std::size_t>(p)] = v;
  });
  for (int k = 1; k <= N; ++k) {
    const int p = arrays().ILI(k);
    if (p >= 1 && p <= top) config[static_cast<std::size_t>(k)] = first[static_cast<std::size_t>(p)];
  }
}

void Set_Parameter_Value(int n, int iph, int natoff, int nat, int p, float v) {
  if (!in_table(p)) return;
  auto& R = arrays();
  clear_iana();
  R.IANA(p) = 0;
  // The shift is taken before the first place is overwritten, and that place ignores its own
  // multiplier. Going from 0.20 to 0.25 gives a shift of 0.05, so a later place at 0.60 with
  // multiplier -1 becomes 0.55.
  detail::Walk_Places(n, iph, natoff, nat, detail::All, [&](float& value, int q, float m) {
    if (q != p) return;
    if (R.IANA(p) == 0) {
      R.IANA(p) = 1;
      if (R.DERIV.allocated() && p < R.DERIV.lower() + R.DERIV.extent(1)) R.DERIV(p) = value;
      R.SHF(p) = v - value;
      value = v;
    } else {
      value += m * R.SHF(p);
    }
  });
}

void Apply_Config_Shift(int n, int iph, int k, int& jlink, int m, const Code_Lists_Type& lists, float& delta,
                        bool& halved, Move_Record* undo) {
  if (undo) undo->count = 0;
  halved = false;
  const auto K = static_cast<std::size_t>(k);
  if (k < 1 || K >= lists.Code_Count.size()) return;
  // A parameter without places (m = 0) gives -1 here, hence the max with 0 wherever jlink
  // advances.
  const int further = std::abs(m) - 1;
  auto in_list = [&](int j) { return j >= 1 && static_cast<std::size_t>(j) < lists.Atom_Code_List.size(); };
  if (const int c = lists.Atom_Code_List[K]; c != 0) {
    auto move = [&](int code) {
      auto& at = tables::Atom_Tables(code / 65);
      const auto s = static_cast<std::size_t>(code % 65);
      keep(undo, at.Value[s]);
      at.Value[s] += at.Code[s] * delta;
    };
    move(c);
    for (int j = jlink + 1; j <= jlink + further; ++j)
      if (in_list(j) && lists.Atom_Code_List[static_cast<std::size_t>(j)] != 0)
        move(lists.Atom_Code_List[static_cast<std::size_t>(j)]);
    jlink += std::max(further, 0);
    return;
  }
  if (const int s = lists.Phase_Code_List[K]; s != 0) {
    auto& P = tables::Phase_Parameters;
    auto move = [&](int slot) {
      float& v = P.Value(iph, slot, n);
      keep(undo, v);
      v += P.Code(iph, slot, n) * delta;
    };
    move(s);
    for (int j = jlink + 1; j <= jlink + further; ++j)
      if (in_list(j) && lists.Phase_Code_List[static_cast<std::size_t>(j)] != 0)
        move(lists.Phase_Code_List[static_cast<std::size_t>(j)]);
    jlink += std::max(further, 0);
    return;
  }
  const int d = lists.Domain_Code_List[K];
  auto* set = detail::Domain_Set_Of(iph);
  // The further places of a domain parameter are not moved, but the running
  // index passes them, so that the parameters after it find their own.
  jlink += std::max(further, 0);
  if (d == 0 || !set) return;
  const int N = detail::Domain_Count(*set);
  if (N < 1 || d > 2 * N) return;
  // With N = 3, code 5 means row 2 of the second column.
  const auto row = static_cast<std::size_t>(d <= N ? d : d - N);
  const std::size_t col = d <= N ? 0 : 1;
  float& shifted = set->Population[row][col];
  const float mult = set->Population_Code[row][col];
  float& comp = set->Population[static_cast<std::size_t>(N)][set->Chirality ? 1 : 0];
  float w = mult * delta, t = comp - w;
  int halvings = 0;
  // The caller gets the reduced delta back. With comp 0.125, multiplier 1 and delta 0.5, t is
  // -0.375, then -0.125, then 0, so delta returns as 0.125.
  while (t < 0.0f || t > 1.0f) {
    halved = true;
    if (++halvings > Max_Step_Halvings) {
      delta = 0.0f;
      w = 0.0f;
      t = comp;
      break;
    }
    delta *= 0.5f;
    w = mult * delta;
    t = comp - w;
  }
  keep(undo, comp);
  comp = t;
  keep(undo, shifted);
  shifted += w;
}

void Undo_Config_Shift(Move_Record& undo) {
  // Backwards, because one place can be recorded twice when the shifted population is itself the
  // compensating one; the oldest value must be written last.
  for (int i = undo.count - 1; i >= 0; --i)
    *undo.place[static_cast<std::size_t>(i)] = undo.before[static_cast<std::size_t>(i)];
  undo.count = 0;
}

}  // namespace qv::searches
