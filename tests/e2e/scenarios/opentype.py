"""Font > OpenType features…: feature files chosen in the dialog are compiled into the saved font;
an error in a file shows the feature-error dialog, whose Cancel writes nothing; before the files
replace the font's own layout tables, a question names them."""

import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FEATURES = os.path.normpath(os.path.join(HERE, "..", "..", "layout", "features"))
DEJAVU = os.path.normpath(os.path.join(HERE, "..", "..", "fonts", "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"


def shape(font, text):
    """hb-shape's glyph names and advances for text."""
    out = subprocess.run(["hb-shape", "--no-clusters", "--no-positions", font, text], capture_output=True,
                         text=True, check=True).stdout.strip()
    plain = subprocess.run(["hb-shape", "--no-clusters", font, text], capture_output=True, text=True,
                           check=True).stdout.strip()
    return out, plain


def advance_of_a(font, features=""):
    """hb-shape's advance of 'A' in "AV"."""
    out = subprocess.run(["hb-shape", "--output-format=json", f"--features={features}", font, "AV"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)[0]["ax"]


def feature_folder(s):
    """The data folder's "opentype" folder that the program made in the empty home."""
    for root, dirs, _ in os.walk(s.home):
        if os.path.basename(root) == "ZelkScripts" and "opentype" in dirs:
            return os.path.join(root, "opentype")
    return None


def tick_files(s, rows_to_check):
    """Opens the dialog, checks the rows (by position: the chosen files first, then the others in
    name order) and chooses "Insert selected features"."""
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
    if not s.widget("D_otselected", "Form_opentype")["checked"]:
        s.click_rect(s.widget("D_otselected", "Form_opentype")["rect"])
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "D_otselected")["checked"],
               "'Insert selected features' is chosen")
    s.shot("files-chosen")


def choose_files(s, rows_to_check):
    """The rows checked with "Insert selected features", then OK."""
    tick_files(s, rows_to_check)
    s.click_button("OK", "Form_opentype")
    s.wait_no_dialog("the OpenType dialog closes")


def layout_tables(font):
    """The font's GSUB, GPOS and GDEF as fontTools reads them: tag -> (the table's bytes as hex, its
    feature tags once each in list order)."""
    code = ("import sys, json\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); out = {}\n"
            "for t in ('GSUB', 'GPOS', 'GDEF'):\n"
            "    if t not in f: continue\n"
            "    tags = []\n"
            "    fl = getattr(f[t].table, 'FeatureList', None)\n"
            "    for r in (fl.FeatureRecord if fl else []):\n"
            "        if r.FeatureTag.strip() not in tags: tags.append(r.FeatureTag.strip())\n"
            "    out[t] = [f.reader[t].hex(), tags]\n"
            "print(json.dumps(out))\n")
    return json.loads(subprocess.run([PYTHON, "-c", code, font], capture_output=True, text=True, check=True).stdout)


@scenario  # noqa: F821 - provided by the runner
def opentype_features(s):
    """Two feature files (ligatures, kerning whose gdef block stands before its feature block)
    checked in the dialog are in the saved font: hb-shape shows the ligature and the kerning, and
    the kerning feature is tagged kern. With a file naming a missing glyph checked too, the save
    shows the feature-error dialog; Cancel writes nothing."""
    s.start()
    font = os.path.join(s.tmp, "fixture.ttf")
    subprocess.run([PYTHON, os.path.join(FEATURES, "make_font.py"), font], check=True)
    s.wait_for(lambda: feature_folder(s), "the data folder exists")
    folder = feature_folder(s)
    for name in ("errors", "gdeffirst", "liga"):  # listed in this order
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
    tables = layout_tables(out)
    s.check(tables.get("GPOS", [None, []])[1] == ["kern"],
            f"the kerning file, whose gdef block stands first, makes a feature tagged kern: {tables.get('GPOS')}")

    # the chosen files now come first, checked; "errors" follows them
    choose_files(s, [2])
    cancelled = os.path.join(s.tmp, "cancelled.ttf")
    s.start_save_as(cancelled)
    s.wait_dialog("the feature-error dialog opens", name="Form_error")
    s.shot("feature-error")
    s.click_button("Cancel", "Form_error")
    s.wait(lambda st: not s.dialogs(st), "the save stops")
    s.check(not os.path.exists(cancelled), "Cancel leaves the target file unwritten")


@scenario  # noqa: F821 - provided by the runner
def opentype_replace_question(s):
    """A font with GSUB, GPOS and GDEF of its own; a feature file of one kern pair checked with
    "Insert selected features": OK asks first, naming the tables and their feature tags. No keeps
    the dialog and the font's layout: the saved font's GSUB, GPOS and GDEF are those of the source.
    Yes, then a save, replaces them with the one pair."""
    s.start()
    font = s.small_font(DEJAVU, "office AVfi\u00e1\u00ed\u0308a\u0325\u0301")  # ccmp, liga, kern, mark, mkmk
    source = layout_tables(font)
    s.check(set(source) == {"GSUB", "GPOS", "GDEF"}, f"the small copy keeps its layout tables: {sorted(source)}")
    lost = "; ".join(t + (": " + ", ".join(source[t][1]) if source[t][1] else "") for t in ("GSUB", "GPOS")) + "; GDEF"
    s.wait_for(lambda: feature_folder(s), "the data folder exists")
    with open(os.path.join(feature_folder(s), "onepair.feax"), "w") as f:
        f.write("# One pair\nlanguagesystem DFLT dflt;\nlanguagesystem latn dflt;\nfeature kern {\npos A V -80;\n} kern;\n")
    s.activate("hwindow")
    s.open_font(font)

    tick_files(s, [0])
    s.click_button("OK", "Form_opentype")
    box = s.wait_dialog("the question before the layout is replaced", name="messageBox")
    text = box.get("text", "")
    s.check("These tables will be lost: " + lost in text, f"the question names {lost!r}: {text!r}")
    s.shot("replace-question")
    s.click_button("No", "messageBox")
    s.wait(lambda st: not any(w["name"] == "messageBox" for w in st["windows"]) and
           any(w["name"] == "Form_opentype" for w in st["windows"]), "No leaves the OpenType dialog open")
    s.shot("after-no")
    s.key("Escape")
    s.wait_no_dialog("the OpenType dialog closes")
    kept = os.path.join(s.tmp, "kept.ttf")
    s.save_as(kept)
    after = layout_tables(kept)
    s.check(after == source, f"after No the saved layout is the source's: {sorted(after)} "
                             f"{[after.get(t, [None, None])[1] for t in ('GSUB', 'GPOS')]}")

    # the selection was not stored: the file is still unchecked
    tick_files(s, [0])
    s.click_button("OK", "Form_opentype")
    s.wait_dialog("the question again", name="messageBox")
    s.click_button("Yes", "messageBox")
    s.wait_no_dialog("Yes closes the OpenType dialog")
    replaced = os.path.join(s.tmp, "replaced.ttf")
    s.save_as(replaced)
    after = layout_tables(replaced)
    s.check("GSUB" not in after and after.get("GPOS", [None, None])[1] == ["kern"],
            f"after Yes the layout is the one pair: {sorted(after)} {after.get('GPOS', [None, None])[1]}")
    kerned, plain = advance_of_a(replaced), advance_of_a(font, "-kern")
    s.check(kerned == plain - 80, f"'AV' is kerned by the pair: A advances {kerned}, unkerned {plain}")


@scenario  # noqa: F821 - provided by the runner
def opentype_off_in_font_options(s):
    """Feature files ticked while OpenType is switched off in Font options: OK of the OpenType
    dialog says that they are not compiled, and a save indeed writes no layout from them. With
    OpenType switched on again, the next save compiles them."""
    s.start()
    font = os.path.join(s.tmp, "fixture.ttf")
    subprocess.run([PYTHON, os.path.join(FEATURES, "make_font.py"), font], check=True)
    s.wait_for(lambda: feature_folder(s), "the data folder exists")
    folder = feature_folder(s)
    for name in ("liga", "pairs"):
        shutil.copy(os.path.join(FEATURES, name + ".feax"), folder)
    s.activate("hwindow")
    s.open_font(font)
    choose_files(s, [0])  # liga: the first selection switches OpenType on

    def font_options_opentype(on):
        s.activate("hwindow")
        s.choose("hmFont", "hmOptions_2007")
        s.wait_dialog("Font options opens", name="form_fontoptions")
        box = s.widget("d_Ropen", "form_fontoptions")
        if box["checked"] != on:
            s.click_rect(box["rect"])
            s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_Ropen")["checked"] == on,
                   f"'OpenType' is {'on' if on else 'off'}")
        s.shot("font-options-" + ("on" if on else "off"))
        s.click_button("OK", "form_fontoptions")
        s.wait_no_dialog("Font options closes")

    font_options_opentype(False)
    # pairs ticked as well: OK says that the files are not compiled
    tick_files(s, [1])
    s.click_button("OK", "Form_opentype")
    box = s.wait_dialog("OK says that OpenType is off", name="messageBox")
    text = box.get("text", "")
    s.check("switched off in 'Font options'" in text, f"the message names Font options: {text!r}")
    s.shot("opentype-off-message")
    s.click_button("OK", "messageBox")
    s.wait_no_dialog("the message and the OpenType dialog close")
    plain = os.path.join(s.tmp, "plain.ttf")
    s.save_as(plain)
    s.check(not set(layout_tables(plain)) & {"GSUB", "GPOS"}, "with OpenType off the save compiles nothing")

    font_options_opentype(True)
    featured = os.path.join(s.tmp, "featured.ttf")
    s.save_as(featured)
    names, _ = shape(featured, "office")
    s.check("f_f_i" in names, f"with OpenType on 'office' shapes with the ligature: {names}")
    kerned, _ = shape(featured, "AV")
    _, unkerned = shape(font, "AV")
    s.check(kerned != unkerned, f"'AV' is kerned: {kerned} (unkerned {unkerned})")
