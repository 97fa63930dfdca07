// Compiled with the command's include directories: the public headers, platform/ and cli/. The
// control for the cli checks that must fail to compile.
#include "cli/report.hpp"
#include "korvel/korvel.hpp"
#include "platform/file_identity.hpp"
