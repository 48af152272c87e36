// The code-name tables: constant data, no logic.
#include "library/refinement_codes/code_names.h"

namespace qv::refinement_codes {

const std::array<std::string_view, N_Code_Names> Code_Names = {
    "X_",    "Y_",    "Z_",                    // 1-3: atom coordinates
    "B_",    "Occ_",                           // 4-5: Biso, occupancy
    "B11_",  "B22_",  "B33_", "B12_", "B13_", "B23_",  // 6-11: anisotropic coefficients
    "Bns_",                                    // 12: all six of them
    "Xc_",   "Yc_",   "Zc_",                   // 13-15: molecule centre
    "Theta_", "Phi_", "Chi_",                  // 16-18: molecule orientation
    "Th_L_", "Th_T_", "Th_S_",                 // 19-21: molecule TLS groups
};

const std::array<std::string_view, N_Magnetic_Code_Names> Magnetic_Code_Names = {
    "Rx_",  "Ry_",   "Rz_",                    // 1-3: real part, components
    "Ix_",  "Iy_",   "Iz_",                    // 4-6: imaginary part, components
    "Rm_",  "Rphi_", "Rth_",                   // 7-9: real part, spherical
    "Im_",  "Iphi_", "Ith_",                   // 10-12: imaginary part, spherical
    "MagPh_",                                  // 13: magnetic phase
    "C1_",  "C2_",   "C3_",  "C4_",  "C5_",  "C6_",   // 14-25: basis-function
    "C7_",  "C8_",   "C9_",  "C10_", "C11_", "C12_",  // coefficients
};

}  // namespace qv::refinement_codes
