#!/usr/bin/python3
"""A reader of binary Computer Graphics Metafiles (ISO 8632-3): walks the
element headers (short and long form, partitions, pad bytes), keeps the
precisions and colour settings that the metafile declares, and writes what
a test needs into a text file:

    element CLASS ID COUNT          how many elements of each kind
    polyline R G B WIDTH N x1 y1 ...  each POLYLINE with the line colour and width in force
    text "STRING" x y                each TEXT

    read_cgm.py IN.cgm OUT.txt     (exit status 1 and a message for a malformed file)
"""
import struct
import sys


class Malformed(Exception):
    pass


class State:
    def __init__(self):
        self.vdc_real = False      # VDC TYPE: 0 integer, 1 real
        self.vdc_int_bits = 16     # VDC INTEGER PRECISION
        self.vdc_real_prec = (1, 16, 16)  # VDC REAL PRECISION: form (0 floating, 1 fixed), widths
        self.real_prec = (1, 16, 16)      # REAL PRECISION
        self.int_bits = 16         # INTEGER PRECISION
        self.colour_bits = 8       # COLOUR PRECISION (direct colour components)
        self.direct = False        # COLOUR SELECTION MODE
        self.index_bits = 8        # COLOUR INDEX PRECISION
        self.width_absolute = False
        self.line_colour = (0, 0, 0)
        self.line_width = 1.0


class Params:
    def __init__(self, data, st):
        self.d, self.i, self.st = data, 0, st

    def left(self):
        return len(self.d) - self.i

    def take(self, n):
        if self.i + n > len(self.d):
            raise Malformed("parameter list too short")
        b = self.d[self.i:self.i + n]
        self.i += n
        return b

    def sint(self, bits):
        return int.from_bytes(self.take(bits // 8), "big", signed=True)

    def uint(self, bits):
        return int.from_bytes(self.take(bits // 8), "big", signed=False)

    def integer(self):
        return self.sint(self.st.int_bits)

    def enum(self):
        return self.sint(16)

    def real_of(self, prec):
        form, a, b = prec
        if form == 0:
            if (a, b) == (9, 23):
                return struct.unpack(">f", self.take(4))[0]
            if (a, b) == (12, 52):
                return struct.unpack(">d", self.take(8))[0]
            raise Malformed("floating-point precision %d,%d" % (a, b))
        whole = self.sint(a)
        frac = self.uint(b)
        return whole + frac / float(1 << b)

    def real(self):
        return self.real_of(self.st.real_prec)

    def vdc(self):
        if self.st.vdc_real:
            return self.real_of(self.st.vdc_real_prec)
        return self.sint(self.st.vdc_int_bits)

    def point(self):
        return (self.vdc(), self.vdc())

    def colour(self):
        if self.st.direct:
            bits = self.st.colour_bits
            return tuple(self.uint(bits) for _ in range(3))
        return ("index", self.uint(self.st.index_bits))

    def string(self):
        n = self.take(1)[0]
        if n == 255:
            n = int.from_bytes(self.take(2), "big") & 0x7FFF
        return self.take(n).decode("latin-1")


def elements(data):
    i = 0
    while i < len(data):
        if i + 2 > len(data):
            raise Malformed("element header cut at byte %d" % i)
        head = int.from_bytes(data[i:i + 2], "big")
        i += 2
        cls, eid, n = head >> 12, (head >> 5) & 0x7F, head & 0x1F
        if n < 31:
            if i + n > len(data):
                raise Malformed("element %d/%d runs past the end" % (cls, eid))
            body = data[i:i + n]
            i += n + (n % 2)
        else:
            body = b""
            more = True
            while more:
                if i + 2 > len(data):
                    raise Malformed("partition header cut at byte %d" % i)
                w = int.from_bytes(data[i:i + 2], "big")
                i += 2
                more, part = bool(w & 0x8000), w & 0x7FFF
                if i + part > len(data):
                    raise Malformed("partition runs past the end")
                body += data[i:i + part]
                i += part + (part % 2)
        yield cls, eid, body


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    st = State()
    counts, lines = {}, []
    first = True
    ended = False
    for cls, eid, body in elements(data):
        if first and (cls, eid) != (0, 1):
            raise Malformed("the metafile does not begin with BEGIN METAFILE")
        first = False
        counts[(cls, eid)] = counts.get((cls, eid), 0) + 1
        p = Params(body, st)
        if (cls, eid) == (0, 2):
            ended = True
        elif (cls, eid) == (1, 3):
            st.vdc_real = p.enum() == 1
        elif (cls, eid) == (1, 4):
            st.int_bits = p.integer()
        elif (cls, eid) == (1, 5):
            st.real_prec = (p.enum(), p.integer(), p.integer())
        elif (cls, eid) == (1, 7):
            st.colour_bits = p.integer()
        elif (cls, eid) == (1, 8):
            st.index_bits = p.integer()
        elif (cls, eid) == (2, 2):
            st.direct = p.enum() == 1
        elif (cls, eid) == (2, 3):
            st.width_absolute = p.enum() == 0
        elif (cls, eid) == (3, 1):
            st.vdc_int_bits = p.integer()
        elif (cls, eid) == (3, 2):
            st.vdc_real_prec = (p.enum(), p.integer(), p.integer())
        elif (cls, eid) == (5, 3):
            st.line_width = p.vdc() if st.width_absolute else p.real()
        elif (cls, eid) == (5, 4):
            st.line_colour = p.colour()
        elif (cls, eid) == (4, 1):
            pts = []
            while p.left() > 0:
                pts.append(p.point())
            c = st.line_colour
            lines.append("polyline %s %s %s %g %d %s" % (c[0], c[1], c[2], st.line_width, len(pts),
                                                      " ".join("%.6f %.6f" % q for q in pts)))
        elif (cls, eid) == (4, 4):
            x, y = p.point()
            p.enum()
            lines.append('text "%s" %.6f %.6f' % (p.string(), x, y))
    if not ended:
        raise Malformed("no END METAFILE")
    out = ["element %d %d %d" % (c, e, n) for (c, e), n in sorted(counts.items())]
    return out + lines


def main():
    try:
        out = read(sys.argv[1])
    except (OSError, Malformed) as e:
        print("%s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
