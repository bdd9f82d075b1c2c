// How `vibdesc plot --compare` draws two readings: a layer over the plain picture's layout and
// parts (layout.h, draw.h, parts.h), the comparison being core/record_diff.h's.
#ifndef VIBDESC_PLOT_COMPARE_PICTURE_H
#define VIBDESC_PLOT_COMPARE_PICTURE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/record_diff.h"
#include "kel_vibrator_desc.h"
#include "plot/picture.h"

namespace vibdesc {

// Two readings matched and compared once, for every picture drawn of them: the pairs as
// MatchRecords makes them, every change as DiffRecords finds it, and the changes of each pair.
struct Comparison {
    std::vector<RecordPair> pairs;
    std::vector<Change> changes;                     // each one's `pair` an index into `pairs`
    std::vector<std::vector<const Change*>> ofPair;  // by the pair's index
};

// The records must outlive the comparison, which points into them. With `type`, only the pairs
// of that TYPE are kept, with their changes: the readings are compared whole, so that a vibrator
// of that TYPE moved among the others is still seen, at its places in the whole files.
Comparison CompareReadings(const std::vector<KelVibratorDesc>& oldRecords,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           Order order = Order::kCompared,
                           const std::optional<std::string>& type = std::nullopt);

// Whether the pair differs: a vibrator added, removed or with a change.
bool PairChanged(const Comparison& comparison, size_t pair);

struct CompareOptions {
    double tolerance = 0;  // the comparison's
    AmplitudeScale scale = AmplitudeScale::kShared;
    std::vector<size_t> pairs;  // the pairs drawn, by index; empty: every pair
};

// The picture of two readings, OLD's records and NEW's, on the same charts: one card per vibrator
// pair, with the new reading's header and tables (the old one's for a removed vibrator), the
// changes outside the waves as lines, and a chart per wave of either reading with the old
// samples drawn under the new ones in another colour. Waves compare as `vibdesc diff` compares
// them. With the shared scale every wave of a pair, old and new, stands on one amplitude scale;
// per wave, each chart has the range of its two waves.
//
// Cards are groups "v<n>" of class "vibrator" with "same", "changed", "added" or "removed" (n the
// pair's number, counting from 1); each chart's group has the class "chart" with one of the same
// four words. Nothing when the picture would be taller than `maxHeight`: it is laid out first
// and refused before any of it is drawn.
std::optional<std::string> PlotCompareSvgWithin(const std::string& oldFile,
                                                const std::string& newFile,
                                                const Comparison& comparison,
                                                const std::string& warning,
                                                const CompareOptions& options,
                                                double maxHeight = kMaxPictureHeight);

// The same picture in pages no taller than `maxHeight`, cut as PlotSvgPages cuts.
std::vector<std::string> PlotCompareSvgPages(const std::string& oldFile, const std::string& newFile,
                                             const Comparison& comparison,
                                             const std::string& warning,
                                             const CompareOptions& options,
                                             double maxHeight = kMaxPictureHeight);

// The whole picture of every pair, however tall.
std::string PlotCompareSvg(const std::string& oldFile,
                           const std::vector<KelVibratorDesc>& oldRecords,
                           const std::string& newFile,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           const std::string& warning,
                           AmplitudeScale scale = AmplitudeScale::kShared);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_COMPARE_PICTURE_H
