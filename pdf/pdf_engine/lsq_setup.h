// The least-squares set-up of a PDF fit: the conditions of the fit, the
// non-atomic parameters of every pattern and phase, the GVARY and VARY
// lines, the refinement codes and restraints read through the code library,
// the free status of every model parameter and the listings of the set-up.
// Uses: the run data, the refinement-code library, the least-squares
// records, the degree functions, the run time's units and edit formats.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "library/least_squares/lsq_types.h"
#include "library/refinement_codes/global_params.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// The conditions of the fit, set up by Read_Lsq_Setup; the cost function
// keeps its improvement counter (model_calls) and its Jacobian counter.
inline thread_local least_squares::LSQ_Control_Type Pdf_Lsq_Control;

constexpr int Max_Vary_Lines = 50;
constexpr int Vary_Line_Length = 132;

// Three entries per pattern (Scalef_kk, Qdamp_kk, Qbroad_kk), then eleven
// per phase (xfract_pp, delta1_pp, delta2_pp, Cell-a_pp, Cell-b_pp,
// Cell-c_pp, Cell-alpha_pp, Cell-beta_pp, Cell-gamma_pp, Size_pp,
// Sharpf_pp); the cell entries hold the phase's cell as the engine uses it
// (the super-cell when the phase has one).
inline thread_local refinement_codes::Global_Param_List_Type Pdf_Global_Params;

// Position (1-based) of entry `e` (1..3) of pattern k and of entry `e`
// (1..11) of phase p in Pdf_Global_Params.
inline int Pattern_Param_Index(int k, int e) { return 3 * (k - 1) + e; }
int Phase_Param_Index(int p, int e);
enum Phase_Entry { Ph_Fraction = 1, Ph_Delta1, Ph_Delta2, Ph_A, Ph_B, Ph_C, Ph_Alpha, Ph_Beta, Ph_Gamma, Ph_Size, Ph_Sharpf };
enum Pattern_Entry { Pt_Scale = 1, Pt_Qdamp, Pt_Qbroad };

// The GVARY and VARY lines of the input, lower-cased and left-adjusted.
inline thread_local std::array<runtime::Fixed_Text<Vary_Line_Length>, Max_Vary_Lines> Gvary_Lines{};
inline thread_local std::array<runtime::Fixed_Text<Vary_Line_Length>, Max_Vary_Lines> Vary_Lines{};
inline thread_local int N_Gvary_Lines = 0;
inline thread_local int N_Vary_Lines = 0;

// Cosine and sine of alpha, beta, gamma of each phase's cell (element p - 1).
inline thread_local std::vector<std::array<float, 3>> Cell_Angle_Cos;
inline thread_local std::vector<std::array<float, 3>> Cell_Angle_Sin;

// The distance, angle and torsion restraints that the reading of each
// phase's lines stored in the restraint lists (element p - 1): the walk over
// the lists goes by these, whatever the driver does to the applied counts
// (Pdf_Run_Data.dist_restraint_counts ..., which start equal to them).
inline thread_local std::vector<int> Dist_Restraints_Stored, Angle_Restraints_Stored, Torsion_Restraints_Stored;

// The log unit handed to the set-up; the cost function writes its progress
// lines there after the console.
inline thread_local std::optional<int> Pdf_Log_Unit;

// Free status (element i - 1 for entry i of Pdf_Global_Params; per phase and
// atom the eleven flags occupancy, Biso, x, y, z, U11, U22, U33, U12, U13,
// U23).
inline thread_local std::vector<bool> Global_Param_Free;
inline thread_local std::vector<std::vector<std::array<bool, 11>>> Atom_Param_Free;

// The set-up of the fit from the run data (input lines, patterns, phases,
// restraint files):
// - the conditions to 1: box flag, 3: corrmax (50), 10: tol (1e-5), 11: boxp
//   (0), improvement and Jacobian counters 0, 7: NP and
//   6: max(maxfun or maxcyc, 5 (NP + 1));
// - the refinable vector sized for NG + 11 per atom and refilled by the
//   code library from the GFIX/GVARY, FIX/VARY/EQUAL and restraint lines;
// - per phase the restraints its lines stored (the applied counts of the
//   run data and the stored counts above);
// - ok = a conditions block or a GVARY line was found.
// A 51st GVARY or VARY line stops the program through Stop_With_Message. A
// value of the conditions block that does not read writes " => Cannot read
// the value in: " and the line, and keeps the default. With a unit, the
// conditions, the instructions and the model (List_Model_Params) are listed
// there; the free status is set in every case. vary_lines, when given,
// receives the trimmed VARY lines (at most its size; nvary all of them).
void Read_Lsq_Setup(bool& ok, std::optional<int> unit, int* nvary, std::vector<std::string>* vary_lines);
// The driver's form: unit, VARY count and its table.
void Read_Lsq_Setup(bool& ok, int unit, int& nvary, std::vector<std::string>& vary_lines);

// Pdf_Global_Params alone, with room for max(n, NG) entries and Count NG.
void Set_Pdf_Global_Params(int n);

// The free rule, group by group (the globals; per phase the occupancies,
// the Biso values, the positions and the U components): a parameter is free
// when its code is not 0 and no earlier parameter of its group has it.
void Set_Param_Free_Status();

// Sets the free status and lists every parameter with its value, code,
// multiplier and free flag on `unit`.
void List_Model_Params(int unit);

}  // namespace qv::pdf_engine
