#include <cstddef>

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
        (void)ParseSingleVibratorDesc(descs, vibratorTypes[i].mDescPath.c_str());
    }
    return 0;
}
