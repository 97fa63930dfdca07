// Compiled with the bmp layer's include directories: a layer sees the layers below it. The
// control for the checks that must fail to compile.
#include "image/palette_matcher.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/image/bitmap_image.hpp"
