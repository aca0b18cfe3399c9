"""Ogg Vorbis files whose length a title read must find as the decoder
plays it, made with sox, oggenc, ffmpeg, mutagen and the player tests'
patch_ogg.py. Each NAME.expect gives the seconds that play. Called by
format_fixtures.py, whose helpers it takes as `ff`."""
import os
import struct

import mutagen.apev2

PATCH_OGG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sono", "core", "patch_ogg.py")


def build(out, ff):
    def wav(name, seconds, synth, rate=44100):
        path = os.path.join(out, name + ".wav")
        ff.run("sox", "-R", "-n", "-r", str(rate), "-c", "2", "-b", "16", path, "synth", str(seconds), *synth)
        return path

    def oggenc(name, seconds, synth, *args):
        source = wav(name, seconds, synth)
        path = os.path.join(out, name + ".ogg")
        ff.run("oggenc", "-Q", *args, "-o", path, source)
        os.remove(source)
        return path

    def read(path):
        return bytearray(open(path, "rb").read())

    def save(name, data, seconds):
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(bytes(data))
        ff.write_expect(path, [("seconds", repr(seconds))])
        return path

    def last_granule(data):
        return ff.page_granule(data, ff.ogg_pages(data)[-1])

    noise = ("whitenoise", "vol", "0.5")
    # ffmpeg fills a page with about a second of audio: at 192 kb/s the last
    # page of 29.5 s is over 12 KB, and any page may reach 40 KB.
    for rate in (128, 192):
        source = wav("ffmpeg%d" % rate, 29.5, noise)
        path = os.path.join(out, "ffmpeg%d.ogg" % rate)
        ff.run("ffmpeg", "-v", "quiet", "-y", "-i", source, "-c:a", "libvorbis", "-b:a", "%dk" % rate,
               "-metadata", "title=ffmpeg %d" % rate, path)
        os.remove(source)
        save(os.path.basename(path), read(path), last_granule(read(path)) / 44100)

    # 40 s of noise at a high quality whose audio pages all fail their
    # checksum, first or between two playing links of other serials: the
    # damaged link plays nothing, the others all of theirs.
    whole = oggenc("damage_source", 40, noise, "-q", "6", "-t", "Damaged first")
    damaged = os.path.join(out, "damaged40.ogg")
    ff.run("/usr/bin/python3", PATCH_OGG, "damage", whole, damaged)
    five = read(oggenc("link_five", 5, ("sine", "660"), "-q", "0", "-t", "Five"))
    three = read(oggenc("link_three", 3, ("sine", "550"), "-q", "0", "-t", "Three"))
    save("damaged_first.ogg", read(damaged) + five, 5)
    save("damaged_middle.ogg", three + read(damaged) + five, 3 + 5)
    for path in (whole, damaged):
        os.remove(path)

    # 10 s followed by an APE tag with a cover of 13 KB and of 300 KB, and an
    # ID3v1 record after the larger one.
    ten = read(oggenc("ten", 10, ("sine", "440"), "-q", "0", "-t", "Ten"))
    for name, cover, record in (("ape13k.ogg", 13000, False), ("ape300k.ogg", 300000, True)):
        path = save(name, ten, 10)
        tag = mutagen.apev2.APEv2()
        tag["Title"] = "Tagged at the end"
        tag["Cover Art (Front)"] = mutagen.apev2.APEValue(b"cover.jpg\0" + bytes(cover), mutagen.apev2.BINARY)
        tag.save(path)
        if record:
            with open(path, "ab") as f:
                f.write(ff.id3v1_record(b"After the APE tag"))

    # Positions starting at 3,600 s, as in a stream recorded from its middle.
    start = 3600 * 44100
    shifted = read(oggenc("shifted", 30, noise, "-q", "0", "-t", "From an hour"))
    for page in ff.ogg_pages(shifted):
        granule = ff.page_granule(shifted, page)
        if granule > 0:
            struct.pack_into("<q", shifted, page[0] + 6, granule + start)
            ff.ogg_fix_crc(shifted, page)
    save("granule_3600.ogg", shifted, 30)

    # One serial begun again after a short first part: 1.5 s before 10 s,
    # and 0.5 s before 30 s, which adds not 3 % to the bytes.
    for name, lengths in (("restart_short.ogg", (1.5, 10)), ("restart_tiny.ogg", (0.5, 30))):
        first, second = (read(oggenc("restart_part", seconds, noise, "-q", "0", "-s", "1234", "-t", "Part"))
                         for seconds in lengths)
        save(name, first + second, (last_granule(first) + last_granule(second)) / 44100)

    # A stream ended by a page of its serial on which no packet ends: no
    # segments, the end-of-stream flag, and granule -1 or 0.
    thirty = read(oggenc("empty_end", 30, noise, "-q", "0", "-t", "Empty end"))
    pages = ff.ogg_pages(thirty)
    last = pages[-1]
    thirty[last[0] + 5] &= ~0x04
    ff.ogg_fix_crc(thirty, last)
    sequence = struct.unpack_from("<I", thirty, last[0] + 18)[0]
    for name, granule in (("empty_end_minus1.ogg", -1), ("empty_end_zero.ogg", 0)):
        empty = bytearray(b"OggS\0\x04" + struct.pack("<q", granule) + bytes(thirty[last[0] + 14:last[0] + 18]) +
                          struct.pack("<I", sequence + 1) + b"\0\0\0\0\0")
        ff.ogg_fix_crc(empty, (0, 27, 0))
        save(name, thirty + empty, last_granule(thirty) / 44100)

    # Zeros after the audio, as a download stopped before its end leaves.
    save("zeros_after.ogg", ten + bytes(200000), 10)
    for name in ("ten", "link_five", "link_three", "restart_part", "empty_end", "shifted"):
        os.remove(os.path.join(out, name + ".ogg"))


def seeds(plain, seed, ff):
    """Fuzzing seeds of the title read made from `plain`, a short oggenc
    file: the same layouts as above, small."""
    data = bytearray(open(plain, "rb").read())
    pages = ff.ogg_pages(data)

    def reserialed(source, serial):
        out = bytearray(source)
        for page in ff.ogg_pages(out):
            struct.pack_into("<I", out, page[0] + 14, serial)
            ff.ogg_fix_crc(out, page)
        return out

    seed("ogg_read", "restart.ogg", bytes(data * 2))
    damaged = reserialed(data, 5)
    for page in ff.ogg_pages(damaged):
        if ff.page_granule(damaged, page) > 0:
            damaged[page[0] + page[1] + page[2] // 2] ^= 0x55
    seed("ogg_read", "damaged_first.ogg", bytes(damaged + data))
    shifted = bytearray(data)
    for page in pages:
        if ff.page_granule(shifted, page) > 0:
            struct.pack_into("<q", shifted, page[0] + 6, ff.page_granule(shifted, page) + 3600 * 8000)
            ff.ogg_fix_crc(shifted, page)
    seed("ogg_read", "shifted.ogg", bytes(shifted))
    last = pages[-1]
    empty = bytearray(b"OggS\0\x04" + struct.pack("<q", 0) + bytes(data[last[0] + 14:last[0] + 18]) +
                      struct.pack("<I", len(pages)) + b"\0\0\0\0\0")
    ff.ogg_fix_crc(empty, (0, 27, 0))
    seed("ogg_read", "empty_end.ogg", bytes(data + empty))
    seed("ogg_read", "tags_after.ogg",
         bytes(data) + ff.apev1_tag([(b"Title", b"After the stream")]) + ff.id3v1_record(b"Last"))
