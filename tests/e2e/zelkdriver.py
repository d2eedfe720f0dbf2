"""Drives the real zelk program on a private X server with real input.

A Session starts Xvfb on a free display, the openbox window manager and zelk with an empty home
folder. Input goes through the X server (xdotool, which uses the XTEST extension); nothing is posted
to Qt directly. What the program shows is read two ways: screenshots of the X screen (ImageMagick
`import`) and the program's own description of its windows, widgets, menus and current outline,
which zelk writes to a file when ZELK_UI_PROBE names one (see src/app/uiprobe.h).

Every wait is a wait for a condition with a time limit; a failed wait takes a screenshot and names
it in the error.
"""

import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

try:  # the screen read straight from the X server (python3-xlib, python3-pil); else through import
    from PIL import Image
    from Xlib import X
    from Xlib import display as xdisplay
except ImportError:
    Image = X = xdisplay = None


def _screen_size():
    """The X screen's size: ZELK_E2E_SCREEN as WxH (default 1280x800, the smallest screen the
    program is made for)."""
    text = os.environ.get("ZELK_E2E_SCREEN", "1280x800")
    try:
        w, h = (int(v) for v in text.lower().split("x"))
    except ValueError:
        raise SystemExit(f"ZELK_E2E_SCREEN={text!r}: expected WIDTHxHEIGHT, e.g. 1600x1000") from None
    return w, h


SCREEN_W, SCREEN_H = _screen_size()
# The font DPI the program is started with (QT_FONT_DPI), empty for Qt's default: larger fonts make
# larger dialogs and windows, and so another zoom.
FONT_DPI = os.environ.get("ZELK_E2E_FONT_DPI", "")
# The one time limit, in seconds, that every wait is derived from (ZELK_E2E_WAIT, default 30). It is
# multiplied by SANITIZER_FACTOR when the program is a sanitizer build (see configure()).
BASE_WAIT = float(os.environ.get("ZELK_E2E_WAIT", "30"))
SANITIZER_FACTOR = 2.0
WAIT = BASE_WAIT
POLL = 0.05


def is_sanitizer_build(program):
    """Whether the program was built with AddressSanitizer: ZELK_E2E_SANITIZED=1/0 says so, else
    the program's dynamic libraries tell."""
    told = os.environ.get("ZELK_E2E_SANITIZED")
    if told in ("0", "1"):
        return told == "1"
    try:
        r = subprocess.run(["ldd", program], capture_output=True, text=True, timeout=60)
        return "libasan" in r.stdout
    except (OSError, subprocess.SubprocessError):
        return False


def configure(program):
    """Sets WAIT for the program that is driven: the sanitizer build gets SANITIZER_FACTOR times
    the limit."""
    global WAIT
    WAIT = BASE_WAIT * (SANITIZER_FACTOR if is_sanitizer_build(program) else 1.0)
    return WAIT


def retry_after():
    """How long a step waits for input to show before it sends the input again (a key the X
    server dropped): a fifth of WAIT."""
    return WAIT / 5.0


def limit(seconds=None):
    """The time limit of one wait: WAIT, or a longer limit a step asks for (given in seconds at the
    default ZELK_E2E_WAIT of 30 and scaled with WAIT). Never less than WAIT: a step that asks for
    a shorter limit gets WAIT."""
    if seconds is None:
        return WAIT
    return max(WAIT, seconds * WAIT / 30.0)
# Seconds to pause after each step's screenshot, for watching a run by hand (0 in tests).
STEP_PAUSE = float(os.environ.get("ZELK_E2E_STEP_PAUSE", "0"))


class ScenarioFailure(AssertionError):
    pass


def font_query(script, *args):
    """Runs a fontTools snippet (sys.argv[1:] = args) with /usr/bin/python3 and returns what it
    prints, evaluated."""
    code = "import sys\nfrom fontTools.ttLib import TTFont\n" + script
    r = subprocess.run(["/usr/bin/python3", "-c", code, *args], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


def require_tools():
    missing = [t for t in ("Xvfb", "openbox", "xdotool", "import", "convert", "xprop", "xdpyinfo")
               if shutil.which(t) is None]
    if missing:
        raise ScenarioFailure("missing tools: " + ", ".join(missing) +
                              " (Debian packages xvfb openbox xdotool imagemagick x11-utils;"
                              " tools/install-deps.sh installs them)")


class Session:
    def __init__(self, zelk, out_dir, name, keep_home=None):
        self.zelk = os.path.abspath(zelk)
        self.name = name
        if os.path.exists(self.zelk):
            configure(self.zelk)
        self.out = os.path.abspath(os.path.join(out_dir, name))
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.tmp = tempfile.mkdtemp(prefix="zelk-e2e-")
        self.home = keep_home or os.path.join(self.tmp, "home")
        os.makedirs(self.home, exist_ok=True)
        self.probe_path = os.path.join(self.tmp, "probe.json")
        self.step = 0
        self.last_shot = None
        self.procs = {}
        self.display = None
        self._xconn = None  # the connection screenshots are read through (screen_rgb)
        self._state = None
        self.env = None
        # the X screen and the interface scale of this session (start() may choose others)
        self.screen_w, self.screen_h = SCREEN_W, SCREEN_H
        self.scale_factor = None

    # ---- start and stop ------------------------------------------------------------------------
    def start_x(self):
        require_tools()
        # Xvfb chooses a free display number itself and writes it to a pipe once it accepts
        # connections: two sessions started at once never share a display
        r, w = os.pipe()
        p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", f"{self.screen_w}x{self.screen_h}x24",
                              "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                             stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.out, "xvfb.log"), "w"))
        os.close(w)
        number = b""
        end = time.monotonic() + limit()
        while not number.endswith(b"\n") and time.monotonic() < end and p.poll() is None:
            ready, _, _ = select.select([r], [], [], 0.2)
            if ready:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
        os.close(r)
        if not number.strip().isdigit():
            p.kill()
            p.wait()
            raise ScenarioFailure("Xvfb did not start (see xvfb.log)")
        self.procs["xvfb"] = p
        self.display = f":{int(number)}"
        # to watch live: x11vnc -display :N (or xwd -root -display :N)
        print(f"  {self.name}: X display {self.display}", flush=True)
        self.env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            self.env.pop(k, None)
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.update({"DISPLAY": self.display, "HOME": self.home,
                         "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                         "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
                         "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                         "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self._install_opener()
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(self.out, "openbox.log"), "w"))
        self.procs["wm"] = wm

        def wm_ready():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True)
            return "window id" in r.stdout
        if not self._until(wm_ready, limit()):
            raise ScenarioFailure("openbox did not start")

    OPENER = """#!/bin/sh
# stands in for the desktop's opener: notes what it was asked to open and ends as the scenario says
printf '%s\\n' "$@" >> "{log}"
read -r mode < "{mode}"
status=0
case "$mode" in
  fails) echo "xdg-open: no method available for opening '$1'" >&2; status=3 ;;
  stays|late) : > "{running}"; while [ -e "{hold}" ]; do sleep 0.05; done; rm -f "{running}" ;;
esac
if [ "$mode" = late ]; then
  echo "xdg-open: no method available for opening '$1'" >&2; status=3
fi
echo $$ >> "{ended}"
exit $status
"""

    def _install_opener(self):
        """Puts a stand-in for the desktop's opener (xdg-open) first on the program's PATH: no
        scenario starts a real viewer or browser, and each sees what the program asked to open."""
        bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        self._opener = {k: os.path.join(self.tmp, f"opener-{k}") for k in ("log", "mode", "running", "hold", "ended")}
        path = os.path.join(bin_dir, "xdg-open")
        with open(path, "w") as f:
            f.write(self.OPENER.format(**self._opener))
        os.chmod(path, 0o755)
        self.env["PATH"] = bin_dir + os.pathsep + self.env.get("PATH", "")
        self.set_opener("works")

    def set_opener(self, mode):
        """How the stand-in opener ends from now on: "works" (status 0), "fails" (status 3 with
        xdg-open's "no method available", as on a machine without a viewer), "stays" (keeps
        running, as an opener that waits for the viewer it started, until release_opener()) or
        "late" (runs as "stays", then fails as "fails": xdg-open that takes seconds to find no
        viewer on a busy machine)."""
        assert mode in ("works", "fails", "stays", "late")
        with open(self._opener["mode"], "w") as f:
            f.write(mode + "\n")
        if mode in ("stays", "late"):
            open(self._opener["hold"], "w").close()

    def release_opener(self):
        """Ends a stand-in opener that stays."""
        if os.path.exists(self._opener["hold"]):
            os.remove(self._opener["hold"])

    def opener_running(self):
        return os.path.exists(self._opener["running"])

    def opener_running_for(self):
        """Seconds since the stand-in opener that is running now began to run (0 when none runs)."""
        try:
            return time.time() - os.path.getmtime(self._opener["running"])
        except OSError:
            return 0

    def wait_opener_done(self, runs, what):
        """Waits until the stand-in opener has run `runs` times in all, every run has ended and the
        program has collected it (a process that ended stays until its parent does), and then until
        the program has handled what it learnt: it has by the time it takes a key sent after that."""
        def collected():
            if not os.path.exists(self._opener["ended"]):
                return False
            with open(self._opener["ended"]) as f:
                pids = [int(p) for p in f.read().split()]
            return len(pids) >= runs and not any(os.path.exists(f"/proc/{p}") for p in pids)
        self.wait_for(collected, f"{what}: the opener ends and the program collects it")
        before = self.inputs()
        self.key("shift")
        self.wait_input(before, 2, f"{what}: a key sent after the opener's end")
        return self.wait_settled()

    def opened(self):
        """What the program asked the opener to open, in order."""
        if not os.path.exists(self._opener["log"]):
            return []
        with open(self._opener["log"]) as f:
            return f.read().splitlines()

    def start_zelk(self, args=()):
        env = dict(self.env)
        if self.scale_factor:
            # a scenario made for one scale runs at that scale alone
            env["QT_SCALE_FACTOR"] = str(self.scale_factor)
        elif FONT_DPI:
            env["QT_FONT_DPI"] = FONT_DPI
        env.update({"QT_QPA_PLATFORM": "xcb", "ZELK_UI_PROBE": self.probe_path,
                    # the file dialog paints under Xvfb without the XInput2 extension
                    "QT_XCB_NO_XI2": "1",
                    "ASAN_OPTIONS": "detect_leaks=0", "QT_ACCESSIBILITY": "0"})
        if os.path.exists(self.probe_path):
            os.remove(self.probe_path)
        self._state = None  # a program started again describes itself anew
        self.zelk_log = os.path.join(self.out, "zelk.log")
        self.procs["zelk"] = subprocess.Popen([self.zelk, *args], env=env, stdout=open(self.zelk_log, "w"),
                                              stderr=subprocess.STDOUT, cwd=self.tmp)
        self.wait(lambda s: any(w["name"] == "hwindow" for w in s["windows"]), "the main window appears",
                  timeout=60)

    def start(self, args=(), screen=None, scale=None):
        """Starts the X server, the window manager and zelk. A scenario made for one screen names
        it: `screen` (width, height) instead of ZELK_E2E_SCREEN, `scale` the interface scale zelk
        starts with (QT_SCALE_FACTOR, e.g. 1.25; ZELK_E2E_FONT_DPI is then not applied); the other
        scenarios keep the runner's settings."""
        if screen:
            self.screen_w, self.screen_h = screen
        if scale:
            self.scale_factor = scale
        self.start_x()
        self.start_zelk(args)
        return self

    def zelk_running(self):
        p = self.procs.get("zelk")
        return p is not None and p.poll() is None

    def stop(self):
        self._close_xconn()
        for key in ("zelk", "wm", "xvfb"):
            p = self.procs.pop(key, None)
            if p is None or p.poll() is not None:
                continue
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # ---- reading what the program shows --------------------------------------------------------
    def read_state(self):
        try:
            with open(self.probe_path, encoding="utf-8") as f:
                doc = json.load(f)
            self._state = doc["state"]
            self._state["serial"] = doc["serial"]
            if "idle_since" in doc:  # since when the program has waited for input (CLOCK_MONOTONIC)
                self._state["idle_since"] = doc["idle_since"]
        except (OSError, ValueError, KeyError):
            pass
        return self._state

    def holds(self, what="what the font holds"):
        """Digests of what the open font holds, worked out by the program on request: "font" (its
        font-wide data), "glyphs" (every glyph), "outline" (the outline in hand as its record holds
        it), "points" and "glyphpoints" (the outline in hand, and every glyph with it, by what a
        font stores: the points, not the handles worked out from them), "masters" (the variation
        masters), and at a glyph with masters whose default outline is shown "masteroutline" (its
        points' positions, sorted) and "masterpoints" (each master's points as storing the glyph
        now would make them, sorted; both "" elsewhere); equal digests mean equal data. None of
        them without a font ("fopen" false)."""
        self._holds_serial = getattr(self, "_holds_serial", 0) + 1
        ident = f"{os.getpid()}-{self._holds_serial}"
        request = self.probe_path + ".holds"
        with open(request + ".part", "w") as f:
            f.write(ident)
        os.replace(request + ".part", request)
        return self.wait(lambda st: st.get("holds") if st.get("holds", {}).get("id") == ident else None, what)

    def state(self):
        """The newest description the program wrote (waits for the first one)."""
        self.wait(lambda s: True, "the program describes its windows")
        return self._state

    def _until(self, cond, timeout):
        end = time.monotonic() + timeout
        while True:
            try:
                if cond():
                    return True
            except (KeyError, IndexError, TypeError, StopIteration):
                pass
            if time.monotonic() > end:
                return False
            time.sleep(POLL)

    def wait(self, pred, what, timeout=None):
        """Waits until pred(state) is true; fails naming what was awaited."""
        timeout = limit(timeout)
        result = {}

        def cond():
            if "zelk" in self.procs and not self.zelk_running():
                raise ScenarioFailure(f"zelk ended (exit {self.procs['zelk'].returncode}) while waiting for: "
                                      f"{what}\n{self._log_tail()}")
            s = self.read_state()
            if s is None:
                return False
            v = pred(s)
            if v:
                result["v"] = v
            return bool(v)
        if not self._until(cond, timeout):
            self.fail(f"timed out after {timeout:.0f} s waiting for: {what}")
        return result.get("v")

    def wait_for(self, cond, what, timeout=None):
        """Waits for a condition that does not need the program's description."""
        timeout = limit(timeout)
        if not self._until(cond, timeout):
            self.fail(f"timed out after {timeout:.0f} s waiting for: {what}")

    def wait_settled(self, quiet=0.4, timeout=None):
        """Waits until the program's description has not changed for `quiet` seconds."""
        timeout = limit(timeout)
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < end:
            s = self.read_state()
            serial = s and s.get("serial")
            if serial != last:
                last, since = serial, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return s
            time.sleep(POLL)
        return self.read_state()

    def _log_tail(self):
        try:
            with open(self.zelk_log, errors="replace") as f:
                return "zelk output (last lines):\n" + "".join(f.readlines()[-30:])
        except OSError:
            return ""

    def fail(self, message):
        shot = None
        try:
            shot = self.shot("failure")
        except Exception:  # noqa: BLE001 - the failure is what matters
            pass
        if self._state is not None:
            with open(os.path.join(self.out, "probe-at-failure.json"), "w") as f:
                json.dump(self._state, f, indent=1)
        raise ScenarioFailure(f"{message}\n  last screenshot: {shot or self.last_shot}\n  "
                              f"program's description: {os.path.join(self.out, 'probe-at-failure.json')}")

    def check(self, ok, message):
        if not ok:
            self.fail(message)

    def windows(self, **match):
        return [w for w in self.state()["windows"] if all(w.get(k) == v for k, v in match.items())]

    def window(self, name):
        return next((w for w in self.read_state()["windows"] if w["name"] == name), None)

    def widget(self, name, window=None):
        for w in self.read_state()["widgets"]:
            if w["name"] == name and (window is None or w["window"] == window):
                return w
        return None

    def action(self, name):
        return next((a for a in self.read_state()["actions"] if a["name"] == name), None)

    def popup(self, name=None):
        pops = self.read_state()["popups"]
        if name is None:
            return pops[-1] if pops else None
        return next((p for p in pops if p["name"] == name), None)

    def editor(self):
        return self.read_state()["editor"]

    def check_untouched(self, st, where):
        """No message or dialog shows, no undo step is kept and neither the glyph nor the font is
        marked changed, in the description st."""
        self.check(not self.dialogs(st), f"{where}: a message or dialog shows: {self.dialogs(st)}")
        e = st["editor"]
        self.check(e["undos"] == 0 and not e["glyphchanged"] and not e["fontedited"],
                   f"{where}: {e['undos']} undo steps, glyph changed {e['glyphchanged']}, "
                   f"font edited {e['fontedited']}")

    def reached_untouched(self, glyph, what):
        """Waits until what was done shows glyph (0-based), or a dialog; then checks that it does
        and that nothing is touched (check_untouched). Returns the description."""
        st = self.wait(lambda st: st if st["editor"]["glyph"] == glyph + 1 or self.dialogs(st) else None,
                       f"{what} shows glyph {glyph}")
        self.check(st["editor"]["glyph"] == glyph + 1, f"{what} stays on glyph {st['editor']['glyph'] - 1}: "
                   f"{[d.get('text', d['name']) for d in self.dialogs(st)]}")
        self.check_untouched(st, what)
        return st

    def font_units(self, sx, sy, st=None):
        """The font position (x, y) of a screen pixel as the program converts it, the units its
        status bar shows: from the origin and zoom the program reports, rounded half to even."""
        st = st or self.read_state()
        o, mag = st["editor"]["origin"], st["editor"]["mag"]
        x, y = self.program_pixel(sx, sy, st)
        return round((x - o["x"]) / mag), round((o["y"] - y) / mag)

    def program_pixel(self, sx, sy, st=None):
        """Where a press at screen pixel (sx, sy) reaches the program: relative to the canvas's X
        window, in the program's own pixels (its interface is scaled with the desktop's font DPI),
        rounded as Qt rounds an event's position."""
        st = st or self.read_state()
        scale = st.get("scale", 1.0)
        wx, wy = self.window_origin(st["editor"]["origin"]["window"])
        return int((sx - wx) / scale + 0.5), int((sy - wy) / scale + 0.5)

    def zoom(self, st=None):
        """Screen pixels per font unit: the program's zoom times its interface scale."""
        st = st or self.read_state()
        return st["editor"]["mag"] * st.get("scale", 1.0)

    def window_origin(self, winid):
        """The screen position of an X window's top-left pixel (xwininfo's absolute corner)."""
        r = subprocess.run(["xwininfo", "-id", str(winid)], env=self.env, capture_output=True, text=True)
        vals = {}
        for line in r.stdout.splitlines():
            if "Absolute upper-left" in line:
                vals[line.split("upper-left")[1].split(":")[0].strip()] = int(line.split(":")[1])
        self.check("X" in vals and "Y" in vals, f"xwininfo cannot find window {winid}: {r.stderr}")
        return vals["X"], vals["Y"]

    def free_canvas(self, st=None):
        """The largest part of the canvas that no floating window covers (a window manager or a
        small screen may put the palette or another window over the canvas)."""
        st = st or self.read_state()
        free = dict(st["editor"]["canvas"])
        for w in st["windows"]:
            if w["name"] == "hwindow":
                continue
            f = w["frame"]
            x0, y0, x1, y1 = free["x"], free["y"], free["x"] + free["w"], free["y"] + free["h"]
            if f["x"] >= x1 or f["x"] + f["w"] <= x0 or f["y"] >= y1 or f["y"] + f["h"] <= y0:
                continue
            parts = [(x0, y0, f["x"], y1), (f["x"] + f["w"], y0, x1, y1),
                     (x0, y0, x1, f["y"]), (x0, f["y"] + f["h"], x1, y1)]
            a0, b0, a1, b1 = max(parts, key=lambda r: max(0, r[2] - r[0]) * max(0, r[3] - r[1]))
            free = {"x": a0, "y": b0, "w": max(0, a1 - a0), "h": max(0, b1 - b0)}
        return free

    def px(self, n):
        """A length the program draws in its own pixels (a row height, a margin), in screen pixels:
        the program's interface is scaled with the desktop's font DPI."""
        return int(round(n * self.read_state().get("scale", 1.0)))

    def inputs(self, st=None):
        """How many presses and releases (mouse buttons and keys) the program has received from the
        X server; None when the program does not count them."""
        return (st or self.read_state()).get("inputs")

    def wait_input(self, before, count, what):
        """Waits until the program has received `count` presses and releases more than `before`: it
        writes the count once it has handled them (or opened a window of its own for them)."""
        if before is None:
            return self.wait_settled()
        return self.wait(lambda st: st if st.get("inputs", 0) >= before + count else None,
                         f"the program receives {what}")

    def status(self):
        return self.read_state().get("status", [])

    # ---- screenshots and pixels ----------------------------------------------------------------
    def screen_rgb(self, x, y, w, h):
        """The screen's pixels in the rectangle as bytes, three (r, g, b) a pixel, row by row: read
        through one connection to the X server where its pixels are 32-bit words of 8-bit red,
        green and blue (as Xvfb's 24-bit screen gives them), else by ImageMagick's import (a
        process a time, several times slower). None when neither can read the screen."""
        if xdisplay is not None:
            try:
                if self._xconn is None or self._xconn[0] != self.display:
                    self._close_xconn()
                    self._xconn = (self.display, xdisplay.Display(self.display))
                conn = self._xconn[1]
                screen = conn.screen()
                visual = next((v for d in screen.allowed_depths if d.depth == screen.root_depth
                               for v in d.visuals if v.visual_id == screen.root_visual), None)
                bpp = next((f.bits_per_pixel for f in conn.display.info.pixmap_formats
                            if f.depth == screen.root_depth), 0)
                if (visual is not None and bpp == 32 and conn.display.info.image_byte_order == X.LSBFirst
                        and (visual.red_mask, visual.green_mask, visual.blue_mask) == (0xFF0000, 0xFF00, 0xFF)):
                    data = screen.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
                    if len(data) == w * h * 4:
                        rgb = bytearray(w * h * 3)
                        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
                        return bytes(rgb)
            except Exception:  # noqa: BLE001 - any failure of the connection falls back to import
                self._close_xconn()
        r = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                            f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"], capture_output=True)
        return r.stdout if r.returncode == 0 else None

    def _close_xconn(self):
        if self._xconn is not None:
            try:
                self._xconn[1].close()
            except Exception:  # noqa: BLE001 - a connection already lost
                pass
            self._xconn = None

    def shot(self, label):
        self.step += 1
        path = os.path.join(self.out, f"{self.step:02d}-{label}.png")
        rgb = self.screen_rgb(0, 0, self.screen_w, self.screen_h) if Image is not None else None
        if rgb is not None:
            Image.frombytes("RGB", (self.screen_w, self.screen_h), rgb).save(path, compress_level=1)
        else:
            subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.last_shot = path
        if STEP_PAUSE > 0:  # watching by hand: time to look at each step
            time.sleep(STEP_PAUSE)
        return path

    def grab(self, rect):
        """The screen's pixels in rect (dict x, y, w, h) as rows of (r, g, b)."""
        w, h = rect["w"], rect["h"]
        data = self.grab_bytes(rect)
        return [[tuple(data[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)]
                for row in range(h)]

    def grab_bytes(self, rect):
        data = self.screen_rgb(rect["x"], rect["y"], rect["w"], rect["h"])
        if data is None:
            self.fail(f"the screen could not be read at {rect}")
        return data

    # ---- input through the X server ------------------------------------------------------------
    def xdo(self, *args):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        if r.returncode != 0:
            self.fail(f"xdotool {' '.join(map(str, args))} failed: {r.stderr.strip()}")
        return r.stdout

    def move(self, x, y):
        self.xdo("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1, double=False):
        self.move(x, y)
        if double:
            self.xdo("click", "--repeat", 2, "--delay", 60, button)
        else:
            self.xdo("click", button)

    def click_rect(self, rect, double=False):
        self.click(rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2, double=double)

    def drag(self, x0, y0, x1, y1, steps=10):
        """Presses at (x0, y0), moves in steps to (x1, y1), releases. A drag that starts inside one
        of the program's windows (not on a window manager's frame) ends when the program has
        received the release, and so every move before it."""
        def within(r):
            return r["x"] <= x0 < r["x"] + r["w"] and r["y"] <= y0 < r["y"] + r["h"]
        st = self.read_state()
        wins = st["windows"] if st else []
        # on a window manager's frame (a title bar) the program sees nothing of the drag
        on_frame = any(within(w["frame"]) and not within(w["client"]) for w in wins)
        inside = not on_frame and any(within(w["client"]) for w in wins)
        before = self.inputs(st) if inside else None
        self.move(x0, y0)
        self.xdo("mousedown", 1)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
        self.xdo("mouseup", 1)
        if before is not None:
            self.wait_input(before, 2, "the drag's press and release")

    def right_click(self, x, y):
        self.click(x, y, button=3)

    def key(self, *keys):
        self.xdo("key", "--delay", 30, *keys)

    def type(self, text):
        self.xdo("type", "--delay", 12, "--", text)

    def activate(self, name):
        """Gives the keyboard focus to the program's window of that object name."""
        w = self.wait(lambda s: next((w for w in s["windows"] if w["name"] == name), None),
                      f"window {name} shown")
        # The window manager may leave the focus with a tool window that was clicked a moment
        # before (its own focus handling races the request); as a user clicks again, the request is
        # sent again while the time limit lasts.
        end = time.monotonic() + limit()
        while True:
            self.xdo("windowactivate", "--sync", int(w["winid"]))
            left = end - time.monotonic()
            if self._until(lambda: next(w for w in self.read_state()["windows"] if w["name"] == name)["active"],
                           min(WAIT / 6, max(left, 0))):
                return
            if time.monotonic() >= end:
                self.fail(f"timed out after {limit():.0f} s waiting for: window {name} active")
            print(f"  {name} not active yet: activating it again")

    # ---- menus ---------------------------------------------------------------------------------
    def open_menu(self, menu_name):
        """Clicks a menu of the main window's menu bar and waits for it to open."""
        s = self.state()
        m = next((m for m in s["menubar"] if m["name"] == menu_name), None)
        self.check(m is not None, f"no menu {menu_name} in the menu bar")
        self.click_rect(m["rect"])
        return self.wait(lambda s: self._popup_of(s, menu_name), f"menu {menu_name} opens")

    @staticmethod
    def _popup_of(s, name):
        return next((p for p in s["popups"] if p["name"] == name), None)

    def close_menus(self):
        for _ in range(4):
            if not self.read_state()["popups"]:
                return
            self.key("Escape")
            self._until(lambda: not self.read_state()["popups"], retry_after() * 0.4)
        self.check(not self.read_state()["popups"], "menus stay open after Escape")

    def choose(self, *path):
        """Chooses a menu item by object names: choose('hmFile', 'hmOpen_1001') or with
        sub-menus choose('hmView', 'hmGridoption', 'hmShowgrid_1505')."""
        pop = self.open_menu(path[0])
        for i, item_name in enumerate(path[1:]):
            item = next((it for it in pop["items"] if it["name"] == item_name), None)
            self.check(item is not None, f"no item {item_name} in menu {pop['name']}")
            self.check(item["enabled"], f"item {item_name} is disabled")
            if i < len(path) - 2:
                self.move(item["rect"]["x"] + 10, item["rect"]["y"] + item["rect"]["h"] // 2)
                self.move(item["rect"]["x"] + item["rect"]["w"] // 2, item["rect"]["y"] + item["rect"]["h"] // 2)
                # a sub-menu's pop-up carries the object name of its item
                pop = self.wait(lambda s: self._popup_of(s, item_name), f"sub-menu {item_name} opens")
            else:
                self.click_rect(item["rect"])
        # the chosen item closes its menus (or ends the program): a click on the menu bar before
        # that (a busy machine) would go to the closing menu
        self.wait_for(lambda: not self.zelk_running() or
                      not any(p["name"] in path for p in self.read_state()["popups"]), f"menu {path[0]} closes")

    # ---- windows and dialogs -------------------------------------------------------------------
    MAIN_WINDOWS = ("hwindow", "htoolbox", "hcmapwnd")

    def dialogs(self, s=None):
        s = s or self.read_state()
        return [w for w in s["windows"] if w["kind"] == "dialog" or w.get("modal")]

    def wait_dialog(self, what="a dialog opens", name=None):
        """Waits for a dialog (by object or class name), active and no longer moving: the window
        manager may place a window again just after it appears."""
        def find(s):
            return next((w for w in self.dialogs(s) if name is None or w["name"] == name or w["class"] == name), None)
        self.wait(find, what)
        last = {}

        def settled(s):
            d = find(s)
            if not d or not d["active"]:
                return None
            key = (d["name"], tuple(d["frame"].values()), tuple(d["client"].values()))
            now = time.monotonic()
            if last.get("key") != key:
                last.update(key=key, since=now)
                return None
            return d if now - last["since"] >= 0.3 else None
        return self.wait(settled, what + " (active and placed)")

    def placed(self, name, what=None):
        """Waits until a window is shown and the window manager has stopped moving it (frame and
        client rectangles unchanged for half a second): a click before that may land on its
        frame."""
        last = {}

        def settled(s):
            w = next((w for w in s["windows"] if w["name"] == name), None)
            if not w:
                return None
            key = tuple(w["frame"].values()) + tuple(w["client"].values())
            now = time.monotonic()
            if last.get("key") != key:
                last.update(key=key, since=now)
                return None
            return w if now - last["since"] >= 0.5 else None
        return self.wait(settled, what or f"window {name} shown and placed")

    def wait_no_dialog(self, what="the dialog closes"):
        self.wait(lambda s: not self.dialogs(s), what)

    def wait_title(self, pred, what):
        return self.wait(lambda s: pred(s.get("title", "")), what)

    def quit_program(self, timeout=None):
        self.wait_for(lambda: not self.zelk_running(), "zelk quits", timeout)

    # ---- higher-level steps shared by scenarios ------------------------------------------------
    def preview_menu(self, panel_name, item):
        """Opens the preview panel's menu with its button and chooses an item. The panel comes in
        front first (as a click on its title bar brings it): another floating window may cover
        part of it on a small screen."""
        self.placed(panel_name)
        self.activate(panel_name)
        self.click_rect(self.wait(lambda st: self.widget("bMenu", panel_name), "the panel's menu button")["rect"])
        pop = self.wait(lambda st: next((p for p in st["popups"] if p["name"] == "PreviewMenu"), None),
                        "the preview menu opens")
        it = next((i for i in pop["items"] if i["name"] == item), None)
        self.check(it is not None and it["enabled"], f"preview menu item {item} missing or disabled")
        self.click_rect(it["rect"])
        self.wait(lambda st: not st["popups"], "the preview menu closes")

    def preview_strip(self, panel):
        """The strip inside the preview panel: below the menu button, above the scroll bar and the
        size label."""
        c = panel["client"]
        scale = self.read_state().get("scale", 1.0)
        return {"x": c["x"] + round(2 * scale), "y": c["y"] + round(16 * scale), "w": c["w"] - round(4 * scale),
                "h": c["h"] - round(36 * scale)}

    def button(self, text, window=None):
        """A visible button by its text (mnemonic '&' ignored) or object name."""
        for w in self.read_state()["widgets"]:
            if window is not None and w["window"] != window:
                continue
            if w["name"] == text or w.get("text", "").replace("&", "") == text:
                return w
        return None

    def click_button(self, text, window=None):
        b = self.wait(lambda s: self.button(text, window), f"button '{text}' shown")
        self.check(b["enabled"], f"button '{text}' is disabled")
        self.click_rect(b["rect"])

    def set_field(self, name, text, window):
        """Replaces the text of a named edit field (or editable combo box) of a window by typing,
        one character at a time: a character outside the keyboard map is typed through a keycode
        xdotool maps for it, and the field is checked after each so that a character the X server
        dropped is typed again."""
        def field(st):
            return next((w for w in st["widgets"] if w["name"] == name and w["window"] == window), None)
        f = self.wait(field, f"field {name} shown")
        self.click_rect(f["rect"])
        self.key("ctrl+a", "BackSpace")
        self.wait(lambda st: field(st).get("text", "") == "", f"field {name} emptied")
        for i, ch in enumerate(text):
            want = text[:i + 1]
            for _ in range(3):
                self.type(ch)
                if self._until(lambda: field(self.read_state()).get("text", "") == want, retry_after()):
                    break
                got = field(self.read_state()).get("text", "")
                if got != text[:i]:
                    self.fail(f"typing into {name} gave {got!r}, expected {want!r}")
        self.wait(lambda st: field(st).get("text", "") == text, f"'{text}' typed into {name}")

    def fill(self, name, text, window=None):
        """Replaces the text of a dialog's field as a user does: a click into it, select all, typing."""
        f = self.wait(lambda s: self.widget(name, window), f"field {name} shown")
        self.check(f["enabled"], f"field {name} is disabled")
        self.click_rect(f["rect"])
        self.key("ctrl+a")
        self.type(text)
        self.wait(lambda s: self.widget(name, window)["text"] == text, f"'{text}' typed into {name}")

    def choose_popup(self, menu_name, item_name, what=None):
        """Waits for a pop-up menu and clicks one of its items by object name."""
        pop = self.wait(lambda s: self._popup_of(s, menu_name), what or f"pop-up {menu_name} opens")
        self.shot(menu_name)
        item = next((it for it in pop["items"] if it["name"] == item_name), None)
        self.check(item is not None and item["visible"], f"no item {item_name} in pop-up {menu_name}")
        self.check(item["enabled"], f"item {item_name} is disabled")
        self.click_rect(item["rect"])
        self.wait(lambda s: not self._popup_of(s, menu_name), f"pop-up {menu_name} closes")
        return item

    def count_colour(self, rect, colour, tol=6):
        """How many pixels of the screen in rect have the colour (r, g, b) within tol."""
        data = self.grab_bytes(rect)
        r, g, b = colour
        return sum(1 for i in range(0, len(data) - 2, 3)
                   if abs(data[i] - r) <= tol and abs(data[i + 1] - g) <= tol and abs(data[i + 2] - b) <= tol)

    def type_into_file_dialog(self, path, what="the file dialog"):
        """Types a path into a file dialog's name field and takes it with Return. The dialog follows
        the folders of a path while it is typed and keeps only the rest in its field, so the field is
        not compared with the whole path: Return goes once the typing has reached the field (it ends
        with the file's name and is the end of the path). A field that ends with the name but holds
        anything else (keys doubled or out of turn on a busy machine), or that stops short of the
        name, is emptied and the path typed again. The step ends when the dialog has taken the path (it closes, or a
        question of its own comes in front). What the path was for (the font opens, the file is
        written) is for the caller to wait for."""
        d = self.wait_dialog(f"{what} opens", name="QFileDialog")
        self.wait(lambda s: s.get("focus") == "fileNameEdit" and
                  next(w for w in s["windows"] if w["winid"] == d["winid"])["active"],
                  f"{what} has the keyboard focus in its file name field")
        self.shot("file-dialog")
        name = os.path.basename(path)

        def dialog(s):
            return next((w for w in s["windows"] if w["winid"] == d["winid"]), None)

        def field(s, widget):
            f = next((w for w in s["widgets"] if w["name"] == widget and w["window"] == d["name"]), None)
            return f.get("text", "") if f else ""

        def ready(s):
            # the typing has reached the field: the whole path, or the rest the dialog keeps of it
            text = field(s, "fileNameEdit")
            return bool(text) and text.endswith(name) and path.endswith(text)

        def taken(s):
            # the dialog closed, or a question (a message box) came in front of it
            return dialog(s) is None or any(w["winid"] != d["winid"] for w in self.dialogs(s))
        def typed():
            # Types the path and waits until the field holds it ("ready"), holds something else
            # that ends with the file's name (a key doubled or taken out of turn on a busy machine,
            # as a doubled "/" before the name: "wrong"), or has stayed as it is, short of the
            # name, for the time a dropped key takes to show ("stuck").
            self.type(path)
            seen = {"text": None, "since": time.monotonic(), "verdict": None}

            def settled():
                s = self.read_state()
                text = field(s, "fileNameEdit")
                if ready(s):
                    seen["verdict"] = "ready"
                elif text.endswith(name):
                    seen["verdict"] = "wrong"
                elif text != seen["text"]:
                    seen["text"], seen["since"] = text, time.monotonic()
                elif time.monotonic() - seen["since"] > retry_after():
                    seen["verdict"] = "stuck"
                seen["text"] = text
                return seen["verdict"] is not None
            if not self._until(settled, limit()):
                self.fail(f"the typing of {name} does not reach {what}'s name field")
            return seen["verdict"], seen["text"]
        attempts = 4
        for attempt in range(attempts):
            verdict, text = typed()
            if verdict == "ready":
                self.key("Return")
                if self._until(lambda: taken(self.read_state()),
                               limit() if attempt == attempts - 1 else retry_after()):
                    return
                # the Return came while the dialog was still following the folders of the path
                # (and emptied its field afterwards): the path is typed again
                if dialog(self.read_state()) is None:
                    break
            else:
                print(f"  {what}'s name field holds {text!r}, not the typed {path}: typing it again")
                self.shot("file-dialog-mistyped")
            self.key("ctrl+a", "BackSpace")
            self.wait(lambda s: field(s, "fileNameEdit") == "", f"{what}'s name field is emptied")
        self.fail(f"{what} does not take {path}")

    def open_font(self, path, face=None, same_title=False):
        """File > Open through the menu, the path typed into the file dialog; for a collection the
        face chooser appears and `face` (1-based) is chosen. Waits until the font is open and no
        dialog or progress window is left. same_title: the font replaces one of the same name (the
        title stays; the glyph shown goes back to the first)."""
        before = self.read_state().get("title", "")
        self.choose("hmFile", "hmOpen_1001")
        first = self.wait_dialog("the file dialog (or the save question) opens")
        if first["name"] == "messageBox":
            # an edited font goes first: "Save before closing?" answered No
            self.answer_box("No", "Save before closing?")
        self.type_into_file_dialog(path)
        if face is not None:
            self.wait_dialog("the face chooser opens", name="Form_ttc")
            lst = self.wait(lambda s: next((w for w in s["widgets"] if w["name"] == "d_ttclist"
                                            and len(w.get("rows", [])) >= face), None), "the face list")
            self.click_rect(lst["rows"][face - 1]["rect"])
            self.wait(lambda s: next(w for w in s["widgets"] if w["name"] == "d_ttclist")["rows"][face - 1]["selected"],
                      f"face {face} selected")
            self.shot("face-chooser")
            self.click_button("IDOk", "Form_ttc")
        self.wait(lambda s: s["editor"]["fopen"] and not self.dialogs(s)
                  and (s.get("title", "") != before or (same_title and s["editor"]["glyph"] == 1))
                  and not any(w["name"] == "progressWindow" for w in s["windows"]),
                  f"{os.path.basename(path)} opens", timeout=90)
        self.shot("opened")

    def open_with_notice(self, path, what):
        """File > Open of a font whose notice after opening comes first: the notice is answered OK
        and the font is open with no dialog or progress window left. Returns the notice's text."""
        self.choose("hmFile", "hmOpen_1001")
        first = self.wait_dialog("the file dialog (or the save question) opens")
        if first["name"] == "messageBox":
            self.answer_box("No", "Save before closing?")
        self.type_into_file_dialog(path)
        box = self.wait_dialog(what, name="messageBox")
        text = box.get("text", "")
        self.shot(os.path.basename(path).split(".")[0] + "-notice")
        self.answer_box("OK", what)
        self.wait(lambda st: st["editor"]["fopen"] and not self.dialogs(st)
                  and not any(w["name"] == "progressWindow" for w in st["windows"]), f"{os.path.basename(path)} is open")
        return text

    def small_font(self, path, text):
        """A small copy of a font for whole-font operations: the glyphs of `text` and .notdef, with
        their names and every table fontTools' subsetter keeps, in the session's folder."""
        out = os.path.join(self.tmp, "small-" + os.path.basename(path))
        r = subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", path, f"--text={text}",
                            f"--output-file={out}", "--glyph-names", "--notdef-outline", "--name-IDs=*",
                            "--name-languages=*", "--layout-features=*"], capture_output=True, text=True)
        self.check(r.returncode == 0, f"fontTools cannot make a small copy of {path}: {r.stderr}")
        return out

    def start_save_as(self, path):
        """File > Save as (Ctrl+S) from the main window: the save options dialog, when it comes
        first, taken with Return, then the path typed into the file dialog. Does not wait for the
        save (a feature-error dialog may come instead)."""
        self.activate("hwindow")
        self.key("ctrl+s")
        d = self.wait_dialog("Save as opens a dialog")
        if d["name"] != "QFileDialog":
            self.shot("save-options")
            self.key("Return")
        self.type_into_file_dialog(path, "the save dialog")

    def save_as(self, path):
        """Save as to path, waiting until the file is written and no dialog or progress window is
        left."""
        self.start_save_as(path)
        self.wait_for(lambda: os.path.exists(path), f"{path} is written", 90)
        self.wait(lambda s: not self.dialogs(s) and not any(w["name"] == "progressWindow" for w in s["windows"]),
                  "the save finishes")
        self.shot("saved")

    def save_glyph_data_file(self, gfs):
        """File > Save (.gfs) data of the whole open font to gfs; returns once it is written."""
        self.choose("hmFile", "hmSaveglyps_1004")
        self.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
        self.click_button("IDOk", "Form_Save")
        self.type_into_file_dialog(gfs, "the file dialog of glyph data files")
        self.wait_for(lambda: os.path.exists(gfs), f"{gfs} is written", 90)
        self.wait(lambda s: not self.dialogs(s) and not any(w["name"] == "progressWindow" for w in s["windows"]),
                  "the glyph data file is saved")

    def close_font(self):
        """File > Close of a font with nothing left to save: no question comes."""
        self.activate("hwindow")
        self.choose("hmFile", "hmClose_1003")
        self.wait(lambda s: not s["editor"]["fopen"] or self.dialogs(s), "the font closes")
        self.check(not self.dialogs(), "Close asks to save a font just saved as a glyph data file")

    def goto_glyph(self, index):
        """Find glyph (Ctrl+F) by glyph index (0-based); waits until the canvas shows it and the
        main window has the keyboard again."""
        self.activate("hwindow")
        self.key("ctrl+f")
        self.wait_dialog("Find glyph opens")
        self.type(str(index))
        self.key("Return")
        st = self.wait(lambda st: st if st["editor"]["glyph"] == index + 1 and not self.dialogs(st) else None,
                       f"glyph index {index} becomes current")
        self.activate("hwindow")
        return st

    def answer_box(self, button, what="a message box"):
        """Waits for a message box and clicks one of its buttons (Yes, No, Cancel, OK)."""
        self.wait_dialog(f"{what} appears", name="messageBox")
        self.shot("message-box")
        self.click_button(button, "messageBox")
        # the answer may end the program (No to "Save before closing?" when quitting)
        self.wait_for(lambda: not self.zelk_running() or
                      not any(w["name"] == "messageBox" for w in self.read_state()["windows"]), f"{what} closes")

    def on_screen(self, w):
        f = w["frame"]
        return f["x"] >= 0 and f["y"] >= 0 and f["x"] + f["w"] <= self.screen_w and f["y"] + f["h"] <= self.screen_h

    def stacking(self):
        """The program's windows by object name from bottom to top, as the window manager stacks
        them (_NET_CLIENT_LIST_STACKING)."""
        r = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env,
                           capture_output=True, text=True)
        ids = [int(v, 16) for v in r.stdout.split("#", 1)[-1].replace(",", " ").split() if v.startswith("0x")]
        names = {int(w["winid"]): w["name"] for w in self.read_state()["windows"]}
        return [names[i] for i in ids if i in names]

    def transient_for(self, winid):
        """The window id a window is a transient of (WM_TRANSIENT_FOR), or None."""
        r = subprocess.run(["xprop", "-id", str(winid), "WM_TRANSIENT_FOR"], env=self.env,
                           capture_output=True, text=True)
        v = r.stdout.split("#", 1)[-1].strip()
        return int(v, 16) if v.startswith("0x") else None

    def wm_allowed_actions(self, winid):
        """The actions the window manager offers for a window (_NET_WM_ALLOWED_ACTIONS)."""
        r = subprocess.run(["xprop", "-id", str(winid), "_NET_WM_ALLOWED_ACTIONS"], env=self.env,
                           capture_output=True, text=True)
        return r.stdout

    def ink_fraction(self, points, canvas, radius=3):
        """The share of the given screen points (sx, sy) inside the canvas that have a dark pixel
        within `radius` on the screen. Points a floating window covers (the palette or the map
        window over the canvas on a small screen) are not counted: a user does not see them."""
        frames = [f["frame"] for f in self.read_state()["windows"] if f["name"] != "hwindow"]
        data = self.grab_bytes(canvas)
        w, h = canvas["w"], canvas["h"]
        inside = hits = 0
        for p in points:
            x, y = p["sx"] - canvas["x"], p["sy"] - canvas["y"]
            if not (radius <= x < w - radius and radius <= y < h - radius):
                continue
            if any(f["x"] - radius <= p["sx"] < f["x"] + f["w"] + radius and
                   f["y"] - radius <= p["sy"] < f["y"] + f["h"] + radius for f in frames):
                continue
            inside += 1
            dark = False
            for dy in range(-radius, radius + 1):
                row = (y + dy) * w
                for dx in range(-radius, radius + 1):
                    i = (row + x + dx) * 3
                    if data[i] + data[i + 1] + data[i + 2] < 240:
                        dark = True
                        break
                if dark:
                    break
            hits += dark
        return hits / inside if inside else 0.0, inside
