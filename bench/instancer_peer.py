#!/usr/bin/python3
"""The peer of the variation benchmark: fontTools' instancer writes every named instance of a font.

    instancer_peer.py FONT OUTDIR    for each named instance: FONT opened afresh, instanced at the
                                     instance's coordinates, saved as OUTDIR/N.ttf (N from 1)

Prints the wall seconds, the processor seconds and the number of fonts written; the interpreter's
start and the import of fontTools are not timed.
"""
import os
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

path, out = sys.argv[1], sys.argv[2]
wall, cpu = time.perf_counter(), time.process_time()
instances = TTFont(path)["fvar"].instances
for k, inst in enumerate(instances, 1):
    font = TTFont(path)
    instancer.instantiateVariableFont(font, dict(inst.coordinates), inplace=True)
    font.save(os.path.join(out, "%d.ttf" % k))
print(time.perf_counter() - wall, time.process_time() - cpu, len(instances))
