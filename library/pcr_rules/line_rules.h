// Which lines a phase has in its block for a pattern. The readers and
// writers of both programs decide by these functions, from the values of the
// file they test, so that a file written is the file read.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace qv::pcr_rules {

// |Irf| 4 or Cry 4: scale factors or domain fractions and extinction.
bool Integrated_Case(int irf, int cry);
// |Irf| not 4 and (Npr 11 or Uni 1), in either case.
bool Second_Profile_Line(int irf, int npr, int uni);
// The naxes line and the March-Dollase directions: Nor 2 or 3, profile case.
bool March_Dollase_Block(int irf, int cry, int nor);
// The shift lines: Sol 1.
bool Shift_Lines(int sol);
// ModS -102 or 101 to 114.
bool Laue_Shift_Model(int mods);
// The size lines of Size-Model: Str 1 or less, or 4.
bool Size_Lines(int str);
// Size-Model asks for size lines of its own (|SM| 1, -2 to -9, 15 to 22).
bool Size_Model_Has_Lines(int sm);
// The Lorentzian strain line: Strain-Model not 0 and Npr 7 or more.
bool Lorentzian_Strain_Line(int strain_model, int npr);
// The TLS lines: Furth not 0 and |Jbt| 4.
bool TLS_Lines(int furth, int jbt);

// The atom block of a phase is read and written: not for |Jbt| 3, nor for
// |Jbt| 2 without atoms (Nat 0).
bool Atom_Block_Present(int jbt, int nat);
// The three multiple-cell transformation lines close the atom block: |Jdi| 2.
bool Transformation_Lines_Present(int jbt, int nat, int jdi);
// The symmetry-mode lines close the atom block: |Jbt| 6.
bool Symmetry_Mode_Lines_Present(int jbt, int nat);
// The time-reversal line follows the space-group line: |Jbt| 10 or 15 with
// Isy 0 and the magnetic symmetry below the symbol (mag_symmetry_below 1).
bool Time_Reversal_Line_Present(int jbt, int isy, int mag_symmetry_below);
// A phase whose symmetry is a magnetic space group (|Jbt| 10 with Isy 2, and
// every Jbt -6 phase): no symmetry block follows its space-group line; with
// Isy not 0 the lines up to the atom header give the magnetic group.
bool Magnetic_Group_Phase(int jbt, int isy);
// A job of one pattern read in the single-pattern layout is written in it
// again when its title begins "COMM", and also when the multi-pattern layout
// cannot hold it: its scan range has no line there (an integrated-intensity
// pattern of Uni 0, 1 or 2; the single layout keeps the range on its cycle
// line), or the data file it would name there does not exist (the single
// layout names none, the program is given it on the command line). Any other
// such job is written in the multi-pattern layout.
bool Single_Layout_Kept(std::string_view title, bool int_pattern, int uni, bool data_file_exists);
// The plot-range line closes the file when the output switches ask for it
// (Rpa 2, or Ls2 of the pattern to plot 4 or -4), and also when what it
// holds is not what a reader takes without it (pattern 1 with the range of
// its scan, from thmin1 to thmax1): a range the file gave is then kept, and
// another pattern to plot whose Ls2 is not 0 (a reader of the line would set
// an Ls2 of 0 to 4) stays the one plotted.
bool Plot_Line_Present(int rpa, int ls2, int plot_pattern, float x1, float x2, float thmin1, float thmax1);
// Betas lines of a nuclear or free rigid-body atom: N_t 2 or 5 exactly.
bool Betas_Lines_Present(int n_t);
// Form-factor line pairs (and a SASH record): |N_t| 4 or 5.
bool Form_Factor_Lines_Present(int n_t);

// The keyword of an operator line of the symmetry block's text form: the
// first five columns after the leading blanks hold "SYMM" or "GEN" (either
// case), and the operator stands from column 6. Any other word is no operator
// line: both readers refuse it, so that the operators a writer counts are
// the lines a reader took.
enum class Operator_Keyword { None, Symm, Gen };
Operator_Keyword Operator_Line_Keyword(std::string_view line);

// The lines of the symmetry-mode block of a |Jbt| 6 phase that give a count
// after their keyword (V_MODES, M_MODES, A_MODES, MA_MODES): both readers
// read the keyword as a word of up to Mode_Keyword_Width characters, the
// longest keyword's, and take the line only when the word is its keyword in
// either case; Mode_Keyword_Error is the refusal of any other word, naming
// the line, the word and the keyword.
inline constexpr int Mode_Keyword_Width = 8;
inline constexpr std::string_view Mode_Keyword_Type = "8";
bool Is_Mode_Keyword(std::string_view word, std::string_view keyword);
std::string Mode_Keyword_Error(int line, std::string_view word, std::string_view keyword, int phase);
// The counts after M_MODES, A_MODES and MA_MODES may be 0 but not negative
// (V_MODES below 1 has a refusal of its own): both readers refuse a negative
// count with this line, naming the kind of count, the keyword, the count,
// the phase and the line.
std::string Negative_Mode_Count_Error(std::string_view keyword, int count, int phase, int line);
// The bound of a Max_Amplitude line, from the text after its keyword: the
// refinement holds every amplitude within it and the writer writes it back,
// so both readers take only a number for it: the first word of the text
// (one comma may close it), a real of the free format as a whole, finite and
// not negative. A text of blanks gives the bound 2.0. Any other word (a
// decimal comma as in 0,5, nan, inf, a second number glued on) is refused
// with Max_Amplitude_Error, naming the line, the word (its first 21
// characters and "..." when longer than 24) and the phase: read as 0 or NaN
// it would have set every amplitude to 0 or NaN.
bool Read_Max_Amplitude_Bound(std::string_view text, float& bound);
std::string Max_Amplitude_Error(int line, std::string_view text, int phase);

// |Jbt| 6: "VARY xyz" in a phase name is blanked (its eight columns), then,
// unless the name holds "FIX xyz", "FIX xyz" is written into columns 32-38
// when the trimmed name has at most 30 characters, else from the second
// column after its last character; what passes the name's end is cut.
void Mark_Fixed_Positions_Name(std::string& name);

// The background points of a pattern (|Nba| 2 or more) are lines of three
// fields, position, value and codeword: for Nba read positive, and for
// |Nba| 6 or more of either sign. background_sign is -1 when Nba was
// negative in the file.
bool Background_Points_Present(int nba, int background_sign);

// Laue-class shift groups of ModS: the number of coefficients of the
// quadratic group, then of up to three quartic groups (0 ends), and the
// headers.
struct Coefficient_Groups {
  std::array<int, 4> n{};
  std::array<std::string_view, 4> header{};
  // Field width and decimals of the values line and of the codewords line.
  std::array<int, 4> width{14, 14, 14, 14}, value_d{6, 6, 6, 6}, code_d{2, 2, 2, 2};
};
Coefficient_Groups Laue_Shift_Groups(int mods);
// Harmonic size groups of |SM| 15 to 22 as written (n written; the reader
// reads 6 and, for 15, 16 and 21, 3 more).
Coefficient_Groups Size_Harmonic_Groups(int sm);
// Laue-class strain groups of Strain-Model (-2, 1 to 14) for Str 1 and -1
// (quartic form) or Str 4 (harmonics): the counts the writer writes.
Coefficient_Groups Strain_Groups(int strain_model, int str);
// The counts the reader reads for the same groups.
std::array<int, 4> Strain_Read_Counts(int strain_model, int str);

}  // namespace qv::pcr_rules
