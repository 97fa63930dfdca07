// Must not compile with the bmp layer's include directories: the operations sit above the BMP
// files.
#include "ops/row_whitener.hpp"
