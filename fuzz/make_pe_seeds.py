#!/usr/bin/env python3
# Writes the PE target's seeds: a small 64-bit image shaped like the game's (the two call sites,
# a version resource), and the damaged shapes the check's and the module tests know. The build
# runs it with the game version and call-site offsets it targets, into its own tree:
#   make_pe_seeds.py OUT_DIR GAME_VERSION SITE_1_OFFSET SITE_2_OFFSET   (1.10.32.0 0xC3 0xB1)
import os
import struct
import sys

if len(sys.argv) != 5:
    sys.exit("usage: make_pe_seeds.py OUT_DIR GAME_VERSION SITE_1_OFFSET SITE_2_OFFSET")
OUT, VERSION = sys.argv[1], sys.argv[2]
OFFSETS = [int(offset, 0) for offset in sys.argv[3:5]]


def round_up(value, unit):
    return (value + unit - 1) // unit * unit


# Each function's offset, and its call's offset in it: the second function starts past the
# first one's call, the code holds both calls, and the resources follow the code.
SECOND = 0x1000 + round_up(max(OFFSETS[0] + 5, 0x200), 0x100)
SITES = [(0x1000, OFFSETS[0]), (SECOND, OFFSETS[1])]
TEXT_SIZE = max(0x400, round_up(SECOND - 0x1000 + OFFSETS[1] + 5, 0x200))
RSRC_VA = 0x1000 + round_up(TEXT_SIZE, 0x1000)
NT = 0x80
OPTIONAL_SIZE = 0xF0
IMAGE_BASE = 0x140000000


def version_entry(text):
    key = "ProductVersion\0".encode("utf-16-le")
    head = 6 + len(key)
    pad = b"\0" * ((-head) % 4)
    value = text.encode("utf-16-le")
    words = len(text)
    return struct.pack("<HHH", head + len(pad) + len(value), words, 1) + key + pad + value


def image(version=VERSION + "\0", sites=SITES, calls=True, text_flags=0x60000020, magic=0x20B,
          sections_extra=b"", rsrc=True):
    text = bytearray(b"\xCC" * TEXT_SIZE)
    for function, offset in sites:
        at = function - 0x1000 + offset
        if at + 5 <= len(text) and calls:
            # A call to the start of the other function, inside the code.
            target = 0x1000
            text[at:at + 5] = b"\xE8" + struct.pack("<i", target - (function + offset + 5))
    rsrc_bytes = version_entry(version) if rsrc else b""
    rsrc_bytes += b"\0" * ((-len(rsrc_bytes)) % 0x200)
    sections = [(b".text", 0x1000, len(text), 0x400, text_flags, bytes(text))]
    if rsrc:
        sections.append((b".rsrc", RSRC_VA, len(rsrc_bytes), 0x400 + len(text), 0x40000040, rsrc_bytes))
    headers_size = 0x400
    out = bytearray(headers_size)
    out[0:2] = b"MZ"
    struct.pack_into("<i", out, 0x3C, NT)
    for n, (function, _) in enumerate(sites):
        struct.pack_into("<I", out, 0x40 + 4 * n, function)
    struct.pack_into("<IHHIIIHH", out, NT, 0x4550, 0x8664, len(sections), 0, 0, 0, OPTIONAL_SIZE, 0x22)
    opt = NT + 0x18
    struct.pack_into("<H", out, opt, magic)
    struct.pack_into("<Q", out, opt + 0x18, IMAGE_BASE)
    struct.pack_into("<I", out, opt + 0x38, RSRC_VA + 0x1000)
    table = opt + OPTIONAL_SIZE
    for i, (name, va, vsize, raw, flags, _) in enumerate(sections):
        struct.pack_into("<8sIIIIIIHHI", out, table + 40 * i, name, vsize, va, len(_), raw, 0, 0, 0, 0, flags)
    out += sections_extra
    for _, _, _, raw, _, data in sections:
        out[raw:raw + len(data)] = data
    return bytes(out)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


os.makedirs(OUT, exist_ok=True)
good = image()
write("good.exe", good)
write("no-call-at-the-sites.exe", image(calls=False))
write("sites-outside-the-code.exe", image(sites=[(RSRC_VA, OFFSETS[0]), (0x7FFFFFF0, OFFSETS[1])]))
write("code-not-executable.exe", image(text_flags=0x40000040))
write("32-bit-image.exe", image(magic=0x10B))
write("cut-within-the-headers.exe", good[:0x100])
write("cut-before-site-1.exe", good[:0x400 + OFFSETS[0] - 16])
cut_code = bytearray(good)
struct.pack_into("<I", cut_code, NT + 0x18 + OPTIONAL_SIZE + 20, len(good))  # the code's raw data past the end
write("code-past-the-end.exe", bytes(cut_code))
negative_nt = bytearray(good)
struct.pack_into("<i", negative_nt, 0x3C, -8)
write("nt-headers-before-the-file.exe", bytes(negative_nt))
for name, text in [("version-without-digits", "1.x.2.0\0"), ("version-out-of-range", "1.10.3000000000.0\0"),
                   ("version-without-zero", VERSION), ("version-empty", "\0")]:
    write(name + ".exe", image(version=text))
write("no-version.exe", image(rsrc=False))
