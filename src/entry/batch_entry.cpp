#include <cstddef>
#include <string>

#include "kel_vibrator_desc.h"
#include "platform/log.h"
#include "reader/readers.h"

extern "C" int32_t ParseVibratorDesc(std::vector<KelVibratorDesc>& descs,
                                     const std::vector<VibratorTypeInfo>& vibratorTypes) {
    try {
        __android_log_print(platform::kLogInfo, kel::kLogTag, "%s,vibratorTypes size:%zu\n",
                            "ParseVibratorDesc", vibratorTypes.size());
    } catch (...) {
        // A log written in C++ may run out of memory; the files are read all the same.
    }
    for (std::size_t i = 0; i < vibratorTypes.size(); ++i) {
        // A failed file, one that ran out of memory included, is reported by the loader's own
        // lines; it stops nothing, and no exception leaves it.
        const std::string& path = vibratorTypes[i].mDescPath;
        if (path.find('\0') != std::string::npos) {
            // No file has such a name: read as a C string, "a.xml\0/../b.xml" would name a.xml.
            try {
                kel::LogInvalidPath(path.c_str());
            } catch (...) {
                // as above
            }
            continue;
        }
        (void)ParseSingleVibratorDesc(descs, path.c_str());
    }
    return 0;
}
