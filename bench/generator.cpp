/*
 * Builds a description as one growing XML string. MakeDescription turns the shape and scale into a
 * Layout, then AppendVibrator writes the attributes and sections of each vibrator, with AppendList
 * and AppendNumber supplying the numbers. The Rng goes by reference through all of them, so the
 * order of draws is part of the output: adding, dropping or moving one draw changes the random
 * values after it in that vibrator.
 */
#include "generator.h"

#include <cstdio>

namespace kel_bench {
namespace {

// LayoutOf fills this by position, so a field moved here has to move in its three initialisers as
// well.
struct Layout {
    int vibrators;
    int wavesPerSlot;   // ordinary waves in each of the four strength slots
    int waveNumbers;    // about this many numbers in an ordinary wave
    int hugeWaves;      // waves of kHugeWaveNumbers in each vibrator (slots 0 and 1)
    int boundaryLists;  // lists in the BOUNDARY section
};

// Raising this lengthens a single text node, which has a limit in libxml2; a larger scale does
// not, since it only adds vibrators.
constexpr int kHugeWaveNumbers = 600000;

Layout LayoutOf(Shape shape, int scale) {
    switch (shape) {
        case Shape::kTypical:
            return {2 * scale, 10, 200, 0, 8};
        case Shape::kLarge:
            return {250 * scale, 10, 200, 0, 8};
        case Shape::kHugeLists:
            return {2 * scale, 2, 200, 2, 8};
    }
    // Reached only by a value outside the enum; the zeroed layout then gives a document with no
    // vibrators.
    return {};
}

void Append(std::string& text, const char* before, int value, const char* after) {
    text += before;
    text += std::to_string(value);
    text += after;
}

void AppendVibrator(Rng& rng, std::string& text, int index, const Layout& layout) {
    Append(text, "  <vibrator TYPE=\"LRA_", index, "\" LED_DEV=\"vibrator\"");
    Append(text, " HAP_DEV=\"/dev/haptics", index, "\" SAMPLE_RATE=\"48000\"");
    text += " SAMPLE_RATE_MAX=\"48000\" SAMPLE_RATE_MIN=\"8000\" PLATFORM=\"platA\"";
    text += " WEAK_VIBRATOR=\"false\" SUPPORT_SLICE_PLAY=\"true\"";
    // The index, not the generator, picks the attribute variants: this one alternates, and
    // WAVE_NUM below is left out of every third vibrator, so six in a row show each combination.
    text += index % 2 == 0 ? " GG_ON_HAPTIC_ENABLE=\"true\" GG_ON_HAPTIC_MS=\"30\""
                           : " GG_ON_HAPTIC_ENABLE=\"false\"";
    text += " DESC_VER=\"2\" EXTERNAL_DRIVE=\"false\">\n";

    static const char* const kLraNames[] = {"F0",     "RES",   "DAMP",  "BEMF",
                                            "KVALUE", "GAIN",  "VRMS",  "OD_TIME",
                                            "BRAKE",  "IMPED", "Q_FAC", "TEMP_COMP"};
    text += "    <LRA>\n";
    for (const char* name : kLraNames) {
        text += "      <";
        text += name;
        text += ">";
        AppendNumber(rng, text);
        text += "</";
        text += name;
        text += ">\n";
    }
    text += "    </LRA>\n";

    text += "    <BOUNDARY>\n";
    for (int i = 0; i < layout.boundaryLists; ++i) {
        // Some names repeat, so lists of one name accumulate.
        Append(text, "      <B", i % 6, ">");
        // Between 12 and 21 numbers; the length is drawn before the numbers themselves.
        AppendList(rng, text, 12 + rng.Below(10), "          ");
        Append(text, "</B", i % 6, ">\n");
    }
    text += "    </BOUNDARY>\n";

    text += index % 3 == 0 ? "    <AWAVE>\n" : "    <AWAVE WAVE_NUM=\"10\">\n";
    text += "      <AWaveFreq>";
    AppendList(rng, text, 40, "        ");
    text += "</AWaveFreq>\n";
    static const char* const kSlots[] = {"Fs48", "StrongStrength", "Fs12", "MicroStrength"};
    for (int slot = 0; slot < 4; ++slot) {
        text += "      <";
        text += kSlots[slot];
        text += ">\n";
        // Splits the huge waves over the first two slots, the odd one going to slot 0: 2 gives one
        // each, 3 would give two and one.
        const int huge = slot < 2 ? layout.hugeWaves / 2 + (slot < layout.hugeWaves % 2) : 0;
        for (int wave = 0; wave < layout.wavesPerSlot + huge; ++wave) {
            const bool isHuge = wave >= layout.wavesPerSlot;
            // An ordinary wave of the 200 layout gets 150 to 250 numbers. Huge waves follow the
            // ordinary ones in their slot and have a fixed count, without a draw.
            const int count = isHuge ? kHugeWaveNumbers : layout.waveNumbers - 50 + rng.Below(101);
            // About one ordinary wave in four states its LENGTH, which equals the count written
            // below it.
            if (!isHuge && rng.Below(4) == 0) {
                Append(text, "        <wave LENGTH=\"", count, "\">\n          ");
            } else {
                text += "        <wave>\n          ";
            }
            AppendList(rng, text, count, "          ");
            text += "\n        </wave>\n";
        }
        text += "      </";
        text += kSlots[slot];
        text += ">\n";
    }
    text += "    </AWAVE>\n";
    text += "  </vibrator>\n";
}

}  // namespace

void AppendNumber(Rng& rng, std::string& text, NumberShape shape) {
    char number[32];
    switch (shape) {
        case NumberShape::kSample:
            // A tiny negative draw prints as -0.0000, so readers meet negative zero too.
            std::snprintf(number, sizeof number, "%.4f", rng.Uniform(-1, 1));
            break;
        case NumberShape::kSmallGain:
            std::snprintf(number, sizeof number, "%.4f", rng.Uniform(0, 0.01));
            break;
        case NumberShape::kExponent:
            if (rng.Below(2) == 0) {
                std::snprintf(number, sizeof number, "%de-%d", 1 + rng.Below(9), 1 + rng.Below(6));
            } else {
                std::snprintf(number, sizeof number, "%d.%de-%d", 1 + rng.Below(9), rng.Below(10),
                              1 + rng.Below(6));
            }
            break;
        case NumberShape::kInteger:
            std::snprintf(number, sizeof number, "%d", rng.Below(1000));
            break;
        case NumberShape::kFullFloat:
            // Nine significant digits are enough to tell any two floats apart, hence the narrowing
            // to float before printing. Magnitudes below 0.0001 come out in exponent form.
            std::snprintf(number, sizeof number, "%.9g",
                          static_cast<double>(static_cast<float>(rng.Uniform(-1, 1))));
            break;
    }
    text += number;
}

void AppendNumber(Rng& rng, std::string& text) {
    // Drawn ahead of the number, so the mix uses one draw more per number than a fixed shape does.
    // A pick of 14, for instance, gives an exponent form.
    const int pick = rng.Below(20);
    AppendNumber(rng, text,
                 pick < 10   ? NumberShape::kSample
                 : pick < 13 ? NumberShape::kSmallGain
                 : pick < 15 ? NumberShape::kExponent
                 : pick < 18 ? NumberShape::kInteger
                             : NumberShape::kFullFloat);
}

void AppendList(Rng& rng, std::string& text, int count, const char* indent,
                const NumberShape* shape) {
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            // Of 16 equally likely values, one breaks the line, two give a bare comma, one a comma
            // between blanks and twelve a comma and a blank. No separator precedes the first
            // number, so a count of 0 appends nothing.
            const int separator = rng.Below(16);
            if (separator == 0) {
                text += ",\n";
                text += indent;
            } else if (separator < 3) {
                text += ",";
            } else if (separator == 3) {
                text += " , ";
            } else {
                text += ", ";
            }
        }
        if (shape != nullptr) {
            AppendNumber(rng, text, *shape);
        } else {
            AppendNumber(rng, text);
        }
    }
}

std::string MakeDescription(Shape shape, int scale) {
    const Layout layout = LayoutOf(shape, scale);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vibrators>\n";
    for (int i = 0; i < layout.vibrators; ++i) {
        // Each vibrator from a seed of its own: the doubled file begins with the single one.
        Rng rng(0x5eed0000u + static_cast<uint64_t>(i));
        AppendVibrator(rng, text, i, layout);
    }
    text += "</vibrators>\n";
    return text;
}

}  // namespace kel_bench
