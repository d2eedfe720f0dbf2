#!/usr/bin/python3
"""The peers of the open-and-save benchmark (bench_roundtrip_peers.cpp).

    roundtrip_peer.py fonttools IN OUT   fontTools: TTFont(IN).save(OUT), which copies the tables it
                                         does not touch
    roundtrip_peer.py fonttools-lazy IN OUT
                                         fontTools' lazy copy: TTFont(IN, lazy=True).save(OUT), which
                                         reads a table only when something asks for it
    roundtrip_peer.py fontforge IN OUT   FontForge: open IN, generate OUT
"""
import sys

tool, src, dst = sys.argv[1:4]
if tool == "fonttools":
    from fontTools.ttLib import TTFont

    TTFont(src).save(dst)
elif tool == "fonttools-lazy":
    from fontTools.ttLib import TTFont

    TTFont(src, lazy=True).save(dst)
elif tool == "fontforge":
    import fontforge

    fontforge.open(src).generate(dst)
else:
    sys.exit(2)
