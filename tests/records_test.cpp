/*
 * Checks that KelVibratorDesc behaves as a plain value: default construction, copying, moving and
 * growth inside a vector. FilledRecord builds a record that depends only on its seed, so a test
 * can rebuild the expected value whenever it needs one, and ExpectEqual compares two records
 * member by member. The records are built in memory without parsing, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kel_vibrator_desc.h"

namespace {

// The seed reaches mType, mSampleRate and the last float of the first list in slot 0: seed 7 gives
// "type7", 24007 and 7.0f. Everything else is the same for each seed.
KelVibratorDesc FilledRecord(int seed) {
    KelVibratorDesc desc;
    desc.mType = "type" + std::to_string(seed);
    desc.mLedDev = "led";
    desc.mHapDev = "hap";
    desc.mPlatform = "platform";
    desc.mSupportSlicePlay = true;
    desc.mIsWeak = true;
    desc.mSampleRate = 24000 + seed;
    desc.mDescVer = 3;
    desc.mLraParas = {{"A", 170.0f}, {"B", 0.5f}};
    desc.mBoundaryParas = {{"X", {1.0f, 2.0f}}, {"Y", {3.0f}}};
    desc.mAWaveDesc.mWaveNum = 2;
    desc.mAWaveDesc.mAWaveFreq = {150.0f, 170.0f};
    // Slots 0 and 3 are written by index, which relies on construction having made four slots. The
    // lengths match the lists beside them: 3 and 2 floats in slot 0, 1 float in slot 3.
    desc.mAWaveDesc.mWaveLengths[0] = {3.0f, 2.0f};
    desc.mAWaveDesc.mWaveParas[0] = {{0.1f, 0.2f, static_cast<float>(seed)}, {-0.5f, 0.5f}};
    desc.mAWaveDesc.mWaveLengths[3] = {1.0f};
    desc.mAWaveDesc.mWaveParas[3] = {{9.0f}};
    return desc;
}

// EXPECT rather than ASSERT lets one run report each member that differs. Floats are compared with
// ==, so a NaN would make a record unequal to itself.
void ExpectEqual(const KelVibratorDesc& a, const KelVibratorDesc& b) {
    EXPECT_EQ(a.mReserved, b.mReserved);
    EXPECT_EQ(a.mType, b.mType);
    EXPECT_EQ(a.mLedDev, b.mLedDev);
    EXPECT_EQ(a.mHapDev, b.mHapDev);
    EXPECT_EQ(a.mSupportSlicePlay, b.mSupportSlicePlay);
    EXPECT_EQ(a.mSampleRate, b.mSampleRate);
    EXPECT_EQ(a.mSampleRateMax, b.mSampleRateMax);
    EXPECT_EQ(a.mSampleRateMin, b.mSampleRateMin);
    EXPECT_EQ(a.mPlatform, b.mPlatform);
    EXPECT_EQ(a.mIsWeak, b.mIsWeak);
    EXPECT_EQ(a.mGoogleOnHapticEnable, b.mGoogleOnHapticEnable);
    EXPECT_EQ(a.mGoogleOnHapticMs, b.mGoogleOnHapticMs);
    EXPECT_EQ(a.mIsExternalDrive, b.mIsExternalDrive);
    EXPECT_EQ(a.mDescVer, b.mDescVer);
    EXPECT_EQ(a.mLraParas, b.mLraParas);
    EXPECT_EQ(a.mBoundaryParas, b.mBoundaryParas);
    EXPECT_EQ(a.mAWaveDesc.mWaveNum, b.mAWaveDesc.mWaveNum);
    EXPECT_EQ(a.mAWaveDesc.mAWaveFreq, b.mAWaveDesc.mAWaveFreq);
    EXPECT_EQ(a.mAWaveDesc.mWaveLengths, b.mAWaveDesc.mWaveLengths);
    EXPECT_EQ(a.mAWaveDesc.mWaveParas, b.mAWaveDesc.mWaveParas);
}

TEST(Records, DefaultConstructedHoldsZerosAndFourEmptySlots) {
    const KelVibratorDesc desc;
    for (const std::string* s :
         {&desc.mReserved, &desc.mType, &desc.mLedDev, &desc.mHapDev, &desc.mPlatform}) {
        EXPECT_TRUE(s->empty());
    }
    EXPECT_FALSE(desc.mSupportSlicePlay);
    EXPECT_FALSE(desc.mIsWeak);
    EXPECT_FALSE(desc.mGoogleOnHapticEnable);
    EXPECT_FALSE(desc.mIsExternalDrive);
    for (int32_t n : {desc.mSampleRate, desc.mSampleRateMax, desc.mSampleRateMin,
                      desc.mGoogleOnHapticMs, desc.mDescVer}) {
        EXPECT_EQ(n, 0);
    }
    EXPECT_TRUE(desc.mLraParas.empty());
    EXPECT_TRUE(desc.mBoundaryParas.empty());

    // The slots come from the AWave record's own construction.
    const KelVibratorAWaveDesc aWave;
    for (const KelVibratorAWaveDesc* a : {&desc.mAWaveDesc, &aWave}) {
        EXPECT_EQ(a->mWaveNum, 0);
        EXPECT_TRUE(a->mAWaveFreq.empty());
        // ASSERT ends the test on a wrong count, because the loop below indexes four slots.
        ASSERT_EQ(a->mWaveLengths.size(), 4u);
        ASSERT_EQ(a->mWaveParas.size(), 4u);
        for (size_t slot = 0; slot < 4; ++slot) {
            EXPECT_TRUE(a->mWaveLengths[slot].empty());
            EXPECT_TRUE(a->mWaveParas[slot].empty());
        }
    }
}

TEST(Records, CopyIsDeepAndIndependent) {
    const KelVibratorDesc source = FilledRecord(7);
    KelVibratorDesc copy = source;
    ExpectEqual(copy, source);

    // The edits reach a string, a map value, a vector inside a map and a float three levels down.
    // Storage shared at one of these depths would make the source differ from a fresh
    // FilledRecord(7).
    copy.mType = "changed";
    copy.mLraParas["A"] = 1.0f;
    copy.mBoundaryParas["X"].push_back(5.0f);
    copy.mAWaveDesc.mWaveParas[0][0][0] = 42.0f;
    ExpectEqual(source, FilledRecord(7));
}

TEST(Records, MoveTakesContainersAndKeepsScalars) {
    // Not const, since std::move on a const record would select the copy and leave the containers
    // full.
    KelVibratorDesc source = FilledRecord(1);
    const KelVibratorDesc target = std::move(source);
    ExpectEqual(target, FilledRecord(1));

    // NOLINTBEGIN(bugprone-use-after-move): the moved-from state is what is under test.
    EXPECT_TRUE(source.mType.empty());
    EXPECT_TRUE(source.mPlatform.empty());
    EXPECT_TRUE(source.mLraParas.empty());
    EXPECT_TRUE(source.mBoundaryParas.empty());
    EXPECT_TRUE(source.mAWaveDesc.mAWaveFreq.empty());
    // A moved-from record has no slots left, not four empty ones, so it must not be indexed by
    // slot.
    EXPECT_EQ(source.mAWaveDesc.mWaveLengths.size(), 0u);
    EXPECT_EQ(source.mAWaveDesc.mWaveParas.size(), 0u);
    EXPECT_EQ(source.mSampleRate, 24001);
    EXPECT_EQ(source.mDescVer, 3);
    EXPECT_EQ(source.mAWaveDesc.mWaveNum, 2);
    EXPECT_TRUE(source.mSupportSlicePlay);
    EXPECT_TRUE(source.mIsWeak);
    // NOLINTEND(bugprone-use-after-move)
}

TEST(Records, GrowingVectorKeepsEveryRecordInOrder) {
    std::vector<KelVibratorDesc> descs;
    constexpr int kCount = 300;  // several reallocations
    for (int i = 0; i < kCount; ++i) {
        // A const local makes push_back copy. It dies at the end of each pass, so the stored
        // record must own its data.
        const KelVibratorDesc desc = FilledRecord(i);
        descs.push_back(desc);
    }
    ASSERT_EQ(descs.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ExpectEqual(descs[static_cast<size_t>(i)], FilledRecord(i));
}

}  // namespace
