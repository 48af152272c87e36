#!/usr/bin/python3
"""Reference erfc(x) and e^z·E1(z) from mpmath at 40 digits.

erfc_ref.txt: lines "<x> <erfc(x)>" over [-5, 26.5] (erfc stays a normal
double up to 26.5).
e1_ref.txt: lines "<re> <im> <re f> <im f> <kind>", f = e^z·E1(z) on the
principal branch, taken from above (Im z -> +0) on the negative real axis.
kind 0: grid of radii around |z| = 10 and 20 (and inside and beyond) at angles
in both half-planes, including near and on the negative real axis;
kind 1: the named points (0.5, 0), (15, 0), (-15, 0), (-25, 0).
Run: /usr/bin/python3 gen_erfc_e1.py   (writes both files beside itself)
"""
import os

import mpmath as mp

mp.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))


def e1_scaled(z):
    z = mp.mpc(z)
    if z.imag == 0 and z.real < 0:
        # mpmath's E1 on the cut is the value from above: -Ei(x) - i·pi.
        v = mp.e1(z)
        assert v.imag < 0
    else:
        v = mp.e1(z)
    return mp.exp(z) * v


def main():
    with open(os.path.join(HERE, "erfc_ref.txt"), "w") as f:
        f.write("# x erfc(x), mpmath 40 digits\n")
        xs = [mp.mpf(i) / 8 for i in range(-40, 0)] + [mp.mpf(i) / 4 for i in range(0, 107)]
        for x in xs:
            f.write(f"{float(x):.17e} {mp.nstr(mp.erfc(x), 20, min_fixed=1, max_fixed=0)}\n")

    radii = [0.5, 3, 9.9, 10.1, 15, 19.9, 20.1, 25, 40]
    angles = [0, 30, 60, 90, 120, 150, 170, 178, 180, -30, -90, -150, -170, -178]
    with open(os.path.join(HERE, "e1_ref.txt"), "w") as f:
        f.write("# re(z) im(z) re(e^z E1(z)) im(e^z E1(z)) kind, mpmath 40 digits\n")
        for r in radii:
            for a in angles:
                if a == 180:
                    z = complex(-r, 0.0)
                else:
                    z = complex(mp.mpf(r) * mp.cos(mp.radians(a)), mp.mpf(r) * mp.sin(mp.radians(a)))
                v = e1_scaled(mp.mpc(z.real, z.imag))
                f.write(f"{z.real:.17e} {z.imag:.17e} {mp.nstr(v.real, 20)} {mp.nstr(v.imag, 20)} 0\n")
        for z in [complex(0.5, 0), complex(15, 0), complex(-15, 0), complex(-25, 0)]:
            v = e1_scaled(mp.mpc(z.real, z.imag))
            f.write(f"{z.real:.17e} {z.imag:.17e} {mp.nstr(v.real, 20)} {mp.nstr(v.imag, 20)} 1\n")


if __name__ == "__main__":
    main()
