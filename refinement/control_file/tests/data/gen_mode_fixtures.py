#!/usr/bin/python3
"""Writes the round-trip fixtures of symmetry-mode phases (Jbt 6) and of
Fourier-term atoms (Jbt 15) into phases/: one file per A_MODES selection
form, the Max_Amplitude line, a phase of 150 amplitudes, and the Fourier-term
atoms with N_t 0, 2 and 3. Run with --check to compare with the committed
files (exit 1 when they differ)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "phases")

HEAD = """COMM {title}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  8.0000  0.9100  0.0000   30.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   150.0000   0.000   0.000
!
       0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.01000    0.0  0.00000    0.0  0.00000   21.0 0.000000    0.00   0
!   Background coefficients
  100.000  2.000  0.500  0.000  0.000  0.000
  0.00  0.00  0.00  0.00  0.00  0.00
!-------------------------------------------------------------------------------
"""

PATTERN = """!-------> Profile Parameters for Pattern #  1
  1.0 0.0 0.0 0.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0 0.0
  0.0100 -0.0100 0.0100 0.0 0.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  5.0350 5.0350 13.7470 90.0 90.0 120.0
  0.0 0.0 0.0 0.0 0.0 0.0
  1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
"""

TAIL = """!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
      10.000     150.000       1
"""

MODE_ATOMS = """Mode phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 0.0   6   0   0   0   0          0.000   0   7   0
P 1                       <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe1    FE     0.00000  0.00000  0.00000  0.30000   1.00000   0   0   0    0
                 0.00     0.00     0.00     0.00      0.00
O1     O      0.50000  0.50000  0.50000  0.40000   1.00000   0   0   0    0
                 0.00     0.00     0.00     0.00      0.00
! Polarisation Vectors of Symmetry Modes for each atom
V_MODES   3
! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff
   1  Fe1     GM1+           0.100000  0.000000  0.000000    1.000000
   2  O1      GM4-           0.000000  0.100000  0.000000    0.500000
   2  O1      GM4-           0.000000  0.000000  0.200000    0.500000
! Amplitudes of Symmetry Modes
"""


def amplitudes(n):
    return "".join("      A%-13d %13.6f %13.6f\n" % (j, 0.01 * j, 10.0 * j + 1.0) for j in range(1, n + 1))


def mode_file(title, a_modes_line, n, max_line=None):
    s = HEAD.format(title=title) + MODE_ATOMS + a_modes_line + "\n"
    if max_line is not None:
        s += max_line + "\n"
    return s + amplitudes(n) + PATTERN + TAIL


CASES = {
    "modes_a10_alone": ("A_MODES 10", 10),
    "modes_a3_alone": ("A_MODES 3", 3),
    "modes_a10_all": ("A_MODES 10 10", 10),
    "modes_a10_none": ("A_MODES 10 -10", 10),
    "modes_explicit": ("A_MODES 10 1 0 1 1 0 0 1 1 1 1", 10),
    "modes_ten_zeros": ("A_MODES 10 0 0 0 0 0 0 0 0 0 0", 10),
    "modes_list": ("A_MODES 10 3 2 -5 7", 10),
    "modes_switch": ("A_MODES 10 2 1 0 1 1", 10),
    "modes_list_one": ("A_MODES 10 -1 -1 1 -1 -1 -1 -1 -1 -1 -1", 10),
    "modes_list_two": ("A_MODES 10 -1 1 -1 -1 0 -1 -1 -1 -1 -1", 10),
    "modes_three_minus": ("A_MODES 3 -1 -1 -1", 3),
    "modes_two_ones": ("A_MODES 2 1 1", 2),
}

FOURIER = """Modulated phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 0.0  15   0  -1   0   0          0.000   2   7   0
P 1                       <--Space group symbol
!Nsym Cen Laue DepMat MagMat
   1   1   1   1   0
SYMM x,y,z
DSYM u,v,w,0.0
!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki
Fe   FE      0  0  0.00000  0.00000  0.00000  0.30000  1.00000    0    2   # plain
                      0.00      0.00      0.00      0.00      0.00
   0.10000   0.00000   0.00000   0.00000   0.05000   0.00000   0.25000    0    1
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
   0.00000   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000    1    2
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
O1   O       0  0  0.50000  0.50000  0.00000  0.40000  1.00000    2    2
                      0.00      0.00      0.00      0.00      0.00
   0.00100   0.00200   0.00300   0.00000   0.00000   0.00000
      0.00      0.00      0.00      0.00      0.00      0.00
   0.10000   0.00000   0.00000   0.00000   0.05000   0.00000   0.25000    1    1
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
   0.00000   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000    0    2
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
Mn   MN      1  1  0.25000  0.25000  0.25000  0.50000  1.00000    3    2
                      0.00      0.00      0.00      0.00      0.00
   1.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
   0.00100   0.00200   0.00300   0.00000   0.00000   0.00000
      0.00      0.00      0.00      0.00      0.00      0.00
   0.10000   0.00000   0.00000   0.00000   0.05000   0.00000   0.25000    1    2
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
   0.00000   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000    1    1
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
"""

FOURIER_PATTERN = PATTERN.replace("  1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n",
                                  "  1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                                  "! Propagation vectors\n  0.5 0.0 0.25\n  0.0 0.0 0.0\n  0.0 0.0 0.333333\n  0.0 0.0 0.0\n")


DATA = "10.0 0.02 150.0\n"


def files():
    out = {}
    for stem, (line, n) in CASES.items():
        out[stem] = mode_file("Symmetry modes: " + line, line, n)
    out["modes_max_capitals"] = mode_file("Symmetry modes: MAX_AMPLITUDE", "A_MODES 10 10", 10, "MAX_AMPLITUDE 0.5")
    many = [str(k) if k % 3 else str(-k) for k in range(1, 121)]
    out["modes_150"] = mode_file("Symmetry modes: 150 amplitudes, 120 listed",
                                 "A_MODES 150 120 " + " ".join(many), 150)
    out["fourier_terms"] = HEAD.format(title="Fourier-term atoms") + FOURIER + FOURIER_PATTERN + TAIL
    return out


def main():
    check = "--check" in sys.argv[1:]
    differ = False
    for stem, text in files().items():
        path = os.path.join(OUT, stem + ".pcr")
        if check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                print("differs:", path)
                differ = True
        else:
            with open(path, "w") as f:
                f.write(text)
            with open(os.path.join(OUT, stem + ".dat"), "w") as f:
                f.write(DATA)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
