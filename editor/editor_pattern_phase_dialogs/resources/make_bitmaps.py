#!/usr/bin/python3
"""Writes the bitmaps of the Patterns and Phases dialogs: the pictures of
the five resolution-function forms of the geometry dialog (the widths they
stand for, as formulas) and the wavelength symbols of the profile-data
dialog. Drawn with matplotlib's mathtext; run with /usr/bin/python3."""
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

forms = {
    1295: [r"$H_G^2 = (U_i \tan\theta + V_i)\tan\theta + W_i$",
           r"$H_L = X_i \tan\theta + Y_i / \cos\theta + Z_i$"],
    20001: [r"$H_G^2 = (U_i \tan\theta + V_i)\tan\theta + W_i$",
            r"$H_L = (X_i\, 2\theta + Y_i)\, 2\theta + Z_i$"],
    1296: [r"$H_G^2 = (U_i\, 2\theta + V_i)\, 2\theta + W_i$",
           r"$H_L = (X_i\, 2\theta + Y_i)\, 2\theta + Z_i$"],
    20002: [r"A list of $2\theta$, $H_G(2\theta)$, $H_L(2\theta)$"],
    1297: [r"$FWHM = \sqrt{U_i \tan^2\theta + V_i \tan\theta + W_i}$",
           r"$\eta = \eta_i + X_i\, 2\theta + Y_i (2\theta)^2$"],
}
symbols = {1490: r"$\lambda_1$", 1491: r"$\lambda_2$", 1492: r"$I_2/I_1$"}


def draw(name, lines, width, height, size):
    fig = plt.figure(figsize=(width / 100, height / 100), dpi=100)
    n = len(lines)
    for k, text in enumerate(lines):
        fig.text(0.01, 1 - (k + 0.5) / n, text, fontsize=size, va="center", ha="left")
    fig.savefig(name, dpi=100, facecolor="white")
    plt.close(fig)


for number, lines in forms.items():
    draw(f"irf_{number}.png", lines, 570, 36, 10)
for number, text in symbols.items():
    draw(f"symbol_{number}.png", [text], 36, 18, 10)
