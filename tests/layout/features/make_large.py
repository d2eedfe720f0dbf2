"""Builds the large layout fixture: the 60,000-glyph fixture font, a kerning list of specific
pairs (many with glyph ids above 32,767) plus the pairs between the leaders of left and right
kerning classes, the class members, the feaLib twin of the resulting kern feature and a word
list of sampled pairs.

usage: make_large.py DIR PAIRS CLASSES SAMPLES
writes DIR/big.ttf, DIR/kerning.txt ("pos L R V;"), DIR/classes.txt ("L|R name..."),
DIR/big.fea, DIR/big.txt
"""
import os
import random
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_font  # noqa: E402

# Code points of the word list: letters without decompositions or special shaping.
BLOCKS = [(0x4E00, 0x9FFF)]


def main():
    out, npairs, nclasses, nsamples = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    font_path = os.path.join(out, "big.ttf")
    sys.argv = ["make_font.py", font_path, "--big"]
    make_font.main()
    font = TTFont(font_path)
    order = font.getGlyphOrder()
    gid = {n: i for i, n in enumerate(order)}
    big = [n for n in order if n.startswith("g") and n[1:].isdigit()]
    codes = [c for lo, hi in BLOCKS for c in range(lo, hi + 1)]
    rnd = random.Random(11)
    encoded = rnd.sample(big, 6000)  # the glyphs the pairs use, spread over every glyph id
    cmap = {}
    for c, n in zip(codes, encoded):
        cmap[c] = n
    for table in font["cmap"].tables:
        table.cmap.update(cmap)
    font.save(font_path)
    char = {n: chr(c) for c, n in cmap.items()}

    # Kerning classes: disjoint from the glyphs of the specific pairs.
    rnd.shuffle(encoded)
    members = 3
    left = [encoded[i * members:(i + 1) * members] for i in range(nclasses)]
    rest = encoded[nclasses * members:]
    right = [rest[i * members:(i + 1) * members] for i in range(nclasses)]
    single = rest[nclasses * members:]
    leader = lambda group: min(group, key=lambda n: gid[n])

    pairs = {}
    while len(pairs) < npairs:
        a, b = rnd.choice(single), rnd.choice(single)
        pairs.setdefault((a, b), -rnd.randint(1, 200))
    classpairs = {}
    for i, lg in enumerate(left):
        for j, rg in enumerate(right):
            classpairs[(i, j)] = -rnd.randint(1, 200)

    allpairs = dict(pairs)
    for (i, j), v in classpairs.items():
        allpairs[(leader(left[i]), leader(right[j]))] = v
    with open(os.path.join(out, "kerning.txt"), "w") as f:
        for (a, b), v in sorted(allpairs.items(), key=lambda p: (gid[p[0][0]], gid[p[0][1]])):
            f.write("pos %s %s %d;\n" % (a, b, v))
    with open(os.path.join(out, "classes.txt"), "w") as f:
        for g in left:
            f.write("L " + " ".join(g) + "\n")
        for g in right:
            f.write("R " + " ".join(g) + "\n")
    with open(os.path.join(out, "big.fea"), "w") as f:
        f.write("languagesystem DFLT dflt;\n")
        for i, g in enumerate(left):
            f.write("@L%d = [%s];\n" % (i, " ".join(g)))
        for j, g in enumerate(right):
            f.write("@R%d = [%s];\n" % (j, " ".join(g)))
        f.write("feature kern {\n")
        for (a, b), v in pairs.items():
            f.write("  pos %s %s %d;\n" % (a, b, v))
        for (i, j), v in classpairs.items():
            f.write("  pos @L%d @R%d %d;\n" % (i, j, v))
        f.write("} kern;\n")
    with open(os.path.join(out, "big.txt"), "w") as f:
        keys = list(pairs)
        for _ in range(nsamples):
            if rnd.random() < 0.7:
                a, b = rnd.choice(keys)
            else:
                a, b = rnd.choice(rnd.choice(left)), rnd.choice(rnd.choice(right))
            f.write(char[a] + char[b] + "\n")
    high = sum(1 for a, b in pairs if gid[a] > 32767 or gid[b] > 32767)
    print("pairs %d (above 32767: %d), classes %dx%d" % (len(pairs), high, nclasses, nclasses))


if __name__ == "__main__":
    main()
