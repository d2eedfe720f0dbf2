"""Opening the other kinds of font file, a new font, closing, quitting with unsaved changes, and
a file that is not a regular file."""

import os
import stat
import struct

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))


def canvas_is_grey(s):
    """True when the whole canvas area shows the plain grey of 'no font' wherever no floating
    window (the palette, the map window) lies over it."""
    st = s.read_state()
    c = next(w for w in st["widgets"] if w["name"] == "hPanel")["rect"]
    frames = [w["frame"] for w in st["windows"] if w["name"] != "hwindow"]
    data = s.grab_bytes(c)
    grey = None
    for j in range(c["h"]):
        y = c["y"] + j
        # the row's stretches between the windows over it
        cuts = sorted((max(f["x"], c["x"]) - c["x"], min(f["x"] + f["w"], c["x"] + c["w"]) - c["x"])
                      for f in frames if f["y"] <= y < f["y"] + f["h"] and f["x"] < c["x"] + c["w"]
                      and c["x"] < f["x"] + f["w"])
        start = 0
        for a, b in cuts + [(c["w"], c["w"])]:
            if a > start:
                seg = data[(j * c["w"] + start) * 3:(j * c["w"] + a) * 3]
                grey = grey or seg[0:3]
                if seg != grey * (a - start):
                    return False
            start = max(start, b)
    return grey is not None and grey[0] == grey[1] == grey[2] and grey[0] < 200


@scenario  # noqa: F821 - provided by the runner
def open_collection_and_cff(s):
    """A .ttc opens through the face chooser (second face); then a CFF .otf opens in its place."""
    s.start()
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "tt-collection.ttc"), face=2)
    st = s.wait_settled()
    s.check(st["editor"]["fopen"], "the collection's face is not open")
    s.open_font(os.path.join(FONTS, "Cantarell-Regular.otf"))
    st = s.wait_settled()
    s.check("Cantarell" in st["title"], f"the window title does not name the CFF font: {st['title']}")
    s.check(len(st["editor"].get("points", [])) > 0 or st["editor"]["glyph"] >= 1, "no glyph shown")


@scenario  # noqa: F821
def new_and_close(s):
    """File > New makes a font; File > Close of an open font leaves nothing of it on screen: the
    canvas is plain grey, the map window's Map/Unmap/Edit buttons are disabled."""
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmNew_1000")
    s.wait_dialog("the New font dialog opens", name="form_new")
    s.shot("new-dialog")
    s.click_button("OK", "form_new")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st), "the new font is open")
    s.wait_title(lambda t: "My Font" in t, "the title names the new font")
    s.shot("new-font")
    s.open_font(os.path.join(FONTS, "DejaVuSans.ttf"))
    # choose a glyph in the map window so that its buttons are enabled
    lst = s.widget("hclist")["rect"]
    s.click(lst["x"] + s.px(30), lst["y"] + s.px(25 + 4 * 51))
    s.wait(lambda st: all(next(w for w in st["widgets"] if w["name"] == n)["enabled"] for n in ("hb1", "hb2", "hb3")),
           "a click in the map window enables Map, Unmap and Edit")
    # nothing edited: Close asks nothing
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"], "the font closes")
    s.check(not s.dialogs(), "Close of an unchanged font asks a question")
    s.wait(lambda st: not any(next(w for w in st["widgets"] if w["name"] == n)["enabled"]
                              for n in ("hb1", "hb2", "hb3")),
           "Map, Unmap and Edit are disabled after Close")
    s.wait_for(lambda: canvas_is_grey(s), "the canvas shows nothing of the closed font")
    s.shot("closed")
    s.check(s.read_state()["title"] == "Zelk 3.2", f"title after Close: {s.read_state()['title']}")


@scenario  # noqa: F821
def damaged_glyph_data_file_refused(s):
    """File > Save (.gfs) data writes the whole font; with one word of its metrics record damaged
    (unitsPerEm 32149, which no font may have), File > Add (.gfs) data refuses the file with a
    message that names the file and the field, and no font opens."""
    gfs = os.path.join(s.tmp, "lycian.gfs")
    s.start()
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "NotoSansLycian-Regular.ttf"))
    s.save_glyph_data_file(gfs)
    s.close_font()
    # unitsPerEm: byte 50 of the metrics record, whose offset the header holds at byte 26
    with open(gfs, "r+b") as f:
        at = struct.unpack("<I", f.read(30)[26:30])[0] + 50
        f.seek(at)
        s.check(struct.unpack("<H", f.read(2))[0] == 1000, "the file's unitsPerEm is not the font's 1000")
        f.seek(at)
        f.write(struct.pack("<H", 32149))
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    box = s.wait_dialog("the refusal appears", name="messageBox")
    text = box.get("text", "")
    s.check(text == "Could not open file\n" + gfs + "\n\nIts metrics record is damaged: unitsPerEm is 32149, "
            "outside the range 16 to 16384.", f"the refusal reads {text!r}")
    s.shot("refused")
    s.click_button("OK", "messageBox")
    s.wait(lambda st: not any(w["name"] == "messageBox" for w in st["windows"]), "the refusal closes")
    s.check(not s.read_state()["editor"]["fopen"], "a font is open after the refusal")
    s.shot("nothing-open")


@scenario  # noqa: F821
def glyph_data_file_keeps_boxes(s):
    """A font whose glyph boxes are not the boxes of their points (an icon font's square around
    the icon, a box beside its points) saved with File > Save (.gfs) data opens again with File >
    Add (.gfs) data without a word. Written as files were before check values (none behind its
    header, every record's cleared), the same file opens telling that the records of the glyphs
    whose boxes are apart from their points (2, 4 and 6) were mended."""
    gfs = os.path.join(s.tmp, "boxes.gfs")
    s.start()
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "fixtures", "boxes-apart.ttf"))
    s.save_glyph_data_file(gfs)
    s.close_font()
    s.wait_title(lambda t: "Boxes Apart" not in t, "the title names no font")
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    # the notice of mended records would come before the title names the font again
    notices = lambda st: [w.get("text", "") for w in st["windows"] if w["name"] == "messageBox"]  # noqa: E731
    st = s.wait(lambda st: st if "Boxes Apart" in st["title"] or notices(st) else None, "the glyph data file opens")
    s.check(not notices(st), f"opening the file just written shows a message: {notices(st)!r}")
    s.check(st["editor"]["fopen"], "no font is open")
    s.shot("opened-as-written")
    s.close_font()
    # the check value is the last word of each 32-byte glyph record; records follow each other with
    # their store entry (length at byte 18) and 4 bytes of metrics (in a file that carries check
    # values, a record whose word is 0 is damaged: the file is made as one written before them)
    with open(gfs, "rb") as f:
        data = bytearray(earlier_form(f.read()))
    at = struct.unpack("<I", data[0:4])[0]
    for _ in range(struct.unpack("<H", data[16:18])[0]):
        s.check(data[at + 28:at + 32] != bytes(4), "a glyph record carries no check value")
        data[at + 28:at + 32] = bytes(4)
        at += 32 + struct.unpack("<I", data[at + 18:at + 22])[0] + 4
    with open(gfs, "wb") as f:
        f.write(data)
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    box = s.wait_dialog("the notice of mended records appears", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("The glyph records of glyphs 2, 4, 6 hold a bounding box or point count that does not "
                            "match their outline"), f"the notice reads {text!r}")
    s.shot("mended-notice")
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Boxes Apart" in t, "the font opens after the notice")
    s.check(not s.dialogs(), "a second message follows the notice")


def lycian_glyph_data_file(s):
    """Starts the program, opens Noto Sans Lycian, saves it as a glyph data file and closes it;
    the file's path."""
    gfs = os.path.join(s.tmp, "lycian.gfs")
    s.start()
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "NotoSansLycian-Regular.ttf"))
    s.save_glyph_data_file(gfs)
    s.close_font()
    s.wait_title(lambda t: "Lycian" not in t, "the title names no font")
    return gfs


def earlier_form(data):
    """A glyph data file as versions before the check values behind its header wrote it: the 16
    bytes behind the 848-byte header taken out, and the offsets the header gives moved to match
    (the metrics record's and the character map's at bytes 26 and 34, and each chunk's in the
    16-byte directory records from byte 44, big-endian)."""
    if struct.unpack("<I", data[0:4])[0] != 864:
        return data
    b = bytearray(data[:848] + data[864:])
    struct.pack_into("<I", b, 0, 848)
    for at in (26, 34):
        struct.pack_into("<I", b, at, struct.unpack("<I", b[at:at + 4])[0] - 16)
    for i in range(struct.unpack("<H", b[42:44])[0]):
        at = 44 + 16 * i + 8
        struct.pack_into(">I", b, at, struct.unpack(">I", b[at:at + 4])[0] - 16)
    return bytes(b)


def chunk_records(data):
    """Where each chunk's directory record lies in a glyph data file: 16-byte records (tag, check
    value, offset, length) from byte 44, as many as the word at byte 42 says."""
    count = struct.unpack("<H", data[42:44])[0]
    return {data[44 + 16 * i:48 + 16 * i]: 44 + 16 * i for i in range(count)}


def notice_read_and_closed(s, shot):
    """Takes the notice's picture, closes it, waits for the font to open with no second message,
    and closes the font."""
    s.shot(shot)
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Lycian" in t, "the font opens after the notice")
    s.check(not s.dialogs(), "a second message follows the notice")
    s.close_font()
    s.wait_title(lambda t: "Lycian" not in t, "the title names no font")


def open_damaged(s, gfs, bad):
    """Writes the bytes bad over gfs and opens it with File > Add (.gfs) data; the text of the
    notice that appears."""
    with open(gfs, "wb") as f:
        f.write(bad)
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    box = s.wait_dialog("the notice of the damaged file appears", name="messageBox")
    return box.get("text", "")


@scenario  # noqa: F821
def glyph_data_file_damage_named(s):
    """A glyph data file as earlier versions wrote it (without the check values behind its header)
    whose header gives its character map one segment more than it holds (one byte changed) opens
    with File > Add (.gfs) data telling that the file is damaged and where the character map was
    found; the font opens after the notice. The same file with its header's count of name records
    one more than it holds and one bit of glyph 2's record's contour count changed opens naming both,
    the contour count read as its record's check value gives it (the names read whole: the title
    shows the family name), and nothing else. The same file with the directory
    records of its "OS/2" and "cmap" chunks giving each other's tags opens naming the exchange,
    each chunk read under its own tag. The file as written now, with one bit of the "cmap" record's
    tag changed ("cmaq"), opens naming that bit, read as written; with the "OS/2" and "cmap" tags
    exchanged as well, it names the header's damage once and then the exchange."""
    gfs = lycian_glyph_data_file(s)
    with open(gfs, "rb") as f:
        current = f.read()
    whole = earlier_form(current)
    # the segment count: a word at byte 38 of the header
    segments = struct.unpack("<H", whole[38:40])[0]
    bad = bytearray(whole)
    struct.pack_into("<H", bad, 38, segments + 1)
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\nIts header gives the character map with "
                            f"{segments + 1} segments; it was found at offset "), f"the notice reads {text!r}")
    s.check(f"with {segments} segments, behind the metrics record." in text, f"the notice reads {text!r}")
    s.shot("damage-notice")
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Lycian" in t, "the font opens after the notice")
    s.shot("opened")
    s.close_font()
    s.wait_title(lambda t: "Lycian" not in t, "the title names no font")
    # the name count: a word at byte 40 of the header; the contour count: the first word (big-endian)
    # of glyph 2's 32-byte record (records follow each other with their store entry, its length at
    # byte 18, and 4 bytes of metrics)
    names = struct.unpack("<H", whole[40:42])[0]
    bad = bytearray(whole)
    struct.pack_into("<H", bad, 40, names + 1)
    at = struct.unpack("<I", whole[0:4])[0]
    for _ in range(2):
        at += 32 + struct.unpack("<I", whole[at + 18:at + 22])[0] + 4
    contours = struct.unpack(">h", whole[at:at + 2])[0]
    bad[at + 1] ^= 0x02
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\n"
                            f"Its header lists {names + 1} name records where its name chunk holds {names} (all were "
                            "read).\nOne bit of the glyph record of glyph 2 (") and
            f") was damaged: its contour count read {contours ^ 2} where {contours} was written. It was read as "
            "written, as the record's check value gives it.\n\n" in text, f"the notice reads {text!r}")
    s.shot("names-and-record-bit-notice")
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Lycian" in t, "the font opens with its family name after the notice")
    s.check(not s.dialogs(), "a second message follows the notice")
    s.shot("opened-with-names")
    s.close_font()
    s.wait_title(lambda t: "Lycian" not in t, "the title names no font")
    at = chunk_records(whole)
    bad = bytearray(whole)
    bad[at[b"OS/2"]:at[b"OS/2"] + 4], bad[at[b"cmap"]:at[b"cmap"] + 4] = b"cmap", b"OS/2"
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\nThe directory records of its chunks ") and
            "give each other's tags (each was read under its own).\n" in text and '"OS/2"' in text and
            '"cmap"' in text, f"the notice reads {text!r}")
    notice_read_and_closed(s, "exchanged-tags-notice")
    # the file as written now: one bit of the "cmap" record's tag; then the exchange as well
    at = chunk_records(current)
    record = (at[b"cmap"] - 44) // 16 + 1
    bad = bytearray(current)
    bad[at[b"cmap"] + 3] ^= 0x01
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\nOne bit of its header was damaged: the tag of its "
                            f'directory record {record} read "cmaq" where "cmap" was written. It was read as '
                            "written, as the header's check value gives it.\n\n"), f"the notice reads {text!r}")
    notice_read_and_closed(s, "one-bit-notice")
    bad = bytearray(current)
    bad[at[b"OS/2"]:at[b"OS/2"] + 4], bad[at[b"cmap"]:at[b"cmap"] + 4] = b"cmap", b"OS/2"
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\nIts header is damaged in more than one bit (the check "
                            "value of the header and its chunk directory does not hold)") and
            text.count("damaged in more than one bit") == 1 and
            "give each other's tags (each was read under its own).\n" in text, f"the notice reads {text!r}")
    s.shot("header-damage-notice")
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Lycian" in t, "the font opens after the notice")
    s.check(not s.dialogs(), "a second message follows the notice")


@scenario  # noqa: F821
def glyph_data_file_metrics_and_plane_named(s):
    """A glyph data file as earlier versions wrote it whose first segment of the map beyond the
    Basic Multilingual Plane names plane 17 (its chunk's sum mended over the damage) and whose side bearing and advance behind
    glyph 4's record read -32768 and 60000 opens with File > Add (.gfs) data telling both: the
    segment read as plane 1, as the glyphs' records name it, and the metrics read as written, as
    the record's check value gives them; the font opens after the notice."""
    gfs = lycian_glyph_data_file(s)
    with open(gfs, "rb") as f:
        # (as earlier versions wrote it: the chunk's sum mended in its directory record is no
        # damage to a header without a check value)
        bad = bytearray(earlier_form(f.read()))
    # the directory: 16-byte records from byte 44 (tag, sum, offset, length; big-endian); the map
    # chunk: a count, then as many start codes, end codes, start glyphs and planes
    count = struct.unpack("<H", bad[42:44])[0]
    rec = next(44 + 16 * i for i in range(count) if bad[44 + 16 * i:48 + 16 * i] == b"VYKd")
    chunk, length = struct.unpack(">II", bad[rec + 8:rec + 16])
    segments = struct.unpack("<H", bad[chunk:chunk + 2])[0]
    s.check(segments > 0, "the file maps no code beyond the Basic Multilingual Plane")
    struct.pack_into("<H", bad, chunk + 2 + 6 * segments, 17)
    padded = bytes(bad[chunk:chunk + length]) + bytes(-length % 4)
    struct.pack_into(">I", bad, rec + 4, sum(struct.unpack(f">{len(padded) // 4}I", padded)) & 0xFFFFFFFF)
    # glyph 4's metrics: the 4 bytes behind its record (32 bytes, its entry's length at byte 18)
    at = struct.unpack("<I", bad[0:4])[0]
    for _ in range(4):
        at += 32 + struct.unpack("<I", bad[at + 18:at + 22])[0] + 4
    struct.pack_into(">hH", bad, at + 32 + struct.unpack("<I", bad[at + 18:at + 22])[0], -32768, 60000)
    text = open_damaged(s, gfs, bad)
    s.check(text.startswith("This glyph data file is damaged:\nIts character map segment 1 beyond the Basic "
                            "Multilingual Plane gives plane 17, which Unicode does not have (its planes beyond the "
                            "basic one are 1 to 16): read as plane 1, the plane the records of its glyphs name "
                            "(U+010280 to "), f"the notice reads {text!r}")
    s.check("\nThe side bearing and advance stored with glyph 4 (u10280) are damaged (-32768 and 60000): they were "
            "read as written (98 and 601), as the check value of its record gives them.\n" in text,
            f"the notice reads {text!r}")
    s.shot("plane-and-metrics-notice")
    s.click_button("OK", "messageBox")
    s.wait_title(lambda t: "Lycian" in t, "the font opens after the notice")
    s.check(not s.dialogs(), "a second message follows the notice")
    s.shot("opened")


@scenario  # noqa: F821
def quit_with_changes(s):
    """With a font open, Ctrl+Q asks "Save before closing?"; Cancel keeps the program running and
    usable; File > Exit asks again and No quits."""
    s.start()
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "DejaVuSans.ttf"))
    # an edit, so that there is something to lose
    st = s.wait_settled()
    ed = st["editor"]
    c = ed["canvas"]
    p = next(p for p in ed["points"] if p["on"] and c["x"] + 60 < p["sx"] < c["x"] + c["w"] - 120
             and c["y"] + 40 < p["sy"] < c["y"] + c["h"] - 40)
    s.drag(p["sx"], p["sy"], p["sx"] + 20, p["sy"] + 20)
    s.wait(lambda st: st["editor"]["undos"] > 0, "the drag is an undoable edit")
    s.activate("hwindow")
    s.key("ctrl+q")
    s.answer_box("Cancel", "Save before closing?")
    s.check(s.zelk_running(), "Cancel quit the program")
    # still usable: a dialog opens and closes, then the menus work
    s.choose("hmHelp", "hmAbout_4501")
    s.wait_dialog("the About box opens")
    s.key("Escape")
    s.wait_no_dialog("the About box closes")
    # Exit stays enabled after dialogs and quits after No
    s.choose("hmFile", "hmExit_1006")
    s.answer_box("No", "Save before closing?")
    s.quit_program()


@scenario  # noqa: F821
def open_fifo_is_refused(s):
    """File > Open of a named pipe (FIFO, made in the session's own folder, which no process
    writes): a message names the file and says what it is, and the program takes input at once:
    the File menu opens afterwards and a font opens."""
    work = os.path.join(s.tmp, "work")
    os.mkdir(work)
    fifo = os.path.join(work, "pipe.ttf")
    os.mkfifo(fifo)
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(fifo)
    box = s.wait_dialog("the message about the FIFO", name="messageBox")
    text = box.get("text", "")
    s.check(fifo in text and "It is a named pipe (FIFO)" in text, f"the message says {text!r}")
    s.check(box["title"] == "Could not open file", f"the caption is {box['title']!r}")
    s.shot("fifo-refused")
    s.answer_box("OK", "the message about the FIFO")
    s.wait(lambda st: not s.dialogs(st) and not st["editor"]["fopen"], "the program is back with no font open")
    s.open_menu("hmFile")
    s.shot("file-menu")
    s.close_menus()
    s.check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO was replaced")
    s.open_font(os.path.join(FONTS, "fixtures", "device-widths.ttf"))


@scenario  # noqa: F821
def damaged_collection_and_cmap(s):
    """File > Open of a collection whose header lists 65,536 faces is refused with that count; then
    a font whose Unicode subtables lie past the end of its cmap table opens with the notice that
    names them, and the program takes input afterwards."""
    many = os.path.join(s.tmp, "many-faces.ttc")
    with open(os.path.join(FONTS, "tt-collection.ttc"), "rb") as f:
        data = bytearray(f.read())
    data[8:12] = struct.pack(">L", 65536)
    with open(many, "wb") as f:
        f.write(data)
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(many)
    box = s.wait_dialog("the refusal of the collection", name="messageBox")
    text = box.get("text", "")
    s.check(text == "Unable to open TrueType font collection.\n\nIts header lists 65,536 faces; collections of at "
            "most 65,535 faces can be opened.", f"the refusal reads {text!r}")
    s.shot("collection-refused")
    s.answer_box("OK", "the refusal of the collection")
    s.wait(lambda st: not s.dialogs(st) and not st["editor"]["fopen"], "the program is back with no font open")

    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(os.path.join(FONTS, "fixtures", "cmap-offsets-past.ttf"))
    box = s.wait_dialog("the notice about the character map", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("The font's character map (cmap table) is damaged:")
            and "platform 0, encoding 4 and platform 3, encoding 10 cannot be read: its offset (144) lies past the "
            "end of the table" in text, f"the notice reads {text!r}")
    s.shot("cmap-notice")
    s.answer_box("OK", "the notice about the character map")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st), "the font is open")
    s.wait_title(lambda t: "Cmap Offsets Past" in t, "the title names the font")
    s.open_menu("hmFile")
    s.shot("file-menu")
    s.close_menus()


@scenario  # noqa: F821
def cmap_without_subtables_and_damaged_sequences(s):
    """File > Open of a font whose cmap table lists no subtables tells so; then (File > Open again,
    nothing edited) a font whose variation sequences (format 14) run past their subtable opens
    with the notice that names that subtable and what is wrong with it."""
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(os.path.join(FONTS, "fixtures", "cmap-no-subtables.ttf"))
    box = s.wait_dialog("the notice about the character map without subtables", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("The font's character map (cmap table) is damaged:\n- it lists no subtables "
                            "(numTables 0)."), f"the notice reads {text!r}")
    s.shot("no-subtables-notice")
    s.answer_box("OK", "the notice about the character map without subtables")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st), "the font is open")
    s.wait_title(lambda t: "Cmap No Subtables" in t, "the title names the font")

    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(os.path.join(FONTS, "fixtures", "cmap-uvs-damaged.ttf"))
    box = s.wait_dialog("the notice about the variation sequences", name="messageBox")
    text = box.get("text", "")
    s.check(text.startswith("The font's character map (cmap table) is damaged:\n- the subtable of platform 0, "
                            "encoding 5 (format 14): 1 sequence table lies past its end")
            and "1 sequence table is cut short by its end" in text, f"the notice reads {text!r}")
    s.shot("sequences-notice")
    s.answer_box("OK", "the notice about the variation sequences")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st), "the font is open")
    s.wait_title(lambda t: "Cmap UVS Damaged" in t, "the title names the font")
    s.shot("sequences-font-open")
