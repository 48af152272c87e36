#!/usr/bin/python3
"""Expected resolution listings, transcribed from the listing's description
and formatted with Python's own fixed-point formatting (a second method
beside the edit-format layer). Writes irf_listing_expected.txt: blocks
headed "=== <case>". The values are those the test sets."""

def f(w, d, v):
    s = "{:{w}.{d}f}".format(v, w=w, d=d)
    return s if len(s) <= w else "*" * w


FILE = " => Instrumental Resolution read from file: inst.irf"
TITLE = [" => Title of data: Test title", ""]


def head(res, npr):
    return [FILE] + TITLE + [" => The resolution function is IRESOL:{:4d} for profile function #{:4d}".format(res, npr),
                             "    Input resolution parameters:"]


rows = [(0.5, 1.0, 2.0, 3.0, 4.0, 5.0), (1.25, 1.5, 2.5, 3.5, 4.5, 0.0)]
coef = dict(Dtt1=7000.0, Dtt2=-2.5, Two=145.0, Zero=-5.0, Sig2=1.0, Sig1=2.0, Sig0=3.0, Gam2=0.1, Gam1=0.2,
            Gam0=0.3, A0=0.5, B0=0.6, A1=0.7, B1=0.8, Zt=1.0, D1t=2.0, D2t=3.0, xc=4.0, wc=5.0,
            A0t=0.1, B0t=0.2, A1t=0.3, B1t=0.4)
uvw = [(0.01, -0.02, 0.03, 0.04, 0.05, 0.06), (0.11, -0.12, 0.13, 0.14, 0.15, 0.16)]
out = {}

# Res 4, constant wavelength: three-column table.
L = head(4, 7) + ["", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW", ""]
for r in rows:
    L.append(f(12, 4, r[0]) + "    " + f(12, 6, r[1]) + "   " + f(12, 6, r[2]))
out["res4"] = L + [" "]

# Res 8: five columns.
L = head(8, 7) + ["", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)", ""]
for r in rows:
    L.append(f(12, 4, r[0]) + "  " + "".join("  " + f(12, 6, v) for v in r[1:5]))
out["res8"] = L + [" "]


def tof5_top(npr):
    c = coef
    return head(5, npr) + ["", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i",
                           "".join(f(14, 5, v) for v in (c["Dtt1"], c["Dtt2"], c["Two"], c["Zero"])),
                           "", "        Sig2_i        Sig1_i        Sig0_i",
                           "".join(f(14, 5, v) for v in (c["Sig2"], c["Sig1"], c["Sig0"])),
                           "", "      Gamma2_i      Gamma1_i      Gamma0_i",
                           "".join(f(14, 5, v) for v in (c["Gam2"], c["Gam1"], c["Gam0"]))]


RANGE = ["", "  => Time of flight limited to the range: [" + f(12, 2, 1000.0) + " , " + f(12, 2, 20000.0) +
         "] microseconds"]
c = coef
out["res5_notable"] = tof5_top(9) + ["", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
                                     "".join(f(14, 5, v) for v in (c["A0"], c["B0"], c["A1"], c["B1"])), ""] + RANGE
L = tof5_top(9) + ["", "      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:",
                   "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)"]
for r in rows:
    L.append(f(19, 5, r[0]) + "".join("  " + f(14, 6, v) for v in r[1:6]))
L += [" ", "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ",
      "  The calculation of the instrumental parameters are done by interpolating the above  values for each reflection"]
out["res5_tables"] = L + RANGE
out["res5_npr7"] = tof5_top(7) + RANGE
out["res5_npr13"] = tof5_top(13) + ["", "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i",
                                    "", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
                                    "".join(f(14, 5, v) for v in (c["A0"], c["B0"], c["A1"], c["B1"])), ""] + RANGE
out["res6"] = head(6, 10) + ["", "        Dtt1_i  TwoThetaBank", f(14, 5, c["Dtt1"]) + f(14, 5, c["Two"]),
                             "", "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i",
                             "".join(f(14, 5, v) for v in (c["D1t"], c["D2t"], c["xc"], c["wc"])),
                             "", "        Sig2_i        Sig1_i        Sig0_i",
                             "".join(f(14, 5, v) for v in (c["Sig2"], c["Sig1"], c["Sig0"])),
                             "", "      Gamma2_i      Gamma1_i      Gamma0_i",
                             "".join(f(14, 5, v) for v in (c["Gam2"], c["Gam1"], c["Gam0"])),
                             "", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i",
                             "".join(f(14, 5, v) for v in (c["A0"], c["B0"], c["A1"], c["B1"])), "",
                             "", "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i",
                             "".join(f(14, 5, v) for v in (c["A0t"], c["B0t"], c["A1t"], c["B1t"])), ""] + RANGE
out["res_minus1"] = head(-1, 5) + ["", "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ",
                                   "".join(f(11, 5, v) for v in uvw[0][:5]), "".join(f(11, 5, v) for v in uvw[1][:5]), ""]
out["uni2"] = head(1, 7) + [" => The resolution function is for Energy Dispersive mode",
                            " =>    Zero-inst: " + f(10, 5, c["Zero"]) + " |",
                            " =>    StE1-inst: " + f(10, 5, c["Dtt1"]) + "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2",
                            " =>    StE2-inst: " + f(10, 5, c["Dtt2"]) + " |",
                            "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W",
                            "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)",
                            "    Strains affect U and Sizes affect W in energy space",
                            "", "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
                            "".join(f(11, 5, v) for v in uvw[0]), "".join(f(11, 5, v) for v in uvw[1]), ""]
with open("irf_listing_expected.txt", "w") as fh:
    for k, v in out.items():
        fh.write("=== " + k + "\n" + "\n".join(v) + "\n")
