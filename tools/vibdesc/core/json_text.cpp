/*
 * Strings are escaped through nlohmann::json while numbers and flags become text directly, and
 * ScalarMembersJson pairs each such text with its key in a fixed order.
 */
#include "core/json_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/number_text.h"

namespace vibdesc {

std::string JsonString(const std::string& text) {
    // The arguments ask for compact output (-1) and for non-ASCII characters to stay as they are
    // (false); without the replace handler, dump would throw on invalid UTF-8.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonNumber(float value) {
    const std::string text = FloatText(value);
    // FloatText already spells the non-finite values as words, so adding quotes is enough to make
    // them valid JSON.
    return std::isfinite(value) ? text : "\"" + text + "\"";
}

std::vector<std::pair<const char*, std::string>> ScalarMembersJson(const KelVibratorDesc& desc) {
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    return {{"type", JsonString(desc.mType)},
            {"ledDev", JsonString(desc.mLedDev)},
            {"hapDev", JsonString(desc.mHapDev)},
            {"supportSlicePlay", flag(desc.mSupportSlicePlay)},
            {"sampleRate", std::to_string(desc.mSampleRate)},
            {"sampleRateMax", std::to_string(desc.mSampleRateMax)},
            {"sampleRateMin", std::to_string(desc.mSampleRateMin)},
            {"platform", JsonString(desc.mPlatform)},
            {"isWeak", flag(desc.mIsWeak)},
            {"googleOnHapticEnable", flag(desc.mGoogleOnHapticEnable)},
            {"googleOnHapticMs", std::to_string(desc.mGoogleOnHapticMs)},
            {"isExternalDrive", flag(desc.mIsExternalDrive)},
            {"descVer", std::to_string(desc.mDescVer)}};
}

}  // namespace vibdesc
