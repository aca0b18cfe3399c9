"""Damages a single-stream Ogg Vorbis file made by oggenc in the ways real
files are found damaged, keeping every page it does not mean to break whole:

  patch_ogg.py rate <in> <out> <hz>   the identification header claims <hz>
  patch_ogg.py hollow <in> <out>      only the header pages are kept
  patch_ogg.py damage <in> <out>      every audio page fails its checksum
  patch_ogg.py cut <in> <out> <frac>  the first <frac> of the bytes are kept
"""
import struct
import sys


def crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


TABLE = crc_table()


def checksum(page):
    crc = 0
    for byte in page:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ TABLE[((crc >> 24) & 0xFF) ^ byte]
    return crc


def pages(data):
    at, found = 0, []
    while data.startswith(b"OggS", at):
        segments = data[at + 26]
        body = sum(data[at + 27:at + 27 + segments])
        found.append(bytearray(data[at:at + 27 + segments + body]))
        at += 27 + segments + body
    if at != len(data) or not found:
        sys.exit("not a sequence of whole Ogg pages")
    return found


def granule(page):
    return struct.unpack_from("<q", page, 6)[0]


def body_start(page):
    return 27 + page[26]


def reseal(page):
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", checksum(page))
    return page


def main():
    action, source, output = sys.argv[1:4]
    data = open(source, "rb").read()
    found = pages(data)
    # Header pages carry no granule position beyond the start; the audio
    # pages follow them.
    headers = 0
    while headers < len(found) and granule(found[headers]) <= 0:
        headers += 1
    if action == "rate":
        first = found[0]
        at = body_start(first)
        if first[at:at + 7] != b"\x01vorbis":
            sys.exit("the first page holds no identification header")
        first[at + 12:at + 16] = struct.pack("<I", int(sys.argv[4]))
        reseal(first)
    elif action == "hollow":
        found = found[:headers]
    elif action == "damage":
        if headers == len(found):
            sys.exit("no audio page to damage")
        for page in found[headers:]:
            at = body_start(page) + (len(page) - body_start(page)) // 2
            page[at] ^= 0x55
    elif action == "cut":
        with open(output, "wb") as out:
            out.write(data[:int(len(data) * float(sys.argv[4]))])
        return
    else:
        sys.exit("unknown action " + action)
    with open(output, "wb") as out:
        for page in found:
            out.write(page)


main()
