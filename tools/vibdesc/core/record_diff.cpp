// The comparison of two readings, vibrator by vibrator and value by value.
#include "core/record_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "core/json_text.h"
#include "core/number_text.h"
#include "core/text.h"

namespace vibdesc {

// Two NaNs count as alike although == denies it, and equal infinities pass through ==. Everything
// else is settled by the tolerance, and a difference exactly as large as the tolerance still
// counts as alike. The relation does not carry over: with 0.1, 0 matches 0.1 and 0.1 matches 0.2,
// but 0 does not match 0.2.
bool SameNumber(float a, float b, double tolerance) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    // Written as a negation so that a NaN tolerance is turned away together with zero and negative
    // ones, leaving only exact equality. An infinity or a NaN never matches a finite number,
    // however wide the tolerance.
    if (!(tolerance > 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
    // The binary difference is within a few float steps of the decimal one; only near the
    // tolerance does the exact decimal difference have to decide.
    const double binary = std::fabs(static_cast<double>(a) - static_cast<double>(b));
    // At least four float steps of the larger value, since one step is at most 2^-23 of it. The
    // added 2^-147 is four of the smallest subnormal steps and keeps the margin from vanishing
    // near zero.
    const double margin = std::ldexp(std::max(std::fabs(static_cast<double>(a)),
                                              std::fabs(static_cast<double>(b))),
                                     -21) +
                          std::ldexp(1.0, -147);
    // Outside the margin the binary difference settles it, which spares most comparisons the
    // detour through text.
    if (binary < tolerance - margin) return true;
    if (binary > tolerance + margin) return false;
    // With 0.5, 0.531 and a tolerance of 0.031 the margin is about 0.00000025, and the float
    // rounding of 0.531 is smaller than that, so the pair lands here. The decimal difference 0.031
    // then equals the tolerance, and the numbers are alike.
    return std::strtod(ExactDifference(a, b).c_str(), nullptr) <= tolerance;
}

namespace {

// The fewest removals, additions and changes that turn `a` into `b`, numbers alike when
// SameNumber says so: the common prefix and suffix are passed over, and the rest is aligned by
// edit distance, unless that would take more than kMaxAlignedCells cells.
bool AlignNumbers(const std::vector<float>& a, const std::vector<float>& b, double tolerance,
                  std::vector<NumberEdit>& edits) {
    // Passing over the common ends keeps the table small: one sample cut from a long list leaves a
    // middle of one number against none.
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && SameNumber(a[prefix], b[prefix], tolerance)) {
        ++prefix;
    }
    size_t suffix = 0;
    // Both bounds leave out what the prefix took, so no number is counted twice. For {1, 1}
    // against {1} the prefix takes one number, and without the bound the suffix would take the
    // same one again and make m wrap around below zero.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           SameNumber(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix], tolerance)) {
        ++suffix;
    }
    const size_t n = a.size() - prefix - suffix;
    const size_t m = b.size() - prefix - suffix;
    // Dividing the limit instead of multiplying the sizes avoids an overflow of size_t. With one
    // side of the middle empty the table is a single row or column, so no limit applies. On false
    // `edits` is left untouched.
    if (n > 0 && m > 0 && (n + 1) > kMaxAlignedCells / (m + 1)) return false;
    // cost[i][j]: edits from a's first i numbers of the middle to b's first j; one row at a time,
    // the step taken kept for the way back.
    enum Step : unsigned char { kKeep, kChange, kRemove, kAdd };
    // Row i, column j lies at i * (m + 1) + j. Only the steps are kept for the whole table; the
    // costs need just the row above and the current one.
    std::vector<Step> steps((n + 1) * (m + 1));
    std::vector<size_t> previous(m + 1);
    std::vector<size_t> current(m + 1);
    // Row 0: from none of a's numbers, b's first j are reached by j additions. The step at the
    // corner is never read, as the way back ends there.
    for (size_t j = 0; j <= m; ++j) {
        previous[j] = j;
        steps[j] = kAdd;
    }
    for (size_t i = 1; i <= n; ++i) {
        // Column 0: reaching none of b's numbers takes i removals.
        current[0] = i;
        steps[i * (m + 1)] = kRemove;
        for (size_t j = 1; j <= m; ++j) {
            // On a tie a removal or an addition is told rather than a change, as a reader
            // who deleted a sample would tell it.
            const bool same = SameNumber(a[prefix + i - 1], b[prefix + j - 1], tolerance);
            // The removal is the starting choice and an addition has to be strictly cheaper, so a
            // tie between these two goes to the removal.
            size_t best = previous[j] + 1;
            Step step = kRemove;
            if (current[j - 1] + 1 < best) {
                best = current[j - 1] + 1;
                step = kAdd;
            }
            // A change must be strictly cheaper, while a match wins ties too. For {1, 2} against
            // {3}, the last cell can remove 2 at cost 2 or change it at cost 2. It takes the
            // removal, so the edits read 1 changed to 3, then 2 removed.
            if (previous[j - 1] + (same ? 0 : 1) < best || (same && previous[j - 1] <= best)) {
                best = previous[j - 1] + (same ? 0 : 1);
                step = same ? kKeep : kChange;
            }
            current[j] = best;
            steps[i * (m + 1) + j] = step;
        }
        // The row just filled becomes the one above; the old contents of the other are overwritten
        // in the next round, column 0 included.
        previous.swap(current);
    }
    std::vector<NumberEdit> reversed;
    // The way back from the last cell to the corner. It cannot step below zero: row 0 holds only
    // additions and column 0 only removals.
    for (size_t i = n, j = m; i > 0 || j > 0;) {
        const Step step = steps[i * (m + 1) + j];
        // i and j count numbers, so the number itself is at i - 1 or j - 1. On the side that lacks
        // the number the index is the place where it would stand, which may be the list's size, so
        // no value is read there.
        const size_t oldIndex = prefix + i - (step == kAdd ? 0 : 1);
        const size_t newIndex = prefix + j - (step == kRemove ? 0 : 1);
        if (step == kChange) {
            reversed.push_back(
                    {NumberEdit::kChanged, oldIndex, newIndex, a[oldIndex], b[newIndex]});
        } else if (step == kRemove) {
            reversed.push_back({NumberEdit::kRemoved, oldIndex, newIndex, a[oldIndex], 0});
        } else if (step == kAdd) {
            reversed.push_back({NumberEdit::kAdded, oldIndex, newIndex, 0, b[newIndex]});
        }
        // A match or a change uses up a number on both sides, a removal only one of a's, an
        // addition only one of b's.
        if (step != kAdd) --i;
        if (step != kRemove) --j;
    }
    // The edits were collected from the end and are turned round, so that readers get them in the
    // order of the lists.
    edits.assign(reversed.rbegin(), reversed.rend());
    return true;
}

}  // namespace

// Compares index by index over the shared length, which gives the count and the largest
// difference. Lists of unequal length are aligned as well, since one number removed near the front
// shifts all after it and would make nearly every index differ.
NumbersDiff CompareNumbers(const std::vector<float>& oldValues, const std::vector<float>& newValues,
                           double tolerance) {
    NumbersDiff diff;
    diff.oldSize = oldValues.size();
    diff.newSize = newValues.size();
    // Below any real difference, so the first differing index is always taken. Later ones must be
    // strictly larger, so among equals the earliest index is kept.
    double largest = -1;
    for (size_t i = 0; i < std::min(oldValues.size(), newValues.size()); ++i) {
        const float a = oldValues[i];
        const float b = newValues[i];
        if (SameNumber(a, b, tolerance)) continue;
        ++diff.differ;
        double delta = std::fabs(static_cast<double>(a) - static_cast<double>(b));
        // A NaN against a number has a NaN difference, which would lose every comparison with
        // `largest`. As an infinite one it ranks as the largest.
        if (std::isnan(delta)) delta = HUGE_VAL;
        if (delta > largest) {
            largest = delta;
            diff.maxAt = i;
            diff.oldAtMax = a;
            diff.newAtMax = b;
        }
    }
    if (oldValues.size() != newValues.size()) {
        // When the alignment would be too large, `aligned` is false and Summary falls back on the
        // index by index result.
        diff.aligned = AlignNumbers(oldValues, newValues, tolerance, diff.edits);
    }
    return diff;
}

namespace {

// Marks as moved the matched pairs (in the old file's order) outside the longest run whose order
// the new file keeps: the fewest moves that tell the new order. Of runs as long, the one that
// keeps the earliest pairs of the old file. Found from the old file's end in O(n log n):
// longest[k] starts a run of k + 1 pairs, of those the one furthest back in the new file, and
// each pair links to the start of the run it leads into. The last pair to start a run of a length
// is the first such in the old file, and so is each link.
void MarkMoved(std::vector<RecordPair>& pairs) {
    // Positions in `pairs` of those with a partner. The others have no place in the new file to
    // compare, and their `moved` is left alone.
    std::vector<size_t> matched;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].newRecord != nullptr) matched.push_back(i);
    }
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> longest;
    std::vector<size_t> next(matched.size(), kNone);
    // For old A, B, C, D at new places 2, 0, 1, 3: D starts a run, C leads into D, and B into C. A
    // leads into D as well and replaces C as the start of runs of two. The longest run is B, C, D,
    // so only A is marked as moved.
    for (size_t m = matched.size(); m-- > 0;) {
        const size_t newIndex = pairs[matched[m]].newIndex;
        // The starts come ever earlier in the new file as the runs grow longer: this pair leads
        // into those behind it there, and replaces the first that is not.
        const auto at = std::partition_point(longest.begin(), longest.end(), [&](size_t start) {
            // The search needs the new places to fall strictly along `longest`. They do, because
            // no two pairs share a new record.
            return pairs[matched[start]].newIndex > newIndex;
        });
        // The link is taken before the entry is replaced, and it names the pair, not the slot in
        // `longest`. Later replacements therefore do not disturb runs already linked.
        if (at != longest.begin()) next[m] = *(at - 1);
        if (at == longest.end()) {
            longest.push_back(m);
        } else {
            *at = m;
        }
    }
    std::vector<bool> kept(matched.size(), false);
    // The last entry starts the longest run; following the links visits its pairs. Without matched
    // pairs the loop does not run.
    for (size_t m = longest.empty() ? kNone : longest.back(); m != kNone; m = next[m]) {
        kept[m] = true;
    }
    for (size_t m = 0; m < matched.size(); ++m) pairs[matched[m]].moved = !kept[m];
}

}  // namespace

// Records pair up by TYPE and by their count within that TYPE: the second "x" of the old file goes
// with the second "x" of the new one. Pairs come in the old file's order, then the new file's
// leftovers in theirs. They point into both vectors, which must outlive them and not be resized
// meanwhile.
std::vector<RecordPair> MatchRecords(const std::vector<KelVibratorDesc>& oldRecords,
                                     const std::vector<KelVibratorDesc>& newRecords) {
    const auto labelOf = [](const std::string& type, size_t occurrence) {
        std::string label = type.empty() ? "(empty TYPE)" : type;
        if (occurrence > 1) label += "#" + std::to_string(occurrence);
        return label;
    };
    std::map<std::string, std::vector<size_t>> newOfType;
    std::vector<size_t> newOccurrence(newRecords.size());
    for (size_t i = 0; i < newRecords.size(); ++i) {
        std::vector<size_t>& ofType = newOfType[newRecords[i].mType];
        ofType.push_back(i);
        // The size after the push is the record's occurrence, counted from 1 as in `oldSeen`.
        newOccurrence[i] = ofType.size();
    }
    std::vector<RecordPair> pairs;
    std::vector<bool> matched(newRecords.size(), false);
    std::map<std::string, size_t> oldSeen;
    for (size_t i = 0; i < oldRecords.size(); ++i) {
        const KelVibratorDesc& record = oldRecords[i];
        const size_t occurrence = ++oldSeen[record.mType];
        RecordPair pair{&record, nullptr, record.mType, occurrence,
                        labelOf(record.mType, occurrence)};
        pair.oldIndex = i;
        // For a TYPE that the new file lacks, the lookup inserts an empty list, and the record
        // stays without a partner.
        const std::vector<size_t>& ofType = newOfType[record.mType];
        if (occurrence <= ofType.size()) {
            const size_t partner = ofType[occurrence - 1];
            pair.newRecord = &newRecords[partner];
            pair.newIndex = partner;
            matched[partner] = true;
        }
        pairs.push_back(std::move(pair));
    }
    // This must come before the new file's leftovers are appended: MarkMoved takes any pair with a
    // new record for a matched one and would mark additions as moved.
    MarkMoved(pairs);
    for (size_t i = 0; i < newRecords.size(); ++i) {
        if (matched[i]) continue;
        const std::string& type = newRecords[i].mType;
        RecordPair pair{nullptr, &newRecords[i], type, newOccurrence[i],
                        labelOf(type, newOccurrence[i])};
        pair.newIndex = i;
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

namespace {

// "1024 samples, 37 differ, max |Δ| 0.031 at index 512 (0.5 → 0.531)", the length change first
// when there is one.
std::string Summary(const NumbersDiff& diff, const char* one, const char* many) {
    std::string text;
    const size_t shared = std::min(diff.oldSize, diff.newSize);
    if (diff.aligned) {
        // "9 → 8 samples: sample 3 removed (0.68)", a number counted from 1 as a reader counts.
        constexpr size_t kShown = 4;
        // The edits replace the index by index figures here, because after a shift those say
        // little.
        text = std::to_string(diff.oldSize) + kArrow + Count(diff.newSize, one, many) + ":";
        for (size_t i = 0; i < diff.edits.size() && i < kShown; ++i) {
            const NumberEdit& edit = diff.edits[i];
            text += i == 0 ? " " : ", ";
            if (edit.kind == NumberEdit::kRemoved) {
                // The parentheses make the first sum a std::string; `one` and a literal are both
                // plain pointers and cannot be added.
                text += one + (" " + std::to_string(edit.oldIndex + 1)) + " removed (" +
                        FloatText(edit.oldValue) + ")";
            } else if (edit.kind == NumberEdit::kAdded) {
                text += one + (" " + std::to_string(edit.newIndex + 1)) + " added (" +
                        FloatText(edit.newValue) + ")";
            } else {
                text += one + (" " + std::to_string(edit.oldIndex + 1)) + " " +
                        FloatText(edit.oldValue) + kArrow + FloatText(edit.newValue);
            }
        }
        // With six edits, four are told and the text ends in "and 2 more".
        if (diff.edits.size() > kShown) {
            text += " and " + std::to_string(diff.edits.size() - kShown) + " more";
        }
        return text;
    }
    if (diff.oldSize == diff.newSize) {
        text = Count(diff.newSize, one, many);
    } else {
        text = std::to_string(diff.oldSize) + kArrow + Count(diff.newSize, one, many);
        // The fields of the largest difference are filled only when some number differs, so both
        // returns come before the text that reads them.
        if (shared == 0) return text;
        if (diff.differ == 0) return text + ", the first " + std::to_string(shared) + " equal";
    }
    text += ", " + std::to_string(diff.differ);
    // Only the shared length was compared, hence "1024 → 1000 samples, 37 of the first 1000
    // differ".
    if (diff.oldSize != diff.newSize) text += " of the first " + std::to_string(shared);
    text += diff.differ == 1 ? " differs" : " differ";
    // The two escaped bytes are the Δ in UTF-8. The index here counts from 0, unlike the sample
    // numbers of the aligned text.
    text += ", max |\xCE\x94| " + DifferenceText(diff.oldAtMax, diff.newAtMax) + " at index " +
            std::to_string(diff.maxAt) + " (" + FloatText(diff.oldAtMax) + kArrow +
            FloatText(diff.newAtMax) + ")";
    return text;
}

// The changes of one matched pair, appended as they are found.
struct PairDiff {
    const RecordPair& pair;
    size_t index;  // of the pair
    double tolerance;
    std::vector<Change>& out;

    // Can be const although it appends, since `out` is a reference to the caller's list. An empty
    // `path` means the vibrator as a whole.
    void Add(std::vector<std::string> path, ChangeKind kind, std::string oldJson,
             std::string newJson, std::optional<NumbersDiff> numbers, std::string text) const {
        out.push_back({index, pair.label, pair.type, pair.occurrence, std::move(path), kind, 0, 0,
                       std::move(oldJson), std::move(newJson), numbers, std::move(text)});
    }

    // A scalar shown as its JSON text, the same for a person and a program.
    void Scalar(const char* name, const std::string& oldJson, const std::string& newJson) const {
        // Scalars are compared by their text, so the tolerance plays no part in them.
        if (oldJson == newJson) return;
        Add({name}, ChangeKind::kChanged, oldJson, newJson, std::nullopt,
            name + (" " + oldJson) + kArrow + newJson);
    }

    // A number list that is there on both sides.
    void Numbers(std::vector<std::string> path, const std::string& what,
                 const std::vector<float>& a, const std::vector<float>& b, const char* one,
                 const char* many) const {
        const NumbersDiff diff = CompareNumbers(a, b, tolerance);
        if (diff.Equal()) return;
        // The JSON texts stay empty for a list; its difference travels in `diff`.
        Add(std::move(path), ChangeKind::kChanged, "", "", diff,
            what + ": " + Summary(diff, one, many));
    }
};

// Each key of either map, in key order, with its value on each side: null where that map has no
// such key.
template <typename Value, typename Visit>
void ForEachKey(const std::map<std::string, Value>& a, const std::map<std::string, Value>& b,
                Visit visit) {
    // The set merges and sorts the keys. For keys a, c against b, c the visits are a (old only), b
    // (new only) and c (both), so a visitor never gets two nulls.
    std::set<std::string> keys;
    for (const auto& entry : a) keys.insert(entry.first);
    for (const auto& entry : b) keys.insert(entry.first);
    for (const std::string& key : keys) {
        const auto oldEntry = a.find(key);
        const auto newEntry = b.find(key);
        visit(key, oldEntry != a.end() ? &oldEntry->second : nullptr,
              newEntry != b.end() ? &newEntry->second : nullptr);
    }
}

// Indexed by slot, so the order must follow the slots of mWaveParas. DiffWaves calls a slot beyond
// these by its number.
constexpr const char* kSlotNames[KelVibratorAWaveDesc::kSlotCount] = {"Fs48", "Fs24", "Fs12",
                                                                      "Fs8"};

// Waves are matched by their place within a slot, not aligned: a wave taken out at the front shows
// as changes in those after it and a removal at the end.
void DiffWaves(const PairDiff& d, const KelVibratorAWaveDesc& a, const KelVibratorAWaveDesc& b) {
    const auto waveCount = [](const KelVibratorAWaveDesc& wave, size_t slot) {
        // Samples and LENGTHs lie in separate lists that may differ in size. The longer one
        // counts, so a wave that has only one of the two is still visited.
        const size_t lengths = slot < wave.mWaveLengths.size() ? wave.mWaveLengths[slot].size() : 0;
        const size_t paras = slot < wave.mWaveParas.size() ? wave.mWaveParas[slot].size() : 0;
        return std::max(lengths, paras);
    };
    const auto samples = [](const KelVibratorAWaveDesc& wave, size_t slot, size_t i) {
        static const std::vector<float> kNone;
        return slot < wave.mWaveParas.size() && i < wave.mWaveParas[slot].size()
                       ? wave.mWaveParas[slot][i]
                       : kNone;
    };
    const auto length = [](const KelVibratorAWaveDesc& wave, size_t slot,
                           size_t i) -> std::optional<float> {
        if (slot < wave.mWaveLengths.size() && i < wave.mWaveLengths[slot].size()) {
            return wave.mWaveLengths[slot][i];
        }
        return std::nullopt;
    };
    const size_t slots = std::max(a.mWaveParas.size(), b.mWaveParas.size());
    for (size_t slot = 0; slot < slots; ++slot) {
        const std::string slotName = slot < KelVibratorAWaveDesc::kSlotCount
                                             ? kSlotNames[slot]
                                             : "slot " + std::to_string(slot);
        const size_t oldCount = waveCount(a, slot);
        const size_t newCount = waveCount(b, slot);
        for (size_t i = 0; i < std::max(oldCount, newCount); ++i) {
            // People count waves from 1, while `path` keeps the places from 0: "Fs24 wave 1" has
            // the path aWaveDesc, waveParas, 1, 0.
            const std::string what = slotName + " wave " + std::to_string(i + 1);
            const std::vector<std::string> path = {"aWaveDesc", "waveParas", std::to_string(slot),
                                                   std::to_string(i)};
            // The lambda returns a copy, as its return type is deduced without a reference.
            // Binding it to a const reference keeps the copy alive until the end of this round.
            const std::vector<float>& oldSamples = samples(a, slot, i);
            const std::vector<float>& newSamples = samples(b, slot, i);
            const std::optional<float> oldLength = length(a, slot, i);
            const std::optional<float> newLength = length(b, slot, i);
            if (i < oldCount && i < newCount) {
                d.Numbers(path, what, oldSamples, newSamples, "sample", "samples");
                // The LENGTH is a change of its own under waveLengths, so one wave can yield two
                // changes.
                if (oldLength && newLength && !SameNumber(*oldLength, *newLength, d.tolerance)) {
                    d.Add({"aWaveDesc", "waveLengths", std::to_string(slot), std::to_string(i)},
                          ChangeKind::kChanged, JsonNumber(*oldLength), JsonNumber(*newLength),
                          std::nullopt,
                          what + " LENGTH " + FloatText(*oldLength) + kArrow +
                                  FloatText(*newLength));
                }
                continue;
            }
            // One side has run out here, and i is below the larger count, so exactly one side has
            // the wave.
            const bool added = i >= oldCount;
            const std::vector<float>& wave = added ? newSamples : oldSamples;
            const std::optional<float>& waveLength = added ? newLength : oldLength;
            NumbersDiff diff;
            (added ? diff.newSize : diff.oldSize) = wave.size();
            std::string text = what + (added ? " added: " : " removed: ") +
                               Count(wave.size(), "sample", "samples");
            if (waveLength) text += ", LENGTH " + FloatText(*waveLength);
            d.Add(path, added ? ChangeKind::kAdded : ChangeKind::kRemoved, "", "", diff, text);
        }
    }
}

// The order of the blocks is the order in which a pair's changes are reported: scalars, lraParas,
// boundaryParas, then the wave description.
void DiffPair(const PairDiff& d, const KelVibratorDesc& a, const KelVibratorDesc& b) {
    const std::vector<std::pair<const char*, std::string>> oldScalars = ScalarMembersJson(a);
    const std::vector<std::pair<const char*, std::string>> newScalars = ScalarMembersJson(b);
    // One index serves both lists, which relies on ScalarMembersJson giving the same members in
    // the same order for every record.
    for (size_t i = 0; i < oldScalars.size(); ++i) {
        // The TYPE is the same: it matched the pair.
        const char* name = oldScalars[i].first;
        // The string_view makes this compare characters; == between two plain pointers would
        // compare addresses.
        if (std::string_view(name) != "type")
            d.Scalar(name, oldScalars[i].second, newScalars[i].second);
    }

    ForEachKey(a.mLraParas, b.mLraParas,
               [&d](const std::string& key, const float* oldValue, const float* newValue) {
                   const std::string what = "lraParas." + key;
                   // ForEachKey gives at least one value, so once both and new-only are dealt
                   // with, the old one is there to read.
                   if (oldValue != nullptr && newValue != nullptr) {
                       if (SameNumber(*oldValue, *newValue, d.tolerance)) return;
                       d.Add({"lraParas", key}, ChangeKind::kChanged, JsonNumber(*oldValue),
                             JsonNumber(*newValue), std::nullopt,
                             what + " " + FloatText(*oldValue) + kArrow + FloatText(*newValue));
                   } else if (newValue != nullptr) {
                       d.Add({"lraParas", key}, ChangeKind::kAdded, "", JsonNumber(*newValue),
                             std::nullopt, what + " added: " + FloatText(*newValue));
                   } else {
                       d.Add({"lraParas", key}, ChangeKind::kRemoved, JsonNumber(*oldValue), "",
                             std::nullopt, what + " removed: " + FloatText(*oldValue));
                   }
               });

    ForEachKey(a.mBoundaryParas, b.mBoundaryParas,
               [&d](const std::string& key, const std::vector<float>* oldValues,
                    const std::vector<float>* newValues) {
                   const std::string what = "boundaryParas." + key;
                   if (oldValues != nullptr && newValues != nullptr) {
                       d.Numbers({"boundaryParas", key}, what, *oldValues, *newValues, "number",
                                 "numbers");
                       return;
                   }
                   // Past the return above exactly one pointer is null, and `added` picks the
                   // other.
                   const bool added = newValues != nullptr;
                   NumbersDiff diff;
                   (added ? diff.newSize : diff.oldSize) = (added ? newValues : oldValues)->size();
                   d.Add({"boundaryParas", key}, added ? ChangeKind::kAdded : ChangeKind::kRemoved,
                         "", "", diff,
                         what + (added ? " added: " : " removed: ") +
                                 Count(added ? diff.newSize : diff.oldSize, "number", "numbers"));
               });

    const KelVibratorAWaveDesc& oldWave = a.mAWaveDesc;
    const KelVibratorAWaveDesc& newWave = b.mAWaveDesc;
    if (oldWave.mWaveNum != newWave.mWaveNum) {
        d.Add({"aWaveDesc", "waveNum"}, ChangeKind::kChanged, std::to_string(oldWave.mWaveNum),
              std::to_string(newWave.mWaveNum), std::nullopt,
              "waveNum " + std::to_string(oldWave.mWaveNum) + kArrow +
                      std::to_string(newWave.mWaveNum));
    }
    d.Numbers({"aWaveDesc", "aWaveFreq"}, "aWaveFreq", oldWave.mAWaveFreq, newWave.mAWaveFreq,
              "number", "numbers");
    DiffWaves(d, oldWave, newWave);
}

}  // namespace

// Each change carries the index of its pair in MatchRecords' list, which groups the changes by
// vibrator. A vibrator on one side only yields a single change and none for its values; a moved
// one has its values compared as well.
std::vector<Change> DiffRecords(const std::vector<KelVibratorDesc>& oldRecords,
                                const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                                Order order) {
    std::vector<Change> changes;
    const std::vector<RecordPair> pairs = MatchRecords(oldRecords, newRecords);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const RecordPair& pair = pairs[i];
        // Holds references to the pair and to `changes`, so it lives for one round only. The list
        // may grow meanwhile, as the reference is to the vector and not to its elements.
        const PairDiff d{pair, i, tolerance, changes};
        if (pair.oldRecord == nullptr) {
            d.Add({}, ChangeKind::kAdded, "", "", std::nullopt, "vibrator added");
        } else if (pair.newRecord == nullptr) {
            d.Add({}, ChangeKind::kRemoved, "", "", std::nullopt, "vibrator removed");
        } else {
            if (pair.moved && order == Order::kCompared) {
                // Places count from 1, as a reader counts the vibrators of a file.
                d.Add({}, ChangeKind::kMoved, "", "", std::nullopt,
                      "vibrator moved from " + std::to_string(pair.oldIndex + 1) + " to " +
                              std::to_string(pair.newIndex + 1));
                // Must follow the Add at once, while the move is still the last change; DiffPair
                // appends more. These places count from 0, so a move from 0 to 2 reads "from 1 to
                // 3" in the text.
                changes.back().oldIndex = pair.oldIndex;
                changes.back().newIndex = pair.newIndex;
            }
            DiffPair(d, *pair.oldRecord, *pair.newRecord);
        }
    }
    return changes;
}

// There is no default case, so a compiler that checks switches can point out a kind added later
// without a name. Until it gets one, it would be called "changed" by the return at the end.
const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::kAdded:
            return "added";
        case ChangeKind::kRemoved:
            return "removed";
        case ChangeKind::kMoved:
            return "moved";
        case ChangeKind::kChanged:
            break;
    }
    return "changed";
}

}  // namespace vibdesc
