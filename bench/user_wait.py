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
program shows neither the progress window nor any dialog, every main window is enabled, and its
event loop waits for input with nothing left to do (the command has returned and what it left to
paint is painted). The end is that moment as the program itself notes it: its description
(ZELK_UI_PROBE, written every 10 ms here while no job runs, every 100 ms during one as always)
carries idle_since, the time on the monotonic clock at which its event loop last began to wait with
no event handled since. So neither the interval of the description, nor the time the program takes
to make and write it, nor the 2 ms at which this tool reads it counts; and a description made from
inside the command (a pass of the event loop that the command runs and that does not wait) carries
no such time and does not end the timing. Describing costs the program a few milliseconds, now and
then during a job too; the rounds' spread shows it.

With --bench, zelk_bench of the same build runs the same command right after each round
(bench/bench_commands.cpp: the menu handlers in the same order, the progress window off screen,
the mean of three), so that a change in the machine's load falls on both; the table gives the
medians of the rounds, of the benchmark's times and of the ratios round by round.
"""

import argparse
import ctypes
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


def idle(s, st):
    """The command has ended and the program takes input: no progress window, no dialog, the main
    windows enabled."""
    if any(w["name"] == "progressWindow" for w in st["windows"]) or s.dialogs(st):
        return False
    return all(w.get("enabled", True) for w in st["windows"] if w["name"] in s.MAIN_WINDOWS)


class XTest:
    """Mouse clicks sent straight through the XTEST extension from this process (as xdotool sends
    them), so that the time of the click is known: starting xdotool takes longer than some
    commands."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise zelkdriver.ScenarioFailure(f"cannot open display {display}")

    def click(self):
        """Presses and releases button 1 where the pointer is; the time of the release."""
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.02)  # a press and a release as a hand makes them
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        t = time.monotonic()
        self.x11.XFlush(self.dpy)
        return t

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def click_timed(s, button, window):
    """Clicks a button; the monotonic time of the click (the button's release, which the button
    acts on) and the serial of the program's description just before it."""
    b = s.wait(lambda st: s.button(button, window), f"button '{button}' shown in {window}")
    s.check(b["enabled"], f"button {button} is disabled")
    s.move(b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2)
    serial = s.read_state()["serial"]
    x = XTest(s.display)
    try:
        return x.click(), serial
    finally:
        x.close()


def wait_done(s, t0, serial, timeout=300):
    """Seconds from t0 to the moment the program began to wait for input again, and the description
    that shows it: the first description after `serial` that shows the program idle and says since
    when its event loop has waited with nothing to do (idle_since, on the same monotonic clock)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        st = s.read_state()
        if st and st["serial"] != serial and "idle_since" in st and idle(s, st):
            return st["idle_since"] - t0, st
        time.sleep(0.002)
    s.fail("the command did not end")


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


def bench_time(bench, command):
    """The seconds zelk_bench takes for the same command (its row's mean of three), or None."""
    r = subprocess.run([bench, f"--benchmark_filter=^{BENCH_ROWS[command]}/", "--benchmark_format=json"],
                       capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if r.returncode != 0:
        print(r.stderr[-2000:], file=sys.stderr)
        return None
    rows = json.loads(r.stdout)["benchmarks"]
    return rows[0]["real_time"] / 1000.0 if rows else None  # manual time in milliseconds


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
    waits, benches, ratios = {}, {}, {}
    for c in commands:
        waits[c], benches[c], ratios[c] = [], [], []
        for k in range(1, args.rounds + 1):
            seconds, _ = one_round(args.zelk, args.out, args.font, c, k, args.perf)
            if seconds is None:
                continue
            waits[c].append(seconds)
            line = f"{c} round {k}: {seconds:.3f} s"
            # the benchmark runs right after each round: a change in the machine's load falls on both
            b = bench_time(args.bench, c) if args.bench else None
            if b:
                benches[c].append(b)
                ratios[c].append(seconds / b)
                line += f", zelk_bench {b:.3f} s, ratio {seconds / b:.2f}"
            print(line, flush=True)
    print(f"{'command':10} {'rounds':>6} {'median s':>9} {'min s':>7} {'max s':>7} {'zelk_bench s':>12} {'ratio':>6}")
    for c in commands:
        w = waits[c]
        if not w:
            print(f"{c:10} {'failed':>6}")
            continue
        med = statistics.median(w)
        bs = f"{statistics.median(benches[c]):12.3f}" if benches[c] else "           -"
        ratio = f"{statistics.median(ratios[c]):6.2f}" if ratios[c] else "     -"
        print(f"{c:10} {len(w):6d} {med:9.3f} {min(w):7.3f} {max(w):7.3f} {bs} {ratio}")
    return 0 if all(waits.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
