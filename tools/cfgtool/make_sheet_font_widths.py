#!/usr/bin/env python3
"""Writes tools/cfgtool/sheet_font_widths.cpp: how wide each character is in
the font of cfgtool's sheet, so that the sheet shortens its texts to fit
without a browser to measure them.

The sheet asks for Arial (Windows, macOS), Liberation Sans or Arimo (Linux,
with the same widths) or Helvetica (close to them). Its widths come from
Liberation Sans (fonts-liberation): the primary table. A character that font
lacks is drawn by the browser from another one; for those the widths of
DejaVu Sans (fonts-dejavu-core), the usual fallback on Linux and one of the
widest, are taken with a tenth more: the fallback table. The characters
neither font has are estimated by the sheet itself (sheet_text.cpp).

Run it from the repository root after a change of fonts or of this script:
  python3 tools/cfgtool/make_sheet_font_widths.py > tools/cfgtool/sheet_font_widths.cpp
"""
import math
import struct
import sys

FONTS = "/usr/share/fonts/truetype/"
PRIMARY = {"regular": "liberation/LiberationSans-Regular.ttf", "bold": "liberation/LiberationSans-Bold.ttf"}
FALLBACK = {"regular": "dejavu/DejaVuSans.ttf", "bold": "dejavu/DejaVuSans-Bold.ttf"}
# Every character from the blank to the end of the symbols, and the
# presentation forms and half-width and full-width forms.
RANGES = [(0x20, 0x2FFF), (0xFB00, 0xFFFD)]
# Bold is used for the buttons' short names and the headings: the Latin
# letters are measured, the rest is estimated from the regular widths.
BOLD_RANGES = [(0x20, 0x24F)]


def advances(path):
    """The advance of every character the font maps, in thousandths of an em."""
    data = open(path, "rb").read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
        tables[tag.decode("latin-1")] = offset
    units = struct.unpack(">H", data[tables["head"] + 18 : tables["head"] + 20])[0]
    metrics = struct.unpack(">H", data[tables["hhea"] + 34 : tables["hhea"] + 36])[0]
    hmtx = tables["hmtx"]
    advance = [struct.unpack(">H", data[hmtx + 4 * g : hmtx + 4 * g + 2])[0] for g in range(metrics)]
    cmap = tables["cmap"]
    glyphs = {}
    for i in range(struct.unpack(">H", data[cmap + 2 : cmap + 4])[0]):
        platform, _, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i : cmap + 12 + 8 * i])
        sub = cmap + offset
        if platform != 3 or struct.unpack(">H", data[sub : sub + 2])[0] != 4:
            continue
        twice = struct.unpack(">H", data[sub + 6 : sub + 8])[0]
        count = twice // 2
        ends = struct.unpack(">%dH" % count, data[sub + 14 : sub + 14 + twice])
        starts = struct.unpack(">%dH" % count, data[sub + 16 + twice : sub + 16 + 2 * twice])
        deltas = struct.unpack(">%dh" % count, data[sub + 16 + 2 * twice : sub + 16 + 3 * twice])
        ranges = sub + 16 + 3 * twice
        offsets = struct.unpack(">%dH" % count, data[ranges : ranges + twice])
        for s in range(count):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if offsets[s] == 0:
                    glyph = (c + deltas[s]) & 0xFFFF
                else:
                    at = ranges + 2 * s + offsets[s] + 2 * (c - starts[s])
                    glyph = struct.unpack(">H", data[at : at + 2])[0]
                    glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                if glyph:
                    glyphs[c] = advance[min(glyph, metrics - 1)] * 1000.0 / units
    return glyphs


def widths(weight, source):
    ranges = RANGES if weight == "regular" else BOLD_RANGES
    primary = advances(FONTS + PRIMARY[weight])
    fallback = advances(FONTS + FALLBACK[weight])
    table = {}
    for first, last in ranges:
        for c in range(first, last + 1):
            if c in primary:
                if source == "primary":
                    table[c] = math.ceil(primary[c])
            elif c in fallback and source == "fallback":
                table[c] = math.ceil(fallback[c] * 1.1)
    return table


def runs(table):
    """Consecutive characters of one width as (first, last, width)."""
    out = []
    for c in sorted(table):
        if out and out[-1][1] == c - 1 and out[-1][2] == table[c]:
            out[-1][1] = c
        else:
            out.append([c, c, table[c]])
    return out


def main():
    out = sys.stdout
    out.write("// Written by tools/cfgtool/make_sheet_font_widths.py from Liberation Sans and\n")
    out.write("// DejaVu Sans; do not edit by hand.\n")
    out.write('#include "tools/cfgtool/sheet_font_widths.h"\n\n')
    out.write("// clang-format off\n")
    tables = (("regular", "primary", "RegularWidthRuns"), ("regular", "fallback", "FallbackWidthRuns"),
              ("bold", "primary", "BoldWidthRuns"))
    for weight, source, name in tables:
        table = runs(widths(weight, source))
        out.write("const SheetWidthRun %s[] = {\n" % name)
        line = " "
        for first, last, width in table:
            item = " {0x%X, 0x%X, %d}," % (first, last, width)
            if len(line) + len(item) > 118:
                out.write(line + "\n")
                line = " "
            line += item
        out.write(line + "\n};\n")
        out.write("const int %sCount = %d;\n\n" % (name, len(table)))
    out.write("// clang-format on\n")
    out.write("const SheetWidthTable RegularWidths{RegularWidthRuns, RegularWidthRunsCount};\n")
    out.write("const SheetWidthTable FallbackWidths{FallbackWidthRuns, FallbackWidthRunsCount};\n")
    out.write("const SheetWidthTable BoldWidths{BoldWidthRuns, BoldWidthRunsCount};\n")


if __name__ == "__main__":
    main()
