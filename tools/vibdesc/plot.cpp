// Placeholder until the plot command is written.
#include <cstdio>

#include "commands.h"

namespace vibdesc {

int RunPlot(int /*argc*/, char** /*argv*/) {
    std::fputs("vibdesc plot: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace vibdesc
