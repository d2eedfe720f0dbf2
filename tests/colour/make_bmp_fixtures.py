#!/usr/bin/python3
"""Makes the BMP pictures of tests/data/bmp with ImageMagick (/usr/bin/convert): one picture, 40 x 30
pixels, white with a black square from (5, 5) to (20, 20) and a colour stripe in rows 25..29, written
with every header ImageMagick writes (OS/2 12 bytes, 40, V4 108 and V5 124 bytes) at every bit depth
it writes (1, 4, 8, 24, 32). ImageMagick chooses V4 or V5 itself; the V4 forms it does not write
are made from its V5 files by cutting the header to 108 bytes, and a V3 form with an alpha mask
(56 bytes) from the 32-bit one, and a run-length coded 4-bit one (RLE4, which ImageMagick does not
write) from the 40-byte 4-bit one. Run it again after changing it and commit the pictures with it.
Names: <header size>-<bits per pixel>.bmp."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "bmp")

SQUARE = ["-fill", "black", "-draw", "rectangle 5,5 20,20"]
# kinds: (ImageMagick -type, the stripe that gives the colour count of the depth)
KINDS = {
    1: (["-type", "bilevel"], []),
    4: (["-type", "palette"], ["-fill", "gray50", "-draw", "rectangle 25,25 39,29", "-fill", "red", "-draw",
                                "rectangle 0,25 10,29"]),
    8: (["-type", "palette"], ["(", "-size", "40x5", "gradient:red-blue", "-rotate", "90", "-resize", "40x5!", ")",
                                "-geometry", "+0+25", "-composite"]),
    24: (["-type", "truecolor"], ["-fill", "red", "-draw", "rectangle 0,25 10,29"]),
    32: (["-type", "truecoloralpha"], ["-fill", "red", "-draw", "rectangle 0,25 10,29"]),
}
FORMATS = {"BMP2": [], "BMP3": [], "BMP": []}


def header(data):
    size = struct.unpack_from("<I", data, 14)[0]
    bpp = struct.unpack_from("<H", data, 24 if size == 12 else 28)[0]
    return size, bpp


def cut_header(data, new_size):
    """The file with its info header cut to new_size bytes (a prefix of the V5 header), the rest moved up."""
    size = struct.unpack_from("<I", data, 14)[0]
    off = struct.unpack_from("<I", data, 10)[0]
    gone = size - new_size
    info = bytearray(data[14:14 + new_size])
    struct.pack_into("<I", info, 0, new_size)
    body = bytes(info) + data[14 + size:]
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, off - gone) + body


def rle4(data):
    """The 4-bit 40-byte-header picture data run-length coded (RLE4): each row starts with six pixels
    as they are (absolute mode), then runs of one colour; an end-of-row code after each row and the
    end-of-picture code at the end."""
    off = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = ((width * 4 + 31) // 32) * 4
    codes = bytearray()
    for y in range(height):
        row = data[off + y * stride: off + (y + 1) * stride]
        px = [(row[x // 2] >> 4) if x % 2 == 0 else (row[x // 2] & 15) for x in range(width)]
        codes += bytes([0, 6, px[0] << 4 | px[1], px[2] << 4 | px[3], px[4] << 4 | px[5], 0])
        x = 6
        while x < width:
            n = 1
            while x + n < width and px[x + n] == px[x] and n < 255:
                n += 1
            codes += bytes([n, px[x] << 4 | px[x]])
            x += n
        codes += b"\0\0"
    codes += b"\0\1"
    info = bytearray(data[14:off])
    struct.pack_into("<I", info, 16, 2)  # BI_RLE4
    struct.pack_into("<I", info, 20, len(codes))
    body = bytes(info) + bytes(codes)
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, off) + body


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".bmp"):
            os.remove(os.path.join(OUT, name))
    made = {}
    with tempfile.TemporaryDirectory() as tmp:
        for fmt in FORMATS:
            for depth, (kind, stripe) in KINDS.items():
                path = os.path.join(tmp, "p.bmp")
                subprocess.run(["/usr/bin/convert", "-size", "40x30", "xc:white"] + SQUARE + stripe + kind +
                               [fmt + ":" + path], check=True)
                with open(path, "rb") as f:
                    data = f.read()
                made.setdefault(header(data), data)
    for (size, bpp), data in list(made.items()):
        if size == 124 and (108, bpp) not in made:
            made[(108, bpp)] = cut_header(data, 108)
        if size == 124 and bpp == 32:
            made[(56, bpp)] = cut_header(data, 56)
    files = {"%d-%d.bmp" % key: data for key, data in made.items()}
    files["40-4rle.bmp"] = rle4(made[(40, 4)])
    for name, data in sorted(files.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
