/*
 * Compares two records member by member and names the first that differs. Strings and integers use
 * ==, while floats go through the SameBits overloads, which work down through maps and nested
 * vectors to a byte comparison.
 */
#include "support/records.h"

#include <cstring>
#include <vector>

namespace kel_test {
namespace {

// Equal bits differ from ==: a NaN matches an identical NaN, but 0.0f and -0.0f do not match.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // The empty check keeps memcmp from being handed a null data() pointer.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Deeper nesting recurses: mWaveParas passes through here twice before reaching the flat float
// overload.
template <typename T>
bool SameBits(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i], b[i])) return false;
    }
    return true;
}

template <typename Value>
bool SameBits(const std::map<std::string, Value>& a, const std::map<std::string, Value>& b) {
    if (a.size() != b.size()) return false;
    // Both maps are sorted by key, so walking them in step pairs equal keys; the size check keeps
    // j in range.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !SameBits(i->second, j->second)) return false;
    }
    return true;
}

}  // namespace

bool SameRecord(const KelVibratorDesc& a, const KelVibratorDesc& b, std::string* difference) {
    // Table order decides which difference is reported. A member without a row here would go
    // uncompared.
    const struct {
        const char* member;
        bool same;
    } kMembers[] = {
            {"mReserved", a.mReserved == b.mReserved},
            {"mType", a.mType == b.mType},
            {"mLedDev", a.mLedDev == b.mLedDev},
            {"mHapDev", a.mHapDev == b.mHapDev},
            {"mSupportSlicePlay", a.mSupportSlicePlay == b.mSupportSlicePlay},
            {"mSampleRate", a.mSampleRate == b.mSampleRate},
            {"mSampleRateMax", a.mSampleRateMax == b.mSampleRateMax},
            {"mSampleRateMin", a.mSampleRateMin == b.mSampleRateMin},
            {"mPlatform", a.mPlatform == b.mPlatform},
            {"mIsWeak", a.mIsWeak == b.mIsWeak},
            {"mGoogleOnHapticEnable", a.mGoogleOnHapticEnable == b.mGoogleOnHapticEnable},
            {"mGoogleOnHapticMs", a.mGoogleOnHapticMs == b.mGoogleOnHapticMs},
            {"mIsExternalDrive", a.mIsExternalDrive == b.mIsExternalDrive},
            {"mDescVer", a.mDescVer == b.mDescVer},
            {"mLraParas", SameBits(a.mLraParas, b.mLraParas)},
            {"mBoundaryParas", SameBits(a.mBoundaryParas, b.mBoundaryParas)},
            {"mWaveNum", a.mAWaveDesc.mWaveNum == b.mAWaveDesc.mWaveNum},
            {"mAWaveFreq", SameBits(a.mAWaveDesc.mAWaveFreq, b.mAWaveDesc.mAWaveFreq)},
            {"mWaveLengths", SameBits(a.mAWaveDesc.mWaveLengths, b.mAWaveDesc.mWaveLengths)},
            {"mWaveParas", SameBits(a.mAWaveDesc.mWaveParas, b.mAWaveDesc.mWaveParas)},
    };
    for (const auto& m : kMembers) {
        if (!m.same) {
            // Written only on a mismatch; equal records leave the caller's string as it was.
            if (difference != nullptr) *difference = m.member;
            return false;
        }
    }
    return true;
}

}  // namespace kel_test
