// A whole description file through vibdesc fmt: the layout reads the same, and is its own.
// The library's lines reach vibdesc's log sink, which fmt compares.
#include <cstdio>
#include <cstdlib>

#include "fmt_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = kel_fuzz::CheckFormatFile(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
