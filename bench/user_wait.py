#!/usr/bin/python3
"""What the user waits for a whole-font command in the real program (a benchmark, not a test).

    /usr/bin/python3 bench/user_wait.py --zelk build-rel/zelk [--bench build-rel/bench/zelk_bench]
                                        [--rounds 5] [--out DIR] [--font FONT] [COMMAND ...]

COMMAND is any of overlap, ps, delete (all three when none is named):
  overlap  Global > Run Action, the action "removeoverlap" over all glyphs, the question answered Yes
  ps       Global > Convert to PS curves, the question answered Yes
  delete   Glyph > Delete glyphs on the glyph offered (the last one), OK, the question answered Yes

Each round starts zelk afresh on a private X server (Xvfb and openbox, through the end-to-end
driver tests/e2e/zelkdriver.py), opens a fresh copy of the font (DejaVu Sans by default) through
File > Open and gives the command by clicking its menu items and buttons, as a user does. The time
runs from the click that starts the work (the last Yes) to the program taking input again: the
program's description (ZELK_UI_PROBE, written every 10 ms here) shows neither the progress window
nor any dialog, every main window enabled and the main window's menus in their state for the font.
The end is the moment that description was written (the file's time), which the program does only
from its event loop, once the command has returned and what it left to paint is painted.

The median of the rounds is printed beside the median of the same command in zelk_bench
(bench/bench_commands.cpp, the menu handlers run in the same order off screen) when --bench is
given, and their ratio.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import zelkdriver  # noqa: E402

DEJAVU = os.path.normpath(os.path.join(HERE, "..", "tests", "fonts", "DejaVuSans.ttf"))
PROBE_MS = "10"
# the zelk_bench rows doing the same work
BENCH_ROWS = {"overlap": "BM_ActionRemoveOverlap", "ps": "BM_ConvertToPS", "delete": "BM_DeleteLastGlyph"}


def probe_time(s):
    """When the program last wrote its description (monotonic clock)."""
    wall = os.stat(s.probe_path).st_mtime
    return time.monotonic() - (time.time() - wall)


def idle(s, st):
    """The command has ended and the program takes input: no progress window, no dialog, the main
    windows enabled."""
    if any(w["name"] == "progressWindow" for w in st["windows"]) or s.dialogs(st):
        return False
    return all(w.get("enabled", True) for w in st["windows"] if w["name"] in s.MAIN_WINDOWS)


def click_timed(s, button, window):
    """Clicks a button; the monotonic time just before the click and the serial of the program's
    description then."""
    b = s.wait(lambda st: s.button(button, window), f"button '{button}' shown in {window}")
    s.check(b["enabled"], f"button {button} is disabled")
    x, y = b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2
    s.move(x, y)
    serial = s.read_state()["serial"]
    t0 = time.monotonic()
    s.xdo("click", "1")
    return t0, serial


def wait_done(s, t0, serial):
    st = s.wait(lambda st: st if st["serial"] != serial and idle(s, st) else None,
                "the command ends and the program takes input", timeout=300)
    # read the file's time before anything else can rewrite it; the serial shows it is the same
    t1 = probe_time(s)
    if s.read_state()["serial"] != st["serial"]:
        t1 = time.monotonic()  # rewritten meanwhile: the time of the read is an upper bound
    return t1 - t0, st


def write_action(s):
    """The action "removeoverlap" in the program's actions folder (under its documents folder)."""
    folders = []
    for root, dirs, _ in os.walk(s.home):
        folders += [os.path.join(root, d) for d in dirs if d == "actions"]
    s.check(len(folders) == 1, f"one actions folder in the home folder: {folders}")
    with open(os.path.join(folders[0], "removeoverlap.atn"), "w") as f:
        f.write("removeoverlap\n")


def run_overlap(s):
    write_action(s)
    s.choose("hmGlobal", "hmRun_4304")
    s.wait_dialog("Run Action opens", name="Form_run")
    s.wait(lambda st: any(w["name"] == "d_Aactions" and w["window"] == "Form_run" and w.get("text") == "removeoverlap"
                          for w in st["widgets"]), "Run Action offers removeoverlap")
    r = s.widget("d_Rall", "Form_run")["rect"]
    s.click(r["x"] + 8, r["y"] + r["h"] // 2)  # on the round button: the rest of the row takes no click
    s.wait(lambda st: any(w["name"] == "d_Rall" and w.get("checked") for w in st["widgets"]), "All glyphs chosen")
    s.click_button("IDOk", "Form_run")
    s.wait_dialog("the question before the run", name="messageBox")
    return click_timed(s, "Yes", "messageBox")


def run_ps(s):
    s.choose("hmGlobal", "hmConvertps_4301")
    s.wait_dialog("the question before the conversion", name="messageBox")
    return click_timed(s, "Yes", "messageBox")


def run_delete(s):
    s.choose("hmGlyph", "hmDelete_2505")
    d = s.wait_dialog("Delete glyphs opens")
    s.click_button("OK", d["name"])
    s.wait(lambda st: any(w["name"] == "messageBox" for w in st["windows"]), "the question before the deletion")
    s.wait_dialog("the question placed", name="messageBox")
    return click_timed(s, "Yes", "messageBox")


COMMANDS = {"overlap": run_overlap, "ps": run_ps, "delete": run_delete}


def one_round(zelk, out, font, command, k, perf_out=None):
    s = zelkdriver.Session(zelk, out, f"{command}-{k}")
    try:
        s.start_x()
        s.env["ZELK_UI_PROBE_MS"] = PROBE_MS
        s.start_zelk()
        s.activate("hwindow")
        copy = os.path.join(s.tmp, os.path.basename(font))
        shutil.copyfile(font, copy)
        s.open_font(copy)
        s.wait_settled()
        perf = None
        if perf_out:
            # the profile covers the command only: it starts once the font is open
            perf = subprocess.Popen(["perf", "record", "--call-graph", "dwarf,16384", "-F", "2000", "-o",
                                     f"{perf_out}.{command}-{k}", "-p", str(s.procs["zelk"].pid)],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)  # perf attaches before the command starts (not part of the timing)
        t0, serial = COMMANDS[command](s)
        seconds, st = wait_done(s, t0, serial)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        s.shot("done")
        return seconds, st
    except zelkdriver.ScenarioFailure as e:
        print(f"{command} round {k}: {e}", file=sys.stderr)
        return None, None
    finally:
        s.stop()


def bench_medians(bench, commands):
    rows = "|".join(BENCH_ROWS[c] for c in commands)
    r = subprocess.run([bench, f"--benchmark_filter=^({rows})/", "--benchmark_format=json",
                        "--benchmark_repetitions=1"], capture_output=True, text=True,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    out = {}
    if r.returncode != 0:
        print(r.stderr[-2000:], file=sys.stderr)
        return out
    for b in json.loads(r.stdout)["benchmarks"]:
        for c in commands:
            if re.match(BENCH_ROWS[c] + "/", b["name"]):
                out[c] = b["real_time"] / 1000.0  # manual time, milliseconds
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--zelk", required=True)
    ap.add_argument("--bench", help="zelk_bench of the same build, for the same work measured there")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--out", default="/tmp/zelk-user-wait")
    ap.add_argument("--font", default=DEJAVU)
    ap.add_argument("--perf", help="record each round's command with perf into PERF.<command>-<round> "
                    "(the profile slows the program: its times are not the user's)")
    ap.add_argument("commands", nargs="*", help="overlap, ps, delete (all when none)")
    args = ap.parse_args()
    commands = args.commands or list(COMMANDS)
    unknown = [c for c in commands if c not in COMMANDS]
    if unknown:
        ap.error(f"unknown command {unknown[0]}; known: {', '.join(COMMANDS)}")
    waits = {}
    for c in commands:
        waits[c] = []
        for k in range(1, args.rounds + 1):
            seconds, _ = one_round(args.zelk, args.out, args.font, c, k, args.perf)
            if seconds is not None:
                waits[c].append(seconds)
                print(f"{c} round {k}: {seconds:.3f} s", flush=True)
    bench = bench_medians(args.bench, commands) if args.bench else {}
    print(f"{'command':10} {'rounds':>6} {'median s':>9} {'min s':>7} {'max s':>7} {'zelk_bench s':>12} {'ratio':>6}")
    for c in commands:
        w = waits[c]
        if not w:
            print(f"{c:10} {'failed':>6}")
            continue
        med = statistics.median(w)
        b = bench.get(c)
        ratio = f"{med / b:6.2f}" if b else "     -"
        bs = f"{b:12.3f}" if b else "           -"
        print(f"{c:10} {len(w):6d} {med:9.3f} {min(w):7.3f} {max(w):7.3f} {bs} {ratio}")
    return 0 if all(waits.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
