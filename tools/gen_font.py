#!/usr/bin/env python3
"""Generates src/app/font.cpp, the 8x16 code-page-437 PanelFont, from a Terminus Font PCF file.

Usage: tools/gen_font.py [font.pcf.gz] [output.cpp]
Defaults: /usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz and src/app/font.cpp beside this tool.
Only the standard library is used: the PCF tables are parsed here.
"""

import gzip
import os
import struct
import sys

DEFAULT_FONT = "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz"
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "font.cpp")

GLYPH_WIDTH = 8
GLYPH_HEIGHT = 16

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_BYTE_MASK = 1 << 2  # set: multi-byte values are big-endian
PCF_BIT_MASK = 1 << 3  # set: the most significant bit of a scan unit is the leftmost pixel
PCF_COMPRESSED_METRICS = 0x100

# The graphic glyphs the PC text mode shows for the control codes 1..31 and for 127.
CP437_CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
CP437_DEL_GLYPH = "⌂"


class PcfError(Exception):
    pass


class Reader:
    """Reads one PCF table: its own format word decides the byte order of what follows."""

    def __init__(self, data, offset, size):
        # Writers round the size of the last table up, past the end of the file.
        self.end = min(offset + size, len(data))
        if offset < 0 or offset + 4 > self.end:
            raise PcfError("table outside the file")
        self.data = data
        self.pos = offset
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.pos += 4
        self.big = bool(self.format & PCF_BYTE_MASK)

    def take(self, code, count=1):
        fmt = (">" if self.big else "<") + code * count
        size = struct.calcsize(fmt)
        if self.pos + size > self.end:
            raise PcfError("table too short")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values if count > 1 else values[0]

    def bytes(self, count):
        if count < 0 or self.pos + count > self.end:
            raise PcfError("table too short")
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk


def read_tables(data):
    if data[:4] != b"\x01fcp":
        raise PcfError("not a PCF file")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = (offset, size)
    return tables


def read_properties(data, table):
    r = Reader(data, *table)
    count = r.take("i")
    props = []
    for _ in range(count):
        name_offset = r.take("i")
        is_string = r.take("B")
        value = r.take("i")
        props.append((name_offset, is_string, value))
    r.bytes((4 - (count & 3)) & 3)
    string_size = r.take("i")
    strings = r.bytes(string_size)

    def text(offset):
        end = strings.index(b"\0", offset)
        return strings[offset:end].decode("latin-1")

    result = {}
    for name_offset, is_string, value in props:
        result[text(name_offset)] = text(value) if is_string else value
    return result


def read_metrics(data, table):
    r = Reader(data, *table)
    metrics = []
    if r.format & PCF_COMPRESSED_METRICS:
        count = r.take("h")
        for _ in range(count):
            lb, rb, width, ascent, descent = (b - 0x80 for b in r.bytes(5))
            metrics.append((lb, rb, width, ascent, descent))
    else:
        count = r.take("i")
        for _ in range(count):
            lb, rb, width, ascent, descent, _attributes = r.take("h", 6)
            metrics.append((lb, rb, width, ascent, descent))
    return metrics


def read_accelerator_ascent(data, tables):
    table = tables.get(PCF_BDF_ACCELERATORS) or tables.get(PCF_ACCELERATORS)
    if table is None:
        return None
    r = Reader(data, *table)
    r.bytes(8)  # seven flags and a pad byte
    ascent = r.take("i")
    return ascent


def read_bitmaps(data, table):
    r = Reader(data, *table)
    count = r.take("i")
    offsets = r.take("i", count) if count > 1 else (r.take("i"),)
    sizes = r.take("i", 4)
    pad_index = r.format & 3
    bitmap_bytes = r.bytes(sizes[pad_index])
    return {
        "offsets": offsets,
        "data": bitmap_bytes,
        "row_pad": 1 << pad_index,
        "scan_unit": 1 << ((r.format >> 4) & 3),
        "big_bytes": bool(r.format & PCF_BYTE_MASK),
        "msb_bits": bool(r.format & PCF_BIT_MASK),
    }


def read_encodings(data, table):
    r = Reader(data, *table)
    min2, max2, min1, max1, default_char = r.take("h", 5)
    span = max2 - min2 + 1
    count = span * (max1 - min1 + 1)
    indices = r.take("H", count) if count > 1 else (r.take("H"),)

    def glyph_of(codepoint):
        b1, b2 = codepoint >> 8, codepoint & 0xFF
        if not (min1 <= b1 <= max1 and min2 <= b2 <= max2):
            return None
        index = indices[(b1 - min1) * span + (b2 - min2)]
        return None if index == 0xFFFF else index

    return glyph_of


def glyph_pixel(bitmaps, glyph, width_pixels, x, y):
    """The pixel (x, y) of a glyph bitmap, following the X bitmap conventions of the file."""
    row_bytes = ((width_pixels + 7) // 8 + bitmaps["row_pad"] - 1) // bitmaps["row_pad"] * bitmaps["row_pad"]
    unit = bitmaps["scan_unit"]
    unit_bits = unit * 8
    base = bitmaps["offsets"][glyph] + y * row_bytes + (x // unit_bits) * unit
    chunk = bitmaps["data"][base:base + unit]
    if len(chunk) != unit:
        raise PcfError("bitmap outside the table")
    value = int.from_bytes(chunk, "big" if bitmaps["big_bytes"] else "little")
    bit = x % unit_bits
    shift = unit_bits - 1 - bit if bitmaps["msb_bits"] else bit
    return (value >> shift) & 1


def cp437_character(code):
    if code == 0:
        return None
    if code < 32:
        return CP437_CONTROL_GLYPHS[code - 1]
    if code == 127:
        return CP437_DEL_GLYPH
    return bytes([code]).decode("cp437")


def build_cells(data):
    """256 glyphs as 16 rows of 8-bit ink masks, bit 0 = leftmost pixel."""
    tables = read_tables(data)
    for needed in (PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS):
        if needed not in tables:
            raise PcfError("missing table %d" % needed)
    properties = read_properties(data, tables[PCF_PROPERTIES]) if PCF_PROPERTIES in tables else {}
    metrics = read_metrics(data, tables[PCF_METRICS])
    bitmaps = read_bitmaps(data, tables[PCF_BITMAPS])
    glyph_of = read_encodings(data, tables[PCF_BDF_ENCODINGS])
    font_ascent = properties.get("FONT_ASCENT")
    if not isinstance(font_ascent, int):
        font_ascent = read_accelerator_ascent(data, tables)
    if font_ascent is None:
        raise PcfError("no font ascent")

    cells = []
    missing = []
    for code in range(256):
        rows = [0] * GLYPH_HEIGHT
        character = cp437_character(code)
        if character is not None:
            glyph = glyph_of(ord(character))
            if glyph is None or glyph >= len(metrics):
                missing.append("%d (U+%04X)" % (code, ord(character)))
            else:
                lb, rb, _width, ascent, descent = metrics[glyph]
                width_pixels = rb - lb
                top = font_ascent - ascent
                for y in range(ascent + descent):
                    for x in range(width_pixels):
                        cx, cy = lb + x, top + y
                        if 0 <= cx < GLYPH_WIDTH and 0 <= cy < GLYPH_HEIGHT and glyph_pixel(bitmaps, glyph, width_pixels, x, y):
                            rows[cy] |= 1 << cx
        cells.append(rows)
    if missing:
        raise PcfError("glyphs missing for codes " + ", ".join(missing))
    return cells, properties


def storage_bytes(cells):
    """The PanelFont layout: character row c/16 at (c/16)*256, pixel row r at +r*16, code c at
    +(15 - c%16); a bit of 0 is ink, so the ink masks are inverted."""
    table = bytearray(4096)
    for code, rows in enumerate(cells):
        for r, ink in enumerate(rows):
            table[(code // 16) * 256 + r * 16 + (15 - code % 16)] = (~ink) & 0xFF
    return table


def emit(table, properties, font_path):
    copyright_line = properties.get("COPYRIGHT", "")
    lines = [
        "// The 8x16 code-page-437 PanelFont, derived from Terminus Font; generated by tools/gen_font.py.",
        "//",
        "// Copyright (c) 2010-2014 Dimitar Toshkov Zhekov,",
        "// with Reserved Font Name \"Terminus Font\".",
    ]
    if copyright_line:
        lines.append("// (font file COPYRIGHT property: %s)" % copyright_line)
    lines += [
        "//",
        "// This table is a Modified Version of the Font Software under the SIL Open Font License,",
        "// Version 1.1; the full licence text is in LICENSES/OFL-Terminus.txt.",
        "//",
        "// Generated from %s; do not edit by hand." % os.path.basename(font_path),
        "// Layout: character row c/16 at offset (c/16)*256, glyph pixel row r at +r*16, the byte of",
        "// code c at +(15 - c%16); bit 0 is the leftmost pixel and a bit of 0 is ink.",
        "#include \"app/app.h\"",
        "",
        "const uint8_t PanelFont[4096] = {",
    ]
    for g in range(16):
        lines.append("    // codes 0x%02X..0x%02X" % (g * 16, g * 16 + 15))
        for r in range(16):
            chunk = table[g * 256 + r * 16:g * 256 + r * 16 + 16]
            lines.append("    " + ", ".join("0x%02X" % b for b in chunk) + ",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main(argv):
    font_path = argv[1] if len(argv) > 1 else DEFAULT_FONT
    output_path = argv[2] if len(argv) > 2 else DEFAULT_OUTPUT
    with open(font_path, "rb") as f:
        raw = f.read()
    data = gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw
    try:
        cells, properties = build_cells(data)
    except (PcfError, struct.error, ValueError) as error:
        sys.stderr.write("gen_font: %s: %s\n" % (font_path, error))
        return 1
    with open(output_path, "w", encoding="utf-8") as f:
        f.write(emit(storage_bytes(cells), properties, font_path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
