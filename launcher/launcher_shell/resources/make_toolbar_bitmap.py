#!/usr/bin/python3
"""Writes toolbar.png, the strip of the toolbar's 26 buttons (32 x 32 pixels
each, in the order of toolbar 30101): a coloured square with a darker frame
and the button's two letters. Run in this folder; needs Pillow."""
from PIL import Image, ImageDraw, ImageFont

# command: letters, in the toolbar's order (the separators carry no slice)
BUTTONS = [
    (40005, "Fi"), (40003, "Ed"),
    (40006, "VK"), (40007, "TL"), (40102, "DV"), (40109, "TR"), (40118, "QV"),
    (40103, "VG"), (40119, "V2"), (40104, "ZQ"), (40053, "FA"), (40120, "TV"), (40108, "SP"), (40111, "S6"),
    (40107, "ST"),
    (40105, "VL"), (40101, "VN"), (40110, "TU"), (40113, "LK"), (40133, "KM"),
    (40116, "VE"), (40139, "DY"), (40117, "T1"), (40112, "T2"), (40114, "T3"),
    (40013, "W"),
]
GROUPS = [2, 5, 8, 5, 5, 1]
COLOURS = [(60, 120, 200), (80, 160, 80), (200, 140, 40), (160, 60, 160), (40, 150, 150), (200, 80, 60)]
SIZE = 32


def main():
    assert sum(GROUPS) == len(BUTTONS)
    img = Image.new("RGB", (SIZE * len(BUTTONS), SIZE), (236, 236, 236))
    draw = ImageDraw.Draw(img)
    font = ImageFont.load_default()
    k = 0
    for g, n in enumerate(GROUPS):
        for _ in range(n):
            c = COLOURS[g]
            x0 = k * SIZE
            draw.rectangle([x0 + 2, 2, x0 + SIZE - 3, SIZE - 3], fill=c, outline=tuple(v // 2 for v in c))
            text = BUTTONS[k][1]
            w = draw.textlength(text, font=font)
            draw.text((x0 + (SIZE - w) / 2, 10), text, fill=(255, 255, 255), font=font)
            k += 1
    img.save("toolbar.png", optimize=True)


if __name__ == "__main__":
    main()
