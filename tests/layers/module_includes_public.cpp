// Compiled with the shared library's include directories: the public headers, platform/ and
// module/. The control for the module check that must fail to compile.
#include "korvel/korvel.hpp"
#include "korvel/pallisk.h"
#include "module/module_shell.hpp"
#include "platform/narrow_path.hpp"
