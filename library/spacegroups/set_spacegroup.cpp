#include "library/spacegroups/set_spacegroup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/spacegroups/fixed_operators.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/hall_basis_change.h"
#include "library/spacegroups/hall_symbol.h"
#include "library/spacegroups/hm_symbol.h"
#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/interpreter_text.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/laue_point_group.h"
#include "library/spacegroups/reduced_set.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/special_positions.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"
#include "library/spacegroups/wyckoff_table.h"
#include "platform/runtime/edit_format.h"

namespace qv::symmetry {
namespace {

using M3i = math3d::Matrix3<int>;
using V3f = math3d::Vector3<float>;

// The interpreters' reduced sets hold at most 24 operators; GEN and FIX
// take up to Max_Given_Operators texts.
constexpr int Reduced_Capacity = 24;

struct Work_Operators {
  std::array<M3i, Max_Given_Operators> rot;
  std::array<V3f, Max_Given_Operators> tr;
};
thread_local Work_Operators work;

std::span<M3i> rotations(int n) { return {work.rot.data(), static_cast<std::size_t>(std::max(n, Reduced_Capacity))}; }
std::span<V3f> translations(int n) { return {work.tr.data(), static_cast<std::size_t>(std::max(n, Reduced_Capacity))}; }

// The settings rows whose Hermann-Mauguin symbols decode to other operators
// than their Hall symbols give ("P N M 21", "P 21 N M", "P M 21 N" with the
// origin moved a quarter cell; "B B M B", "C 4 2 21", "C -4 B 2",
// "F -4 D 2" another group): they are always built from the Hall symbol.
bool decodes_differently(int row) {
  switch (row) {
    case 211: case 213: case 215: case 375: case 429: case 457: case 463: return true;
    default: return false;
  }
}

// Generators counted for a tabulated Hermann-Mauguin symbol, by IT number.
int hm_generator_count(int number) {
  if (number <= 2) return 0;
  if (number <= 15) return 1;
  if (number <= 74) return 2;
  if (number <= 88) return 1;
  if (number <= 142) return 2;
  if (number <= 148) return 1;
  if (number <= 167) return 2;
  if (number <= 176) return 1;
  if (number <= 194) return 2;
  return 3;
}

// The settings row of the group that the IT generators of `number` make:
// the first row of that number with the Hall symbol of the row the IT
// symbol names. For the 24 types with two origins this is origin choice 2
// ("P N N N", not "P N N N:1", the first row of 48), the origin of the
// generators; for every other type the first row of the number.
int it_setting_row(int number) {
  const int first = sg_tables::find_setting_by_number(number);
  sg_tables::Fill_IT_Generators();
  const sg_tables::IT_Generator_Entry* entry = sg_tables::it_generator_entry(number);
  const int named = entry ? sg_tables::find_setting_by_hm(entry->view().substr(0, 10)) : 0;
  const sg_tables::Spg_Setting_Type* r = sg_tables::setting_row(named);
  if (!r || r->Spg_Number != number) return first;
  for (int k = first; k <= sg_tables::Num_Settings; ++k) {
    const sg_tables::Spg_Setting_Type* row = sg_tables::setting_row(k);
    if (row && row->Spg_Number == number && row->Hall_Symbol == r->Hall_Symbol) return k;
  }
  return first;
}

// A group as its set of operators: rotation row by row and translation in
// 24ths (0..23), sorted. Two groups are the same when their keys are equal.
using Op_Key = std::array<int, 12>;
using Op_Set_Key = std::vector<Op_Key>;

Op_Set_Key op_set_key(const SpaceGroup_Type& g) {
  Op_Set_Key key;
  key.reserve(g.Ops.size());
  for (const Symmetry_Operator_Type& op : g.Ops) {
    Op_Key k{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) k[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = op.Rotation(i, j);
    for (int i = 0; i < 3; ++i) {
      const double t = 24.0 * static_cast<double>(op.Translation[static_cast<std::size_t>(i)]);
      const long v = std::isfinite(t) ? std::lround(std::fmod(t, 24.0)) : 0;
      k[static_cast<std::size_t>(9 + i)] = static_cast<int>(((v % 24) + 24) % 24);
    }
    key.push_back(k);
  }
  std::sort(key.begin(), key.end());
  key.erase(std::unique(key.begin(), key.end()), key.end());
  return key;
}

// The operator sets of the settings rows, built once from their Hall
// symbols. Each row's own Hall symbol finds the row by its text, so the
// builds below never come back here.
const std::vector<Op_Set_Key>& row_op_sets() {
  static const std::vector<Op_Set_Key> sets = [] {
    std::vector<Op_Set_Key> v(static_cast<std::size_t>(sg_tables::Num_Settings) + 1);
    const lib::Module_Error_State saved = Symmetry_Error_State;
    for (int r = 1; r <= sg_tables::Num_Settings; ++r) {
      const sg_tables::Spg_Setting_Type* row = sg_tables::setting_row(r);
      if (!row) continue;
      SpaceGroup_Type g;
      Set_SpaceGroup(row->Hall_Symbol.trimmed(), g, std::nullopt, std::nullopt, "HAL");
      if (!Symmetry_Error_State.flag) v[static_cast<std::size_t>(r)] = op_set_key(g);
    }
    Symmetry_Error_State = saved;
    return v;
  }();
  return sets;
}

// The first settings row whose group has the operators of `g`; 0 when none.
int find_setting_by_operators(const SpaceGroup_Type& g) {
  const Op_Set_Key key = op_set_key(g);
  const std::vector<Op_Set_Key>& sets = row_op_sets();
  for (int r = 1; r < static_cast<int>(sets.size()); ++r)
    if (sets[static_cast<std::size_t>(r)] == key) return r;
  return 0;
}

std::string upper_left_adjusted(std::string_view s) {
  std::string t = runtime::Adjust_Left(s);
  text::Upper_Case_In_Place(t);
  return std::string(runtime::Trim_Right(t));
}

// What the interpreters hand over.
struct Interpretation {
  int family = 0;        // crystal-system number 1..7
  int code = 1;          // Centrosymmetry
  int lattice = 0;       // 1..8 (P, A, B, C, I, R, F, Z)
  int n = 0;             // operators in the work arrays
  int n_generators = 0;
  runtime::Fixed_Text<2> lattice_symbol;
  V3f centre{};
};

class Builder {
 public:
  Builder(std::string_view symbol_text, SpaceGroup_Type& group, std::optional<text::Const_Text_Array> texts,
          std::optional<int> num_given, std::optional<std::string_view> mode, bool hall_request)
      : symbol_text_(symbol_text), g_(group), texts_(texts), num_given_(num_given), mode_(mode),
        hall_request_(hall_request) {}

  void run();

 private:
  bool resolve();
  bool given_texts_in_range();
  bool read_texts(int n);
  void fix();
  void gen();
  void hal();
  void hal_basis_change(std::string_view reference);
  void hms();
  void itc();
  void setting_fields();
  void lattice_fields();
  void common_stores();
  void complete();

  std::string_view symbol_text_;
  SpaceGroup_Type& g_;
  std::optional<text::Const_Text_Array> texts_;
  std::optional<int> num_given_;
  std::optional<std::string_view> mode_;
  bool hall_request_;

  std::string work_mode_;      // three characters
  runtime::Fixed_Text<20> work_symbol_;
  std::string hall_text_;      // the Hall symbol to read: the work symbol whole
  int g_row_ = -1;             // matched settings row, -1 when none
  Interpretation in_;
};

// The mode of the symbol and its settings row. False after an error.
bool Builder::resolve() {
  const std::string upper = upper_left_adjusted(symbol_text_);
  work_symbol_.assign(upper);
  hall_text_ = upper;
  const std::string_view hm12 = work_symbol_.view().substr(0, 12);
  // A Hermann-Mauguin symbol as the table spells it, or without blanks, with
  // an extension naming the setting ("I 41/a:2", "Fd-3m:1", "R 3 :H"); one
  // whose extension names none of its settings is refused here.
  auto find_hm = [&](int& row) {
    std::string why;
    const int r = sg_tables::find_setting_by_hm_extended(upper, &why);
    if (r < 0) {
      lib::Set_Error(Symmetry_Error_State,
                     " Wrong space-group symbol: " + interpreter_text::shortened(upper, 30) + ": " + why);
      return false;
    }
    // No Hall symbol holds a ":".
    if (r == 0 && upper.find(':') != std::string::npos) {
      lib::Set_Error(Symmetry_Error_State, " Wrong space-group symbol: " + interpreter_text::shortened(upper, 40) +
                                               ": no tabulated Hermann-Mauguin symbol before the \":\"");
      return false;
    }
    row = r > 0 ? r : -1;
    return true;
  };
  // A Hall symbol is compared whole: one longer than the table's 16
  // characters matches no row (its first 16 characters could).
  auto find_hall = [&](std::string_view s) { return s.size() <= 16 ? sg_tables::find_setting_by_hall(s) : 0; };
  auto row_or_none = [](int r) { return r > 0 ? r : -1; };
  auto take_hall_of = [&](int row) {
    work_mode_ = "HAL";
    hall_text_ = std::string(sg_tables::setting_row(row)->Hall_Symbol.trimmed());
    work_symbol_.assign(hall_text_);
  };

  if (mode_) {
    std::string m = upper_left_adjusted(*mode_);
    m.resize(3, ' ');
    work_mode_ = m.substr(0, 3);
    if (work_mode_ == "HMS") {
      if (!find_hm(g_row_)) return false;
      // These rows decode to another group; their Hall symbols give the
      // tabulated one, in this mode as without a mode.
      if (g_row_ > 0 && decodes_differently(g_row_)) take_hall_of(g_row_);
    } else if (work_mode_ == "ITC") {
      int number = 0;
      if (runtime::List_Read_Text(hm12, {number}) != runtime::Io_Ok) {
        g_row_ = row_or_none(sg_tables::find_setting_by_hm(hm12));
      } else if (number < 1 || number > 230) {
        lib::Set_Error(Symmetry_Error_State, " The number of the space group should be in the interval [1,230]");
        return false;
      } else {
        g_row_ = row_or_none(it_setting_row(number));
      }
    } else if (work_mode_ == "HAL") {
      g_row_ = row_or_none(find_hall(upper));
    }
    return true;
  }

  work_mode_ = "   ";
  float values[10];
  int ivalues[10];
  int count = 0;
  text::GETNUM(work_symbol_.view(), values, ivalues, count);
  if (count == 1) {
    if (ivalues[0] < 1 || ivalues[0] > 230) {
      lib::Set_Error(Symmetry_Error_State, " Number of Space Group out of limits");
      return false;
    }
    g_row_ = sg_tables::find_setting_by_number(ivalues[0]);
    take_hall_of(g_row_);
    return true;
  }
  if (!find_hm(g_row_)) return false;
  if (g_row_ > 0) {
    work_mode_ = "HMS";
    if (hall_request_) take_hall_of(g_row_);
  }
  if (work_mode_ == "HMS" && decodes_differently(g_row_)) take_hall_of(g_row_);
  if (g_row_ < 0) {
    g_row_ = row_or_none(find_hall(upper));
    if (g_row_ > 0) work_mode_ = "HAL";
  }
  if (g_row_ < 0) work_mode_ = texts_ ? "GEN" : "HAL";
  return true;
}

bool Builder::given_texts_in_range() {
  const int n = *num_given_;
  if (n < 0 || n > texts_->size()) {
    lib::Set_Error(Symmetry_Error_State, " Set_SpaceGroup: Num_Given = " + std::to_string(n) + " exceeds the " +
                                             std::to_string(texts_->size()) + " operator texts given");
    return false;
  }
  if (n > Max_Given_Operators) {
    lib::Set_Error(Symmetry_Error_State, " Set_SpaceGroup: Num_Given = " + std::to_string(n) +
                                             " exceeds the capacity of 384 operators");
    return false;
  }
  return true;
}

// Texts 1..n into the work slots; stops at the first text that does not
// read, whose message the reader leaves.
bool Builder::read_texts(int n) {
  for (int i = 0; i < n; ++i) {
    work.tr[static_cast<std::size_t>(i)] = V3f{};
    Read_SymOp_String((*texts_)(i + 1), 1, work.rot[static_cast<std::size_t>(i)], &work.tr[static_cast<std::size_t>(i)]);
    if (Symmetry_Error_State.flag) return false;
  }
  return true;
}

void Builder::setting_fields() {
  const sg_tables::Spg_Setting_Type* r = sg_tables::setting_row(g_row_);
  if (!r) return;
  // The name look-ups clear the error state; an interpreter's failure must
  // survive them.
  const lib::Module_Error_State saved = Symmetry_Error_State;
  take_setting_row(*r, g_);
  if (saved.flag) Symmetry_Error_State = saved;
}

void Builder::lattice_fields() {
  const Lattice_Centring_Type& lat = Current_Lattice;
  g_.Bravais_Letter.assign(lat.Lattice_Letter.view());
  g_.Lattice_Symbol.assign(in_.lattice_symbol.view());
  const int n_points = std::clamp(lat.Num_Lattice_Points, 0, Max_Lattice_Points);
  g_.Num_Lattice_Points = n_points;
  g_.Centring_Vectors.assign(lat.Centring_Vectors.begin(), lat.Centring_Vectors.begin() + n_points);
  g_.Bravais_Text.assign(Bravais_Texts(in_.lattice));
  g_.Centre_Text.assign(Centrosymmetry_Texts(in_.code));
}

void Builder::common_stores() {
  g_.Centrosymmetry = in_.code;
  g_.Centre_Coord = in_.centre;
  g_.Num_Reduced_Ops = in_.n;
  g_.Num_Generators = std::max(in_.n_generators, 0);
}

void Builder::fix() {
  if (!texts_ || !num_given_) {
    lib::Set_Error(Symmetry_Error_State, " Generators should be provided if FIX option is Used");
    return;
  }
  if (!given_texts_in_range()) return;
  const int n = *num_given_;
  if (!read_texts(n)) return;
  const bool blank = runtime::Trimmed_Length(symbol_text_) == 0;
  const std::string_view given_lattice = blank ? std::string_view("Z") : symbol_text_.substr(0, 1);
  runtime::Fixed_Text<1> letter;
  in_.n = n;
  Analyse_Fixed_Operators(in_.family, in_.code, in_.lattice, n,
                          std::span<const M3i>(work.rot.data(), static_cast<std::size_t>(n)),
                          std::span<const V3f>(work.tr.data(), static_cast<std::size_t>(n)), in_.lattice_symbol,
                          in_.centre, letter, given_lattice);
  g_.HM_Symbol.assign("unknown");
  g_.Hall_Symbol.assign("unknown");
  g_.Laue_Class.blank();
  g_.Setting_Choice.assign("Fixed");  // "Fixed symmetry operators (no info)", cut to 5
  g_.Setting_Type.assign("Non-Conventional (user-given operators)");
  g_.Crystal_System.blank();
  lattice_fields();
  g_.Num_Generators = std::max(n - 1, 0);
  g_.Centre_Coord = in_.centre;
  g_.Centrosymmetry = in_.code;
  g_.Num_Reduced_Ops = n;
}

void Builder::gen() {
  if (!texts_ || !num_given_) {
    lib::Set_Error(Symmetry_Error_State, " Generators should be provided in GEN calling Set_SpaceGroup");
    return;
  }
  if (!given_texts_in_range()) return;
  // The rows' operator sets, for a group its symbol does not identify, are
  // built before this group's work data.
  row_op_sets();
  const int n = *num_given_;
  for (int i = 1; i <= n; ++i) {
    bool ok = false;
    Validate_Generator_Text((*texts_)(i), ok);
    if (!ok) return;
  }
  if (!read_texts(n)) return;
  in_.n = n;
  runtime::Fixed_Text<1> letter;
  Generate_Reduced_Set(in_.family, in_.code, in_.lattice, in_.n, rotations(n), translations(n), in_.lattice_symbol,
                       in_.centre, in_.n_generators, letter);
  g_.HM_Symbol.assign("unknown");
  g_.Hall_Symbol.assign("unknown");
  g_.Crystal_System.assign(Crystal_System_Names(in_.family));
  g_.Setting_Type.assign("Non-Conventional (user-given operators)");
  lattice_fields();
  common_stores();
}

void Builder::hal() {
  // A Hall symbol that the table spells otherwise ("A -2yab" for the row's
  // "A -2yac") is identified by its operators after the completion; the
  // rows' operator sets are built now, before this group's work data.
  if (g_row_ <= 0) row_op_sets();
  int lattice_number = 0;
  Read_Hall_Symbol(in_.family, in_.code, lattice_number, in_.n, rotations(0), translations(0), in_.lattice_symbol,
                   in_.centre, in_.n_generators, hall_text_);
  in_.lattice = lattice_number;
  if (g_row_ <= 0) g_.Hall_Symbol.assign(work_symbol_.view().substr(0, 16));
  else setting_fields();
  g_.Crystal_System.assign(Crystal_System_Names(in_.family));
  g_.Setting_Type.assign("Generated from Hall symbol");
  lattice_fields();
  common_stores();
}

// A Hall symbol with a change of basis ("P 2yb (x,y,-x+z)"): the group of
// the reference symbol, its operators in the new basis built as generators
// (mode GEN), which also sets the lattice the new cell has and finds the
// tabulated setting when there is one. The Hall symbol given stays when it
// fits Hall_Symbol; a longer one is kept whole in Generalized_Hall, and
// Hall_Symbol is the tabulated setting's, else "unknown".
void Builder::hal_basis_change(std::string_view reference) {
  const std::string given(runtime::Trim_Right(runtime::Adjust_Left(symbol_text_)));
  SpaceGroup_Type ref;
  Set_SpaceGroup(reference, ref, std::nullopt, std::nullopt, "HAL");
  if (Symmetry_Error_State.flag) {
    std::string_view given_reference;
    Split_Hall_Basis_Change(given, given_reference);
    lib::Set_Error(Symmetry_Error_State, " Wrong Hall symbol '" + interpreter_text::shortened(given, 40) +
                                             "': the symbol '" + interpreter_text::shortened(given_reference, 20) +
                                             "' before the change of basis:" +
                                             std::string(Symmetry_Error_State.message.trimmed()));
    return;
  }
  std::vector<std::string> texts;
  if (!Hall_Basis_Change_Generators(given, ref, texts)) return;
  std::size_t width = 1;
  for (const std::string& t : texts) width = std::max(width, t.size());
  std::vector<char> buffer(width * texts.size(), ' ');
  for (std::size_t k = 0; k < texts.size(); ++k)
    std::copy(texts[k].begin(), texts[k].end(), buffer.begin() + static_cast<std::ptrdiff_t>(k * width));
  Set_SpaceGroup(" ", g_, text::Const_Text_Array(buffer.data(), static_cast<int>(texts.size()), static_cast<int>(width)),
                 static_cast<int>(texts.size()), "GEN");
  if (Symmetry_Error_State.flag) return;
  g_.Setting_Type.assign("Generated from Hall symbol");
  if (given.size() <= 16) {
    g_.Hall_Symbol.assign(given);
  } else {
    g_.Generalized_Hall.assign(given);
    if (g_.Number < 1) g_.Hall_Symbol.assign("unknown");
  }
}

void Builder::hms() {
  // The Hermann-Mauguin decoder sets no centre: its groups have the
  // inversion at the origin.
  const auto colon = symbol_text_.find(':');
  in_.centre = V3f{};
  const bool suffix_row = colon != std::string_view::npos && g_row_ > 0;
  if (suffix_row) {
    hall_text_ = std::string(sg_tables::setting_row(g_row_)->Hall_Symbol.trimmed());
    work_symbol_.assign(hall_text_);
    int lattice_number = 0;
    Read_Hall_Symbol(in_.family, in_.code, lattice_number, in_.n, rotations(0), translations(0),
                     in_.lattice_symbol, in_.centre, in_.n_generators, hall_text_);
    in_.lattice = lattice_number;
  } else {
    // A tabulated symbol is decoded as the table spells it (the text given
    // may have no blanks); any other as given, up to a ":".
    const std::string_view before = g_row_ > 0 ? sg_tables::setting_row(g_row_)->Spg_Symbol.view()
                                    : colon == std::string_view::npos ? symbol_text_
                                                                      : symbol_text_.substr(0, colon);
    work_symbol_.assign(before);
    Decode_HM_Symbol(in_.family, in_.code, in_.lattice, in_.n, rotations(0), translations(0), in_.lattice_symbol,
                     work_symbol_.view());
  }
  if (g_row_ <= 0) {
    g_.HM_Symbol.assign(symbol_text_);
    g_.Num_Generators = 0;
  } else {
    setting_fields();
  }
  g_.Crystal_System.assign(Crystal_System_Names(in_.family));
  if (suffix_row) {
    g_.Setting_Type.assign("Generated from Hall symbol");
    g_.Num_Generators = std::max(in_.n_generators, 0);
  } else {
    g_.Setting_Type.assign("IT (Generated from Hermann-Mauguin symbol)");
    if (g_row_ > 0) g_.Num_Generators = hm_generator_count(g_.Number);
  }
  lattice_fields();
  g_.Centrosymmetry = in_.code;
  g_.Centre_Coord = in_.centre;
  g_.Num_Reduced_Ops = in_.n;
}

void Builder::itc() {
  runtime::Fixed_Text<130> gens;
  sg_tables::Get_IT_Generators(work_symbol_.view(), gens);
  if (sg_tables::Tables_Error_State.flag) {
    lib::Set_Error(Symmetry_Error_State, " Problems in SpaceGroup: " + std::string(work_symbol_.trimmed()) +
                                             " => the HM symbol or the number is incorrect ");
    return;
  }
  // Generators separated by ";": the text before the first, between
  // consecutive ones, and after the last.
  const std::string_view all = gens.trimmed();
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t p = all.find(';'); p != std::string_view::npos; p = all.find(';', start)) {
    pieces.push_back(all.substr(start, p - start));
    start = p + 1;
  }
  pieces.push_back(gens.view().substr(start));
  const int n = static_cast<int>(std::min<std::size_t>(pieces.size(), Max_Given_Operators));
  for (int i = 0; i < n; ++i) {
    runtime::Fixed_Text<20> piece;
    piece.assign(i + 1 < static_cast<int>(pieces.size()) ? std::string_view(runtime::Adjust_Left(pieces[static_cast<std::size_t>(i)]))
                                                         : pieces[static_cast<std::size_t>(i)]);
    work.tr[static_cast<std::size_t>(i)] = V3f{};
    Read_SymOp_String(piece.view(), 1, work.rot[static_cast<std::size_t>(i)], &work.tr[static_cast<std::size_t>(i)]);
    if (Symmetry_Error_State.flag) return;
  }
  in_.n = n;
  runtime::Fixed_Text<1> letter;
  Generate_Reduced_Set(in_.family, in_.code, in_.lattice, in_.n, rotations(n), translations(n), in_.lattice_symbol,
                       in_.centre, in_.n_generators, letter);
  if (g_row_ < 1) {
    g_.HM_Symbol.assign(symbol_text_);
  } else {
    setting_fields();
    g_.Setting_Type.assign("Generated from explicit IT generators");
  }
  g_.Crystal_System.assign(Crystal_System_Names(in_.family));
  lattice_fields();
  common_stores();
}

void Builder::complete() {
  if (Symmetry_Error_State.flag) return;
  const int n = std::clamp(in_.n, 0, Max_Given_Operators);
  const bool fixed = work_mode_ == "FIX";

  g_.Hexagonal_Axes = Test_Hexagonal_Axes(n, std::span<const M3i>(work.rot.data(), static_cast<std::size_t>(n)));
  Symmetry_Hexagonal_Axes = g_.Hexagonal_Axes;

  const bool centric = g_.Centrosymmetry != 1;
  const int n_points = std::max(g_.Num_Lattice_Points, 1);
  g_.Multiplicity = fixed ? n : n_points * n * (centric ? 2 : 1);
  g_.Ops.resize(static_cast<std::size_t>(g_.Multiplicity));
  for (int i = 0; i < n; ++i) g_.Ops[static_cast<std::size_t>(i)] = {work.rot[static_cast<std::size_t>(i)], work.tr[static_cast<std::size_t>(i)]};
  if (!fixed) {
    int o = n;
    if (centric) {
      const V3f& c = g_.Centre_Coord;
      for (int t = 0; t < n; ++t) {
        Symmetry_Operator_Type& op = g_.Ops[static_cast<std::size_t>(o++)];
        const Symmetry_Operator_Type& src = g_.Ops[static_cast<std::size_t>(t)];
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = -src.Rotation(i, j);
        for (int i = 0; i < 3; ++i) {
          const float ti = src.Translation[static_cast<std::size_t>(i)];
          op.Translation[static_cast<std::size_t>(i)] = g_.Centrosymmetry == 0 ? 2.0f * c[static_cast<std::size_t>(i)] - ti : -ti;
        }
        math::Reduce_Modulo_Lattice(op.Translation, op.Translation);
      }
    }
    const int block = o;
    for (int j = 1; j < g_.Num_Lattice_Points; ++j) {
      const V3f& l = g_.Centring_Vectors[static_cast<std::size_t>(j)];
      for (int m = 0; m < block; ++m) {
        Symmetry_Operator_Type& op = g_.Ops[static_cast<std::size_t>(o++)];
        op = g_.Ops[static_cast<std::size_t>(m)];
        for (int i = 0; i < 3; ++i) op.Translation[static_cast<std::size_t>(i)] += l[static_cast<std::size_t>(i)];
        math::Reduce_Modulo_Lattice(op.Translation, op.Translation);
      }
    }
  }
  g_.Op_Texts.resize(g_.Ops.size());
  for (std::size_t i = 0; i < g_.Ops.size(); ++i)
    Write_SymOp_Triplet(g_.Ops[i].Rotation, g_.Ops[i].Translation, g_.Op_Texts[i]);

  // The Hall symbol as given stays; the rest of the row's fields are taken.
  const bool spelt_otherwise = work_mode_ == "HAL" && g_row_ < 1;
  if (spelt_otherwise) {
    const int row = find_setting_by_operators(g_);
    if (row > 0) {
      g_row_ = row;
      setting_fields();
    }
  }
  if (g_row_ < 1) Get_Laue_And_Point_Group(g_, g_.Laue_Class, g_.Point_Group);
  // A fixed list has no inversion block to take the centre operator from:
  // the centre text stays the plain one.
  if (g_.Centrosymmetry == 0 && !fixed && n < static_cast<int>(g_.Op_Texts.size()))
    g_.Centre_Text.assign(std::string(g_.Centre_Text.trimmed()) + "  Gen(-1):" +
                          std::string(g_.Op_Texts[static_cast<std::size_t>(n)].view()));
  if (work_mode_ == "GEN") {
    Identify_Tabulated_Setting(g_);
    // The symbol written from the generators misses rows spelt with an
    // origin shift, with an explicit centre ("B 2ab 2c -1ac", whose -1 is at
    // the origin) or on rhombohedral axes: those are found by operators.
    if (!Symmetry_Error_State.flag && g_.Setting_Type.trimmed() == "Non-standard Setting") {
      const int row = find_setting_by_operators(g_);
      if (const sg_tables::Spg_Setting_Type* r = row > 0 ? sg_tables::setting_row(row) : nullptr) {
        take_setting_row(*r, g_);
        Reset_Symmetry_Error();
        g_.Setting_Type.assign("Tabulated Setting");
      }
    }
  }
  if (g_.HM_Symbol.is_blank()) return;
  fill_special_positions(g_);
  if (spelt_otherwise) g_.Hall_Symbol.assign(work_symbol_.view().substr(0, 16));
  for (int i = 2; i <= 20; ++i) {
    char& c = g_.HM_Symbol(i);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void Builder::run() {
  // A fresh record: copied from one made once, since the record is large
  // (its Wyckoff texts) and building it member by member writes it twice.
  static const SpaceGroup_Type fresh{};
  g_ = fresh;
  Reset_Symmetry_Error();
  g_.Generalized_Hall.blank();
  for (int i = 0; i < 3; ++i) g_.Asym_Unit[1][i] = 1.0f;
  sg_tables::Fill_Setting_Table();
  sg_tables::Fill_Wyckoff_Table();
  if (!resolve()) return;
  if (work_mode_ == "FIX") fix();
  else if (work_mode_ == "GEN") gen();
  else if (work_mode_ == "HAL") {
    // The group of a change of basis is completed by the generator route.
    std::string_view reference;
    if (Split_Hall_Basis_Change(hall_text_, reference)) {
      hal_basis_change(reference);
      return;
    }
    hal();
  } else if (work_mode_ == "HMS") hms();
  else if (work_mode_ == "ITC") itc();
  else {
    lib::Set_Error(Symmetry_Error_State, " Problems in SpaceGroup");
    return;
  }
  complete();
}

}  // namespace

void Set_SpaceGroup(std::string_view symbol_text, SpaceGroup_Type& group,
                    std::optional<text::Const_Text_Array> generator_texts, std::optional<int> num_given,
                    std::optional<std::string_view> mode, bool hall_request) {
  Builder(symbol_text, group, generator_texts, num_given, mode, hall_request).run();
}

}  // namespace symmetry
