/*
 * Turns the records read from one or two files into the JSON text that the page carries.
 * PageDataJson is the way in: it writes the files' names and states, then has CompareJson pair and
 * diff two readings, or SingleJson list the records of one. Both write each record through
 * ReadingJson, where float arrays travel as base64 of little-endian 32-bit words rather than as
 * JSON numbers. The text is put together by hand, so each helper returns either a complete value
 * or a run of members that its caller wraps in braces. The last step escapes the finished text for
 * its place inside an HTML element.
 */
#include "view/page_data.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "core/json_text.h"
#include "core/number_text.h"
#include "core/read_file.h"
#include "core/wave_count.h"

namespace vibdesc {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and writes them as four 6-bit digits, the highest
// first. No bytes append nothing.
void AppendBase64(std::string& out, const unsigned char* bytes, size_t size) {
    // The size is rounded up to whole groups of three: 4 bytes need (4 + 2) / 3 * 4 = 8
    // characters.
    out.reserve(out.size() + (size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over. They take the high end of the 24 bits, and '=' fills the
    // group up to four characters: the single byte 77 gives the digits 19 and 16, so "TQ==".
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t v = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// The 32-bit words, little-endian, as base64.
std::string WordsBase64(const std::vector<uint32_t>& words) {
    // Shifts pick the bytes out, so the result is the same whatever the byte order of the host:
    // 258 becomes the bytes 2, 1, 0, 0.
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>(words[i] >> (8 * b));
    }
    return Base64(bytes);
}

std::string Quoted(const std::string& text) {
    return JsonString(text);
}

// A wave's samples and what its chart needs before it decodes them: the range of its finite
// samples, and how many are not finite.
std::string WaveJson(const std::vector<float>* samples) {
    // ReadingJson passes null for a wave that has a length but no samples; the object keeps the
    // same members, so a reader needs no special case.
    if (samples == nullptr) return "{\"n\":0,\"d\":\"\",\"lo\":null,\"hi\":null,\"bad\":0}";
    bool any = false;
    float lo = 0;
    float hi = 0;
    size_t bad = 0;
    for (const float v : *samples) {
        // Left out of the range, since an infinity would stretch it without end and JSON has no
        // number for it or for NaN.
        if (!std::isfinite(v)) {
            ++bad;
            continue;
        }
        // The first finite sample sets both ends; without `any`, a wave of positive samples would
        // keep the initial 0 as its low end. Samples 3, NaN, 5 give n 3, lo 3, hi 5 and bad 1.
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    // Without a finite sample both ends are null, not 0, which keeps such a wave apart from a flat
    // one at zero.
    return "{\"n\":" + std::to_string(samples->size()) + ",\"d\":\"" + FloatsBase64(*samples) +
           "\",\"lo\":" + (any ? FloatText(lo) : "null") +
           ",\"hi\":" + (any ? FloatText(hi) : "null") + ",\"bad\":" + std::to_string(bad) + "}";
}

// Writes one record as a complete object. Named values go out as arrays of pairs, so they keep the
// order in which the loops meet them.
std::string ReadingJson(const KelVibratorDesc& desc) {
    std::string out = "{\"header\":[";
    bool first = true;
    for (const auto& [name, json] : ScalarMembersJson(desc)) {
        // `json` is already JSON text and goes in unquoted; quoting it would turn numbers into
        // strings.
        out += std::string(first ? "" : ",") + "[\"" + name + "\"," + json + "]";
        first = false;
    }
    out += "],\"lra\":[";
    first = true;
    // These values are written as strings, so the text stays valid JSON even for one that is not
    // finite.
    for (const auto& [key, value] : desc.mLraParas) {
        out += std::string(first ? "" : ",") + "[" + Quoted(key) + "," + Quoted(FloatText(value)) +
               "]";
        first = false;
    }
    out += "],\"boundary\":[";
    first = true;
    for (const auto& [key, values] : desc.mBoundaryParas) {
        out += std::string(first ? "" : ",") + "[" + Quoted(key) + "," +
               std::to_string(values.size()) + ",\"" + FloatsBase64(values) + "\"]";
        first = false;
    }
    const KelVibratorAWaveDesc& awave = desc.mAWaveDesc;
    out += "],\"freq\":[" + std::to_string(awave.mAWaveFreq.size()) + ",\"" +
           FloatsBase64(awave.mAWaveFreq) + "\"],\"waveNum\":" + std::to_string(awave.mWaveNum);
    const std::optional<WaveNumMismatch> mismatch = FindWaveNumMismatch(awave);
    out += ",\"mismatch\":" +
           (mismatch ? "{\"slot\":" + std::to_string(mismatch->slot) +
                               ",\"waves\":" + std::to_string(mismatch->waves) + "}"
                     : std::string("null"));
    out += ",\"slots\":[";
    // The two lists may differ in length, so the longer one sets the count, and a slot beyond the
    // end of either counts as empty there.
    const size_t slots = std::max(awave.mWaveParas.size(), awave.mWaveLengths.size());
    for (size_t slot = 0; slot < slots; ++slot) {
        // Static, so that `lengths` can refer to it without copying a vector for each slot.
        static const std::vector<float> kNone;
        const std::vector<float>& lengths =
                slot < awave.mWaveLengths.size() ? awave.mWaveLengths[slot] : kNone;
        const size_t paras = slot < awave.mWaveParas.size() ? awave.mWaveParas[slot].size() : 0;
        out += std::string(slot == 0 ? "" : ",") + "{\"lengths\":[" +
               std::to_string(lengths.size()) + ",\"" + FloatsBase64(lengths) + "\"],\"waves\":[";
        // A length without samples is a wave too, as diff counts them.
        const size_t waves = std::max(lengths.size(), paras);
        // With 3 lengths and 2 sample arrays this writes 3 waves, the last with n 0.
        for (size_t i = 0; i < waves; ++i) {
            out += std::string(i == 0 ? "" : ",") +
                   WaveJson(i < paras ? &awave.mWaveParas[slot][i] : nullptr);
        }
        out += "]}";
    }
    return out + "]}";
}

// Returns a pointer into the record itself, valid as long as the record is, or null when the
// record, the slot or the wave does not exist.
const std::vector<float>* WaveOf(const KelVibratorDesc* desc, size_t slot, size_t wave) {
    if (desc == nullptr) return nullptr;
    const auto& paras = desc->mAWaveDesc.mWaveParas;
    if (slot >= paras.size() || wave >= paras[slot].size()) return nullptr;
    return &paras[slot][wave];
}

// Where a changed wave's samples differ, for the page to highlight: waves of one length as runs
// of differing indices (start, count), compared as diff compares them; waves of two lengths as
// the alignment's edits (kind, old index, new index), which diff names.
std::string WaveDiffJson(const std::vector<float>& oldSamples, const std::vector<float>& newSamples,
                         const NumbersDiff& diff, double tolerance) {
    std::vector<uint32_t> words;
    if (oldSamples.size() == newSamples.size()) {
        size_t i = 0;
        while (i < newSamples.size()) {
            if (SameNumber(oldSamples[i], newSamples[i], tolerance)) {
                ++i;
                continue;
            }
            // The sample at `start` is known to differ, so a run is at least one long. If only
            // indices 1 and 2 of four differ, the words are 1, 2; equal waves give no words.
            const size_t start = i;
            while (i < newSamples.size() && !SameNumber(oldSamples[i], newSamples[i], tolerance)) {
                ++i;
            }
            words.push_back(static_cast<uint32_t>(start));
            words.push_back(static_cast<uint32_t>(i - start));
        }
        return "{\"runs\":\"" + WordsBase64(words) + "\"}";
    }
    if (!diff.aligned) return "{\"aligned\":false}";
    for (const NumberEdit& edit : diff.edits) {
        // Three words to an edit. The kind goes out as its enumerator's number, so changing those
        // numbers changes the page's data format.
        words.push_back(static_cast<uint32_t>(edit.kind));
        words.push_back(static_cast<uint32_t>(edit.oldIndex));
        words.push_back(static_cast<uint32_t>(edit.newIndex));
    }
    return "{\"aligned\":true,\"edits\":\"" + WordsBase64(words) + "\"}";
}

std::string FileJson(const PageReading& reading) {
    return "{\"name\":" + Quoted(reading.name) + ",\"failure\":" + Quoted(reading.failure) +
           ",\"stopped\":" + (reading.stopped ? "true" : "false") + "}";
}

// Returns the members "vibrators" and "changes" without braces around them. A reading without
// records counts as an empty list, so every record of the other side stands alone in its pair.
std::string CompareJson(const PageReading& oldReading, const PageReading& newReading,
                        const PageComparison& comparison) {
    static const std::vector<KelVibratorDesc> kNone;
    const std::vector<KelVibratorDesc>& oldDescs =
            oldReading.descs != nullptr ? *oldReading.descs : kNone;
    const std::vector<KelVibratorDesc>& newDescs =
            newReading.descs != nullptr ? *newReading.descs : kNone;
    // Both calls must get the same two lists, because each change's `pair` is used below as an
    // index into `pairs`.
    const std::vector<RecordPair> pairs = MatchRecords(oldDescs, newDescs);
    const std::vector<Change> changes =
            DiffRecords(oldDescs, newDescs, comparison.tolerance, comparison.order);
    // Each pair's changed waves, by "slot/wave".
    std::vector<std::map<std::string, std::string>> waveDiffs(pairs.size());
    std::string list = "[";
    for (size_t c = 0; c < changes.size(); ++c) {
        const Change& change = changes[c];
        std::string path = "[";
        for (size_t k = 0; k < change.path.size(); ++k) {
            path += std::string(k == 0 ? "" : ",") + Quoted(change.path[k]);
        }
        path += "]";
        list += std::string(c == 0 ? "" : ",") + "{\"pair\":" + std::to_string(change.pair) +
                ",\"kind\":\"" + ChangeKindName(change.kind) + "\",\"path\":" + path +
                ",\"text\":" + Quoted(change.vibrator + ": " + change.text) + "}";
        const RecordPair& pair = pairs[change.pair];
        // Only a change to one whole wave present on both sides gets a sample diff. The last two
        // path parts are its slot and wave in decimal, so "0" and "3" are stored under the key
        // "0/3". `numbers` is tested here because it is dereferenced below.
        if (change.path.size() == 4 && change.path[1] == "waveParas" && change.numbers &&
            change.kind == ChangeKind::kChanged) {
            const size_t slot = std::stoul(change.path[2]);
            const size_t wave = std::stoul(change.path[3]);
            const std::vector<float>* a = WaveOf(pair.oldRecord, slot, wave);
            const std::vector<float>* b = WaveOf(pair.newRecord, slot, wave);
            if (a != nullptr && b != nullptr) {
                waveDiffs[change.pair][change.path[2] + "/" + change.path[3]] =
                        WaveDiffJson(*a, *b, *change.numbers, comparison.tolerance);
            }
        }
    }
    list += "]";
    std::string out = "\"vibrators\":[";
    for (size_t i = 0; i < pairs.size(); ++i) {
        const RecordPair& pair = pairs[i];
        // Records are numbered from 1, so index 0 is written as 1, and a side without a record has
        // null for both its number and its reading. A move is reported only when the order is
        // being compared.
        out += std::string(i == 0 ? "" : ",") + "{\"label\":" + Quoted(pair.label) +
               ",\"type\":" + Quoted(pair.type) +
               ",\"oldNumber\":" + (pair.oldRecord ? std::to_string(pair.oldIndex + 1) : "null") +
               ",\"newNumber\":" + (pair.newRecord ? std::to_string(pair.newIndex + 1) : "null") +
               ",\"moved\":" +
               (pair.moved && comparison.order == Order::kCompared ? "true" : "false") +
               ",\"old\":" + (pair.oldRecord ? ReadingJson(*pair.oldRecord) : "null") +
               ",\"new\":" + (pair.newRecord ? ReadingJson(*pair.newRecord) : "null") +
               ",\"waves\":{";
        bool first = true;
        for (const auto& [key, json] : waveDiffs[i]) {
            out += std::string(first ? "" : ",") + "\"" + key + "\":" + json;
            first = false;
        }
        out += "}}";
    }
    return out + "],\"changes\":" + list;
}

std::string SingleJson(const PageReading& reading) {
    static const std::vector<KelVibratorDesc> kNone;
    const std::vector<KelVibratorDesc>& descs = reading.descs != nullptr ? *reading.descs : kNone;
    // Labels as diff gives them: TYPE, and TYPE#k from the second of a TYPE on.
    const std::vector<RecordPair> pairs = MatchRecords(descs, {});
    // Matched against an empty list, each record stands on the old side of its pair, which is why
    // `oldRecord` is dereferenced without a test.
    std::string out = "\"vibrators\":[";
    for (size_t i = 0; i < pairs.size(); ++i) {
        out += std::string(i == 0 ? "" : ",") + "{\"label\":" + Quoted(pairs[i].label) +
               ",\"type\":" + Quoted(pairs[i].type) +
               ",\"number\":" + std::to_string(pairs[i].oldIndex + 1) +
               ",\"reading\":" + ReadingJson(*pairs[i].oldRecord) + "}";
    }
    return out + "]";
}

}  // namespace

std::string Base64(const std::string& bytes) {
    std::string out;
    // Read as unsigned, so that a byte above 127 is not sign-extended when it is shifted into its
    // group.
    AppendBase64(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

// Sends the exact bits of each float, so nothing is lost to rounding and NaN and infinities
// survive. 1.0 has the bits 0x3F800000, stored as 00 00 80 3F, and gives "AACAPw==".
std::string FloatsBase64(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t word = 0;
        std::memcpy(&word, &values[i], sizeof word);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>(word >> (8 * b));
    }
    return Base64(bytes);
}

// `readings` must not be empty: without a comparison the first one is taken with at(), which
// throws when there is none. A missing `generation` is written as null.
std::string PageDataJson(const std::vector<PageReading>& readings,
                         const std::optional<PageComparison>& comparison,
                         std::optional<uint64_t> generation) {
    std::string out = std::string("{\"compare\":") + (comparison ? "true" : "false") +
                      ",\"generation\":" + (generation ? std::to_string(*generation) : "null") +
                      ",\"stoppedMessage\":" + Quoted(kStoppedMessage) + ",\"files\":[";
    for (size_t i = 0; i < readings.size(); ++i) {
        out += std::string(i == 0 ? "" : ",") + FileJson(readings[i]);
    }
    out += "],";
    if (comparison && readings.size() == 2) {
        out += CompareJson(readings[0], readings[1], *comparison);
    } else {
        out += SingleJson(readings.at(0));
    }
    out += "}";
    // Only strings hold a '<'; escaped, none can end the <script> element that holds the data.
    std::string safe;
    safe.reserve(out.size());
    for (const char c : out) {
        if (c == '<') {
            // A JSON parser reads this back as '<', so the strings reach the script unchanged.
            // Each one grows from one character to six, beyond what was reserved.
            safe += "\\u003c";
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace vibdesc
