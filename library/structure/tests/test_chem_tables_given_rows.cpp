// The published rows of the chemical and scattering tables, transcribed
// verbatim (markdown rows, U+2212 minus signs and all) and parsed by this test
// alone, so that a slip of the table generators cannot hide behind a shared
// transcription. Every value is compared as float32 with the compiled tables.
#include "library/structure/chem_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace qv;

using namespace chem_tables;

namespace {

// ------------------------------------------------------------ transcriptions

constexpr const char* element_symbols = R"(H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR KU HA BS ZE D)";

// Record | Symbol | Name | Z | Weight | Covalent | Waals | Volume | states | radii | b | incoherent | absorption
constexpr const char* element_records = R"(| 1 | H | "Hydrogen" | 1 | 1.00797 | 0.32 | 1.33 | 14.1 | -1, 1, 0, 0, 0 | 2.08, 0, 0, 0, 0 | -0.3739 | 80.26 | 0.3326 |
| 7 | N | "Nitrogen" | 7 | 14.0067 | 0.75 | 1.7 | 17.3 | 2, -3, 3, 4, 5 | 0, 1.71, 0, 0, 0.11 | 0.936 | 0.5 | 1.9 |
| 25 | MN | "Manganese" | 25 | 54.938 | 1.17 | 2.45 | 7.4 | 2, 3, 4, 6, 7 | 0.8, 0.72, 0.53, 0.46, 0.46 | -0.373 | 0.4 | 13.3 |
| 26 | FE | "Iron" | 26 | 55.847 | 1.17 | 2.44 | 7.1 | 2, 3, 0, 0, 0 | 0.76, 0.64, 0, 0, 0 | 0.945 | 0.4 | 2.56 |
| 62 | SM | "Samarium" | 62 | 150.4 | 1.62 | 2.9 | 19.9 | 2, 3, 0, 0, 0 | 0, 1.04, 0, 0, 0 | 0.8 | 39 | 5922 |
| 70 | YB | "Ytterbium" | 70 | 173.04 | 0 | 3.04 | 24.8 | 2, 3, 0, 0, 0 | 1.13, 0.94, 0, 0, 0 | 1.243 | 4 | 34.8 |
| 84 | PO | "Polonium" | 84 | 209 | 1.46 | 2.6 | 22.7 | 2, 4, 0, 0, 0 | 0, 0, 0, 0, 0 | 0 | 0 | 0 |
| 104 | KU | blank | 104 | 261 | 0 | 0 | 0 | 4, 0, 0, 0, 0 | 0, 0, 0, 0, 0 | 0 | 0 | 0 |
| 105 | HA | blank | 105 | 262 | 0 | 0 | 0 | 0, 0, 0, 0, 0 | 0, 0, 0, 0, 0 | 0 | 0 | 0 |
| 106 | BS | "Boron-11" | 5 | 10.81 | 0.82 | 1.93 | 4.6 | 3, 0, 0, 0, 0 | 0.2, 0, 0, 0, 0 | 0.665 | 1.7 | 767 |
| 107 | ZE | "Zero-scatter" | 1 | 0 | 0.82 | 1.93 | 4.6 | 0, 0, 0, 0, 0 | 0, 0, 0, 0, 0 | 0 | 0 | 0 |
| 108 | D | "Deuterium" | 1 | 2.00797 | 0.32 | 1.33 | 14.1 | -1, 1, 0, 0, 0 | 2.08, 0, 0, 0, 0 | 0.6671 | 0 | 0 |)";

// Record | Symbol | weight | covalent | Waals | volume | state: radius, ...
constexpr const char* element_table = R"(| 1 | H | 1.00797 | 0.32 | 1.33 | 14.1 | -1: 2.08, +1: 0 |
| 2 | HE | 4.0026 | 0.93 | 1.5 | 31.8 | - |
| 3 | LI | 6.941 | 1.23 | 1.78 | 13.1 | +1: 0.6 |
| 4 | BE | 9.01218 | 0.9 | 1.45 | 5 | +2: 0.31 |
| 5 | B | 10.81 | 0.82 | 1.93 | 4.6 | +3: 0.2 |
| 6 | C | 12.011 | 0.77 | 1.7 | 5.3 | +2: 2.6, -4: 0.15, +4: 0 |
| 7 | N | 14.0067 | 0.75 | 1.7 | 17.3 | +2: 0, -3: 1.71, +3: 0, +4: 0, +5: 0.11 |
| 8 | O | 15.9994 | 0.73 | 1.5 | 14 | -2: 1.4, +6: 0.09 |
| 9 | F | 18.9984 | 0.72 | 1.47 | 17.1 | -1: 1.36, +7: 0.07 |
| 10 | NE | 20.179 | 0.71 | 1.5 | 16.8 | - |
| 11 | NA | 22.9898 | 1.54 | 2.07 | 23.7 | +1: 0.95 |
| 12 | MG | 24.305 | 1.36 | 2.2 | 14 | +2: 0.65 |
| 13 | AL | 26.9815 | 1.18 | 2.45 | 10 | +3: 0.5 |
| 14 | SI | 28.086 | 1.31 | 2.3 | 12.1 | -1: 2.71, +4: 0.41 |
| 15 | P | 30.9738 | 1.06 | 2.15 | 17 | -3: 2.12, +3: 0, +4: 0, +5: 0.34 |
| 16 | S | 32.06 | 1.02 | 1.74 | 15.5 | -2: 1.84, +2: 0.29, +4: 0, +6: 0 |
| 17 | CL | 35.453 | 0.99 | 1.76 | 18.7 | -1: 1.81, +1: 0, +3: 0, +5: 0, +7: 0.26 |
| 18 | AR | 39.948 | 0.98 | 2 | 24.2 | - |
| 19 | K | 39.098 | 2.03 | 2.43 | 45.3 | +1: 1.33 |
| 20 | CA | 40.08 | 1.74 | 2.09 | 29.9 | +2: 0.99 |
| 21 | SC | 44.9559 | 1.44 | 2.54 | 15 | +3: 0.81 |
| 22 | TI | 47.867 | 1.32 | 2.57 | 10.6 | +2: 0.9, +4: 0.68 |
| 23 | V | 50.9414 | 1.32 | 2.43 | 8.3 | +2: 0, +3: 0.74, +4: 0, +5: 0.59 |
| 24 | CR | 51.996 | 1.18 | 2.45 | 7.2 | +2: 0, +3: 0.69, +6: 0.52 |
| 25 | MN | 54.938 | 1.17 | 2.45 | 7.4 | +2: 0.8, +3: 0.72, +4: 0.53, +6: 0.46, +7: 0.46 |
| 26 | FE | 55.847 | 1.17 | 2.44 | 7.1 | +2: 0.76, +3: 0.64 |
| 27 | CO | 58.9332 | 1.16 | 2.43 | 6.7 | +2: 0.74, +3: 0.63 |
| 28 | NI | 58.7 | 1.16 | 2.6 | 6.6 | +2: 0.74, +3: 0.63 |
| 29 | CU | 63.546 | 1.17 | 2.62 | 7.1 | +1: 0.96, +2: 0.69 |
| 30 | ZN | 65.38 | 1.25 | 2.55 | 9.2 | +2: 0.74 |
| 31 | GA | 69.72 | 1.26 | 2.32 | 11.8 | +1: 1.13, +3: 0.62 |
| 32 | GE | 72.59 | 1.22 | 2.27 | 13.6 | +2: 0.93, +4: 0.53 |
| 33 | AS | 74.9216 | 1.2 | 2.11 | 13.1 | -3: 2.22, +3: 0, +5: 0.47 |
| 34 | SE | 78.96 | 1.16 | 2.32 | 16.5 | -2: 1.98, +2: 0, +4: 0, +6: 0.42 |
| 35 | BR | 79.904 | 1.14 | 1.85 | 23.5 | -1: 1.95, +1: 0, +3: 0, +5: 0, +7: 0.39 |
| 36 | KR | 83.8 | 1.12 | 2.5 | 32.2 | - |
| 37 | RB | 85.4678 | 2.16 | 2.57 | 55.9 | +1: 1.48 |
| 38 | SR | 87.62 | 1.91 | 2.22 | 33.7 | +2: 1.13 |
| 39 | Y | 88.9059 | 1.62 | 2.88 | 19.8 | +3: 0.93 |
| 40 | ZR | 91.22 | 1.45 | 2.66 | 14.1 | +4: 0.8 |
| 41 | NB | 92.9064 | 1.34 | 2.58 | 10.8 | +3: 0.7, +5: 0 |
| 42 | MO | 95.94 | 1.3 | 2.57 | 9.4 | +2: 0, +3: 0, +4: 0.68, +5: 0, +6: 0.62 |
| 43 | TC | 97 | 1.27 | 2.45 | 0 | +7: 0 |
| 44 | RU | 101.07 | 1.25 | 2.5 | 8.3 | +2: 0, +3: 0.69, +4: 0.67, +6: 0, +8: 0 |
| 45 | RH | 102.906 | 1.25 | 2.55 | 8.3 | +2: 0.86, +3: 0, +4: 0 |
| 46 | PD | 106.4 | 1.28 | 2.6 | 8.9 | +2: 0.86, +4: 0 |
| 47 | AG | 107.868 | 1.34 | 2.69 | 10.3 | +1: 1.26 |
| 48 | CD | 112.4 | 1.48 | 2.79 | 13.1 | +2: 0.97 |
| 49 | IN | 114.82 | 1.44 | 2.73 | 15.7 | +1: 1.32, +3: 0.81 |
| 50 | SN | 118.69 | 1.41 | 2.56 | 16.3 | +2: 1.12, +4: 0.71 |
| 51 | SB | 121.75 | 1.4 | 2.56 | 18.4 | -3: 2.45, +3: 0, +5: 0.62 |
| 52 | TE | 127.6 | 1.36 | 2.57 | 20.5 | -2: 2.21, +2: 0, +4: 0, +6: 0.56 |
| 53 | I | 126.904 | 1.33 | 1.98 | 25.7 | -1: 2.16, +1: 0, +3: 0, +5: 0, +7: 0.5 |
| 54 | XE | 131.3 | 1.31 | 2.5 | 42.9 | - |
| 55 | CS | 132.905 | 2.35 | 2.77 | 70 | +1: 1.69 |
| 56 | BA | 137.34 | 1.98 | 2.44 | 39 | +2: 1.35 |
| 57 | LA | 138.905 | 1.69 | 2.97 | 22.5 | +3: 1.15 |
| 58 | CE | 140.12 | 1.65 | 2.93 | 21 | +3: 1.11, +4: 1.01 |
| 59 | PR | 140.908 | 1.65 | 2.92 | 20.8 | +3: 1.09, +4: 0.92 |
| 60 | ND | 144.24 | 1.64 | 2.91 | 20.6 | +3: 1.08 |
| 61 | PM | 145 | 1.63 | 2.9 | 0 | +3: 1.06 |
| 62 | SM | 150.4 | 1.62 | 2.9 | 19.9 | +2: 0, +3: 1.04 |
| 63 | EU | 151.96 | 1.85 | 2.9 | 28.9 | +2: 1.12, +3: 0 |
| 64 | GD | 157.25 | 1.61 | 2.89 | 19.9 | +3: 1.02 |
| 65 | TB | 158.925 | 1.59 | 2.86 | 19.2 | +3: 1, +4: 0 |
| 66 | DY | 162.5 | 1.59 | 2.85 | 19 | +3: 0.99 |
| 67 | HO | 164.93 | 1.58 | 2.84 | 18.7 | +3: 0.97 |
| 68 | ER | 167.26 | 1.57 | 2.83 | 18.4 | +3: 0.96 |
| 69 | TM | 168.934 | 1.56 | 2.82 | 18.1 | +2: 0, +3: 0.95 |
| 70 | YB | 173.04 | 0 | 3.04 | 24.8 | +2: 1.13, +3: 0.94 |
| 71 | LU | 174.97 | 1.56 | 2.82 | 17.8 | +3: 0.93 |
| 72 | HF | 178.49 | 1.44 | 2.67 | 13.6 | +4: 0.81 |
| 73 | TA | 180.948 | 1.44 | 2.53 | 10.9 | +5: 0.73 |
| 74 | W | 183.85 | 1.3 | 2.47 | 9.5 | +2: 0, +3: 0, +4: 0.68, +5: 0, +6: 0.64 |
| 75 | RE | 186.207 | 1.28 | 2.45 | 8.8 | +1: 0, +2: 0, +4: 0, +6: 0, +7: 0 |
| 76 | OS | 190.2 | 1.26 | 2.47 | 8.4 | +2: 0, +3: 0, +4: 0.69, +6: 0, +8: 0 |
| 77 | IR | 192.22 | 1.27 | 2.42 | 8.5 | +2: 0, +3: 0, +4: 0.66, +6: 0 |
| 78 | PT | 195.09 | 1.3 | 2.6 | 9.1 | +2: 0.96, +4: 0 |
| 79 | AU | 196.966 | 1.34 | 2.6 | 10.2 | +1: 1.37, +3: 0 |
| 80 | HG | 200.59 | 1.49 | 2.8 | 14.8 | +2: 1.1 |
| 81 | TL | 204.37 | 1.48 | 2.65 | 17.2 | +1: 1.4, +3: 0.95 |
| 82 | PB | 207.2 | 1.47 | 2.64 | 18.3 | +2: 1.2, +4: 0.84 |
| 83 | BI | 208.98 | 1.46 | 2.64 | 21.3 | +3: 1.2, +5: 0.74 |
| 84 | PO | 209 | 1.46 | 2.6 | 22.7 | +2: 0, +4: 0 |
| 85 | AT | 210 | 0 | 2.6 | 0 | -1: 0, +1: 0, +3: 0, +5: 0, +7: 0 |
| 86 | RN | 222 | 0 | 2.6 | 0 | - |
| 87 | FR | 223 | 0 | 3 | 0 | +1: 1.76 |
| 88 | RA | 226.025 | 0 | 3 | 45 | +2: 1.4 |
| 89 | AC | 227 | 0 | 2.98 | 0 | +3: 1.18 |
| 90 | TH | 232.038 | 1.65 | 2.89 | 19.9 | +3: 1.14, +4: 0.95 |
| 91 | PA | 231.036 | 0 | 2.71 | 15 | +3: 1.12, +4: 0.98, +5: 0 |
| 92 | U | 238.029 | 1.42 | 2.68 | 12.5 | +3: 1.11, +4: 0.97, +5: 0, +6: 0 |
| 93 | NP | 237.048 | 0 | 2.65 | 21.1 | +3: 1.09, +4: 0.95, +5: 0, +6: 0 |
| 94 | PU | 244 | 0 | 2.43 | 0 | +3: 1.07, +4: 0.93, +5: 0, +6: 0 |
| 95 | AM | 243 | 0 | 2.61 | 20.8 | +3: 1.06, +4: 0.92, +5: 0, +6: 0 |
| 96 | CM | 247 | 0 | 2.6 | 0 | +3: 0 |
| 97 | BK | 247 | 0 | 2.6 | 0 | +3: 0, +4: 0 |
| 98 | CF | 251 | 0 | 2.6 | 0 | +3: 0 |
| 99 | ES | 254 | 0 | 0 | 0 | - |
| 100 | FM | 257 | 0 | 0 | 0 | - |
| 101 | MD | 258 | 0 | 0 | 0 | - |
| 102 | NO | 255 | 0 | 0 | 0 | - |
| 103 | LR | 260 | 0 | 0 | 0 | - |
| 104 | KU | 261 | 0 | 0 | 0 | +4: 0 |
| 105 | HA | 262 | 0 | 0 | 0 | - |
| 106 | BS | 10.81 | 0.82 | 1.93 | 4.6 | +3: 0.2 |
| 107 | ZE | 0 | 0.82 | 1.93 | 4.6 | - |
| 108 | D | 2.00797 | 0.32 | 1.33 | 14.1 | -1: 2.08, +1: 0 |)";

// A key's place in this list is its 1-based entry number in the compiled table, so the order is
// part of the data: cv is the tenth key and row 10 of xray_entries, o-1 the thirteenth and row 13.
// Ions follow their neutral atom, except that o-2, ze and d close the list as entries 212 to 214.
// A key inserted in the middle shifts all the later ones.
constexpr const char* xray_keys = R"(h, h-1, he, li, li+1, be, be+2, b, c, cv, n, o, o-1, f, f-1, ne, na, na+1, mg, mg+2, al, al+3, si, siv, si+4, p, s, cl, cl-1, ar, k, k+1, ca, ca+2, sc, sc+3, ti, ti+2, ti+3, ti+4, v, v+2, v+3, v+5, cr, cr+2, cr+3, mn, mn+2, mn+3, mn+4, fe, fe+2, fe+3, co, co+2, co+3, ni, ni+2, ni+3, cu, cu+1, cu+2, zn, zn+2, ga, ga+3, ge, ge+4, as, se, br, br-1, kr, rb, rb+1, sr, sr+2, y, y+3, zr, zr+4, nb, nb+3, nb+5, mo, mo+3, mo+5, mo+6, tc, ru, ru+3, ru+4, rh, rh+3, rh+4, pd, pd+2, pd+4, ag, ag+1, ag+2, cd, cd+2, in, in+3, sn, sn+2, sn+4, sb, sb+3, sb+5, te, i, i-1, xe, cs, cs+1, ba, ba+2, la, la+3, ce, ce+3, ce+4, pr, pr+3, pr+4, nd, nd+3, pm, pm+3, sm, sm+3, eu, eu+2, eu+3, gd, gd+3, tb, tb+3, dy, dy+3, ho, ho+3, er, er+3, tm, tm+3, yb, yb+2, yb+3, lu, lu+3, hf, hf+4, ta, ta+5, w, w+6, re, os, os+4, ir, ir+3, ir+4, pt, pt+2, pt+4, au, au+1, au+3, hg, hg+1, hg+2, tl, tl+1, tl+3, pb, pb+2, pb+4, bi, bi+3, bi+5, po, at, rn, fr, ra, ra+2, ac, ac+3, th, th+4, pa, u, u+3, u+4, u+6, np, np+3, np+4, np+6, pu, pu+3, pu+4, pu+6, am, cm, bk, cf, o-2, ze, d)";

// entry | key | Z | a1 a2 a3 a4 | b1 b2 b3 b4 | c
constexpr const char* xray_entries = R"(| 1 | h | 1 | 0.493002 | 0.322912 | 0.140191 | 0.04081 | 10.5109 | 26.1257 | 3.14236 | 57.7997 | 0.003038 |
| 10 | cv | 6 | 2.26069 | 1.56165 | 1.05075 | 0.839259 | 22.6907 | 0.656665 | 9.75618 | 55.5949 | 0.286977 |
| 13 | o-1 | 8 | 4.1916 | 1.63969 | 1.52673 | −20.307 | 12.8573 | 4.17236 | 47.0179 | −0.01404 | 21.9412 |
| 34 | ca+2 | 20 | 15.6348 | 7.9518 | 8.4372 | 0.8537 | −0.0074 | 0.6089 | 10.3116 | 25.9905 | −14.875 |
| 52 | fe | 26 | 11.7695 | 7.3573 | 3.5222 | 2.3045 | 4.7611 | 0.3072 | 15.3535 | 76.8805 | 1.0369 |
| 54 | fe+3 | 26 | 11.1764 | 7.3863 | 3.3948 | 0.0724 | 4.6147 | 0.3005 | 11.6729 | 38.5566 | 0.9707 |
| 89 | mo+6 | 42 | 17.8871 | 11.175 | 6.57891 | 0 | 1.03649 | 8.48061 | 0.058881 | 0 | 0.344941 |
| 211 | cf | 98 | 36.9185 | 25.1995 | 18.3317 | 4.24391 | 0.437533 | 3.00775 | 12.4044 | 83.7881 | 13.2674 |
| 212 | o-2 | 8 | 4.758 | 3.637 | 0 | 0 | 7.831 | 30.05 | 0 | 0 | 1.594 |
| 213 | ze | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 214 | d | 1 | 0.493002 | 0.322912 | 0.140191 | 0.04081 | 10.5109 | 26.1257 | 3.14236 | 57.7997 | 0.003038 |)";

// Neutral atoms only, without ions. Up to bk the place in the list equals the atomic number (fe is
// 26, u is 92, bk is 97); ze then takes place 98, so the rule ends there and the list has neither
// cf nor d.
constexpr const char* anomalous_keys = R"(h, he, li, be, b, c, n, o, f, ne, na, mg, al, si, p, s, cl, ar, k, ca, sc, ti, v, cr, mn, fe, co, ni, cu, zn, ga, ge, as, se, br, kr, rb, sr, y, zr, nb, mo, tc, ru, rh, pd, ag, cd, in, sn, sb, te, i, xe, cs, ba, la, ce, pr, nd, pm, sm, eu, gd, tb, dy, ho, er, tm, yb, lu, hf, ta, w, re, os, ir, pt, au, hg, tl, pb, bi, po, at, rn, fr, ra, ac, th, pa, u, np, pu, am, cm, bk, ze)";

// entry | key | f' Cr Fe Cu Mo Ag | f'' Cr Fe Cu Mo Ag
constexpr const char* anomalous_entries = R"(| 1 | h | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 3 | li | 0.002 | 0.002 | 0.001 | 0 | 0 | 0.001 | 0.001 | 0 | 0 | 0 |
| 6 | c | 0.035 | 0.026 | 0.017 | 0.002 | 0 | 0.021 | 0.015 | 0.009 | 0.002 | 0.001 |
| 23 | v | −3.841 | −0.896 | 0.035 | 0.267 | 0.194 | 0.459 | 3.07 | 2.11 | 0.53 | 0.338 |
| 26 | fe | −1.339 | −2.095 | −1.179 | 0.301 | 0.244 | 0.764 | 0.566 | 3.204 | 0.845 | 0.545 |
| 29 | cu | −0.795 | −1.129 | −2.019 | 0.263 | 0.265 | 1.196 | 0.888 | 0.589 | 1.266 | 0.826 |
| 40 | zr | 0.007 | −0.061 | −0.314 | −2.965 | −0.639 | 4.422 | 3.329 | 2.245 | 0.56 | 2.63 |
| 44 | ru | −0.27 | −0.039 | −0.105 | −1.42 | −5.524 | 6.406 | 4.854 | 3.296 | 0.836 | 3.651 |
| 92 | u | −10.93 | −7.126 | −5.359 | −10.673 | −6.735 | 23.121 | 18.879 | 13.409 | 9.654 | 10.637 |
| 97 | bk | −14.827 | −10.539 | −6.498 | −7.99 | −7.485 | 26.801 | 21.942 | 16.317 | 4.908 | 7.931 |
| 98 | ze | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |)";

// entry | Symb | Kalpha1 | Kalpha2 | Kbeta
constexpr const char* targets = R"(| 1 | CR | 2.28988 | 2.29428 | 2.0848 |
| 2 | FE | 1.93631 | 1.94043 | 1.7565 |
| 3 | CU | 1.54059 | 1.54431 | 1.3922 |
| 4 | MO | 0.70932 | 0.7136 | 0.63225 |
| 5 | AG | 0.55942 | 0.5638 | 0.49708 |
| 6 | CO | 1.78919 | 1.79321 | 1.62083 |
| 7 | NI | 1.65805 | 1.66199 | 1.50017 |)";

// Each key is four characters wide, and the quotes are there to keep the trailing blank of keys
// such as "MV0 ". JHO2 stands twice, as rows 111 and 112, and both must stay: dropping one would
// move JHO3 away from row 113 and make the size check of 119 fail.
constexpr const char* j0_keys = R"("MSC0", "MSC1", "MSC2", "MTI0", "MTI1", "MTI2", "MTI3", "MV0 ", "MV1 ", "MV2 ", "MV3 ", "MV4 ", "MCR0", "MCR1", "MCR2", "MCR3", "MCR4", "MMN0", "MMN1", "MMN2", "MMN3", "MMN4", "MMN5", "MFE0", "MFE1", "MFE2", "MFE3", "MFE4", "MCO0", "MCO1", "MCO2", "MCO3", "MCO4", "MNI0", "MNI1", "MNI2", "MNI3", "MNI4", "MCU0", "MCU1", "MCU2", "MCU3", "MCU4", "MY0 ", "MZR0", "MZR1", "MNB0", "MNB1", "MMO0", "MMO1", "MTC0", "MTC1", "MRU0", "MRU1", "MRH0", "MRH1", "MPD0", "MPD1", "MCE2", "MND2", "MND3", "MSM2", "MSM3", "MEU2", "MEU3", "MGD2", "MGD3", "MTB2", "MTB3", "MDY2", "MDY3", "MHO2", "MHO3", "MER2", "MER3", "MTM2", "MTM3", "MYB2", "MYB3", "MU3 ", "MU4 ", "MU5 ", "MNP3", "MNP4", "MNP5", "MNP6", "MPU3", "MPU4", "MPU5", "MPU6", "MAM2", "MAM3", "MAM4", "MAM5", "MAM6", "MAM7", "MPR3", "MO1 ", "MXX1", "MXX2", "JCE2", "JCE3", "JPR3", "JND2", "JND3", "JGD3", "JTB2", "JTB3", "JDY2", "JDY3", "JHO2", "JHO2", "JHO3", "JER2", "JER3", "JTM2", "JTM3", "JYB3", "JO1 ")";
// One list serves both the j2 and the j4 table, whose rows run in the same order. It follows the
// first 97 keys of j0_keys without their leading M and refilled with blanks to four characters, so
// "MHO3" and "HO3 " are both row 73.
constexpr const char* j2_j4_keys = R"("SC0 ", "SC1 ", "SC2 ", "TI0 ", "TI1 ", "TI2 ", "TI3 ", "V0  ", "V1  ", "V2  ", "V3  ", "V4  ", "CR0 ", "CR1 ", "CR2 ", "CR3 ", "CR4 ", "MN0 ", "MN1 ", "MN2 ", "MN3 ", "MN4 ", "MN5 ", "FE0 ", "FE1 ", "FE2 ", "FE3 ", "FE4 ", "CO0 ", "CO1 ", "CO2 ", "CO3 ", "CO4 ", "NI0 ", "NI1 ", "NI2 ", "NI3 ", "NI4 ", "CU0 ", "CU1 ", "CU2 ", "CU3 ", "CU4 ", "Y0  ", "ZR0 ", "ZR1 ", "NB0 ", "NB1 ", "MO0 ", "MO1 ", "TC0 ", "TC1 ", "RU0 ", "RU1 ", "RH0 ", "RH1 ", "PD0 ", "PD1 ", "CE2 ", "ND2 ", "ND3 ", "SM2 ", "SM3 ", "EU2 ", "EU3 ", "GD2 ", "GD3 ", "TB2 ", "TB3 ", "DY2 ", "DY3 ", "HO2 ", "HO3 ", "ER2 ", "ER3 ", "TM2 ", "TM3 ", "YB2 ", "YB3 ", "U3  ", "U4  ", "U5  ", "NP3 ", "NP4 ", "NP5 ", "NP6 ", "PU3 ", "PU4 ", "PU5 ", "PU6 ", "AM2 ", "AM3 ", "AM4 ", "AM5 ", "AM6 ", "AM7 ", "PR3 ")";
// These are the last 39 keys of j2_j4_keys, numbered again from 1: row r here is row r + 58 there.
// "HO3 " is row 73 in that list and row 15 in this one, so a row number means nothing without its
// table.
constexpr const char* j6_keys = R"("CE2 ", "ND2 ", "ND3 ", "SM2 ", "SM3 ", "EU2 ", "EU3 ", "GD2 ", "GD3 ", "TB2 ", "TB3 ", "DY2 ", "DY3 ", "HO2 ", "HO3 ", "ER2 ", "ER3 ", "TM2 ", "TM3 ", "YB2 ", "YB3 ", "U3  ", "U4  ", "U5  ", "NP3 ", "NP4 ", "NP5 ", "NP6 ", "PU3 ", "PU4 ", "PU5 ", "PU6 ", "AM2 ", "AM3 ", "AM4 ", "AM5 ", "AM6 ", "AM7 ", "PR3 ")";

// table | row | "key" | A a B b C c D
constexpr const char* magff_rows = R"(| ⟨j0⟩ | 1 | "MSC0" | 0.2512 | 90.0296 | 0.329 | 39.4021 | 0.4235 | 14.3222 | -0.0043 |
| ⟨j0⟩ | 3 | "MSC2" | 0.5048 | 31.4035 | 0.5186 | 10.9897 | -0.0241 | 1.1831 | 0 |
| ⟨j0⟩ | 15 | "MCR2" | 1.2024 | -0.0055 | 0.4158 | 20.5475 | 0.6032 | 6.956 | -1.2218 |
| ⟨j0⟩ | 20 | "MMN2" | 0.422 | 17.684 | 0.5948 | 6.005 | 0.0043 | -0.609 | -0.0219 |
| ⟨j0⟩ | 21 | "MMN3" | 0.4198 | 14.2829 | 0.6054 | 5.4689 | 0.9241 | -0.0088 | -0.9498 |
| ⟨j0⟩ | 23 | "MMN5" | 0.7405 | 5.07409 | 0.29237 | 11.66547 | -1.78834 | 0.00593 | 1.75568 |
| ⟨j0⟩ | 27 | "MFE3" | 0.3972 | 13.2442 | 0.6295 | 4.9034 | -0.0314 | 0.3496 | 0.0044 |
| ⟨j0⟩ | 73 | "MHO3" | 0.0566 | 18.3176 | 0.3365 | 7.688 | 0.6317 | 2.9427 | -0.0248 |
| ⟨j0⟩ | 81 | "MU4 " | 0.3291 | 23.5475 | 1.0836 | 8.454 | -0.434 | 4.1196 | 0.0214 |
| ⟨j0⟩ | 97 | "MPR3" | 0.0504 | 24.9989 | 0.2572 | 12.0377 | 0.7142 | 5.0039 | -0.0219 |
| ⟨j0⟩ | 98 | "MO1 " | 0.115285 | 85.1973 | 0.556229 | 25.2522 | 0.332476 | 6.36207 | -0.00460676 |
| ⟨j0⟩ | 99 | "MXX1" | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| ⟨j0⟩ | 100 | "MXX2" | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| ⟨j0⟩ | 101 | "JCE2" | 0.031972 | 8.926222 | 0.265792 | 7.67851 | 0.682151 | 2.329783 | 0.020578 |
| ⟨j0⟩ | 102 | "JCE3" | 0.051183 | 6.115375 | 0.277738 | 7.952485 | 0.654079 | 2.287 | 0.016355 |
| ⟨j0⟩ | 103 | "JPR3" | 0.023288 | 0.582954 | 0.349391 | 5.601756 | 0.615363 | 1.932779 | 0.011454 |
| ⟨j0⟩ | 104 | "JND2" | 0.089354 | 2.282004 | 0.206157 | 1.708607 | 0.669916 | 2.297662 | 0.04839 |
| ⟨j0⟩ | 105 | "JND3" | 0.073287 | 4.412361 | 0.371485 | 4.019648 | 0.539459 | 1.557985 | 0.017335 |
| ⟨j0⟩ | 106 | "JGD3" | 0.060537 | 10.775218 | 0.271475 | 13.097898 | 0.665241 | 3.162837 | 0.001566 |
| ⟨j0⟩ | 107 | "JTB2" | 0.049801 | 18.734161 | 0.277437 | 10.084129 | 0.661194 | 2.745624 | 0.010774 |
| ⟨j0⟩ | 108 | "JTB3" | 0.049792 | 15.112189 | 0.270644 | 9.158312 | 0.679388 | 2.88026 | -0.000131 |
| ⟨j0⟩ | 109 | "JDY2" | 0.175586 | 5.938148 | 0.228867 | 11.464046 | 0.583298 | 2.167554 | 0.011186 |
| ⟨j0⟩ | 110 | "JDY3" | 0.146536 | 12.639305 | 0.375822 | 5.511785 | 0.515731 | 2.090789 | 0.093576 |
| ⟨j0⟩ | 111 | "JHO2" | 0.023234 | 0.70324 | 0.270745 | 9.993475 | 0.677581 | 2.521403 | 0.027101 |
| ⟨j0⟩ | 112 | "JHO2" | 0.023234 | 0.70324 | 0.270745 | 9.993475 | 0.677581 | 2.521403 | 0.027101 |
| ⟨j0⟩ | 113 | "JHO3" | 0.043204 | 0.910121 | 0.279392 | 8.683387 | 0.668537 | 2.417518 | 0.008207 |
| ⟨j0⟩ | 114 | "JER2" | 0.037734 | 6.081446 | 0.256447 | 9.598846 | 0.679204 | 2.139296 | 0.025543 |
| ⟨j0⟩ | 115 | "JER3" | 0.038871 | 5.311772 | 0.259781 | 8.173226 | 0.678414 | 2.082836 | 0.022169 |
| ⟨j0⟩ | 116 | "JTM2" | 0.03767 | 4.455198 | 0.254184 | 9.151058 | 0.677308 | 2.021746 | 0.029718 |
| ⟨j0⟩ | 117 | "JTM3" | 0.028279 | 2.291633 | 0.265583 | 7.7767 | 0.67572 | 2.018924 | 0.029883 |
| ⟨j0⟩ | 118 | "JYB3" | 0.09238 | 2.046342 | 0.258408 | 7.471918 | 0.609716 | 1.913869 | 0.038824 |
| ⟨j0⟩ | 119 | "JO1 " | 0.115285 | 85.1973 | 0.556229 | 25.2522 | 0.332476 | 6.36207 | -0.00460676 |
| ⟨j2⟩ | 1 | "SC0 " | 10.8172 | 54.327 | 4.7353 | 14.847 | 0.6071 | 4.218 | 0.0011 |
| ⟨j2⟩ | 23 | "MN5 " | -0.11904 | 6.59893 | -0.23941 | 10.73086 | 0.35048 | 1.49116 | 0.00776 |
| ⟨j2⟩ | 27 | "FE3 " | 1.3602 | 11.998 | 1.5188 | 5.003 | 0.4705 | 1.991 | 0.0038 |
| ⟨j2⟩ | 37 | "NI3 " | 1.1612 | 7.7 | 1.0027 | 3.263 | 0.2719 | 1.378 | 0.0025 |
| ⟨j2⟩ | 38 | "NI4 " | 1.1612 | 7.7 | 1.0027 | 3.263 | 0.2719 | 1.378 | 0.0025 |
| ⟨j2⟩ | 73 | "HO3 " | 0.2188 | 18.516 | 1.024 | 6.707 | 0.9251 | 2.161 | 0.0268 |
| ⟨j2⟩ | 81 | "U4  " | 3.7449 | 13.894 | 2.6453 | 4.863 | -0.5218 | 3.192 | 0.0009 |
| ⟨j2⟩ | 97 | "PR3 " | 0.8734 | 18.9876 | 1.5594 | 6.0872 | 0.8142 | 2.415 | 0.0111 |
| ⟨j4⟩ | 1 | "SC0 " | 1.342 | 10.2 | 0.3837 | 3.079 | 0.0468 | 0.118 | -0.0328 |
| ⟨j4⟩ | 23 | "MN5 " | 0.19236 | 0.32487 | 1.67062 | 6.65663 | -1.82036 | 6.19424 | -0.04334 |
| ⟨j4⟩ | 27 | "FE3 " | -0.5507 | 11.493 | 0.2153 | 4.906 | 0.3468 | 1.523 | 0.0095 |
| ⟨j4⟩ | 73 | "HO3 " | -0.2717 | 9.731 | 0.0474 | 4.638 | 0.2292 | 1.047 | 0.0124 |
| ⟨j4⟩ | 81 | "U4  " | -1.054 | 16.605 | 0.4339 | 6.512 | 0.6746 | 2.599 | -0.0011 |
| ⟨j4⟩ | 87 | "PU3 " | -0.7014 | 16.369 | -0.1162 | 6.697 | 0.7778 | 2.45 | 0 |
| ⟨j4⟩ | 97 | "PR3 " | -0.397 | 10.9919 | 0.0818 | 5.9897 | 0.3656 | 1.5021 | 0.011 |
| ⟨j6⟩ | 1 | "CE2 " | -0.1212 | 7.994 | -0.0639 | 4.024 | 0.1519 | 1.096 | 0.0078 |
| ⟨j6⟩ | 15 | "HO3 " | -0.0289 | 6.05 | -0.1545 | 2.23 | 0.155 | 1.26 | 0.0177 |
| ⟨j6⟩ | 19 | "TM3 " | -0.0727 | 4.073 | 0.0243 | 0.689 | 3.9459 | 0.002 | -3.9076 |
| ⟨j6⟩ | 23 | "U4  " | -0.1793 | 11.896 | -0.2269 | 5.428 | 0.3291 | 1.701 | 0.003 |
| ⟨j6⟩ | 39 | "PR3 " | -0.0224 | 7.9931 | -0.1202 | 3.9406 | 0.1299 | 0.8938 | 0.0051 |)";

// Values stored on purpose other than as printed above: deuterium's weight is
// its atomic mass (not hydrogen's 1.00797 plus one); boron-11's weight and
// cross-sections and deuterium's cross-sections are the isotopes' (boron's
// 10.81, 1.7 b and 767 b and deuterium's zeros are printed); samarium's scattering
// length is the published 0.80 fm in 10^-12 cm; the weights of RA and NP are
// the seven-digit values that the full table prints to six.
struct Deviation {
  // Spelled as in the markdown cells, in upper case and without padding, because deviation()
  // compares it with the trimmed cell and not with the blank-padded symbol of the compiled table.
  const char* symbol;
  // One of the labels the tests pass to expected(): weight, b, incoherent or absorption. It is
  // matched as plain text, so an entry with any other label is never found and the printed value
  // stays in force.
  const char* field;
  // Takes the place of the printed number and is compared for exact equality, so it needs all the
  // digits of the compiled value.
  float stored;
};
// An entry holds for every test that looks up its symbol and field: the weight of D is replaced
// both in the full element table and in the representative records. RA and NP occur only in the
// full table, while the b of SM is read only from the records.
constexpr Deviation deviations[] = {
    {"D", "weight", 2.0141f},
    {"D", "incoherent", 2.05f},
    {"D", "absorption", 0.000519f},
    {"BS", "weight", 11.009306f},
    {"BS", "incoherent", 0.21f},
    {"BS", "absorption", 0.0055f},
    {"SM", "b", 0.08f},
    {"RA", "weight", 226.0254f},
    {"NP", "weight", 237.0482f},
};

// ------------------------------------------------------------ parsing

std::string trim(std::string_view s) {
  // Only blanks are stripped; a tab or a carriage return stays in the text and would make number()
  // report the cell.
  const std::size_t a = s.find_first_not_of(' ');
  // Text that is empty or all blanks has to leave here, since substr with a start of npos would
  // throw.
  if (a == std::string_view::npos) return "";
  // A non-blank character is known to exist by now, so this search cannot fail. For " ab " a is 1
  // and b is 2, and the length b - a + 1 is 2.
  const std::size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// U+2212 (the typographic minus) written as an ASCII hyphen.
std::string ascii_minus(std::string s) {
  // The three UTF-8 bytes of the sign. strtof knows only the ASCII hyphen and would stop at the
  // first of these bytes.
  const std::string minus = "\xE2\x88\x92";
  // Each pass shortens the text by two bytes and the hyphen put in cannot form the sign again, so
  // the loop ends. The nine bytes of "−20.307" become the seven of "-20.307".
  for (std::size_t p; (p = s.find(minus)) != std::string::npos;) s.replace(p, minus.size(), "-");
  return s;
}

// Reads one printed cell as float32. strtof converts the decimal text straight to float with no
// double in between, which is what lets the tests compare with the compiled float values by plain
// equality instead of a tolerance. A leading plus sign, as in the oxidation state "+4", is
// accepted.
float number(const std::string& text) {
  const std::string t = ascii_minus(trim(text));
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  // The whole cell must be consumed, so "1.2x" is reported. The test for empty text is needed as
  // well: with nothing to read, end stays at the start, where it already points at the terminating
  // zero. The failure is not fatal, and the value read so far is still returned.
  EXPECT_TRUE(!t.empty() && *end == '\0') << "not a number: '" << text << "'";
  return v;
}

// Goes through float, which holds whole numbers exactly far beyond the record numbers, charges and
// atomic numbers used here. "+3" gives 3 and "-1" gives -1; a fraction would be cut toward zero
// without a report.
int integer(const std::string& text) { return static_cast<int>(number(text)); }

// Splits a raw string block into its rows. Lines that hold only blanks are dropped, so cells()
// gets no empty row; the rows kept are not trimmed, and the last one needs no newline after it.
std::vector<std::string> lines(const char* block) {
  std::vector<std::string> out;
  std::istringstream in(block);
  for (std::string l; std::getline(in, l);)
    if (!trim(l).empty()) out.push_back(l);
  return out;
}

// Cells of a markdown row "| a | b |", trimmed.
std::vector<std::string> cells(const std::string& row) {
  // The trimmed row has to begin and end with a pipe. The caller checks the number of cells, since
  // a row with a missing or an extra pipe still splits without complaint.
  std::vector<std::string> out;
  std::string r = trim(row);
  // Removes the outer pipes, which would otherwise give an empty cell at each end. "| 2 | HE |"
  // becomes " 2 | HE " and then the two cells "2" and "HE".
  r = r.substr(1, r.size() - 2);
  std::size_t start = 0;
  // An empty cell is kept as an empty string, so the cells after it hold their column numbers.
  for (std::size_t p; (p = r.find('|', start)) != std::string::npos; start = p + 1) out.push_back(trim(r.substr(start, p - start)));
  // What follows the last inner pipe is a cell too, and the loop stops before it.
  out.push_back(trim(r.substr(start)));
  return out;
}

// Like cells(), but for any separator and without outer marks to remove. Text that lacks the
// separator comes back as one piece, and empty pieces are kept. "-1: 2.08, +1: 0" splits at the
// comma into two slots, and the first of them at the colon into "-1" and "2.08".
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + 1) out.push_back(trim(s.substr(start, p - start)));
  out.push_back(trim(s.substr(start)));
  return out;
}

// "fe, fe+2, d" or "\"MSC0\", \"MV0 \"": the keys, quotes removed, blanks kept inside quotes.
std::vector<std::string> key_list(const char* text) {
  // split() trims each piece while its quotes are still on, so only the blanks outside the quotes
  // are lost. Taking the quotes off first would turn "MV0 " into a key of three characters that no
  // longer equals the table's.
  std::vector<std::string> out;
  for (const std::string& k : split(text, ',')) {
    // The length test keeps a lone quote mark from making size() - 2 wrap round. Unquoted keys, as
    // in the X-ray lists, pass unchanged.
    if (k.size() >= 2 && k.front() == '"') out.push_back(k.substr(1, k.size() - 2));
    else out.push_back(k);
  }
  return out;
}

// Gives text the full width of a fixed-length table field, whose view() includes the trailing
// blanks: "H" at width 2 becomes "H ". resize also cuts text that is longer than n, so the width
// passed must be at least that of the longest value.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Looks through the short list in order and returns the first entry that agrees in both symbol and
// field. The pointer refers to the constant array and stays valid; null is the usual answer and
// means that the printed value holds.
const Deviation* deviation(std::string_view symbol, std::string_view field) {
  for (const Deviation& d : deviations)
    if (symbol == d.symbol && field == d.field) return &d;
  return nullptr;
}

// The value expected in the compiled table for a printed one.
float expected(std::string_view symbol, std::string_view field, float printed) {
  // For D and "weight" the printed 2.00797 is replaced by 2.0141; for H the lookup finds nothing
  // and the printed 1.00797 goes through.
  const Deviation* d = deviation(symbol, field);
  return d ? d->stored : printed;
}

// Fixture of all the tests here. The tables are global objects and the fixture has no members, so
// the tests reach them directly by name.
class GivenRows : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test, so any one of them can be run alone or in any order.
  // The setters are therefore called again for every test of a full run, and there is no matching
  // teardown.
  void SetUp() override {
    Set_Element_Table();
    Set_Xray_FF_Table();
    Set_Anomalous_Table();
    Set_MagFF_Tables();
  }
};

// ------------------------------------------------------------ tests

TEST_F(GivenRows, ElementSymbolsInOrder) {
  // Reading words with >> splits at any run of blanks, so the spacing of the list does not matter.
  std::istringstream in(element_symbols);
  int i = 0;
  for (std::string s; in >> s;) {
    // Raised before its first use because the records count from 1: H is record 1 and D is record
    // 108.
    ++i;
    // A fatal check, since the next line dereferences the row.
    ASSERT_NE(Element_Table.row(i), nullptr) << i;
    EXPECT_EQ(Element_Table.row(i)->Symbol.view(), padded(s, 2)) << "record " << i;
  }
  // Without the count, a symbol missing from the end of the list would go unnoticed, because the
  // loop only looks at the words it finds.
  EXPECT_EQ(i, 108);
}

TEST_F(GivenRows, ElementWeightsRadiiVolumesAndStates) {
  // Counts the rows that got as far as the comparisons. The final check against 108 then fails if
  // the block is empty or has lost a line, cases in which the loop alone would pass.
  int n = 0;
  for (const std::string& l : lines(element_table)) {
    const std::vector<std::string> c = cells(l);
    // Fatal, because the cells are indexed up to c[6] below. The seven are record, symbol, weight,
    // covalent radius, Waals radius, volume and the list of states.
    ASSERT_EQ(c.size(), 7u) << l;
    // The record is taken from the row itself and not from its position, so moving rows about in
    // the block changes nothing.
    const int rec = integer(c[0]);
    const Element_Data_Type* e = Element_Table.row(rec);
    ASSERT_NE(e, nullptr) << l;
    ++n;
    EXPECT_EQ(e->Symbol.view(), padded(c[1], 2)) << l;
    // The weight is the one column of this block that goes through expected(); D, BS, RA and NP
    // have an entry for it, and the other symbols must match the printed figure.
    EXPECT_EQ(e->Atomic_Weight, expected(c[1], "weight", number(c[2]))) << l;
    EXPECT_EQ(e->Covalent_Radius, number(c[3])) << l;
    EXPECT_EQ(e->Waals_Radius, number(c[4])) << l;
    EXPECT_EQ(e->Atomic_Volume, number(c[5])) << l;
    std::size_t k = 0;
    // A lone hyphen marks an element without states, as for HE. A negative state such as "-1:
    // 1.36" is longer and does not equal it.
    if (c[6] != "-") {
      // Slots are compared in printed order, which need not be sorted: C lists +2, -4 and +4 and
      // must have them in exactly that order.
      for (const std::string& slot : split(c[6], ',')) {
        const std::vector<std::string> sr = split(slot, ':');
        ASSERT_EQ(sr.size(), 2u) << l;
        // The record has five slots, so a sixth printed state must stop the test before it indexes
        // past the arrays.
        ASSERT_LT(k, 5u) << l;
        EXPECT_EQ(e->Oxidation_States[k], integer(sr[0])) << l << " slot " << k + 1;
        EXPECT_EQ(e->Ionic_Radii[k], number(sr[1])) << l << " slot " << k + 1;
        ++k;
      }
    }
    // Goes on from where the printed states ended, and the slots left over must hold zeros. FE
    // prints two states, so slots 3 to 5 are checked here; N prints five and leaves nothing for
    // this loop.
    for (; k < 5; ++k) {
      EXPECT_EQ(e->Oxidation_States[k], 0) << l << " slot " << k + 1;
      EXPECT_EQ(e->Ionic_Radii[k], 0.0f) << l << " slot " << k + 1;
    }
  }
  EXPECT_EQ(n, 108);
}

TEST_F(GivenRows, ElementRepresentativeRecords) {
  // Counts the rows compared; the block has twelve.
  int n = 0;
  for (const std::string& l : lines(element_records)) {
    const std::vector<std::string> c = cells(l);
    // The columns are read by fixed position up to c[12], so the number of cells has to be right
    // before any is used.
    ASSERT_EQ(c.size(), 13u) << l;
    const Element_Data_Type* e = Element_Table.row(integer(c[0]));
    ASSERT_NE(e, nullptr) << l;
    ++n;
    // Refers into c and so is good only within this pass; it serves as the key for the deviation
    // lookups below.
    const std::string& sym = c[1];
    EXPECT_EQ(e->Symbol.view(), padded(sym, 2)) << l;
    // The word blank stands for an empty name, as for KU and HA. Other names lose their quotes:
    // "Iron" in quotes has six characters and gives the four from position 1.
    const std::string name = c[2] == "blank" ? "" : c[2].substr(1, c[2].size() - 2);
    EXPECT_EQ(e->Name.view(), padded(name, 12)) << l;
    // The atomic number is not the record number for the entries after 105: BS is record 106 with
    // 5, and D is record 108 with 1.
    EXPECT_EQ(e->Atomic_Number, integer(c[3])) << l;
    EXPECT_EQ(e->Atomic_Weight, expected(sym, "weight", number(c[4]))) << l;
    EXPECT_EQ(e->Covalent_Radius, number(c[5])) << l;
    EXPECT_EQ(e->Waals_Radius, number(c[6])) << l;
    EXPECT_EQ(e->Atomic_Volume, number(c[7])) << l;
    // Here all five slots are printed, zeros included, unlike the full table, where unused slots
    // are left out. That is why both lists must have exactly five pieces.
    const std::vector<std::string> states = split(c[8], ','), radii = split(c[9], ',');
    ASSERT_EQ(states.size(), 5u) << l;
    ASSERT_EQ(radii.size(), 5u) << l;
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(e->Oxidation_States[k], integer(states[k])) << l << " slot " << k + 1;
      EXPECT_EQ(e->Ionic_Radii[k], number(radii[k])) << l << " slot " << k + 1;
    }
    // The printed 0.8 of SM is replaced by 0.08 through its "b" entry. The other records of this
    // block are compared with the scattering length as printed.
    EXPECT_EQ(e->Scattering_Length, expected(sym, "b", number(c[10]))) << l;
    EXPECT_EQ(e->Incoherent_Xs, expected(sym, "incoherent", number(c[11]))) << l;
    EXPECT_EQ(e->Absorption_Xs, expected(sym, "absorption", number(c[12]))) << l;
  }
  EXPECT_EQ(n, 12);
}

TEST_F(GivenRows, ElementValuesStatedInTheText) {
  // The table's own cross-sections where the sources print others, and the
  // names of unusual spelling or length.
  EXPECT_EQ(Element_Table.row(24)->Incoherent_Xs, 1.837f);
  EXPECT_EQ(Element_Table.row(32)->Incoherent_Xs, 0.17f);
  EXPECT_EQ(Element_Table.row(83)->Absorption_Xs, 0.034f);
  // Praseodymium, Protactinium and Zero-scatter fill the twelve characters exactly, so they would
  // show a field that is too narrow. The empty names of 104 and 105 are expected as twelve blanks.
  const struct { int rec; const char* name; } names[] = {
      {13, "Aluminum"}, {55, "Cesium"}, {16, "Sulfur"}, {59, "Praseodymium"}, {91, "Protactinium"},
      {104, ""}, {105, ""}, {106, "Boron-11"}, {107, "Zero-scatter"}, {108, "Deuterium"},
  };
  for (const auto& c : names) EXPECT_EQ(Element_Table.row(c.rec)->Name.view(), padded(c.name, 12)) << c.rec;
}

TEST_F(GivenRows, XrayKeysAndEntries) {
  const std::vector<std::string> keys = key_list(xray_keys);
  // Fatal, because the loop below takes keys[i - 1] for i up to 214.
  ASSERT_EQ(keys.size(), 214u);
  // Table rows count from 1 and the vector from 0. Keys are padded to the four characters of the
  // field: "h" becomes "h   ", while "fe+3" already fills it.
  for (int i = 1; i <= 214; ++i) EXPECT_EQ(Xray_FF_Table.row(i)->Symb.view(), padded(keys[i - 1], 4)) << i;
  int n = 0;
  for (const std::string& l : lines(xray_entries)) {
    const std::vector<std::string> c = cells(l);
    // Entry, key, Z, four a, four b and c make twelve cells.
    ASSERT_EQ(c.size(), 12u) << l;
    const Xray_FF_Coeff_Type* x = Xray_FF_Table.row(integer(c[0]));
    ASSERT_NE(x, nullptr) << l;
    ++n;
    EXPECT_EQ(x->Symb.view(), padded(c[1], 4)) << l;
    // An ion carries the number of its neutral atom: fe and fe+3 both have 26.
    EXPECT_EQ(x->Z, integer(c[2])) << l;
    for (int k = 0; k < 4; ++k) {
      // The a values lie in cells 3 to 6 and the b values in cells 7 to 10, so they are not
      // interleaved as the magnetic coefficients are. For k = 1 the fe row gives a2 = 7.3573 from
      // c[4] and b2 = 0.3072 from c[8].
      EXPECT_EQ(x->A[k], number(c[3 + k])) << l << " a" << k + 1;
      EXPECT_EQ(x->B[k], number(c[7 + k])) << l << " b" << k + 1;
    }
    EXPECT_EQ(x->C, number(c[11])) << l;
  }
  EXPECT_EQ(n, 11);
}

TEST_F(GivenRows, AnomalousKeysEntriesAndTargets) {
  const std::vector<std::string> keys = key_list(anomalous_keys);
  ASSERT_EQ(keys.size(), 98u);
  // These keys have no charge, so the field is two characters wide and not four as in the
  // form-factor table.
  for (int i = 1; i <= 98; ++i) EXPECT_EQ(Anomalous_Table.row(i)->Symb.view(), padded(keys[i - 1], 2)) << i;
  int n = 0;
  for (const std::string& l : lines(anomalous_entries)) {
    const std::vector<std::string> c = cells(l);
    ASSERT_EQ(c.size(), 12u) << l;
    const Anomalous_Disp_Type* a = Anomalous_Table.row(integer(c[0]));
    ASSERT_NE(a, nullptr) << l;
    ++n;
    EXPECT_EQ(a->Symb.view(), padded(c[1], 2)) << l;
    for (int k = 0; k < 5; ++k) {
      // Five columns of f' come first and five of f'' after them, both in the order Cr, Fe, Cu,
      // Mo, Ag. For fe and k = 2, the Cu column, c[4] gives -1.179 and c[9] gives 3.204.
      EXPECT_EQ(a->F_Prime[k], number(c[2 + k])) << l << " f' column " << k + 1;
      EXPECT_EQ(a->F_Double_Prime[k], number(c[7 + k])) << l << " f'' column " << k + 1;
    }
  }
  EXPECT_EQ(n, 11);
  // The counter is used again for the targets, so it has to start from zero or the check against 7
  // would include the eleven rows above.
  n = 0;
  for (const std::string& l : lines(targets)) {
    const std::vector<std::string> c = cells(l);
    ASSERT_EQ(c.size(), 5u) << l;
    // Targets 1 to 5 stand in the same order as the five columns of the anomalous entries; CO and
    // NI follow as 6 and 7 and have no column there.
    const Xray_Target_Type* t = Xray_Target_Table.row(integer(c[0]));
    ASSERT_NE(t, nullptr) << l;
    ++n;
    // Compared without padding, as each of the seven symbols has two letters.
    EXPECT_EQ(t->Symb, c[1]) << l;
    EXPECT_EQ(t->Kalpha1, number(c[2])) << l;
    EXPECT_EQ(t->Kalpha2, number(c[3])) << l;
    EXPECT_EQ(t->Kbeta, number(c[4])) << l;
  }
  EXPECT_EQ(n, 7);
}

TEST_F(GivenRows, MagneticKeysAndRows) {
  // These keys already have their full width from the quoted lists, so they are compared below
  // without padded().
  const std::vector<std::string> k0 = key_list(j0_keys), k2 = key_list(j2_j4_keys), k6 = key_list(j6_keys);
  ASSERT_EQ(k0.size(), 119u);
  ASSERT_EQ(k2.size(), 97u);
  ASSERT_EQ(k6.size(), 39u);
  for (int r = 1; r <= 119; ++r) EXPECT_EQ(MagFF_J0_Table.row(r)->Symbol.view(), k0[r - 1]) << r;
  // A single loop covers both tables because they share one key list; a row out of step in either
  // shows up under its own number.
  for (int r = 1; r <= 97; ++r) {
    EXPECT_EQ(MagFF_J2_Table.row(r)->Symbol.view(), k2[r - 1]) << r;
    EXPECT_EQ(MagFF_J4_Table.row(r)->Symbol.view(), k2[r - 1]) << r;
  }
  for (int r = 1; r <= 39; ++r) EXPECT_EQ(MagFF_J6_Table.row(r)->Symbol.view(), k6[r - 1]) << r;

  int n = 0;
  for (const std::string& l : lines(magff_rows)) {
    const std::vector<std::string> c = cells(l);
    // Table name, row, quoted key and seven coefficients.
    ASSERT_EQ(c.size(), 10u) << l;
    // c[0] is the table's name, "<j0>" with angle brackets U+27E8 and U+27E9.
    const int r = integer(c[1]);
    // Only the two characters such as "j0" are searched for, so the multi-byte brackets round them
    // do not matter. A name that matches none of the four gives null, and the check below then
    // stops the test with the row shown.
    const Magnetic_FF_Coeff_Type* m = c[0].find("j0") != std::string::npos   ? MagFF_J0_Table.row(r)
                                      : c[0].find("j2") != std::string::npos ? MagFF_J2_Table.row(r)
                                      : c[0].find("j4") != std::string::npos ? MagFF_J4_Table.row(r)
                                      : c[0].find("j6") != std::string::npos ? MagFF_J6_Table.row(r)
                                                                             : nullptr;
    ASSERT_NE(m, nullptr) << l;
    ++n;
    // Taking off the quotes leaves the blank in a key such as "MU4 ", which has to match as well.
    EXPECT_EQ(m->Symbol.view(), c[2].substr(1, c[2].size() - 2)) << l;
    // The coefficients are stored as printed, each amplitude followed by its exponent and the
    // constant last: A, a, B, b, C, c, D. For "MFE3" Coeff[0] is 0.3972, Coeff[1] is 13.2442 and
    // Coeff[6] is 0.0044.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(m->Coeff[k], number(c[3 + k])) << l << " coefficient " << k + 1;
  }
  // The rows divide into 32 for j0, 8 for j2, 7 for j4 and 5 for j6.
  EXPECT_EQ(n, 52);
}

}  // namespace
