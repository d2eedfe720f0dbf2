"""What a command changed, judged as the crawls judge it: a command used where it changes nothing
must take no undo step and mark nothing; used where it changes something, it must mark the glyph or
the font (the digests of what the program holds before and after, `Session.holds`). Shared by the
scenarios that use each window's commands in both states."""

import zelkdriver
from outline_places import tool


def glyph_index(name, path):
    return zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def judged(s, label, act, changes, problems, presses=None):
    """Runs act(); with presses, first waits until the program has taken that many presses and
    releases. Then: a change of what the font or the glyph holds when changes, none otherwise; a
    change marks the glyph or the font, no change takes no undo step and marks nothing."""
    st0 = s.wait_settled()
    holds0 = s.holds(f"what the font holds before {label}")
    received = s.inputs(st0)
    act()
    if presses:
        s.wait_input(received, presses, f"the input for {label}")
    st1 = s.wait_settled(0.3)
    holds1 = s.holds(f"what the font holds after {label}")
    e0, e1 = st0["editor"], st1["editor"]
    same = all(holds0.get(k) == holds1.get(k) for k in ("font", "glyphpoints", "masters", "points"))
    if same == changes:
        problems.append(f"{label}: {'changed nothing' if same else 'changed what the font holds'}, "
                        f"expected {'a change' if changes else 'none'}")
    if not same and not (e1["fontedited"] or e1["glyphchanged"]):
        problems.append(f"{label}: a change marked neither the glyph nor the font")
    if same:
        marked = [what for what, k in (("the font", "fontedited"), ("the glyph", "glyphchanged")) if e1[k] and not e0[k]]
        if marked or e1["undos"] > e0["undos"]:
            problems.append(f"{label}: nothing changed, yet {' and '.join(marked) or 'nothing'} marked and "
                            f"{e1['undos'] - e0['undos']} undo steps taken")
    s.shot(label)


def choose_touchup(s, item):
    """Chooses a touch-up sub-tool from the touch-up button's menu (right button)."""
    tool(s, "ToolTouchup", button=3)
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmTup"), None), "the touch-up menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == item)["rect"])
    s.wait(lambda st: not st["popups"], "the touch-up menu closes")


def kerning_menu(s, item):
    s.activate("hkern")
    s.click_button("kmenu", "hkern")
    pop = s.wait(lambda st: next((p for p in st["popups"] if any(i.get("text") == item for i in p["items"])), None),
                 "the kerning menu opens")
    s.click_rect(next(i for i in pop["items"] if i.get("text") == item)["rect"])


def kerning_mode(s, on):
    s.activate("hwindow")
    s.choose("hmView", "hmKern_1501")
    if on:
        s.placed("hkern", "the kerning window opens")
        s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclistK"), None), "the pair list")
    else:
        s.wait(lambda st: not any(w["name"] == "hkern" for w in st["windows"]), "the kerning window closes")


def delete_all(s):
    kerning_menu(s, "Delete all")
    s.answer_box("Yes", "Remove all kerning pairs from this font?")


def judged_opening(s, label, act, changes, problems, presses=None):
    """judged() for a command that may open another glyph (a kerning pair of another left glyph
    chosen): the glyph in hand is then another one, which the digests of the outline in hand tell
    apart from a change, so only the font-wide data and the masters are compared; a glyph stored
    otherwise than it came still shows as a mark where none is due."""
    real = s.holds

    def holds(what="what the font holds"):
        return {k: v for k, v in real(what).items() if k not in ("points", "glyphpoints")}
    s.holds = holds
    try:
        judged(s, label, act, changes, problems, presses)
    finally:
        del s.holds
