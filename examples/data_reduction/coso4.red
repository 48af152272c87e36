CoSO4-like test crystal, four-circle data at 0.8302 A
File: coso4.col
Code: coso4
! Layout 4: numor, h k l, intensity, sigma, two-theta, omega, chi, phi
HKL_T 4
SPGR P 21/c
WARN 0.25
