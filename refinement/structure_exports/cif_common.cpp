/*
 * Holds what the CIF writers share: a record file that checks each operation, the formatting of
 * values with their deviations, and the lookups that turn the phase and atom tables into CIF
 * fields. Atom numbers run through the whole job, so a phase's atoms are those from Atom_Offset +
 * 1 to Atom_Offset + Atom_Count, and the functions that take an atom and a phase expect a matching
 * pair. An Output_File must be opened before its first record, and a failed operation goes to the
 * run's stop box with the file's name and the reason. The lookups read the global tables and leave
 * them unchanged.
 */
#include "refinement/structure_exports/cif_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "library/structure/cell_conversions.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_exports::cif {
namespace {

// Divides an isotropic B to give U: a B of 0.79 becomes a U of about 0.01.
constexpr double Eight_Pi2 = 78.95683520871486;
// The format is parsed once, on the first call, so that writing a record does not parse it again.
const runtime::Edit_Format& a_format() {
  static const runtime::Edit_Format f = runtime::Parsed_Format("(A)");
  return f;
}

std::string io_reason(int status) {
  switch (status) {
    case runtime::Io_Open_Failed: return "the system refused to open it";
    case runtime::Io_Write_Failed: return "the system reported a write error";
    case runtime::Io_Already_Connected: return "it is connected to another unit";
    case runtime::Io_Out_Of_Memory: return "no memory for the record";
    default: return "I/O status " + std::to_string(status);
  }
}

void stop_on(const std::string& name, std::string_view what, int status) {
  run_services::Stop_Warning_Box(" => Cannot " + std::string(what) + " the file " + name + ": " + io_reason(status), 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Output_File::open(const std::string& file, bool append) {
  name = std::string(runtime::Trim_Right(file));
  const int connected = runtime::Unit_Of_File(name);
  // A file that is already connected keeps its unit; otherwise unit 61 is taken. Whatever the unit
  // held is closed first, so two files that both fall to 61 can't be open at the same time.
  unit = connected >= 0 ? connected : 61;
  runtime::Close_Unit(unit);
  runtime::Open_Options o;
  o.action = runtime::File_Action::Write;
  // Appending keeps the existing records and goes on after them, while the other mode starts from
  // an empty file.
  o.status = append ? runtime::File_Status::Unknown : runtime::File_Status::Replace;
  o.position = append ? runtime::File_Position::Append : runtime::File_Position::Rewind;
  const int s = runtime::Open_Unit(unit, name, o);
  if (s != runtime::Io_Ok) stop_on(name, "open", s);
}

void Output_File::rec(std::string_view text) {
  // The span below points at this item, so it needs a name and must outlive the write.
  const runtime::Out_Item item(text);
  const int s = runtime::Write_Formatted(unit, a_format(), std::span<const runtime::Out_Item>(&item, 1));
  if (s != runtime::Io_Ok) stop_on(name, "write", s);
}

void Output_File::close() {
  const int s = runtime::Close_Unit(unit);
  if (s != runtime::Io_Ok) stop_on(name, "close", s);
}

int Pattern_Of(int pattern) { return std::clamp(pattern, 1, tables::Max_Patterns); }

std::string VS(float value, float sigma, bool trim_left) {
  // The field is 40 characters wide. Trailing blanks are dropped in both cases, leading ones only
  // with trim_left.
  runtime::Fixed_Text<40> t;
  text::Value_Sigma_Text(value, sigma, t.ref());
  return trim_left ? Trim(t.view()) : std::string(t.trimmed());
}

std::string Num(std::string_view fmt, runtime::Out_Item item) {
  return runtime::Format_Text(fmt, {item});
}

// Widens but never cuts: "MFE3" at width 6 gains two blanks, and a text longer than w comes back
// unchanged.
std::string Pad(std::string_view text, int w) {
  std::string s(text);
  if (static_cast<int>(s.size()) < w) s.append(static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

// A question mark is the CIF sign for an unknown value.
std::string Placeholder(std::string_view name, int w) { return Pad(name, w) + "?"; }

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(runtime::Trim_Right(s.substr(b)));
}

float Valx(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  // The array need not start at 1, so both ends are tested against its own lower bound. A number
  // outside it, or an array not allocated, reads as 0.
  if (!R.VALX.allocated() || n < R.VALX.lower() || n > R.VALX.lower() + R.VALX.extent(1) - 1) return 0.0f;
  return R.VALX(n);
}
float Svalx(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  if (!R.SVALX.allocated() || n < R.SVALX.lower() || n > R.SVALX.lower() + R.SVALX.extent(1) - 1) return 0.0f;
  return R.SVALX(n);
}

// With a parameter number, value and deviation both come from the refined arrays and stored is
// ignored; with 0 the stored value is printed without a deviation.
std::string Refined(float stored, int n, bool trim_left) {
  return n != 0 ? VS(Valx(n), Svalx(n), trim_left) : VS(stored, 0.0f, trim_left);
}

Row::Row(std::string_view label) : s(" " + std::string(runtime::Trim_Right(label))) {}
// Trimming the row before adding the blank keeps a single separator even after an empty item.
void Row::add(std::string_view item) {
  s = std::string(runtime::Trim_Right(s));
  s += ' ';
  s += runtime::Trim_Right(item);
}

int Atom_Offset(int p) {
  int n = 0;
  for (int q = 1; q < p && q <= tables::Max_Phases; ++q) n += std::max(0, tables::Phase_Tables(q).Nat);
  // The cap at Max_Atoms also serves Atom_Count, whose upper bound would otherwise turn negative.
  return std::min(n, tables::Max_Atoms);
}
int Atom_Count(int p) {
  return std::clamp(tables::Phase_Tables(p).Nat, 0, tables::Max_Atoms - Atom_Offset(p));
}

bool Magnetic_Group_Phase(int p) {
  const auto& ph = tables::Phase_Tables(p);
  return (std::abs(ph.Jbt) == 10 && ph.Isy == 2) || ph.Jbt == -6;
}

bool Hexagonal_Laue(int p) {
  const int laue = tables::Phase_Symmetry_Tables(p).Laue_Class_Number;
  return laue >= 8 && laue <= 12;
}

std::string Type_Symbol(int atom, int p, bool magnetic_rule_only) {
  const auto& a = tables::Atom_Tables(atom);
  const auto& ph = tables::Phase_Tables(p);
  std::string t = Pad(a.Typ.view(), 6);
  // Takes two characters and blanks the second if it is a digit, so a label "C12" gives "C" and
  // not "C1".
  auto letters = [](std::string_view src, std::size_t from) {
    std::string s(6, ' ');
    for (std::size_t i = 0; i < 2 && from + i < src.size(); ++i) s[i] = src[from + i];
    if (is_digit(s[1])) s[1] = ' ';
    return s;
  };
  if (!magnetic_rule_only) {
    const std::string typ(runtime::Trim_Right(a.Typ.view()));
    for (const char* model : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"})
      if (typ == model) t = letters(Pad(a.Label.view(), 6), 0);
  }
  // This rule comes last and so overrides the label rule. It skips the first character of the
  // type: "MFE3" gives "FE", which the two lines below turn into "Fe".
  if ((std::abs(ph.Jbt) == 10 || Magnetic_Group_Phase(p)) && (a.N_t == 1 || a.N_t == 3))
    t = letters(Pad(a.Typ.view(), 4), 1);
  t[0] = text::Upper_Case(std::string_view(&t[0], 1))[0];
  t[1] = text::Lower_Case(std::string_view(&t[1], 1))[0];
  return t;
}

void Site_Occupancy(int atom, int p, float& occ, float& sigma) {
  const auto& a = tables::Atom_Tables(atom);
  const int group = std::max(1, tables::Phase_Tables(p).Space_Group.Multiplicity);
  // Share of the general position that the site fills: a multiplicity of 4 in a group of 8 gives
  // 0.5, so a stored 0.5 with a site factor of 1 becomes an occupancy of 1. The casts avoid an
  // integer division that would give 0, and the maximum above keeps the divisor from being 0.
  const float f = static_cast<float>(tables::Atom_Multiplicity[static_cast<std::size_t>(atom)]) / static_cast<float>(group);
  const float factor = setup::Phase_Setup[static_cast<std::size_t>(p)].First_Site_Factor;
  const int m = a.Number[5];
  occ = a.Value[5] / f / factor;
  sigma = m != 0 ? Svalx(m) / f / factor : 0.0f;
}

namespace {

// Reads the six terms from places 13 to 18 of the atom entry, or their deviations, where a term
// that is not refined counts as 0.
std::array<float, 6> betas(const tables::Atom_Entry& a, bool sigmas) {
  std::array<float, 6> b{};
  for (int k = 0; k < 6; ++k) {
    const int n = a.Number[static_cast<std::size_t>(13 + k)];
    b[static_cast<std::size_t>(k)] = sigmas ? (n != 0 ? Svalx(n) : 0.0f) : a.Value[static_cast<std::size_t>(13 + k)];
  }
  return b;
}

}  // namespace

void Displacement(int atom, int p, std::string& adp_type, std::string& u_text) {
  const auto& a = tables::Atom_Tables(atom);
  if (a.N_t == 0 || a.N_t == 1 || a.N_t == 4) {
    adp_type = "Uiso";
    const int m = a.Number[4];
    const float u = static_cast<float>((m != 0 ? Valx(m) : a.Value[4]) / Eight_Pi2);
    const float s = m != 0 ? static_cast<float>(Svalx(m) / Eight_Pi2) : 0.0f;
    u_text = VS(u, s);
  } else if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
    adp_type = "Uani";
    const auto& c = tables::Phase_Cell[static_cast<std::size_t>(p)];
    const auto u = cell::Change_Beta_To_U(betas(a, false), c);
    const auto s = cell::Change_Beta_To_U(betas(a, true), c);
    // An anisotropic atom is listed with the mean of its three diagonal terms; Aniso_Texts gives
    // the six terms one by one.
    u_text = VS((u[0] + u[1] + u[2]) / 3.0f, (s[0] + s[1] + s[2]) / 3.0f);
  } else {
    // For other values of N_t the type is marked as not applicable and the value as unknown.
    adp_type = ".";
    u_text = "?";
  }
}

void Aniso_Texts(int atom, int p, std::string (&texts)[6]) {
  const auto& a = tables::Atom_Tables(atom);
  const auto& c = tables::Phase_Cell[static_cast<std::size_t>(p)];
  const auto u = cell::Change_Beta_To_U(betas(a, false), c);
  const auto s = cell::Change_Beta_To_U(betas(a, true), c);
  for (std::size_t k = 0; k < 6; ++k) texts[k] = VS(u[k], s[k]);
}

bool Has_Aniso_Rows(int p) {
  if (tables::Phase_Tables(p).Atom_Term_Level == 0) return false;
  const int off = Atom_Offset(p);
  for (int j = off + 1; j <= off + Atom_Count(p); ++j)
    if (tables::Atom_Tables(j).N_t == 2 || tables::Atom_Tables(j).N_t == 3) return true;
  return false;
}

namespace {

std::string first_word(int p) {
  const std::string name = Trim(tables::Phase_Tables(p).Name.view());
  // Without a blank, find returns npos and substr keeps the whole name.
  return name.substr(0, name.find(' '));
}

}  // namespace

std::string Block_Name(int p, bool trailing_blank) {
  std::string word = first_word(p);
  bool repeated = false;
  // Only earlier phases are compared, so the first of two phases named "Ice a" and "Ice b" keeps
  // data_Ice and the second becomes data_Ice_2. A phase without a name falls back to its number.
  for (int q = 1; q < p; ++q) repeated = repeated || (!word.empty() && first_word(q) == word);
  if (word.empty()) return "data_phase_" + std::to_string(p);
  if (repeated) return "data_" + word + "_" + std::to_string(p);
  return "data_" + word + (trailing_blank ? " " : "");
}

void Write_Character_Set_Trailer(Output_File& f) {
  f.rec(" ");
  f.rec("# The following lines are used to test the character set of files sent by     ");
  f.rec("# network email or other means. They are not part of the CIF data set.        ");
  f.rec("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  f.rec("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace qv::structure_exports::cif
