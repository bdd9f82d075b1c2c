/*
 * Builds the JSON object and the readable summary of one vibrator record as strings. On the JSON
 * side, nested JsonBlock values append to one shared string, so the text comes out in the order of
 * the calls: a block must be closed before its parent begins another member. AppendJsonNumbers
 * writes number lists straight into that same string. The text side adds whole lines and uses
 * SamplesDigest and WrappedNumbers for each wave.
 */
#include "dump/record_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/json_text.h"
#include "core/number_text.h"
#include "core/text.h"

namespace vibdesc {

namespace {

// "[1, 0.5, "nan"]" after the end of `out`, written in place: a wave holds thousands of numbers.
void AppendJsonNumbers(std::string& out, const std::vector<float>& values) {
    // What `out` already holds must survive, so writing begins at its old end. Three values
    // reserve 2 + 3 * (kFloatTextSize + 4) characters: the brackets, then for each number its
    // text, two quotes and two separator characters.
    const size_t start = out.size();
    // Each number, its quotes and its ", ".
    out.resize(start + 2 + values.size() * (kFloatTextSize + 4));
    // Taken only after the resize, which may move the string's storage.
    char* const begin = &out[0];
    char* p = begin + start;
    *p++ = '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            *p++ = ',';
            *p++ = ' ';
        }
        // JSON has no literal for infinity or nan, so those are quoted and the finite numbers are
        // not.
        const bool finite = std::isfinite(values[i]);
        if (!finite) *p++ = '"';
        p = WriteFloatText(p, values[i]);
        if (!finite) *p++ = '"';
    }
    *p++ = ']';
    // Cuts off the unused reserve. The distance counts from the start of `out`, so the earlier
    // text is kept; an empty list leaves just "[]".
    out.resize(static_cast<size_t>(p - begin));
}

// An object or array being written member by member into `out`: one per line at the inner
// indent. A nested block writes into the same text, after its member's key.
struct JsonBlock {
    // Shared by a block and the blocks nested in it, so the string must outlive them.
    std::string& out;
    int indent;  // of the closing bracket
    char open;   // '{' or '['
    // True until the first item begins; the opening bracket is still unwritten while it is.
    bool empty = true;
};

// The text of a value nested in the block starts at this indent.
int Inner(const JsonBlock& block) {
    return block.indent + 2;
}

// Writes the opening bracket before the first item and a comma before each later one, so no comma
// is left hanging at the end. In a block of indent 2 the item starts on a new line after 4 spaces.
void BeginItem(JsonBlock& block) {
    block.out += block.empty ? block.open : ',';
    block.out += '\n';
    block.out.append(static_cast<size_t>(Inner(block)), ' ');
    block.empty = false;
}

// The member's key; its value is written next.
void BeginMember(JsonBlock& block, const std::string& key) {
    BeginItem(block);
    block.out += JsonString(key);
    block.out += ": ";
}

// `value` must already be JSON text, quotes included, since it is appended unchanged.
void AddMember(JsonBlock& block, const std::string& key, const std::string& value) {
    BeginMember(block, key);
    block.out += value;
}

// A block without items never wrote its opening bracket, so both come out together as "{}" or "[]"
// on the key's line. Otherwise the closing bracket gets its own line at the block's indent.
void Close(JsonBlock& block) {
    if (block.empty) {
        block.out += block.open;
    } else {
        block.out += '\n';
        block.out.append(static_cast<size_t>(block.indent), ' ');
    }
    block.out += block.open == '{' ? '}' : ']';
}

// `indent` is that of this object's closing bracket, the key before it being written already. With
// 4, the members start at 6, the slot arrays close at 6 and their items start at 8.
void AppendAWaveJson(std::string& out, const KelVibratorAWaveDesc& wave, int indent) {
    JsonBlock object{out, indent, '{'};
    AddMember(object, "waveNum", std::to_string(wave.mWaveNum));
    BeginMember(object, "aWaveFreq");
    AppendJsonNumbers(out, wave.mAWaveFreq);

    BeginMember(object, "waveLengths");
    JsonBlock lengthSlots{out, Inner(object), '['};
    for (const std::vector<float>& slot : wave.mWaveLengths) {
        BeginItem(lengthSlots);
        AppendJsonNumbers(out, slot);
    }
    Close(lengthSlots);

    BeginMember(object, "waveParas");
    JsonBlock paraSlots{out, Inner(object), '['};
    // A slot without waves still gets an item, "[]", so that the position in the array stays the
    // slot's number.
    for (const std::vector<std::vector<float>>& slot : wave.mWaveParas) {
        BeginItem(paraSlots);
        JsonBlock slotWaves{out, Inner(paraSlots), '['};
        for (const std::vector<float>& one : slot) {
            BeginItem(slotWaves);
            AppendJsonNumbers(out, one);
        }
        Close(slotWaves);
    }
    Close(paraSlots);
    Close(object);
}

}  // namespace

// The opening brace gets no indent of its own: the caller has already moved to its place. With
// `indent` 2 the members start at 4 and the closing brace at 2.
std::string RecordJson(const std::string& file, const KelVibratorDesc& desc, int indent) {
    std::string out;
    JsonBlock object{out, indent, '{'};
    AddMember(object, "file", JsonString(file));
    for (const auto& [name, json] : ScalarMembersJson(desc)) AddMember(object, name, json);

    BeginMember(object, "lraParas");
    JsonBlock lraMap{out, Inner(object), '{'};
    for (const auto& [name, value] : desc.mLraParas) AddMember(lraMap, name, JsonNumber(value));
    Close(lraMap);

    BeginMember(object, "boundaryParas");
    JsonBlock boundaryMap{out, Inner(object), '{'};
    for (const auto& [name, values] : desc.mBoundaryParas) {
        BeginMember(boundaryMap, name);
        AppendJsonNumbers(out, values);
    }
    Close(boundaryMap);

    BeginMember(object, "aWaveDesc");
    AppendAWaveJson(out, desc.mAWaveDesc, Inner(object));
    Close(object);
    return out;
}

namespace {

std::string Numbers(const std::vector<float>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += FloatText(values[i]);
    }
    return out;
}

// The numbers after `indent`, as many to a line as fit in 100 columns; nothing for none.
std::string WrappedNumbers(const std::vector<float>& values, const std::string& indent) {
    constexpr size_t kWidth = 100;
    std::string out;
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string number = FloatText(values[i]) + (i + 1 < values.size() ? "," : "");
        // The 1 is the space before the number. With an indent of 10 and 85 characters in the
        // line, a 4-character number still fits at exactly 100, and one of 5 wraps. An empty line
        // takes its number whatever the length, so no blank line is written.
        if (!line.empty() && indent.size() + line.size() + 1 + number.size() > kWidth) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + number;
    }
    if (!line.empty()) out += indent + line + "\n";
    return out;
}

std::string OrNone(const std::string& text) {
    return text.empty() ? "(none)" : text;
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// The two element names of each strength slot, as a description file spells them.
constexpr const char* kSlotNames[KelVibratorAWaveDesc::kSlotCount] = {
        "Fs48/DefaultStrength", "Fs24/StrongStrength", "Fs12/MiniStrength", "Fs8/MicroStrength"};

}  // namespace

std::string RecordText(const KelVibratorDesc& desc, size_t index) {
    std::string out = "  vibrator " + std::to_string(index) + ": " + desc.mType + "\n";
    out += "    platform       " + desc.mPlatform + ", description version " +
           std::to_string(desc.mDescVer) + "\n";
    out += "    devices        haptic " + OrNone(desc.mHapDev) + ", led " + OrNone(desc.mLedDev) +
           "\n";
    out += "    sample rates   " + std::to_string(desc.mSampleRate) + " Hz (min " +
           std::to_string(desc.mSampleRateMin) + ", max " + std::to_string(desc.mSampleRateMax) +
           ")\n";
    out += std::string("    flags          slice play ") + YesNo(desc.mSupportSlicePlay) +
           ", weak " + YesNo(desc.mIsWeak) + ", external drive " + YesNo(desc.mIsExternalDrive) +
           ", on-haptic " +
           (desc.mGoogleOnHapticEnable ? std::to_string(desc.mGoogleOnHapticMs) + " ms" : "off") +
           "\n";
    if (!desc.mLraParas.empty()) {
        // One space shorter than the other labels, because each pair below brings its own leading
        // space.
        out += "    LRA           ";
        for (const auto& [name, value] : desc.mLraParas) out += " " + name + "=" + FloatText(value);
        out += "\n";
    }
    for (const auto& [name, values] : desc.mBoundaryParas) {
        out += "    boundary       " + name + ": " + Numbers(values) + "\n";
    }
    const KelVibratorAWaveDesc& wave = desc.mAWaveDesc;
    out += "    AWave          wave count " + std::to_string(wave.mWaveNum);
    if (!wave.mAWaveFreq.empty()) out += ", frequencies " + Numbers(wave.mAWaveFreq);
    out += "\n";
    for (size_t slot = 0; slot < wave.mWaveLengths.size(); ++slot) {
        const std::vector<float>& lengths = wave.mWaveLengths[slot];
        // An empty slot is left out, but the printed numbers of the others do not shift.
        if (lengths.empty()) continue;
        out += "      slot " + std::to_string(slot);
        if (slot < KelVibratorAWaveDesc::kSlotCount)
            out += std::string(" (") + kSlotNames[slot] + ")";
        out += ": " + std::to_string(lengths.size()) +
               (lengths.size() == 1 ? " wave, length " : " waves, lengths ") + Numbers(lengths) +
               "\n";
        // Indexed by the slot number of mWaveLengths, so mWaveParas must hold at least as many
        // slots.
        const std::vector<std::vector<float>>& waves = wave.mWaveParas[slot];
        for (size_t i = 0; i < waves.size(); ++i) {
            out += "        wave " + std::to_string(i + 1) + ": " +
                   Count(waves[i].size(), "sample", "samples") + ", digest " +
                   SamplesDigest(waves[i]) + "\n";
            out += WrappedNumbers(waves[i], "          ");
        }
    }
    return out;
}

std::string SamplesDigest(const std::vector<float>& samples) {
    // FNV-1a over the samples' shortest texts: the same for the same values on every platform.
    uint32_t hash = 2166136261u;
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (const float sample : samples) {
        for (const char c : FloatText(sample)) add(static_cast<unsigned char>(c));
        // The comma keeps neighbours apart: without it 1, 23 and 12, 3 would both hash as "123". A
        // wave without samples keeps the starting value and gives "811c9dc5".
        add(',');
    }
    // Eight digits and the terminating null; %08x keeps leading zeros, as in "031f4322".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

}  // namespace vibdesc
