// A whole description file through ParseSingleVibratorDesc.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "checks.h"

// The library's lines are formatted, as the platform log would, and dropped.
extern "C" __attribute__((visibility("default"), format(printf, 3, 4))) int __android_log_print(
        int, const char*, const char* fmt, ...) {
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = kel_fuzz::CheckDescriptionFile(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
