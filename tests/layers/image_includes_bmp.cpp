// Must not compile with the image layer's include directories: the image sits below the BMP files.
#include "korvel/bmp/load_status.hpp"
