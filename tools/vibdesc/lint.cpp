// Placeholder until the lint command is written.
#include <cstdio>

#include "commands.h"

namespace vibdesc {

int RunLint(int /*argc*/, char** /*argv*/) {
    std::fputs("vibdesc lint: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace vibdesc
