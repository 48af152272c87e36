#include "editor/editor_model/model_reset.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"

namespace qv::editor_model {

namespace {
// What the control-file reader sets just before it resets the model (NPATT,
// which lives in Run_Dimensions, among them) and what the shell set for the
// file being read.
struct Kept {
  std::string_view block, name;
};
constexpr std::array<Kept, 9> Kept_By_Reset{{
    {"Job_Controls", "Job_Title"},
    {"Job_Controls", "Print_Pcr"},
    {"Job_Controls", "Debug_Unit"},
    {"Job_Controls", "Single_Pattern_Layout"},
    {"Job_Controls", "Global_Chi2"},
    {"Job_Controls", "File_Code"},
    {"Job_Controls", "Laue_Names_Created"},  // the shape of Laue_File_Names
    {"Pattern_Tables", "Pattern_Flags"},
    {"Pattern_Tables", "W_PAT"},
}};

bool kept(const Model_Item& it) {
  return std::any_of(Kept_By_Reset.begin(), Kept_By_Reset.end(),
                     [&](const Kept& k) { return k.block == it.block && k.name == it.name; });
}

void pattern_defaults(int p) {
  auto& t = Pattern_Tables;
  t.Ioc(p) = 1;
  t.Job(p) = 2;
  t.Npr(p) = 7;
  t.Prf(p) = 1;
  t.Iabscor(p) = 2;
  t.Thmin(p) = 1.0f;
  t.Step(p) = 0.02f;
  t.Thmax(p) = 150.0f;
  t.Cthm(p) = 0.91f;
  t.Bkpos(p) = 40.0f;
  t.Wdt(p) = 8.0f;
  t.Cnorm(p) = 1.0f;
}

void phase_defaults(int k) {
  Phase_Tables.Spec_Slot_Base(k) = 97;
  Phase_Tables.Max_Amplitude(k) = 2.0f;
  Phase_Tables.Max_Magnetic_Amplitude(k) = 2.0f;
  Phase_Tables.Bvs_Max_Dist(k) = 2.5f;
}

// The allocated arrays over their current bounds: numbers 0, Code_ph 1,
// texts blank; WGHT as it is.
void reset_arrays() {
  for (int index = 0; index < N_Model_Arrays; ++index) {
    if (index == WGHT_Index) continue;
    With_Model_Array(index, [index](auto& a) {
      using T = typename std::remove_reference_t<decltype(a)>::value_type;
      // An array untouched since the last reset holds its reset value.
      if (!a.allocated() || a.filled()) return;
      if constexpr (std::is_same_v<T, std::int8_t>) {
        std::fill(a.data(), a.data() + a.size(), static_cast<std::int8_t>(index == 27 ? 1 : 0));
      } else {
        std::fill(a.data(), a.data() + a.size(), T{});
      }
      a.mark_filled();
    });
  }
}
}  // namespace

void Editor_Reset_Job_Data() {
  Reset_Editor_Error();
  for (const auto& it : Model_Items()) {
    if (!kept(it)) Clear_Item(it);
  }
  auto& j = Job_Controls;
  j.Nph = 1;
  j.Pcr = 1;
  j.NCY = 1;
  j.Eps = 0.1f;
  j.R_at = j.R_an = j.R_pr = j.R_gl = 1.0f;
  j.Plot_Pattern = 1;
  for (int p = 1; p <= Max_Patterns; ++p) pattern_defaults(p);
  for (int k = 1; k <= Max_Phases; ++k) phase_defaults(k);
  // The template: Cu K-alpha in pattern 1, phase 1's first profile.
  Pattern_Tables.Lambda1(1) = 1.54056f;
  Pattern_Tables.Lambda2(1) = 1.54439f;
  Pattern_Tables.Lambda_Weights(1, 1) = 1.0f;
  Pattern_Tables.Lambda_Weights(2, 1) = 0.5f;
  Phase_Pattern_Tables.Jtyp(1, 1) = 2;
  auto& v = Phase_Pattern_Tables.Phase_Param_Value;
  v(1, 1, 1) = 0.001f;      // Scale
  v(1, 3, 1) = 0.004133f;   // U
  v(1, 4, 1) = -0.007618f;  // V
  v(1, 5, 1) = 0.006255f;   // W
  v(1, 15, 1) = 0.018961f;  // X
  reset_arrays();
}

void Editor_Reset_Whole_Job() {
  for (const auto& it : Model_Items())
    if (kept(it) && it.name != "File_Code" && it.name != "Laue_Names_Created") Clear_Item(it);
  Editor_Reset_Job_Data();
  // Every pattern slot one to refine, as a slot reset leaves it.
  for (int p = 1; p <= Max_Patterns; ++p) {
    Pattern_Tables.W_PAT(p) = 1.0f;
    Pattern_Tables.Pattern_Flags(p) = 1;
  }
}

void Editor_Reset_Pattern_Slot(int p) {
  if (p < 1 || p > Max_Patterns) return;
  Clear_Slot(Slot_Kind::Pattern, p);
  pattern_defaults(p);
  Pattern_Tables.W_PAT(p) = 1.0f;
  Pattern_Tables.Pattern_Flags(p) = 1;
  for (int index : Pattern_Array_Indices) {
    With_Model_Array(index, [p](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      using T = typename A::value_type;
      if (!a.allocated() || p > a.extent(A::rank)) return;
      const std::size_t slice = a.size() / static_cast<std::size_t>(a.extent(A::rank));
      T* at = a.data() + static_cast<std::size_t>(p - 1) * slice;
      std::fill(at, at + slice, T{});
    });
  }
  auto& w = Refinement_Arrays.WGHT;
  if (w.allocated() && p <= w.extent(1)) w(p) = WGHT_Record{};
}

void Editor_Reset_Phase_Slot(int k) {
  if (k < 1 || k > Max_Phases) return;
  Clear_Slot(Slot_Kind::Phase, k);
  phase_defaults(k);
}

}  // namespace qv::editor_model
