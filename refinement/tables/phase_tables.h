// The phase tables of the control file: the items of every phase, the items
// of every phase in every pattern, the phase parameters per pattern, the
// atoms, the magnetic domain sets, the job's cell content and the working
// cell. Filled by the control-file reader from the defaults of
// Reset_Job_Data; the phase readers add their items here.
// Uses: the run time's fixed-length texts and the run tables' limits.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

constexpr int N_Phase_Slots = 1800;   // non-atomic parameters of a phase in a pattern
constexpr int N_Atom_Slots = 64;      // parameters of one atom
constexpr int Max_Fourier_Terms = 6;  // seven slots each from slot 19
constexpr int Max_Command_Lines = 20;
constexpr int Max_Domains = 24;
constexpr int N_Domain_Sets = 3;
constexpr int Max_Content_Species = 30;
constexpr int Further_Slot_Base = 97;  // the further slots of a phase end at 97 + Furth
constexpr int Max_Propagation_Vectors = 384;  // per phase; 192 when each is joined by -k
constexpr int Max_Magnetic_Group_Lines = 7680;  // text lines of a phase's group
constexpr int Max_BV_Names = 16;         // cation or anion names on their one line

// The items of one phase.
struct Phase_Entry {
  runtime::Fixed_Text<164> Name;  // the phase name line as read
  int Nat = 0, Jbt = 0, Isy = 0, Dis = 0, Mom = 0, Furth = 0;
  // Command block.
  std::array<runtime::Fixed_Text<132>, Max_Command_Lines + 1> Command_Lines;
  int Command_Count = 0;
  std::array<int, 3> NN_GRID{};
  int Layer_Axis = 0, Layer_Order = 0;
  bool MAG_ONLY = false, MAG_MERGE = false, EFF_MOMENT = false, SAVE_MAG_STRF = false;
  bool Content_Given = false;
  int Domain_Set_Index = 0;       // 0 none, else 1 to 3 in Magnetic_Domain_Sets
  int Magnetic_Group_Lines = 0;   // count of the magnetic-group lines
  bool Fixed_Structure = false;
  // Set by the refinement codes: the phase contributes to no used pattern.
  bool Phase_Excluded = false;
  int Special_Reflection_Base = Further_Slot_Base;
  int Further_Slot_Limit = Further_Slot_Base;
  int Scattering_Species = 0;
  float Max_dst_Distance = 2.5f, Max_dst_Angles = 0.0f, max_amplitude = 2.0f;
  runtime::Fixed_Text<4> BV_Switch;  // the bond-valence word ("BVS"), upper case
  // Phase lines.
  int Str = 0, Nvk = 0, More = 0, Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Ter = 0, N_Domains = 0;
  float ATZ = 0.0f;
  runtime::Fixed_Text<1> Nvk_Opposites{"N"};  // "Y": Nvk was negative, each k joined by -k
  // Bond-valence lines (Jdi 3 or 4 with BVS).
  int N_Cations = 0, N_Anions = 0;
  float BV_Tolerance = 0.0f;  // percent
  std::array<runtime::Fixed_Text<4>, Max_BV_Names + 1> Cation_Names, Anion_Names;
  // Space-group line.
  bool Shubnikov_Phase = false;
  int Mag_Symmetry_Below = 0;
  int Spg_Symbol_Kind = 0;  // 0 a symbol, 1 a Hall symbol ("HALL "), 2 the phase's own operators
  runtime::Fixed_Text<20> Spg_Symbol;
  symmetry::SpaceGroup_Type Space_Group;
  // The text lines of the phase's group: the magnetic-group lines of a
  // Shubnikov phase, or the operator lines of a symmetry block in text form,
  // written back as read; Magnetic_Group_Lines of them are in use.
  std::vector<runtime::Fixed_Text<256>> Magnetic_Group_Text;
  // Atom block.
  int Atom_Term_Level = 0;  // set by the refinement codes; the betas header is written when not 0
  // Set when the rigid-body angles of a DEG > 0 group have been turned into
  // radians for the calculations; the writer then writes degrees of a copy.
  bool Rigid_Angles_In_Radians = false;
  std::array<std::array<float, 3>, 3> Cell_Transform_Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 3> Cell_Transform_Origin{};
  // Set once the coordinates along Layer_Axis have been divided by the cell
  // length Layer_Cell_Length; the writer then multiplies them back.
  bool Layer_Coordinates_Fractional = false;
  float Layer_Cell_Length = 1.0f;
  // Per propagation vector 1..384: some magnetic atom refers to it.
  std::array<int, Max_Propagation_Vectors + 1> Vector_In_Use{};
  // Per propagation vector 0..384 of a Jbt +-15 phase: some Fourier term
  // with Dep not 0 refers to it (entry 0 is set for every such phase).
  std::array<int, Max_Propagation_Vectors + 1> Fourier_Vector_In_Use{};
};

// Items the phase block gives again every time, kept by the reset.
struct Phase_Kept_Entry {
  int Ang = 0;
};

struct Phase_Tables_Type {
  std::array<Phase_Entry, Max_Phases + 1> entry;
  std::array<Phase_Kept_Entry, Max_Phases + 1> kept;
  Phase_Entry& operator()(int n) {
    assert(n >= 1 && n <= Max_Phases);
    return entry[static_cast<std::size_t>(n)];
  }
  const Phase_Entry& operator()(int n) const {
    assert(n >= 1 && n <= Max_Phases);
    return entry[static_cast<std::size_t>(n)];
  }
  int& Ang(int n) {
    assert(n >= 1 && n <= Max_Phases);
    return kept[static_cast<std::size_t>(n)].Ang;
  }
};

// The items of one phase in one pattern.
struct Phase_Pattern_Entry {
  int Contribution = 0;  // the phase contributes to the pattern
  int Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0;
  int Nref = 0;          // reflections of the phase in the pattern
  int Ph_Shift = 0;
  // The smallest d-spacing of the phase's reflections in the pattern (DLIM
  // commands); applied when above 0.001.
  float dlim = 0.0f;
  std::array<float, 3> Pr{};  // the first preferred-orientation direction
  float Brind = 0.0f, RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  float R_Bragg = 0.0f;       // of the last cycle, for the writer's header line
  File_Name Hkl_File_Name;    // FILE_HKL of a |Jbt| 3 phase
  int iPow = 0;          // from the integrated-intensity file header
  float Dmin_User = 0.0f;  // generated reflections restricted to d > Dmin_User when above 0.001
  // ---- Peak shape of the reflection being evaluated (profile sums, shape functions).
  float Peak_Shape_Par = 0.0f;        // pseudo-Voigt η, or Pearson VII exponent m
  float Peak_Shape_Par_Right = 0.0f;  // η of the right side of profile 11
  float Pvii_Root = 0.0f, Pvii_Norm = 0.0f, Pvii_Root_Dlog = 0.0f, Pvii_Slope_Dm = 0.0f;
  float Pvii_Slope_M = 0.0f, Pvii_Norm_Dlog = 0.0f, Pvii_Slope = 0.0f;
};

struct Phase_Pattern_Tables_Type {
  std::vector<Phase_Pattern_Entry> entry_;
  // The highest pattern reached since the last job reset, which clears the
  // entries up to it only.
  int used_patterns_ = Max_Patterns;
  Phase_Pattern_Tables_Type() : entry_((Max_Phases + 1) * (Max_Patterns + 1)) {}
  Phase_Pattern_Entry& operator()(int phase, int pattern) {
    assert(phase >= 1 && phase <= Max_Phases && pattern >= 1 && pattern <= Max_Patterns);
    used_patterns_ = std::max(used_patterns_, pattern);
    return entry_[static_cast<std::size_t>(phase) * (Max_Patterns + 1) + static_cast<std::size_t>(pattern)];
  }
};

// Per phase and pattern, 1800 values with codewords and refined-parameter
// numbers: slot 1 the scale, 3 to 5 U, V, W, 6 to 11 the cell, 15 X ...
struct Phase_Parameters_Type {
  std::vector<float> value_, code_;
  std::vector<int> number_;
  // The highest phase and pattern reached since the last job reset, which
  // clears only the blocks up to them (30 MB in all, a job uses a few of
  // its 1360 blocks). Every access, through a pointer too, goes through at().
  int used_phases_ = Max_Phases, used_patterns_ = Max_Patterns;
  static constexpr std::size_t size() {
    return (Max_Phases + 1) * static_cast<std::size_t>(N_Phase_Slots + 1) * (Max_Patterns + 1);
  }
  Phase_Parameters_Type() : value_(size()), code_(size()), number_(size()) {}
  static constexpr std::size_t offset(int phase, int slot, int pattern) {
    return (static_cast<std::size_t>(pattern) * (Max_Phases + 1) + static_cast<std::size_t>(phase)) *
               (N_Phase_Slots + 1) + static_cast<std::size_t>(slot);
  }
  std::size_t at(int phase, int slot, int pattern) {
    assert(phase >= 1 && phase <= Max_Phases && slot >= 1 && slot <= N_Phase_Slots &&
           pattern >= 1 && pattern <= Max_Patterns);
    used_phases_ = std::max(used_phases_, phase);
    used_patterns_ = std::max(used_patterns_, pattern);
    return offset(phase, slot, pattern);
  }
  float& Value(int phase, int slot, int pattern) { return value_[at(phase, slot, pattern)]; }
  float& Code(int phase, int slot, int pattern) { return code_[at(phase, slot, pattern)]; }
  int& Number(int phase, int slot, int pattern) { return number_[at(phase, slot, pattern)]; }
};

// One atom of a phase; the atoms of the phases follow each other.
// Fourier terms of an atom: six terms of seven slots fill slots 19 to 60.

struct Atom_Entry {
  runtime::Fixed_Text<6> Label;  // "Atom"
  runtime::Fixed_Text<4> Typ;    // species, or SASH, MULT, DIPO, QUAD, HXAP, DISP
  int N_t = 0;
  // Magnetic switch and propagation vector; KIND and DEG of the group in a
  // rigid-body phase.
  int Mag = 0, Vek = 0;
  int Spc = 0;          // species index, or the atom's SASH or local-frame record
  int In = 0, Fin = 0;  // the operators the structure factor sums over (0: all)
  int Nki = 0;          // Fourier terms
  // Per Fourier term 1..Max_Fourier_Terms: its displacement-matrix set and
  // its propagation vector.
  std::array<int, Max_Fourier_Terms + 1> Dep{}, Dvek{};
  runtime::Fixed_Text<80> Atom_Comment;  // from the first "#" of the value line
  std::array<float, N_Atom_Slots + 1> Value{}, Code{};
  std::array<int, N_Atom_Slots + 1> Number{};
};

struct Atom_Tables_Type {
  std::vector<Atom_Entry> entry_;
  // The highest atom reached since the last job reset, which clears the
  // atoms up to it only.
  int used_atoms_ = Max_Atoms;
  Atom_Tables_Type() : entry_(Max_Atoms + 1) {}
  Atom_Entry& operator()(int n) {
    assert(n >= 1 && n <= Max_Atoms);
    used_atoms_ = std::max(used_atoms_, n);
    return entry_[static_cast<std::size_t>(n)];
  }
};

// Magnetic domains of one phase (MAGDOM and MAGDOMT command lines).
struct Magnetic_Domain_Set_Type {
  int nd = 0;
  bool Chirality = false, Twin = false, Translation = false;
  // The first domain read with two populations (the chirality flag is set
  // from that line on); 0 while the set has none.
  int Chirality_From = 0;
  std::array<std::array<std::array<int, 3>, 3>, Max_Domains + 1> Rotation{};
  std::array<std::array<float, 3>, Max_Domains + 1> Translation_Vector{};
  // Element 0 the domain, element 1 its chiral partner.
  std::array<std::array<float, 2>, Max_Domains + 1> Population{}, Population_Code{};
  std::array<std::array<int, 2>, Max_Domains + 1> Population_Number{};
};

// The last CONTENT line of the job.
struct Cell_Content_Type {
  int N_Species = 0;
  std::array<runtime::Fixed_Text<2>, Max_Content_Species + 1> Symbol;
  std::array<int, Max_Content_Species + 1> Count{}, Z{};
};

// The cell of the phase being read (Work_Cell elsewhere): a, b, c, alpha,
// beta, gamma (degrees) and the quadratic form Q, A = a*^2, B = b*^2,
// C = c*^2 on the diagonal, F = 2 a* b* cos gamma* (1,2),
// E = 2 a* c* cos beta* (1,3), D = 2 b* c* cos alpha* (2,3).
struct Working_Cell_Type {
  std::array<float, 6> Cell{};
  std::array<std::array<float, 3>, 3> Q{};
};

inline Phase_Tables_Type Phase_Tables;
inline Phase_Pattern_Tables_Type Phase_Pattern_Tables;
inline Phase_Parameters_Type Phase_Parameters;
inline Atom_Tables_Type Atom_Tables;
inline std::array<Magnetic_Domain_Set_Type, N_Domain_Sets + 1> Magnetic_Domain_Sets;
inline Cell_Content_Type Cell_Content;
inline Working_Cell_Type Working_Cell;
// Per phase: its cell record is stored in Phase_Cell (Phase_Cell_Stored
// elsewhere). The
// control-file reader clears them at its start; the reset leaves them.
inline std::array<bool, Max_Phases + 1> Cell_Stored_Flag{};

}  // namespace qv::tables
