# Writes the small seed files under fuzz/corpus/rows/ that the fuzz build accepts (at most 4096
# pixels, at most 4096 bytes), so that fuzzing starts past the headers and inside the rows:
#   python3 fuzz/make_seeds.py
# Every depth (16 bits with no masks, with 5-6-5 masks and with odd ones), 40- and 124-byte
# information headers (108 for some), odd widths and one-pixel sides, palettes that are short, hold
# duplicates and ties or lack white, a gap before the rows and an offset inside the headers, and
# data cut inside a row and between rows. fuzz/corpus/rows_pallisk/ holds the same files with
# what the Pallisk target reads from the end appended: a byte for where the target is (0 to 3),
# then the whitening threshold (four bytes, little-endian).
# The output is the same on every run; rerun after changing this script and commit the result.
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROWS = os.path.join(HERE, "corpus", "rows")
PALLISK = os.path.join(HERE, "corpus", "rows_pallisk")


def row_length(depth, width):
    return (depth * width + 31) // 32 * 4


def colour(x, y, width):
    """A flat block on the left (whitened at any threshold) and a ramp with edges on the right."""
    if x < width // 2:
        return (200, 180, 160)
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 90) % 256, (x * y * 13 + 7) % 256)


def index(x, y, width, colours):
    return 1 % colours if x < width // 2 else (x * 5 + y * 3) % colours


def palette(depth, kind):
    count = 1 << depth
    entries = [((i * 71) % 256, (i * 13 + 40) % 256, (i * 29 + 90) % 256) for i in range(count)]
    if kind == "ties":
        entries[1] = entries[3]  # a duplicate: index 3 matches back to index 1
    if kind == "nowhite":  # two entries equally near white, neither of them white
        entries[-1], entries[-2] = (235, 255, 255), (255, 255, 235)
    else:
        entries[-1] = (255, 255, 255)
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for b, g, r in entries)


def pixels(depth, width, height, masks):
    """Rows bottom-up, padded to four bytes."""
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        if depth <= 8:
            bits = 0
            nbits = 0
            for x in range(width):
                bits = bits << depth | index(x, y, width, 1 << depth)
                nbits += depth
                if nbits == 8:
                    row.append(bits)
                    bits = nbits = 0
            if nbits:
                row.append(bits << (8 - nbits))
        else:
            for x in range(width):
                r, g, b = colour(x, y, width)
                if depth == 16:
                    word = 0
                    for value, mask in zip((r, g, b), masks):
                        low = (mask & -mask).bit_length() - 1
                        top = mask >> low
                        word |= (value * top // 255) << low & mask
                    row += struct.pack("<H", word)
                elif depth == 24:
                    row += bytes((b, g, r))
                else:
                    row += bytes((b, g, r, (x * 40 + y) % 256))
        row += bytes(row_length(depth, width) - len(row))
        out += row
    return bytes(out)


def bmp(depth, width, height, info_size=40, compression=0, masks=(0x7C00, 0x03E0, 0x001F),
        palette_kind="plain", colours_used=0, gap=0, off_bits=None):
    """A whole file: headers, palette or masks, an optional gap, then the rows."""
    table = b""
    if depth <= 8:
        table = palette(depth, palette_kind)
        if colours_used:
            table = table[:4 * colours_used]
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, depth, compression,
                       row_length(depth, width) * height, 2835, 2835, colours_used, 0)
    extra = b""
    if depth == 16 and compression == 3:
        extra = struct.pack("<III", *masks)  # inside a larger header, at the same place
    info = info + extra + bytes(max(0, info_size - 40 - len(extra)))
    if depth == 16 and compression == 3 and info_size == 40:
        table = b""  # the masks above follow the 40-byte header directly
    body = info + table + bytes(gap)
    data = pixels(depth, width, height, masks if compression == 3 else (0x7C00, 0x03E0, 0x001F))
    offset = 14 + len(body) if off_bits is None else off_bits
    size = 14 + len(body) + len(data)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + body + data


def seeds():
    yield "d1_h40_13x7", bmp(1, 13, 7)
    yield "d1_h124_1x9", bmp(1, 1, 9, info_size=124)
    yield "d4_h40_7x5", bmp(4, 7, 5)
    yield "d4_h108_13x1", bmp(4, 13, 1, info_size=108)
    yield "d4_h40_short_palette", bmp(4, 9, 4, colours_used=5)
    yield "d4_h40_ties", bmp(4, 9, 4, palette_kind="ties")
    yield "d1_h40_no_white", bmp(1, 5, 3, palette_kind="nowhite")
    yield "d8_h40_13x7", bmp(8, 13, 7)
    yield "d8_h124_5x5", bmp(8, 5, 5, info_size=124)
    yield "d8_h40_ties", bmp(8, 11, 6, palette_kind="ties")
    yield "d8_h40_no_white", bmp(8, 11, 6, palette_kind="nowhite")
    yield "d8_h40_gap", bmp(8, 6, 4, colours_used=16, gap=37)
    yield "d16_h40_555_13x7", bmp(16, 13, 7)
    yield "d16_h40_565_13x7", bmp(16, 13, 7, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    yield "d16_h124_565_7x5", bmp(16, 7, 5, info_size=124, compression=3,
                                  masks=(0xF800, 0x07E0, 0x001F))
    yield "d16_h40_odd_masks", bmp(16, 5, 6, compression=3, masks=(0xFFC0, 0x0038, 0x0007))
    yield "d24_h40_13x7", bmp(24, 13, 7)
    yield "d24_h124_1x1", bmp(24, 1, 1, info_size=124)
    yield "d24_h40_offset_in_headers", bmp(24, 7, 3, off_bits=20)
    yield "d32_h40_13x7", bmp(32, 13, 7)
    yield "d32_h124_9x1", bmp(32, 9, 1, info_size=124)
    yield "d32_h40_16x63", bmp(32, 16, 63)
    yield "d1_h40_64x64_at_cap", bmp(1, 64, 64)
    yield "d4_h40_64x64_at_cap", bmp(4, 64, 64)
    # Short data: cut two bytes into the third row from the bottom, and just after it.
    for depth, compression in ((1, 0), (4, 0), (8, 0), (16, 0), (16, 3), (24, 0), (32, 0)):
        whole = bmp(depth, 13, 7, compression=compression, masks=(0xF800, 0x07E0, 0x001F))
        rows_start = len(whole) - row_length(depth, 13) * 7
        between = rows_start + 3 * row_length(depth, 13)
        name = f"d{depth}{'_565' if compression else ''}_h40"
        yield f"{name}_cut_in_row", whole[:between - row_length(depth, 13) + 2]
        yield f"{name}_cut_between_rows", whole[:between]
    yield "d16_h40_cut_in_masks", bmp(16, 3, 3, compression=3)[:60]
    yield "d8_h40_cut_in_palette", bmp(8, 3, 3)[:54 + 4 * 100 + 2]


def main():
    for directory in (ROWS, PALLISK):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
    thresholds = (30, -1, 0, 764, 765, 100)
    for number, (name, data) in enumerate(seeds()):
        assert len(data) + 4 <= 4096, name
        with open(os.path.join(ROWS, name + ".bmp"), "wb") as f:
            f.write(data)
        threshold = thresholds[number % len(thresholds)]
        target = number % 4
        with open(os.path.join(PALLISK, f"{name}_m{target}_t{threshold}.seed"), "wb") as f:
            f.write(data + struct.pack("<Bi", target, threshold))


if __name__ == "__main__":
    main()
