"""Before data go: Delete glyphs names the glyphs it takes, a font with a glyph deleted from its
middle saves whole, a save that may not replace its file (read-only, a loop of symbolic links) or
cannot write it says so and why, names the file and leaves it as it was, and the tables a save
leaves out are named before the first save that leaves them out only."""

import hashlib
import os
import stat
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")


def glyph_facts(path):
    """(name, drawing with advance, sorted character codes) of every glyph of a font, in order."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.pens.recordingPen import RecordingPen\n"
            "f = TTFont(sys.argv[1]); gs = f.getGlyphSet(); codes = {}\n"
            "for c, n in f.getBestCmap().items(): codes.setdefault(n, []).append(c)\n"
            "out = []\n"
            "for n in f.getGlyphOrder():\n"
            "    p = RecordingPen(); gs[n].draw(p); out.append((n, (gs[n].width, p.value), sorted(codes.get(n, []))))\n"
            "print(repr(out))")
    r = subprocess.run(["/usr/bin/python3", "-c", code, path], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@scenario  # noqa: F821 - provided by the runner
def delete_glyphs_names_the_range(s):
    """With glyph index 36 current, Delete glyphs offers 36 to the last glyph; its question names
    how many glyphs that is and which; No keeps every glyph."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(36)
    s.choose("hmGlyph", "hmDelete_2505")
    s.wait_dialog("the Delete glyphs dialog opens", name="form_delete")
    s.wait(lambda st: s.widget("D_from", "form_delete")["text"] == "36", "the range offered starts at the current glyph")
    s.shot("delete-dialog")
    s.click_button("OK", "form_delete")
    box = s.wait_dialog("the question before the deletion", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("This deletes 6,217 glyphs, 36 to 6,252."), f"the question says {text!r}")
    s.answer_box("No", "the deletion question")
    s.wait_no_dialog("the question closes")
    # every glyph is still there: the last one can be shown
    s.goto_glyph(6252)
    s.shot("last-glyph-kept")


@scenario  # noqa: F821
def save_refuses_readonly_and_looping_files(s):
    """Save as over a read-only font, and over a symbolic link that leads round a loop: each time
    a message names the file and says why; the file and the links stay as they were. A save to a
    new name then works."""
    font = s.small_font(DEJAVU, "Hamburg")
    work = os.path.join(s.tmp, "work")
    os.mkdir(work)
    readonly = os.path.join(work, "readonly.ttf")
    with open(font, "rb") as f, open(readonly, "wb") as g:
        g.write(f.read())
    os.chmod(readonly, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    before = digest(readonly)
    loop_a, loop_b = os.path.join(work, "loop-a.ttf"), os.path.join(work, "loop-b.ttf")
    os.symlink("loop-b.ttf", loop_a)
    os.symlink("loop-a.ttf", loop_b)
    s.start()
    s.activate("hwindow")
    s.open_font(readonly)
    for path, why in ((readonly, "it is read-only"), (loop_a, "loop of symbolic links")):
        s.start_save_as(path)
        box = s.wait_dialog("the save's message", name="messageBox")
        text = box.get("text", "")
        s.check(why in text and text.endswith("\n" + path), f"the message says {text!r}")
        s.answer_box("OK", "the save's message")
        s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
               "the refused save ends")
    s.check(digest(readonly) == before, "the read-only font was changed")
    s.check(os.path.islink(loop_a) and os.path.islink(loop_b), "a link of the loop was replaced")
    s.check(not [n for n in os.listdir(work) if n.startswith(".")], f"files left: {os.listdir(work)}")
    s.save_as(os.path.join(work, "copy.ttf"))


@scenario  # noqa: F821
def delete_glyph_in_the_middle_then_save(s):
    """In a small font whose first glyph has an outline (the glyph shown after opening, stored
    again by the deletion), Delete glyphs takes one glyph from the middle; Save as then writes the
    font after the notice about the tables that no longer fit: ots-sanitize accepts it, and every
    other glyph keeps its outline, advance and characters."""
    font = s.small_font(DEJAVU, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh0123456789.-")
    before = glyph_facts(font)
    order = [name for name, _, _ in before]
    gone = order.index("O")
    s.check(3 < gone < len(order) - 1, f"O is glyph {gone} of {len(order)}, not in the middle")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.choose("hmGlyph", "hmDelete_2505")
    s.wait_dialog("the Delete glyphs dialog opens", name="form_delete")
    s.fill("D_from", str(gone), "form_delete")
    s.fill("D_to", str(gone), "form_delete")
    s.shot("delete-dialog")
    s.click_button("OK", "form_delete")
    box = s.wait_dialog("the question before the deletion", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith(f"This deletes 1 glyph, {gone}."), f"the question says {text!r}")
    s.answer_box("Yes", "the deletion question")
    s.wait(lambda st: st["editor"]["glyph"] == gone and not s.dialogs(st), "the glyph before the deleted one shown")
    s.shot("deleted")
    out = os.path.join(s.tmp, "deleted.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the notice about the tables the save leaves out", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("Glyphs were added or removed since the font was opened"), f"the save says {text!r}")
    s.answer_box("OK", "the notice")
    st = s.wait(lambda st: st if os.path.exists(out) and not s.dialogs(st)
                and not any(w["name"] == "progressWindow" for w in st["windows"])
                or any(w["name"] == "messageBox" for w in st["windows"]) else None,
                "the save ends", 90)
    if any(w["name"] == "messageBox" for w in st["windows"]):
        s.fail(f"the save says {s.wait_dialog('the message', name='messageBox').get('text', '')!r}")
    s.shot("saved")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    after = glyph_facts(out)
    kept = before[:gone] + before[gone + 1:]
    s.check(len(after) == len(kept), f"{len(after)} glyphs saved, {len(kept)} expected")
    for (name, drawing, codes), (name2, drawing2, codes2) in zip(kept, after):
        s.check(drawing == drawing2, f"glyph {name} is saved as {name2} with another outline or advance")
        s.check(codes == codes2, f"glyph {name} has the characters {codes2} instead of {codes}")


def table_tags(path):
    with open(path, "rb") as f:
        b = f.read()
    n = int.from_bytes(b[4:6], "big")
    return {b[12 + 16 * i: 16 + 16 * i].decode("latin1") for i in range(n)}


@scenario  # noqa: F821
def save_names_device_widths_once_and_says_why_it_fails(s):
    """A hinted font with device widths (hdmx), which the font options leave out as opened: the
    first Save as names hdmx among the tables it leaves out and says why; OK saves without it, and
    the next Save as asks nothing. Then a Save as to a name under a regular file says that a part
    of the path is a file, names the file, and writes nothing."""
    font = os.path.join(FONTS, "fixtures", "device-widths.ttf")
    work = os.path.join(s.tmp, "work")
    os.mkdir(work)
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    first, second = os.path.join(work, "first.ttf"), os.path.join(work, "second.ttf")
    s.start_save_as(first)
    box = s.wait_dialog("the question before the save", name="messageBox")
    text = box.get("text", "")
    s.check("\"Horizontal metrics\"" in text and "These tables will be lost: hdmx" in text, f"the question says {text!r}")
    s.answer_box("OK", "the question before the save")
    s.wait_for(lambda: os.path.exists(first), f"{first} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.save_as(second)
    for path in (first, second):
        s.check("hdmx" not in table_tags(path), f"{path} keeps hdmx")
        r = subprocess.run(["ots-sanitize", path], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects {path}: {r.stdout}{r.stderr}")
    plain = os.path.join(work, "plain")
    with open(plain, "w") as f:
        f.write("a file")
    under = os.path.join(plain, "font.ttf")
    s.start_save_as(under)
    box = s.wait_dialog("the save's message", name="messageBox")
    text = box.get("text", "")
    s.check("a part of its path is a file, not a folder" in text and text.endswith("\n" + under),
            f"the message says {text!r}")
    s.answer_box("OK", "the save's message")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the failed save ends")
    s.check(sorted(os.listdir(work)) == ["first.ttf", "plain", "second.ttf"], f"the folder holds {os.listdir(work)}")


@scenario  # noqa: F821
def save_to_missing_folder_says_so_first(s):
    """A font with device widths (hdmx), which a save leaves out as the font options stand: Save as
    to a name in a folder that does not exist (a folder no user, root included, can save into)
    says so at once, in a box whose caption says that the save failed, with no question about
    hdmx before it, and writes nothing. The font still holds hdmx: a Save as to a folder that
    exists asks about it and writes the font."""
    font = os.path.join(FONTS, "fixtures", "device-widths.ttf")
    work = os.path.join(s.tmp, "work")
    os.mkdir(work)
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    missing = os.path.join(work, "missing", "font.ttf")
    s.start_save_as(missing)
    box = s.wait_dialog("the save's first message", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("Could not save file here: its folder does not exist.") and text.endswith("\n" + missing),
            f"the save's first message says {text!r}")
    s.check(box["title"] == "Could not save file", f"the caption is {box['title']!r}")
    s.shot("failure-first")
    s.answer_box("OK", "the save's message")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the failed save ends without another message")
    s.check(os.listdir(work) == [], f"the folder holds {os.listdir(work)}")
    saved = os.path.join(work, "saved.ttf")
    s.start_save_as(saved)
    box = s.wait_dialog("the question before the save", name="messageBox")
    text = box.get("text", "")
    s.check("These tables will be lost: hdmx" in text, f"the question says {text!r}")
    s.answer_box("OK", "the question before the save")
    s.wait_for(lambda: os.path.exists(saved), f"{saved} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    r = subprocess.run(["ots-sanitize", saved], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects {saved}: {r.stdout}{r.stderr}")
