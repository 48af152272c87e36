// The job-wide part of the editor's model: the run dimensions, the job
// controls of the control file and the job-wide tables (linear restraints,
// the cell content, the magnetic-domain sets, the operator and basis tables
// of the symmetry blocks, the form-factor tables of the atom lines, the cell
// work values).
// Uses: the limits and tables of this folder.
//
// Integers are 32-bit, reals single precision, logicals bool, texts
// blank-padded; every value starts at zero, false or blank, and
// Editor_Reset_Job_Data gives the job its defaults.
#pragma once
#include <cstdint>

#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

// The four run dimensions that size the allocatable arrays, read from the
// dimensions file, and the number of patterns of the job (0 to 7), which
// the control-file reader and the pattern dialog set; no operation of the
// model changes it.
struct Run_Dimensions_Type {
  int MaxPOINT = 70000;  // points of one pattern
  int MaxREFLX = 20000;  // reflections of one pattern
  int MaxPARAM = 500;    // refined parameters
  int MaxOVERL = 2024;   // extent of TANN, TANN2, HSS and DERSTO
  int NPATT = 0;
};
inline constexpr Run_Dimensions_Type Standard_Dimensions{};
inline Run_Dimensions_Type Run_Dimensions;

// X(name, element type): the job controls, one value each.
#define QV_EDITOR_JOB_CONTROLS(X)                                                         \
  /* job and output lines */                                                             \
  X(Nph, int) X(Dum, int) X(Ias, int) X(Nre, int) X(Cry, int) X(Opt, bool) X(Aut, bool)  \
  X(Mat, int) X(Pcr, int) X(NLI, int) X(Rpa, int) X(Sym, int) X(Sho, int)                \
  X(NCY, int) X(Eps, float) X(R_at, float) X(R_an, float) X(R_pr, float) X(R_gl, float)  \
  X(N_Refined_Params, int) X(Plot_Pattern, int)                                           \
  /* read before the model is reset: the reset keeps them */                             \
  X(Job_Title, Text<150>) X(Print_Pcr, bool) X(Debug_Unit, int)                          \
  X(Single_Pattern_Layout, bool) X(File_Code, Text<512>)                                 \
  X(Global_Chi2, float) /* of the file's comment line, 0 without one */                  \
  /* simulated annealing, Monte Carlo and single-crystal controls */                     \
  X(T_ini, float) X(Anneal, float) X(Accept, float) X(Accept_Negative, bool)             \
  X(NumTemps, int) X(NumThCyc, int) X(InitConf, int) X(NAlgor, int)                      \
  X(NCyclM, int) /* also Nconfg */ X(Nsolu, int) X(Num_Ref, int) X(Nscalef, int)         \
  X(ISwap, int) X(Var_Real_Imag, int) X(Polarp, float) X(Polarm, float)                  \
  /* set while the phases are read */                                                    \
  X(Irf4_Flag, int) X(Domains_Present, bool) X(Restraints_Present, bool)                 \
  X(Total_Irreps, int) X(Hexagonal_Axes, bool)                                            \
  /* the form-factor tables of the atom lines: entries in use */                         \
  X(N_Sash, int) X(N_Radial, int)                                                         \
  /* the first line of the last resolution file opened */                                \
  X(Irf_Title, Text<132>)                                                                 \
  /* Laue_File_Names exists (it lives as long as the editor runs) */                      \
  X(Laue_Names_Created, bool)

#define QV_EDITOR_JOB_CONTROL_MEMBER(name, type) type name{};
struct Job_Controls_Type {
  QV_EDITOR_JOB_CONTROLS(QV_EDITOR_JOB_CONTROL_MEMBER)
};
#undef QV_EDITOR_JOB_CONTROL_MEMBER
inline Job_Controls_Type Job_Controls;

// One linear restraint of the job.
struct Linear_Restraint_Type {
  Text<8> Name;
  int N_Coeff = 0;  // at most 10
  float Value = 0.0f, Sigma = 0.0f;
  float Coeff[Max_Linear_Coeffs] = {};
  int Variable[Max_Linear_Coeffs] = {};  // parameter numbers
};

// The last CONTENT command of the job: chemical symbol, count and atomic
// number of each species.
struct Content_Table_Type {
  int N_Species = 0;
  Text<2> Symbol[Max_Content_Species];
  int Count[Max_Content_Species] = {};
  int Z[Max_Content_Species] = {};
};

// One set of magnetic domains (MAGDOM and MAGDOMT commands). Flags are
// 0 or 1.
struct Magnetic_Domain_Set_Type {
  int N_Domains = 0;
  int Chirality = 0, Twin = 0, Translations_Given = 0;
  int Matrix[Max_Domains][3][3] = {};       // Matrix[d][j][i]: row i, column j
  float Translation[Max_Domains][3] = {};
  float Population[Max_Domains][2] = {};
  float Population_Extra[Max_Domains][2] = {};  // a pair the reader does not set
  float Population_Code[Max_Domains][2] = {};
};

// A SASH record of the atom lines: "ylmp" or "klj", its terms (l, m, p) and
// the 3 x 3 matrix of the SASH line, in file order.
struct Sash_Entry_Type {
  Text<4> Name;
  int N_Terms = 0;  // at most 12
  int Terms[Max_Sash_Terms][3] = {};
  float Matrix[3][3] = {};
};

// A local-frame record of the atom lines.
struct Radial_Entry_Type {
  int Frame_By_Atoms = 0;  // 1: the frame line names atoms, not an angle and axis
  Text<80> Frame_Line;
  int Exponents[6] = {};   // ns1, ns2, n1, n2, n3, n4 of the Slater functions
  float Angle = 0.0f;
  float Axis[3] = {};
  float Matrix[3][3] = {};
};

// X(number, name, slot dims, element type, extents...): the job-wide tables.
#define QV_EDITOR_JOB_TABLES(X)                                                                  \
  X(0, Real_Imag_Switch, slot_dims::Job_Wide, int, 12)                                           \
  X(0, Seed_Random, slot_dims::Job_Wide, int, 8)                                                 \
  X(0, Linear_Restraints, slot_dims::Job_Wide, Linear_Restraint_Type, Max_Linear_Restraints)     \
  X(0, Content_Table, slot_dims::Job_Wide, Content_Table_Type, 1)                                \
  X(0, Magnetic_Domain_Sets, slot_dims::Job_Wide, Magnetic_Domain_Set_Type, N_Domain_Sets)       \
  /* the operator list handed to Set_SpaceGroup */                                              \
  X(0, Operator_Texts, slot_dims::Job_Wide, Text<80>, Max_Operators)                             \
  /* (component, basis function, representation of the job, operator) */                        \
  X(0, Basis_Real, slot_dims::Job_Wide, float, 3, Max_Basis, Max_Irreps, Max_Operators)          \
  X(0, Basis_Imag, slot_dims::Job_Wide, float, 3, Max_Basis, Max_Irreps, Max_Operators)          \
  X(0, Sash_Table, slot_dims::Job_Wide, Sash_Entry_Type, Form_Factor_Entries)                    \
  X(0, Radial_Table, slot_dims::Job_Wide, Radial_Entry_Type, Form_Factor_Entries)                \
  /* a, b, c, alpha, beta, gamma, and the metric coefficients A to F */                         \
  X(0, Work_Cell, slot_dims::Job_Wide, float, 6)                                                 \
  X(0, Work_Cell_Metric, slot_dims::Job_Wide, float, 3, 3)

struct Job_Tables_Type {
  QV_EDITOR_JOB_TABLES(QV_EDITOR_TABLE_MEMBER)
};
inline Job_Tables_Type Job_Tables;

}  // namespace qv::editor_model
