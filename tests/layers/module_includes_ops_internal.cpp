// Must not compile with the shared library's include directories: the toolkit's internals are
// not its.
#include "ops/row_whitener.hpp"
