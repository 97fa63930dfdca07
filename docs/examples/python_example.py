# The Python API: whiten a file, and look at a picture as a NumPy array.
# Run by ctest (-R DocExample) in a directory holding a copy of samples/harbour.bmp.
import korvel

# The command's whitening: the same bytes, and the target replaced atomically.
korvel.whiten("harbour.bmp", "harbour-py.bmp", 30)

# The pixels as a (height, width, 4) uint8 array in RGBA order, top row first.
image = korvel.load("harbour.bmp")
pixels = image.to_numpy()
print(image.width, image.height, image.bit_depth, pixels.shape)

# And back: the top half as a 4-bit picture on the standard palette.
top = korvel.Image.from_numpy(pixels[: image.height // 2], bit_depth=4)
top.save("harbour-top.bmp")

try:
    korvel.load("harbour-missing.bmp")
except FileNotFoundError as error:  # OSError for I/O, korvel.BmpError for a refused file
    print("no such file:", error.filename)
