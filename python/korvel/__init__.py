"""The KorvelPallisk BMP toolkit for Python and NumPy.

Every function runs the C++ toolkit with the GIL released, so threads whiten files in parallel.

    import korvel
    korvel.whiten("in.bmp", "out.bmp", 30)            # the pallisk command's bytes
    image = korvel.load("in.bmp")
    pixels = image.to_numpy()                         # (height, width, 4) uint8 RGBA
    korvel.Image.from_numpy(pixels, bit_depth=8).save("indexed.bmp")
"""

from ._korvel import BmpError, Image, Rows, inspect, load, pallisk, rows, whiten

__all__ = ["BmpError", "Image", "Rows", "inspect", "load", "pallisk", "rows", "whiten"]
