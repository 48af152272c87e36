// The fixed limits of the editor's model: every table below is sized by them,
// and every operation that adds a pattern, a phase or an atom stops at them.
// Uses: nothing.
#pragma once

namespace qv::editor_model {

constexpr int Max_Patterns = 7;    // not the refinement program's 80
constexpr int Max_Phases = 16;
constexpr int Max_Atoms = 830;     // numbered across the whole job, phase 1 first
constexpr int N_Atom_Slots = 64;   // refinable parameters of one atom
constexpr int N_Phase_Slots = 1800;   // parameters of a phase in a pattern
constexpr int N_Global_Slots = 300;   // global parameters of a pattern
// The chiral fraction of a magnetic phase: a slot no line of the file shares
// (slot 39 is Shift2); special reflections and further parameters end below.
constexpr int Chiral_Fraction_Slot = N_Phase_Slots;
constexpr int Max_Operators = 384;    // stored symmetry operators of a phase
constexpr int Max_Matrices = 8;       // magnetic or displacement matrices per operator
constexpr int Max_Irreps = 9;         // irreducible representations of the job
constexpr int Max_Basis = 12;         // basis functions of a representation
constexpr int Max_Excluded = 30;      // excluded regions of a pattern
constexpr int Max_Background_Slots = 278;  // the reader accepts 277 points
constexpr int Max_Scattering_Entries = 16; // additional scattering factors of a pattern
constexpr int Max_Scattering_Points = 60;  // tabulated points or coefficients of one entry
constexpr int Max_Tab_Points = 150;        // the tabulated function of a run
constexpr int Max_Restraints = 500;        // soft restraints of each kind per phase
constexpr int Max_Command_Lines = 20;
constexpr int Max_Symmetry_Text_Lines = 7680;
constexpr int Max_Pref_Axes = 5;
constexpr int Form_Factor_Entries = 50;    // Sash_Table and Radial_Table
constexpr int Max_Sash_Terms = 12;
constexpr int Max_Linear_Restraints = 30;
constexpr int Max_Linear_Coeffs = 10;
constexpr int Max_Content_Species = 16;
constexpr int N_Domain_Sets = 3;
constexpr int Max_Domains = 24;
constexpr int Max_Mode_Amplitudes = 1703;
constexpr int Max_Back_Profiles = 10;
constexpr int Irf_Table_Rows = 400;        // rows of a resolution file's lookup table
constexpr int Irf_Table_Columns = 8;

}  // namespace qv::editor_model
