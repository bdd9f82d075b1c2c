// A whole description file through vibdesc lint's parse and checks.
#include <cstdio>
#include <cstdlib>

#include "lint_check.h"

// The library's lines are dropped: lint's own findings are what is checked here.
extern "C" __attribute__((visibility("default"))) int __android_log_print(int, const char*,
                                                                          const char*, ...) {
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = kel_fuzz::CheckLintFile(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
