// The per-phase tables of the editor's model: 16 phase slots, the phase the
// last index (Phase_Param_Label: the first); the phase's space group,
// magnetic group and cell as records; its stored symmetry text lines; the
// symmetry-mode vectors of the job.
// Uses: the space-group, magnetic-group and cell records of the library, the
// limits and tables of this folder.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"
#include "library/magnetic/magnetic.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::editor_model {

// A soft distance restraint of a phase. Labels are atom labels of up to six
// characters, as the refinement program reads them.
struct Distance_Restraint_Type {
  Text<6> Atom1, Atom2;
  int Rotation2 = 0;
  float Translation2[3] = {};
  float Distance = 0.0f, Sigma = 0.0f;
  int Atom1_Index = 0, Atom2_Index = 0;  // atom numbers of the whole job
};

// A soft angle restraint of a phase.
struct Angle_Restraint_Type {
  Text<6> Atom1, Atom2, Atom3;
  int Rotation2 = 0, Rotation3 = 0;
  float Translation2[3] = {}, Translation3[3] = {};
  float Angle = 0.0f, Sigma = 0.0f;
  int Atom1_Index = 0, Atom2_Index = 0, Atom3_Index = 0;
};

// A soft moment restraint of a phase.
struct Moment_Restraint_Type {
  Text<6> Atom;
  float Moment = 0.0f, Sigma = 0.0f;
};

// One symmetry-mode amplitude of a phase: name, value and codeword as read.
struct Mode_Amplitude_Type {
  Text<14> Name;
  float Value = 0.0f, Code = 0.0f;
};

// X(number, name, slot dims, element type, extents...).
#define QV_EDITOR_PHASE_TABLES(X)                                                                       \
  /* phase line, More line and commands */                                                             \
  X(0, Nat, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Dis, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Ang, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Mom, slot_dims::Phase_Last, int, Max_Phases) /* the More line's Mom: moment restraints */       \
  X(0, Jbt, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Isy, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Str, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Furth, slot_dims::Phase_Last, int, Max_Phases)                                                  \
  X(0, ATZ, slot_dims::Phase_Last, float, Max_Phases)                                                  \
  X(0, Nvk, slot_dims::Phase_Last, int, Max_Phases) /* its absolute value */                           \
  X(0, Nvk_Negative, slot_dims::Phase_Last, Text<1>, Max_Phases) /* "Y": Nvk was negative */           \
  X(0, More, slot_dims::Phase_Last, int, Max_Phases)                                                   \
  X(0, Jvi, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Jdi, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Hel, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Sol, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Ter, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, N_Domains, slot_dims::Phase_Last, int, Max_Phases)                                              \
  X(0, Phase_Name, slot_dims::Phase_Last, Text<164>, Max_Phases)                                       \
  X(0, Phase_Commands, slot_dims::Phase_Last, Text<132>, Max_Command_Lines, Max_Phases)                \
  X(0, N_Commands, slot_dims::Phase_Last, int, Max_Phases)                                             \
  X(0, NN_Grid, slot_dims::Phase_Last, int, 3, Max_Phases)                                             \
  X(0, Layer_Axis, slot_dims::Phase_Last, int, Max_Phases) /* 1, 2, 3: LAYER_A, _B, _C */              \
  X(0, Layer_Order, slot_dims::Phase_Last, int, Max_Phases)                                            \
  /* the layer-axis coordinates of the atoms are held as fractions (the file: angstroms) */          \
  X(0, Layer_Coordinates_Fractional, slot_dims::Phase_Last, bool, Max_Phases)                          \
  X(0, Mag_Merge, slot_dims::Phase_Last, bool, Max_Phases)                                             \
  X(0, Eff_Moment, slot_dims::Phase_Last, bool, Max_Phases)                                            \
  X(0, Save_Mag_Strf, slot_dims::Phase_Last, bool, Max_Phases)                                         \
  X(0, Content_Given, slot_dims::Phase_Last, bool, Max_Phases)                                         \
  X(0, Domain_Set_Index, slot_dims::Phase_Last, int, Max_Phases) /* 1 to 3, 0 none */                  \
  /* bond-valence lines */                                                                             \
  X(0, Bvs_Max_Dist, slot_dims::Phase_Last, float, Max_Phases)                                         \
  X(0, Bvs_Max_Angle, slot_dims::Phase_Last, float, Max_Phases)                                        \
  X(0, Bvs_Keyword, slot_dims::Phase_Last, Text<3>, Max_Phases)                                        \
  X(0, N_cations, slot_dims::Phase_Last, int, Max_Phases)                                              \
  X(0, N_anions, slot_dims::Phase_Last, int, Max_Phases)                                               \
  X(0, Bvs_Tolerance, slot_dims::Phase_Last, float, Max_Phases) /* percent */                          \
  X(0, Bvs_Cations, slot_dims::Phase_Last, Text<4>, 16, Max_Phases)                                    \
  X(0, Bvs_Anions, slot_dims::Phase_Last, Text<4>, 16, Max_Phases)                                     \
  /* space group and symmetry block */                                                                 \
  X(0, Spg_Symbol, slot_dims::Phase_Last, Text<20>, Max_Phases)                                        \
  X(0, Spg_Kind, slot_dims::Phase_Last, int, Max_Phases) /* 0 symbol, 1 Hall, 2 operators */           \
  X(0, Mag_Symmetry_Below, slot_dims::Phase_Last, int, Max_Phases)                                     \
  X(0, N_Symmetry_Text_Lines, slot_dims::Phase_Last, int, Max_Phases)                                  \
  X(0, Nsym, slot_dims::Phase_Last, int, Max_Phases)                                                   \
  X(0, Cen, slot_dims::Phase_Last, int, Max_Phases)                                                    \
  X(0, Laue, slot_dims::Phase_Last, int, Max_Phases)                                                   \
  X(0, MagMat, slot_dims::Phase_Last, int, Max_Phases)                                                 \
  X(0, DepMat, slot_dims::Phase_Last, int, Max_Phases)                                                 \
  X(0, N_Bas, slot_dims::Phase_Last, int, Max_Phases)                                                  \
  X(0, Coefficient_Kind, slot_dims::Phase_Last, int, Max_Basis, Max_Phases) /* 0 real, 1 imaginary */  \
  X(0, Symmetry_Factor, slot_dims::Phase_Last, float, Max_Phases)                                      \
  X(0, Symmetry_Factor_Sq, slot_dims::Phase_Last, int, Max_Phases)                                     \
  X(0, Fixed_Operators, slot_dims::Phase_Last, bool, Max_Phases)                                       \
  X(0, Op_Rotation_Index, slot_dims::Phase_Last, int, Max_Operators, Max_Phases)                       \
  X(0, Time_Reversal, slot_dims::Phase_Last, int, Max_Operators + 1, Max_Phases)                       \
  X(0, Op_Translation, slot_dims::Phase_Last, float, Max_Operators, 3, Max_Phases)                     \
  X(0, Mag_Rotation_Index, slot_dims::Phase_Last, int, Max_Matrices, Max_Operators, Max_Phases)        \
  X(0, Dep_Rotation_Index, slot_dims::Phase_Last, int, Max_Matrices, Max_Operators, Max_Phases)        \
  X(0, Mag_Phase, slot_dims::Phase_Last, float, Max_Matrices, Max_Operators, Max_Phases)               \
  X(0, Dep_Phase, slot_dims::Phase_Last, float, Max_Matrices, Max_Operators, Max_Phases)               \
  /* propagation vectors: components, codes and parameter numbers */                                  \
  X(0, Prop_Vector, slot_dims::Phase_Last, float, Max_Operators, 3, Max_Phases)                        \
  X(0, Prop_Vector_Code, slot_dims::Phase_Last, float, Max_Operators, 3, Max_Phases)                   \
  X(0, Prop_Vector_Number, slot_dims::Phase_Last, int, Max_Operators, 3, Max_Phases)                   \
  X(0, Kvec_Chiral, slot_dims::Phase_Last, bool, Max_Phases)                                           \
  /* profile, size, strain and shift models */                                                         \
  X(0, Strain_Model, slot_dims::Phase_Last, int, Max_Phases)                                           \
  X(0, Size_Model, slot_dims::Phase_Last, int, Max_Phases)                                             \
  X(0, Ext_Model, slot_dims::Phase_Last, int, Max_Phases)                                              \
  X(0, ModS, slot_dims::Phase_Last, int, Max_Phases)                                                   \
  X(0, Strain_Axis, slot_dims::Phase_Last, float, 4, Max_Phases)                                       \
  X(0, Size_Axis, slot_dims::Phase_Last, float, 4, Max_Phases)                                         \
  X(0, Shift_Axis, slot_dims::Phase_Last, float, 4, Max_Phases)                                        \
  X(0, Shift_Integers, slot_dims::Phase_Last, int, 5, 10, Max_Phases)                                  \
  X(0, Size_Hkl, slot_dims::Phase_Last, int, 3, 10, Max_Phases)                                        \
  X(0, Size_Conditions, slot_dims::Phase_Last, float, 5, 10, Max_Phases)                               \
  X(0, N_Zero_Size_Conditions, slot_dims::Phase_Last, int, Max_Phases)                                 \
  X(0, Cell_Info, slot_dims::Phase_Last, Text<80>, Max_Phases)                                         \
  /* lower and upper limit of each of the six cell parameters */                                      \
  X(0, Cell_Limits, slot_dims::Phase_Last, float, 2, 6, Max_Phases)                                    \
  X(0, Spec_Slot_Base, slot_dims::Phase_Last, int, Max_Phases) /* 97 + Furth; 97 after the reset */    \
  X(0, Phase_Param_Label, slot_dims::Phase_First, Text<14>, Max_Phases, N_Phase_Slots)                 \
  /* atom block: setting, UB matrix, the numbering's marks */                                          \
  X(0, Setting_Matrix, slot_dims::Phase_Last, float, 3, 3, Max_Phases)                                 \
  X(0, Setting_Origin, slot_dims::Phase_Last, float, 3, Max_Phases)                                    \
  X(0, UB_Given, slot_dims::Phase_Last, bool, Max_Phases)                                              \
  X(0, UB_matrix, slot_dims::Phase_Last, float, 3, 3, Max_Phases)                                      \
  X(0, Extra_Atom_Lines, slot_dims::Phase_Last, int, Max_Phases) /* 0 to 3 */                          \
  X(0, Phase_Codes_Flag, slot_dims::Phase_Last, bool, Max_Phases)                                      \
  X(0, Phase_Cell_Stored, slot_dims::Phase_Last, bool, Max_Phases) /* Phase_Cell is computed */        \
  /* symmetry modes */                                                                                 \
  X(0, N_vector_modes, slot_dims::Phase_Last, int, Max_Phases)                                         \
  X(0, Mode_Flags, slot_dims::Phase_Last, int, Max_Atoms, Max_Phases)                                  \
  X(0, Max_Amplitude, slot_dims::Phase_Last, float, Max_Phases)                                        \
  X(0, Has_Max_Amplitude, slot_dims::Phase_Last, bool, Max_Phases)                                     \
  X(0, Mode_Amplitude_Table, slot_dims::Phase_Last, Mode_Amplitude_Type, Max_Mode_Amplitudes, Max_Phases) \
  /* magnetic symmetry modes of a Jbt -6 phase: their vectors in Magnetic_Mode_Table, their amplitudes */ \
  /* after the nuclear ones in Mode_Amplitude_Table and the further slots (Furth counts both) */        \
  X(0, N_magnetic_vector_modes, slot_dims::Phase_Last, int, Max_Phases)                                \
  X(0, N_Magnetic_Amplitudes, slot_dims::Phase_Last, int, Max_Phases)                                  \
  X(0, Max_Magnetic_Amplitude, slot_dims::Phase_Last, float, Max_Phases)                               \
  X(0, Has_Max_Magnetic_Amplitude, slot_dims::Phase_Last, bool, Max_Phases)                            \
  /* soft restraints (Dis, Ang and Mom of them in use) */                                              \
  X(0, Distance_Restraints, slot_dims::Phase_Last, Distance_Restraint_Type, Max_Restraints, Max_Phases) \
  X(0, Angle_Restraints, slot_dims::Phase_Last, Angle_Restraint_Type, Max_Restraints, Max_Phases)      \
  X(0, Moment_Restraints, slot_dims::Phase_Last, Moment_Restraint_Type, Max_Restraints, Max_Phases)

struct Phase_Tables_Type {
  QV_EDITOR_PHASE_TABLES(QV_EDITOR_TABLE_MEMBER)
  // The flags of the propagation vectors 0 to 384 that the atoms use:
  // column 1 the magnetic atoms' vectors, column 2 those of the Fourier
  // components (entry 0 marks a Jbt 15 phase).
  Model_Table_From<int, 0, Max_Operators + 1, 2, Max_Phases> Prop_Vector_Used;
  int& Used_Kvec_Flags(int v, int phase) { return Prop_Vector_Used(v, 1, phase); }
  int& Used_Fourier_Kvec_Flags(int v, int phase) { return Prop_Vector_Used(v, 2, phase); }
};
inline Phase_Tables_Type Phase_Tables;

// One record per phase slot, accessed 1 to 16; a copy is a deep copy.
template <class T>
class Phase_Records {
 public:
  T& operator()(int phase) {
    assert(phase >= 1 && phase <= Max_Phases);
    return v_[static_cast<std::size_t>(phase - 1)];
  }
  const T& operator()(int phase) const {
    assert(phase >= 1 && phase <= Max_Phases);
    return v_[static_cast<std::size_t>(phase - 1)];
  }

 private:
  std::array<T, Max_Phases> v_{};
};

inline Phase_Records<symmetry::SpaceGroup_Type> Phase_Space_Group;
inline Phase_Records<magnetic::Magnetic_Space_Group_Type> Phase_Magnetic_Group;
inline Phase_Records<cell::Cell_Type> Phase_Cell;

// The stored text lines of each phase's symmetry block or magnetic-group
// input, up to 7680 a phase; storage grows with the highest line written.
class Symmetry_Text_Lines_Type {
 public:
  using Line = Text<256>;
  // Line `line` (1 to 7680) of `phase`, made (blank) when not yet there.
  Line& operator()(int line, int phase) {
    auto& v = lines(phase);
    assert(line >= 1 && line <= Max_Symmetry_Text_Lines);
    if (static_cast<std::size_t>(line) > v.size()) v.resize(static_cast<std::size_t>(line));
    return v[static_cast<std::size_t>(line - 1)];
  }
  // The line, or a blank one when it was never written.
  const Line& get(int line, int phase) const {
    static const Line blank;
    const auto& v = lines(phase);
    assert(line >= 1 && line <= Max_Symmetry_Text_Lines);
    return static_cast<std::size_t>(line) <= v.size() ? v[static_cast<std::size_t>(line - 1)] : blank;
  }
  std::vector<Line>& lines(int phase) {
    assert(phase >= 1 && phase <= Max_Phases);
    return v_[static_cast<std::size_t>(phase - 1)];
  }
  const std::vector<Line>& lines(int phase) const {
    assert(phase >= 1 && phase <= Max_Phases);
    return v_[static_cast<std::size_t>(phase - 1)];
  }

 private:
  std::array<std::vector<Line>, Max_Phases> v_;
};
inline Symmetry_Text_Lines_Type Symmetry_Text_Lines;

}  // namespace qv::editor_model
