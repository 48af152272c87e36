// The instrumental resolution data of every pattern, as the resolution file
// gives them, and the flags that tell the control-file reader which items of
// the instrument line the file has already set.
// Uses: the run time's fixed-length texts and the run tables' limits.
//
// In energy-dispersive sections Dtt1_i, Dtt2_i and Zero_i hold StE1, StE2 and
// Zero of En = Zero + StE1*S + StE2*S^2.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/run_files_table.h"

namespace qv::tables {

constexpr int Max_Irf_Rows = 400;

struct IRF_Entry {
  float Zero_i = 0, Dtt1_i = 0, Dtt2_i = 0, TwoThetaBank = 0;
  float Zerot_i = 0, Dtt1t_i = 0, Dtt2t_i = 0, xcross_i = 0, wcross_i = 0;
  float Sig2_i = 0, Sig1_i = 0, Sig0_i = 0, Gamma2_i = 0, Gamma1_i = 0, Gamma0_i = 0;
  float Alpha0_i = 0, Beta0_i = 0, Alpha1_i = 0, Beta1_i = 0;
  float Alpha0t_i = 0, Beta0t_i = 0, Alpha1t_i = 0, Beta1t_i = 0;
  float Tof_Min_i = 0, Tof_Max_i = 0;
  // The file gave wavelengths (IRF_Gives_Wavelengths elsewhere), a range, a
  // monochromator angle (IRF_Gives_Cthm), a polarisation (IRF_Gives_Rpolarz),
  // a geometry, asymmetry values, an alpha/beta table, a sigma/gamma table,
  // a shift table.
  bool Irf_Has_Wave = false, Irf_Has_Range = false, Irf_Has_Cthm = false, Irf_Has_Rkk = false;
  bool Irf_Has_Geom = false, Irf_Has_Asym = false, Irf_Has_AlfBet = false, Irf_Has_SigGam = false;
  bool Irf_Has_Shift = false;
  // The six resolution numbers, one row per wavelength.
  std::array<float, 2> U_inst{}, V_inst{}, W_inst{}, X_inst{}, Y_inst{}, Z_inst{};
  int Irf_Npoints = 0;
  std::array<float, Max_Irf_Rows + 1> Tab_Pos{}, Tab_HG{}, Tab_HL{}, Tab_Alpha{}, Tab_Beta{};
  std::array<float, Max_Irf_Rows + 1> Tab_Shift{}, Tab_SL{}, Tab_DL{};
};

struct IRF_Tables_Type {
  std::vector<IRF_Entry> entry_;
  runtime::Fixed_Text<132> Irf_Title;  // first line of the last resolution file opened
  bool Irf_File_Open = false;
  // The highest pattern reached since the last job reset, which clears the
  // entries up to it only.
  int used_patterns_ = Max_Patterns;
  IRF_Tables_Type() : entry_(Max_Patterns + 1) {}
  IRF_Entry& operator()(int n) {
    assert(n >= 1 && n <= Max_Patterns);
    used_patterns_ = std::max(used_patterns_, n);
    return entry_[static_cast<std::size_t>(n)];
  }
};

inline IRF_Tables_Type IRF_Tables;

}  // namespace qv::tables
