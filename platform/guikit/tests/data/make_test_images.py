#!/usr/bin/python3
"""Writes the small images of the kit's control tests.

toolbar_strip.png  48 x 16: three 16 x 16 button images, red, green, blue.
picture.png         8 x 6: pixel (x, y) has red 30 x, green 40 y, blue 200.
picture.bmp         the same picture as a 24-bit bottom-up BMP file.
swatches.jpg       48 x 16: three flat 16 x 16 blocks (200, 40, 40),
                   (40, 160, 60) and (50, 70, 210), JPEG quality 95 without
                   chroma subsampling (Pillow), so that every block decodes
                   within a few levels of its colour.
Run from this directory with /usr/bin/python3; commit the images with this
script.
"""
import struct
import zlib


def png(path, width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def bmp(path, width, height, pixel):
    pad = (4 - 3 * width % 4) % 4
    rows = b"".join(
        b"".join(bytes(reversed(pixel(x, y))) for x in range(width)) + b"\0" * pad
        for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + rows)


SWATCHES = [(200, 40, 40), (40, 160, 60), (50, 70, 210)]


def jpeg(path):
    from PIL import Image
    im = Image.new("RGB", (48, 16))
    im.putdata([SWATCHES[x // 16] for y in range(16) for x in range(48)])
    im.save(path, quality=95, subsampling=0)


png("toolbar_strip.png", 48, 16, lambda x, y: [(255, 0, 0), (0, 255, 0), (0, 0, 255)][x // 16])
png("picture.png", 8, 6, lambda x, y: (30 * x, 40 * y, 200))
bmp("picture.bmp", 8, 6, lambda x, y: (30 * x, 40 * y, 200))
jpeg("swatches.jpg")
