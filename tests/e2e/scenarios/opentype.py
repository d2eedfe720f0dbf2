"""Font > OpenType features…: feature files chosen in the dialog are compiled into the saved font;
an error in a file shows the feature-error dialog, whose Cancel writes nothing."""

import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FEATURES = os.path.normpath(os.path.join(HERE, "..", "..", "layout", "features"))
PYTHON = "/usr/bin/python3"


def shape(font, text):
    """hb-shape's glyph names and advances for text."""
    out = subprocess.run(["hb-shape", "--no-clusters", "--no-positions", font, text], capture_output=True,
                         text=True, check=True).stdout.strip()
    plain = subprocess.run(["hb-shape", "--no-clusters", font, text], capture_output=True, text=True,
                           check=True).stdout.strip()
    return out, plain


def feature_folder(s):
    """The data folder's "opentype" folder that the program made in the empty home."""
    for root, dirs, _ in os.walk(s.home):
        if os.path.basename(root) == "ZelkScripts" and "opentype" in dirs:
            return os.path.join(root, "opentype")
    return None


def choose_files(s, rows_to_check):
    """Opens the dialog and checks the rows (by position: the chosen files first, then the others
    in name order), then OK."""
    s.activate("hwindow")
    s.choose("hmFont", "hmOpenType_2006")
    s.wait_dialog("the OpenType dialog opens", name="Form_opentype")
    rows = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "D_features"), {}).get("rows"),
                  "the feature files are listed")
    for r in rows_to_check:
        rect = rows[r]["rect"]
        s.click(rect["x"] + min(rect["w"], 20) // 2, rect["y"] + rect["h"] // 2)
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "D_features")["rows"][r].get("checked"),
               f"row {r} is checked")
    s.check(s.widget("D_otselected", "Form_opentype")["checked"], "'Insert selected features' is chosen")
    s.shot("files-chosen")
    s.click_button("OK", "Form_opentype")
    s.wait_no_dialog("the OpenType dialog closes")


@scenario  # noqa: F821 - provided by the runner
def opentype_features(s):
    """Two feature files (ligatures, kerning) checked in the dialog are in the saved font: hb-shape
    shows the ligature and the kerning. With a file naming a missing glyph checked too, the save
    shows the feature-error dialog; Cancel writes nothing."""
    s.start()
    font = os.path.join(s.tmp, "fixture.ttf")
    subprocess.run([PYTHON, os.path.join(FEATURES, "make_font.py"), font], check=True)
    s.wait_for(lambda: feature_folder(s), "the data folder exists")
    folder = feature_folder(s)
    for name in ("errors", "liga", "pairs"):  # listed in this order
        shutil.copy(os.path.join(FEATURES, name + ".feax"), folder)
    s.activate("hwindow")
    s.open_font(font)
    choose_files(s, [1, 2])
    out = os.path.join(s.tmp, "featured.ttf")
    s.start_save_as(out)
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st), "the save finishes")
    names, _ = shape(out, "office")
    s.check("f_f_i" in names, f"'office' shapes with the ligature: {names}")
    _, kerned = shape(out, "AV")
    _, plain = shape(font, "AV")
    s.check(kerned != plain, f"'AV' is kerned: {kerned} (unkerned {plain})")

    # the chosen files now come first, checked; "errors" follows them
    choose_files(s, [2])
    cancelled = os.path.join(s.tmp, "cancelled.ttf")
    s.start_save_as(cancelled)
    s.wait_dialog("the feature-error dialog opens", name="Form_error")
    s.shot("feature-error")
    s.click_button("Cancel", "Form_error")
    s.wait(lambda st: not s.dialogs(st), "the save stops")
    s.check(not os.path.exists(cancelled), "Cancel leaves the target file unwritten")
