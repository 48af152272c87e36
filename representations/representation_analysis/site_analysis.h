// The per-site steps of the analysis: the site representations, their
// decomposition into the irreps, and the basis functions with their block
// of lines for the control file. The program runs them for every site, in
// order, after the input is read; one Site_Work record carries what each
// step leaves for the next.
// Uses: the run state, the lattice tests and operator symbols, the shared
// tolerance and the dependence test of the math library.
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

enum class Site_Step {
  Done,     // the step ran
  Skipped,  // the site cannot be analysed (an atom without a returning
            // vector): its results are replaced by one line, the run goes on
            // with the next site and ends with a failure status
  Failed,   // the step failed and said why: the run stops
};

// The tolerance of the site analysis and the decomposition, and the one
// of the basis functions; the second is set for the basis functions alone
// and the first restored after them, so every site is analysed alike.
constexpr float Site_Tolerance = 0.001f;
constexpr float Basis_Tolerance = 0.002f;

// What the steps of one site hand on: overwritten for every site.
struct Site_Work {
  // Site representations, per operator (1-based).
  Table_1<math3d::Matrix3<int>, Max_Ops> vec_matrix;  // R, or det(R) R for axial vectors
  Table_1<float, Max_Ops> char_v;
  Table_1<float, Max_Ops> char_perm_re;
  Table_1<float, Max_Ops> char_perm_im;
  // Per (operator, atom).
  std::vector<int> image = std::vector<int>(static_cast<std::size_t>(Max_Ops) * Max_Site_Atoms, 0);
  std::vector<math3d::Vector3<float>> return_vector =
      std::vector<math3d::Vector3<float>>(static_cast<std::size_t>(Max_Ops) * Max_Site_Atoms);
  std::vector<float> phase = std::vector<float>(static_cast<std::size_t>(Max_Ops) * Max_Site_Atoms, 0.0f);
  Table_1<char, Max_Site_Atoms> phase_sign;
  bool returning_vectors_found = true;

  // Decomposition.
  Table_1<int, Max_Irreps> n_nu;
  Table_1<int, Max_Irreps> n_nu_perm;

  // Basis functions of the irrep in hand: `basis_store` holds n_basis
  // columns of `rows` (3 N) components; it has room for 3 N functions,
  // the most that can be independent.
  int rows = 0;
  std::vector<std::complex<double>> trial_vector;
  std::vector<std::complex<float>> basis_store;
  int n_basis = 0;
  std::vector<bool> imag_flag;
  std::vector<float> real_constants;

  int& site_image(int op, int atom) { return image[index(op, atom)]; }
  int site_image(int op, int atom) const { return image[index(op, atom)]; }
  math3d::Vector3<float>& site_return_vector(int op, int atom) { return return_vector[index(op, atom)]; }
  float& site_phase(int op, int atom) { return phase[index(op, atom)]; }
  float site_phase(int op, int atom) const { return phase[index(op, atom)]; }
  std::complex<float>& basis(int component, int n) {
    return basis_store[static_cast<std::size_t>(component - 1) + static_cast<std::size_t>(rows) * (n - 1)];
  }
  const std::complex<float>& basis(int component, int n) const {
    return basis_store[static_cast<std::size_t>(component - 1) + static_cast<std::size_t>(rows) * (n - 1)];
  }

 private:
  static std::size_t index(int op, int atom) {
    assert(op >= 1 && op <= Max_Ops && atom >= 1 && atom <= Max_Site_Atoms);
    return static_cast<std::size_t>(op - 1) + static_cast<std::size_t>(Max_Ops) * (atom - 1);
  }
};

// The characters of the vector and permutation representations of the site,
// its banner and, with full output, the action of every operator. An atom
// without a returning vector gets its warnings and makes the step return
// Skipped.
Site_Step Analyse_Sites(Irreps_Run_State& st, int site, Site_Work& w);
// The number of times each irrep occurs in them.
Site_Step Decompose_Gamma(Irreps_Run_State& st, Site_Work& w);
// The basis functions by projection operators, in the listing and in the
// control-file block file.
Site_Step Calc_Basis_Functions(Irreps_Run_State& st, int site, Site_Work& w);

// The basis functions of irrep t alone, normalised, with their imaginary
// flags and real constants, into w (under the shared tolerance in force;
// Calc_Basis_Functions sets Basis_Tolerance for it).
void Project_Basis_Functions(const Irreps_Run_State& st, int site, int t, Site_Work& w);

// Function n divided by its smallest part above 0.01 (by its largest when
// none is), its non-integral parts added to the real constants (distinct
// within 0.001, real parts before imaginary ones).
void Normalise_Basis_Function(Site_Work& w, int n);
// The functions in the listing, in blocks of four atoms.
void Write_Basis_Functions(const Irreps_Run_State& st, int site, const Site_Work& w);

// The line that stands in the listing and in the block file for a site
// that was not analysed.
std::string Site_Not_Analysed_Line(int site);

// The decomposition text of `counts` (irreps 1..n):
// "   1 Irep_k( 1) + 2 Irep_k( 3)"; empty when all are zero. A count that
// does not fit two columns takes the columns it needs.
std::string Decomposition_Text(const int* counts, int n);

// Rounds half away from zero; values outside the int range, and NaN, give
// the nearest bound (NaN 0): the counts never overflow.
int Round_Count(double x);

// ---- The control-file block (basis_block.cpp) ------------------------------

// The names of the coefficients of functions 1..36, and of the constants
// 1..50 (characters 2k-1 and 2k).
inline constexpr const char* Coefficient_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline constexpr const char* Constant_Names =
    "r0r1r2r3r4r5r6r7r8r9p0p1p2p3p4p5p6p7p8p9q0q1q2q3q4q5q6q7q8q9s0s1s2s3s4s5s6s7s8s9t0t1t2t3t4t5t6t7t8t9";
constexpr int Named_Coefficients = 36;
constexpr int Named_Constants = 50;

// The vector text "(e1,e2,e3)" of three component expressions, or
// "r0.(e1',e2',e3')" when every term of every component carries the
// constant in front of the first "." (a constant name), which is then taken
// out. The components are left in their factored form when it factors.
std::string Factor_Common_Constant(std::string (&e)[3]);

// The Sk(j) line of an atom from its real and imaginary lines (joined,
// blanks removed, a common complex constant (r0+i.r1) or (r0-i.r1) taken out
// with its phase), as the listing shows it after its seven blanks.
std::string Simplify_Sk(const std::string& sk_real, const std::string& sk_imag, const std::vector<float>& constants);

// The header of irrep t in the block file (the atom table for irrep 1 only).
void Write_Block_Header(const Irreps_Run_State& st, int site, int t, const Site_Work& w);
// The introduction of the expressions and the Sk lines in the listing, and
// the block of lines for the control file in the block file.
void Write_Basis_Block(const Irreps_Run_State& st, int site, const Site_Work& w);

}  // namespace qv::representation_analysis
