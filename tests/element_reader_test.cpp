/*
 * Checks how the attributes of one vibrator element become fields of a record and which log lines
 * this writes. Vibrator puts an attribute string into a one-element document, ParseXml returns the
 * status, records and lines, and WithoutProgress drops the progress lines before the comparison.
 * TYPE decides whether there is a record at all; the other attributes have defaults. Most tests
 * compare whole line lists, so an extra, missing or reordered line fails them as well as a wrong
 * value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace kel_test {
namespace {

// The string goes into the markup as it is, so a caller has to write quotes and entities the way
// XML needs them.
std::string Vibrator(const std::string& attributes) {
    return Root("<v " + attributes + "/>");
}

TEST(ElementReader, TypeAloneGivesTheReaderDefaultsAndTwoLines) {
    const ParseResult result = ParseXml(Vibrator(R"(TYPE="lra0")"));
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorDesc& d = result.descs[0];
    EXPECT_EQ(d.mType, "lra0");
    EXPECT_EQ(d.mLedDev, "");
    EXPECT_EQ(d.mHapDev, "");
    EXPECT_EQ(d.mSampleRate, 24000);
    EXPECT_EQ(d.mSampleRateMax, 48000);
    EXPECT_EQ(d.mSampleRateMin, 8000);
    // A missing PLATFORM does not refuse the element: the field gets this placeholder and an error
    // line is written. The other absent attributes take their defaults silently.
    EXPECT_EQ(d.mPlatform, "INVALID");
    EXPECT_FALSE(d.mIsWeak);
    EXPECT_TRUE(d.mSupportSlicePlay);
    EXPECT_FALSE(d.mGoogleOnHapticEnable);
    EXPECT_EQ(d.mGoogleOnHapticMs, 0);
    EXPECT_EQ(d.mDescVer, 1);
    EXPECT_FALSE(d.mIsExternalDrive);
    EXPECT_EQ(d.mReserved, "");
    EXPECT_TRUE(d.mLraParas.empty());
    EXPECT_TRUE(d.mBoundaryParas.empty());
    // The four strength slots exist even without an AWAVE section, so code that indexes slots 0 to
    // 3 needs no size check on a parsed record.
    EXPECT_EQ(d.mAWaveDesc.mWaveLengths.size(), 4u);
    EXPECT_EQ(d.mAWaveDesc.mWaveParas.size(), 4u);
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{Info("ParsePerVibrator : mType = lra0"),
                                    Error("ParsePerVibrator cannot find platform prop")}));
}

TEST(ElementReader, EveryAttributeIsStoredAndLoggedInTableOrder) {
    // Attribute order in the file differs from the reading order on purpose.
    const ParseResult result = ParseXml(Vibrator(
            R"(EXTERNAL_DRIVE="true" DESC_VER="2" GG_ON_HAPTIC_MS="250" GG_ON_HAPTIC_ENABLE="true" )"
            R"(SUPPORT_SLICE_PLAY="false" WEAK_VIBRATOR="true" PLATFORM="plat" SAMPLE_RATE_MIN="4000" )"
            R"(SAMPLE_RATE_MAX="96000" SAMPLE_RATE="48000" HAP_DEV="/dev/hap" LED_DEV="vibrator" )"
            R"(TYPE="main" UNKNOWN="x")"));
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorDesc& d = result.descs[0];
    EXPECT_EQ(d.mType, "main");
    EXPECT_EQ(d.mLedDev, "vibrator");
    EXPECT_EQ(d.mHapDev, "/dev/hap");
    EXPECT_EQ(d.mSampleRate, 48000);
    EXPECT_EQ(d.mSampleRateMax, 96000);
    EXPECT_EQ(d.mSampleRateMin, 4000);
    EXPECT_EQ(d.mPlatform, "plat");
    EXPECT_TRUE(d.mIsWeak);
    EXPECT_FALSE(d.mSupportSlicePlay);
    EXPECT_TRUE(d.mGoogleOnHapticEnable);
    EXPECT_EQ(d.mGoogleOnHapticMs, 250);
    EXPECT_EQ(d.mDescVer, 2);
    EXPECT_TRUE(d.mIsExternalDrive);
    // Thirteen known attributes give twelve lines, because SUPPORT_SLICE_PLAY is stored without
    // one, and UNKNOWN leaves no trace. The lines follow the reader's own order, TYPE first and
    // EXTERNAL_DRIVE last, the reverse of the order in the element.
    const std::vector<LogLine> expected = {
            Info("ParsePerVibrator : mType = main"),
            Info("ParsePerVibrator : mLedDev = vibrator"),
            Info("ParsePerVibrator : mHapDev = /dev/hap"),
            Info("ParsePerVibrator : mSampleRate = 48000"),
            Info("ParsePerVibrator : mSampleRateMax = 96000"),
            Info("ParsePerVibrator : mSampleRateMin = 4000"),
            Info("ParsePerVibrator : mPlatform = plat"),
            Info("ParsePerVibrator : mIsWeak = 1"),
            Info("ParsePerVibrator : mGoogleOnHapticEnable:1"),
            Info("ParsePerVibrator : mGoogleOnHapticMs = 250"),
            Info("ParsePerVibrator : mDescVer = 2"),
            Info("ParsePerVibrator : mIsExternalDrive:1"),
    };
    EXPECT_EQ(WithoutProgress(result.lines), expected);
    // The formats are the fixed ones, with the function name as the first argument.
    const std::vector<LogLine> lines = WithoutProgress(result.lines);
    // Stops here on a short list, as the indexing below would otherwise run past its end.
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[0].format, "%s : mType = %s");
    EXPECT_EQ(lines[3].format, "%s : mSampleRate = %d");
    EXPECT_EQ(lines[8].format, "%s : mGoogleOnHapticEnable:%d");
}

TEST(ElementReader, RefusedElementWritesOneLineAndNoAttribute) {
    // The three ways to lack TYPE: other attributes alone, the name in lower case, and no
    // attributes. The platform and rate of the first are not logged, so TYPE is looked at before
    // anything else. The status stays 0 although no record results.
    for (const char* attributes : {R"(PLATFORM="p" SAMPLE_RATE="1")", R"(type="lower")", ""}) {
        const ParseResult result = ParseXml(Vibrator(attributes));
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.descs.empty()) << attributes;
        EXPECT_EQ(WithoutProgress(result.lines),
                  (std::vector<LogLine>{
                          Error("ParsePerVibrator cannot find TYPE prop"),
                          Error("ParseSingleVibratorDesc parsing break, result may not complete")}))
                << attributes;
    }
}

TEST(ElementReader, EmptyTypeIsAccepted) {
    // Refusal depends on TYPE being absent, not on its value being empty.
    const KelVibratorDesc d = ParseOne(Vibrator(R"(TYPE="" PLATFORM="p")"));
    EXPECT_EQ(d.mType, "");
}

struct IntegerCase {
    const char* value;
    int32_t expected;
};

// atoi's rules, saturated beyond the 32-bit range.
TEST(ElementReader, IntegerAttributesFollowAtoi) {
    // "48000Hz" stops at H and keeps 48000; "- 7" has no digit directly after the sign and gives
    // 0; "0x10" reads the 0 and stops at x, as the base is ten. Values just past either limit
    // clamp rather than wrap: 2147483648 becomes 2147483647. Many leading zeros are not an
    // overflow, so the last case is still 42.
    const IntegerCase cases[] = {
            {"16000", 16000},
            {"abc", 0},  // no leading number: 0, not the default
            {"", 0},
            {"48000Hz", 48000},
            {"  8000", 8000},
            {"\t\n12", 12},
            {"-5", -5},
            {"+7", 7},
            {"- 7", 0},
            {"0x10", 0},
            {"2147483647", INT32_MAX},
            {"-2147483648", INT32_MIN},
            {"2147483648", INT32_MAX},
            {"99999999999", INT32_MAX},
            {"-99999999999", INT32_MIN},
            {"000000000000000000042", 42},
    };
    for (const IntegerCase& c : cases) {
        const ParseResult result = ParseXml(
                Vibrator(std::string(R"(TYPE="t" PLATFORM="p" SAMPLE_RATE=")") + c.value + "\""));
        ASSERT_EQ(result.descs.size(), 1u);
        EXPECT_EQ(result.descs[0].mSampleRate, c.expected) << '"' << c.value << '"';
        // The line shows the number that was stored, not the attribute's text: for "48000Hz" it
        // ends in 48000.
        const LogLine line = Info("ParsePerVibrator : mSampleRate = " + std::to_string(c.expected));
        // Index 1 because the TYPE line comes first and the rate is logged before the platform.
        EXPECT_EQ(WithoutProgress(result.lines).at(1), line) << c.value;
    }
}

TEST(ElementReader, FlagIsTrueOnlyForExactlyTrue) {
    const std::pair<const char*, bool> cases[] = {
            {"true", true},   {"True", false}, {"TRUE", false}, {" true", false},
            {"true ", false}, {"", false},     {"1", false},    {"yes", false},
    };
    for (const auto& [value, expected] : cases) {
        const ParseResult result =
                ParseXml(Vibrator(std::string(R"(TYPE="t" PLATFORM="p" )") + "WEAK_VIBRATOR=\"" +
                                  value + "\" " + "SUPPORT_SLICE_PLAY=\"" + value + "\""));
        ASSERT_EQ(result.descs.size(), 1u);
        EXPECT_EQ(result.descs[0].mIsWeak, expected) << value;
        // This flag defaults to true when absent, so the false cases show that a present but
        // unrecognised value overrides the default instead of falling back to it.
        EXPECT_EQ(result.descs[0].mSupportSlicePlay, expected) << value;
        // SUPPORT_SLICE_PLAY never writes a line.
        EXPECT_EQ(
                WithoutProgress(result.lines),
                (std::vector<LogLine>{
                        Info("ParsePerVibrator : mType = t"),
                        Info("ParsePerVibrator : mPlatform = p"),
                        Info(std::string("ParsePerVibrator : mIsWeak = ") + (expected ? "1" : "0")),
                }))
                << value;
    }
}

TEST(ElementReader, OnHapticTimeIsReadOnlyWhenEnabled) {
    struct Case {
        const char* attributes;
        int32_t expectedMs;
        bool msLine;
    };
    // Enabled without a time gives 100, enabled with one gives that value and its line. When the
    // enable flag is absent or is not exactly "true", the time stays 0 and the given 250 is
    // neither used nor logged.
    const Case cases[] = {
            {R"(GG_ON_HAPTIC_ENABLE="true")", 100, false},
            {R"(GG_ON_HAPTIC_ENABLE="true" GG_ON_HAPTIC_MS="250")", 250, true},
            {R"(GG_ON_HAPTIC_MS="250")", 0, false},
            {R"(GG_ON_HAPTIC_ENABLE="True" GG_ON_HAPTIC_MS="250")", 0, false},
    };
    for (const Case& c : cases) {
        const ParseResult result =
                ParseXml(Vibrator(std::string(R"(TYPE="t" PLATFORM="p" )") + c.attributes));
        ASSERT_EQ(result.descs.size(), 1u);
        EXPECT_EQ(result.descs[0].mGoogleOnHapticMs, c.expectedMs) << c.attributes;
        bool sawMsLine = false;
        for (const LogLine& line : result.lines) {
            // Matched by format, so the check does not depend on which number was logged.
            sawMsLine = sawMsLine || line.format == "%s : mGoogleOnHapticMs = %d";
        }
        EXPECT_EQ(sawMsLine, c.msLine) << c.attributes;
    }
}

TEST(ElementReader, StringValuesAreCopiedUnchanged) {
    const ParseResult result =
            ParseXml(Vibrator(R"(TYPE=" spaced " LED_DEV="" HAP_DEV="a&amp;b" PLATFORM="")"));
    ASSERT_EQ(result.descs.size(), 1u);
    EXPECT_EQ(result.descs[0].mType, " spaced ");
    EXPECT_EQ(result.descs[0].mLedDev, "");
    EXPECT_EQ(result.descs[0].mHapDev, "a&b");
    // An empty PLATFORM counts as present: the field is empty rather than "INVALID", and an
    // ordinary line is written instead of the error.
    EXPECT_EQ(result.descs[0].mPlatform, "");
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{Info("ParsePerVibrator : mType =  spaced "),
                                    Info("ParsePerVibrator : mLedDev = "),
                                    Info("ParsePerVibrator : mHapDev = a&b"),
                                    Info("ParsePerVibrator : mPlatform = ")}));
}

// A value is an argument of its line, never its format.
TEST(ElementReader, PrintfConversionsInValuesAreLoggedVerbatim) {
    // If a value were used as the format, %s and %n would read or write through arguments that
    // were never passed; here the same characters must come out in the text.
    const ParseResult result = ParseXml(Vibrator(R"(TYPE="%s%n%x" PLATFORM="%n%n%n%s")"));
    ASSERT_EQ(result.descs.size(), 1u);
    EXPECT_EQ(result.descs[0].mType, "%s%n%x");
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{Info("ParsePerVibrator : mType = %s%n%x"),
                                    Info("ParsePerVibrator : mPlatform = %n%n%n%s")}));
}

TEST(ElementReader, SectionNamesAreCaseSensitive) {
    // Each section differs from a known name by case or is unknown altogether, and WAVE_NUM="3" on
    // the lower-case awave must not reach the record either.
    const KelVibratorDesc d = ParseOne(Root(R"(<v TYPE="t" PLATFORM="p">
        <lra><A>1</A></lra>
        <Boundary><B>1</B></Boundary>
        <awave WAVE_NUM="3"/>
        <OTHER><A>1</A></OTHER>
        text between sections
    </v>)"));
    EXPECT_TRUE(d.mLraParas.empty());
    EXPECT_TRUE(d.mBoundaryParas.empty());
    EXPECT_EQ(d.mAWaveDesc.mWaveNum, 0);
}

}  // namespace
}  // namespace kel_test
