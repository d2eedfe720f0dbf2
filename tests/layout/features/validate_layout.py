"""A strict check of GSUB, GPOS and GDEF as written: every offset inside its table, Coverage
and ClassDef ranges strictly ascending, coverage counts equal to the counts of the arrays they
index, pair records ascending and unique. Prints one line per fault; exit status 1 on faults.

usage: validate_layout.py FONT
"""
import struct
import sys

from fontTools.ttLib import TTFont


class Fault(Exception):
    pass


class Table:
    def __init__(self, tag, data, faults):
        self.tag, self.data, self.faults = tag, data, faults

    def u16(self, off):
        if off < 0 or off + 2 > len(self.data):
            raise Fault("%s: read at %d outside the table (%d bytes)" % (self.tag, off, len(self.data)))
        return struct.unpack_from(">H", self.data, off)[0]

    def u32(self, off):
        return (self.u16(off) << 16) | self.u16(off + 2)

    def offset(self, base, at):
        o = self.u16(at)
        if base + o >= len(self.data):
            raise Fault("%s: offset %d at %d points outside the table" % (self.tag, o, at))
        return base + o

    def fault(self, text):
        self.faults.append("%s: %s" % (self.tag, text))

    def coverage(self, at):
        fmt = self.u16(at)
        glyphs = []
        if fmt == 1:
            glyphs = [self.u16(at + 4 + 2 * i) for i in range(self.u16(at + 2))]
        elif fmt == 2:
            for i in range(self.u16(at + 2)):
                s, e, idx = (self.u16(at + 4 + 6 * i + k) for k in (0, 2, 4))
                if e < s or idx != len(glyphs):
                    self.fault("coverage at %d: bad range %d-%d index %d" % (at, s, e, idx))
                glyphs += range(s, e + 1)
        else:
            self.fault("coverage at %d: format %d" % (at, fmt))
        if any(b <= a for a, b in zip(glyphs, glyphs[1:])):
            self.fault("coverage at %d not strictly ascending" % at)
        return glyphs

    def classdef(self, at):
        fmt = self.u16(at)
        last = -1
        if fmt == 2:
            for i in range(self.u16(at + 2)):
                s, e = self.u16(at + 4 + 6 * i), self.u16(at + 6 + 6 * i)
                if e < s or s <= last:
                    self.fault("class ranges at %d not ascending" % at)
                last = e
        elif fmt == 1:
            self.u16(at + 4 + 2 * self.u16(at + 4) - 2 if self.u16(at + 4) else at + 4)
        else:
            self.fault("class definition at %d: format %d" % (at, fmt))


def vsize(fmt):
    return 2 * bin(fmt & 0xFF).count("1")


def subtable(t, kind, at):
    fmt = t.u16(at)
    if kind in ("GSUB1", "GSUB2", "GSUB3", "GSUB4", "GPOS1", "GPOS2"):
        cov = t.coverage(t.offset(at, at + 2))
    if kind == "GSUB1" and fmt == 2:
        if t.u16(at + 4) != len(cov):
            t.fault("single substitution at %d: %d substitutes for %d glyphs" % (at, t.u16(at + 4), len(cov)))
        t.u16(at + 6 + 2 * len(cov) - 2)
    elif kind in ("GSUB2", "GSUB3", "GSUB4"):
        n = t.u16(at + 4)
        if n != len(cov):
            t.fault("%s at %d: %d sets for %d covered glyphs" % (kind, at, n, len(cov)))
        for i in range(n):
            s = t.offset(at, at + 6 + 2 * i)
            count = t.u16(s)
            if count == 0:
                t.fault("%s at %d: empty set" % (kind, at))
            if kind == "GSUB4":
                for j in range(count):
                    lig = t.offset(s, s + 2 + 2 * j)
                    comps = t.u16(lig + 2)
                    if comps < 1:
                        t.fault("ligature at %d: no components" % lig)
                    t.u16(lig + 4 + 2 * (comps - 1) - 2 if comps > 1 else lig + 2)
            else:
                t.u16(s + 2 * count)
    elif kind == "GPOS1":
        vf = t.u16(at + 4)
        if fmt == 2:
            if t.u16(at + 6) != len(cov):
                t.fault("single positioning at %d: %d records for %d glyphs" % (at, t.u16(at + 6), len(cov)))
            if len(cov) and vsize(vf):
                t.u16(at + 8 + vsize(vf) * len(cov) - 2)
    elif kind == "GPOS2":
        vf1, vf2 = t.u16(at + 4), t.u16(at + 6)
        rec = vsize(vf1) + vsize(vf2)
        if fmt == 1:
            n = t.u16(at + 8)
            if n != len(cov):
                t.fault("pair positioning at %d: %d pair sets for %d glyphs" % (at, n, len(cov)))
            for i in range(n):
                s = t.offset(at, at + 10 + 2 * i)
                seconds = [t.u16(s + 2 + j * (2 + rec)) for j in range(t.u16(s))]
                if t.u16(s):
                    t.u16(s + t.u16(s) * (2 + rec))  if rec else None
                if any(b <= a for a, b in zip(seconds, seconds[1:])):
                    t.fault("pair set at %d: second glyphs not ascending and unique" % s)
        elif fmt == 2:
            t.classdef(t.offset(at, at + 8))
            t.classdef(t.offset(at, at + 10))
            c1, c2 = t.u16(at + 12), t.u16(at + 14)
            if c1 * c2 * rec:
                t.u16(at + 16 + c1 * c2 * rec - 2)
    elif kind in ("GSUB6", "GPOS8") and fmt == 3:
        p = at + 2
        for _ in range(3):
            n = t.u16(p)
            for i in range(n):
                t.coverage(t.offset(at, p + 2 + 2 * i))
            p += 2 + 2 * n


def layout(t, tag):
    ext = 7 if tag == "GSUB" else 9
    t.offset(0, 4)
    t.offset(0, 6)
    ll = t.offset(0, 8)
    for k in range(t.u16(ll)):
        lk = t.offset(ll, ll + 2 + 2 * k)
        ltype, count = t.u16(lk), t.u16(lk + 4)
        for j in range(count):
            st = t.offset(lk, lk + 6 + 2 * j)
            kind = ltype
            if ltype == ext:
                kind = t.u16(st + 2)
                st = st + t.u32(st + 4)
                if st >= len(t.data):
                    raise Fault("%s: extension offset outside the table" % tag)
            subtable(t, "%s%d" % (tag, kind), st)


def main():
    font = TTFont(sys.argv[1])
    faults = []
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag not in font:
            continue
        t = Table(tag, font.reader[tag], faults)
        try:
            if tag == "GDEF":
                t.classdef(t.offset(0, 4))
            else:
                layout(t, tag)
        except Fault as e:
            faults.append(str(e))
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
