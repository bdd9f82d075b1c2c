// Reads vibrator description files (XML) into plain records.
//
// The records are shared with the caller by value: caller and library must be built against this
// very declaration (VibratorTypeInfo may be the caller's own, see there) and the same C++
// standard library. Everything the records need (construction, copy, move, destruction) is
// inline here, so the library exports only the two entry points.
#ifndef KEL_VIBRATOR_DESC_H
#define KEL_VIBRATOR_DESC_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#if defined(KEL_VIBRATOR_DESC_BUILDING)
#define KEL_VIBRATOR_DESC_EXPORT __attribute__((visibility("default")))
#else
#define KEL_VIBRATOR_DESC_EXPORT
#endif

// The waveform tables of one vibrator. Slot k of mWaveLengths belongs with slot k of mWaveParas;
// a constructed value has exactly four empty slots in each.
struct KelVibratorAWaveDesc {
    static constexpr std::size_t kSlotCount = 4;

    int32_t mWaveNum = 0;
    std::vector<float> mAWaveFreq;
    std::vector<std::vector<float>> mWaveLengths = std::vector<std::vector<float>>(kSlotCount);
    std::vector<std::vector<std::vector<float>>> mWaveParas =
            std::vector<std::vector<std::vector<float>>>(kSlotCount);
};

// One vibrator element of a description file. The constructor applies no reader defaults: those
// are stored while the element is read.
struct KelVibratorDesc {
    std::string mReserved;  // never set by the library; stays the first member
    std::string mType;
    std::string mLedDev;
    std::string mHapDev;
    bool mSupportSlicePlay = false;
    int32_t mSampleRate = 0;
    int32_t mSampleRateMax = 0;
    int32_t mSampleRateMin = 0;
    std::string mPlatform;
    bool mIsWeak = false;
    bool mGoogleOnHapticEnable = false;
    int32_t mGoogleOnHapticMs = 0;  // only meaningful when mGoogleOnHapticEnable is true
    bool mIsExternalDrive = false;
    int32_t mDescVer = 0;
    std::map<std::string, float> mLraParas;
    std::map<std::string, std::vector<float>> mBoundaryParas;
    KelVibratorAWaveDesc mAWaveDesc;
};

// The caller's entry for one vibrator type. The library reads mDescPath only; the other 72 bytes
// belong to the caller and are never touched (48 before the path, 24 after it). A caller that has
// its own struct VibratorTypeInfo defines KEL_VIBRATOR_DESC_CALLER_TYPE_INFO before the include
// and checks its struct with KelVibratorTypeInfoFits; the header then only declares the name, so
// the caller's definition may come before or after it.
#if defined(KEL_VIBRATOR_DESC_CALLER_TYPE_INFO)
struct VibratorTypeInfo;
#else
struct VibratorTypeInfo {
    uint8_t mCallerHead[48] = {};
    std::string mDescPath;
    uint8_t mCallerTail[24] = {};
};
#endif

// True when T can stand for VibratorTypeInfo in a list the library reads: a std::string
// mDescPath 48 bytes in, and 72 + sizeof(std::string) bytes in all (96 on a 64-bit device's
// libc++, 104 with a 64-bit libstdc++). For a caller's own declaration:
//     static_assert(KelVibratorTypeInfoFits<VibratorTypeInfo>(), "VibratorTypeInfo's layout");
// offsetof is asked of any T, standard layout or not: the compiler knows the offset of a member
// of a class without virtual bases, and the library relies on nothing more.
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
template <typename T>
constexpr bool KelVibratorTypeInfoFits() {
    return std::is_same_v<decltype(T::mDescPath), std::string> && offsetof(T, mDescPath) == 48 &&
           sizeof(T) == 72 + sizeof(std::string);
}
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Reads one description file and appends one record per vibrator element, in document order.
// Records already in `descs` are never changed. Returns 0 when the file was parsed and has a root
// element (also when reading stopped at an element without "TYPE"), -2 when the XML parser yields
// no document, -14 when the path names no existing file or the document has no root element, -12
// (-ENOMEM) when memory ran out while the file was read: then no record of the file is appended
// and `descs` is exactly as before the call. No exception leaves it. `path` must not be null.
KEL_VIBRATOR_DESC_EXPORT int32_t ParseSingleVibratorDesc(std::vector<KelVibratorDesc>& descs,
                                                         const char* path);

// Reads the description file of every entry, in list order, into `descs`. The per-file statuses
// are only logged (a file that ran out of memory, -12, included: the next file is read all the
// same); the result is always 0. No exception leaves it.
extern "C" KEL_VIBRATOR_DESC_EXPORT int32_t ParseVibratorDesc(
        std::vector<KelVibratorDesc>& descs, const std::vector<VibratorTypeInfo>& vibratorTypes);

#endif  // KEL_VIBRATOR_DESC_H
