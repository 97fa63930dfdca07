// Must not compile with the image layer's include directories: bmp's internal headers neither.
#include "bmp/stream/row_reader.hpp"
