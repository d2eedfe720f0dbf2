"""Before data go: Delete glyphs names the glyphs it takes, and a save that may not replace its file
(read-only, a loop of symbolic links) says so, names the file and leaves it as it was."""

import hashlib
import os
import stat

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")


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
