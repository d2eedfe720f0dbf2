#!/usr/bin/python3
"""Takes the pictures of the user manual (doc/manual/images) from the real program, driven on a
private X server by the end-to-end driver.

    /usr/bin/python3 tools/manual_pictures.py --zelk build-test/zelk [--out doc/manual/images] [NAME...]

Each picture is a window (or a group of windows) cut out of a screenshot, reduced to a palette of
at most 128 colours. The pictures are committed; run this again when a window changes.
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import zelkdriver  # noqa: E402

FONTS = os.path.join(ROOT, "tests", "fonts")
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
INTER = os.path.join(FONTS, "Inter-roman.var.ttf")
COLR = os.path.join(FONTS, "colr-v0.ttf")
FEATURES = os.path.join(ROOT, "tests", "layout", "features")
PICTURES = {}


def picture(fn):
    PICTURES[fn.__name__] = fn
    return fn


def frames(s, names):
    """The smallest rectangle around the frames of the named windows that are shown."""
    ws = [w for w in s.read_state()["windows"] if w["name"] in names]
    if not ws:
        s.fail(f"none of {names} is shown")
    x0 = max(0, min(w["frame"]["x"] for w in ws))
    y0 = max(0, min(w["frame"]["y"] for w in ws))
    x1 = min(zelkdriver.SCREEN_W, max(w["frame"]["x"] + w["frame"]["w"] for w in ws))
    y1 = min(zelkdriver.SCREEN_H, max(w["frame"]["y"] + w["frame"]["h"] for w in ws))
    return {"x": x0, "y": y0, "w": x1 - x0, "h": y1 - y0}


def save(s, out, name, names, scale=100):
    """Cuts the windows out of a fresh screenshot into out/name.png."""
    s.wait_settled()
    shot = s.shot(name)
    r = frames(s, names)
    target = os.path.join(out, name + ".png")
    args = ["convert", shot, "-crop", f"{r['w']}x{r['h']}+{r['x']}+{r['y']}", "+repage"]
    if scale != 100:
        args += ["-resize", f"{scale}%"]
    args += ["-strip", "-colors", "128", "PNG8:" + target]
    subprocess.run(args, check=True)
    print(f"  {target}: {r['w']}x{r['h']} ({os.path.getsize(target) // 1024} KB)")


def open_dejavu(s, glyph=36):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph)


def show_glyph_list(s):
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmCmap"), None), "the map's options menu")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hMap_Glyphlist")["rect"])
    s.wait(lambda st: not st["popups"], "the map shows the glyph list")


@picture
def main(s, out):
    open_dejavu(s)
    show_glyph_list(s)
    s.activate("hwindow")
    save(s, out, "main", ("hwindow", "htoolbox", "hcmapwnd"), scale=80)
    save(s, out, "tools", ("htoolbox",))
    save(s, out, "map", ("hcmapwnd",))


@picture
def kerning(s, out):
    open_dejavu(s, 36)  # A
    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"], "a pair is selected")
    save(s, out, "kerning", ("hwindow", "hkern"), scale=80)


@picture
def dialogs(s, out):
    s.start()
    s.wait_for(lambda: find_feature_folder(s), "the data folder exists")
    for name in ("liga", "pairs"):
        shutil.copy(os.path.join(FEATURES, name + ".feax"), find_feature_folder(s))
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmFont", "hmOptions_2007")
    s.wait_dialog("Font options opens", name="form_fontoptions")
    save(s, out, "fontoptions", ("form_fontoptions",))
    s.key("Escape")
    s.wait_no_dialog()
    s.choose("hmFont", "hmOpenType_2006")
    s.wait_dialog("the OpenType dialog opens", name="Form_opentype")
    rows = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "D_features"), {}).get("rows"),
                  "the feature files are listed")
    for r in range(min(2, len(rows))):
        rect = rows[r]["rect"]
        s.click(rect["x"] + min(rect["w"], 20) // 2, rect["y"] + rect["h"] // 2)
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "D_features")["rows"][r].get("checked"),
               f"row {r} is checked")
    save(s, out, "opentype", ("Form_opentype",))
    s.key("Escape")
    s.wait_no_dialog()
    s.choose("hmFont", "hmFFpreview_970")
    s.wait_dialog("the full-font preview opens", name="ffpreview")
    save(s, out, "ffpreview", ("ffpreview",), scale=70)


@picture
def variable(s, out):
    s.start()
    s.activate("hwindow")
    s.open_font(INTER)
    s.goto_glyph(2)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.activate("hwindow")
    save(s, out, "variable", ("hwindow", "hvar"), scale=80)


@picture
def colour(s, out):
    s.start()
    s.activate("hwindow")
    path = os.path.join(s.tmp, "colr.ttf")
    shutil.copy(COLR, path)
    s.open_font(path)
    s.goto_glyph(1)
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    s.activate("hwindow")
    save(s, out, "colour", ("hwindow", "hlayers"), scale=80)


@picture
def validation(s, out):
    open_dejavu(s)
    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", "the validation window opens")
    s.click_button("Validate", "hvalidate")
    s.wait_settled()
    save(s, out, "validation", ("hwindow", "hvalidate"), scale=80)


def find_feature_folder(s):
    for root, dirs, _ in os.walk(s.home):
        if os.path.basename(root) == "ZelkScripts" and "opentype" in dirs:
            return os.path.join(root, "opentype")
    return None


def main_program():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zelk", required=True)
    ap.add_argument("--out", default=os.path.join(ROOT, "doc", "manual", "images"))
    ap.add_argument("--shots", default="/tmp/zelk-manual-pictures", help="the driver's screenshots and logs")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    failed = []
    for name in args.names or list(PICTURES):
        s = zelkdriver.Session(args.zelk, args.shots, name)
        try:
            PICTURES[name](s, args.out)
        except Exception as e:  # noqa: BLE001 - report and go on with the next picture
            print(f"{name}: {e}")
            failed.append(name)
        finally:
            s.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main_program())
