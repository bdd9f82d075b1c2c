/*
 * Reads a text through the description loader while its log lines are gathered, and compares two
 * such readings. ReadText fills a Reading by way of a MemoryText; ReadingDifference then goes from
 * the status to the records to the log lines and returns at the first mismatch, so an empty string
 * means that none was found. Floats are compared by their bytes, not by their values.
 */
#include "fmt/same_reading.h"

#include <cstring>

#include "core/xml_errors.h"

namespace vibdesc {
namespace {

// By bytes, 0.0 and -0.0 differ, while two NaNs of the same bits are equal; == would say the
// opposite of both. The test for empty keeps memcmp from the null pointer that data() of an empty
// vector may return.
bool SameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

template <typename Map, typename Same>
bool SameMap(const Map& a, const Map& b, Same same) {
    if (a.size() != b.size()) return false;
    // Entries are paired by position, so both maps must iterate in the same order. With the sizes
    // equal, the end of a also bounds j.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !same(i->second, j->second)) return false;
    }
    return true;
}

// The first member of the records that differs, or null.
const char* RecordDifference(const KelVibratorDesc& a, const KelVibratorDesc& b) {
    if (a.mReserved != b.mReserved || a.mType != b.mType || a.mLedDev != b.mLedDev ||
        a.mHapDev != b.mHapDev || a.mPlatform != b.mPlatform) {
        return "a string attribute";
    }
    if (a.mSupportSlicePlay != b.mSupportSlicePlay || a.mIsWeak != b.mIsWeak ||
        a.mGoogleOnHapticEnable != b.mGoogleOnHapticEnable ||
        a.mIsExternalDrive != b.mIsExternalDrive) {
        return "a flag";
    }
    if (a.mSampleRate != b.mSampleRate || a.mSampleRateMax != b.mSampleRateMax ||
        a.mSampleRateMin != b.mSampleRateMin || a.mGoogleOnHapticMs != b.mGoogleOnHapticMs ||
        a.mDescVer != b.mDescVer) {
        return "an integer attribute";
    }
    const auto sameFloat = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (!SameMap(a.mLraParas, b.mLraParas, sameFloat)) return "the LRA parameters";
    if (!SameMap(a.mBoundaryParas, b.mBoundaryParas, SameFloats)) return "the boundary lists";
    const KelVibratorAWaveDesc& x = a.mAWaveDesc;
    const KelVibratorAWaveDesc& y = b.mAWaveDesc;
    if (x.mWaveNum != y.mWaveNum) return "the wave count";
    if (!SameFloats(x.mAWaveFreq, y.mAWaveFreq)) return "the AWave frequencies";
    // Both outer sizes are compared before the loops below, which index y by the sizes of x.
    if (x.mWaveLengths.size() != y.mWaveLengths.size() ||
        x.mWaveParas.size() != y.mWaveParas.size()) {
        return "the strength slots";
    }
    for (std::size_t slot = 0; slot < x.mWaveLengths.size(); ++slot) {
        if (!SameFloats(x.mWaveLengths[slot], y.mWaveLengths[slot])) return "a wave length";
    }
    for (std::size_t slot = 0; slot < x.mWaveParas.size(); ++slot) {
        const auto& wavesA = x.mWaveParas[slot];
        const auto& wavesB = y.mWaveParas[slot];
        if (wavesA.size() != wavesB.size()) return "the waves of a slot";
        for (std::size_t w = 0; w < wavesA.size(); ++w) {
            if (!SameFloats(wavesA[w], wavesB[w])) return "a wave's numbers";
        }
    }
    return nullptr;
}

}  // namespace

bool ReadText(MemoryText& memory, const std::string& text, Reading& reading) {
    if (!memory.Write(text)) return false;
    // A Reading used before starts empty again, so no record of an earlier text stays in it.
    reading = Reading();
    // libxml2's messages on a text read only to be compared belong on no terminal.
    const ScopedXmlErrorHandler quiet(nullptr, DropXmlError);
    KeepLines(true);
    // The result is dropped: lines gathered before this reading must not count as its own.
    TakeLines();
    reading.read = ReadDescriptionFile(memory.path(), reading.records);
    reading.lines = TakeLines();
    KeepLines(false);
    return true;
}

std::string ReadingDifference(const Reading& a, const Reading& b) {
    if (a.read.status != b.read.status || a.read.stopped != b.read.stopped) {
        return "the status of the reading";
    }
    if (a.records.size() != b.records.size()) return "the number of vibrators";
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        // Vibrators are counted from 1 in the message: a difference in records[0] is "of vibrator
        // 1".
        if (const char* member = RecordDifference(a.records[i], b.records[i])) {
            return std::string(member) + " of vibrator " + std::to_string(i + 1);
        }
    }
    if (a.lines.size() != b.lines.size()) return "the number of log lines";
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        if (a.lines[i].priority != b.lines[i].priority || a.lines[i].text != b.lines[i].text) {
            return "log line " + std::to_string(i + 1) + " (\"" + a.lines[i].text +
                   "\" against \"" + b.lines[i].text + "\")";
        }
    }
    return "";
}

}  // namespace vibdesc
