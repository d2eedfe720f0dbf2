"""The Help items hand their target to the desktop's opener (the session's stand-in xdg-open) and
learn its result: no word when it opens the target, "Unable to open" and the target when it fails,
and the program keeps taking input while the opener runs."""

import os

FORUM = "https://www.example.org/zelk/forum/"


def manual_path(s):
    return os.path.join(os.path.dirname(s.zelk), "resources", "Zelk3help.pdf")


def same(got, target):
    """The same web address, or the same file by whatever path."""
    return got == target if "://" in target else os.path.realpath(got) == os.path.realpath(target)


def no_box(s, what):
    s.check(not any(w["name"] == "messageBox" for w in s.read_state()["windows"]), f"{what}: a message box appeared")


@scenario  # noqa: F821 - provided by the runner
def help_opener_works(s):
    """The forum is handed to an opener that works: nothing said. The manual then goes to an opener
    that keeps running (one that waits for the viewer it started): the program takes input meanwhile
    and says nothing, neither while it runs nor once it ends."""
    s.start()
    s.activate("hwindow")
    s.choose("hmHelp", "MenuItem15")
    s.wait_opener_done(1, "the forum")
    s.check(s.opened() == [FORUM], f"the opener got {s.opened()}")
    s.shot("forum-handed-over")
    no_box(s, "the forum")

    s.set_opener("stays")
    s.choose("hmHelp", "hmManual")
    s.wait_for(s.opener_running, "the opener is asked to open the manual and keeps running")
    s.open_menu("hmHelp")  # the program takes input while its opener runs
    s.shot("menu-while-the-opener-runs")
    s.close_menus()
    s.check(s.opener_running(), "the opener ended before the check")
    no_box(s, "while the opener runs")
    s.release_opener()
    s.wait_opener_done(2, "the manual")
    url = s.opened()[-1]
    s.check(url.startswith("file://") and same(url[len("file://"):], manual_path(s)), f"the opener got {url!r}")
    no_box(s, "the manual")


@scenario  # noqa: F821 - provided by the runner
def help_opener_fails(s):
    """An opener that ends with an error, as xdg-open does on a machine without a viewer ("no
    method available"): each Help item says "Unable to open" and its target, caption "Error"."""
    s.start()
    s.set_opener("fails")
    s.activate("hwindow")
    for runs, (item, target) in enumerate((("hmManual", manual_path(s)), ("MenuItem15", FORUM)), start=1):
        s.choose("hmHelp", item)
        box = s.wait_dialog(f"{item}: the error message appears", name="messageBox")
        s.check(len(s.opened()) == runs, f"{item}: the opener was asked {len(s.opened())} times in all")
        text, lead = box.get("text") or "", "Unable to open "
        s.check(text.startswith(lead) and same(text[len(lead):], target), f"{item}: the message reads {text!r}")
        s.check(box["title"] == "Error", f"{item}: the caption is {box['title']!r}")
        s.shot(f"{item}-unable-to-open")
        s.click_button("OK", "messageBox")
        s.wait_no_dialog(f"{item}: the message closes")
        s.activate("hwindow")


@scenario  # noqa: F821 - provided by the runner
def help_opener_fails_late(s):
    """An opener that takes seconds to find it has no viewer (xdg-open on a busy machine without
    one): nothing is said while it runs, longer than any wait for it could be, and the program
    takes input meanwhile (the About box opens); when it ends with its error, "Unable to open" and
    the forum's address come in front of the About box, active, its OK closes the message, and the
    About box then takes clicks again."""
    s.start()
    s.set_opener("late")
    s.activate("hwindow")
    s.choose("hmHelp", "MenuItem15")
    s.wait_for(s.opener_running, "the opener is asked to open the forum and keeps running")
    s.choose("hmHelp", "hmAbout_4501")
    about = s.wait_dialog("the About box opens while the opener runs", name="form_about")
    s.wait_for(lambda: s.opener_running_for() > 6, "the opener has run for 6 s")
    no_box(s, "while the opener runs")
    s.shot("about-while-the-opener-runs")
    s.release_opener()

    box = s.wait_dialog("the message comes when the opener ends", name="messageBox")
    text, lead = box.get("text") or "", "Unable to open "
    s.check(text == lead + FORUM, f"the message reads {text!r}")
    s.check(box["title"] == "Error", f"the caption is {box['title']!r}")
    order = s.stacking()
    s.check("form_about" in order and order.index("messageBox") > order.index("form_about"),
            f"the message is not above the About box: {order}")
    s.check(s.transient_for(box["winid"]) == int(about["winid"]),
            "the message does not belong to the About box")
    s.shot("message-in-front-of-about")
    s.click_button("OK", "messageBox")
    s.wait(lambda st: not any(w["name"] == "messageBox" for w in st["windows"]), "the message closes")
    s.wait_dialog("the About box is active again", name="form_about")
    s.click_button("OK", "form_about")
    s.wait_no_dialog("the About box closes")
    s.check(s.opened() == [FORUM], f"the opener got {s.opened()}")
