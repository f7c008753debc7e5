#!/usr/bin/env python3
# Writes the PE target's seeds: a small 64-bit image shaped like the game's (the two call sites,
# a version resource), and the damaged shapes the check's and the module tests know. Run in
# fuzz/corpus/pe as python3 ../../make_pe_seeds.py; the seeds are committed, this only remakes them.
import struct

SITES = [(0x1000, 0xC3), (0x1200, 0xB1)]  # each function's offset, and its call's offset in it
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


def image(version="1.10.32.0\0", sites=SITES, calls=True, text_flags=0x60000020, magic=0x20B,
          sections_extra=b"", rsrc=True):
    text = bytearray(b"\xCC" * 0x400)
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
        sections.append((b".rsrc", 0x2000, len(rsrc_bytes), 0x400 + len(text), 0x40000040, rsrc_bytes))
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
    struct.pack_into("<I", out, opt + 0x38, 0x3000)
    table = opt + OPTIONAL_SIZE
    for i, (name, va, vsize, raw, flags, _) in enumerate(sections):
        struct.pack_into("<8sIIIIIIHHI", out, table + 40 * i, name, vsize, va, len(_), raw, 0, 0, 0, 0, flags)
    out += sections_extra
    for _, _, _, raw, _, data in sections:
        out[raw:raw + len(data)] = data
    return bytes(out)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


good = image()
write("good.exe", good)
write("no-call-at-the-sites.exe", image(calls=False))
write("sites-outside-the-code.exe", image(sites=[(0x2000, 0xC3), (0x7FFFFFF0, 0xB1)]))
write("code-not-executable.exe", image(text_flags=0x40000040))
write("32-bit-image.exe", image(magic=0x10B))
write("cut-within-the-headers.exe", good[:0x100])
write("cut-before-site-1.exe", good[:0x400 + 0xC3 - 16])
cut_code = bytearray(good)
struct.pack_into("<I", cut_code, NT + 0x18 + OPTIONAL_SIZE + 20, len(good))  # the code's raw data past the end
write("code-past-the-end.exe", bytes(cut_code))
negative_nt = bytearray(good)
struct.pack_into("<i", negative_nt, 0x3C, -8)
write("nt-headers-before-the-file.exe", bytes(negative_nt))
for name, text in [("version-without-digits", "1.x.2.0\0"), ("version-out-of-range", "1.10.3000000000.0\0"),
                   ("version-without-zero", "1.10.32.0"), ("version-empty", "\0")]:
    write(name + ".exe", image(version=text))
write("no-version.exe", image(rsrc=False))
