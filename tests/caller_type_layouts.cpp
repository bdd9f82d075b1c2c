// Callers' own VibratorTypeInfo, one per LAYOUT, for check_caller_type.sh: each declares it ahead
// of the header and applies the layout check. FITS and FITS_WITH_BASE must compile without a
// warning; the others must stop the compile at the check.
#include <cstdint>
#include <string>

#define KEL_VIBRATOR_DESC_CALLER_TYPE_INFO

#if LAYOUT == FITS
struct VibratorTypeInfo {
    uint32_t mId;
    uint8_t mName[44];
    std::string mDescPath;
    uint8_t mTail[24];
};
#elif LAYOUT == FITS_WITH_BASE
// Not standard layout (data in base and derived), which offsetof warns of unless told not to.
struct HalEntryHead {
    uint8_t mHead[48];
};
struct VibratorTypeInfo : HalEntryHead {
    std::string mDescPath;
    uint8_t mTail[24];
};
#elif LAYOUT == PATH_AT_40
struct VibratorTypeInfo {
    uint8_t mHead[40];
    std::string mDescPath;
    uint8_t mTail[32];
};
#elif LAYOUT == TAIL_TOO_SHORT
struct VibratorTypeInfo {
    uint8_t mHead[48];
    std::string mDescPath;
    uint8_t mTail[16];
};
#elif LAYOUT == PATH_NOT_A_STRING
struct VibratorTypeInfo {
    uint8_t mHead[48];
    const char* mDescPath;
    uint8_t mTail[72 + sizeof(std::string) - 48 - sizeof(const char*)];
};
#endif

#include "kel_vibrator_desc.h"

static_assert(KelVibratorTypeInfoFits<VibratorTypeInfo>(), "caller's VibratorTypeInfo layout");

int32_t ReadAll(std::vector<KelVibratorDesc>& descs, const std::vector<VibratorTypeInfo>& types) {
    return ParseVibratorDesc(descs, types);
}
