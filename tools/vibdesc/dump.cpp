// Placeholder until the dump command is written.
#include <cstdio>

#include "commands.h"

namespace vibdesc {

int RunDump(int /*argc*/, char** /*argv*/) {
    std::fputs("vibdesc dump: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace vibdesc
