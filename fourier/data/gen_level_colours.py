#!/usr/bin/python3
"""Writes fourier/level_colours.cpp, the two built-in sets of contour-level
colours (level 1 first, red, green and blue 0..255).

  python3 gen_level_colours.py            writes the file
  python3 gen_level_colours.py --check    compares it
"""
import os
import sys

SET_1 = [(128, 255, 255), (55, 255, 255), (0, 255, 255), (181, 218, 255), (77, 166, 255),
         (6, 131, 255), (153, 153, 255), (94, 94, 255), (0, 0, 249), (0, 0, 170),
         (231, 81, 16), (241, 107, 50), (255, 128, 0), (255, 152, 49), (230, 169, 9),
         (247, 189, 36), (249, 205, 89), (206, 191, 2), (251, 232, 2), (254, 240, 73)]
SET_2 = [(68, 120, 57), (73, 150, 57), (76, 186, 54), (44, 252, 3), (166, 163, 72),
         (199, 194, 55), (224, 218, 33), (250, 242, 0), (120, 48, 6), (158, 67, 14),
         (214, 91, 19), (250, 144, 82), (238, 167, 242), (223, 99, 230), (226, 50, 235),
         (242, 3, 255), (31, 95, 115), (37, 132, 161), (18, 161, 204), (3, 204, 255)]


def table(name, rows):
    out = "const std::array<Rgb, 20> %s{{\n" % name
    for i in range(0, 20, 5):
        out += "    " + " ".join("{%d, %d, %d}," % c for c in rows[i:i + 5]) + "\n"
    return out + "}};\n"


def source():
    return ("// The contour-level colour sets, as tables of red, green and blue.\n"
            "// Written by data/gen_level_colours.py: edit the script, not this file.\n"
            "#include \"fourier/settings.h\"\n\nnamespace qv::fourier {\n\n" + table("Level_Colour_Set_1", SET_1) +
            "\n" + table("Level_Colour_Set_2", SET_2) + "\n}  // namespace qv::fourier\n")


def main():
    assert len(SET_1) == len(SET_2) == 20
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "level_colours.cpp")
    text = source()
    if "--check" in sys.argv:
        if open(path).read() != text:
            print("differs: level_colours.cpp")
            return 1
        return 0
    open(path, "w").write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
