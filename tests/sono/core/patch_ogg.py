"""Damages a single-stream Ogg Vorbis file made by oggenc in the ways real
files are found damaged, keeping every page it does not mean to break whole:

  patch_ogg.py rate <in> <out> <hz>   the identification header claims <hz>
  patch_ogg.py hollow <in> <out>      only the header pages are kept
  patch_ogg.py damage <in> <out>      every audio page fails its checksum
  patch_ogg.py cut <in> <out> <frac>  the first <frac> of the bytes are kept
  patch_ogg.py damage-one <in> <out> <n>  only the <n>th audio page fails it
  patch_ogg.py shift <in> <out> <frames>  granule positions start <frames> late
  patch_ogg.py big-last <in> <out> <bytes>  the last pages are joined into one
                                       of at least <bytes>
  patch_ogg.py empty-eos <in> <out>   the stream ends with a page on which no
                                       packet ends (granule position -1)
  patch_ogg.py last-granule <in> <out> <value>  the last page claims
                                       granule position <value>
  patch_ogg.py unended-eos <in> <out> <frames>  the stream ends with a page
                                       on which no packet ends, yet which
                                       claims <frames> more than the one before
  patch_ogg.py over <in> <out> <top>  <top> written over the start of <in>
  patch_ogg.py insert <in> <out> <kind> <bytes>  the same after the first
                                       audio page
  patch_ogg.py append <in> <out> <kind> <bytes>  bytes after the stream:
                                       zeros, random, headers (false page
                                       headers every 32 bytes) or ape (a tag)
"""
import random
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


def join_last(found, least):
    """Joins the last pages into one whose body holds at least `least`
    bytes; the joined pages' lacing values follow each other unchanged, so
    the first of them must start with a packet of its own."""
    first = len(found) - 1
    size = len(found[first]) - body_start(found[first])
    segments = found[first][26]
    while size < least or found[first][5] & 1:
        first -= 1
        size += len(found[first]) - body_start(found[first])
        segments += found[first][26]
    if segments > 255 or first < 1:
        sys.exit("the last pages cannot be joined into one")
    joined = bytearray(found[first][:27])
    joined[5] = (found[first][5] & 1) | (found[-1][5] & 4)
    joined[6:14] = found[-1][6:14]
    joined[26] = segments
    for page in found[first:]:
        joined += page[27:body_start(page)]
    for page in found[first:]:
        joined += page[body_start(page):]
    return found[:first] + [reseal(joined)]


def junk(kind, size):
    draw = random.Random(1234)
    if kind == "zeros":
        return bytes(size)
    if kind == "random":
        return draw.randbytes(size)
    if kind == "headers":
        # Each claims 255 lacing values, read from the headers after it.
        block = b"OggS\0\0" + bytes(20) + b"\xff" + b"\xff" * 5
        return block * (size // len(block))
    if kind == "ape":
        body = draw.randbytes(size - 64)
        frame = struct.pack("<IIII", 2000, size - 32, 1, 0) + bytes(8)
        return b"APETAGEX" + frame + body + b"APETAGEX" + frame
    sys.exit("unknown junk " + kind)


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
    elif action == "damage-one":
        page = found[headers + int(sys.argv[4])]
        page[body_start(page) + (len(page) - body_start(page)) // 2] ^= 0x55
    elif action == "hole-leap":
        # A damaged audio page, and the positions after it moved on.
        at = headers + int(sys.argv[4])
        page = found[at]
        page[body_start(page) + (len(page) - body_start(page)) // 2] ^= 0x55
        for page in found[at + 1:]:
            if granule(page) >= 0:
                struct.pack_into("<q", page, 6, granule(page) + int(sys.argv[5]))
                reseal(page)
    elif action == "shift":
        for page in found[headers:]:
            if granule(page) >= 0:
                struct.pack_into("<q", page, 6, granule(page) + int(sys.argv[4]))
                reseal(page)
    elif action == "big-last":
        found = join_last(found, int(sys.argv[4]))
    elif action == "empty-eos":
        last = found[-1]
        last[5] &= ~4
        reseal(last)
        empty = bytearray(last[:27])
        empty[5] = 4
        struct.pack_into("<q", empty, 6, -1)
        struct.pack_into("<I", empty, 18, struct.unpack_from("<I", last, 18)[0] + 1)
        empty[26] = 0
        found.append(reseal(empty))
    elif action == "last-granule":
        struct.pack_into("<q", found[-1], 6, int(sys.argv[4]))
        reseal(found[-1])
    elif action == "unended-eos":
        last = found[-1]
        last[5] &= ~4
        reseal(last)
        unended = bytearray(last[:27])
        unended[5] = 4
        struct.pack_into("<q", unended, 6, granule(last) + int(sys.argv[4]))
        struct.pack_into("<I", unended, 18, struct.unpack_from("<I", last, 18)[0] + 1)
        unended[26] = 1
        found.append(reseal(unended + b"\xff" + bytes(255)))
    elif action == "over":
        top = open(sys.argv[4], "rb").read()
        with open(output, "wb") as out:
            out.write(top + data[len(top):])
        return
    elif action == "insert":
        with open(output, "wb") as out:
            for page in found[:headers + 1]:
                out.write(page)
            out.write(junk(sys.argv[4], int(sys.argv[5])))
            for page in found[headers + 1:]:
                out.write(page)
        return
    elif action == "append":
        with open(output, "wb") as out:
            out.write(data + junk(sys.argv[4], int(sys.argv[5])))
        return
    else:
        sys.exit("unknown action " + action)
    with open(output, "wb") as out:
        for page in found:
            out.write(page)


main()
