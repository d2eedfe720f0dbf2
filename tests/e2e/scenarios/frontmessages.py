"""A message, a question or a file dialog stands in front of the window that raised it, a modal
wizard that stays on top or a floating window, also when it comes just after a file dialog of that
window closed: it is the active window, above its window, and takes the click on its button; that
window then takes input again."""

import os
import random

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")


def in_front(s, dialog, owner, what):
    """Checks that a dialog (active: waited for) is above `owner` (a window's object name) in the
    window manager's stacking and belongs to it."""
    order = s.stacking()
    s.check(owner in order and dialog["name"] in order and order.index(dialog["name"]) > order.index(owner),
            f"{what} is not above {owner}: {order}")
    s.check(s.transient_for(dialog["winid"]) == int(s.window(owner)["winid"]), f"{what} does not belong to {owner}")
    s.shot(f"{dialog['name']}-in-front-of-{owner}")


def box_in_front(s, owner, text, what):
    """Waits for the message box of `owner` saying `text`: active, above that window and belonging
    to it."""
    box = s.wait_dialog(f"{what} appears", name="messageBox")
    s.check(box.get("text", "").startswith(text), f"{what} reads {box.get('text')!r}")
    in_front(s, box, owner, what)
    return box


def click_box(s, button, what):
    """Clicks a button of the message box (where the screen shows it: the box is on top) and waits
    until it has closed."""
    s.click_button(button, "messageBox")
    s.wait(lambda st: not any(w["name"] == "messageBox" for w in st["windows"]), f"{what} closes")


@scenario  # noqa: F821 - provided by the runner
def message_in_front_of_trace_wizard(s):
    """Glyph > Trace graphic, Load graphic: the picture dialog stands in front of the wizard; Escape
    in it: "Unable to load graphic." stands in front of the wizard and takes the click on OK; the wizard then turns its pages at
    clicks, and a second message (Trace without a picture) comes in front of it likewise."""
    font = s.small_font(LIBERATION, "AB")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.choose("hmGlyph", "hmTrace_2510")
    s.wait_dialog("the trace wizard opens", name="TForm_Tracer")
    s.click_button("dt_load", "TForm_Tracer")
    in_front(s, s.wait_dialog("the picture dialog opens", name="QFileDialog"), "TForm_Tracer", "the picture dialog")
    s.key("Escape")
    box_in_front(s, "TForm_Tracer", "Unable to load graphic.", "the message after the cancelled picture dialog")
    click_box(s, "OK", "the message")
    s.wait_dialog("the wizard is active again", name="TForm_Tracer")
    s.click_button("dt_next", "TForm_Tracer")
    s.wait(lambda st: s.widget("PaintBox2", "TForm_Tracer") is not None, "the filter page shows at a click")
    s.click_button("dt_previous", "TForm_Tracer")
    s.wait(lambda st: s.widget("PaintBox1", "TForm_Tracer") is not None, "the first page shows again")
    s.click_button("dt_trace", "TForm_Tracer")
    box_in_front(s, "TForm_Tracer", "No graphic to trace", "the message about the missing picture")
    click_box(s, "OK", "the message")
    s.wait_dialog("the wizard is active again", name="TForm_Tracer")
    s.wait_settled()
    s.shot("wizard-after-the-messages")
    s.click_button("IDCancel", "TForm_Tracer")
    s.wait_no_dialog("the wizard closes at a click on Cancel")


@scenario  # noqa: F821 - provided by the runner
def message_in_front_of_kerning_window(s):
    """The kerning window, a floating window: its Delete all asks its question in front of it; Add pairs from file with a file of random bytes says that it holds no pair,
    in front of the window, just after the file dialog closed; the window then takes input."""
    noise = os.path.join(s.tmp, "noise.feax")
    with open(noise, "wb") as f:
        f.write(random.Random(7).randbytes(4096))
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclistK"), None), "the pair list")

    def kerning_menu(item):
        s.activate("hkern")
        s.click_button("kmenu", "hkern")
        pop = s.wait(lambda st: next((p for p in st["popups"]
                                      if any(i.get("text") == item for i in p["items"])), None),
                     "the kerning menu opens")
        s.click_rect(next(i for i in pop["items"] if i.get("text") == item)["rect"])

    kerning_menu("Delete all")
    box_in_front(s, "hkern", "Remove all kerning pairs from this font?", "the question")
    click_box(s, "No", "the question")

    kerning_menu("Add pairs from file")
    in_front(s, s.wait_dialog("the pair file dialog opens", name="QFileDialog"), "hkern", "the pair file dialog")
    s.type_into_file_dialog(noise, "the pair file dialog")
    box_in_front(s, "hkern", "No kerning pair for this font was found in noise.feax.", "the message about the file")
    click_box(s, "OK", "the message")
    s.wait(lambda st: not s.dialogs(st), "no dialog is left")
    # the window takes input: its Add opens the pair dialog
    s.click_button("hb1K", "hkern")
    s.wait_dialog("the pair dialog opens at a click in the kerning window", name="Form_kern")
    s.key("Escape")
    s.wait_no_dialog("the pair dialog closes")
    s.shot("kerning-window-after-the-messages")
