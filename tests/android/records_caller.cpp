// A caller of the library as the platform build makes it: prints the records of each file named
// as `vibdesc dump --log-level none` prints them, so the two builds can be compared byte for byte.
#include <cstdio>
#include <string>
#include <vector>

#include "dump/record_format.h"
#include "kel_vibrator_desc.h"

// The library's log lines are not part of the comparison.
extern "C" __attribute__((visibility("default"))) int __android_log_print(int, const char*,
                                                                          const char*, ...) {
    return 1;
}

int main(int argc, char** argv) {
    bool first = true;
    std::fputs("[", stdout);
    for (int i = 1; i < argc; ++i) {
        std::vector<KelVibratorDesc> descs;
        if (ParseSingleVibratorDesc(descs, argv[i]) != 0) return 1;
        for (const KelVibratorDesc& desc : descs) {
            std::fputs(first ? "\n  " : ",\n  ", stdout);
            std::fputs(vibdesc::RecordJson(argv[i], desc, 2).c_str(), stdout);
            first = false;
        }
    }
    std::fputs(first ? "]\n" : "\n]\n", stdout);
    return 0;
}
