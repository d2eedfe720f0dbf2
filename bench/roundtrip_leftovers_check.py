"""Checks that zelk_roundtrip removes the work folders that runs killed before they could remove
them (kill -9) left in the temporary folder, as the program does when it starts, and touches
nothing else there: its own folder is gone when it ends, and the folders of processes that still
run, folders and files named otherwise, and a file named as a work folder stay.

A killed run is made as kill -9 leaves it: a folder named as the tool names its work folder, for
a process that ended, holding a copy of the font opened.

Arguments: the tool, a TrueType font."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

tool, font = sys.argv[1:3]
failures = []


def ended_pid():
    """The number of a process that ran and is gone."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


with tempfile.TemporaryDirectory() as base:
    tmp = os.path.join(base, "tmp")
    out = os.path.join(base, "out")
    os.mkdir(tmp)
    os.mkdir(out)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", TMPDIR=tmp)

    # a run killed while it worked: its folder holds a copy of the font
    killed = subprocess.Popen([tool, font, os.path.join(out, "killed.ttf")], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    killed.send_signal(signal.SIGKILL)
    killed.wait()
    left = [os.path.join(tmp, f"zelk-{killed.pid}-Kq3x9Z"), os.path.join(tmp, f"zelk-{ended_pid()}-a1B2c3")]
    for folder in left:
        os.makedirs(folder, exist_ok=True)
        shutil.copy(font, os.path.join(folder, "tmp1.ttf"))

    # what stays: a folder of a process that runs (this one), folders and a file named otherwise,
    # a file named as a work folder
    kept = {
        f"zelk-{os.getpid()}-Zz9Yy8": "folder",
        f"zelkish-{ended_pid()}-Q1w2E3": "folder",
        f"zelk-{ended_pid()}-short": "folder",
        f"zelk-{ended_pid()}-R4t5Y6": "file",
        "notes.txt": "file",
    }
    for name, kind in kept.items():
        path = os.path.join(tmp, name)
        if kind == "folder":
            os.mkdir(path)
            with open(os.path.join(path, "keep"), "w") as f:
                f.write("kept")
        else:
            with open(path, "w") as f:
                f.write("kept")

    r = subprocess.run([tool, font, os.path.join(out, "font.ttf")], env=env, capture_output=True, text=True,
                       timeout=120)
    if r.returncode != 0:
        failures.append(f"the run after the killed ones failed ({r.returncode}): {r.stderr.strip()}")
    remaining = sorted(os.listdir(tmp))
    for folder in left:
        if os.path.exists(folder):
            failures.append(f"the folder a killed run left is still there: {os.path.basename(folder)}")
    for name in kept:
        if name not in remaining:
            failures.append(f"{name} was removed, though no killed run of the tool left it")
        elif kept[name] == "folder" and not os.path.exists(os.path.join(tmp, name, "keep")):
            failures.append(f"the contents of {name} were touched")
    extra = [n for n in remaining if n not in kept]
    if extra:
        failures.append(f"the run left in the temporary folder: {extra}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the work folders of killed runs are removed by the next run, nothing else")
