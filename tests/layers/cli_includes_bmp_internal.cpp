// Must not compile with the command's include directories: the toolkit's internals are not its.
#include "bmp/stream/row_writer.hpp"
