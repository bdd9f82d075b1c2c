// The JSON form of a record, called directly.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "dump/record_format.h"

namespace vibdesc {
namespace {

using nlohmann::ordered_json;

// JSON has no token for infinity or NaN, and parse throws on a bare one, so parsing RecordJson's
// text is itself part of the check.
TEST(RecordJson, NonFiniteNumbersAreStringsAndTheTextIsValidJson) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    KelVibratorDesc desc;
    // 0.1f must come out with the float's shortest digits: widened to double it would be
    // 0.10000000149011612 and differ from the parsed 0.1.
    desc.mLraParas = {{"A", kInf}, {"B", -kInf}, {"C", std::nanf("")}, {"D", 0.1f}};
    desc.mBoundaryParas = {{"L", {1.0f, kInf}}};
    desc.mAWaveDesc.mAWaveFreq = {-kInf};
    // Filling slot 2 alone shows that the empty slots around it still hold their places as [].
    desc.mAWaveDesc.mWaveLengths[2] = {std::nanf("")};
    desc.mAWaveDesc.mWaveParas[2] = {{kInf, 2.5f}};

    const ordered_json json = ordered_json::parse(RecordJson("f.xml", desc, 0));
    EXPECT_EQ(json["lraParas"], ordered_json::parse(R"({"A": "inf", "B": "-inf", "C": "nan",
                                                        "D": 0.1})"));
    EXPECT_EQ(json["boundaryParas"]["L"], ordered_json::parse(R"([1, "inf"])"));
    EXPECT_EQ(json["aWaveDesc"]["aWaveFreq"], ordered_json::parse(R"(["-inf"])"));
    EXPECT_EQ(json["aWaveDesc"]["waveLengths"], ordered_json::parse(R"([[], [], ["nan"], []])"));
    EXPECT_EQ(json["aWaveDesc"]["waveParas"],
              ordered_json::parse(R"([[], [], [["inf", 2.5]], []])"));
}

TEST(RecordJson, StringsAreEscaped) {
    KelVibratorDesc desc;
    // JSON allows no raw control character in a string, so the newline, the tab and \x01 all have
    // to arrive as escapes for the parse to succeed.
    desc.mType = "say \"hi\"\\\n\t\x01";
    desc.mPlatform = "\xc3\xa9t\xc3\xa9";  // UTF-8 passes through
    desc.mLraParas = {{"a\"b", 1.0f}};
    // A file name need not be UTF-8; its stray byte becomes U+FFFD rather than invalid JSON.
    const ordered_json json = ordered_json::parse(RecordJson("bad\xff.xml", desc, 4));
    EXPECT_EQ(json["type"], desc.mType);
    EXPECT_EQ(json["platform"], desc.mPlatform);
    EXPECT_EQ(json["lraParas"]["a\"b"], 1.0);
    EXPECT_EQ(json["file"], "bad\xef\xbf\xbd.xml");
}

}  // namespace
}  // namespace vibdesc
