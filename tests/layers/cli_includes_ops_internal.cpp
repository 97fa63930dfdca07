// Must not compile with the command's include directories: the whitening job's internals neither.
#include "ops/row_whitener.hpp"
