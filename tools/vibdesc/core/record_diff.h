// What `vibdesc diff` and `vibdesc plot --compare` compare: the records that two description files
// give, vibrator by vibrator and value by value, as a reviewer asks "what does the device now
// read differently?". Pure functions of the records, independent of the process's locale.
#ifndef VIBDESC_CORE_RECORD_DIFF_H
#define VIBDESC_CORE_RECORD_DIFF_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// Whether two numbers read the same, up to `tolerance` (>= 0): equal floats (0 and -0 alike),
// two NaNs, or finite numbers whose difference, taken between their shortest texts as `dump`
// prints them, is at most `tolerance`. With tolerance 0, only equal floats and NaNs.
bool SameNumber(float a, float b, double tolerance);

// One step of the shortest edit from an old number list to a new one.
struct NumberEdit {
    enum Kind { kRemoved, kAdded, kChanged } kind = kChanged;
    size_t oldIndex = 0;  // of the removed or changed number; for an added one, where it goes
    size_t newIndex = 0;  // of the added or changed number; for a removed one, where it was
    float oldValue = 0;
    float newValue = 0;
};

// How two number lists differ, index by index over the length they share, and, where their
// lengths differ, as the fewest numbers removed, added or changed.
struct NumbersDiff {
    size_t oldSize = 0;
    size_t newSize = 0;
    size_t differ = 0;  // shared indices whose numbers are not SameNumber
    size_t maxAt = 0;   // the index of the largest difference (the first such), when differ > 0
    float oldAtMax = 0;
    float newAtMax = 0;
    // Lists of different lengths, aligned (kMaxAlignedCells bounds the work; beyond it, none).
    bool aligned = false;
    std::vector<NumberEdit> edits;

    bool Equal() const { return oldSize == newSize && differ == 0; }
};

// The most cells of the edit table between the parts of two lists that differ: a few samples
// removed from or added to a wave of any length are a common prefix and suffix and cost nothing.
inline constexpr size_t kMaxAlignedCells = size_t{1} << 22;

NumbersDiff CompareNumbers(const std::vector<float>& oldValues, const std::vector<float>& newValues,
                           double tolerance);

// A vibrator of either file and its partner in the other: matched by TYPE, and the k-th of a
// TYPE in one file with the k-th of that TYPE in the other. One side is null for a vibrator
// added or removed.
struct RecordPair {
    const KelVibratorDesc* oldRecord = nullptr;
    const KelVibratorDesc* newRecord = nullptr;
    std::string type;
    size_t occurrence = 1;  // k, counting from 1
    std::string label;      // TYPE, or "TYPE#k" from the second of a TYPE on
    size_t oldIndex = 0;    // the record's index in each reading, where it has one
    size_t newIndex = 0;
    // Matched, and one of the fewest vibrators whose moving turns the old order of the matched
    // ones into the new order. Where several such sets are as small, those that come first in
    // the old file stay: for A, B read as B, A, B moved.
    bool moved = false;
};

// The old file's vibrators in its order (matched or removed), then the added ones in the new
// file's order.
std::vector<RecordPair> MatchRecords(const std::vector<KelVibratorDesc>& oldRecords,
                                     const std::vector<KelVibratorDesc>& newRecords);

// Whether the vibrators' order is compared. The caller gets its records in document order, and a
// HAL that takes the first for its main actuator behaves otherwise when they are reordered; some
// only want the vibrators compared as a set.
enum class Order { kCompared, kIgnored };

enum class ChangeKind { kChanged, kAdded, kRemoved, kMoved };

// The kind's word in JSON and in a page's data: "changed", "added", "removed" or "moved".
const char* ChangeKindName(ChangeKind kind);

// One difference between the readings. A scalar or single number carries its values as JSON
// texts; a number list or wave its NumbersDiff.
struct Change {
    size_t pair = 0;       // the index of its pair in MatchRecords' order
    std::string vibrator;  // the pair's label
    std::string type;
    size_t occurrence = 1;
    // Where in the record, in the member names and indices of `vibdesc dump --format json`
    // ("lraParas", "F0"; "aWaveDesc", "waveParas", "0", "1"). Empty for a whole vibrator: one
    // added, removed or moved.
    std::vector<std::string> path;
    ChangeKind kind = ChangeKind::kChanged;
    size_t oldIndex = 0;  // a moved vibrator's index in each reading, counting from 0
    size_t newIndex = 0;
    std::string oldJson;  // the old value, when there is one and it is no list
    std::string newJson;
    std::optional<NumbersDiff> numbers;  // a changed, added or removed list
    std::string text;                    // the line for a person, after "LABEL: "
};

// Every difference, vibrator by vibrator as MatchRecords orders them and within a vibrator its
// move first, then the record's member order. Empty when the two readings are the same.
std::vector<Change> DiffRecords(const std::vector<KelVibratorDesc>& oldRecords,
                                const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                                Order order = Order::kCompared);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_RECORD_DIFF_H
