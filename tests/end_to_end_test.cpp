/*
 * Parses one fixture that fills the sections of a description and compares both of its records
 * with literal values. ExpectEverySectionFixture holds those values once, and two tests use it:
 * one in the default locale, which also checks the log, and one under a locale with a decimal
 * comma. The numbers in the fixture and in the helper have to be changed together.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace kel_test {
namespace {

using Waves = std::vector<std::vector<float>>;

// The ASSERT below needs a void function and leaves only this helper, not the calling test; it
// keeps descs[0] and descs[1] from being read when records are missing.
void ExpectEverySectionFixture(const std::vector<KelVibratorDesc>& descs) {
    ASSERT_EQ(descs.size(), 2u);
    const KelVibratorDesc& main = descs[0];
    EXPECT_EQ(main.mReserved, "");
    EXPECT_EQ(main.mType, "LRA_MAIN");
    EXPECT_EQ(main.mLedDev, "vibrator");
    EXPECT_EQ(main.mHapDev, "/dev/haptics");
    EXPECT_TRUE(main.mSupportSlicePlay);
    EXPECT_EQ(main.mSampleRate, 48000);
    EXPECT_EQ(main.mSampleRateMax, 96000);
    EXPECT_EQ(main.mSampleRateMin, 8000);
    EXPECT_EQ(main.mPlatform, "platA");
    EXPECT_FALSE(main.mIsWeak);
    EXPECT_TRUE(main.mGoogleOnHapticEnable);
    EXPECT_EQ(main.mGoogleOnHapticMs, 30);
    EXPECT_TRUE(main.mIsExternalDrive);
    EXPECT_EQ(main.mDescVer, 2);
    // Maps compare in key order, so the order of the entries in the fixture does not matter.
    EXPECT_EQ(main.mLraParas,
              (std::map<std::string, float>{{"DAMP", -0.25f}, {"F0", 170.0f}, {"RES", 7.5f}}));
    EXPECT_EQ(main.mBoundaryParas,
              (std::map<std::string, std::vector<float>>{{"FREQ", {100, 300}},
                                                         {"VMAX", {1.0f, 0.9f, 0.8f, 0.7f}}}));
    const KelVibratorAWaveDesc& a = main.mAWaveDesc;
    EXPECT_EQ(a.mWaveNum, 2);
    EXPECT_EQ(a.mAWaveFreq, (std::vector<float>{150, 170, 200}));
    // Outer index is the slot, inner index the wave. Slot 2 has length 1.5 with a single number in
    // its wave, so a length need not equal the count of numbers.
    EXPECT_EQ(a.mWaveLengths, (std::vector<std::vector<float>>{{4, 3}, {2}, {1.5f}, {2}}));
    EXPECT_EQ(a.mWaveParas[0], (Waves{{0.0f, 0.5f, -0.5f, 0.0f}, {-0.8734f, 0.0012f, 1e-3f}}));
    EXPECT_EQ(a.mWaveParas[1], (Waves{{1, 2}}));
    EXPECT_EQ(a.mWaveParas[2], (Waves{{0.25f}}));
    EXPECT_EQ(a.mWaveParas[3], (Waves{{0.125f, -0.125f}}));

    // The second record shows that nothing carries over from the first: rates, version and haptic
    // time are back at their defaults and its maps are empty.
    const KelVibratorDesc& aux = descs[1];
    EXPECT_EQ(aux.mType, "LRA_AUX");
    EXPECT_EQ(aux.mSampleRate, 24000);
    EXPECT_EQ(aux.mSampleRateMax, 48000);
    EXPECT_EQ(aux.mSampleRateMin, 8000);
    EXPECT_EQ(aux.mDescVer, 1);
    EXPECT_EQ(aux.mGoogleOnHapticMs, 0);
    EXPECT_TRUE(aux.mLraParas.empty());
    EXPECT_TRUE(aux.mBoundaryParas.empty());
    EXPECT_EQ(aux.mAWaveDesc.mWaveNum, 3);
    EXPECT_EQ(aux.mAWaveDesc.mWaveParas[0], (Waves{{1}, {2}, {3}}));
    EXPECT_EQ(aux.mAWaveDesc.mWaveLengths,
              (std::vector<std::vector<float>>{{1, 1, 1}, {}, {}, {}}));
}

TEST(EndToEnd, EverySectionIsReadFieldByField) {
    const ParseResult result = ParseFile(DataPath("every_section.xml"));
    EXPECT_EQ(result.status, 0);
    ExpectEverySectionFixture(result.descs);
    for (const LogLine& line : result.lines) {
        // 4 is Android's info priority. Progress lines are let through whatever their priority; a
        // warning or error of another format fails and is printed.
        EXPECT_TRUE(line.priority == 4 || line.format == "%s parse:%s") << line;
    }
}

// A decimal-comma locale must not change a single number (glibc's atof would read 0.5 as 0).
TEST(EndToEnd, NumbersIgnoreTheProcessLocale) {
#if defined(__BIONIC__)
    GTEST_SKIP() << "bionic has no decimal-comma locale; its numbers are locale-free";
#endif
    const char* chosen = nullptr;
    // setlocale returns null for a locale that is not installed, so the first one available is
    // used. Only LC_NUMERIC changes, which is the category that sets the decimal point.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr) << "no decimal-comma locale; install Debian's locales-all";
    // Proves that the locale is really in effect: atof must stop at the point and return 0.
    // Otherwise the parse below would pass without testing anything.
    ASSERT_EQ(std::atof("0.5"), 0.0) << chosen << " does not use a decimal comma";
    const ParseResult result = ParseFile(DataPath("every_section.xml"));
    // The locale belongs to the whole process, so it is put back before the comparison, whose
    // failures would otherwise leave it changed for later tests.
    std::setlocale(LC_NUMERIC, "C");
    ExpectEverySectionFixture(result.descs);
}

}  // namespace
}  // namespace kel_test
