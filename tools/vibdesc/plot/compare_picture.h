// How `vibdesc plot --compare` draws two readings: a layer over the plain picture's layout and
// parts (layout.h, draw.h, parts.h), the comparison being core/record_diff.h's.
#ifndef VIBDESC_PLOT_COMPARE_PICTURE_H
#define VIBDESC_PLOT_COMPARE_PICTURE_H

#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "plot/picture.h"

namespace vibdesc {

// The picture of two readings, OLD's records and NEW's, on the same charts: one card per vibrator
// as MatchRecords pairs them, with the new reading's header and tables (the old one's for a
// removed vibrator), the changes outside the waves as lines, and a chart per wave of either
// reading with the old samples drawn under the new ones in another colour. Waves compare as
// `vibdesc diff` compares them, with `tolerance`. With the shared scale every chart of a card
// spans both readings' values of the vibrator; per wave, each chart spans its two waves.
//
// Cards are groups "v<n>" of class "vibrator" with "same", "changed", "added" or "removed"; each
// chart's group has the class "chart" with one of the same four words.
std::string PlotCompareSvg(const std::string& oldFile,
                           const std::vector<KelVibratorDesc>& oldRecords,
                           const std::string& newFile,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           const std::string& warning,
                           AmplitudeScale scale = AmplitudeScale::kShared);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_COMPARE_PICTURE_H
