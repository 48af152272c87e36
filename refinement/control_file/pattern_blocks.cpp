/*
 * Carries the refined-parameter count and the instrument settings of each pattern between the
 * control file and the global tables; on reading it goes on to the phases and the closing blocks.
 * A refinable quantity is a value and a codeword held under the same slot and pattern number, and
 * both directions address it by that slot. Reading helpers return false to stop the chain, while
 * the phase routines report through FindFMT_Error_Code. The order of reads is fixed, since the
 * zero-shift line sets MORE, which decides the optional lines after it. The writer keeps the same
 * order.
 */
#include "refinement/control_file/pattern_blocks.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "library/math/math_core.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using namespace detail;
using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Pattern_Tables;
using tables::Run_Dimensions;

namespace {

// hc in keV Angstrom: E = 12.398419 / (2 d sin(theta)).
constexpr float Hc_keV_Angstrom = 12.398419f;

// Returns a reference, so a reading call given value(s, n) fills the table slot in place; a
// codeword of 0 in the matching code slot means the value is held fixed.
float& value(int slot, int n) { return Global_Parameters.Value(slot, n); }
float& code(int slot, int n) { return Global_Parameters.Code(slot, n); }

// Applies the VARY and FIX keywords of pattern n to the slots they name.
struct Keyword {
  std::string_view key;
  int slot;
};
// VARY is applied before FIX, so a keyword present in both lines ends with codeword 0. Neither
// line touches the values.
void apply_keywords(int n, std::initializer_list<Keyword> keys) {
  const auto& p = Pattern_Tables(n);
  if (p.Vary_Given)
    for (const auto& k : keys)
      if (contains(p.Vary_Line.view(), k.key)) free_code(code(k.slot, n));
  if (p.Fix_Given)
    for (const auto& k : keys)
      if (contains(p.Fix_Line.view(), k.key)) code(k.slot, n) = 0.0f;
}

// The number N of a "back_N" keyword of the line, or 0.
int back_count(std::string_view line) {
  const std::size_t k = runtime::Trim_Right(line).find("back_");
  if (k == std::string_view::npos) return 0;
  int count = 0;
  // Reads the number just after the five characters of "back_": "back_6" gives 6. Text that is not
  // a number gives 0, which leaves the callers' loops from slot 14 to 13 + count empty.
  if (!list_read(runtime::Trim_Right(line).substr(k + 5), {count})) return 0;
  return count;
}

// Slots first to first+5 take two data lines, six values and then six codewords; the second line
// is not read when the first fails. write_six produces the same pair.
bool read_six(int n, int first) {
  float* v[6];
  float* c[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = &value(first + i, n);
    c[i] = &code(first + i, n);
  }
  return read_data_line("ffffff", {*v[0], *v[1], *v[2], *v[3], *v[4], *v[5]}) &&
         read_data_line("ffffff", {*c[0], *c[1], *c[2], *c[3], *c[4], *c[5]});
}

// The raw record after a block: true (consumed) when it begins with "!",
// else pushed back. The end of the file counts as a comment.
bool comment_follows() {
  std::string rec;
  if (read_record(rec) != runtime::Io_Ok) return true;
  const std::string la = left_adjusted(rec);
  if (!la.empty() && la[0] == '!') return true;
  // The record belongs to the next block of numbers, so it must go back for the following
  // read_data_line to find it.
  push_back();
  return false;
}

// Besides filling slots 1-3 and 9, this sets MORE for read_instrument_block. For Uni 1 and 2 it
// also derives the totals (instrument-file base plus refined shift) and turns the bank angle into
// 2 sin(theta).
bool read_zero_shift(int n) {
  auto& p = Pattern_Tables(n);
  if (!read_data_line("ffffffffi", {value(1, n), code(1, n), value(2, n), code(2, n), value(3, n), code(3, n),
                                    value(9, n), code(9, n), p.MORE}))
    return false;
  // Slots 2 and 3 each answer to two names, so "sycos" and "dtt1" both act on slot 2 whatever Uni
  // is.
  apply_keywords(n, {{"zero", 1}, {"sycos", 2}, {"dtt1", 2}, {"sysin", 3}, {"dtt2", 3}});
  if (p.Uni != 1 && p.Uni != 2) return true;
  const auto& irf = tables::IRF_Tables(n);
  p.Total_Dtt1 = value(2, n) + irf.Dtt1_i;
  p.Total_Dtt2 = value(3, n) + irf.Dtt2_i;
  // For these Res values the bank angle of the instrument tables replaces the one on the line, and
  // must do so before the conversion below.
  if (p.Res == 1 || p.Res == 5 || p.Res == 6) value(9, n) = irf.TwoThetaBank;
  const float bank = value(9, n);
  // 2 sin(theta) cannot exceed 2, so a larger number is taken as an angle in degrees and any other
  // as 2 sin(theta) already. 90 becomes 2 sin(45) = 1.4142 in slot 9, with 90 kept in
  // Bank_Two_Theta; an input of 1.4142 gives the same pair.
  if (bank > 2.0f) {
    p.Bank_Two_Theta = bank;
    value(9, n) = 2.0f * math::Sin_Degrees(bank / 2.0f);
  } else {
    p.Bank_Two_Theta = 2.0f * math::Asin_Degrees(bank / 2.0f);
  }
  // The bank angle is not refined for Uni 1 and 2: a codeword given on the line is dropped.
  code(9, n) = 0.0f;
  // With no usable StE1, it follows from the bank angle as hc / (2 sin(theta)): at 90 degrees,
  // 12.398419 / 1.4142 = 8.767. The 0.001 limit keeps the divisor away from zero.
  if (p.Uni == 2 && p.Res == 0 && p.Total_Dtt1 <= 1.0e-6f && value(9, n) >= 0.001f) {
    value(2, n) = Hc_keV_Angstrom / value(9, n);
    p.Total_Dtt1 = value(2, n);
  }
  // This profile has five more parameters in slots 4-8, values on one line and codewords on the
  // next. Their totals add the instrument-file bases just as above.
  if (p.Npr == 10) {
    if (!read_data_line("fffff", {value(4, n), value(5, n), value(6, n), value(7, n), value(8, n)}) ||
        !read_data_line("fffff", {code(4, n), code(5, n), code(6, n), code(7, n), code(8, n)}))
      return false;
    apply_keywords(n, {{"Zt", 4}, {"dtt1t", 5}, {"dtt2t", 6}, {"xcross", 7}, {"width", 8}});
    p.Total_Dtt1t = value(5, n) + irf.Dtt1t_i;
    p.Total_Dtt2t = value(6, n) + irf.Dtt2t_i;
  }
  return true;
}

bool read_microabsorption(int n) {
  if (!read_data_line("ffffff", {value(10, n), code(10, n), value(11, n), code(11, n), value(12, n), code(12, n)}))
    return false;
  const auto& p = Pattern_Tables(n);
  if (p.Vary_Given)
    for (const Keyword k : {Keyword{"P0", 10}, Keyword{"Cp", 11}, Keyword{"Tau", 12}})
      if (contains(p.Vary_Line.view(), k.key)) free_code(code(k.slot, n));
  if (p.Fix_Given) {
    // "Microabs" fixes all three coefficients at once; it has no VARY counterpart, where P0, Cp
    // and Tau must be named one by one.
    if (contains(p.Fix_Line.view(), "Microabs")) code(10, n) = code(11, n) = code(12, n) = 0.0f;
    for (const Keyword k : {Keyword{"P0", 10}, Keyword{"Cp", 11}, Keyword{"Tau", 12}})
      if (contains(p.Fix_Line.view(), k.key)) code(k.slot, n) = 0.0f;
  }
  return true;
}

// Coefficients go to slots 291-300, and the file codes, when given, to entries 1-10 of
// Background_Profile_Codes.
bool read_background_profiles(int n) {
  auto& p = Pattern_Tables(n);
  std::array<float, 10> c{};
  int count = 0;
  if (!read_data_line("iffffffffff", {count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]}))
    return false;
  // Checked before anything is stored, because the count later bounds loops over the slots from
  // 291 and over the file codes.
  if (count > tables::Max_Background_Profiles) {
    store_error({format_line("(a,i3)", {" Too many profiles contributing to background of pattern# ", n})});
    return false;
  }
  // A negative count is stored as 0, so "add_back" then frees or fixes nothing.
  p.Background_Profile_Count = std::max(count, 0);
  for (int k = 0; k < 10; ++k) value(291 + k, n) = c[static_cast<std::size_t>(k)];
  if (!read_data_line("ffffffffff", {code(291, n), code(292, n), code(293, n), code(294, n), code(295, n),
                                     code(296, n), code(297, n), code(298, n), code(299, n), code(300, n)}))
    return false;
  if (p.Vary_Given && contains(p.Vary_Line.view(), "add_back"))
    for (int k = 0; k < p.Background_Profile_Count; ++k) free_code(code(291 + k, n));
  if (p.Fix_Given && contains(p.Fix_Line.view(), "add_back"))
    for (int k = 0; k < p.Background_Profile_Count; ++k) code(291 + k, n) = 0.0f;
  std::string rec;
  if (read_record(rec) != runtime::Io_Ok) return true;
  // The file codes are optional and announced by a heading containing "Codes", which
  // write_instrument_block prints. It is sought in the raw record; any other record goes back for
  // the background coefficients.
  if (rec.find("Codes") == std::string::npos) {
    push_back();
    return true;
  }
  auto& codes = p.Background_Profile_Codes;
  return read_data_line("9999999999", {codes[1], codes[2], codes[3], codes[4], codes[5], codes[6], codes[7],
                                       codes[8], codes[9], codes[10]});
}

bool read_background_coefficients(int n) {
  const auto& p = Pattern_Tables(n);
  // The product restores the signed background type that the cases test.
  const int nba = p.Nba * p.Background_Sign;
  switch (nba) {
    case 0:
      if (!read_six(n, 14)) return false;
      break;
    case -1:
      if (!read_six(n, 14) || !read_six(n, 26)) return false;
      if (!read_data_line("ffffff", {value(32, n), value(33, n), value(34, n), value(35, n), value(36, n), value(37, n)}))
        return false;
      // A zero, negative or tiny entry in slots 32-37 is replaced by 1; 0.5 stays as given.
      for (int s = 32; s <= 37; ++s)
        if (value(s, n) < 1.0e-5f) value(s, n) = 1.0f;
      if (!read_data_line("ffffff", {code(32, n), code(33, n), code(34, n), code(35, n), code(36, n), code(37, n)}))
        return false;
      break;
    // Fourier filtering has a window and no coefficients, so it returns before the "back_N" step.
    case -2:
      return read_data_line("f", {Pattern_Tables(n).Fourier_Filtering_Window});
    case -3:
      if (!read_six(n, 14) || !read_six(n, 20)) return false;
      break;
    case -4:
    case -5: {
      if (!read_six(n, 14) || !read_six(n, 20)) return false;
      // The third block is optional: if a comment record follows the second, slots 26-31 keep
      // their former contents. Type -5 asks the same question of the next record before slots
      // 32-37.
      const bool first_comment = comment_follows();
      if (!first_comment && !read_six(n, 26)) return false;
      if (nba == -5 && !comment_follows() && !read_six(n, 32)) return false;
      break;
    }
    case 1:
      for (int s = 14; s <= 17; ++s) code(s, n) = 0.0f;
      value(14, n) = 1.0f;
      value(15, n) = value(16, n) = value(17, n) = 0.0f;
      if (!read_data_line("ffff", {value(14, n), value(15, n), value(16, n), value(17, n)}) ||
          !read_data_line("ffff", {code(14, n), code(15, n), code(16, n), code(17, n)}))
        return false;
      // The first coefficient falls back to 1 when read as zero, negative or below 1.0e-10.
      // Returning here means "back_N" does not act on this type.
      if (value(14, n) < 1.0e-10f) value(14, n) = 1.0f;
      return true;
    default:
      return true;
  }
  // Nba 0, -1, -3, -4 and -5: "back_N" frees or fixes the first N coefficients.
  if (p.Vary_Given) {
    // The cap keeps s from passing the last global slot, however large the N in the file. "back_6"
    // covers slots 14 to 19.
    const int count = std::min(back_count(p.Vary_Line.view()), tables::N_Global_Slots - 13);
    for (int s = 14; s <= 13 + count; ++s) free_code(code(s, n));
  }
  if (p.Fix_Given) {
    const int count = std::min(back_count(p.Fix_Line.view()), tables::N_Global_Slots - 13);
    for (int s = 14; s <= 13 + count; ++s) code(s, n) = 0.0f;
  }
  return true;
}

bool read_instrument_block(int n) {
  auto& p = Pattern_Tables(n);
  if (!read_zero_shift(n)) return false;
  if ((p.MORE == 1 || p.MORE == 3) && !read_microabsorption(n)) return false;
  // Cleared even when MORE asks for no profiles, so codes from an earlier reading cannot remain
  // and be written out.
  for (auto& c : p.Background_Profile_Codes) c.blank();
  if ((p.MORE == 2 || p.MORE == 3) && !read_background_profiles(n)) return false;
  return read_background_coefficients(n);
}

// The called readers return nothing, so the error code is tested after each one; going on after a
// failure would take later lines for the wrong block.
void read_phases() {
  Job_Controls.Phase_Listing_Asked = false;
  Job_Controls.Soft_Restraints_On = false;
  Job_Controls.Integrated_Intensity_Phase = false;
  // Clears every phase and pattern the tables can hold, not just those of this job, so no count is
  // left from a larger one.
  for (int ph = 1; ph <= tables::Max_Phases; ++ph)
    for (int n = 1; n <= tables::Max_Patterns; ++n) tables::Phase_Pattern_Tables(ph, n).Nref = 0;
  for (int ph = 1; ph <= Job_Controls.Nph; ++ph) {
    auto& phase = tables::Phase_Tables(ph);
    phase.Scattering_Species = 0;
    Read_Phase_Header(ph);
    if (text::FindFMT_Error_Code != 0) return;
    if (pcr_rules::Atom_Block_Present(phase.Jbt, phase.Nat)) {
      Read_Atom_Block(ph);
      if (text::FindFMT_Error_Code != 0) return;
    }
    Read_Phase_Pattern_Lines(ph);
    if (text::FindFMT_Error_Code != 0) return;
    Read_Soft_Constraints(ph);
    if (text::FindFMT_Error_Code != 0) return;
    // One phase with a positive Dis, Ang or Mom is enough to turn this on for the whole job; later
    // phases do not turn it off.
    if (phase.Dis > 0 || tables::Phase_Tables.Ang(ph) > 0 || phase.Mom > 0) Job_Controls.Soft_Restraints_On = true;
  }
}

}  // namespace

// Failures show only in the error store, since nothing is returned. The count is settled first,
// then the instrument blocks, the phases and the closing blocks are read in file order.
void Read_Pattern_And_Phase_Blocks() {
  auto& j = Job_Controls;
  if (!read_data_line("i", {j.Number_Of_Refined_Parameters})) return;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const int job = std::abs(Pattern_Tables(n).Job);
    // A single such pattern clears the count for the whole job. Job 2 or -3 does so; 0, 1, -1, 4
    // and -4 leave it as read.
    if (job > 1 && job != 4) j.Number_Of_Refined_Parameters = 0;
  }
  if (j.Cry == 4) j.Number_Of_Refined_Parameters = j.Nre = 0;
  // Later stages index the MaxPARAM arrays with the count.
  if (j.Number_Of_Refined_Parameters > Run_Dimensions.MaxPARAM) {
    store_error({format_line("(a,i8,a,i8)", {" Number of refined parameters", j.Number_Of_Refined_Parameters,
                                             " above MaxPARAM =", Run_Dimensions.MaxPARAM})});
    return;
  }
  // Instrument blocks exist only for Cry 0 and for patterns without Int_Pattern.
  // Write_Pattern_Blocks applies the same two tests, which must stay in step or the lines shift.
  if (j.Cry == 0) {
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      if (Pattern_Tables(n).Int_Pattern) continue;
      if (!read_instrument_block(n)) return;
    }
  }
  if (!Read_Head_Only) {
    read_phases();
    if (text::FindFMT_Error_Code != 0) return;
    Read_Closing_Blocks();
  }
}

// ---- Writing -------------------------------------------------------------------

namespace {

std::string tag2(int n) { return runtime::Format_Text("(i2)", {n}); }
std::string tag3(int n) { return runtime::Format_Text("(i3)", {n}); }

void write_six(Control_File_Lines& out, int n, int first) {
  std::string v, c;
  for (int s = first; s < first + 6; ++s) {
    v += F(out, value(s, n), 12, 3);
    c += F(out, code(s, n), 12, 2);
  }
  out.line(v);
  out.line(c);
}

void write_zero_shift(Control_File_Lines& out, int n) {
  auto& p = Pattern_Tables(n);
  const auto& irf = tables::IRF_Tables(n);
  // Reading left 2 sin(theta) in slot 9; the file gets degrees. The table itself is changed, so
  // slot 9 holds degrees after the write.
  if (p.Uni == 1 || p.Uni == 2) value(9, n) = p.Bank_Two_Theta;
  if (p.Uni == 0) {
    out.line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt#" + tag2(n));
    std::string s;
    for (int slot = 1; slot <= 3; ++slot) s += F(out, value(slot, n), 9, 5) + F(out, code(slot, n), 7, 1);
    out.line(s + F(out, value(9, n), 9, 6) + F(out, code(9, n), 8, 2) + I(out, p.MORE, 4));
    return;
  }
  if (p.Uni != 1 && p.Uni != 2) return;
  // Decimals of the values: three for Uni 1, five for Uni 2.
  const int d = p.Uni == 1 ? 3 : 5;
  // The lines behind "!" show base plus shift for information, while the data line further down
  // carries the shift alone. With a base of 7000 and a shift of 2.5 they show 7002.5 and 2.5.
  // Writing the sum as data would add the base twice on the next reading.
  if (p.Uni == 1 && p.Res == 5) {
    out.line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Zero_i + value(1, n), 14, 5) + F(out, irf.Dtt1_i + value(2, n), 14, 5) +
             F(out, irf.Dtt2_i + value(3, n), 14, 5) + F(out, irf.TwoThetaBank, 14, 5));
  } else if (p.Uni == 1 && p.Res == 6) {
    out.line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Zero_i + value(1, n), 14, 5) + F(out, irf.Dtt1_i + value(2, n), 14, 5) +
             F(out, irf.TwoThetaBank, 14, 5));
  } else if (p.Uni == 2 && p.Res != 0) {
    out.line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Zero_i + value(1, n), 14, 5) + F(out, irf.Dtt1_i + value(2, n), 14, 5) +
             F(out, irf.Dtt2_i + value(3, n), 14, 5) + F(out, irf.TwoThetaBank, 14, 5));
  }
  if (p.Uni == 1)
    out.line("!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt#" + tag2(n));
  else
    out.line("!    Zero    Code      StE1    Code      StE2    Code    2ThetaBank  -> Patt#" + tag2(n));
  // The bank-angle codeword and MORE follow the bank angle, so that the
  // nine fields the reader takes are all there.
  std::string s;
  for (int slot = 1; slot <= 3; ++slot) s += F(out, value(slot, n), 10, d) + F(out, code(slot, n), 8, 2);
  out.line(s + F(out, value(9, n), 10, 3) + F(out, code(9, n), 8, 2) + I(out, p.MORE, 4));
  if (p.Uni == 1 && p.Npr == 10) {
    if (p.Res == 6) {
      out.line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
      // Entry k is paired with slot 4 + k, so this order must match that of slots 4-8.
      const float base[5] = {irf.Zerot_i, irf.Dtt1t_i, irf.Dtt2t_i, irf.xcross_i, irf.wcross_i};
      std::string t = "!";
      for (int k = 0; k < 5; ++k) t += F(out, base[k] + value(4 + k, n), 14, 5);
      out.line(t);
    }
    out.line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
    std::string v, c;
    for (int slot = 4; slot <= 8; ++slot) {
      v += F(out, value(slot, n), 14, 4);
      c += F(out, code(slot, n), 14, 2);
    }
    out.line(v);
    out.line(c);
  }
}

void write_background_coefficients(Control_File_Lines& out, int n) {
  const auto& p = Pattern_Tables(n);
  // The sign is already in Nba here, so it is not multiplied by Background_Sign as in the reader.
  const int nba = p.Nba;  // with its file sign (the writer's preparation)
  std::string description = " ";
  if (nba == 0) description = "  (Polynomial of 6th degree)";
  if (nba == -1) description = "  (Debye-like + Polynomial of 6th degree)";
  if (nba == -3) description = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
  if (nba == -4) description = "  (Fourier cosine series, up to 18 coefficients)";
  if (nba == -5) description = "  (Chebychev polynomials, up to 24 coefficients)";
  const std::string header = "!   Background coefficients/codes  for Pattern#" + tag3(n) +
                             std::string(runtime::Trim_Right(description));
  if (nba == 0 || nba == -1 || nba == -3) {
    out.line(header);
    write_six(out, n, 14);
    if (nba == -3) write_six(out, n, 20);
    if (nba == -1) {
      out.line("!  Additional background coefficients/codes for Pattern#" + tag3(n));
      // Each group of six is followed by its own codewords, the order in which the reader takes
      // slots 26-31 and then 32-37.
      write_six(out, n, 26);
      write_six(out, n, 32);
    }
  } else if (nba == -4 || nba == -5) {
    out.line("!");
    out.line(header);
    // The blocks follow one another without a comment line, because the reader takes a "!" record
    // after the second block as a sign that the third is left out. Coefficients equal to zero are
    // written too.
    write_six(out, n, 14);
    write_six(out, n, 20);
    write_six(out, n, 26);
    if (nba == -5) write_six(out, n, 32);
  } else if (nba == 1) {
    out.line("!   Background Tranf_coefficients/codes for Pattern#" + tag3(n));
    std::string v, c;
    for (int s = 14; s <= 17; ++s) {
      v += F(out, value(s, n), 14, 5);
      c += F(out, code(s, n), 14, 5);
    }
    out.line(v);
    out.line(c);
  }
}

void write_instrument_block(Control_File_Lines& out, int n) {
  const auto& p = Pattern_Tables(n);
  out.line("!");
  write_zero_shift(out, n);
  if (p.MORE == 1 || p.MORE == 3) {
    out.line("!");
    out.line("! Microabsorption coefficients for Pattern#" + tag3(n));
    out.line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    std::string s;
    for (int slot = 10; slot <= 12; ++slot) s += F(out, value(slot, n), 8, 4) + F(out, code(slot, n), 8, 2);
    out.line(s);
  }
  if (p.MORE == 2 || p.MORE == 3) {
    out.line("!");
    out.line("! Number and coefficients of profiles contributing to background of Pattern#" + tag3(n));
    // Keeps the loops below within the profile slots and file codes, whatever count the table
    // holds.
    const int count = std::clamp(p.Background_Profile_Count, 0, tables::Max_Background_Profiles);
    std::string v = I(out, p.Background_Profile_Count, 4), c = "    ";
    for (int k = 0; k < count; ++k) {
      v += F(out, value(291 + k, n), 12, 4);
      c += F(out, code(291 + k, n), 12, 4);
    }
    out.line(v);
    out.line(c);
    // A blank first code means that none were given. The word "Codes" in the heading must stay,
    // since read_background_profiles recognises the list by it.
    if (!p.Background_Profile_Codes[1].is_blank()) {
      out.line("! Codes of files containing additional background profiles");
      std::string t = "    ";
      for (int k = 1; k <= count; ++k) t += std::string(p.Background_Profile_Codes[static_cast<std::size_t>(k)].trimmed()) + "  ";
      out.line(t);
    }
  }
  // The window is the only line of type -2; write_background_coefficients prints nothing for it.
  if (p.Nba == -2) {
    out.line("!");
    out.line(F(out, p.Fourier_Filtering_Window, 10, 2) + "    Window for Fourier filtering for Pattern#" + tag3(n));
  }
  write_background_coefficients(out, n);
}

}  // namespace

void Write_Pattern_Blocks(Control_File_Lines& out) {
  out.line("!");
  out.line(I(out, Job_Controls.Number_Of_Refined_Parameters, 8) + "    !Number of refined parameters");
  if (Job_Controls.Cry != 0) return;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    if (!Pattern_Tables(n).Int_Pattern) write_instrument_block(out, n);
}

}  // namespace qv::control_file
