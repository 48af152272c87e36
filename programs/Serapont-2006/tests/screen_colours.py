"""Reads a PNG (8-bit RGB or RGBA, as the kit writes them) or a binary PPM
(as ImageMagick's import writes them) and tells whether the picture is not
blank and holds a given colour.

    screen_colours.py FILE R G B   -> prints "pixels=N distinct=D hits=H"
exit status 0 when the picture has more than one colour and H > 0.
"""
import struct
import sys
import zlib


def read_png_rows(data):
    """The rows of an 8-bit RGB or RGBA PNG: (width, height, rows of (r, g, b))."""
    pos = 8
    width = height = 0
    colour_type = 2
    idat = b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour_type not in (2, 6):
                raise SystemExit("unsupported PNG layout")
        elif kind == b"IDAT":
            idat += body
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        filt = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        prev = line
    return width, height, rows


def read_png(data):
    return [p for row in read_png_rows(data)[2] for p in row]


def read_ppm(data):
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    pos += 1
    width, height, top = fields
    if top != 255:
        raise SystemExit("unsupported PPM depth")
    body = data[pos:pos + 3 * width * height]
    return [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


def main():
    path, want = sys.argv[1], tuple(int(v) for v in sys.argv[2:5])
    data = open(path, "rb").read()
    pixels = read_png(data) if data[:8] == b"\x89PNG\r\n\x1a\n" else read_ppm(data)
    hits = sum(1 for p in pixels if p == want)
    distinct = len(set(pixels))
    print(f"pixels={len(pixels)} distinct={distinct} hits={hits}")
    return 0 if distinct > 1 and hits > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
