/*
 * Turns a vibrator record into JSON (RecordJson) or indented plain text (RecordText). Both print
 * floats through FloatText, which gives the shortest text that reads back as the same float, from
 * to_chars or else from ShortestFloatTextBySearch. The JSON is built as strings: a JsonBlock
 * writes its opening bracket with the first item, and a nested value is finished in a string of
 * its own before it is added to the outer block. The digests in the text form hash FloatText's
 * output, so they depend on its exact spelling.
 */
#include "dump_format.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <version>

#include "dump_float.h"

namespace vibdesc {

namespace {

// A finite value's significant digits and decimal exponent: value = ±d.ddd × 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The value must be finite: the loop below stops at the 'e', which the text of an infinity or NaN
// lacks. For 12.5f and three digits the text is "1.25e+01", giving digits "125" and exponent 1.
Decimal Rounded(float value, int digitCount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", digitCount - 1, static_cast<double>(value));
    // text is "[-]d[.ddd]e±XX".
    Decimal decimal;
    const char* p = text;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.') decimal.digits += *p;
    }
    decimal.exponent = std::atoi(p + 1);
    return decimal;
}

// The next decimal of as many digits away from zero: 1.29 -> 1.30, 9.99 -> 10.0.
Decimal NextUp(Decimal decimal) {
    size_t i = decimal.digits.size();
    while (i > 0 && decimal.digits[i - 1] == '9') decimal.digits[--i] = '0';
    if (i > 0) {
        ++decimal.digits[i - 1];
    } else {
        // All the digits were nines and are now zeros: "999" became "000", and a leading 1 with
        // one zero dropped gives "100", with the exponent one higher.
        decimal.digits.insert(decimal.digits.begin(), '1');
        decimal.digits.pop_back();
        ++decimal.exponent;
    }
    return decimal;
}

std::string ScientificText(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
    char exponent[16];
    // At least two exponent digits, as to_chars writes them, so that both ways to a float's text
    // agree: 1e-05, not 1e-5.
    std::snprintf(exponent, sizeof exponent, "e%c%02d", decimal.exponent < 0 ? '-' : '+',
                  std::abs(decimal.exponent));
    return text + exponent;
}

bool ReadsBackAs(const Decimal& decimal, float value) {
    const std::string text = (decimal.negative ? "-" : "") + ScientificText(decimal);
    return std::strtof(text.c_str(), nullptr) == value;
}

}  // namespace

std::string ShortestFloatTextBySearch(float value) {
    // The fewest significant digits that read back as the same float; nine always do. Of that
    // many digits the nearest decimal is tried first, then the one above it: at a power of two
    // the gap below the float is half the gap above, so the nearest can miss where the one above
    // still reads back. The C library is in the "C" locale: the tool never sets another.
    Decimal decimal = Rounded(value, 9);
    // The loop ends at eight digits, since decimal already holds the nine-digit form as the
    // fallback.
    for (int digitCount = 1; digitCount < 9; ++digitCount) {
        const Decimal nearest = Rounded(value, digitCount);
        if (ReadsBackAs(nearest, value)) {
            decimal = nearest;
            break;
        }
        const Decimal above = NextUp(nearest);
        if (ReadsBackAs(above, value)) {
            decimal = above;
            break;
        }
    }
    const int count = static_cast<int>(decimal.digits.size());
    std::string fixed;
    if (decimal.exponent >= count - 1) {
        // An integer: such a float is exactly the integer it prints as, so print all its digits.
        char integer[48];
        // The digits found may be fewer than the integer has: 1073741824 is found as
        // 1.0737418e+09, and padding that with zeros would print 1073741800. The sign is added at
        // the end, hence fabs.
        std::snprintf(integer, sizeof integer, "%.0f", static_cast<double>(std::fabs(value)));
        fixed = integer;
    } else if (decimal.exponent >= 0) {
        const size_t point = static_cast<size_t>(decimal.exponent) + 1;
        fixed = decimal.digits.substr(0, point) + "." + decimal.digits.substr(point);
    } else {
        // The exponent gives the number of leading zeros: 0.05 has digits "5" and exponent -2, so
        // one zero goes between the point and the digits.
        fixed = "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') +
                decimal.digits;
    }
    // 100000 becomes 1e+05 (5 characters against 6), while 0.001 ties with 1e-03 and stays fixed.
    const std::string scientific = ScientificText(decimal);
    // The shorter form; on a tie the fixed one.
    const std::string& shortest = fixed.size() <= scientific.size() ? fixed : scientific;
    return decimal.negative ? "-" + shortest : shortest;
}

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buffer[32];
    // to_chars writes no terminating zero, so the string is cut at result.ptr. Nine digits with a
    // sign, a point and an exponent such as e-38 take 15 characters, so the buffer cannot run out.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    // No float to_chars in this standard library (libc++ 14).
    return ShortestFloatTextBySearch(value);
#endif
}

namespace {

std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The number goes in as FloatText spells it, since a JSON library value would hold it as a double
// and print more digits. Infinities and NaN become strings.
std::string JsonNumber(float value) {
    const std::string text = FloatText(value);
    return std::isfinite(value) ? text : "\"" + text + "\"";
}

std::string JsonNumbers(const std::vector<float>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += JsonNumber(values[i]);
    }
    return out + "]";
}

// An object or array being written member by member: one per line at the inner indent.
struct JsonBlock {
    std::string& out;
    int indent;  // of the closing bracket
    char open;   // '{' or '['
    bool empty = true;
};

// The text of a value nested in the block starts at this indent.
int Inner(const JsonBlock& block) {
    return block.indent + 2;
}

// The opening bracket waits for the first item, so that Close can write an empty block as {} or []
// on one line. Each later item first puts a comma after the one before it.
void BeginItem(JsonBlock& block) {
    block.out += block.empty ? block.open : ',';
    block.out += "\n" + std::string(static_cast<size_t>(Inner(block)), ' ');
    block.empty = false;
}

// The key is escaped here, but value must already be JSON text: callers pass strings through
// JsonString first.
void AddMember(JsonBlock& block, const std::string& key, const std::string& value) {
    BeginItem(block);
    block.out += JsonString(key) + ": " + value;
}

void AddElement(JsonBlock& block, const std::string& value) {
    BeginItem(block);
    block.out += value;
}

// Call it once, after the last item and before the block's text is handed to an outer block, which
// copies the text as it then stands.
void Close(JsonBlock& block) {
    if (block.empty) {
        block.out += block.open;
    } else {
        block.out += "\n" + std::string(static_cast<size_t>(block.indent), ' ');
    }
    block.out += block.open == '{' ? '}' : ']';
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// The opening brace gets no indent, since it follows its key on the same line; indent is that of
// the closing brace. At indent 2 the waveLengths bracket closes after 4 spaces and its slots start
// after 6.
std::string AWaveJson(const KelVibratorAWaveDesc& wave, int indent) {
    std::string out;
    JsonBlock object{out, indent, '{'};
    AddMember(object, "waveNum", std::to_string(wave.mWaveNum));
    AddMember(object, "aWaveFreq", JsonNumbers(wave.mAWaveFreq));

    std::string lengths;
    JsonBlock lengthSlots{lengths, Inner(object), '['};
    for (const std::vector<float>& slot : wave.mWaveLengths)
        AddElement(lengthSlots, JsonNumbers(slot));
    Close(lengthSlots);
    AddMember(object, "waveLengths", lengths);

    std::string paras;
    JsonBlock paraSlots{paras, Inner(object), '['};
    // Three levels: the slots, the waves of a slot, and the samples of a wave on one line. Empty
    // slots are written too, because a slot is known by its position alone.
    for (const std::vector<std::vector<float>>& slot : wave.mWaveParas) {
        std::string waves;
        JsonBlock slotWaves{waves, Inner(paraSlots), '['};
        for (const std::vector<float>& one : slot) AddElement(slotWaves, JsonNumbers(one));
        Close(slotWaves);
        AddElement(paraSlots, waves);
    }
    Close(paraSlots);
    AddMember(object, "waveParas", paras);
    Close(object);
    return out;
}

}  // namespace

// The first line starts without an indent and the last ends without a newline, so the caller
// decides what stands before and after the object.
std::string RecordJson(const std::string& file, const KelVibratorDesc& desc, int indent) {
    std::string out;
    JsonBlock object{out, indent, '{'};
    AddMember(object, "file", JsonString(file));
    AddMember(object, "type", JsonString(desc.mType));
    AddMember(object, "ledDev", JsonString(desc.mLedDev));
    AddMember(object, "hapDev", JsonString(desc.mHapDev));
    AddMember(object, "supportSlicePlay", Bool(desc.mSupportSlicePlay));
    AddMember(object, "sampleRate", std::to_string(desc.mSampleRate));
    AddMember(object, "sampleRateMax", std::to_string(desc.mSampleRateMax));
    AddMember(object, "sampleRateMin", std::to_string(desc.mSampleRateMin));
    AddMember(object, "platform", JsonString(desc.mPlatform));
    AddMember(object, "isWeak", Bool(desc.mIsWeak));
    AddMember(object, "googleOnHapticEnable", Bool(desc.mGoogleOnHapticEnable));
    AddMember(object, "googleOnHapticMs", std::to_string(desc.mGoogleOnHapticMs));
    AddMember(object, "isExternalDrive", Bool(desc.mIsExternalDrive));
    AddMember(object, "descVer", std::to_string(desc.mDescVer));

    std::string lra;
    JsonBlock lraMap{lra, Inner(object), '{'};
    for (const auto& [name, value] : desc.mLraParas) AddMember(lraMap, name, JsonNumber(value));
    Close(lraMap);
    AddMember(object, "lraParas", lra);

    std::string boundary;
    JsonBlock boundaryMap{boundary, Inner(object), '{'};
    for (const auto& [name, values] : desc.mBoundaryParas) {
        AddMember(boundaryMap, name, JsonNumbers(values));
    }
    Close(boundaryMap);
    AddMember(object, "boundaryParas", boundary);

    AddMember(object, "aWaveDesc", AWaveJson(desc.mAWaveDesc, Inner(object)));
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
        // The 1 is the space before the number, and the comma is already in the number's length.
        // With a 10-space indent and numbers like "0.5," a line takes 18 of them (99 columns); a
        // 19th would reach 104. A number too long for the width still gets a line of its own, as
        // an empty line is never broken.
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
        // A slot with no lengths is left out together with whatever waves it holds; RecordJson
        // writes such a slot as well.
        if (lengths.empty()) continue;
        out += "      slot " + std::to_string(slot);
        if (slot < KelVibratorAWaveDesc::kSlotCount)
            out += std::string(" (") + kSlotNames[slot] + ")";
        out += ": " + std::to_string(lengths.size()) +
               (lengths.size() == 1 ? " wave, length " : " waves, lengths ") + Numbers(lengths) +
               "\n";
        // Lengths and samples share the slot number, so mWaveParas needs at least as many slots as
        // mWaveLengths.
        const std::vector<std::vector<float>>& waves = wave.mWaveParas[slot];
        for (size_t i = 0; i < waves.size(); ++i) {
            out += "        wave " + std::to_string(i + 1) + ": " + SampleCount(waves[i].size()) +
                   ", digest " + SamplesDigest(waves[i]) + "\n";
            out += WrappedNumbers(waves[i], "          ");
        }
    }
    return out;
}

std::string SampleCount(size_t count) {
    return std::to_string(count) + (count == 1 ? " sample" : " samples");
}

std::string SamplesDigest(const std::vector<float>& samples) {
    // FNV-1a over the samples' shortest texts: the same for the same values on every platform.
    uint32_t hash = 2166136261u;
    // XOR before multiplication is what makes this FNV-1a; the unsigned product wraps modulo 2^32,
    // as the hash needs.
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (const float sample : samples) {
        for (const char c : FloatText(sample)) add(static_cast<unsigned char>(c));
        // The comma closes each sample, so that {1, 2} hashes "1,2," and {12} hashes "12,";
        // without it both would give the same digest.
        add(',');
    }
    char text[9];
    // Leading zeros keep the width at eight digits, and the ninth byte holds the terminator. An
    // empty list gives the starting value, 811c9dc5.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

}  // namespace vibdesc
