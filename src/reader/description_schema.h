// What a description file may hold: the vibrator element's attributes, the section names and the
// AWave slot names. The reader and the vibdesc linter both read from these tables, so what the
// linter checks cannot drift from what the library reads.
#ifndef KEL_READER_DESCRIPTION_SCHEMA_H
#define KEL_READER_DESCRIPTION_SCHEMA_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "kel_vibrator_desc.h"

namespace kel {

enum class AttributeKind {
    kString,   // copied unchanged
    kInteger,  // read by atoi's rules (ReadInt32)
    kFlag,     // true exactly when the value is "true"
};

// One attribute of a vibrator element. Attributes are read in table order, each completely
// (default, lookup, conversion, store, log line, release) before the next one.
struct AttributeRow {
    const char* name;
    AttributeKind kind;
    std::string KelVibratorDesc::*stringField;
    int32_t KelVibratorDesc::*integerField;
    bool KelVibratorDesc::*flagField;
    const char* defaultString;     // stored before the lookup; null: the field is left alone
    int32_t defaultInteger;        // stored before the lookup (integer attributes)
    bool defaultFlag;              // stored before the lookup (flag attributes)
    const char* presentFormat;     // info line when present, or null for none
    const char* absentFormat;      // error line when absent, or null for none
    bool required;                 // absent: the element is refused
    bool onlyWhenOnHapticEnabled;  // looked up only when mGoogleOnHapticEnable is true
};

constexpr AttributeRow StringAttribute(const char* name, std::string KelVibratorDesc::*field,
                                       const char* presentFormat) {
    return {name,  AttributeKind::kString, field,   nullptr, nullptr, nullptr, 0,
            false, presentFormat,          nullptr, false,   false};
}

constexpr AttributeRow IntegerAttribute(const char* name, int32_t KelVibratorDesc::*field,
                                        int32_t defaultValue, const char* presentFormat) {
    return {name,  AttributeKind::kInteger, nullptr, field, nullptr, nullptr, defaultValue,
            false, presentFormat,           nullptr, false, false};
}

constexpr AttributeRow FlagAttribute(const char* name, bool KelVibratorDesc::*field,
                                     bool defaultValue, const char* presentFormat) {
    return {name, AttributeKind::kFlag, nullptr,       nullptr, field, nullptr,
            0,    defaultValue,         presentFormat, nullptr, false, false};
}

constexpr AttributeRow Required(AttributeRow row, const char* absentFormat) {
    row.required = true;
    row.absentFormat = absentFormat;
    return row;
}

constexpr AttributeRow WithDefault(AttributeRow row, const char* defaultString,
                                   const char* absentFormat) {
    row.defaultString = defaultString;
    row.absentFormat = absentFormat;
    return row;
}

constexpr AttributeRow OnlyWhenOnHapticEnabled(AttributeRow row) {
    row.onlyWhenOnHapticEnabled = true;
    return row;
}

// Every line's first "%s" is the reporting function's name.
inline constexpr AttributeRow kAttributes[] = {
        Required(StringAttribute("TYPE", &KelVibratorDesc::mType, "%s : mType = %s"),
                 "%s cannot find TYPE prop"),
        StringAttribute("LED_DEV", &KelVibratorDesc::mLedDev, "%s : mLedDev = %s"),
        StringAttribute("HAP_DEV", &KelVibratorDesc::mHapDev, "%s : mHapDev = %s"),
        IntegerAttribute("SAMPLE_RATE", &KelVibratorDesc::mSampleRate, 24000,
                         "%s : mSampleRate = %d"),
        IntegerAttribute("SAMPLE_RATE_MAX", &KelVibratorDesc::mSampleRateMax, 48000,
                         "%s : mSampleRateMax = %d"),
        IntegerAttribute("SAMPLE_RATE_MIN", &KelVibratorDesc::mSampleRateMin, 8000,
                         "%s : mSampleRateMin = %d"),
        WithDefault(StringAttribute("PLATFORM", &KelVibratorDesc::mPlatform, "%s : mPlatform = %s"),
                    "INVALID", "%s cannot find platform prop"),
        FlagAttribute("WEAK_VIBRATOR", &KelVibratorDesc::mIsWeak, false, "%s : mIsWeak = %d"),
        FlagAttribute("SUPPORT_SLICE_PLAY", &KelVibratorDesc::mSupportSlicePlay, true, nullptr),
        FlagAttribute("GG_ON_HAPTIC_ENABLE", &KelVibratorDesc::mGoogleOnHapticEnable, false,
                      "%s : mGoogleOnHapticEnable:%d"),
        OnlyWhenOnHapticEnabled(IntegerAttribute("GG_ON_HAPTIC_MS",
                                                 &KelVibratorDesc::mGoogleOnHapticMs, 100,
                                                 "%s : mGoogleOnHapticMs = %d")),
        IntegerAttribute("DESC_VER", &KelVibratorDesc::mDescVer, 1, "%s : mDescVer = %d"),
        FlagAttribute("EXTERNAL_DRIVE", &KelVibratorDesc::mIsExternalDrive, false,
                      "%s : mIsExternalDrive:%d"),
};

// The table's formats are not literals at their call, so the compiler cannot check them there;
// these checks do instead: "%s" for the function name, then "%s" (string) or "%d" (integer, flag).
constexpr bool ConversionsAre(const char* format, const char* expected) {
    if (format == nullptr) return true;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (*p != *expected) return false;
        ++expected;
    }
    return *expected == '\0';
}

constexpr bool FormatsMatchKinds() {
    for (const AttributeRow& row : kAttributes) {
        const char* value = row.kind == AttributeKind::kString ? "ss" : "sd";
        if (!ConversionsAre(row.presentFormat, value) || !ConversionsAre(row.absentFormat, "s")) {
            return false;
        }
    }
    return true;
}

static_assert(FormatsMatchKinds(), "an attribute's log format does not fit its kind");

// Section elements among a vibrator element's children.
inline constexpr char kLraSection[] = "LRA";
inline constexpr char kBoundarySection[] = "BOUNDARY";
inline constexpr char kAWaveSection[] = "AWAVE";

// Inside "AWAVE".
inline constexpr char kWaveNumAttribute[] = "WAVE_NUM";
inline constexpr char kAWaveFreqElement[] = "AWaveFreq";
inline constexpr char kLengthAttribute[] = "LENGTH";  // on a wave

// A strength element fills the slot of its name; both names of a slot are synonyms.
struct StrengthSlotName {
    const char* name;
    std::size_t slot;
};

inline constexpr StrengthSlotName kStrengthSlots[] = {
        {"Fs48", 0},
        {"Fs24", 1},
        {"Fs12", 2},
        {"Fs8", 3},
        {"DefaultStrength", 0},
        {"StrongStrength", 1},
        {"MiniStrength", 2},
        {"MicroStrength", 3},
};

}  // namespace kel

#endif  // KEL_READER_DESCRIPTION_SCHEMA_H
