/*
 * Reads an AWAVE section into the record's frequency list and strength slots, one child element at
 * a time, and settles the wave count last, since its fallback counts what the slots then hold.
 * Waves are appended, so repeated strength elements, synonyms included, add up in one slot.
 */
#include <utility>

#include "description_schema.h"
#include "number_text.h"
#include "platform/log.h"
#include "readers.h"
#include "xml.h"

namespace kel {
namespace {

// The largest size_t, which no table entry uses as its slot.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

std::size_t SlotOf(const xmlNode* node) {
    for (const StrengthSlotName& entry : kStrengthSlots) {
        if (NameIs(node, entry.name)) return entry.slot;
    }
    return kNoSlot;
}

}  // namespace

// Each wave kept adds one entry to both vectors and a skipped child adds to neither, so index i in
// one belongs with index i in the other.
void ParseHapticAWaveArrayParas(const xmlNode* strength, std::vector<float>& lengths,
                                std::vector<std::vector<float>>& waves) {
    if (strength->children == nullptr) {
        // The slot keeps the waves that earlier strength elements gave it.
        __android_log_print(platform::kLogError, kLogTag, "No content when parsing Awave");
        return;
    }
    // Every child is a wave, whatever its name or kind: text and comments included.
    for (const xmlNode* child = strength->children; child != nullptr; child = child->next) {
        std::vector<float> wave;
        {
            // Released before the length is fetched.
            const NodeText text(child);
            if (!text) {
                __android_log_print(platform::kLogError, kLogTag, "No content when parsing Awave");
                continue;
            }
            ParseStr2Vector(text.get(), wave);
        }
        const AttributeText length(child, kLengthAttribute);
        // The attribute wins even when it differs from the number of values read; without it, a
        // wave of three values gets length 3.0.
        lengths.push_back(length ? ReadFloat(length.get()) : static_cast<float>(wave.size()));
        waves.push_back(std::move(wave));
    }
}

void ParseAWaveParas(const xmlNode* section, KelVibratorAWaveDesc& aWave) {
    for (const xmlNode* child = section->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (NameIs(child, kAWaveFreqElement)) {
            const NodeText text(child);
            if (!text) {
                __android_log_print(platform::kLogError, kLogTag, "No content in AWaveFreq");
                continue;
            }
            ParseStr2Vector(text.get(), aWave.mAWaveFreq);
            continue;
        }
        const std::size_t slot = SlotOf(child);
        // The size checks guard the indexing below, as the caller's record may hold fewer slots
        // than the name table expects.
        if (slot == kNoSlot || slot >= aWave.mWaveLengths.size() ||
            slot >= aWave.mWaveParas.size()) {
            continue;
        }
        ParseHapticAWaveArrayParas(child, aWave.mWaveLengths[slot], aWave.mWaveParas[slot]);
    }
    // A WAVE_NUM that is present is stored without comparing it with the waves read.
    const AttributeText waveNum(section, kWaveNumAttribute);
    if (waveNum) {
        aWave.mWaveNum = ReadInt32(waveNum.get());
        return;
    }
    // The wave count of the fullest slot, earlier AWAVE sections included.
    int32_t largest = 0;
    // The maximum, not the sum: slots holding 2, 5, 0 and 0 waves give 5, and empty slots give 0.
    for (const std::vector<float>& lengths : aWave.mWaveLengths) {
        const auto count = static_cast<int32_t>(lengths.size());
        if (count > largest) largest = count;
    }
    aWave.mWaveNum = largest;
}

}  // namespace kel
