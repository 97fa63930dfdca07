"""The table of tests/interop/wide_peers_test.py: for every file, the peer whose decoding the
wide reading equals, or the reason it is refused. Filled in from --survey, then read: where no
peer reads a file as this library does, the row says why (`deliberate`).

Where peers disagree, the choices are made in the reader's code and named there:
- undefined RLE pixels take palette entry 0 (ImageMagick; Pillow 9.4 reads a delta's two bytes
  twice, so its pictures of files with deltas are wrong);
- 32-bit bit fields of at most 8 bits widen by repeating their bits (stb_image, Pillow); a file
  with a wider colour field is read as ImageMagick reads it, the only peer that does;
- files that the strict reading accepts read exactly as it reads them, where peers differ.
"""

from wide_peers_test import Case

# The 16-bit rule of this library: each field times 8, the mask shifted down to 5 bits; peers
# stretch to 255. Masks of up to 8 bits are compared through that rule (times8); these have a
# field of more than 8 bits, which the peers' pictures no longer hold whole.
STRICT_16 = "the strict reading of 16 bits (field times 8) on a field wider than 8 bits"
# Headers of other sizes than 40 that the strict reading still accepts, reading 40 bytes.
STRICT_HEADER = "the strict reading: a header of any size is read as its first 40 bytes"
# Runs and deltas past the right edge are cut there, never written into the next row, as the
# reader promises whatever the stream says; ImageMagick carries them on into the next row.
CUT_AT_EDGE = "runs past the edge are cut; the size is ImageMagick's"
# No peer reads 2 bits per pixel: the peer reads the same picture rewritten at 4 bits.
AS_4_BITS = "as 4 bits"
STRICT_INDEX = "the strict reading: an index past the palette is white"
STRICT_SHORT = "the strict reading: rows the data does not hold are white"
STRICT_PALETTE = "the strict reading: the palette from bfOffBits"
BAD_DIMENSIONS = ("bad dimensions (width and height must be at least 1; "
                  "top-down rows are refused)")

CASES = [
    Case("b/badbitcount.bmp", None, "unsupported bit depth"),
    Case("b/badbitssize.bmp", "pillow"),
    Case("b/baddens1.bmp", "pillow"),
    Case("b/baddens2.bmp", "pillow"),
    Case("b/badfilesize.bmp", "pillow"),
    Case("b/badheadersize.bmp", "strict", deliberate=STRICT_HEADER),
    Case("b/badpalettesize.bmp", "stb"),
    Case("b/badplanes.bmp", "pillow"),
    Case("b/badrle.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badrle4.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badrle4bis.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badrle4ter.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badrlebis.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badrleter.bmp", "magick", deliberate=CUT_AT_EDGE),
    Case("b/badwidth.bmp", None, BAD_DIMENSIONS),
    Case("b/pal8badindex.bmp", "strict", deliberate=STRICT_INDEX),
    Case("b/reallybig.bmp", None, "picture too large (more than 268435456 pixels)"),
    Case("b/rgb16-880.bmp", "magick", times8=True),
    Case("b/rletopdown.bmp", "pillow"),
    Case("b/shortfile.bmp", "strict", deliberate=STRICT_SHORT),
    Case("g/pal1.bmp", "pillow"),
    Case("g/pal1bg.bmp", "pillow"),
    Case("g/pal1wb.bmp", "pillow"),
    Case("g/pal4.bmp", "pillow"),
    Case("g/pal4gs.bmp", "pillow"),
    Case("g/pal4rle.bmp", "magick"),
    Case("g/pal8-0.bmp", "pillow"),
    Case("g/pal8.bmp", "pillow"),
    Case("g/pal8gs.bmp", "pillow"),
    Case("g/pal8nonsquare.bmp", "pillow"),
    Case("g/pal8os2.bmp", "pillow"),
    Case("g/pal8rle.bmp", "pillow"),
    Case("g/pal8topdown.bmp", "pillow"),
    Case("g/pal8v4.bmp", "pillow"),
    Case("g/pal8v5.bmp", "pillow"),
    Case("g/pal8w124.bmp", "pillow"),
    Case("g/pal8w125.bmp", "pillow"),
    Case("g/pal8w126.bmp", "pillow"),
    Case("g/rgb16-565.bmp", "pillow", times8=True),
    Case("g/rgb16-565pal.bmp", "pillow", times8=True),
    Case("g/rgb16.bmp", "pillow", times8=True),
    Case("g/rgb16bfdef.bmp", "pillow", times8=True),
    Case("g/rgb24.bmp", "pillow"),
    Case("g/rgb24pal.bmp", "pillow"),
    Case("g/rgb32.bmp", "magick", alpha=True),
    Case("g/rgb32bf.bmp", "stb", alpha=True),
    Case("g/rgb32bfdef.bmp", "pillow", alpha=True),
    Case("q/pal1huffmsb.bmp", None, "compressed with Huffman 1D: not supported"),
    Case("q/pal1p1.bmp", "pillow"),
    Case("q/pal2.bmp", "pillow", twin=AS_4_BITS),
    Case("q/pal2color.bmp", "pillow", twin=AS_4_BITS),
    Case("q/pal4rlecut.bmp", "magick"),
    Case("q/pal4rletrns.bmp", "magick"),
    Case("q/pal8offs.bmp", "pillow"),
    Case("q/pal8os2-hs.bmp", "pillow"),
    Case("q/pal8os2-sz.bmp", "pillow"),
    Case("q/pal8os2sp.bmp", "pillow"),
    Case("q/pal8os2v2-16.bmp", "strict", deliberate=STRICT_HEADER),
    Case("q/pal8os2v2-40sz.bmp", "pillow"),
    Case("q/pal8os2v2-sz.bmp", "pillow"),
    Case("q/pal8os2v2.bmp", "pillow"),
    Case("q/pal8oversizepal.bmp", "strict", deliberate=STRICT_PALETTE),
    Case("q/pal8rlecut.bmp", "magick"),
    Case("q/pal8rletrns.bmp", "magick"),
    Case("q/rgb16-231.bmp", "magick", times8=True),
    Case("q/rgb16-3103.bmp", "strict", deliberate=STRICT_16),
    Case("q/rgb16faketrns.bmp", "pillow", times8=True),
    Case("q/rgb24jpeg.bmp", None, "compressed with JPEG: not supported"),
    Case("q/rgb24largepal.bmp", "pillow"),
    Case("q/rgb24lprof.bmp", "pillow"),
    Case("q/rgb24png.bmp", None, "compressed with PNG: not supported"),
    Case("q/rgb24rle24.bmp", None, "compressed with 24-bit run lengths: not supported"),
    Case("q/rgb32-111110.bmp", "magick"),
    Case("q/rgb32-7187.bmp", "magick"),
    Case("q/rgb32-xbgr.bmp", "pillow", alpha=True),
    Case("q/rgb32fakealpha.bmp", "magick", alpha=True),
    Case("q/rgb32h52.bmp", "magick"),
    Case("q/rgba16-1924.bmp", "strict", deliberate=STRICT_16),
    Case("q/rgba16-4444.bmp", "magick", times8=True),
    Case("q/rgba16-5551.bmp", "pillow", times8=True),
    Case("q/rgba32-1.bmp", "pillow", alpha=True),
    Case("q/rgba32-1010102.bmp", "magick"),
    Case("q/rgba32-2.bmp", "magick", alpha=True),
    Case("q/rgba32-61754.bmp", "magick"),
    Case("q/rgba32-81284.bmp", "magick"),
    Case("q/rgba32abf.bmp", "pillow", alpha=True, twin="q/rgba32-1.bmp"),
    Case("q/rgba32h56.bmp", "magick", alpha=True),
    Case("q/rgba64.bmp", None, "64 bits per pixel: not supported"),
    Case("x/ba-bm.bmp", None, "not a BMP file"),
    Case("bitfields-32-rgb-order.bmp", "stb", alpha=True),
    Case("bitfields-32-v3-alpha.bmp", "magick", alpha=True),
    Case("bitfields-32-v5-555.bmp", "stb", alpha=True),
    Case("magick-rle8.bmp", "pillow"),
    Case("os2v1-1.bmp", "pillow"),
    Case("os2v1-24.bmp", "pillow"),
    Case("os2v1-4.bmp", "pillow"),
    Case("os2v1-8.bmp", "pillow"),
    Case("os2v2-64-8.bmp", "pillow"),
    Case("pal2-topdown.bmp", "pillow", twin=AS_4_BITS),
    Case("rle4-escapes.bmp", "magick"),
    Case("rle8-escapes.bmp", "magick"),
    Case("topdown-1.bmp", "pillow"),
    Case("topdown-16-565.bmp", "pillow", times8=True),
    Case("topdown-24.bmp", "pillow"),
    Case("topdown-32-v4-alpha.bmp", "pillow", alpha=True),
    Case("topdown-4.bmp", "pillow"),
    Case("topdown-8.bmp", "pillow"),
]
