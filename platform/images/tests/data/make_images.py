#!/usr/bin/python3
"""Writes the picture files the image tests read, and pictures.txt with the
pixels each one must give: PNG and JPEG variants through Pillow (an encoder
independent of the one under test), BMP and interlaced PNG variants byte by
byte here. Run from anywhere; writes beside this script. --check compares
with the committed files instead (exit 1 on a difference, 77 without Pillow)."""
import io
import os
import struct
import sys
import zlib

try:
    from PIL import Image
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 5, 3
# Eight colours: a pattern that palette formats hold exactly.
COLOURS = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 160, 0), (0, 0, 255), (250, 200, 20), (90, 30, 140), (128, 128, 128)]


def index(x, y):
    return (x + 3 * y) % 8


def rgb(x, y):
    return COLOURS[index(x, y)]


def grey(x, y):
    return (37 * x + 61 * y) % 256


files = {}     # name -> bytes
expected = {}  # name -> list of rows of (r, g, b)


def expect(name, fn):
    expected[name] = [[fn(x, y) for x in range(W)] for y in range(H)]


def pil_bytes(im, fmt, **kw):
    b = io.BytesIO()
    im.save(b, fmt, **kw)
    return b.getvalue()


def rgb_image():
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), rgb(x, y))
    return im


# PNG through Pillow: 8-bit RGB, grey, palette with a transparent entry,
# grey with alpha, 16-bit grey.
files["rgb8.png"] = pil_bytes(rgb_image(), "PNG")
expect("rgb8.png", rgb)

g = Image.new("L", (W, H))
for y in range(H):
    for x in range(W):
        g.putpixel((x, y), grey(x, y))
files["grey8.png"] = pil_bytes(g, "PNG")
expect("grey8.png", lambda x, y: (grey(x, y),) * 3)

p = rgb_image().quantize(colors=8, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
# Palette entry of black made transparent: those pixels show white.
pal = p.getpalette()[:24]
black = [i for i in range(8) if tuple(pal[3 * i:3 * i + 3]) == (0, 0, 0)][0]
files["palette_trns.png"] = pil_bytes(p, "PNG", transparency=black)
def pal_pixel(x, y):
    i = p.getpixel((x, y))
    c = tuple(pal[3 * i:3 * i + 3])
    return (255, 255, 255) if i == black else c
expect("palette_trns.png", pal_pixel)

la = Image.new("LA", (W, H))
for y in range(H):
    for x in range(W):
        la.putpixel((x, y), (0, 255 if x % 2 == 0 else 0))
files["grey_alpha.png"] = pil_bytes(la, "PNG")
expect("grey_alpha.png", lambda x, y: (0, 0, 0) if x % 2 == 0 else (255, 255, 255))

g16 = Image.new("I;16", (W, H))
for y in range(H):
    for x in range(W):
        g16.putpixel((x, y), grey(x, y) * 257)
files["grey16.png"] = pil_bytes(g16, "PNG")
expect("grey16.png", lambda x, y: (grey(x, y),) * 3)


# An interlaced (Adam7) 8-bit RGB PNG, written here.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
raw = b""
for x0, y0, dx, dy in passes:
    xs = list(range(x0, W, dx))
    ys = list(range(y0, H, dy))
    if not xs or not ys:
        continue
    for y in ys:
        raw += b"\0" + bytes(c for x in xs for c in rgb(x, y))
png_sig = b"\x89PNG\r\n\x1a\n"
files["adam7.png"] = (png_sig + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 1)) +
                      chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
expect("adam7.png", rgb)


# BMP files, byte by byte.
def bmp(header, palette, pixels, offset=None):
    off = 14 + len(header) + len(palette) if offset is None else offset
    body = header + palette + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, off) + body


def info(w, h, bpp, compression=0, size_image=0, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, size_image, 2835, 2835, colours, 0)


def bgr0(cols):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in cols)


def rows(fn, bpp, top_down=False):
    out = b""
    for y in (range(H) if top_down else reversed(range(H))):
        if bpp in (1, 4, 8):
            bits = "".join(format(fn(x, y), "0%db" % bpp) for x in range(W))
            bits += "0" * (-len(bits) % 32)
            out += int(bits, 2).to_bytes(len(bits) // 8, "big")
        else:
            row = b"".join(fn(x, y) for x in range(W))
            out += row + b"\0" * (-len(row) % 4)
    return out


files["bgr24.bmp"] = bmp(info(W, H, 24), b"", rows(lambda x, y: bytes(reversed(rgb(x, y))), 24))
expect("bgr24.bmp", rgb)
files["top_down24.bmp"] = bmp(info(W, -H, 24), b"", rows(lambda x, y: bytes(reversed(rgb(x, y))), 24, True))
expect("top_down24.bmp", rgb)
files["palette8.bmp"] = bmp(info(W, H, 8, colours=8), bgr0(COLOURS), rows(index, 8))
expect("palette8.bmp", rgb)
files["palette4.bmp"] = bmp(info(W, H, 4, colours=8), bgr0(COLOURS), rows(index, 4))
expect("palette4.bmp", rgb)
files["mono1.bmp"] = bmp(info(W, H, 1), bgr0([(0, 0, 0), (255, 255, 255)]), rows(lambda x, y: (x + y) % 2, 1))
expect("mono1.bmp", lambda x, y: (255, 255, 255) if (x + y) % 2 else (0, 0, 0))
core = struct.pack("<IHHHH", 12, W, H, 1, 8)
files["core8.bmp"] = bmp(core, b"".join(bytes((b, g, r)) for r, g, b in COLOURS) + b"\0" * 3 * 248, rows(index, 8))
expect("core8.bmp", rgb)


def rgb565(x, y):
    r, g, b = rgb(x, y)
    return struct.pack("<H", ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))


def expand565(x, y):
    r, g, b = rgb(x, y)
    r5, g6, b5 = r >> 3, g >> 2, b >> 3
    return ((r5 * 255 + 15) // 31, (g6 * 255 + 31) // 63, (b5 * 255 + 15) // 31)


files["bitfields565.bmp"] = bmp(info(W, H, 16, compression=3), struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                                rows(rgb565, 16))
expect("bitfields565.bmp", expand565)


def rgb555(x, y):
    r, g, b = rgb(x, y)
    return struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))


files["plain555.bmp"] = bmp(info(W, H, 16), b"", rows(rgb555, 16))
expect("plain555.bmp", lambda x, y: tuple(((c >> 3) * 255 + 15) // 31 for c in rgb(x, y)))

# Version 5 header, 32 bits with alpha: column 0 fully transparent.
v5 = struct.pack("<IiiHHIIiiII", 124, W, H, 1, 32, 3, 0, 2835, 2835, 0, 0)
v5 += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b"sRGB" + b"\0" * (124 - 56 - 4)
def argb(x, y):
    r, g, b = rgb(x, y)
    return bytes((b, g, r, 0 if x == 0 else 255))
files["alpha32_v5.bmp"] = bmp(v5, b"", rows(argb, 32))
expect("alpha32_v5.bmp", lambda x, y: (255, 255, 255) if x == 0 else rgb(x, y))

# 8-bit run-length coding: row by row (bottom up), a run then a literal
# run, an end-of-line after each row and an end-of-picture mark.
rle = b""
for y in reversed(range(H)):
    idx = [index(x, y) for x in range(W)]
    rle += bytes((2, idx[0]))            # run: the first pixel twice ...
    lit = idx[2:]                        # ... then a literal run of the rest
    rle += bytes((0, len(lit))) + bytes(lit) + (b"\0" if len(lit) % 2 else b"")
    rle += b"\0\0"
rle += b"\0\1"
files["rle8.bmp"] = bmp(info(W, H, 8, compression=1, size_image=len(rle), colours=8), bgr0(COLOURS), rle)
expect("rle8.bmp", lambda x, y: rgb(0, y) if x < 2 else rgb(x, y))

# JPEG through Pillow: a smooth 32 x 24 picture (JPEG's own kind of
# content), baseline, progressive and grey. Compared with a tolerance.
def smooth(x, y):
    return (8 * x, 10 * y, 255 - 4 * x - 3 * y)


SW, SH = 32, 24
sm = Image.new("RGB", (SW, SH))
for y in range(SH):
    for x in range(SW):
        sm.putpixel((x, y), smooth(x, y))
files["smooth.jpg"] = pil_bytes(sm, "JPEG", quality=95)
files["smooth_progressive.jpg"] = pil_bytes(sm, "JPEG", quality=95, progressive=True)
sg = sm.convert("L")
files["smooth_grey.jpg"] = pil_bytes(sg, "JPEG", quality=95)
files["smooth_cmyk.jpg"] = pil_bytes(sm.convert("CMYK"), "JPEG", quality=95)
for n in ("smooth.jpg", "smooth_progressive.jpg", "smooth_cmyk.jpg"):
    expected[n] = [[smooth(x, y) for x in range(SW)] for y in range(SH)]
expected["smooth_grey.jpg"] = [[(sg.getpixel((x, y)),) * 3 for x in range(SW)] for y in range(SH)]


def listing():
    out = ["# name width height, then the rows of pixels as RRGGBB; made by make_images.py"]
    for name in sorted(expected):
        px = expected[name]
        out.append("%s %d %d" % (name, len(px[0]), len(px)))
        for row in px:
            out.append(" ".join("%02X%02X%02X" % c for c in row))
    return "\n".join(out) + "\n"


def main():
    check = "--check" in sys.argv
    bad = 0
    outputs = dict(files)
    outputs["pictures.txt"] = listing().encode()
    for name, data in sorted(outputs.items()):
        path = os.path.join(HERE, name)
        if check:
            # JPEG encoders may change between versions: only the listing
            # and the files written here are held to their bytes.
            if name.endswith(".jpg"):
                continue
            old = open(path, "rb").read() if os.path.exists(path) else None
            if old != data:
                print("differs:", name)
                bad = 1
        else:
            with open(path, "wb") as f:
                f.write(data)
    sys.exit(bad)


main()
