// fontTools checks of a saved font against the font it was opened from (run by the save tests).
#pragma once

namespace savetest {

// Arguments: source, saved. Prints "OK" or one problem per line.
inline const char* kCompareScript = R"PY(
import sys, struct
from fontTools.ttLib import TTFont
src_path, out_path = sys.argv[1], sys.argv[2]
problems = []
def check(cond, what):
    if not cond: problems.append(what)
raw = open(out_path, 'rb').read()
# checksums
def csum(b):
    b = b + b'\0' * ((4 - len(b) % 4) % 4)
    return sum(struct.unpack('>%dL' % (len(b) // 4), b)) & 0xFFFFFFFF
check(csum(raw) == 0xB1B0AFBA, 'file checksum')
n = struct.unpack('>H', raw[4:6])[0]
prev = b''
for i in range(n):
    tag, cs, off, ln = struct.unpack('>4sLLL', raw[12 + 16 * i: 28 + 16 * i])
    check(tag > prev, 'directory order at %s' % tag); prev = tag
    check(off % 4 == 0, 'alignment of %s' % tag)
    data = bytearray(raw[off:off + ln])
    if tag == b'head': data[8:12] = b'\0\0\0\0'
    check(csum(bytes(data)) == cs, 'checksum of %s' % tag)
s, o = TTFont(src_path), TTFont(out_path)
so, oo = s.getGlyphOrder(), o.getGlyphOrder()
check(len(so) == len(oo), 'glyph count %d %d' % (len(so), len(oo)))
sid = {g: i for i, g in enumerate(so)}; oid = {g: i for i, g in enumerate(oo)}
def cm(f, ids):
    return {c: ids[g] for c, g in f.getBestCmap().items() if c >= 0x20}
check(cm(s, sid) == cm(o, oid), 'cmap')
if 'glyf' in s:
    sg, og = s['glyf'], o['glyf']
    for i, name in enumerate(so):
        a, b = sg[name], og[oo[i]]
        if a.isComposite() != b.isComposite() or a.numberOfContours != b.numberOfContours and not (a.isComposite()):
            problems.append('glyph %d kind' % i); continue
        if a.isComposite():
            ca = [(sid[c.glyphName], c.x if hasattr(c,'x') else None, c.y if hasattr(c,'y') else None, c.flags & 0x206, getattr(c,'transform',None), getattr(c,'firstPt',None)) for c in a.components]
            cb = [(oid[c.glyphName], c.x if hasattr(c,'x') else None, c.y if hasattr(c,'y') else None, c.flags & 0x206, getattr(c,'transform',None), getattr(c,'firstPt',None)) for c in b.components]
            if ca != cb: problems.append('glyph %d components %r %r' % (i, ca[:2], cb[:2]))
        elif a.numberOfContours > 0:
            if list(a.coordinates) != list(b.coordinates) or list(a.endPtsOfContours) != list(b.endPtsOfContours) or [f & 1 for f in a.flags] != [f & 1 for f in b.flags]:
                problems.append('glyph %d outline' % i)
        pa = a.program.getBytecode() if hasattr(a, 'program') and a.program else b''
        pb = b.program.getBytecode() if hasattr(b, 'program') and b.program else b''
        if pa != pb: problems.append('glyph %d instructions' % i)
sm, om = s['hmtx'].metrics, o['hmtx'].metrics
for i, name in enumerate(so):
    if sm[name] != om[oo[i]]:
        problems.append('hmtx %d %r %r' % (i, sm[name], om[oo[i]])); break
def names(f):
    return {(r.platformID, r.platEncID, r.langID, r.nameID): r.toUnicode() for r in f['name'].names}
sn, on = names(s), names(o)
for k, v in sn.items():
    if on.get(k) != v: problems.append('name %r %r %r' % (k, v, on.get(k)))
def kerns(f, ids):
    out = {}
    if 'kern' in f:
        for t in f['kern'].kernTables:
            for (l, r), v in getattr(t, 'kernTable', {}).items(): out[(ids[l], ids[r])] = v
    return out
check(kerns(s, sid) == kerns(o, oid), 'kern pairs')
modelled = {"OS/2", "post", "fpgm", "prep", "cvar", "cvt ", "hhea", "maxp", "glyf", "loca", "LTSH", "head", "hmtx", "gasp", "kern", "name", "cmap", "DSIG", "CFF "}
sraw = open(src_path, 'rb').read()
def tables(b):
    n = struct.unpack('>H', b[4:6])[0]; out = {}
    for i in range(n):
        tag, cs, off, ln = struct.unpack('>4sLLL', b[12 + 16 * i: 28 + 16 * i]); out[tag.decode('latin1')] = b[off:off + ln]
    return out
st, ot = tables(sraw), tables(raw)
for tag, data in st.items():
    if tag in modelled: continue
    if tag not in ot: problems.append('table %s dropped' % tag)
    elif ot[tag] != data: problems.append('table %s differs' % tag)
print('\n'.join(problems[:20]) if problems else 'OK')
)PY";

}  // namespace savetest
