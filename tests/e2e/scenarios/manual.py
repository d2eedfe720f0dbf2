"""Help > User manual opens the manual that the build made, with the desktop's PDF viewer."""

import os
import shutil
import subprocess


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")))


@scenario  # noqa: F821 - provided by the runner
def user_manual(s):
    """Help > User manual hands the manual in the program's data folder to the desktop's opener
    (a stand-in xdg-open on the PATH records it): no error box. The file is a valid PDF of several
    pages with the manual's chapters and pictures."""
    s.check(shutil.which("pdfinfo") and shutil.which("pdftotext"),
            "pdfinfo and pdftotext are missing (Debian package poppler-utils; tools/install-deps.sh)")
    s.start()
    s.activate("hwindow")
    s.choose("hmHelp", "hmManual")
    s.wait_opener_done(1, "the manual")
    s.shot("manual-opened")
    s.check(not any(w["name"] == "messageBox" for w in s.read_state()["windows"]),
            "an error box appeared although the manual was handed over")
    url = s.opened()[-1]
    s.check(url.startswith("file://") and url.endswith("/resources/Zelk3help.pdf"), f"the opener got {url!r}")
    path = url[len("file://"):]
    expected = os.path.join(os.path.dirname(s.zelk), "resources", "Zelk3help.pdf")
    s.check(os.path.realpath(path) == os.path.realpath(expected), f"{path} is not the build's manual {expected}")
    pages = pdf_pages(path)
    s.check(pages >= 8, f"the manual has only {pages} pages")
    text = pdf_text(path)
    for heading in ("Getting started", "The map window", "Kerning", "Kerning in fonts with GPOS", "OpenType features",
                    "Variable fonts", "Colour fonts", "Menu reference"):
        s.check(heading in text, f"the manual has no '{heading}'")
    images = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True, check=True).stdout
    count = max(0, len(images.strip().splitlines()) - 2)
    s.check(count >= 8, f"the manual shows only {count} pictures")
