#!/usr/bin/python3
"""The peer of the variation benchmark: fontTools' instancer makes every named instance of a font.

    instancer_peer.py FONT    prints the processor seconds taken (the font opened afresh for each instance)
"""
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

path = sys.argv[1]
start = time.process_time()
for inst in TTFont(path)["fvar"].instances:
    font = TTFont(path)
    instancer.instantiateVariableFont(font, dict(inst.coordinates), inplace=True)
print(time.process_time() - start)
