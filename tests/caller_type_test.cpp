// A HAL's own VibratorTypeInfo, declared after the header as a HAL's own types header may be
// (include order is often alphabetical): the header leaves its declaration out, the layout check
// passes, and the batch entry reads the paths from the caller's entries and nothing else of them.
// A program of its own: no other part of it may see the library's declaration.
#define KEL_VIBRATOR_DESC_CALLER_TYPE_INFO
#include "kel_vibrator_desc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct VibratorTypeInfo {
    int32_t mId = 0;
    char mName[44] = {};
    std::string mDescPath;
    uint8_t mFlags[24] = {};  // bytes: a wider type would pad where std::string is 12 bytes
};
static_assert(KelVibratorTypeInfoFits<VibratorTypeInfo>(), "VibratorTypeInfo's layout");

namespace {

TEST(CallerTypeInfo, TheBatchEntryReadsTheCallersEntries) {
    std::vector<VibratorTypeInfo> types(3);
    const char* const paths[] = {EXAMPLES_DIR "/vibrators.xml", "/nonexistent/vibrators.xml",
                                 EXAMPLES_DIR "/vibrators.xml"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        types[i].mId = static_cast<int32_t>(i + 1);
        std::snprintf(types[i].mName, sizeof types[i].mName, "haptics-%zu", i);
        types[i].mDescPath = paths[i];
        std::memset(types[i].mFlags, static_cast<int>(0x11 * (i + 1)), sizeof types[i].mFlags);
        types[i].mFlags[23] = 0xff;
    }
    const std::vector<VibratorTypeInfo> before = types;

    std::vector<KelVibratorDesc> descs;
    EXPECT_EQ(ParseVibratorDesc(descs, types), 0);
    std::vector<std::string> read;
    for (const KelVibratorDesc& d : descs) read.push_back(d.mType);
    EXPECT_EQ(read, (std::vector<std::string>{"LRA_MAIN", "ERM_AUX", "LRA_MAIN", "ERM_AUX"}));

    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].mId, before[i].mId);
        EXPECT_STREQ(types[i].mName, before[i].mName);
        EXPECT_EQ(types[i].mDescPath, before[i].mDescPath);
        EXPECT_EQ(std::memcmp(types[i].mFlags, before[i].mFlags, sizeof types[i].mFlags), 0);
    }
}

}  // namespace
